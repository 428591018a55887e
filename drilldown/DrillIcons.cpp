/*
 * Paints the window icons in memory with QPainter and hands them out by function or by name. One
 * private painter draws tables and another draws graphs, both starting from the same transparent
 * pixmap. Each public icon function keeps its result in a function static, so painting happens
 * once, on the first request; that request needs a running GUI application, as QPixmap does.
 */
#include "drilldown/DrillIcons.h"

#include <QPainter>
#include <QPixmap>
#include <QPolygon>

namespace DrillIcons {

namespace {

QPixmap blank() {
    QPixmap pic(32, 32);
    pic.fill(Qt::transparent);
    return pic;
}

// A sheet of five rows and three columns; `redRow` (0-based, -1 none) filled red.
QIcon table(int redRow) {
    QPixmap pic = blank();
    QPainter p(&pic);
    p.fillRect(2, 3, 28, 26, Qt::white);
    p.fillRect(2, 3, 28, 5, QColor(192, 192, 192));  // heading row
    // Rows are 5 pixels high and start at y = 8, so row 2 fills y 18 to 22. The fill comes before
    // the grid lines, which would otherwise be painted over.
    if (redRow >= 0) p.fillRect(2, 8 + 5 * redRow, 28, 5, QColor(255, 0, 0));
    p.setPen(QPen(QColor(64, 64, 64), 1));
    p.drawRect(2, 3, 27, 25);
    for (int y = 8; y < 28; y += 5) p.drawLine(2, y, 29, y);
    p.drawLine(10, 3, 10, 28);
    p.drawLine(20, 3, 20, 28);
    return QIcon(pic);
}

QIcon graph(bool stepped) {
    QPixmap pic = blank();
    QPainter p(&pic);
    p.fillRect(2, 2, 28, 28, Qt::white);
    p.setPen(QPen(QColor(64, 64, 64), 1));
    p.drawLine(4, 4, 4, 27);
    p.drawLine(4, 27, 29, 27);
    // Smoothing is for the sloping curves only; the horizontal and vertical steps stay sharp
    // without it.
    p.setRenderHint(QPainter::Antialiasing, !stepped);
    if (stepped) {
        p.setPen(QPen(QColor(0, 160, 0), 2));
        p.drawPolyline(QPolygon({QPoint(5, 22), QPoint(11, 22), QPoint(11, 15), QPoint(18, 15),
                                 QPoint(18, 19), QPoint(24, 19), QPoint(24, 10), QPoint(28, 10)}));
        p.setPen(QPen(QColor(0, 0, 255), 2));
        p.drawPolyline(QPolygon({QPoint(5, 8), QPoint(14, 8), QPoint(14, 12), QPoint(28, 12)}));
    } else {
        p.setPen(QPen(QColor(0, 160, 0), 2));
        p.drawPolyline(
            QPolygon({QPoint(5, 24), QPoint(12, 20), QPoint(17, 8), QPoint(23, 14), QPoint(28, 6)}));
        p.setPen(QPen(QColor(255, 0, 0), 2));
        p.drawPolyline(QPolygon({QPoint(5, 8), QPoint(13, 12), QPoint(19, 22), QPoint(28, 18)}));
    }
    return QIcon(pic);
}

}  // namespace

QIcon AlarmG() {
    static const QIcon icon = table(2);
    return icon;
}
QIcon IntervalG() {
    static const QIcon icon = table(-1);
    return icon;
}
QIcon Alarm0() {
    static const QIcon icon = graph(false);
    return icon;
}
QIcon Interval0() {
    static const QIcon icon = graph(true);
    return icon;
}

// The match is case-sensitive, and an unknown name gives a null icon.
QIcon ByName(const QString& name) {
    if (name == QLatin1String("AlarmG")) return AlarmG();
    if (name == QLatin1String("IntervalG")) return IntervalG();
    if (name == QLatin1String("Alarm0")) return Alarm0();
    if (name == QLatin1String("Interval0")) return Interval0();
    return QIcon();
}

}  // namespace DrillIcons
