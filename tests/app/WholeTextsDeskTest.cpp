// The Last Calibration page read as a person reads it, in the real window at the size it first
// opens with on a desk (a virtual X display with a window manager): every date and every other text
// of its three views shows whole, with 3 and with 1,000 instruments, in English and in Japanese, on
// an 800x600 screen, on 1280x1024, and at a scale of 2 on 1280x720. A text whole is its advance in
// the grid's font within the width its column is given, less the cell's margins
// (tests/support/WholeCells.h). Where the texts need more than the window is wide, the grid scrolls
// sideways. Pictures of each view go to $ZD_DESK_SHOTS when it is set; ZD_DESK_DARK=1 shows them
// under a dark palette.
#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>

#include <memory>

#include "app/ProgramEnd.h"
#include "app/frmMain.h"
#include "core/clsInstrument.h"
#include "core/modMain.h"
#include "core/modMainSettings.h"
#include "device/modAddLib.h"
#include "platform/Database.h"
#include "platform/InstanceLock.h"
#include "platform/OleDate.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/widgets/ScriptedDialogs.h"
#include "tests/app/ReachableControls.h"
#include "tests/app/StartFolderFixture.h"
#include "tests/support/DarkPalette.h"
#include "tests/support/DeskChild.h"
#include "tests/support/WholeCells.h"

namespace {

constexpr int kDeskMs = 60000;  // a busy desk may take seconds to frame and place a window

const platform::OleDate kNow = platform::makeDate(2026, 12, 18, 12, 0, 0);

struct Instrument {
    QString serial, user, station;
    double calAgo[5];  // days before now; a negative day lies after now
    bool fitted[5];
};

// An instrument's row as the download stores it, dates with their times of day.
void store(const Instrument& in, double writtenAgo) {
    clsInstrument ins;
    ins.setSerialNo(in.serial);
    ins.setUserID(in.user);
    ins.setStationID(in.station);
    ins.setCalLimit(180);
    const char* names[5] = {"CH4", "O2", "H2S", "CO", "HCN"};
    for (int g = 0; g < 5; ++g) {
        ins.setGasName(g, in.fitted[g] ? QString::fromLatin1(names[g]) : QString());
        ins.setGasPoint(g, 1);
        ins.setGasEnabled(g, in.fitted[g]);
        ins.setCalibDate(g, kNow - in.calAgo[g]);
        ins.setCalibBefore(g, 1000.5f + float(g));
        ins.setCalibAfter(g, 50.0f);
        ins.setAutoCalib(g, 50.0f);
    }
    platform::setNowForTesting(kNow - writtenAgo);
    ins.HistoryUpdate();
    platform::setNowForTesting(kNow);
}

// Each row stored so far again `times` times under a serial number of its own, downloaded a minute
// earlier each time: one statement, as a thousand downloads would leave the table.
void storeCopies(int times) {
    platform::Database db = platform::Database::open(modMain::DatabasePath);
    const platform::RecordSet info = db.query(QStringLiteral("PRAGMA table_info(cLatestHist)"));
    QStringList columns, values;
    for (int r = 0; r < info.rowCount(); ++r) {
        const QString name = info.toText(r, QStringLiteral("name"));
        if (name == QLatin1String("SeqNo")) continue;
        columns << name;
        if (name == QLatin1String("SerialNo"))
            values << QStringLiteral("printf('%s-%04d', SerialNo, n.i)");
        else if (name == QLatin1String("WriteDates"))
            values << QStringLiteral("datetime(WriteDates, printf('-%d minutes', n.i))");
        else
            values << name;
    }
    db.execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                              "INSERT INTO cLatestHist (%1) SELECT %2 FROM cLatestHist, n")
                   .arg(columns.join(QLatin1Char(',')), values.join(QLatin1Char(','))),
               {times});
}

