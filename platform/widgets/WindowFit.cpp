/*
 * Pure rectangle arithmetic for placing and scrolling windows, without touching any widget.
 */
#include "platform/widgets/WindowFit.h"

#include <algorithm>

namespace platform {

QRect fitIntoArea(const QRect& wanted, const QRect& area, const QSize& minimum) {
    // The area is applied last and so wins over the minimum. It also keeps the upper bounds of the
    // clamps below from falling under their lower ones, which std::clamp requires.
    const int width = std::min(std::max(wanted.width(), minimum.width()), area.width());
    const int height = std::min(std::max(wanted.height(), minimum.height()), area.height());
    // In an area from 0 to 1024, a window 300 wide wanted at 900 moves to 724.
    const int left = std::clamp(wanted.left(), area.left(), area.left() + area.width() - width);
    const int top = std::clamp(wanted.top(), area.top(), area.top() + area.height() - height);
    return QRect(left, top, width, height);
}

QRect centredOn(const QPoint& centre, const QSize& outer) {
    return QRect(centre - QPoint(outer.width() / 2, outer.height() / 2), outer);
}

QSize scrolledSize(const QSize& room, const QSize& minimum, int bar) {
    QSize view = room;
    bool across = false, down = false;  // the horizontal bar, the vertical bar
    // Twice: a bar that takes room may bring the other one.
    for (int pass = 0; pass < 2; ++pass) {
        // With room 400 x 300, minimum 390 x 310 and a bar of 15, the first pass adds the vertical
        // bar, leaving 385 across; the second then needs the horizontal one.
        if (!across && minimum.width() > view.width()) {
            across = true;
            view.rheight() -= bar;
        }
        if (!down && minimum.height() > view.height()) {
            down = true;
            view.rwidth() -= bar;
        }
    }
    return view.expandedTo(minimum);
}

}  // namespace platform
