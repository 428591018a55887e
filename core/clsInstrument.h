/*
 * Declares a copyable model of one instrument that keeps each writable setting next to a flag
 * saying that it is due to be written. Values come in through setters, most of which raise the
 * matching flag, and whoever stores or sends a value lowers the flag separately. Station names and
 * gas slots are reached by index, with bounds checks in place of errors. ClearDatas brings the
 * model back to its starting values, though some members are left as they are, and HistoryUpdate
 * files the calibration data under the three identity texts. Copies carry the flags along with the
 * values, which PendingEdits relies on.
 */
#pragma once
// The settings of one instrument as the program knows them, with one change flag per writable
// setting: the reply parser stores through the setters and then clears the flag, editors raise
// flags, and writing back sends only what is flagged.
//
// Naming: every property X has a getter X() and a setter setX(value); indexed properties take the
// index first (X(i), setX(i, value)). A flag setter stores exactly the value it is given.

#include <QString>
#include <QtGlobal>

#include <array>

#include "platform/OleDate.h"
#include "platform/SeqNumber.h"

class clsInstrument {
public:
    // HistoryUpdate writes one set of Gas columns for each slot, and PendingEdits adds five table
    // entries for each. Raising this number therefore also needs new columns in cLatestHist.
    static constexpr int kGasSlots = 5;         // gas slots 0..4
    // PendingEdits.cpp has a constant of the same name with the value 128, so only the first half
    // of these names takes part in its edits.
    static constexpr int kStations = 256;       // StationList 0..255
    static constexpr int kAnalogValues = 9;     // AnalogValue 0..8
    static constexpr int kLimitValues = 6;      // LimitValue 0..5
    // Exact both as a float and as a qint16, so it can be tested with == and stored in GasPoint
    // without loss.
    static constexpr float kNoValue = -101.0f;  // the value code for "no value"

    // Gives the state ClearDatas describes, with no flag raised.
    clsInstrument();

    // ---- identity, firmware and clock
    // The four identity texts are stored trimmed and read back with their dash placeholder
    // when blank (16 "-" for UserID and StationID, 20 "-" for SerialNo and DummySerial).
    QString UserID() const;
    // Flags the text even if it is the one already held.
    void setUserID(const QString& value);
    QString StationID() const;
    // Independent of the station names: setting the ID does not change StationList, nor the other
    // way round.
    void setStationID(const QString& value);
    QString SerialNo() const;
    // Together with UserID and StationID this picks the row that HistoryUpdate replaces. After a
    // change of any of the three, the next update looks for a different row and leaves the old one
    // standing.
    void setSerialNo(const QString& value);
    QString DummySerial() const;
    // Has a flag like the other identity texts but takes no part in PendingEdits or in the row
    // HistoryUpdate writes.
    void setDummySerial(const QString& value);

    qint32 RomNumber() const { return m_RomNumber; }
    // Has no flag, so storing it does not mark anything for the write.
    void setRomNumber(qint32 value) { m_RomNumber = value; }
    QString SUM() const { return m_SUM; }
    // ClearDatas does not touch this text, so it must be set again when the model is reused for
    // another instrument.
    void setSUM(const QString& value) { m_SUM = value; }
    QString SpecType() const { return m_SpecType; }
    // A text even though its starting value is the digit 0. It is stored as given, without
    // trimming or dashes.
    void setSpecType(const QString& value);
    platform::OleDate SysDate() const { return m_SysDate; }
    void setSysDate(platform::OleDate value) { m_SysDate = value; }
    // PC clock minus instrument clock, in days.
    platform::OleDate SysDateOffset() const { return m_SysDateOffset; }
    // Positive when the instrument's clock is behind. A clock 36 minutes slow gives 36 / 1440 =
    // 0.025.
    void setSysDateOffset(platform::OleDate value) { m_SysDateOffset = value; }