class WholeTexts : public StartFolderIn<::testing::TestWithParam<platform::UiLanguage>> {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "runs on the virtual desks that WholeTextsDesk.* starts";
        StartFolderIn::SetUp();
        modAddLib::SetPortLister([](const QString&) { return QStringList(); });
        ProgramEnd::setEndHandler([](int) {});
        platform::InstanceLock::setInstanceLockPathForTesting(QDir(dir.path()).filePath("zd4410.instance"));
        if (qEnvironmentVariableIsSet("ZD_DESK_DARK")) testsupport::useDarkPalette();
    }
    void TearDown() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
        platform::setNowForTesting(-1);
        platform::InstanceLock::setInstanceLockPathForTesting(QString());
        ProgramEnd::setEndHandler({});
        modAddLib::SetPortLister({});
        StartFolderIn::TearDown();
    }
    platform::UiLanguage startLanguage() const override { return GetParam(); }
    bool japanese() const { return GetParam() == platform::UiLanguage::Japanese; }

    // Three instruments, newest first: one overdue on H2S, one due now on a reset clock with its
    // names as wide as they can be, one not due, and one whose gases 3 and 4 are not fitted.
    void storeInstruments() {
        const QString wideUser =
            japanese() ? QStringLiteral("ガス保安係第八班") : QStringLiteral("WWWWWWWWWWWWWWWW");
        const QString wideStation =
            japanese() ? QStringLiteral("第二工場東棟北") : QStringLiteral("MMMMMMMMMMMMMMMM");
        const double resetClock = kNow - platform::makeDate(2000, 1, 1, 8, 30, 0);
        store({QStringLiteral("ZD4410-0000000000088"),
               QStringLiteral("ANN"),
               QStringLiteral("ST-1"),
               {0.4, 10.6, 200.2, 0.9, 0},
               {true, true, true, true, false}},
              1);
        store({QString(),
               wideUser,
               wideStation,
               {resetClock, 3.3, 1.7, 2.2, 4.1},
               {true, true, true, true, true}},
              2);
        store({QStringLiteral("SN-C"),
               QString(),
               QString(),
               {20.7, 20.7, 0, 0, 0},
               {true, true, false, false, false}},
              3);
    }

    // Every text of every view of the page, read against its column's width; the date cells among
    // them counted. Each view's picture goes to $ZD_DESK_SHOTS.
    void readEveryView(frmMain& window, const QString& tag) {
        platform::FlexGrid* grid = window.findChild<platform::FlexGrid*>(QStringLiteral("vfgHistory"));
        ASSERT_NE(grid, nullptr);
        static const QRegularExpression date(QStringLiteral("^\\d{4}/\\d{2}/\\d{2}"));
        int dates = 0;
        for (int view : {0, 1, 2}) {
            SCOPED_TRACE(view);
            auto* option = window.findChild<QRadioButton*>(QStringLiteral("optHistory(%1)").arg(view));
            ASSERT_NE(option, nullptr);
            option->click();
            QApplication::processEvents();
            ASSERT_TRUE(grid->isVisible());
            ASSERT_GT(grid->rows(), 1);
            const testsupport::CellsRead read = testsupport::readCells(*grid);
            EXPECT_GT(read.read, grid->rows());
            EXPECT_EQ(read.cut, QStringList()) << read.cut.size() << " of " << read.read << " texts cut";
            for (int r = 0; r < grid->rows(); ++r)
                for (int c = 0; c < grid->cols(); ++c)
                    if (!grid->colHidden(c) && date.match(grid->textMatrix(r, c)).hasMatch()) ++dates;
            // Where the texts need more than the grid's width, it scrolls sideways to the last column.
            const int lastRight =
                grid->columnViewportPosition(grid->cols() - 1) + grid->columnWidth(grid->cols() - 1);
            if (lastRight > grid->viewport()->width()) EXPECT_GE(grid->horizontalScrollBar()->maximum(), 1);
            shoot(QStringLiteral("%1-view%2").arg(tag).arg(view));
        }
        EXPECT_GT(dates, 0);
    }

    void shoot(const QString& what) const {
        const QString shots = qEnvironmentVariable("ZD_DESK_SHOTS");
        if (shots.isEmpty()) return;
        QDir().mkpath(shots);
        testsupport::VirtualDesk::waitFor([] { return false; }, 300);  // painted on the screen
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        QGuiApplication::primaryScreen()->grabWindow(0).save(
            QStringLiteral("%1/%2x%3-%4%5-%6.png")
                .arg(shots)
                .arg(area.width())
                .arg(area.height())
                .arg(japanese() ? "ja" : "en")
                .arg(qEnvironmentVariableIsSet("ZD_DESK_DARK") ? "-dark" : "")
                .arg(what));
    }

    platform::ScriptedDialogs dialogs;
};

TEST_P(WholeTexts, DISABLED_EveryTextOfTheLastCalibrationPageShowsWhole) {
    modMain::ProgramFolder = dir.path();
    modMain::LimitDays = 5;
    platform::setNowForTesting(kNow);
    auto window = std::make_unique<frmMain>();
    window->Show();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_TRUE(testsupport::VirtualDesk::waitFor(
        [&] {
            return window->frameGeometry().size() != window->size() && area.contains(window->frameGeometry());
        },
        kDeskMs));
    storeInstruments();
    window->cmdInst[3]->click();
    readEveryView(*window, QStringLiteral("3"));

    storeCopies(333);
    window->cmdInst[3]->click();
    readEveryView(*window, QStringLiteral("1002"));
    EXPECT_TRUE(dialogs.prompts.isEmpty());
    window->hide();
}

INSTANTIATE_TEST_SUITE_P(Languages, WholeTexts,
                         ::testing::Values(platform::UiLanguage::English, platform::UiLanguage::Japanese));

TEST(WholeTextsDesk, OnAnEightHundredBySixHundredScreen) {
    SKIP_WITHOUT_A_DESK();
    testsupport::runChildOnADesk(QStringLiteral("Languages/WholeTexts.DISABLED_*"), 240000, 2,
                                 QSize(800, 600));
}

TEST(WholeTextsDesk, OnTwelveEightyByTenTwentyFour) {
    SKIP_WITHOUT_A_DESK();
    testsupport::runChildOnADesk(QStringLiteral("Languages/WholeTexts.DISABLED_*"), 240000, 2,
                                 QSize(1280, 1024));
}

TEST(WholeTextsDesk, AtAScaleOfTwoOnTwelveEightyBySevenTwenty) {
    SKIP_WITHOUT_A_DESK();
    testsupport::runChildOnADesk(QStringLiteral("Languages/WholeTexts.DISABLED_*"), 240000, 2,
                                 QSize(1280, 720), reach::scaledByTwo());
}

}  // namespace
