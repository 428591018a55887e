// The main window on a screen smaller than the one its size was saved on, at a desk as a person has
// it (a virtual X display with a window manager): the window lies wholly on the screen's available
// area, title bar included, and every control of every page lies on the screen or in the part of
// the window that scrolls. Once on an 800x600 screen, once at a scale of 2 on 1920x1080 (a 960x540
// area, lower than the window's minimum), once at a scale of 2 on 1280x720 (a 640x360 area); each in
// English and in Japanese. The Detail Settings dialog, laid out larger than such an area, the same.
#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <memory>

#include "app/ProgramEnd.h"
#include "app/frmMain.h"
#include "core/clsInstrument.h"
#include "core/modMain.h"
#include "core/modMainSettings.h"
#include "device/modAddLib.h"
#include "platform/InstanceLock.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/widgets/ScriptedDialogs.h"
#include "settings/frmFsDialog.h"
#include "tests/app/ReachableControls.h"
#include "tests/app/StartFolderFixture.h"
#include "tests/support/DeskChild.h"

namespace {

constexpr int kDeskMs = 60000;  // a busy desk may take seconds to frame and place a window

class SmallScreen : public StartFolderIn<::testing::TestWithParam<platform::UiLanguage>> {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "runs on the virtual desks that SmallScreenDesk.* starts";
        StartFolderIn::SetUp();
        modAddLib::SetPortLister([](const QString&) { return QStringList(); });
        ProgramEnd::setEndHandler([](int) {});
        platform::InstanceLock::setInstanceLockPathForTesting(QDir(dir.path()).filePath("zd4410.instance"));
    }
    void TearDown() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
        platform::InstanceLock::setInstanceLockPathForTesting(QString());
        ProgramEnd::setEndHandler({});
        modAddLib::SetPortLister({});
        StartFolderIn::TearDown();
    }
    platform::UiLanguage startLanguage() const override { return GetParam(); }

    platform::ScriptedDialogs dialogs;
};

using reach::reachable;
using reach::unreachable;

TEST_P(SmallScreen, DISABLED_EveryControlIsOnTheScreenOrScrolls) {
    // Saved on a 1600x1200 screen.
    modMain::ExecuteCount = 5;
    modMain::MainWindowWidth = 1280 * 15;
    modMain::MainWindowHeight = 960 * 15;
    modMain::SaveSettings();
    modMain::ClearSettingsValues();
    modMain::ProgramFolder = dir.path();

    auto window = std::make_unique<frmMain>();
    window->Show();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // Framed by the window manager, and the size settled on its frame.
    ASSERT_TRUE(testsupport::VirtualDesk::waitFor(
        [&] {
            return window->frameGeometry().size() != window->size() && area.contains(window->frameGeometry());
        },
        kDeskMs))
        << "the window's frame " << window->frameGeometry().x() << "," << window->frameGeometry().y() << " "
        << window->frameGeometry().width() << "x" << window->frameGeometry().height() << " on an area of "
        << area.width() << "x" << area.height();

    const QString shots = qEnvironmentVariable("ZD_DESK_SHOTS");
    // Every page, the Data View (which opens on a log) included.
    for (int page = 0; page < 6; ++page) {
        SCOPED_TRACE(page);
        window->ShowFrame(page);
        QApplication::processEvents();
        EXPECT_TRUE(window->fraMenu(page)->isVisible());
        EXPECT_EQ(unreachable(*window, area), QStringList());
        if (!shots.isEmpty()) {
            QDir().mkpath(shots);
            QGuiApplication::primaryScreen()->grabWindow(0).save(
                QStringLiteral("%1/%2x%3-%4-page%5.png")
                    .arg(shots)
                    .arg(area.width())
                    .arg(area.height())
                    .arg(GetParam() == platform::UiLanguage::Japanese ? "ja" : "en")
                    .arg(page));
        }
    }
    EXPECT_TRUE(area.contains(window->frameGeometry()));
    window->hide();
}

