#include "device/progress/BusyAnimation.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

// A folder: a body with a tab on its top left.
void drawFolder(QPainter& p, const QRectF& body) {
    QPainterPath path;
    const qreal tabW = body.width() * 0.4, tabH = body.height() * 0.18;
    path.moveTo(body.left(), body.top());
    path.lineTo(body.left() + tabW * 0.2, body.top() - tabH);
    path.lineTo(body.left() + tabW, body.top() - tabH);
    path.lineTo(body.left() + tabW * 1.2, body.top());
    path.lineTo(body.right(), body.top());
    path.lineTo(body.right(), body.bottom());
    path.lineTo(body.left(), body.bottom());
    path.closeSubpath();
    p.setPen(QPen(QColor(128, 96, 0), 1));
    p.setBrush(QColor(255, 216, 96));
    p.drawPath(path);
}

// A sheet with a few lines of text on it.
void drawSheet(QPainter& p, const QRectF& r) {
    p.setPen(QPen(QColor(64, 64, 64), 1));
    p.setBrush(Qt::white);
    p.drawRect(r);
    p.setPen(QPen(QColor(0, 0, 160), 1));
    for (int i = 1; i <= 3; ++i) {
        const qreal y = r.top() + r.height() * i / 4.5;
        p.drawLine(QPointF(r.left() + r.width() * 0.2, y), QPointF(r.right() - r.width() * 0.2, y));
    }
}

}  // namespace

BusyAnimation::BusyAnimation(QWidget* parent) : QWidget(parent) {
    m_timer.setInterval(kFrameMs);
    connect(&m_timer, &QTimer::timeout, this, &BusyAnimation::advance);
}

void BusyAnimation::start() {
    m_frame = 0;
    m_timer.start();
    update();
}

void BusyAnimation::stop() {
    m_timer.stop();
    update();
}

void BusyAnimation::advance() {
    m_frame = (m_frame + 1) % kFrames;
    update();
}

void BusyAnimation::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = width(), h = height();
    if (w < 8 || h < 8) return;
    const qreal folderW = std::min(w * 0.22, h * 1.1), folderH = folderW * 0.7;
    const qreal baseY = h * 0.85;
    const QRectF from(w * 0.06, baseY - folderH, folderW, folderH);
    const QRectF to(w * 0.94 - folderW, baseY - folderH, folderW, folderH);
    drawFolder(p, from);
    drawFolder(p, to);
    if (!isRunning()) return;
    // The sheet rises out of the first folder, flies over in an arc and drops into the second.
    const qreal t = qreal(m_frame) / (kFrames - 1);
    const qreal x0 = from.center().x(), x1 = to.center().x();
    const qreal x = x0 + (x1 - x0) * t;
    const qreal lift = std::sin(t * M_PI) * (baseY - folderH - h * 0.05);
    const qreal sheetW = folderW * 0.45, sheetH = sheetW * 1.3;
    const qreal y = from.top() + folderH * 0.2 - lift;
    drawSheet(p, QRectF(x - sheetW / 2, y - sheetH / 2, sheetW, sheetH));
}
