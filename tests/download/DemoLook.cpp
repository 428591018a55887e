// Pictures of the demo for a look by eye: the real main window at 840 x 600, the smallest it is used
// at, against the demo instrument, on the screen of a display. Run by hand, in the language of the
// system locale:
//   Xvfb :57 -screen 0 840x600x24 &
//   DISPLAY=:57 QT_QPA_PLATFORM=xcb LANG=ja_JP.UTF-8 download_DemoLook --gtest_also_run_disabled_tests
// The pictures of the screen go to $ZD_LOOK_DIR (by default /tmp/demo-look), named after the
// language: the Download, Instrument Information, Data and Set pages, the sewer's property sheet, its
// interval trend as a table (at its warning and where it shows the gas in vol%), summary and graph,
// the alarm-trend window opened from its warning (at the alarm and in vol%), the calibration
// history, the bump tests and the trouble events, and the trend printed to a PDF file with its first
// page as a picture; and a click on the warning while a download reads the memory, refused, and the
// refusals of the automatic download in the status line, until the run is over.
#include <QDir>
#include <QEventLoop>
#include <QRadioButton>
#include <QScreen>

#include "navigator/DataControl.h"
#include "navigator/DataPage.h"
#include "platform/UiLanguage.h"
#include "platform/widgets/KeyedList.h"
#include "platform/widgets/KeyedTree.h"
#include "print/Printers.h"
#include "records/LogType.h"
#include "tests/download/DemoInstrumentFixture.h"
#include "tests/print/PrintTestSupport.h"
#include "tests/support/ProcessWait.h"

namespace {

class DemoLook : public DemoInstrumentFixture {
protected:
    platform::UiLanguage startLanguage() const override { return platform::UiLanguage::System; }

    void SetUp() override {
        DemoInstrumentFixture::SetUp();
        m_folder = qEnvironmentVariable("ZD_LOOK_DIR", QStringLiteral("/tmp/demo-look"));
        QDir().mkpath(m_folder);
        m_language = platform::isJapaneseUi() ? QStringLiteral("ja") : QStringLiteral("en");
    }

    QString picture(const QString& name) const { return m_folder + "/" + m_language + "-" + name; }
    // The whole screen, once the windows have drawn themselves and the clocks have ticked.
    void shoot(const QString& name) const {
        QEventLoop wait;
        QTimer::singleShot(1200, &wait, &QEventLoop::quit);
        wait.exec();
        QGuiApplication::primaryScreen()->grabWindow(0).save(picture(name) + ".png");
    }

