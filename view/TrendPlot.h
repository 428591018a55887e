#pragma once
// What the Data View's trend graph draws for a loaded interval or alarm trend: one series per gas
// slot 0 to 3, the X points (runs of equal interval samples drawn by their two ends only), the
// values at the gases' decimals with gaps where there is no reading, the event marks and the
// alarm marker. Computed apart from the graph control, so the rules test without a window.

#include <QString>
#include <QStringList>

#include <array>
#include <vector>

#include "platform/OleDate.h"

class clsInterval;
class clsAlarm;

struct TrendPlot {
    // The value that draws no line to or from its point.
    static constexpr float kGap = -0.01f;

    struct Series {
        int gas = 0;          // the log's gas the slot shows
        QString name;         // the gas's name
        QString caption;      // the gas box's caption: name(full scale unit)
        QString yFormat;      // "#" + point format
        float fullScale = 0;  // alarm trends only; 0 for interval trends
        bool enabled = false;
    };
    struct Mark {
        platform::OleDate date = 0;
        QString flag;
    };

    std::array<Series, 4> series;
    std::vector<platform::OleDate> x;
    std::array<std::vector<float>, 4> y;
    std::array<std::vector<Mark>, 4> marks;
    int alarmMarkAt = -1;  // X point of the "Alarm" marker, -1 without one
    QString titleTop, titleBottom;

    // The interval trend: equal runs thinned, at most maxPoints + 1 points, at most maxMarks marks a series.
    static TrendPlot Interval(clsInterval& log, int maxPoints = 16360, int maxMarks = 2048);
    static TrendPlot Alarm(const clsAlarm& log);
    // The zoom list for a number of X points: "1", then "3", "5", "10", "20", "30", "50" as they fit.
    static QStringList ZoomList(int sampleCount);
    // The bottom title's date: the locale's medium date, a blank and hh:nn:ss.
    static QString MediumDateTime(platform::OleDate date);
};
