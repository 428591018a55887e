// The automatic mode with data removal can be left: the demo instrument, on a pseudo-terminal
// through the real serial port, is downloaded, erased and switched off by the real main window,
// and switched on again a few seconds later, as a person would. Between two runs "Exit" answered
// Yes ends the program with no further run, and "Automatic Download" can be unticked; after a run
// the information log shows its newest line. A window the user asks for while a run reads the
// memory does not open above the run, one open when the instrument comes back holds the run until
// it closes, and the wait for the next instrument after the program's own power-off reads as normal.
#include <QApplication>
#include <QMessageBox>
#include <QScrollBar>
#include <QTest>
#include <QTextCursor>

#include "core/modMain.h"
#include "device/progress/frmUpload.h"
#include "platform/widgets/RichLog.h"
#include "records/LogType.h"
#include "tests/download/AutomaticModeFixture.h"
#include "view/DataViewPage.h"

namespace {

// A person's pause: the instrument stays off past the program's first round of connect attempts
// after it opened the port again (5 s closed, then three attempts 1.2 s apart).
constexpr int kOffMs = 8000;

// Answers every question from the script once `ready` holds, the event loop running meanwhile (as
// it runs while a message box is open).
class WaitingDialogs final : public platform::Dialogs {
public:
    WaitingDialogs() { platform::setDialogs(this); }
    ~WaitingDialogs() override { platform::setDialogs(nullptr); }

    int msgBox(const QString& prompt, int, const QString&) override {
        prompts << prompt;
        QElapsedTimer clock;
        clock.start();
        while (ready && !ready() && clock.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        return platform::vbYes;
    }
    QString openFileName(const QString&, const QString&, const QString&, int*) override { return {}; }
    QString saveFileName(const QString&, const QString&, const QString&, int*) override { return {}; }
    bool chooseFont(QFont*) override { return false; }
    bool chooseColor(QColor*) override { return false; }

    std::function<bool()> ready;
    QStringList prompts;
};

class AutomaticModeLeave : public AutomaticModeFixture {
protected:
    void SetUp() override {
        AutomaticModeFixture::SetUp();
        setUpAutomaticMode(kOffMs);
    }

    // The main window up on the terminal: the instrument answers and the first automatic run starts.
    bool startWindow() { return AutomaticModeFixture::startWindow() && !modMain::AutoTerminate; }

    QCheckBox* autoBox() { return window->downloadPage()->chkAutoLoad[0]; }

    bool newestLineShown() {
        const platform::RichLog& log = *window->downloadPage()->rtbLog;
        QTextCursor end(log.document());
        end.movePosition(QTextCursor::End);
        return log.viewport()->rect().contains(log.cursorRect(end));
    }
    QString infoText() const { return window->downloadPage()->rtbLog->logText(); }
};

// "End ?" is asked between two runs; the instrument is switched on again and answers while the
// question is open (the real message box), and Yes is pressed then: the program ends, and no
// further run starts.
TEST_F(AutomaticModeLeave, EndAnsweredYesWhileTheInstrumentComesBackEndsTheProgram) {
    ASSERT_TRUE(startWindow());
    ASSERT_TRUE(runOver(1)) << infoText().toStdString();
    ASSERT_TRUE(betweenRuns());
    platform::setDialogs(nullptr);  // the real message box

    bool asked = false, answered = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || answered) return;
        asked = box->text() == modMain::LoadResText(5373);
        if (asked && window->uclLM7726().Connected()) {  // the instrument is back
            answered = true;
            box->button(QMessageBox::Yes)->click();
        }
    });
    poll.start();
    bool closed = false;
    QTimer::singleShot(0, [&] { closed = window->close(); });  // "Exit", as its click does
    ASSERT_TRUE(waitFor([&] { return answered && !window->isVisible(); }, 60000))
        << "asked " << asked << ", answered " << answered << "\n"
        << infoText().toStdString();
    poll.stop();
    EXPECT_TRUE(closed);
    EXPECT_FALSE(window->uclLM7726().PortOpen());
    // No run started, now or later.
    waitFor([] { return false; }, 3000);
    EXPECT_EQ(runs(), 1);
    EXPECT_FALSE(window->downloadControl()->SequenceRunning());
    EXPECT_FALSE(infoText().contains(modMain::LoadResText(5401).trimmed())) << infoText().toStdString();
}

