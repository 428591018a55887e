// The splash reads on every desk: its dark red title and its black lines keep the light face they
// were designed on, whatever the desktop's palette.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPalette>

#include "app/frmOpen.h"
#include "platform/widgets/TextContrast.h"

namespace {

// A dark desktop palette.
QPalette darkPalette() {
    QPalette p;
    const QColor window(0x35, 0x35, 0x35), base(0x2A, 0x2A, 0x2A);
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::Button}) p.setColor(role, window);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        p.setColor(role, Qt::white);
    p.setColor(QPalette::Base, base);
    return p;
}

// The contrast between a label's text colour and the back painted under it (just inside its corner).
double labelContrast(const QImage& shot, const QLabel& label, const QWidget& window) {
    const QColor back = shot.pixelColor(label.mapTo(&window, QPoint(1, 1)));
    return platform::contrastRatio(label.palette().color(QPalette::WindowText), back);
}

TEST(frmOpenLook, TheTitleAndTheLinesReadOnADarkDesk) {
    const QPalette kept = QApplication::palette();
    QApplication::setPalette(darkPalette());
    {
        frmOpen splash;
        splash.LayoutSplash();
        const QImage shot = splash.grab().toImage();
        // Large bold text: 3 to 1 at least; the lines' ink on the window's face.
        EXPECT_GE(labelContrast(shot, *splash.lblTitle, splash), 3.0);
        EXPECT_GE(platform::contrastRatio(splash.lblPCs->palette().color(QPalette::WindowText),
                                          shot.pixelColor(1, 1)),
                  3.0);
    }
    QApplication::setPalette(kept);
}

}  // namespace
