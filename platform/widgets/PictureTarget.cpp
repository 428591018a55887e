/*
 * Draws into a QImage through the base class's painter. That painter must end before the image is
 * replaced, filled or read, so allocate, clear and image() call endPainting first; the next
 * drawing call starts a new one.
 */
#include "platform/widgets/PictureTarget.h"

#include <QPainter>

#include "platform/widgets/Twips.h"
#include "platform/widgets/VbColor.h"

namespace platform {

PictureTarget::PictureTarget(QSize pixels, double twipsPerPixelX, double twipsPerPixelY) {
    setTwipsPerPixel(twipsPerPixelX, twipsPerPixelY);
    allocate(pixels);
}

PictureTarget::~PictureTarget() {
    endPainting();
}

void PictureTarget::setTwipsPerPixel(double x, double y) {
    setDevice(&image_, x, y);
    // Font sizes in points follow the picture's resolution, as on the screen it stands for.
    if (!image_.isNull()) {
        // At 15 twips per pixel this is 1440 / 15 = 96 dots per inch, and 96 / 0.0254 rounds to
        // 3780 per metre.
        image_.setDotsPerMeterX(qRound(kTwipsPerInch / twipsPerDeviceX() / 0.0254));
        image_.setDotsPerMeterY(qRound(kTwipsPerInch / twipsPerDeviceY() / 0.0254));
    }
}

void PictureTarget::allocate(QSize pixels) {
    endPainting();
    // A size of 0 x 20 becomes 1 x 20, since a null image cannot be painted on.
    image_ = QImage(pixels.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    image_.fill(toQColor(backColor()));
    // The new image starts with a default resolution, so it is set again.
    setTwipsPerPixel(twipsPerDeviceX(), twipsPerDeviceY());
}

void PictureTarget::resize(QSize pixels) {
    if (pixels.expandedTo(QSize(1, 1)) == image_.size()) return;
    allocate(pixels);
}

const QImage& PictureTarget::image() {
    endPainting();
    return image_;
}

void PictureTarget::clear(long color) {
    endPainting();
    image_.fill(toQColor(color));
}

}  // namespace platform