    // ---- option settings
    qint16 HcMode() const { return m_HcMode; }
    // The matching flag is spelled Change_HCMode, with a capital C that the value's name lacks.
    void setHcMode(qint16 value);
    qint16 AlarmMode() const { return m_AlarmMode; }
    void setAlarmMode(qint16 value);
    // Logging interval in seconds; the only setter that flags a change only when the value differs.
    qint16 Intervals() const { return m_Intervals; }
    // Storing 0 in a cleared model changes nothing, because the interval is 0 already. To have an
    // unchanged interval sent anyway, raise the flag with setChange_Interval.
    void setIntervals(qint16 value);
    qint16 DispCalLimit() const { return m_DispCalLimit; }
    void setDispCalLimit(qint16 value);
    qint16 CalLimit() const { return m_CalLimit; }  // calibration interval, days
    // Starts at 1 after ClearDatas, not 0, and is the one option setting that HistoryUpdate
    // stores.
    void setCalLimit(qint16 value);
    qint16 CalCheck() const { return m_CalCheck; }
    void setCalCheck(qint16 value);
    qint16 Confermation() const { return m_Confermation; }
    // ClearDatas lowers this setting's flag but keeps its value.
    void setConfermation(qint16 value);
    qint16 LogOverWrite() const { return m_LogOverWrite; }
    void setLogOverWrite(qint16 value);
    qint16 LcdBackLight() const { return m_LcdBackLight; }
    void setLcdBackLight(qint16 value);
    qint16 autoBackLight() const { return m_autoBackLight; }
    // Getter, setter and flag all keep the lower-case a, so the macro argument and the table in
    // PendingEdits.cpp have to be spelled that way too.
    void setautoBackLight(qint16 value);
    qint16 AlarmOnOff() const { return m_AlarmOnOff; }
    void setAlarmOnOff(qint16 value);
    qint16 StelTwaOnOff() const { return m_StelTwaOnOff; }
    void setStelTwaOnOff(qint16 value);
    qint16 BumpTime() const { return m_BumpTime; }
    // Starts at 2, while BumpThreshold and BumpFailAfter start at 1 and BumpFailCalTime at 0.
    void setBumpTime(qint16 value);
    qint16 BumpThreshold() const { return m_BumpThreshold; }
    void setBumpThreshold(qint16 value);
    qint16 BumpFailCalTime() const { return m_BumpFailCalTime; }
    void setBumpFailCalTime(qint16 value);
    qint16 BumpFailAfter() const { return m_BumpFailAfter; }
    void setBumpFailAfter(qint16 value);
    qint16 LcBhMode() const { return m_LcBhMode; }
    void setLcBhMode(qint16 value);
    qint16 BhTime() const { return m_BhTime; }
    void setBhTime(qint16 value);
    qint16 LcBuzzer() const { return m_LcBuzzer; }
    void setLcBuzzer(qint16 value);
    qint16 AlarmO2() const { return m_AlarmO2; }  // oxygen alarm type
    // Starts at 1, as do AlarmOnOff, StelTwaOnOff and autoBackLight.
    void setAlarmO2(qint16 value);
    qint16 AutoZero() const { return m_AutoZero; }
    void setAutoZero(qint16 value);
    qint16 DemandZero() const { return m_DemandZero; }
    void setDemandZero(qint16 value);
    qint16 UseUserPassword() const { return m_UseUserPassword; }
    // Neither this switch nor the password below is in the table of PendingEdits, so a change to
    // them is not carried over a read by that class.
    void setUseUserPassword(qint16 value);
    QString UserPassword2() const { return m_UserPassword2; }  // the instrument's user password
    void setUserPassword2(const QString& value);
    qint32 FlowLevel() const { return m_FlowLevel; }
    // Flagged for the write, whereas FlowValue below is stored without a flag. ClearDatas keeps
    // the value of both.
    void setFlowLevel(qint32 value);
    qint16 FlowValue() const { return m_FlowValue; }
    void setFlowValue(qint16 value) { m_FlowValue = value; }

