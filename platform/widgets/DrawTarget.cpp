/*
 * Turns the public drawing calls into the surface's own primitives and keeps the current position
 * from which the next print starts.
 */
#include "platform/widgets/DrawTarget.h"

namespace platform {

void DrawTarget::setFontName(const QString& name) {
    fontName_ = name;
    // Called after the field is stored, so an override reads the new name.
    fontChanged();
}

void DrawTarget::setFontSize(double points) {
    fontSize_ = points;
    fontChanged();
}

void DrawTarget::setFontBold(bool bold) {
    fontBold_ = bold;
    fontChanged();
}

void DrawTarget::line(double x1, double y1, double x2, double y2) {
    line(x1, y1, x2, y2, fore_);
}

void DrawTarget::line(double x1, double y1, double x2, double y2, long color) {
    drawLine(x1, y1, x2, y2, color);
    x_ = x2;
    y_ = y2;
}

void DrawTarget::box(double x1, double y1, double x2, double y2, long color) {
    drawLine(x1, y1, x2, y1, color);
    drawLine(x2, y1, x2, y2, color);
    drawLine(x2, y2, x1, y2, color);
    drawLine(x1, y2, x1, y1, color);
    // The position ends at (x2, y2), although the last side drawn finishes at (x1, y1).
    x_ = x2;
    y_ = y2;
}

void DrawTarget::print(const QString& text, bool endLine) {
    const QSizeF extent = measure(text);
    if (!text.isEmpty()) drawText(x_, y_, text, fore_);
    if (endLine) {
        x_ = 0;
        // Measuring "W" keeps the step independent of the text, which may be empty.
        y_ += measure(QStringLiteral("W")).height();
    } else {
        x_ += extent.width();
    }
}

void DrawTarget::polygon(const std::vector<QPointF>& corners) {
    if (corners.size() >= 3) drawPolygon(corners);
}

void DrawTarget::cls() {
    clear(back_);
    x_ = y_ = 0;
}

}  // namespace platform
