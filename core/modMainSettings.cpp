/*
 * Supplies the starting values of the program-wide settings and the gas tables, the path of the
 * settings file and the text of a failed save. One constant table is copied into GasMasterTable
 * outright, the other only into gases of the shared instrument that have no full scale yet.
 * LoadSettings lays the file's values over those held, so the master defaults must go in before
 * it, or they would overwrite what it read.
 */
#include "core/modMainSettings.h"

#include "core/modMain.h"
#include "platform/SafeName.h"

namespace modMain {

namespace {

const QString kSettingsFileName = QStringLiteral("ZD4410.ini");

// ---- Built-in defaults ---------------------------------------------------------------------

struct GasDefault {
    const char* name;
    const char* unit;
    qint16 points;
    float warning, alarm, stel, twa, step, fullScale, autoCal;
};

// SettingsInstrument, gases 1 to 4.
constexpr GasDefault kInstrumentGasDefaults[4] = {
    {"CH4", "%LEL", 0, 10, 50, -1, -1, 1, 100, 50},
    {"O2", "%", 1, 19.5f, 23.5f, -1, -1, 0.1f, 40, 12},
    {"H2S", "ppm", 1, 10, 30, 15, 10, 0.5f, 100, 10},
    {"CO ", "ppm", 0, 25, 50, 200, 25, 1, 500, 100},
};

struct GasMasterDefault {
    // Both count from 1, as in the file's "ChgGas" lines: {3, 1} fills GasMasterTable[2][0].
    int channel, entry;
    GasDefault gas;
};

constexpr GasMasterDefault kGasMasterDefaults[5] = {
    {1, 1, {"CH4", "%LEL", 0, 10, 50, -1, -1, 1, 100, 10}},
    {1, 2, {"HC ", "%LEL", 0, 10, 50, -1, -1, 1, 100, 10}},
    {2, 1, {"O2", "%", 1, 19.5f, 18, -1, -1, 0.1f, 40, 12}},
    {3, 1, {"H2S", "ppm", 1, 10, 30, 15, 10, 0.5f, 100, 10}},
    {4, 1, {"CO ", "ppm", 0, 25, 50, 200, 25, 1, 500, 100}},
};

}  // namespace

// ---- Defaults ------------------------------------------------------------------------------

clsInstrument& SettingsInstrument() {
    // Built at the first call and shared by every caller, so a change made through one reference
    // shows in all of them.
    static clsInstrument instrument;
    return instrument;
}

void FillGasMasterDefaults() {
    for (GasMasterChannel& channel : GasMasterTable) {
        // Stops before the ninth entry, which keeps what it holds; in the others, fields besides
        // these two keep their old values unless a built-in entry overwrites them.
        for (int e = 0; e < kWrittenGasMasterEntries; ++e) {
            channel[e].Enabled = false;
            channel[e].Name.clear();
        }
    }
    for (const GasMasterDefault& d : kGasMasterDefaults) {
        GasMasterEntry& entry = GasMasterTable[d.channel - 1][d.entry - 1];
        entry.Enabled = true;
        entry.Name = QString::fromLatin1(d.gas.name);
        entry.Locked = false;
        entry.Unit = QString::fromLatin1(d.gas.unit);
        entry.Points = d.gas.points;
        entry.Warning = d.gas.warning;
        entry.Alarm = d.gas.alarm;
        entry.STEL = d.gas.stel;
        entry.TWA = d.gas.twa;
        entry.Digit = d.gas.step;
        entry.FullScale = d.gas.fullScale;
        entry.AutoCal = d.gas.autoCal;
    }
}

void ApplyInstrumentGasDefaults() {
    clsInstrument& inst = SettingsInstrument();
    for (int i = 0; i < 4; ++i) {
        // Full scale alone decides: a gas with 100 here keeps all its values, even a blank name,
        // while one with 0 loses whatever else was read for it. The defaults' own full scales are
        // not 0, so a second call changes nothing for these four.
        if (inst.GasFullScale(i) != 0) continue;
        const GasDefault& d = kInstrumentGasDefaults[i];
        inst.setGasName(i, QString::fromLatin1(d.name));
        inst.setGasEnabled(i, true);
        inst.setGasPoint(i, d.points);
        inst.setGasUnit(i, QString::fromLatin1(d.unit));
        inst.setWarning(i, d.warning);
        inst.setAlarm(i, d.alarm);
        inst.setStel(i, d.stel);
        inst.setTwa(i, d.twa);
        inst.setGasDesit(i, d.step);
        inst.setGasFullScale(i, d.fullScale);
        inst.setAutoCalib(i, d.autoCal);
        GasLocked[i] = false;
        FactAutoCal[i] = d.autoCal;
    }
    if (inst.GasFullScale(4) == 0) inst.setGasDesit(4, 1);
}

void ClearSettingsValues() {
    GasMasterTable = {};
    ExecuteCount = 0;
    SerialLogFile = false;
    FactoryRecordSuffix.clear();
    CommPortNo = 0;
    CommSettings = QStringLiteral("921600,n,8,1");
    CommTimeout = 0;
    CommRetry = 0;
    ClearPollDelay = 0;
    AutoLoad = AutoRemoveData = AutoTerminate = false;
    DisplayFont = FontDescription{};
    GraphColor = {};
    GraphScaleColor = 0;
    // Red is the low byte, so 0x0000FF is pure red; the background above is white.
    GraphBackColor = 0xFFFFFF;
    GraphCursorColor = 0x0000FF;
    CalibRange = {};
    GasLocked = {};
    FactAutoCal = {};
    CalUnitOnWait = CalSpanOnWait = CalSpanOffWait = 0;
    ChkLogValue = {};
    MainWindowState = 0;
    MainWindowWidth = MainWindowHeight = 0;
    PrtWidth = {};
    CompletelyView = CompletelyRead = false;
    TrendSearchBefore = TrendSearchAfter = 0;
    LimitDays = 0;
    Password.clear();
    // Assigns into the shared object instead of replacing it, so references already taken stay
    // valid and see the cleared values.
    SettingsInstrument() = clsInstrument();
}

// ---- Settings file -------------------------------------------------------------------------

QString SettingsFilePath() {
    return platform::joinPath(ProgramFolder, kSettingsFileName);
}

QString SettingsSaveError::Told() const {
    constexpr int kNotSavedText = 5939;  // ~1 the file and the cause
    return LoadResText(kNotSavedText, QString::fromStdString(what()));
}

}  // namespace modMain