    // ---- station names, 0..255 (an index outside reads empty and is ignored by the setter)
    QString StationList(int i) const;
    // The text is kept exactly as given. Two names that differ only in trailing blanks therefore
    // count as different when PendingEdits compares them, although they look alike when shown.
    void setStationList(int i, const QString& value);

    // ---- gas slots, 0..4 (an index outside reads 0 / empty / the zero date; the setter changes nothing)
    QString GasName(int i) const;
    // Raises no flag; the same holds for the full scale, the display step and the unit.
    void setGasName(int i, const QString& value);
    bool GasEnabled(int i) const;
    // The flag is called Change_GasEnable, without the final d.
    void setGasEnabled(int i, bool value);
    float GasFullScale(int i) const;
    void setGasFullScale(int i, float value);
    float GasDesit(int i) const;  // display step
    void setGasDesit(int i, float value);
    // Reads -101 after ClearDatas, so a caller that formats numbers must be ready for a value that
    // is not a count of decimals.
    qint16 GasPoint(int i) const;  // number of decimals
    void setGasPoint(int i, qint16 value);
    QString GasUnit(int i) const;
    void setGasUnit(int i, const QString& value);
    float Warning(int i) const;
    // Raises Change_Warn, not a flag named after the whole property. AutoCalib is shortened in the
    // same way, to Change_AutoCal.
    void setWarning(int i, float value);
    float Alarm(int i) const;
    void setAlarm(int i, float value);
    float Stel(int i) const;
    void setStel(int i, float value);
    float Twa(int i) const;
    void setTwa(int i, float value);
    float AutoCalib(int i) const;  // calibration gas value
    void setAutoCalib(int i, float value);
    qint16 Zero(int i) const;
    // Flagged, but like OverScale and Ratio it is outside the table of PendingEdits.
    void setZero(int i, qint16 value);
    qint16 OverScale(int i) const;
    void setOverScale(int i, qint16 value);
    float Ratio(int i) const;
    void setRatio(int i, float value);
    platform::OleDate CalibDate(int i) const;  // latest calibration
    // Not flagged. The date goes into the gas's CalDate column when HistoryUpdate runs, and it
    // holds kNoValue after a clear.
    void setCalibDate(int i, platform::OleDate value);
    float CalibBefore(int i) const;
    void setCalibBefore(int i, float value);
    float CalibAfter(int i) const;
    void setCalibAfter(int i, float value);
    float LogMax(int i) const;
    // This and the other logged peaks, averages and their dates outlive ClearDatas, so old figures
    // remain until new ones are stored.
    void setLogMax(int i, float value);
    float LogMin(int i) const;
    void setLogMin(int i, float value);
    float LogAvr(int i) const;
    void setLogAvr(int i, float value);
    platform::OleDate LogMaxDate(int i) const;
    void setLogMaxDate(int i, platform::OleDate value);
    platform::OleDate LogMinDate(int i) const;
    void setLogMinDate(int i, platform::OleDate value);

    // ---- diagnostic readings (no flags; an index outside reads 0 and is ignored by the setter)
    qint16 AnalogValue(int i) const;  // 0..8
    // The analog values, AdrealValue and the limit values start at 0 and are not reset by
    // ClearDatas.
    void setAnalogValue(int i, qint16 value);
    float AdrealValue() const { return m_AdrealValue; }
    void setAdrealValue(float value) { m_AdrealValue = value; }
    float LimitValue(int i) const;  // 0..5
    void setLimitValue(int i, float value);

    // ---- other fields (no flags)
    QString Key() const { return m_Key; }
    // Emptied by ClearDatas together with MessageString, while FailLine keeps its text.
    void setKey(const QString& value) { m_Key = value; }
    QString MessageString() const { return m_MessageString; }
    void setMessageString(const QString& value) { m_MessageString = value; }
    QString FailLine() const { return m_FailLine; }
    void setFailLine(const QString& value) { m_FailLine = value; }
    bool CommFlags() const { return m_CommFlags; }
    // Not a change flag in spite of the name: SetChangeFlags leaves it alone, and ClearDatas sets
    // it to false.
    void setCommFlags(bool value) { m_CommFlags = value; }
    qint16 ImportFlag() const { return m_ImportFlag; }
    // Also outside the change flags, and kept by ClearDatas.
    void setImportFlag(qint16 value) { m_ImportFlag = value; }

