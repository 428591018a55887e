/*
 * Reads a typed set point into a single and judges set points against fixed limits or against
 * other values of the same instrument. ReadSetPoint rewrites the text into a plain form with a
 * point before converting it, and returns nothing when the text is no clear number. The checks
 * only read the clsInstrument they are given and keep no state, so their answers follow its
 * current levels, full scale and oxygen alarm mode. Negative stored levels count as unset in the
 * order and auto-calibration checks.
 */
#include "core/modSetPointChecks.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <string>

namespace modSetPointChecks {

namespace {

// The auto-calibration floor (or the oxygen ceiling) when the warning level gives none.
float autoCalDefault(int slot) {
    // Slot 1 gives an upper limit, the other slots a lower one; CheckAutoCalRange picks the
    // direction of the comparison.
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

// Both ends belong to the range, and NaN fails.
bool between(float v, float low, float high) {
    return v >= low && v <= high;
}

bool oxygenInRange(const clsInstrument& ins, float v, int column) {
    // Oxygen has no acceptable STEL or TWA value.
    if (column != kWarning && column != kAlarm) return false;
    switch (ins.AlarmO2()) {
        case 0:
            return between(v, 18.0f, 25.0f);
        case 1:
            return between(v, 18.0f, 20.9f);
        case 2:
            // In this mode each level is measured against the other one stored in ins, so changing
            // one can alter the verdict on the other.
            return column == kWarning ? v <= ins.Alarm(1) : between(v, ins.Warning(1), ins.GasFullScale(1));
        default:
            return false;
    }
}

// Takes the sign at pos (a minus or plus, ASCII or the locale's), writing a minus to out.
void takeSign(const QString& t, qsizetype& pos, const QLocale& locale, std::string& out) {
    for (const QString& minus : {QStringLiteral("-"), locale.negativeSign()}) {
        // The locale's sign may be empty, and every text starts with an empty string, so without
        // this test a minus would be read where none stands.
        if (!minus.isEmpty() && t.mid(pos).startsWith(minus)) {
            out += '-';
            pos += minus.size();
            return;
        }
    }
    // A plus is skipped without being written, since std::from_chars accepts no leading plus. Only
    // one sign is taken: in "-+5" the plus is left over and refused by the caller's loop.
    for (const QString& plus : {QStringLiteral("+"), locale.positiveSign()}) {
        if (!plus.isEmpty() && t.mid(pos).startsWith(plus)) {
            pos += plus.size();
            return;
        }
    }
}

// The number of digits in a row from pos.
qsizetype digitsFrom(const QString& t, qsizetype pos) {
    qsizetype end = pos;
    while (end < t.size() && t[end] >= QLatin1Char('0') && t[end] <= QLatin1Char('9')) ++end;
    return end - pos;
}

}  // namespace

std::optional<float> ReadSetPoint(const QString& text, const QLocale& locale) {
    const QString t = text.trimmed();
    const QString decimal = locale.decimalPoint();
    // Where the point groups thousands, "1.500" may mean fifteen hundred: neither reading is safe.
    const bool pointMayGroup = locale.groupSeparator() == QLatin1String(".");
    std::string plain;
    qsizetype pos = 0;
    takeSign(t, pos, locale, plain);
    plain += '0';  // ".5" reads as 0.5
    int digits = 0;
    bool separator = false;
    while (pos < t.size()) {
        const char16_t c = t[pos].unicode();
        if (c >= '0' && c <= '9') {
            plain += char(c);
            ++digits;
            ++pos;
        } else if (!separator && c == '.') {
            // With such a locale "1.500" and "0.125" are refused, while "1.50" and "1.5000" are
            // read with the point as decimal separator.
            if (pointMayGroup && digitsFrom(t, pos + 1) == 3) return std::nullopt;
            plain += '.';
            separator = true;
            ++pos;
        } else if (!separator && !decimal.isEmpty() && t.mid(pos).startsWith(decimal)) {
            plain += '.';
            separator = true;
            pos += decimal.size();
        } else {
            return std::nullopt;
        }
    }
    // Because of the zero put in front, an empty text, "-" or "." would otherwise convert to 0.
    if (digits == 0) return std::nullopt;
    double value = 0;
    // std::from_chars ignores the locale and expects a point, which is why the loop writes one for
    // either separator.
    const auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    if (error != std::errc() || end != plain.data() + plain.size()) return std::nullopt;
    // Checked while still a double, because converting a value beyond the range of a single is
    // undefined.
    if (!std::isfinite(value) || std::fabs(value) > FLT_MAX) return std::nullopt;
    return static_cast<float>(value);
}

bool IsSettingInRange(const clsInstrument& ins, int slot, float v, int column) {
    if (column < kWarning || column > kTwa) return false;
    switch (slot) {
        case 0:
            if (column == kWarning) return v >= 0.0f;
            // With a full scale of 100 an alarm of 60 passes and 61 fails.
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
    // In this oxygen mode the alarm lies below the warning: warning 19.5 with alarm 18 is valid.
    // Elsewhere the levels rise, and equal levels pass both ways.
    if (slot == 1 && ins.AlarmO2() == 1) return w >= a;
    return w <= a;
}

bool CheckAutoCalRange(const clsInstrument& ins, int slot, float c) {
    if (c < 0) return true;
    const QString name = ins.GasName(slot);
    const float warning = ins.Warning(slot);
    // The gas name, not the slot, decides whether the limit is a ceiling, unlike in the other
    // checks.
    if (name == QLatin1String("O2") || name == QLatin1String("OXY")) {
        // With a warning of 19 the concentration may reach 19; in mode 2 or with no warning set,
        // the slot's default is the ceiling.
        if (ins.AlarmO2() != 2 && warning >= 0) return c <= warning;
        return c <= autoCalDefault(slot);
    }
    // A warning of 0 counts as set, so the default floor applies only to a negative one.
    if (warning >= 0) return c >= warning;
    return c >= autoCalDefault(slot);
}

}  // namespace modSetPointChecks
