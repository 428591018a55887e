// The graph control's interactive side: the cursor with its readout, the zoom and its scroll bar,
// the search for the mark under the mouse, the key and mouse events, and the widget's paint, which
// shows the drawn picture with the cursor over it.

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

#include "graph/GraphScale.h"
#include "graph/uclVokGraph.h"
#include "platform/VbFormat.h"
#include "platform/widgets/VbColor.h"

namespace graph {

namespace {

// These are the codes keyCodeOf reports and handleKey switches on, so a caller of handleKey must
// pass them and not Qt key values.
constexpr int kKeyLeft = 37, kKeyUp = 38, kKeyRight = 39, kKeyDown = 40;
const QString kCrLf = QStringLiteral("\r\n");

// A key without a code here becomes 0. KeyDown and KeyUp still go out for it, but handleKey moves
// nothing.
int keyCodeOf(int qtKey) {
    switch (qtKey) {
        case Qt::Key_Left:
            return kKeyLeft;
        case Qt::Key_Up:
            return kKeyUp;
        case Qt::Key_Right:
            return kKeyRight;
        case Qt::Key_Down:
            return kKeyDown;
        case Qt::Key_Backspace:
            return 8;
        case Qt::Key_Tab:
            return 9;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return 13;
        case Qt::Key_Shift:
            return 16;
        case Qt::Key_Control:
            return 17;
        case Qt::Key_Alt:
            return 18;
        case Qt::Key_Escape:
            return 27;
        case Qt::Key_Space:
            return 32;
        case Qt::Key_PageUp:
            return 33;
        case Qt::Key_PageDown:
            return 34;
        case Qt::Key_End:
            return 35;
        case Qt::Key_Home:
            return 36;
        case Qt::Key_Insert:
            return 45;
        case Qt::Key_Delete:
            return 46;
        default:
            break;
    }
    // Qt gives digits and capital letters their ASCII values, so they pass through unchanged; A is
    // 65 with or without Shift.
    if ((qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) || (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z))
        return qtKey;
    // Qt numbers the function keys consecutively, so F5 gives 112 + 4 = 116.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12) return 112 + (qtKey - Qt::Key_F1);
    return 0;
}

// The bits add up: Shift and Ctrl together give 3.
int shiftOf(Qt::KeyboardModifiers m) {
    return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) |
           (m & Qt::AltModifier ? 4 : 0);
}

// It takes a set of buttons because a move can happen with several held; left and right together
// give 3.
int buttonOf(Qt::MouseButtons b) {
    return (b & Qt::LeftButton ? 1 : 0) | (b & Qt::RightButton ? 2 : 0) | (b & Qt::MiddleButton ? 4 : 0);
}

}  // namespace

// The span ends at the points in use, so the search never reads the remaining slots of the
// fixed-size seconds_.
int uclVokGraph::FindSampleIndex(float x) const {
    return findSampleIndex(std::span<const std::int32_t>(seconds_.data(), std::size_t(pointsInUse())), x);
}

