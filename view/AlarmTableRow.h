#pragma once
// An alarm trend's data table and each sample row of it, the same in the Data View and in the
// alarm-trend window: the number, the date, and the four gas slots with their units. While the combustible
// gas is at or over its full scale, its cell shows the fifth gas's vol% reading instead.

#include <QStringList>

class clsAlarm;
class DateTexts;
class GasSlots;
namespace platform {
class FlexGrid;
}

// The table row of the alarm moment in a full trend: sample 361, after the heading row.
inline constexpr int kAlarmMomentRow = 361;

// The six cell texts of sample (0-based) of the log, whose gases gas reads.
QStringList AlarmTableRow(const clsAlarm& log, const GasSlots& gas, int sample, DateTexts& dates);

// The whole data table of the log: the heading row, a row per sample, the alarm moment's row red,
// the time left and everything else centred, and columns 4 and 5 (the third and fourth gas) hidden.
void FillAlarmTable(platform::FlexGrid& grid, const clsAlarm& log);
