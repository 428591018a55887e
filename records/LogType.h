#pragma once
// The data kinds, by the numbers they have always had: Log_Head.Types of a stored log, the current
// kind of the main window and the print form's data type. The numbers are stored in the database,
// so they never change; code names them through this enum rather than writing them out.

namespace records {

enum LogType {
    kTypeNone = 0,  // no log is chosen
    kTypeInterval = 1,
    kTypeAlarmTrend = 2,
    kTypeHistory = 3,
    kTypeLastCalibration = 4,  // printing only: the latest-calibration list; never stored
    kTypeAlarmEvents = 5,
    kTypeTroubleEvents = 6,
    kTypePowerEvents = 7,
    kTypeSensorHistory = 8,  // only in a database that already holds a SensorHistory table
    kTypeBarHole = 9,
    kTypeBump = 10,
    kTypeSnapShot = 11,
};

// The trend logs: their samples are kept in a trend file of their own.
inline constexpr bool IsTrendKind(int kind) {
    return kind == kTypeInterval || kind == kTypeAlarmTrend || kind == kTypeBarHole;
}

}  // namespace records
