/*
 * Paints an ellipse or a rectangle over the whole widget in the stored colours, and each colour
 * setter schedules a repaint.
 */
#include "platform/widgets/Shape.h"

#include <QPainter>

namespace platform {

Shape::Shape(Kind kind, QWidget* parent) : QWidget(parent), m_kind(kind) {}

void Shape::setBackColor(const QColor& c) {
    m_back = c;
    update();
}

void Shape::setBorderColor(const QColor& c) {
    m_border = c;
    update();
}

void Shape::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(m_border, 1.5));
    p.setBrush(m_back);
    // The pen is centred on the outline, so 0.75 of its 1.5 pixels falls outside; the inset of 1
    // keeps that from being clipped.
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    if (m_kind == Circle)
        p.drawEllipse(r);
    else
        p.drawRect(r);
}

}  // namespace platform
