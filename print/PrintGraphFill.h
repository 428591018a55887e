#pragma once
// What the printed trend graph shows of a log: the four series (which gas slot each follows,
// colour, number format, visibility), the thinned points with their values, the event marks and
// the alarm mark, the titles and the print line widths. Worked out apart from the graph control,
// which then only receives the result.

#include <QString>

#include <array>
#include <utility>
#include <vector>

#include "platform/OleDate.h"

class clsAlarm;
class clsInterval;

namespace PrintGraphFill {

// The value that breaks a series' line.
inline constexpr float kGap = -0.01f;
// The graph control's last X point index: a fill stops once its point count passes it.
inline constexpr int kMaxSamples = 16360;

struct Series {
    QString name;
    long color = 0;
    QString formatY;
    float fullScale = 0;  // 0: none given (interval trends)
    bool visible = false;
    std::vector<float> values;                                 // one per point
    std::vector<std::pair<platform::OleDate, QString>> marks;  // date and flag, hidden on paper
};

struct Plan {
    bool alarmTrend = false;
    QString titleTop;
    QString titleBottom;
    float dataLineWidth = 1;
    float scaleLineWidth = 1;
    std::vector<platform::OleDate> dates;  // one per point
    std::array<Series, 4> series;
    bool alarmMark = false;  // the "Alarm" flag on point 360
};

// v rounded to the slot's decimals as its display text shows it; false when that text is no number.
bool roundedValue(float v, qint16 decimals, float* out);
// A slot-4 reading in slot 0's scale: value x one million / ratio; the gap for a ratio of 0.
float inSlotZeroScale(float slot4Value, float slot0Ratio);

// Interval trend: samples and events walked in time order, runs of equal samples thinned to their
// ends, slot 4 standing in for a disabled slot 0, the combustible range followed through events.
Plan fromInterval(clsInterval& log);
// Alarm trend: every sample a point, values clipped at full scale, the alarm moment flagged.
Plan fromAlarm(const clsAlarm& log);

// "Medium Date" of the date followed by " hh:nn:ss".
QString mediumDateTime(platform::OleDate date);

}  // namespace PrintGraphFill
