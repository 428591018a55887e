#include "platform/widgets/PainterTarget.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

#include "platform/widgets/VbColor.h"

namespace platform {

namespace {

Qt::PenStyle penStyle(int drawStyle) {
    switch (drawStyle) {
        case vbDash:
            return Qt::DashLine;
        case vbDot:
            return Qt::DotLine;
        case vbDashDot:
            return Qt::DashDotLine;
        case vbDashDotDot:
            return Qt::DashDotDotLine;
        case 5:
            return Qt::NoPen;  // transparent
        default:
            return Qt::SolidLine;
    }
}

}  // namespace

PainterTarget::PainterTarget() {
    fontChanged();
}

PainterTarget::~PainterTarget() {
    endPainting();
}

void PainterTarget::setDevice(QPaintDevice* device, double twipsPerDeviceX, double twipsPerDeviceY) {
    endPainting();
    device_ = device;
    tppX_ = twipsPerDeviceX > 0 ? twipsPerDeviceX : 15;
    tppY_ = twipsPerDeviceY > 0 ? twipsPerDeviceY : 15;
}

bool PainterTarget::endPainting() {
    bool ended = false;
    if (painter_) {
        flushLines();
        ended = painter_->isActive() && painter_->end();
        painter_.reset();
    }
    penSet_ = false;
    return ended;
}

QPainter& PainterTarget::painter() {
    if (!painter_) {
        painter_ = std::make_unique<QPainter>(device_);
        painter_->setRenderHint(QPainter::Antialiasing, false);
        painter_->setRenderHint(QPainter::TextAntialiasing, true);
        painter_->setFont(font_);
        penSet_ = false;
        painterStarted(*painter_);
    }
    return *painter_;
}

void PainterTarget::fontChanged() {
    font_ = QFont(fontName());
    font_.setPointSizeF(fontSize() > 0 ? fontSize() : 1);
    font_.setBold(fontBold());
    // Measured text must match drawn text: no hinting that differs between devices.
    font_.setHintingPreference(QFont::PreferNoHinting);
    if (painter_) painter_->setFont(font_);
}

QSizeF PainterTarget::measure(const QString& text) const {
    if (!device_) return QSizeF(0, 0);
    const QFontMetricsF metrics(font_, device_);
    return QSizeF(metrics.horizontalAdvance(text) * tppX_, metrics.height() * tppY_);
}

void PainterTarget::closeColumn() {
    if (!column_.open) return;
    column_.open = false;
    if (column_.top == column_.bottom)
        dots_.push_back(QPointF(column_.x, column_.top));
    else
        lines_.emplace_back(column_.x, column_.top, column_.x, column_.bottom);
}

void PainterTarget::flushLines() {
    closeColumn();
    if (!lines_.empty()) painter_->drawLines(lines_.data(), int(lines_.size()));
    if (!dots_.empty()) painter_->drawPoints(dots_.data(), int(dots_.size()));
    lines_.clear();
    dots_.clear();
}

void PainterTarget::applyPen(long color) {
    QPainter& p = painter();
    const Qt::PenStyle style = penStyle(drawStyle());
    const double width = drawWidth() * penScale_;
    if (penSet_ && pen_.style() == style && pen_.widthF() == width && penColor_ == color) return;
    flushLines();
    penColor_ = color;
    pen_ = QPen(toQColor(color), width, style, Qt::SquareCap, Qt::MiterJoin);
    p.setPen(pen_);
    penSet_ = true;
}

void PainterTarget::drawLine(double x1, double y1, double x2, double y2, long color) {
    applyPen(color);
    const QPointF a = toDevice(x1, y1);
    const QPointF b = toDevice(x2, y2);
    // A thin solid polyline that stays inside one pixel column covers the span of its ends there:
    // a long trend crowds a dozen samples into a column, and one span draws them all at once.
    if (pen_.widthF() <= 1 && pen_.style() == Qt::SolidLine && std::floor(a.x()) == std::floor(b.x())) {
        if (column_.open && a == column_.end && std::floor(a.x()) == std::floor(column_.x)) {
            column_.top = std::min({column_.top, a.y(), b.y()});
            column_.bottom = std::max({column_.bottom, a.y(), b.y()});
        } else {
            closeColumn();
            column_ = Column{true, a.x(), std::min(a.y(), b.y()), std::max(a.y(), b.y()), b};
        }
        column_.end = b;
        return;
    }
    closeColumn();
    // A line to its own start is a dot of the pen's width.
    if (a == b)
        dots_.push_back(a);
    else
        lines_.emplace_back(a, b);
}

void PainterTarget::drawText(double x, double y, const QString& text, long color) {
    QPainter& p = painter();
    flushLines();
    // Text is drawn with its own pen; the line pen is set again by the next line.
    p.setPen(toQColor(color));
    penSet_ = false;
    const QFontMetricsF metrics(font_, device_);
    // Drawn as plain text: no mnemonics, no markup, whatever the stored text holds.
    p.drawText(toDevice(x, y) + QPointF(0, metrics.ascent()), text);
}

void PainterTarget::drawPolygon(const std::vector<QPointF>& corners) {
    applyPen(foreColor());
    QPolygonF polygon;
    polygon.reserve(qsizetype(corners.size()));
    for (const QPointF& c : corners) polygon << toDevice(c.x(), c.y());
    QPainter& p = painter();
    flushLines();
    p.setBrush(fillStyle() == vbFSSolid ? QBrush(toQColor(fillColor())) : QBrush(Qt::NoBrush));
    p.drawPolygon(polygon);
    p.setBrush(Qt::NoBrush);
}

}  // namespace platform