// Between two runs the user unticks "Automatic Download" (answering its question while the
// instrument comes back): the instrument is then met in the manual mode, and no run starts. After
// the run the log shows its newest line, the run's result.
TEST_F(AutomaticModeLeave, AutomaticDownloadCanBeUntickedBetweenTwoRuns) {
    ASSERT_TRUE(startWindow());
    ASSERT_TRUE(runOver(1)) << infoText().toStdString();
    QCoreApplication::processEvents();
    EXPECT_TRUE(infoText().trimmed().endsWith(modMain::LoadResText(5410).trimmed()))
        << infoText().toStdString();
    EXPECT_TRUE(newestLineShown());

    ASSERT_TRUE(betweenRuns());
    WaitingDialogs dialogs;
    dialogs.ready = [&] { return window->uclLM7726().Connected(); };
    autoBox()->click();  // the user unticks it; the question opens from the event loop
    ASSERT_TRUE(waitFor([&] { return !dialogs.prompts.isEmpty(); }));
    EXPECT_EQ(dialogs.prompts, QStringList{modMain::LoadResText(5305)});
    EXPECT_FALSE(autoBox()->isChecked());
    EXPECT_FALSE(modMain::AutoLoad || modMain::AutoRemoveData);
    // The instrument that came back is connected in the manual mode.
    ASSERT_TRUE(waitFor([&] { return window->downloadPage()->cmdDown[0]->isEnabled(); }));
    waitFor([] { return false; }, 2000);
    EXPECT_EQ(runs(), 1);
    EXPECT_FALSE(poweredOff());
    EXPECT_TRUE(
        infoText().trimmed().endsWith(modMain::LoadResText(5432, modMain::InstrumentIdText).trimmed()))
        << infoText().toStdString();
    EXPECT_TRUE(newestLineShown());
}

// The demo's pause: the instrument switched off by a run comes back 20 s later.
constexpr int kAwayMs = 20000;

// Notes and closes every window with an event loop of its own that opens: left open, it would
// hold the run below it.
class ModalWatch {
public:
    ModalWatch() {
        m_poll.setInterval(20);
        QObject::connect(&m_poll, &QTimer::timeout, [this] {
            auto* w = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!w) return;
            opened << QString::fromLatin1(w->metaObject()->className());
            w->reject();
        });
        m_poll.start();
    }
    QStringList opened;

private:
    QTimer m_poll;
};

// While the second run reads the memory, the user on the Data View clicks a warning of an interval
// trend (the alarm-trend window), "Print" (the printer chooser) and "Export" (the save dialog), the
// real windows each time: none opens above the run, each refusal is in the information log, and the
// run goes on to its erase and power-off. While the instrument is then away for 20 s, nothing says
// "No Response".
TEST_F(AutomaticModeLeave, NoWindowOpensAboveARunAndTheWaitAfterItsPowerOffReadsAsNormal) {
    const QByteArray image = pty.withSimulator([](zdsim::InstrumentSimulator& s) {
        s.setPowerOnAfter(kAwayMs);
        return s.image();
    });
    ASSERT_TRUE(startWindow());
    QStringList alarmMessages;
    QObject::connect(&window->uclLM7726(), &uclLmif::AlarmMessage,
                     [&](const QString& text) { alarmMessages << text; });
    ASSERT_TRUE(runOver(1)) << infoText().toStdString();
    ASSERT_TRUE(betweenRuns());
    // The next run reads the same logs again: a memory read long enough to click into.
    pty.withSimulator([&](zdsim::InstrumentSimulator& s) {
        s.setImage(image);
        s.clearLog();
    });
    const qint64 seqNo = sewer();
    ASSERT_GT(seqNo, 0);
    auto viewSewer = [&] { view(records::kTypeInterval, seqNo); };
    viewSewer();
    const int warning = warningRow();
    ASSERT_GT(warning, 0);
    platform::setDialogs(nullptr);  // the real save dialog

    ModalWatch watch;
    const QString refused = modMain::LoadResText(5811).trimmed();
    struct Try {
        const char* what;
        std::function<bool()> click;  // true when it saw its window open
        bool opened = false;
        bool told = false;
    };
    auto press = [&](int button) {
        window->dataViewPage()->cmdBrowse[size_t(button)]->click();
        return false;
    };
    std::vector<Try> tries = {
        {"the alarm-trend window", [&] { return clickCell(warning, 2).opened; }},
        {"the printer chooser", [&] { return press(0); }},
        {"the save dialog", [&] { return press(2); }},
    };
    bool tried = false;
    int blocksAtTry = 0;
    QTimer duringRead;
    duringRead.setInterval(20);
    QObject::connect(&duringRead, &QTimer::timeout, [&] {
        if (tried || modMain::RunState != 1) return;
        blocksAtTry =
            pty.withSimulator([](zdsim::InstrumentSimulator& s) { return int(s.blockRequests().size()); });
        if (blocksAtTry == 0) return;
        tried = true;
        for (Try& t : tries) {
            viewSewer();  // on the Data View for each try
            const qsizetype before = infoText().count(refused);
            const qsizetype windowsBefore = watch.opened.size();
            t.opened = t.click() || watch.opened.size() != windowsBefore;
            t.told = infoText().count(refused) == before + 1;
        }
    });
    duringRead.start();
    ASSERT_TRUE(runOver(2)) << infoText().toStdString();
    duringRead.stop();
    ASSERT_TRUE(tried) << "the run read the memory";
    for (const Try& t : tries) {
        SCOPED_TRACE(t.what);
        EXPECT_FALSE(t.opened);
        EXPECT_TRUE(t.told);
    }
    EXPECT_TRUE(watch.opened.isEmpty()) << watch.opened.join(QLatin1Char(' ')).toStdString();
    // The read went on past the clicks, to its erase.
    EXPECT_GT(pty.withSimulator([](zdsim::InstrumentSimulator& s) { return int(s.blockRequests().size()); }),
              blocksAtTry);
    EXPECT_TRUE(infoText().contains(modMain::LoadResText(5410).trimmed())) << infoText().toStdString();

    // The instrument is away for its 20 s; the log says nothing of a fault meanwhile.
    const QString noResponse = modMain::LoadResText(5405).trimmed();
    bool faultShown = false;
    QTimer whileAway;
    whileAway.setInterval(100);
    QObject::connect(&whileAway, &QTimer::timeout, [&] {
        if (!window->uclLM7726().Connected() && infoText().contains(noResponse)) faultShown = true;
    });
    whileAway.start();
    ASSERT_TRUE(waitFor([&] { return window->uclLM7726().Connected() || runs() == 3; }, 60000));
    whileAway.stop();
    EXPECT_FALSE(faultShown) << infoText().toStdString();
    EXPECT_FALSE(alarmMessages.join('\n').contains(noResponse)) << alarmMessages.join('\n').toStdString();
    EXPECT_TRUE(runOver(3)) << infoText().toStdString();
}

