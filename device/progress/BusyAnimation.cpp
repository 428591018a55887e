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

BusyAnimation::Scene BusyAnimation::SceneAt(const QSizeF& size, int frame) {
    Scene s;
    const qreal w = size.width(), h = size.height();
    const qreal folderW = std::min(w * 0.22, h * 1.1), folderH = folderW * 0.7;
    const qreal baseY = h * 0.85;
    s.from = QRectF(w * 0.06, baseY - folderH, folderW, folderH);
    s.to = QRectF(w * 0.94 - folderW, baseY - folderH, folderW, folderH);
    // The sheet rises out of the first folder, flies over in an arc whose top keeps the whole
    // sheet in the picture, and drops into the second.
    const qreal t = qreal(frame) / (kFrames - 1);
    const qreal x0 = s.from.center().x(), x1 = s.to.center().x();
    const qreal x = x0 + (x1 - x0) * t;
    const qreal startY = s.from.top() + folderH * 0.2;
    // A sheet small enough to stand whole above the folder it starts in.
    const qreal sheetH = std::min(folderW * 0.45 * 1.3, 2 * (startY - 1)), sheetW = sheetH / 1.3;
    const qreal highestY = sheetH / 2 + 1;
    const qreal y = startY - std::sin(t * M_PI) * std::max<qreal>(0, startY - highestY);
    s.sheet = QRectF(x - sheetW / 2, y - sheetH / 2, sheetW, sheetH);
    return s;
}

void BusyAnimation::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (width() < 8 || height() < 8) return;
    const Scene s = SceneAt(size(), m_frame);
    drawFolder(p, s.from);
    drawFolder(p, s.to);
    if (isRunning()) drawSheet(p, s.sheet);
}
