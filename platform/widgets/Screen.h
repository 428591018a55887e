#pragma once
// The screen in twips and centring of windows on it.

#include <QWidget>

#include "platform/widgets/Twips.h"

namespace platform {

// The available area of the primary screen, in twips (a 1024 x 768 area where no screen is known).
TwipsRect screenTwips();
// The same area in pixels.
QRect screenArea();

// Moves the window so that it sits in the middle of the screen:
// left = (screen width - window width) / 2, top = (screen height - window height) / 2; a window
// larger than the screen keeps its title bar on it (its top left at the area's).
void centreOnScreen(QWidget* window);

// The same rule as a pure function, for the window's outer size in twips.
inline TwipsRect centredRect(const TwipsRect& screen, double width, double height) {
    return TwipsRect{screen.left + (screen.width - width) / 2, screen.top + (screen.height - height) / 2,
                     width, height};
}

}  // namespace platform