// Every control of the Detail Settings dialog (the lower station rows, Export and Import csv, OK,
// Cancel) lies on the screen's available area or in the part of the dialog that scrolls.
TEST_P(SmallScreen, DISABLED_DetailSettingsIsOnTheScreenOrScrolls) {
    modMain::ProgramFolder = dir.path();
    auto window = std::make_unique<frmMain>();
    window->Show();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_TRUE(testsupport::VirtualDesk::waitFor(
        [&] { return window->frameGeometry().size() != window->size(); }, kDeskMs));
    clsInstrument instrument;
    frmFsDialog dialog(window.get());
    dialog.setInstrument(&instrument);
    dialog.open();
    // Framed by the window manager, and placed again on its frame.
    EXPECT_TRUE(testsupport::VirtualDesk::waitFor(
        [&] {
            return dialog.isVisible() && dialog.frameGeometry().size() != dialog.size() &&
                   area.contains(dialog.frameGeometry());
        },
        kDeskMs))
        << "the dialog's frame " << dialog.frameGeometry().x() << "," << dialog.frameGeometry().y() << " "
        << dialog.frameGeometry().width() << "x" << dialog.frameGeometry().height() << " on an area of "
        << area.width() << "x" << area.height();
    EXPECT_EQ(unreachable(dialog, area), QStringList());
    for (QWidget* w :
         {static_cast<QWidget*>(dialog.vfgStation), static_cast<QWidget*>(dialog.cmdStationExport),
          static_cast<QWidget*>(dialog.cmdStationImport), static_cast<QWidget*>(dialog.cmdOK),
          static_cast<QWidget*>(dialog.cmdCancel)}) {
        EXPECT_TRUE(w->isVisible()) << w->objectName().toStdString();
        EXPECT_TRUE(reachable(*w, area)) << w->objectName().toStdString();
    }
    const QString shots = qEnvironmentVariable("ZD_DESK_SHOTS");
    if (!shots.isEmpty()) {
        QDir().mkpath(shots);
        testsupport::VirtualDesk::waitFor([] { return false; }, 1000);  // painted on the screen
        QGuiApplication::primaryScreen()->grabWindow(0).save(
            QStringLiteral("%1/%2x%3-%4-detail.png")
                .arg(shots)
                .arg(area.width())
                .arg(area.height())
                .arg(GetParam() == platform::UiLanguage::Japanese ? "ja" : "en"));
    }
    // The last station row shows once the grid is scrolled to it.
    dialog.vfgStation->scrollTo(dialog.vfgStation->model()->index(127, 1));
    QApplication::processEvents();
    EXPECT_TRUE(dialog.vfgStation->viewport()->rect().intersects(
        dialog.vfgStation->visualRect(dialog.vfgStation->model()->index(127, 1))));
    dialog.hide();
    window->hide();
}

INSTANTIATE_TEST_SUITE_P(Languages, SmallScreen,
                         ::testing::Values(platform::UiLanguage::English, platform::UiLanguage::Japanese));

TEST(SmallScreenDesk, OnAnEightHundredBySixHundredScreen) {
    SKIP_WITHOUT_A_DESK();
    testsupport::runChildOnADesk(QStringLiteral("Languages/SmallScreen.DISABLED_*"), 240000, 4,
                                 QSize(800, 600));
}

TEST(SmallScreenDesk, AtAScaleOfTwoOnNineteenTwentyByTenEighty) {
    SKIP_WITHOUT_A_DESK();
    testsupport::runChildOnADesk(QStringLiteral("Languages/SmallScreen.DISABLED_*"), 240000, 4,
                                 QSize(1920, 1080), reach::scaledByTwo());
}

TEST(SmallScreenDesk, AtAScaleOfTwoOnTwelveEightyBySevenTwenty) {
    SKIP_WITHOUT_A_DESK();
    testsupport::runChildOnADesk(QStringLiteral("Languages/SmallScreen.DISABLED_*"), 240000, 4,
                                 QSize(1280, 720), reach::scaledByTwo());
}

}  // namespace
