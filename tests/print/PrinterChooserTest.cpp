// The printer chooser opens centred on the window it was opened from, as the program's other
// windows do, with its title bar on the screen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include "print/frmSetPrinter.h"

namespace {

TEST(PrinterChooser, OpensCentredOnItsOwner) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    for (const QRect& at : {QRect(screen.left() + 40, screen.top() + 60, 700, 500),
                            QRect(screen.left() + 200, screen.top() + 30, 600, 480)}) {
        QWidget owner;
        owner.setGeometry(at);
        owner.show();
        QRect shown;
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, [&] {
            auto* chooser = qobject_cast<frmSetPrinter*>(QApplication::activeModalWidget());
            if (!chooser) return;
            look.stop();
            shown = chooser->frameGeometry();
            chooser->cmdCan->click();
        });
        look.start(10);
        frmSetPrinter chooser(&owner);
        chooser.exec();
        ASSERT_TRUE(shown.isValid());
        EXPECT_LE((shown.center() - owner.frameGeometry().center()).manhattanLength(), 2)
            << shown.x() << "," << shown.y() << " in " << at.x() << "," << at.y();
        EXPECT_TRUE(screen.contains(shown));
    }
}

}  // namespace
