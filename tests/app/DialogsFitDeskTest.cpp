// Every window the program opens over its main window, on a screen whose available area is smaller
// than most of them (1280x720 at a scale of 2 leaves 640x360), at a desk as a person has it (a
// virtual X display with a window manager): each lies wholly on the area, title bar included, and
// every control of it lies on the area or in the part of the window that scrolls. The program's own
// dialogs and Qt's (message box, open and save, font, colour), in English and in Japanese.
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>

#include <functional>
#include <memory>

#include "app/ProgramEnd.h"
#include "app/frmMain.h"
#include "core/clsInstrument.h"
#include "core/modMain.h"
#include "device/chooser/frmIrCommSelect.h"
#include "device/modAddLib.h"
#include "navigator/frmPassword.h"
#include "platform/InstanceLock.h"
#include "platform/widgets/Dialogs.h"
#include "print/frmSetPrinter.h"
#include "settings/frmFsDialog.h"
#include "tests/app/ReachableControls.h"
#include "tests/app/StartFolderFixture.h"
#include "tests/support/DeskChild.h"

namespace {

constexpr int kDeskMs = 60000;  // a busy desk may take seconds to frame and place a window

class DialogsFit : public StartFolderIn<::testing::TestWithParam<platform::UiLanguage>> {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "runs on the virtual desk that DialogsFitDesk.* starts";
        StartFolderIn::SetUp();
        modAddLib::SetPortLister([](const QString&) { return QStringList(); });
        ProgramEnd::setEndHandler([](int) {});
        platform::InstanceLock::setInstanceLockPathForTesting(QDir(dir.path()).filePath("zd4410.instance"));
        modMain::ProgramFolder = dir.path();
        window = std::make_unique<frmMain>();
        window->Show();
        ASSERT_TRUE(testsupport::VirtualDesk::waitFor(
            [&] { return window->frameGeometry().size() != window->size(); }, kDeskMs));
        area = QGuiApplication::primaryScreen()->availableGeometry();
    }
    void TearDown() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
        if (window) window->hide();
        window.reset();
        platform::InstanceLock::setInstanceLockPathForTesting(QString());
        ProgramEnd::setEndHandler({});
        modAddLib::SetPortLister({});
        StartFolderIn::TearDown();
    }
    platform::UiLanguage startLanguage() const override { return GetParam(); }

    // Opens a window with `open` (which may block in the window's own loop), checks it once the
    // window manager has framed and placed it, and closes it.
    void check(const QString& what, const std::function<void()>& open) {
        SCOPED_TRACE(what.toStdString());
        bool seen = false;
        QElapsedTimer shownFor;  // from when the window first showed
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, [&] {
            QWidget* shown = QApplication::activeModalWidget();
            if (!shown) {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (w != window.get() && w->isVisible() && qobject_cast<QDialog*>(w)) shown = w;
            }
            if (!shown || seen) return;
            // Framed by the window manager, and placed on its frame (or given up on after a while).
            const bool placed =
                shown->frameGeometry().size() != shown->size() && area.contains(shown->frameGeometry());
            if (!shownFor.isValid()) shownFor.start();
            if (!placed && shownFor.elapsed() < kDeskMs / 2) return;
            seen = true;
            look.stop();
            EXPECT_TRUE(area.contains(shown->frameGeometry()))
                << "the frame " << shown->frameGeometry().x() << "," << shown->frameGeometry().y() << " "
                << shown->frameGeometry().width() << "x" << shown->frameGeometry().height()
                << " on an area of " << area.width() << "x" << area.height();
            const QStringList cut = reach::unreachable(*shown, area, true);
            EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char(' ')).toStdString();
            shoot(what);
            if (auto* dialog = qobject_cast<QDialog*>(shown))
                dialog->done(QDialog::Rejected);
            else
                shown->close();
        });
        look.start(50);
        open();
        EXPECT_TRUE(testsupport::VirtualDesk::waitFor([&] { return seen; }, kDeskMs)) << "never shown";
        look.stop();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != window.get() && w->isVisible() && qobject_cast<QDialog*>(w)) w->close();
        QApplication::processEvents();
    }

    void shoot(const QString& what) const {
        const QString shots = qEnvironmentVariable("ZD_DESK_SHOTS");
        if (shots.isEmpty()) return;
        QDir().mkpath(shots);
        testsupport::VirtualDesk::waitFor([] { return false; }, 500);  // painted on the screen
        QGuiApplication::primaryScreen()->grabWindow(0).save(
            QStringLiteral("%1/%2x%3-%4-%5.png")
                .arg(shots)
                .arg(area.width())
                .arg(area.height())
                .arg(GetParam() == platform::UiLanguage::Japanese ? "ja" : "en", what));
    }

    std::unique_ptr<frmMain> window;
    QRect area;
};

TEST_P(DialogsFit, DISABLED_EveryWindowIsOnTheScreenOrScrolls) {
    check("detail-settings", [&] {
        auto* dialog = new frmFsDialog(window.get());
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        static clsInstrument instrument;
        dialog->setInstrument(&instrument);
        dialog->open();
    });
    check("password", [&] {
        auto* dialog = new frmPassword(window.get());
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
    });
    check("printer", [&] {
        auto* dialog = new frmSetPrinter(window.get());
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
    });
    check("port", [&] {
        auto* dialog = new frmIrCommSelect(window.get());
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->SetPorts({QStringLiteral("/dev/ttyUSB0"), QStringLiteral("/dev/ttyUSB1")});
        dialog->open();
    });
    check("message", [&] {
        platform::dialogs().msgBox(
            modMain::LoadResText(5795) + QStringLiteral("\r\n") + modMain::LoadResText(300),
            int(platform::vbYesNoCancel) | platform::vbQuestion, QStringLiteral("ZD-4410"));
    });
    check("open", [&] {
        int index = 1;
        platform::dialogs().openFileName(QStringLiteral("Open"), QStringLiteral("All files (*.*)|*.*"),
                                         dir.path(), &index);
    });
    check("save", [&] {
        int index = 1;
        platform::dialogs().saveFileName(QStringLiteral("Save"), QStringLiteral("All files (*.*)|*.*"),
                                         dir.path(), &index);
    });
    check("font", [&] {
        QFont font;
        platform::dialogs().chooseFont(&font);
    });
    check("colour", [&] {
        QColor colour(Qt::red);
        platform::dialogs().chooseColor(&colour);
    });
}

INSTANTIATE_TEST_SUITE_P(Languages, DialogsFit,
                         ::testing::Values(platform::UiLanguage::English, platform::UiLanguage::Japanese));

TEST(DialogsFitDesk, AtAScaleOfTwoOnTwelveEightyBySevenTwenty) {
    SKIP_WITHOUT_A_DESK();
    testsupport::runChildOnADesk(QStringLiteral("Languages/DialogsFit.DISABLED_*"), 400000, 2,
                                 QSize(1280, 720), reach::scaledByTwo());
}

TEST(DialogsFitDesk, OnAnEightHundredBySixHundredScreen) {
    SKIP_WITHOUT_A_DESK();
    testsupport::runChildOnADesk(QStringLiteral("Languages/DialogsFit.DISABLED_*"), 400000, 2,
                                 QSize(800, 600));
}

}  // namespace
