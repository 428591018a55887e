#pragma once
// Where the plot and the value columns go in the drawing area, free of any window: series 0's
// column left of the plot, the column of every other shown series right of it, each as wide as its
// widest text, so that every column lies inside the drawing area and none runs into the plot.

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

}  // namespace graph
