#include "platform/widgets/Screen.h"

#include <QGuiApplication>
#include <QScreen>

#include "platform/widgets/WindowFit.h"

namespace platform {

TwipsRect screenTwips() {
    return toTwips(screenArea(), screenDpi());
}

QRect screenArea() {
    const QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
}

void centreOnScreen(QWidget* window) {
    if (!window) return;
    const double dpi = screenDpi();
    const QRect frame = window->frameGeometry();
    const TwipsRect outer = toTwips(frame, dpi);
    const TwipsRect at = centredRect(screenTwips(), outer.width, outer.height);
    const QRect centred(twipsToPixels(at.left, dpi), twipsToPixels(at.top, dpi), frame.width(),
                        frame.height());
    window->move(fitIntoArea(centred, screenArea(), QSize()).topLeft());
}

}  // namespace platform
