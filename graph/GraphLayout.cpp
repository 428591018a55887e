#include "graph/GraphLayout.h"

#include <algorithm>

namespace graph {

PlotColumns placeColumns(const ColumnRoom& room, std::span<const ValueColumn> columns) {
    PlotColumns p;
    p.ends.assign(columns.size(), 0.0);
    p.plotLeft = room.plotLeft;
    if (!columns.empty() && columns[0].shown) {
        p.ends[0] = std::max(kFirstColumnEnd, room.areaLeft + columns[0].width);
        p.plotLeft = std::max(p.plotLeft, p.ends[0] + room.gap);
    }
    // The right columns as distances from the plot's right edge.
    double taken = 0;
    for (size_t i = 1; i < columns.size(); ++i) {
        if (!columns[i].shown) continue;
        taken += std::max(kColumnStep, columns[i].width + room.gap);
        p.ends[i] = taken;
    }
    p.plotWidth = room.areaRight - std::max(taken, room.rightRoom) - p.plotLeft;
    if (p.plotWidth <= 0) p.plotWidth = 1;
    const double right = p.plotLeft + p.plotWidth;
    for (size_t i = 1; i < columns.size(); ++i)
        if (columns[i].shown) p.ends[i] += right;
    return p;
}

}  // namespace graph