    // ---- scalar change flags (30)
    bool Change_UserID() const { return m_Change_UserID; }
    // Changes only the mark and not the value. Lowering a flag does not bring back the earlier
    // value, and raising one marks the current value as due, whatever it is.
    void setChange_UserID(bool v) { m_Change_UserID = v; }
    bool Change_StationID() const { return m_Change_StationID; }
    void setChange_StationID(bool v) { m_Change_StationID = v; }
    bool Change_SerialNo() const { return m_Change_SerialNo; }
    void setChange_SerialNo(bool v) { m_Change_SerialNo = v; }
    bool Change_DummySerial() const { return m_Change_DummySerial; }
    void setChange_DummySerial(bool v) { m_Change_DummySerial = v; }
    bool Change_SpecType() const { return m_Change_SpecType; }
    void setChange_SpecType(bool v) { m_Change_SpecType = v; }
    bool Change_HCMode() const { return m_Change_HCMode; }
    void setChange_HCMode(bool v) { m_Change_HCMode = v; }
    bool Change_AlarmMode() const { return m_Change_AlarmMode; }
    void setChange_AlarmMode(bool v) { m_Change_AlarmMode = v; }
    bool Change_Interval() const { return m_Change_Interval; }
    void setChange_Interval(bool v) { m_Change_Interval = v; }
    bool Change_DispCalLimit() const { return m_Change_DispCalLimit; }
    void setChange_DispCalLimit(bool v) { m_Change_DispCalLimit = v; }
    bool Change_CalLimit() const { return m_Change_CalLimit; }
    void setChange_CalLimit(bool v) { m_Change_CalLimit = v; }
    bool Change_CalCheck() const { return m_Change_CalCheck; }
    void setChange_CalCheck(bool v) { m_Change_CalCheck = v; }
    bool Change_Confermation() const { return m_Change_Confermation; }
    void setChange_Confermation(bool v) { m_Change_Confermation = v; }
    bool Change_LogOverWrite() const { return m_Change_LogOverWrite; }
    void setChange_LogOverWrite(bool v) { m_Change_LogOverWrite = v; }
    bool Change_LcdBackLight() const { return m_Change_LcdBackLight; }
    void setChange_LcdBackLight(bool v) { m_Change_LcdBackLight = v; }
    bool Change_autoBackLight() const { return m_Change_autoBackLight; }
    void setChange_autoBackLight(bool v) { m_Change_autoBackLight = v; }
    bool Change_AlarmOnOff() const { return m_Change_AlarmOnOff; }
    void setChange_AlarmOnOff(bool v) { m_Change_AlarmOnOff = v; }
    bool Change_StelTwaOnOff() const { return m_Change_StelTwaOnOff; }
    void setChange_StelTwaOnOff(bool v) { m_Change_StelTwaOnOff = v; }
    bool Change_BumpTime() const { return m_Change_BumpTime; }
    void setChange_BumpTime(bool v) { m_Change_BumpTime = v; }
    bool Change_BumpThreshold() const { return m_Change_BumpThreshold; }
    void setChange_BumpThreshold(bool v) { m_Change_BumpThreshold = v; }
    bool Change_BumpFailCalTime() const { return m_Change_BumpFailCalTime; }
    void setChange_BumpFailCalTime(bool v) { m_Change_BumpFailCalTime = v; }
    bool Change_BumpFailAfter() const { return m_Change_BumpFailAfter; }
    void setChange_BumpFailAfter(bool v) { m_Change_BumpFailAfter = v; }
    bool Change_LcBhMode() const { return m_Change_LcBhMode; }
    void setChange_LcBhMode(bool v) { m_Change_LcBhMode = v; }
    bool Change_BhTime() const { return m_Change_BhTime; }
    void setChange_BhTime(bool v) { m_Change_BhTime = v; }
    bool Change_LcBuzzer() const { return m_Change_LcBuzzer; }
    void setChange_LcBuzzer(bool v) { m_Change_LcBuzzer = v; }
    bool Change_AlarmO2() const { return m_Change_AlarmO2; }
    void setChange_AlarmO2(bool v) { m_Change_AlarmO2 = v; }
    bool Change_AutoZero() const { return m_Change_AutoZero; }
    void setChange_AutoZero(bool v) { m_Change_AutoZero = v; }
    bool Change_DemandZero() const { return m_Change_DemandZero; }
    void setChange_DemandZero(bool v) { m_Change_DemandZero = v; }
    bool Change_UseUserPassword() const { return m_Change_UseUserPassword; }
    void setChange_UseUserPassword(bool v) { m_Change_UseUserPassword = v; }
    bool Change_UserPassword2() const { return m_Change_UserPassword2; }
    void setChange_UserPassword2(bool v) { m_Change_UserPassword2 = v; }
    bool Change_FlowLevel() const { return m_Change_FlowLevel; }
    void setChange_FlowLevel(bool v) { m_Change_FlowLevel = v; }