    qint64 logOf(int types) const {
        const std::vector<qint64> logs = logsOf({types});
        return logs.empty() ? -1 : logs.back();
    }

private:
    QString m_folder, m_language;
};

TEST_F(DemoLook, DISABLED_TheMainRoadsOfTheDemo) {
    ASSERT_TRUE(connectAndDownload());
    window->move(0, 0);
    window->resize(840, 600);
    shoot("download");
    window->cmdInst_Click(1);
    shoot("instrument-information");
    window->cmdInst_Click(2);
    window->dataPage()->tvwLog->expandAll();
    shoot("data");
    window->cmdInst_Click(4);
    shoot("set");

    const qint64 trend = sewer();
    ASSERT_GT(trend, 0);
    // The Data page as a click on the trend's month and then on the trend shows it.
    window->cmdInst_Click(2);
    platform::KeyedTree& tree = *window->dataPage()->tvwLog;
    const QString month = query(QStringLiteral("SELECT FolderID FROM Log_Head WHERE SeqNo = ?"), {trend})
                              .toText(0, QStringLiteral("FolderID"));
    for (QTreeWidgetItemIterator it(&tree); *it; ++it) {
        if ((*it)->text(0) != modMain::LoadResText(5624) || !(*it)->parent() ||
            (*it)->parent()->text(0) != month)
            continue;
        const QString key = platform::KeyedTree::keyOf(*it);
        tree.selectNode(key);
        window->dataControl()->tvwLog_NodeClick(key);
    }
    const QString log = QString::number(trend) + QStringLiteral(" G");
    window->dataPage()->lvwLog->selectItem(log);
    window->dataControl()->lvwLog_ItemClick(log);
    window->dataPage()->vfgLog->scrollToBottom();  // the gases' rows
    shoot("property-sheet");

    view(records::kTypeInterval, trend);
    DataViewPage& page = *window->dataViewPage();
    const int row = warningRow();
    ASSERT_GT(row, 0);
    page.vfgBrowse->scrollTo(page.vfgBrowse->model()->index(row, 2), QAbstractItemView::PositionAtCenter);
    shoot("interval-table");
    const int volRow = firstRow(*page.vfgBrowse, QStringLiteral(" vol%"));
    ASSERT_GT(volRow, 0);
    page.vfgBrowse->scrollTo(page.vfgBrowse->model()->index(volRow, 2), QAbstractItemView::PositionAtCenter);
    shoot("interval-table-vol");
    page.cmdBrowse[3]->click();  // the summary
    shoot("interval-summary");
    page.vfgSummary->scrollToBottom();  // the gases' rows
    shoot("interval-summary-gases");
    page.cmdBrowse[3]->click();
    page.chkBrowse[5]->setChecked(true);  // the events' marks
    page.optBrowse[1]->setChecked(true);
    shoot("interval-graph");

    page.optBrowse[0]->setChecked(true);
    const Drill drill = clickCell(warningRow(), 2, [this](frmIntermittence& w) {
        shoot("drilldown-table");
        const int vol = firstRow(*w.vfgBrowse, QStringLiteral(" vol%"));
        if (vol > 0)
            w.vfgBrowse->scrollTo(w.vfgBrowse->model()->index(vol, 2), QAbstractItemView::PositionAtCenter);
        shoot("drilldown-table-vol");
        w.optBrowse[1]->setChecked(true);
        shoot("drilldown-graph");
    });
    EXPECT_TRUE(drill.opened);

    // The logs kept per instrument, as tables.
    for (const auto& [types, name] : {std::pair{records::kTypeHistory, "calibration-history"},
                                      std::pair{records::kTypeBump, "bump-tests"},
                                      std::pair{records::kTypeTroubleEvents, "trouble-events"}}) {
        const qint64 log = logOf(types);
        ASSERT_GT(log, 0) << name;
        view(types, log);
        shoot(name);
    }
    view(records::kTypeInterval, trend);

    // The graph printed to a PDF file, its first page as a picture.
    page.optBrowse[1]->setChecked(true);
    Printers::SetInstalledForTesting(QStringList{});
    dialogs.fileAnswers.push_back(picture("printed-graph.pdf"));
    printtest::answerChooser([](frmSetPrinter& c) { c.cmdOk->click(); });
    page.cmdBrowse[0]->click();
    Printers::SetInstalledForTesting(std::nullopt);
    EXPECT_TRUE(testsupport::runTied(QStringLiteral("pdftoppm"),
                                     {"-r", "80", "-png", "-f", "1", "-singlefile",
                                      picture("printed-graph.pdf"), picture("printed-graph")})
                    .ok);
}

// While "Complete Download" reads the memory, the user clicks the sewer's warning on the Data View:
// the alarm-trend window does not open above the run; the user stays on the Data View, and the
// status line says why until the run is over (the last picture, as it ends).
TEST_F(DemoLook, DISABLED_AWindowAskedForDuringADownload) {
    ASSERT_TRUE(connectAndDownload());
    window->move(0, 0);
    window->resize(840, 600);
    const qint64 trend = sewer();
    ASSERT_GT(trend, 0);
    view(records::kTypeInterval, trend);
    const int row = warningRow();
    ASSERT_GT(row, 0);
    pty.withSimulator([](zdsim::InstrumentSimulator& s) { s.clearLog(); });
    bool clicked = false;
    QTimer duringRead;
    duringRead.setInterval(20);
    QObject::connect(&duringRead, &QTimer::timeout, [&] {
        if (clicked || modMain::RunState != 1) return;
        if (pty.withSimulator([](zdsim::InstrumentSimulator& s) { return s.blockRequests().size(); }) == 0)
            return;
        clicked = true;
        EXPECT_FALSE(clickCell(row, 2).opened);
        shoot("window-refused");
    });
    duringRead.start();
    const QMetaObject::Connection ending =
        QObject::connect(window->downloadControl(), &DownloadControl::sequenceFinished, [&] {
            if (clicked) shoot("window-refused-run-ends");
        });
    window->downloadControl()->cmdDown_Click(0);
    QObject::disconnect(ending);
    EXPECT_TRUE(clicked);

    // A download that starts while the alarm-trend window is open (as the automatic download starts
    // when an instrument comes back): the progress window comes above it, its Cancel in reach.
    bool shot = false;
    view(records::kTypeInterval, trend);
    QTimer whileOpen;
    whileOpen.setInterval(20);
    QObject::connect(&whileOpen, &QTimer::timeout, [&] {
        if (shot || modMain::RunState != 1) return;
        shot = true;
        shoot("progress-above-window");
    });
    whileOpen.start();
    EXPECT_TRUE(clickCell(warningRow(), 2, [&](frmIntermittence&) {
                    window->downloadControl()->cmdDown_Click(0);
                }).opened);
    EXPECT_TRUE(shot);
}

// The automatic mode with data removal: during the second run's memory read the user clicks the
// sewer's warning on the Data View (refused where the user looks), then presses "Exit" in the wait
// before the erase, a step without Cancel (refused, the longest line the status line holds). The
// refusal stays through the power-off reset, which empties the information log and shows the
// Download page, until the run is over; then the status line is clear.
TEST_F(DemoLook, DISABLED_RefusalsDuringTheAutomaticDownload) {
    QFile ini(dir.filePath(QStringLiteral("ZD4410.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("Auto Load Mode\tTrue\tTrue\tFalse\r\nDelay\t1\r\n");
    ini.close();
    const QByteArray image = pty.withSimulator([](zdsim::InstrumentSimulator& s) {
        s.setPowerOnAfter(8000);
        s.setEraseChecks(demoinstrument::kEraseChecks);
        return s.image();
    });
    auto erases = [&] {
        return pty.withSimulator([](zdsim::InstrumentSimulator& s) { return s.eraseCount(); });
    };
    auto blocks = [&] {
        return pty.withSimulator([](zdsim::InstrumentSimulator& s) { return int(s.blockRequests().size()); });
    };
    auto running = [&] { return window->downloadControl()->SequenceRunning(); };
    ASSERT_TRUE(pty.start());
    qputenv(platform::kPortsEnvironment, pty.slavePath().toLocal8Bit());
    window = std::make_unique<frmMain>();
    window->Show();
    window->move(0, 0);
    window->resize(840, 600);
    ASSERT_TRUE(waitFor([&] { return erases() == 1 && !running(); }, 90000));
    ASSERT_TRUE(waitFor([&] { return window->downloadPage()->chkAutoLoad[0]->isEnabled(); }, 30000));
    pty.withSimulator([&](zdsim::InstrumentSimulator& s) {
        s.setImage(image);
        s.clearLog();
    });
    const qint64 trend = sewer();
    ASSERT_GT(trend, 0);
    view(records::kTypeInterval, trend);
    const int row = warningRow();
    ASSERT_GT(row, 0);

    bool clicked = false, exited = false;
    QTimer during;
    during.setInterval(20);
    QObject::connect(&during, &QTimer::timeout, [&] {
        if (!clicked && modMain::RunState == 1 && blocks() > 0) {
            clicked = true;
            EXPECT_FALSE(clickCell(row, 2).opened);
            shoot("auto-window-refused");
        } else if (clicked && !exited && modMain::RunState == 0 && running() &&
                   !window->downloadControl()->Upload().isVisible()) {
            exited = true;
            EXPECT_FALSE(window->close());
            shoot("auto-exit-refused");
        }
    });
    during.start();
    const QMetaObject::Connection ending =
        QObject::connect(window->downloadControl(), &DownloadControl::sequenceFinished, [&] {
            if (clicked) shoot("auto-run-ends");
        });
    ASSERT_TRUE(waitFor([&] { return erases() == 2 && !running(); }, 90000));
    during.stop();
    QObject::disconnect(ending);
    EXPECT_TRUE(exited);
    shoot("auto-run-over");
}

}  // namespace
