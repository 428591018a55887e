/*
 * Picks black or white text for a background by comparing contrast ratios, which rest on the
 * luminance of each colour. setButtonFace applies that choice to a button's palette.
 */
#include "platform/widgets/TextContrast.h"

#include <QPalette>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// The relative luminance of an sRGB colour: each channel made linear, weighted by the eye's response.
double luminance(const QColor& c) {
    const auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    // A colour may be held as HSV or another model; the weights below apply to RGB channels.
    const QColor rgb = c.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

}  // namespace

double contrastRatio(const QColor& a, const QColor& b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor readableTextOn(const QColor& back) {
    const QColor black(0, 0, 0), white(255, 255, 255);
    // Mid grey (128, 128, 128) contrasts about 5.3 with black and 3.9 with white, so it gets
    // black; a tie goes to black as well.
    return contrastRatio(back, black) >= contrastRatio(back, white) ? black : white;
}

void setButtonFace(QWidget& button, const QColor& face) {
    // Starting from the button's own palette keeps its other roles.
    QPalette p = button.palette();
    p.setColor(QPalette::Button, face);
    p.setColor(QPalette::ButtonText, readableTextOn(face));
    button.setPalette(p);
}

}  // namespace platform
