/*
 * Holds the values of one instrument, raises a change flag as they are set, and stores the latest
 * calibration data in the database. Most accessors are generated by macros that pair a value with
 * its flag, and indexed access is bounds-checked so that a bad index reads an empty value and
 * changes nothing. ClearDatas gives the starting state and ends by lowering the flags its own
 * setter calls have raised. HistoryUpdate reads the identity texts and gas slots and swaps the
 * instrument's row within one transaction.
 */
#include "core/clsInstrument.h"

#include <QFileInfo>

#include <charconv>

#include "core/modMain.h"
#include "platform/Database.h"
#include "platform/VbFormat.h"

namespace {

// Kind numbers handed to modMain::DashIfBlank, one for each identity text. Getter and setter of a
// text must pass the same kind.
constexpr int kUserIdKind = 0;
constexpr int kStationIdKind = 1;
constexpr int kSerialNoKind = 2;
constexpr int kDummySerialKind = 3;

// ClearDatas assigns these to the members directly, so their lengths have to agree with the dashes
// the getters give for a blank text.
const QString kStationPlaceholder(16, QLatin1Char('-'));
const QString kSerialPlaceholder(20, QLatin1Char('-'));

// What a new instance holds for the instrument's user password until one is read or typed. It is
// never sent to the instrument on its own, so it only fills the field of the detail dialog.
const QString kDefaultUserPassword2 = QStringLiteral("0000");

// N is cast to int so that the comparison stays signed; a negative index is then refused before it
// is turned into a size_t.
template <typename T, std::size_t N>
T readAt(const std::array<T, N>& values, int i) {
    return (i >= 0 && i < int(N)) ? values[std::size_t(i)] : T{};
}

template <typename T, std::size_t N>
void writeAt(std::array<T, N>& values, int i, const T& value) {
    if (i >= 0 && i < int(N)) values[std::size_t(i)] = value;
}

}  // namespace

// Gas-slot accessors: an index outside 0..4 reads the empty value and writes nothing (no flag).
#define ZD_GAS_GET(type, name)                                      \
    type clsInstrument::name(int i) const {                         \
        return gasIndexOk(i) ? m_gas[std::size_t(i)].name : type{}; \
    }
// For slot fields that have no change flag, such as the name, the unit and the logged peaks. The
// type is passed apart from the getter's, since texts are returned by value but taken by const
// reference.
#define ZD_GAS_SET(type, name)                                 \
    void clsInstrument::set##name(int i, type value) {         \
        if (gasIndexOk(i)) m_gas[std::size_t(i)].name = value; \
    }
// Returns before touching either member, so a bad index cannot leave a flag raised without a value
// behind it. The flag goes up even when the value is the same as before.
#define ZD_GAS_SET_FLAGGED(type, name, flag)           \
    void clsInstrument::set##name(int i, type value) { \
        if (!gasIndexOk(i)) return;                    \
        m_gas[std::size_t(i)].name = value;            \
        m_gas[std::size_t(i)].flag = true;             \
    }
// The method and the GasSlot member share one name, so the macro argument has to match the
// member's spelling exactly, for example Change_Warn for Warning.
#define ZD_GAS_FLAG(flag)                                   \
    bool clsInstrument::flag(int i) const {                 \
        return gasIndexOk(i) && m_gas[std::size_t(i)].flag; \
    }                                                       \
    void clsInstrument::set##flag(int i, bool v) {          \
        if (gasIndexOk(i)) m_gas[std::size_t(i)].flag = v;  \
    }
// Raises the flag without comparing. Code that stores a value just read from the instrument must
// lower the flag afterwards, or the value would be due for writing back.
#define ZD_FLAGGED_SETTER(type, name, flag)     \
    void clsInstrument::set##name(type value) { \
        m_##name = value;                       \
        m_##flag = true;                        \
    }

// Runs after the member initialisers, so what ClearDatas does not name keeps its initial value
// while CalLimit, for instance, goes from 0 to 1.
clsInstrument::clsInstrument() {
    ClearDatas();
}

// ---- identity

