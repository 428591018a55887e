/*
 * Fits windows into the primary screen's available area. The fitting works on the outer rectangle,
 * frame included, while Qt's size calls take the inner size, so the frame is subtracted before
 * sizing but not before moving. centreOnScreen takes the same path with its size kept.
 */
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

QRect placeOnArea(QWidget& window, const QRect& wanted, QSize frame, QSize minimum, Sizing sizing) {
    const QRect fitted = fitIntoArea(wanted, screenArea(), minimum);
    const QSize inner = fitted.size() - frame;
    // Both limits are compared, because a window of the right size that can still be resized has
    // to be fixed too.
    if (sizing == Sizing::Fixed && (window.minimumSize() != inner || window.maximumSize() != inner))
        window.setFixedSize(inner);
    else if (sizing == Sizing::Resize && window.size() != inner)
        window.resize(inner);
    if (window.frameGeometry().topLeft() != fitted.topLeft()) window.move(fitted.topLeft());
    return fitted;
}

void centreOnScreen(QWidget* window) {
    if (!window) return;
    // Outer minus inner size gives the frame: 816 x 639 around 800 x 600 leaves 16 x 39. The
    // default QSize() is -1 x -1 and so sets no minimum.
    const QRect outer = window->frameGeometry();
    placeOnArea(*window, centredOn(screenArea().center(), outer.size()), outer.size() - window->size(),
                QSize(), Sizing::Keep);
}

}  // namespace platform
