#include "core/modSetPointChecks.h"

namespace modSetPointChecks {

namespace {

// The auto-calibration floor (or the oxygen ceiling) when the warning level gives none.
float autoCalDefault(int slot) {
    switch (slot) {
        case 0:
            return 10.0f;
        case 1:
            return 19.5f;
        case 2:
            return 10.0f;
        case 3:
            return 25.0f;
        default:
            return 0.0f;
    }
}

bool between(float v, float low, float high) {
    return v >= low && v <= high;
}

bool oxygenInRange(const clsInstrument& ins, float v, int column) {
    if (column != kWarning && column != kAlarm) return false;
    switch (ins.AlarmO2()) {
        case 0:
            return between(v, 18.0f, 25.0f);
        case 1:
            return between(v, 18.0f, 20.9f);
        case 2:
            return column == kWarning ? v <= ins.Alarm(1) : between(v, ins.Warning(1), ins.GasFullScale(1));
        default:
            return false;
    }
}

}  // namespace

bool IsSettingInRange(const clsInstrument& ins, int slot, float v, int column) {
    if (column < kWarning || column > kTwa) return false;
    switch (slot) {
        case 0:
            if (column == kWarning) return v >= 0.0f;
            if (column == kAlarm) return v <= float(0.6f * ins.GasFullScale(0));
            return false;
        case 1:
            return oxygenInRange(ins, v, column);
        case 2:
            return between(v, 0.0f, 30.0f);
        case 3:
            return between(v, 0.0f, 200.0f);
        default:
            return false;
    }
}

bool IsAlarmOrderValid(const clsInstrument& ins, int slot) {
    const float w = ins.Warning(slot);
    const float a = ins.Alarm(slot);
    if (w < 0 || a < 0) return true;
    if (slot == 1 && ins.AlarmO2() == 1) return w >= a;
    return w <= a;
}

bool CheckAutoCalRange(const clsInstrument& ins, int slot, float c) {
    if (c < 0) return true;
    const QString name = ins.GasName(slot);
    const float warning = ins.Warning(slot);
    if (name == QLatin1String("O2") || name == QLatin1String("OXY")) {
        if (ins.AlarmO2() != 2 && warning >= 0) return c <= warning;
        return c <= autoCalDefault(slot);
    }
    if (warning >= 0) return c >= warning;
    return c >= autoCalDefault(slot);
}

}  // namespace modSetPointChecks