// Works out cursor_ in twips and requests a repaint; paintEvent does the drawing. It relies on
// minX_, maxX_ and the plot rectangle already being set. With no points it returns and leaves
// cursor_ as it was.
void uclVokGraph::DrawCursor() {
    const int count = pointsInUse();
    if (count <= 0) return;
    // setCursorIndex stores any float unchecked, so the index is rounded and clamped here before
    // it subscripts the point arrays.
    auto index = [&] { return int(std::clamp(roundEven(cursorIndex_), 0L, long(count - 1))); };
    auto secondsAt = [&](int i) { return float(seconds_[std::size_t(i)]); };

    // Keep the cursor inside the visible range: the last point at or before the nearer end.
    int i = index();
    float reference = 0;
    bool outside = true;
    if (minX_ > secondsAt(i))
        reference = minX_;
    else if (maxX_ < secondsAt(i))
        reference = maxX_;
    else
        outside = false;
    if (outside) {
        int c = std::max(FindSampleIndex(reference), 0);
        // One step forward, then one back if that overshot. With points at 0, 10 and 20 s and a
        // reference of 15, a found index 1 goes to 2 because 15 > 10, then back to 1 because 15 <
        // 20.
        if (reference > secondsAt(c)) c = std::min(c + 1, count - 1);
        if (reference < secondsAt(c)) c = std::max(c - 1, 0);
        // Written back so that the next arrow key counts from the point shown, not from the one
        // outside the range.
        cursorIndex_ = float(c);
        i = c;
    }

    const float x = xPos(secondsAt(i));
    cursor_.lineX = x;
    // The line stops one pixel short of the plot's top and bottom edges.
    cursor_.lineTop = plotTop_ + float(tppY_);
    cursor_.lineBottom = plotTop_ + plotHeight_ - float(tppY_);

    // This also replaces the format a host set, so FormatX returns the fixed one from here on.
    formatX_ = kLabelFormat;
    QStringList lines;
    lines << QLatin1Char('[') + platform::formatDate(dates_[std::size_t(i)], formatX_) + QLatin1Char(']');
    for (int k = 0; k < SampleDataCount(); ++k) {
        GraphSeries& s = series_[std::size_t(k)];
        if (!s.SampleVisible) continue;
        // The default is stored in the series, so FormatY returns it afterwards too.
        if (s.FormatY.isEmpty()) s.FormatY = QStringLiteral("##0.0");
        const float v = s.Values[std::size_t(i)];
        lines << s.ValueName + QStringLiteral(" : ") +
                     (isGap(v) ? QStringLiteral("-----") : platform::formatNumber(v, s.FormatY));
    }
    // The closing CR LF adds no line to the box: the height below comes from the list, and
    // paintEvent skips empty parts.
    cursor_.readout = lines.join(kCrLf) + kCrLf;

    // The label's size in the picture's font: the widest line by the lines' count.
    const platform::DrawTarget& pic = picture();
    // Measured on picture() and not on target(), since the cursor is shown on the control even
    // while DrawObj is set.
    double width = 0;
    for (const QString& line : lines) width = std::max(width, pic.textWidth(line));
    cursor_.readoutWidth = float(width);
    // One line for the date and one for each visible series: three series at 195 twips a line give
    // 4 * 195 = 780.
    cursor_.readoutHeight = float(lines.size() * pic.textHeight(QStringLiteral("8")));

    // The label sits above the lowest plotted sample of every series, shifted by the offset.
    float d = -1e8f;
    for (int k = 0; k < SampleDataCount(); ++k)
        d = std::max(d, yPos(series_[std::size_t(k)].Values[std::size_t(i)], k));
    // Y grows downwards, so the maximum is the lowest sample. Without any series d is still -1e8
    // and the clamp brings it to the plot's top.
    d = std::clamp(d, plotTop_, plotTop_ + plotHeight_);
    // The offset is in pixels: -10 at 15 twips per pixel lifts the label by 150 twips. At 0 its
    // bottom edge lies at d.
    cursor_.readoutTop = readoutOffset_ * float(tppY_) + d - cursor_.readoutHeight;
    // The label goes to the side with more room. In a range of 0 to 600 s, a point at 300 has it
    // on the right and one at 301 on the left.
    const bool rightOfLine = secondsAt(i) <= minX_ + (maxX_ - minX_) / 2;
    cursor_.readoutLeft = rightOfLine ? x + 2 * float(tppX_) : x - cursor_.readoutWidth - 2 * float(tppX_);
    cursor_.placed = true;
    // The readout is painted; screen readers get the same lines from the control's description.
    setAccessibleDescription(lines.join(QLatin1Char('\n')));
    update();
}

// Sets the visible range to the first window of the zoom and resets the bar. Nothing is drawn
// here, so the new range shows only after a Refresh. A rejected factor leaves the old zoom in
// place.
void uclVokGraph::setZoom(int z) {
    const int n = pointsInUse();
    // A factor below 1 has no window; too few points have nothing to zoom.
    if (n < 2 || z < 1) return;
    zoom_ = z;
    const ZoomWindow w = zoomWindow(n, z);
    {
        // The bar's signals are held back, so that setting it up does not report a scroll while
        // minX_ and maxX_ still belong to the old zoom.
        const QSignalBlocker block(hslWidth_);
        hslWidth_->setRange(0, w.barMax);
        hslWidth_->setPageStep(w.largeChange);
        hslWidth_->setSingleStep(1);
        hslWidth_->setValue(0);
    }
    hslWidth_->setVisible(w.barVisible);
    minX_ = 0;
    maxX_ = float(seconds_[std::size_t(w.lastIndex)]);
}

// The value is the index of the first visible point, not a time. Both ends are looked up in
// seconds_, so the window holds a number of points and its length in seconds can vary.
void uclVokGraph::scrolled(int value) {
    const int n = pointsInUse();
    if (n < 1) return;
    const int first = std::clamp(value, 0, n - 1);
    minX_ = float(seconds_[std::size_t(first)]);
    maxX_ = float(seconds_[std::size_t(zoomWindowEnd(n, zoom_, first))]);
    Refresh();
}