    // ---- indexed change flags (an index outside reads False and is ignored by the setter)
    bool Change_StationList(int i) const;
    // Lets a single name be marked or released; a setStationList call on the same slot raises its
    // flag again.
    void setChange_StationList(int i, bool v);
    bool Change_GasEnable(int i) const;
    // Each gas has its own ten flags, so releasing one gas leaves the same setting of the others
    // marked.
    void setChange_GasEnable(int i, bool v);
    bool Change_GasPoint(int i) const;
    void setChange_GasPoint(int i, bool v);
    bool Change_Warn(int i) const;
    void setChange_Warn(int i, bool v);
    bool Change_Alarm(int i) const;
    void setChange_Alarm(int i, bool v);
    bool Change_Stel(int i) const;
    void setChange_Stel(int i, bool v);
    bool Change_Twa(int i) const;
    void setChange_Twa(int i, bool v);
    bool Change_AutoCal(int i) const;
    void setChange_AutoCal(int i, bool v);
    bool Change_Zero(int i) const;
    void setChange_Zero(int i, bool v);
    bool Change_OverScale(int i) const;
    void setChange_OverScale(int i, bool v);
    bool Change_Ratio(int i) const;
    void setChange_Ratio(int i, bool v);

    // ---- operations
    void SetChangeFlags(bool value);  // every change flag to the value
    // Values stay as they are; only the marks go, including those of the 256 names and the five
    // gases.
    void ClearChangeFlags();          // SetChangeFlags(false)
    // Not a full reset: the members listed above its definition keep what they hold. A new
    // instance is the way to get initial values everywhere.
    void ClearDatas();                // the values of a new instance, every flag False

    // Replaces this instrument's cLatestHist row (same StationID, UserID and SerialNo) by a fresh
    // one, in one transaction. Nothing happens when no database file exists at the path; any
    // database failure throws platform::DatabaseError and leaves the table unchanged.
    // The form without a path writes to modMain::DatabasePath.
    void HistoryUpdate();
    // The date written to the row is the moment of the call, not a date taken from the model.
    void HistoryUpdate(const QString& databasePath);

private:
    // Has to be asked before the index is cast to size_t, where -1 would turn into a huge
    // position.
    static bool gasIndexOk(int i) { return i >= 0 && i < kGasSlots; }

