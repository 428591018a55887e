#include "platform/widgets/Screen.h"

#include <QGuiApplication>
#include <QScreen>

namespace platform {

TwipsRect screenTwips() {
    const QScreen* s = QGuiApplication::primaryScreen();
    const QRect px = s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
    return toTwips(px, screenDpi());
}

void centreOnScreen(QWidget* window) {
    if (!window) return;
    const double dpi = screenDpi();
    const QRect frame = window->frameGeometry();
    const TwipsRect outer = toTwips(frame, dpi);
    const TwipsRect at = centredRect(screenTwips(), outer.width, outer.height);
    window->move(twipsToPixels(at.left, dpi), twipsToPixels(at.top, dpi));
}

}  // namespace platform
