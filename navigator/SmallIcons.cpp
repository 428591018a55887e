/*
 * Paints the small pictures of the tree and the log list in code, so no image files are needed.
 * Make builds the list by name, handing a paint routine for each picture to a common helper that
 * supplies the canvas. Folders, trend charts and letter badges share parametrised routines; the
 * remaining pictures are drawn in place. The names are what the kind table and the tree builder
 * refer to, so renaming one here means renaming it there.
 */
#include "navigator/SmallIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>

namespace SmallIcons {

namespace {

// Side length in pixels; the coordinates in the paint routines are written for this size and do
// not scale with it.
constexpr int kSize = 16;

QIcon draw(const std::function<void(QPainter&)>& paint) {
    QPixmap pm(kSize, kSize);
    // A new pixmap has undefined content, so it must be cleared before the first stroke.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing, true);
    paint(p);
    // Painting is finished before the pixmap is handed on, as it should not be copied while a
    // painter is active on it.
    p.end();
    return QIcon(pm);
}

// The halves in the coordinates centre a one-pixel pen on whole pixels, which keeps straight edges
// sharp under antialiasing: a line at 1.5 fills the pixel from 1 to 2.
void folder(QPainter& p, bool open) {
    const QColor edge(150, 110, 20), body(250, 205, 90), front(255, 225, 130);
    p.setPen(QPen(edge, 1));
    p.setBrush(body);
    p.drawRect(QRectF(1.5, 4.5, 13, 9));
    p.drawRect(QRectF(1.5, 2.5, 5, 2));
    // The open folder is the closed one with a slanted front painted over it, so the flap has to
    // come last.
    if (open) {
        QPainterPath flap;
        flap.moveTo(1.5, 13.5);
        flap.lineTo(4.5, 7.5);
        flap.lineTo(15.5, 7.5);
        flap.lineTo(12.5, 13.5);
        flap.closeSubpath();
        p.setBrush(front);
        p.drawPath(flap);
    }
}

// A page with a line of the given colour: the trend kinds.
void chart(QPainter& p, const QColor& line, int variant) {
    p.setPen(QPen(QColor(90, 90, 90), 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(1.5, 1.5, 13, 13));
    p.setPen(QPen(line, 1.6));
    // y grows downwards, so the first line, from 11 to 4, climbs. Variants 1 and 2 take the second
    // and third line, any other value the first.
    const QPointF a[] = {{3, 11}, {6, 7}, {9, 9}, {13, 4}};
    const QPointF b[] = {{3, 6}, {6, 10}, {9, 5}, {13, 8}};
    const QPointF c[] = {{3, 8}, {6, 8}, {9, 4}, {13, 11}};
    p.drawPolyline(variant == 1 ? b : variant == 2 ? c : a, 4);
}

// A round badge with one letter: the event and history kinds.
void badge(QPainter& p, const QColor& fill, const QString& letter) {
    p.setPen(QPen(fill.darker(140), 1));
    p.setBrush(fill);
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    QFont f = p.font();
    // A size in pixels keeps the letter fitting the badge whatever the screen's resolution.
    f.setPixelSize(10);
    f.setBold(true);
    p.setFont(f);
    // Text is drawn with the pen, not the brush, hence the change from the outline colour.
    p.setPen(Qt::white);
    p.drawText(QRectF(0, 0, kSize, kSize), Qt::AlignCenter, letter);
}

}  // namespace

platform::ImageList Make() {
    platform::ImageList list;
    list.add(QStringLiteral("ZD4410"), draw([](QPainter& p) {
                 p.setPen(QPen(QColor(40, 40, 40), 1));
                 p.setBrush(QColor(230, 120, 20));
                 p.drawRoundedRect(QRectF(3.5, 0.5, 9, 15), 2, 2);
                 p.setBrush(QColor(200, 230, 200));
                 p.drawRect(QRectF(5.5, 2.5, 5, 4));
                 p.setBrush(QColor(60, 60, 60));
                 p.drawEllipse(QRectF(6.5, 9.5, 3, 3));
             }));
    list.add(QStringLiteral("CloseFolder"), draw([](QPainter& p) { folder(p, false); }));
    list.add(QStringLiteral("OpenFolder"), draw([](QPainter& p) { folder(p, true); }));
    list.add(QStringLiteral("Interval0"), draw([](QPainter& p) { chart(p, QColor(0, 130, 0), 0); }));
    list.add(QStringLiteral("Interval1"), draw([](QPainter& p) { chart(p, QColor(0, 90, 200), 1); }));
    list.add(QStringLiteral("Interval2"), draw([](QPainter& p) { chart(p, QColor(130, 0, 160), 2); }));
    list.add(QStringLiteral("Barhole"), draw([](QPainter& p) {
                 p.setPen(Qt::NoPen);
                 p.setBrush(QColor(20, 110, 200));
                 // Four bars rising to the right on a common base at y 14: the first is 3 high
                 // with its top at 11, the last 12 high with its top at 2. A step of 3.2 with a
                 // width of 2.4 leaves gaps of 0.8.
                 for (int i = 0; i < 4; ++i)
                     p.drawRect(QRectF(2 + 3.2 * i, 14 - 3 * (i + 1), 2.4, 3 * (i + 1)));
             }));
    list.add(QStringLiteral("BumpTest"),
             draw([](QPainter& p) { badge(p, QColor(0, 140, 120), QStringLiteral("B")); }));
    list.add(QStringLiteral("SnapShot"), draw([](QPainter& p) {
                 p.setPen(QPen(QColor(50, 50, 50), 1));
                 p.setBrush(QColor(120, 120, 130));
                 p.drawRoundedRect(QRectF(1.5, 4.5, 13, 9), 1.5, 1.5);
                 p.drawRect(QRectF(5.5, 2.5, 5, 2));
                 p.setBrush(QColor(200, 220, 255));
                 p.drawEllipse(QRectF(5, 6, 6, 6));
             }));
    list.add(QStringLiteral("Alarm0"), draw([](QPainter& p) { chart(p, QColor(210, 0, 0), 0); }));
    list.add(QStringLiteral("History"),
             draw([](QPainter& p) { badge(p, QColor(60, 90, 170), QStringLiteral("C")); }));
    list.add(QStringLiteral("AEvent"),
             draw([](QPainter& p) { badge(p, QColor(200, 30, 30), QStringLiteral("A")); }));
    list.add(QStringLiteral("TEvent"),
             draw([](QPainter& p) { badge(p, QColor(210, 140, 0), QStringLiteral("T")); }));
    list.add(QStringLiteral("PEvent"),
             draw([](QPainter& p) { badge(p, QColor(90, 90, 90), QStringLiteral("P")); }));
    list.add(QStringLiteral("Change"),
             draw([](QPainter& p) { badge(p, QColor(120, 60, 150), QStringLiteral("S")); }));
    return list;
}

}  // namespace SmallIcons