// The alarm-trend window is open when the instrument comes back: no run starts under it, the
// instrument is only connected. Once the window is closed the run starts, and the progress window's
// Cancel, clicked through the window system's input, cancels it: nothing is erased.
TEST_F(AutomaticModeLeave, ARunWaitsForAnOpenWindowAndItsCancelStaysInReach) {
    pty.withSimulator([](zdsim::InstrumentSimulator& s) { s.setPowerOnAfter(kAwayMs); });
    ASSERT_TRUE(startWindow());
    ASSERT_TRUE(runOver(1)) << infoText().toStdString();
    ASSERT_TRUE(betweenRuns());
    ASSERT_GT(sewer(), 0);
    view(records::kTypeInterval, sewer());
    const int warning = warningRow();
    ASSERT_GT(warning, 0);

    bool connected = false, ranUnderTheWindow = false;
    const Drill d = clickCell(warning, 2, [&](frmIntermittence&) {
        connected = waitFor(
            [&] {
                ranUnderTheWindow = ranUnderTheWindow || running();
                return window->uclLM7726().Connected();
            },
            60000);
        waitFor(
            [&] {
                ranUnderTheWindow = ranUnderTheWindow || running();
                return false;
            },
            2000);
    });
    EXPECT_TRUE(d.opened);
    EXPECT_TRUE(connected);
    EXPECT_FALSE(ranUnderTheWindow);
    EXPECT_EQ(runs(), 1);

    frmUpload& upload = window->downloadControl()->Upload();
    bool clicked = false;
    QTimer duringRun;
    duringRun.setInterval(20);
    QObject::connect(&duringRun, &QTimer::timeout, [&] {
        if (clicked || !upload.isVisible() || !upload.windowHandle() || upload.cmdUpload->isHidden()) return;
        clicked = true;
        const QPoint at = upload.cmdUpload->mapTo(&upload, upload.cmdUpload->rect().center());
        QTest::mouseClick(upload.windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
    });
    duringRun.start();
    const bool over = waitFor(
        [&] { return clicked && poweredOff() && !window->downloadControl()->SequenceRunning(); }, 90000);
    duringRun.stop();
    ASSERT_TRUE(over) << infoText().toStdString();
    EXPECT_TRUE(upload.Canceled());
    EXPECT_EQ(runs(), 1) << "no erase after the cancel";
    EXPECT_TRUE(infoText().contains(modMain::LoadResText(5411).trimmed())) << infoText().toStdString();
}

}  // namespace
