/*
 * Appends one DrawCall per drawing operation to calls, which therefore holds the drawing in the
 * order it was issued. Line width, style, font and fill are read from the base class when the call
 * arrives, so changing them afterwards leaves earlier entries as they were. texts() filters the
 * same list.
 */
#include "platform/widgets/RecordingTarget.h"

#include <QStringList>

namespace platform {

// Text of 5 characters at size 10 measures 5 * 10 * 12 = 600 twips wide and 10 * 24 = 240 high;
// empty text has no width but keeps its height.
QSizeF RecordingTarget::measure(const QString& text) const {
    // 20 twips per point.
    return QSizeF(text.size() * fontSize() * 12.0, fontSize() * 24.0);
}

void RecordingTarget::drawLine(double x1, double y1, double x2, double y2, long color) {
    DrawCall c;
    c.kind = DrawCall::Line;
    c.x1 = x1, c.y1 = y1, c.x2 = x2, c.y2 = y2;
    c.color = color;
    c.width = drawWidth();
    c.style = drawStyle();
    calls.push_back(std::move(c));
}

void RecordingTarget::drawText(double x, double y, const QString& text, long color) {
    DrawCall c;
    c.kind = DrawCall::Text;
    c.x1 = x, c.y1 = y;
    c.text = text;
    c.color = color;
    c.fontSize = fontSize();
    c.bold = fontBold();
    calls.push_back(std::move(c));
}

void RecordingTarget::drawPolygon(const std::vector<QPointF>& corners) {
    DrawCall c;
    c.kind = DrawCall::Polygon;
    c.corners = corners;
    // The fill colour counts only with a solid fill style; with another style the entry carries
    // the foreground colour.
    c.color = fillStyle() == vbFSSolid ? fillColor() : foreColor();
    c.width = drawWidth();
    calls.push_back(std::move(c));
}

void RecordingTarget::clear(long color) {
    DrawCall c;
    c.kind = DrawCall::Clear;
    c.color = color;
    calls.push_back(std::move(c));
}

void RecordingTarget::newPage() {
    DrawTarget::newPage();
    DrawCall c;
    c.kind = DrawCall::NewPage;
    calls.push_back(std::move(c));
}

void RecordingTarget::endDoc() {
    DrawCall c;
    c.kind = DrawCall::EndDoc;
    calls.push_back(std::move(c));
}

QStringList RecordingTarget::texts() const {
    QStringList out;
    for (const DrawCall& c : calls)
        if (c.kind == DrawCall::Text) out << c.text;
    return out;
}

}  // namespace platform