QString clsInstrument::UserID() const {
    // A blank text comes back as dashes, so callers cannot use isEmpty to find out whether an ID
    // was set.
    return modMain::DashIfBlank(m_UserID, kUserIdKind);
}
QString clsInstrument::StationID() const {
    return modMain::DashIfBlank(m_StationID, kStationIdKind);
}
QString clsInstrument::SerialNo() const {
    return modMain::DashIfBlank(m_SerialNo, kSerialNoKind);
}
QString clsInstrument::DummySerial() const {
    return modMain::DashIfBlank(m_DummySerial, kDummySerialKind);
}

// The value is normalised before it is stored, so a blank entry and the row of dashes count as
// equal when two models are compared.
void clsInstrument::setUserID(const QString& value) {
    m_UserID = modMain::DashIfBlank(value, kUserIdKind);
    m_Change_UserID = true;
}
void clsInstrument::setStationID(const QString& value) {
    m_StationID = modMain::DashIfBlank(value, kStationIdKind);
    m_Change_StationID = true;
}
void clsInstrument::setSerialNo(const QString& value) {
    m_SerialNo = modMain::DashIfBlank(value, kSerialNoKind);
    m_Change_SerialNo = true;
}
void clsInstrument::setDummySerial(const QString& value) {
    m_DummySerial = modMain::DashIfBlank(value, kDummySerialKind);
    m_Change_DummySerial = true;
}

ZD_FLAGGED_SETTER(const QString&, SpecType, Change_SpecType)

// ---- option settings

void clsInstrument::setHcMode(qint16 value) {
    m_HcMode = value;
    m_Change_HCMode = true;
}

// The one setter that raises its flag only on a real change.
void clsInstrument::setIntervals(qint16 value) {
    // The early return leaves the flag as it was and does not lower it. Going from 10 to 30 and
    // back to 10 therefore ends flagged with the first value; PendingEdits::Of sorts out that case
    // by comparing values.
    if (value == m_Intervals) return;
    m_Intervals = value;
    m_Change_Interval = true;
}

ZD_FLAGGED_SETTER(qint16, AlarmMode, Change_AlarmMode)
ZD_FLAGGED_SETTER(qint16, DispCalLimit, Change_DispCalLimit)
ZD_FLAGGED_SETTER(qint16, CalLimit, Change_CalLimit)
ZD_FLAGGED_SETTER(qint16, CalCheck, Change_CalCheck)
ZD_FLAGGED_SETTER(qint16, Confermation, Change_Confermation)
ZD_FLAGGED_SETTER(qint16, LogOverWrite, Change_LogOverWrite)
ZD_FLAGGED_SETTER(qint16, LcdBackLight, Change_LcdBackLight)
ZD_FLAGGED_SETTER(qint16, autoBackLight, Change_autoBackLight)
ZD_FLAGGED_SETTER(qint16, AlarmOnOff, Change_AlarmOnOff)
ZD_FLAGGED_SETTER(qint16, StelTwaOnOff, Change_StelTwaOnOff)
ZD_FLAGGED_SETTER(qint16, BumpTime, Change_BumpTime)
ZD_FLAGGED_SETTER(qint16, BumpThreshold, Change_BumpThreshold)
ZD_FLAGGED_SETTER(qint16, BumpFailCalTime, Change_BumpFailCalTime)
ZD_FLAGGED_SETTER(qint16, BumpFailAfter, Change_BumpFailAfter)
ZD_FLAGGED_SETTER(qint16, LcBhMode, Change_LcBhMode)
ZD_FLAGGED_SETTER(qint16, BhTime, Change_BhTime)
ZD_FLAGGED_SETTER(qint16, LcBuzzer, Change_LcBuzzer)
ZD_FLAGGED_SETTER(qint16, AlarmO2, Change_AlarmO2)
ZD_FLAGGED_SETTER(qint16, AutoZero, Change_AutoZero)
ZD_FLAGGED_SETTER(qint16, DemandZero, Change_DemandZero)
ZD_FLAGGED_SETTER(qint16, UseUserPassword, Change_UseUserPassword)
ZD_FLAGGED_SETTER(const QString&, UserPassword2, Change_UserPassword2)
ZD_FLAGGED_SETTER(qint32, FlowLevel, Change_FlowLevel)

// ---- station names

QString clsInstrument::StationList(int i) const {
    return readAt(m_StationList, i);
}