// Finds the flagged mark nearest to a spot, with valueX in seconds on the time axis and valueY in
// twips. Distance in time decides, and the row only breaks ties. Both results are always written:
// 0 and an empty name mean no hit.
void uclVokGraph::SearchEvent(float valueX, long valueY, platform::OleDate& EvtDate, QString& EvtName) const {
    // If no mark is found, bestY keeps this value and fails the final test.
    long bestX = 99999999, bestY = 99999999;
    platform::OleDate bestDate = 0;
    QString bestName;
    if (minX_ <= valueX && valueX <= maxX_) {
        for (int i = 0; i < SampleDataCount(); ++i) {
            const SeriesEvents& e = events_[std::size_t(i)];
            const int count = std::clamp(e.EventCount, 0, kMarks);
            for (int j = 0; j < count; ++j) {
                const QString& flag = e.Flags[std::size_t(j)];
                if (flag.isEmpty()) continue;
                const float dx = std::fabs(float(e.Marks[std::size_t(j)].seconds) - valueX);
                const float dy = std::fabs(e.MarkRowY - float(valueY));
                // The kept distances are whole numbers, so a nearer mark must beat the rounded one.
                if (dx < float(bestX)) {
                    // A mark 10.4 s away is kept as 10, so a later one at 10.2 s does not replace
                    // it, while one at exactly 10 s does if its row is nearer.
                    bestX = roundEven(dx);
                    bestY = roundEven(dy);
                } else if (dx == float(bestX) && dy < float(bestY)) {
                    bestY = roundEven(dy);
                } else {
                    continue;
                }
                bestDate = e.Marks[std::size_t(j)].date;
                bestName = flag;
            }
        }
    }
    // The time tolerance is a fortieth of the visible range, so it shrinks with the zoom: over
    // 4000 s a distance of 99 hits and 100 does not. The row must be less than 180 twips away, 12
    // pixels at 15 twips each.
    if ((maxX_ - minX_) / 40 > float(bestX) && bestY < 180) {
        EvtDate = bestDate;
        EvtName = bestName;
    } else {
        EvtDate = 0;
        EvtName.clear();
    }
}

void uclVokGraph::handleKey(int keyCode, int shift) {
    const bool shifted = (shift & 1) != 0;
    // The picture's height in pixels, the unit of readoutOffset_, which it limits in both
    // directions.
    const double h = picture().scaleHeight() / tppY_;
    const int count = sampleCount_;
    bool moved = true;
    switch (keyCode) {
        case kKeyLeft:
            // With Shift the cursor moves ten points or not at all: from 12 to 2, but from 7 it
            // stays.
            if (!shifted && cursorIndex_ > 0)
                cursorIndex_ -= 1;
            else if (shifted && cursorIndex_ >= 10)
                cursorIndex_ -= 10;
            else
                moved = false;
            break;
        case kKeyRight:
            if (!shifted && cursorIndex_ < count - 1)
                cursorIndex_ += 1;
            else if (shifted && cursorIndex_ < count - 11)
                cursorIndex_ += 10;
            else
                moved = false;
            break;
        case kKeyUp:
            // The limit is tested before the step, so a Shift step can pass it: with h at 200,
            // -195 becomes -205.
            if (readoutOffset_ > -h)
                readoutOffset_ -= shifted ? 10 : 1;
            else
                moved = false;
            break;
        case kKeyDown:
            if (readoutOffset_ < h)
                readoutOffset_ += shifted ? 10 : 1;
            else
                moved = false;
            break;
        default:
            moved = false;
    }
    // DrawCursor pulls the cursor back if the step left the visible range, so the arrow keys never
    // scroll a zoomed window.
    if (moved) DrawCursor();
}

void uclVokGraph::placeCursorAt(float x) {
    // An empty graph has no point to put the cursor on.
    if (pointsInUse() <= 0) return;
    // The twips become seconds first, because the search compares times. DrawCursor then clamps
    // the index.
    cursorIndex_ = float(FindSampleIndex(xData(x)));
    DrawCursor();
}

// ---------------------------------------------------------------- events

MouseArgs uclVokGraph::mouseArgs(const QMouseEvent* event, int button) const {
    // The picture starts inside the frame, so the frame's offset comes off before pixels become
    // twips.
    const QPointF p = event->position() - QPointF(contentsRect().topLeft());
    return MouseArgs{button, shiftOf(event->modifiers()), float(p.x() * tppX_), float(p.y() * tppY_)};
}

