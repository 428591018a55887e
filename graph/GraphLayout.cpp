#include "graph/GraphLayout.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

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

double markTextPoints(double fontPoints) {
    return std::max(fontPoints - 3.5, kMarkTextPoints);
}

namespace {

// Lines further into the plot a text may move to find a free place.
constexpr int kMarkLanes = 6;

// Rectangles kept by the columns of width kBucket they touch, so a text is tried against its
// neighbours only: a long trend has thousands of marks.
class Occupied {
public:
    void add(const QRectF& r) {
        for (long b = bucket(r.left()); b <= bucket(r.right()); ++b) m_buckets[b].push_back(r);
    }
    bool hits(const QRectF& r) const {
        for (long b = bucket(r.left()); b <= bucket(r.right()); ++b) {
            const auto it = m_buckets.find(b);
            if (it == m_buckets.end()) continue;
            for (const QRectF& other : it->second)
                if (r.intersects(other)) return true;
        }
        return false;
    }

private:
    static constexpr double kBucket = 600;
    static long bucket(double x) { return long(std::floor(x / kBucket)); }
    std::unordered_map<long, std::vector<QRectF>> m_buckets;
};

QRectF triangleOf(const MarkLabel& m) {
    const double half = 0.83 * kMarkSize, height = 2.2 * kMarkSize;
    return QRectF(m.x - half, m.pointingUp ? m.y : m.y - height, 2 * half, height);
}

}  // namespace

std::vector<std::optional<QPointF>> placeMarkLabels(std::span<const MarkLabel> marks, const QRectF& plot,
                                                    double areaLeft, double areaRight, double gap) {
    Occupied taken;
    for (const MarkLabel& m : marks) taken.add(triangleOf(m));
    std::vector<std::optional<QPointF>> places;
    places.reserve(marks.size());
    for (const MarkLabel& m : marks) {
        const double left = std::clamp(m.x - m.width / 2, areaLeft, std::max(areaLeft, areaRight - m.width));
        // Above the triangle with room to spare when the text is taller than the rows allow for.
        const double first =
            m.textAbove ? std::min(m.y - 240, m.y - 2.2 * kMarkSize - gap - m.height) : m.y + 120;
        const double step = (m.textAbove ? 1 : -1) * (m.height + gap);
        std::optional<QPointF> place;
        for (int lane = 0; lane <= kMarkLanes && !place; ++lane) {
            const QRectF r(left, first + lane * step, m.width, m.height);
            // A text moved from its place stays inside the plot.
            if (lane > 0 && (r.top() < plot.top() || r.bottom() > plot.bottom())) continue;
            if (!taken.hits(r)) place = r.topLeft();
        }
        if (place) taken.add(QRectF(*place, QSizeF(m.width, m.height)));
        places.push_back(place);
    }
    return places;
}

}  // namespace graph