void clsInstrument::setStationList(int i, const QString& value) {
    // One check guards both arrays. The value is stored as given, trailing blanks included, unlike
    // the identity texts.
    if (i < 0 || i >= kStations) return;
    m_StationList[std::size_t(i)] = value;
    m_Change_StationList[std::size_t(i)] = true;
}

bool clsInstrument::Change_StationList(int i) const {
    return readAt(m_Change_StationList, i);
}
void clsInstrument::setChange_StationList(int i, bool v) {
    writeAt(m_Change_StationList, i, v);
}

// ---- gas slots

ZD_GAS_GET(QString, GasName)
ZD_GAS_SET(const QString&, GasName)
ZD_GAS_GET(bool, GasEnabled)
ZD_GAS_SET_FLAGGED(bool, GasEnabled, Change_GasEnable)
ZD_GAS_GET(float, GasFullScale)
ZD_GAS_SET(float, GasFullScale)
ZD_GAS_GET(float, GasDesit)
ZD_GAS_SET(float, GasDesit)
ZD_GAS_GET(qint16, GasPoint)
ZD_GAS_SET_FLAGGED(qint16, GasPoint, Change_GasPoint)
ZD_GAS_GET(QString, GasUnit)
ZD_GAS_SET(const QString&, GasUnit)
ZD_GAS_GET(float, Warning)
ZD_GAS_SET_FLAGGED(float, Warning, Change_Warn)
ZD_GAS_GET(float, Alarm)
ZD_GAS_SET_FLAGGED(float, Alarm, Change_Alarm)
ZD_GAS_GET(float, Stel)
ZD_GAS_SET_FLAGGED(float, Stel, Change_Stel)
ZD_GAS_GET(float, Twa)
ZD_GAS_SET_FLAGGED(float, Twa, Change_Twa)
ZD_GAS_GET(float, AutoCalib)
ZD_GAS_SET_FLAGGED(float, AutoCalib, Change_AutoCal)
ZD_GAS_GET(qint16, Zero)
ZD_GAS_SET_FLAGGED(qint16, Zero, Change_Zero)
ZD_GAS_GET(qint16, OverScale)
ZD_GAS_SET_FLAGGED(qint16, OverScale, Change_OverScale)
ZD_GAS_GET(float, Ratio)
ZD_GAS_SET_FLAGGED(float, Ratio, Change_Ratio)
ZD_GAS_GET(platform::OleDate, CalibDate)
ZD_GAS_SET(platform::OleDate, CalibDate)
ZD_GAS_GET(float, CalibBefore)
ZD_GAS_SET(float, CalibBefore)
ZD_GAS_GET(float, CalibAfter)
ZD_GAS_SET(float, CalibAfter)
ZD_GAS_GET(float, LogMax)
ZD_GAS_SET(float, LogMax)
ZD_GAS_GET(float, LogMin)
ZD_GAS_SET(float, LogMin)
ZD_GAS_GET(float, LogAvr)
ZD_GAS_SET(float, LogAvr)
ZD_GAS_GET(platform::OleDate, LogMaxDate)
ZD_GAS_SET(platform::OleDate, LogMaxDate)
ZD_GAS_GET(platform::OleDate, LogMinDate)
ZD_GAS_SET(platform::OleDate, LogMinDate)

ZD_GAS_FLAG(Change_GasEnable)
ZD_GAS_FLAG(Change_GasPoint)
ZD_GAS_FLAG(Change_Warn)
ZD_GAS_FLAG(Change_Alarm)
ZD_GAS_FLAG(Change_Stel)
ZD_GAS_FLAG(Change_Twa)
ZD_GAS_FLAG(Change_AutoCal)
ZD_GAS_FLAG(Change_Zero)
ZD_GAS_FLAG(Change_OverScale)
ZD_GAS_FLAG(Change_Ratio)

// ---- diagnostic readings

qint16 clsInstrument::AnalogValue(int i) const {
    return readAt(m_AnalogValue, i);
}
void clsInstrument::setAnalogValue(int i, qint16 value) {
    writeAt(m_AnalogValue, i, value);
}
float clsInstrument::LimitValue(int i) const {
    return readAt(m_LimitValue, i);
}
void clsInstrument::setLimitValue(int i, float value) {
    writeAt(m_LimitValue, i, value);
}

