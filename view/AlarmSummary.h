#pragma once
// The summary grid of an alarm trend, the same in the Data View and in the alarm-trend window: the
// log's properties, the gas captions and the warning and alarm set points with their units.

class clsAlarm;
namespace platform {
class FlexGrid;
}

// Reshapes the grid to the summary's 11 rows and 5 columns and fills it from the log; columns 3 and 4
// (the third and fourth gas) are hidden.
void FillAlarmSummary(platform::FlexGrid& grid, const clsAlarm& log);
