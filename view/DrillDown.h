#pragma once
// The hand-over from the Data View to the alarm-trend window: which alarm trend to show and the time
// of the event it was opened from. Written just before the window opens, left in place afterwards.

#include <QString>

#include "platform/OleDate.h"
#include "platform/SeqNumber.h"

namespace DrillDown {

inline platform::SeqNumber DrillSeqNo = 0;   // Log_Head.SeqNo of the alarm trend found
inline qint32 DrillKind = 0;                 // the data kind to show: always an alarm trend
inline platform::OleDate DrillBaseDate = 0;  // the time of the event that was clicked

// The alarm trend (Log_Head.Types 2) of the same serial number, not the log `currentSeqNo`, whose
// alarm moment lies within [event + before, event + after] seconds and is nearest to the event (the
// earlier one of two at the same distance), never one 600 s or more away. -1 when there is none.
// Throws platform::DatabaseError when the database cannot be read.
platform::SeqNumber FindNearAlarmTrend(const QString& databasePath, platform::SeqNumber currentSeqNo,
                                       const QString& serialNo, platform::OleDate eventTime, int before,
                                       int after);

// An event text that opens an alarm trend: a flag "WARNING", "ALARM" or "OVER" of the graph, or a
// table cell beginning "WARN", "ALAR" or "OVER" (letter case included).
bool IsDrillFlag(const QString& flag);
bool IsDrillCellText(const QString& text);

}  // namespace DrillDown