void uclVokGraph::keyPressEvent(QKeyEvent* event) {
    KeyArgs args{keyCodeOf(event->key()), shiftOf(event->modifiers())};
    // Emitted before the arguments are used: a handler that sets KeyCode to 0 stops the cursor
    // from moving.
    emit KeyDown(args);
    // Keys that produce no text, such as the arrows, raise KeyDown without KeyPress.
    if (!event->text().isEmpty() && event->text().at(0).unicode() < 256) {
        int ascii = event->text().at(0).unicode();
        emit KeyPress(ascii);
    }
    handleKey(args.KeyCode, args.Shift);
    event->accept();
}

void uclVokGraph::keyReleaseEvent(QKeyEvent* event) {
    KeyArgs args{keyCodeOf(event->key()), shiftOf(event->modifiers())};
    emit KeyUp(args);
    event->accept();
}

void uclVokGraph::mousePressEvent(QMouseEvent* event) {
    MouseArgs args = mouseArgs(event, buttonOf(event->button()));
    emit MouseDown(args);
    // Every button places the cursor, at the X the MouseDown handler left in args.
    placeCursorAt(args.X);
}

void uclVokGraph::mouseMoveEvent(QMouseEvent* event) {
    // During a move Qt reports no single button, so the held ones are taken from buttons().
    MouseArgs args = mouseArgs(event, buttonOf(event->buttons()));
    emit MouseMove(args);
}

void uclVokGraph::mouseReleaseEvent(QMouseEvent* event) {
    MouseArgs args = mouseArgs(event, buttonOf(event->button()));
    emit MouseUp(args);
    // Releasing outside the control cancels the click. The release after a double click comes
    // through here too, so Click also follows DblClick.
    if (rect().contains(event->position().toPoint())) emit Click();
}

void uclVokGraph::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second press of a double click is the double click itself, not another MouseDown: a host
    // that opens a window on MouseDown would open it twice.
    emit DblClick();
    event->accept();
}

void uclVokGraph::focusInEvent(QFocusEvent* event) {
    // The focus shows as a solid cursor line instead of a dotted one; a repaint is enough, as the
    // line is not part of the picture.
    cursorSolid_ = true;
    update();
    QFrame::focusInEvent(event);
}

void uclVokGraph::focusOutEvent(QFocusEvent* event) {
    cursorSolid_ = false;
    update();
    QFrame::focusOutEvent(event);
}

void uclVokGraph::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter p(this);
    const QRect inner = contentsRect();
    // Keeps a readout that reaches past the edge from painting over the frame.
    p.setClipRect(inner);
    p.fillRect(inner, platform::toQColor(BackColor()));
    p.drawImage(inner.topLeft(), ownPicture_.image());
    // Until DrawCursor has run once there is no position to show.
    if (!cursorVisible_ || !cursor_.placed) return;
    // From here the origin is the picture's corner, matching the twips in cursor_ and those from
    // mouseArgs.
    p.translate(inner.topLeft());
    auto px = [&](float twipsX) { return double(twipsX) / tppX_; };
    auto py = [&](float twipsY) { return double(twipsY) / tppY_; };
    QPen pen(platform::toQColor(cursorColor_), 1, cursorSolid_ ? Qt::SolidLine : Qt::DotLine);
    p.setPen(pen);
    p.drawLine(QPointF(px(cursor_.lineX), py(cursor_.lineTop)),
               QPointF(px(cursor_.lineX), py(cursor_.lineBottom)));
    // The readout as plain text, one line under the other, on the picture's background in a thin
    // frame, so the traces under it do not run through its figures.
    const QRectF box(px(cursor_.readoutLeft) - 2, py(cursor_.readoutTop) - 1, px(cursor_.readoutWidth) + 4,
                     py(cursor_.readoutHeight) + 2);
    p.fillRect(box, platform::toQColor(BackColor()));
    p.setPen(QPen(platform::toQColor(blendColor(BackColor(), scaleColor_, 0.5)), 1));
    p.drawRect(box);
    p.setPen(Qt::black);
    p.setFont(font());
    const QFontMetricsF metrics(font());
    // drawText takes the baseline, so the first line starts one ascent below the label's top.
    double y = py(cursor_.readoutTop) + metrics.ascent();
    const QStringList lines = cursor_.readout.split(kCrLf, Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        p.drawText(QPointF(px(cursor_.readoutLeft), y), line);
        // The same line height DrawCursor used for readoutHeight, so the lines fill the box
        // exactly.
        y += py(float(picture().textHeight(QStringLiteral("8"))));
    }
}

}  // namespace graph
