/*
 * Converts rectangles between twips and pixels, and supplies the DPI for it.
 */
#include "platform/widgets/Twips.h"

#include <QGuiApplication>
#include <QScreen>

namespace platform {

// Each value is rounded on its own: at 96 DPI a left and a width of 22 twips give 1 pixel each,
// though a right edge at 44 twips alone would round to 3.
QRect toPixels(const TwipsRect& r, double dpi) {
    return QRect(twipsToPixels(r.left, dpi), twipsToPixels(r.top, dpi), twipsToPixels(r.width, dpi),
                 twipsToPixels(r.height, dpi));
}

TwipsRect toTwips(const QRect& r, double dpi) {
    return TwipsRect{pixelsToTwips(r.x(), dpi), pixelsToTwips(r.y(), dpi), pixelsToTwips(r.width(), dpi),
                     pixelsToTwips(r.height(), dpi)};
}

double screenDpi() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInch() : 96.0;
}

}  // namespace platform
