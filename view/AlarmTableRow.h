#pragma once
// One sample row of an alarm trend's data table, the same in the Data View and in the alarm-trend
// window: the number, the date, and the four gas slots with their units. While the combustible gas is
// at or over its full scale, its cell shows the fifth gas's vol% reading instead.

#include <QStringList>

class clsAlarm;
class DateTexts;
class GasSlots;

// The six cell texts of sample (0-based) of the log, whose gases gas reads.
QStringList AlarmTableRow(const clsAlarm& log, const GasSlots& gas, int sample, DateTexts& dates);
