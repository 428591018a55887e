#pragma once
// Window geometry in twips (1440 per inch), converted at the screen's logical DPI.

#include <QPoint>
#include <QRect>
#include <QSize>

namespace platform {

inline constexpr int kTwipsPerInch = 1440;
// The screen pixel that pen widths count in, on paper too.
inline constexpr double kScreenPixelsPerInch = 96;

// Twips per pixel at a logical DPI (96 DPI gives 15).
constexpr double twipsPerPixel(double dpi) {
    return kTwipsPerInch / dpi;
}

constexpr int twipsToPixels(double twips, double dpi) {
    const double px = twips / twipsPerPixel(dpi);
    return static_cast<int>(px >= 0 ? px + 0.5 : px - 0.5);
}
constexpr double pixelsToTwips(int pixels, double dpi) {
    return pixels * twipsPerPixel(dpi);
}

// A rectangle in twips: what the layout functions compute, free of any window.
struct TwipsRect {
    double left = 0, top = 0, width = 0, height = 0;
    friend bool operator==(const TwipsRect&, const TwipsRect&) = default;
};

QRect toPixels(const TwipsRect& r, double dpi);
TwipsRect toTwips(const QRect& r, double dpi);

// The primary screen's logical DPI (96 where no screen is known).
double screenDpi();

}  // namespace platform
