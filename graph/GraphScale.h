#pragma once
// The arithmetic of the trend graph, free of any window: value ranges, label steps, the zoom
// window, the mark triangle, the grid colour and the search for a point by its seconds.

#include <QPointF>

#include <array>
#include <cstdint>
#include <span>

namespace graph {

// A sample of exactly this single breaks the line and reads "-----".
inline constexpr float kGapValue = -0.01f;
// The control holds X points and samples 0 .. 16360, and marks and flags 0 .. 2048.
inline constexpr int kPointSlots = 16361;
inline constexpr int kMarkSlots = 2049;
bool isGap(float value);

// Nearest whole number, halves to the even neighbour.
long roundEven(double value);

// Series whose value columns get room left of the plot: N / 2, halves to even.
int leftSeriesCount(int seriesCount);

// A series' value range, each end taken from the data when the host left it open: the lower end
// when maxY is 0, the upper end when maxY is 0 or less or not above minY.
struct ValueRange {
    float minY = 0, maxY = 0;
};
ValueRange valueRange(std::span<const float> values, float fullScale, float minY, float maxY);

// Every step-th X point is a time label candidate (10 labels per visible range at zoom 1).
int labelStep(float minX, float maxX, int zoom, int sampleCount);

// The blend of colour a with colour b (R + 256 G + 65536 B): per channel (a - b) x ratio + b.
long blendColor(long a, long b, double ratio);
// The contrast of two colours as screen-reading guidelines measure it: 1 (alike) to 21 (black on
// white), from their relative luminance.
double contrastRatio(long a, long b);
// A text colour that reads on the background: the colour itself when it stands out enough (a
// contrast of 4.5), otherwise the same hue darkened (lightened on a dark background) until it does.
long readableColor(long color, long background);

// The three corners (tip, left, right) of an event mark with its tip at (x, y), in drawing units,
// snapped to whole device units of divX x divY drawing units each; the tip is one unit past
// (x, y) towards the triangle's open side. A mark pointing up lies below its tip.
std::array<QPointF, 3> markTriangle(double x, double y, double size, bool pointingUp, double divX,
                                    double divY);

// The first of the points 0 .. count - 1 whose seconds lie right of x; 0 for x at or left of point
// 0, the last point when none does. -1 without points.
int findSampleIndex(std::span<const std::int32_t> seconds, float x);

// The zoom: the scroll bar's range and step, and the first window of points.
struct ZoomWindow {
    int barMax = 0;       // largest bar value (0 when the window holds every point)
    int largeChange = 0;  // points per page
    int lastIndex = 0;    // last point of the first window
    bool barVisible = false;
};
ZoomWindow zoomWindow(int sampleCount, int zoom);
// The last point of the window that starts at point first (never past the last point).
int zoomWindowEnd(int sampleCount, int zoom, int first);

// Whole seconds from the first X point, halves to even.
std::int32_t secondsFrom(double firstDate, double date);

}  // namespace graph
