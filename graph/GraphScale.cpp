/*
 * Works out the numbers a trend drawing needs from samples, dates, colours and a zoom factor: axis
 * ranges, label spacing, legible colours, mark corners and windows of points. The functions keep
 * no state between calls, so no order is needed. roundEven is their common rounding step, and a
 * change there moves scales, labels, marks and zoom windows together. Colours pass from
 * contrastRatio through blendColor until they read; a zoom starts with zoomWindow, and
 * zoomWindowEnd then follows the scrolled first point.
 */
#include "graph/GraphScale.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace graph {

bool isGap(float value) {
    return std::bit_cast<std::uint32_t>(value) == std::bit_cast<std::uint32_t>(kGapValue);
}

long roundEven(double value) {
    return std::lrint(value);
}

int leftSeriesCount(int seriesCount) {
    return int(roundEven(seriesCount / 2.0));
}

ValueRange valueRange(std::span<const float> values, float fullScale, float minY, float maxY) {
    // A data-driven upper end lands on a multiple of this unit. With a full scale of 100 and a
    // highest sample of 42, 1.2 x 42 rounds to 50, which is 5 tens, and one more ten gives 60.
    const float unit = fullScale >= 10 ? 10.0f : 1.0f;
    ValueRange r{minY, maxY};
    if (r.maxY == 0) {
        float least = 1e11f;
        for (float v : values) least = std::min(least, v);
        // The gap value compares as -0.01 itself, so it never lowers the scale.
        r.minY = least >= kGapValue ? 0.0f : -float(roundEven(std::fabs(least)));
    }
    if (r.maxY <= 0 || r.minY >= r.maxY) {
        float most = -1e11f;
        for (float v : values) most = std::max(most, v);
        if (most <= kGapValue)
            r.maxY = 0;
        else
            r.maxY = (std::trunc(float(roundEven(1.2 * double(most))) / unit) + 1) * unit;
    }
    return r;
}

int labelStep(float minX, float maxX, int zoom, int sampleCount) {
    const float posXStp = (maxX - minX) / 10;
    // The range cancels out, leaving about 10 x zoom labels: 361 samples at zoom 3 give 361 / 30,
    // so every 12th point.
    const long c = roundEven((maxX - minX) / (posXStp / float(zoom)));
    const long step = c != 0 ? roundEven(double(sampleCount) / double(c)) : 0;
    return step > 0 ? int(step) : 1;
}

long blendColor(long a, long b, double ratio) {
    long out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const long ca = (a >> shift) & 0xFF;
        const long cb = (b >> shift) & 0xFF;
        out |= (roundEven(double(ca - cb) * ratio + double(cb)) & 0xFF) << shift;
    }
    return out;
}

namespace {

double luminance(long c) {
    double sum = 0;
    const double weights[] = {0.2126, 0.7152, 0.0722};
    for (int i = 0; i < 3; ++i) {
        const double v = double((c >> (8 * i)) & 0xFF) / 255;
        sum += weights[i] * (v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4));
    }
    return sum;
}

}  // namespace

double contrastRatio(long a, long b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

long readableColor(long color, long background) {
    constexpr double kReadable = 4.5;
    if (contrastRatio(color, background) >= kReadable) return color;
    // Near a luminance of 0.18 black and white contrast equally with the background, at about 4.6,
    // so the end colour returned after the loop still reads.
    const long toward = luminance(background) > 0.18 ? 0 : 0xFFFFFF;
    for (int step = 1; step < 20; ++step) {
        const long c = blendColor(color, toward, 1 - step / 20.0);
        if (contrastRatio(c, background) >= kReadable) return c;
    }
    return toward;
}

std::array<QPointF, 3> markTriangle(double x, double y, double size, bool pointingUp, double divX,
                                    double divY) {
    const double side = pointingUp ? 1 : -1;  // the open side of the triangle from the tip
    auto at = [&](double px, double py, double nudge) {
        return QPointF(double(roundEven(px / divX)) * divX, (double(roundEven(py / divY)) + nudge) * divY);
    };
    return {at(x, y, side), at(x - 0.83 * size, y + side * 2.2 * size, 0),
            at(x + 0.83 * size, y + side * 2.2 * size, 0)};
}

int findSampleIndex(std::span<const std::int32_t> seconds, float x) {
    if (seconds.empty()) return -1;
    if (x <= float(seconds[0])) return 0;
    // Needs ascending seconds. A point exactly at x does not count as right of it: for 0, 10, 20
    // and x = 10 the result is 2.
    for (std::size_t i = 0; i < seconds.size(); ++i)
        if (float(seconds[i]) > x) return int(i);
    return int(seconds.size()) - 1;
}

ZoomWindow zoomWindow(int sampleCount, int zoom) {
    const double n = sampleCount;
    const double perWindow = n / zoom;
    ZoomWindow w;
    // For 361 points at zoom 3 a window spans 120.33 points: barMax is 240, largeChange and
    // lastIndex are 119. From first = 240, zoomWindowEnd gives 360, the last point.
    w.barMax = int(std::max(0L, roundEven(n - perWindow - 1)));
    w.largeChange = int(std::max(1L, roundEven(perWindow - 1)));
    w.lastIndex = int(std::clamp(roundEven(perWindow - 1), 0L, long(sampleCount - 1)));
    // Fewer points than the factor: the one window holds them all.
    if (perWindow < 1) {
        w.lastIndex = sampleCount - 1;
        w.barMax = 0;
    }
    w.barVisible = zoom > 1 && perWindow >= 1;
    return w;
}

int zoomWindowEnd(int sampleCount, int zoom, int first) {
    return int(std::clamp(roundEven(double(sampleCount) / zoom + first), 0L, long(sampleCount - 1)));
}

// Dates count in days, hence 86400; rounding removes the binary noise of day fractions.
std::int32_t secondsFrom(double firstDate, double date) {
    return std::int32_t(roundEven((date - firstDate) * 86400.0));
}

}  // namespace graph
