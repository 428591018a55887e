#pragma once
// A window on the screen a person has: its size and place fitted into the screen's available area,
// and the size of what scrolls inside it where the area is smaller than the window's minimum.

#include <QRect>
#include <QSize>

namespace platform {

// The window's outer rectangle (frame included) fitted into the available area: no larger than the
// area, no smaller than `minimum` where the area has room for it, and moved as little as it takes to
// lie wholly on the area, so its title bar can be reached and every edge moved.
QRect fitIntoArea(const QRect& wanted, const QRect& area, const QSize& minimum);

// The rectangle of `outer` size whose middle is `centre` (a window centred on its owner or on the
// area, before it is fitted into the area).
QRect centredOn(const QPoint& centre, const QSize& outer);

// The size of the widget a scroll area scrolls, for a viewport of `room` without scroll bars: the
// room, never below `minimum`. A scroll bar (`bar` pixels) comes where the minimum does not fit, and
// takes its room from the other direction, where it may bring the second bar.
QSize scrolledSize(const QSize& room, const QSize& minimum, int bar);

}  // namespace platform
