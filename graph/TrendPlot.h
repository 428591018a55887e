#pragma once
// What a trend graph shows of a loaded interval or alarm trend, alike in the Data View, in the
// alarm-trend window and on paper: one series per gas slot 0 to 3, the X points (runs of equal
// interval samples drawn by their two ends only), the values at the gases' decimals with gaps where
// there is no number to draw, the event marks, the alarm marker and the titles. Computed apart from
// the graph control, so the rules test without a window; Load hands the result to a control.

#include <QString>
#include <QStringList>

#include <array>
#include <vector>

#include "graph/GraphScale.h"
#include "platform/OleDate.h"

class clsInterval;
class clsAlarm;
namespace records {
struct LogHeader;
}

namespace graph {

class uclVokGraph;

struct TrendPlot {
    // The value that draws no line to or from its point.
    static constexpr float kGap = kGapValue;

    struct Series {
        int gas = 0;          // the log's gas the slot shows
        QString name;         // the gas's name
        QString caption;      // the gas box's caption: name(full scale unit)
        QString yFormat;      // "#" + point format
        long color = 0;       // the slot's graph colour, slot 0's also when the fifth gas stands in
        float fullScale = 0;  // alarm trends only; 0 for interval trends
        bool shown = false;   // drawn and its box offered (SlotShown)
    };
    struct Mark {
        platform::OleDate date = 0;
        QString flag;
        friend bool operator==(const Mark&, const Mark&) = default;
    };

    std::array<Series, 4> series;
    std::vector<platform::OleDate> x;
    std::array<std::vector<float>, 4> y;
    std::array<std::vector<Mark>, 4> marks;
    int alarmMarkAt = -1;  // X point of the "Alarm" marker, -1 without one
    QString titleTop, titleBottom;

    // The interval trend: equal runs thinned, at most maxPoints + 1 points and maxMarks marks a
    // series, the graph control's own limits unless a caller asks for fewer.
    static TrendPlot Interval(clsInterval& log, int maxPoints = kPointSlots - 1,
                              int maxMarks = kMarkSlots - 1);
    // The alarm trend: every sample a point, the alarm moment marked in a full trend.
    static TrendPlot Alarm(const clsAlarm& log);
    // Whether graph slot s of a log is drawn: its gas (in an interval trend the fifth, standing in
    // for a slot 0 that is off) is on and has a name. A gas without a name is no fitted gas: its slot
    // stays its own, not drawn, and no other gas moves into it.
    static bool SlotShown(const records::LogHeader& h, int slot, bool interval);
    // The zoom list for a number of X points: "1", then "3", "5", "10", "20", "30", "50" as they fit.
    static QStringList ZoomList(int sampleCount);
    // The bottom title's date: the locale's medium date, a blank and hh:nn:ss.
    static QString MediumDateTime(platform::OleDate date);

    // Into a control just cleared: the four series (their marks hidden), the titles, the X label
    // format, the points, the marks with their counts, the number of points and the "Alarm" flag
    // (hidden). What of it is shown is each host's choice.
    void Load(uclVokGraph& g) const;
};

}  // namespace graph
