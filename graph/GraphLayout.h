#pragma once
// Where the plot, the value columns and the event marks' texts go in the drawing area, free of any
// window: series 0's column left of the plot, the column of every other shown series right of it,
// each as wide as its widest text, so that every column lies inside the drawing area and none runs
// into the plot; and each mark's text where it neither covers nor is covered by another.

#include <QPointF>
#include <QRectF>

#include <optional>
#include <span>
#include <vector>

namespace graph {

// Series 0's column ends here, counted from the target's left edge, when its texts fit there.
inline constexpr double kFirstColumnEnd = 1110;
// The least distance from the plot's right edge to the first right column's end, and between the
// ends of two right columns.
inline constexpr double kColumnStep = 530;

struct ValueColumn {
    bool shown = false;  // only a visible series has a column
    double width = 0;    // its widest text: the name as drawn and every value label
};

struct ColumnRoom {
    double areaLeft = 0, areaRight = 0;  // the drawing area
    double plotLeft = 0;                 // the plot's left edge before the columns ask for more
    double rightRoom = 0;                // the least room right of the plot
    double gap = 0;                      // between a column's texts and the plot (its ticks)
};

struct PlotColumns {
    double plotLeft = 0;
    double plotWidth = 1;
    std::vector<double> ends;  // the right end of each shown series' column; 0 for a hidden series
};

// The plot narrows to leave room for the columns of the series shown: series 0's column ends at
// kFirstColumnEnd (further right when its texts would start left of the area) and the plot starts
// a gap after it; each further column takes at least kColumnStep, and more when its texts and the
// gap need it. A plot without room keeps a width of 1.
PlotColumns placeColumns(const ColumnRoom& room, std::span<const ValueColumn> columns);

// The size of the mark triangles, and the least point size of their texts: smaller text is not
// readable on a screen.
inline constexpr double kMarkSize = 50;
inline constexpr double kMarkTextPoints = 8;
// The marks' text size: three and a half points below the graph's, but never below kMarkTextPoints.
double markTextPoints(double fontPoints);

// An event mark and the extent of its text.
struct MarkLabel {
    double x = 0, y = 0;      // the tip of its triangle
    bool pointingUp = false;  // the triangle lies below its tip (the X-point flags), else above it
    bool textAbove = false;   // the text stands above the triangle (the upper rows), else below it
    double width = 0, height = 0;
};

// The top-left corner of each mark's text, in the order given: first where the marks' rows put it
// (above the triangle in the upper rows, 120 below the tip otherwise), inside the drawing area's
// width; where that would cover another text or any triangle, a line further into the plot, up to
// a few lines; where none is free the text is left out (nullopt), its triangle still showing it.
// gap: the space kept between the lines.
std::vector<std::optional<QPointF>> placeMarkLabels(std::span<const MarkLabel> marks, const QRectF& plot,
                                                    double areaLeft, double areaRight, double gap);

}  // namespace graph
