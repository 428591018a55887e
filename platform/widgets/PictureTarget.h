#pragma once
// A picture in memory, the drawing surface of the screen graph and of bitmap export: an image of
// whole pixels with a fixed number of twips per pixel (15 at the usual 96 DPI).

#include <QImage>

#include "platform/widgets/PainterTarget.h"

namespace platform {

class PictureTarget final : public PainterTarget {
public:
    explicit PictureTarget(QSize pixels = QSize(1, 1), double twipsPerPixelX = 15,
                           double twipsPerPixelY = 15);
    // The painter ends here, while the image it paints on still exists.
    ~PictureTarget() override;

    double scaleWidth() const override { return image_.width() * twipsPerDeviceX(); }
    double scaleHeight() const override { return image_.height() * twipsPerDeviceY(); }

    // A new size clears the picture to the back colour.
    void resize(QSize pixels);
    QSize pixelSize() const { return image_.size(); }
    void setTwipsPerPixel(double x, double y);

    // The picture as drawn so far (ends the painter so that every call has reached the pixels).
    const QImage& image();

protected:
    void clear(long color) override;

private:
    void allocate(QSize pixels);

    QImage image_;
};

}  // namespace platform
