#pragma once
// The screen in twips, and the one placing of a window on the screen's available area.

#include <QWidget>

#include "platform/widgets/Twips.h"

namespace platform {

// The available area of the primary screen, in twips (a 1024 x 768 area where no screen is known).
TwipsRect screenTwips();
// The same area in pixels.
QRect screenArea();

// What a window placed on the area does with the fitted rectangle's size.
enum class Sizing {
    Keep,    // moves only: a window larger than the area keeps its title bar on it
    Resize,  // takes the fitted size, which the person may change
    Fixed,   // takes the fitted size as its fixed size
};

// Places a window on the screen's available area: `wanted` is its outer rectangle (its frame,
// `frame` thick, included), fitted into the area by fitIntoArea (no smaller than `minimum` where
// the area has room), and the window takes the fitted place and, as `sizing` says, the fitted size
// less its frame. Nothing is handed to the window system where nothing changes. Returns the fitted
// outer rectangle. Every window of the program is placed through here.
QRect placeOnArea(QWidget& window, const QRect& wanted, QSize frame, QSize minimum, Sizing sizing);

// Moves the window so that it sits in the middle of the area, its size kept (Sizing::Keep).
void centreOnScreen(QWidget* window);

}  // namespace platform
