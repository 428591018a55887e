#pragma once
// The four 32 x 32 pictures the alarm-trend window takes its icon from: a table with one red row,
// a plain table, a graph whose lines cross, a graph of stepped lines.

#include <QIcon>
#include <QString>

namespace DrillIcons {

QIcon AlarmG();
QIcon IntervalG();
QIcon Alarm0();
QIcon Interval0();

// The picture of that name ("AlarmG", "IntervalG", "Alarm0", "Interval0").
QIcon ByName(const QString& name);

}  // namespace DrillIcons