    // Values and flags of one gas live together, under the same names as the public accessors. The
    // macros in the source file paste those names, so renaming a member here means renaming its
    // accessor too.
    struct GasSlot {
        QString GasName;
        bool GasEnabled = false;
        float GasFullScale = 0, GasDesit = 0;
        qint16 GasPoint = 0;
        QString GasUnit;
        // Zero is only the initial value; the constructor's call to ClearDatas replaces it with
        // kNoValue in these five.
        float Warning = 0, Alarm = 0, Stel = 0, Twa = 0, AutoCalib = 0;
        qint16 Zero = 0, OverScale = 0;
        float Ratio = 0;
        platform::OleDate CalibDate = 0;
        float CalibBefore = 0, CalibAfter = 0;
        float LogMax = 0, LogMin = 0, LogAvr = 0;
        platform::OleDate LogMaxDate = 0, LogMinDate = 0;
        // Each name here has to appear in SetChangeFlags as well, which sets them one by one.
        bool Change_GasEnable = false, Change_GasPoint = false, Change_Warn = false, Change_Alarm = false,
             Change_Stel = false, Change_Twa = false, Change_AutoCal = false, Change_Zero = false,
             Change_OverScale = false, Change_Ratio = false;
    };

    QString m_UserID, m_StationID, m_SerialNo, m_DummySerial;
    qint32 m_RomNumber = 0;
    QString m_SUM, m_SpecType;
    platform::OleDate m_SysDate = 0, m_SysDateOffset = 0;

    // These zeros are mostly overwritten by ClearDatas in the constructor. Confermation is the
    // exception and really starts from the 0 given here.
    qint16 m_HcMode = 0, m_AlarmMode = 0, m_Intervals = 0, m_DispCalLimit = 0, m_CalLimit = 0, m_CalCheck = 0,
           m_Confermation = 0, m_LogOverWrite = 0, m_LcdBackLight = 0, m_autoBackLight = 0, m_AlarmOnOff = 0,
           m_StelTwaOnOff = 0, m_BumpTime = 0, m_BumpThreshold = 0, m_BumpFailCalTime = 0,
           m_BumpFailAfter = 0, m_LcBhMode = 0, m_BhTime = 0, m_LcBuzzer = 0, m_AlarmO2 = 0, m_AutoZero = 0,
           m_DemandZero = 0, m_UseUserPassword = 0;
    QString m_UserPassword2;
    qint32 m_FlowLevel = 0;
    qint16 m_FlowValue = 0;

    // Slot i of the names belongs to slot i of the flags below, so the two arrays must keep the
    // same size.
    std::array<QString, kStations> m_StationList;
    std::array<bool, kStations> m_Change_StationList{};
    std::array<GasSlot, kGasSlots> m_gas;

    // The braces zero the array. Without them the readings would start with undefined values,
    // since ClearDatas does not fill them.
    std::array<qint16, kAnalogValues> m_AnalogValue{};
    float m_AdrealValue = 0;
    std::array<float, kLimitValues> m_LimitValue{};

    QString m_Key, m_MessageString, m_FailLine;
    bool m_CommFlags = false;
    qint16 m_ImportFlag = 0;

    // 30 flags, one for each flagged scalar setting. A new one needs its accessors above and a
    // place in the list in SetChangeFlags.
    bool m_Change_UserID = false, m_Change_StationID = false, m_Change_SerialNo = false,
         m_Change_DummySerial = false, m_Change_SpecType = false, m_Change_HCMode = false,
         m_Change_AlarmMode = false, m_Change_Interval = false, m_Change_DispCalLimit = false,
         m_Change_CalLimit = false, m_Change_CalCheck = false, m_Change_Confermation = false,
         m_Change_LogOverWrite = false, m_Change_LcdBackLight = false, m_Change_autoBackLight = false,
         m_Change_AlarmOnOff = false, m_Change_StelTwaOnOff = false, m_Change_BumpTime = false,
         m_Change_BumpThreshold = false, m_Change_BumpFailCalTime = false, m_Change_BumpFailAfter = false,
         m_Change_LcBhMode = false, m_Change_BhTime = false, m_Change_LcBuzzer = false,
         m_Change_AlarmO2 = false, m_Change_AutoZero = false, m_Change_DemandZero = false,
         m_Change_UseUserPassword = false, m_Change_UserPassword2 = false, m_Change_FlowLevel = false;
};
