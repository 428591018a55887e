/*
 * Keeps a widget's twips in a dynamic property beside its pixel geometry. Reading returns the kept
 * twips while they still match the pixels, and converts the pixels otherwise.
 */
#include "platform/widgets/TwipsPlace.h"

#include <QVariant>

namespace platform {

namespace {
constexpr const char* kTwipsProperty = "zdTwipsGeometry";
}

void setTwipsGeometry(QWidget* w, const TwipsRect& r) {
    if (!w) return;
    const QRect px = toPixels(r, screenDpi());
    // Stored before the move, so that a resize handler run by setGeometry already reads the new
    // twips.
    w->setProperty(kTwipsProperty, QRectF(r.left, r.top, r.width, r.height));
    if (w->geometry() != px) w->setGeometry(px);
}

void setTwipsGeometry(QWidget* w, double left, double top, double width, double height) {
    setTwipsGeometry(w, TwipsRect{left, top, width, height});
}

TwipsRect twipsGeometry(const QWidget* w) {
    if (!w) return {};
    const double dpi = screenDpi();
    const QVariant v = w->property(kTwipsProperty);
    if (v.isValid()) {
        const QRectF f = v.toRectF();
        const TwipsRect kept{f.x(), f.y(), f.width(), f.height()};
        // At 96 DPI 100 twips become 7 pixels, which would read back as 105; while the pixels
        // still agree, the exact 100 is returned.
        if (toPixels(kept, dpi) == w->geometry()) return kept;
    }
    return toTwips(w->geometry(), dpi);
}

void autoSizeTwips(QWidget* w) {
    if (!w) return;
    const QSize hint = w->sizeHint();
    // The position is read back in twips so that resizing does not round it.
    const TwipsRect at = twipsGeometry(w);
    const double dpi = screenDpi();
    setTwipsGeometry(w, at.left, at.top, pixelsToTwips(hint.width(), dpi), pixelsToTwips(hint.height(), dpi));
}

QString arrayName(const char* name, int index) {
    return QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(index);
}

}  // namespace platform