// ---- operations

void clsInstrument::SetChangeFlags(bool value) {
    // Lists the 30 scalar flags by address. A new scalar flag has to be added here, or
    // ClearChangeFlags and ClearDatas would leave it raised.
    for (bool* flag :
         {&m_Change_UserID,        &m_Change_StationID,    &m_Change_SerialNo,      &m_Change_DummySerial,
          &m_Change_SpecType,      &m_Change_HCMode,       &m_Change_AlarmMode,     &m_Change_Interval,
          &m_Change_DispCalLimit,  &m_Change_CalLimit,     &m_Change_CalCheck,      &m_Change_Confermation,
          &m_Change_LogOverWrite,  &m_Change_LcdBackLight, &m_Change_autoBackLight, &m_Change_AlarmOnOff,
          &m_Change_StelTwaOnOff,  &m_Change_BumpTime,     &m_Change_BumpThreshold, &m_Change_BumpFailCalTime,
          &m_Change_BumpFailAfter, &m_Change_LcBhMode,     &m_Change_BhTime,        &m_Change_LcBuzzer,
          &m_Change_AlarmO2,       &m_Change_AutoZero,     &m_Change_DemandZero,    &m_Change_UseUserPassword,
          &m_Change_UserPassword2, &m_Change_FlowLevel})
        *flag = value;
    m_Change_StationList.fill(value);
    // Each slot has ten flags, five on each of the two lines; a new slot flag belongs here too.
    for (GasSlot& g : m_gas) {
        g.Change_GasEnable = g.Change_GasPoint = g.Change_AutoCal = g.Change_Ratio = g.Change_Warn = value;
        g.Change_Alarm = g.Change_Stel = g.Change_Twa = g.Change_Zero = g.Change_OverScale = value;
    }
}

void clsInstrument::ClearChangeFlags() {
    SetChangeFlags(false);
}

// Members not named here (SUM, Confermation, FlowLevel, FlowValue, FailLine, ImportFlag, the
// diagnostic readings and the logged peaks) keep what they hold.
void clsInstrument::ClearDatas() {
    // Writes the members directly where it can, without going through the setters.
    m_UserID = kStationPlaceholder;
    m_SerialNo = kSerialPlaceholder;
    m_DummySerial = kSerialPlaceholder;
    m_RomNumber = 0;
    m_SpecType = QStringLiteral("0");
    m_SysDate = 0;
    m_SysDateOffset = 0;

    // These settings start at 0. Those that start at another value follow below, so a new setting
    // must be placed in the group with its own starting value.
    m_HcMode = m_AlarmMode = m_Intervals = m_DispCalLimit = m_CalCheck = m_LogOverWrite = m_LcdBackLight = 0;
    m_CalLimit = 1;
    m_autoBackLight = m_AlarmOnOff = m_StelTwaOnOff = 1;
    m_BumpTime = 2;
    m_BumpThreshold = m_BumpFailAfter = 1;
    m_BumpFailCalTime = m_LcBhMode = m_BhTime = m_LcBuzzer = 0;
    m_AlarmO2 = 1;
    m_AutoZero = m_DemandZero = m_UseUserPassword = 0;
    m_UserPassword2 = kDefaultUserPassword2;

    m_Key.clear();
    m_MessageString.clear();
    m_CommFlags = false;

    // All 256 names become dashes rather than empty texts, and the station ID takes the same
    // placeholder from slot 0.
    m_StationList.fill(kStationPlaceholder);
    m_StationID = m_StationList[0];

    // The logged peaks and averages are left out, so they survive a clear. The unit and the full
    // scale are set in the loop further down.
    for (GasSlot& g : m_gas) {
        g.GasName.clear();
        g.GasDesit = 0;
        g.GasEnabled = false;
        g.GasPoint = 0;
        g.Warning = g.Alarm = g.Stel = g.Twa = g.AutoCalib = g.CalibBefore = g.CalibAfter = g.Ratio =
            kNoValue;
        // The date carries the same code as the numbers, so -101 here also means that there is no
        // calibration date.
        g.CalibDate = kNoValue;
        g.Zero = g.OverScale = 0;
    }
    // The record of a gas that is not fitted, as the gas-record parser gives it.
    for (int i = 0; i < kGasSlots; ++i) {
        setGasName(i, QString());
        setGasEnabled(i, false);
        setGasFullScale(i, kNoValue);
        setGasDesit(i, 0);
        // Replaces the 0 given above, so after a clear GasPoint reads -101 and not 0. This setter
        // and setGasEnabled also raise their flags.
        setGasPoint(i, qint16(kNoValue));
        setGasUnit(i, QString());
    }
    // Must stay last: the loop above has just flagged GasEnabled and GasPoint in all five slots,
    // and a new instance would otherwise look edited.
    ClearChangeFlags();
}

// ---- latest calibration store

void clsInstrument::HistoryUpdate() {
    HistoryUpdate(modMain::DatabasePath);
}

void clsInstrument::HistoryUpdate(const QString& databasePath) {
    // A missing file or a path that names a directory ends the call without an error, and nothing
    // is stored.
    if (!QFileInfo(databasePath).isFile()) return;

    // Read through the getters, so an instrument without an ID is filed under dashes. The search
    // and the insert use the same three texts, which is how the next update finds this row again.
    const QString stationId = StationID();
    const QString userId = UserID();
    const QString serialNo = SerialNo();

    platform::Database db = platform::Database::open(databasePath);
    // The delete and the insert land together: a failed insert must not lose the old row.
    platform::Transaction tx = db.transaction();

    // If several rows match, only the one with the lowest SeqNo is picked and deleted; the others
    // stay.
    const platform::RecordSet old =
        db.query(QStringLiteral("SELECT SeqNo FROM cLatestHist WHERE StationID=? AND UserID=? AND SerialNo=? "
                                "ORDER BY SeqNo LIMIT 1"),
                 {stationId, userId, serialNo});
    if (old.rowCount() > 0)
        db.execute(QStringLiteral("DELETE FROM cLatestHist WHERE SeqNo=?"),
                   {old.toInt(0, QStringLiteral("SeqNo"))});

    // Numbered after the delete, so a row that held the largest number gets it back.
    const qint64 seqNo = db.nextSeqNo("cLatestHist");

    // Column names and values are built side by side and matched by position alone, so a column
    // added here needs its value at the same place in the list below.
    QString columns = QStringLiteral("SeqNo,UserID,SerialNo,StationID,WriteDates,CalLimit");
    platform::SqlParams values{
        seqNo, userId, serialNo, stationId, platform::SqlDate{platform::now()}, int(m_CalLimit)};
    // Slot 0 goes to the Gas1 columns and slot 4 to Gas5. Each slot adds nine columns and nine
    // values; arg fills every %1 in the text with the same slot number.
    for (int i = 0; i < kGasSlots; ++i) {
        const GasSlot& g = m_gas[std::size_t(i)];
        columns += QStringLiteral(
                       ",Gas%1Name,Gas%1Desit,Gas%1Point,Gas%1Unit,Gas%1Enable,Gas%1AutoCal,Gas%1CalDate,"
                       "Gas%1Before,Gas%1After")
                       .arg(i + 1);
        values.insert(values.end(),
                      {g.GasName, platform::singleAsStored(g.GasDesit), int(g.GasPoint), g.GasUnit,
                       g.GasEnabled, platform::singleAsStored(g.AutoCalib), platform::SqlDate{g.CalibDate},
                       platform::singleAsStored(g.CalibBefore), platform::singleAsStored(g.CalibAfter)});
    }
    // One question mark for each value: 6 fixed ones and 5 * 9 for the gases make 51. Counting
    // from the list keeps the two in step.
    QString placeholders = QStringLiteral("?");
    for (std::size_t n = 1; n < values.size(); ++n) placeholders += QStringLiteral(",?");
    // Only column names and question marks become part of the SQL text; the values are bound, so a
    // quote in a station name does no harm to the statement.
    db.execute(QStringLiteral("INSERT INTO cLatestHist (%1) VALUES (%2)").arg(columns, placeholders), values);
    // Until this line the delete is not final. An exception thrown earlier leaves the old row in
    // the table.
    tx.commit();
}
