// The automatic mode with data removal can be left: the demo instrument, on a pseudo-terminal
// through the real serial port, is downloaded, erased and switched off by the real main window,
// and switched on again a few seconds later, as a person would. Between two runs "Exit" answered
// Yes ends the program with no further run, and "Automatic Download" can be unticked; after a run
// the information log shows its newest line.
#include <QApplication>
#include <QMessageBox>
#include <QScrollBar>
#include <QTextCursor>

#include "platform/widgets/RichLog.h"
#include "tests/download/DemoInstrumentFixture.h"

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

class AutomaticModeLeave : public DemoInstrumentFixture {
protected:
    void SetUp() override {
        DemoInstrumentFixture::SetUp();
        pty.withSimulator([](zdsim::InstrumentSimulator& s) {
            s.setPowerOnAfter(kOffMs);
            s.setEraseChecks(demoinstrument::kEraseChecks);
        });
        // Automatic download with data removal, no termination; a short erase-check pause.
        QFile ini(dir.filePath(QStringLiteral("ZD4410.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("Auto Load Mode\tTrue\tTrue\tFalse\r\nDelay\t1\r\n");
    }

    // The main window up on the terminal: the instrument answers and the first automatic run starts.
    bool startWindow() {
        if (!pty.start()) return false;
        qputenv(platform::kPortsEnvironment, pty.slavePath().toLocal8Bit());
        window = std::make_unique<frmMain>();
        window->Show();
        return modMain::AutoLoad && modMain::AutoRemoveData && !modMain::AutoTerminate;
    }

    int runs() {
        return pty.withSimulator([](zdsim::InstrumentSimulator& s) { return s.eraseCount(); });
    }
    bool poweredOff() {
        return pty.withSimulator([](zdsim::InstrumentSimulator& s) { return s.poweredOff(); });
    }
    // A run is over: the instrument erased and switched off, the program back at rest.
    bool runOver(int n) {
        return waitFor(
            [&] { return runs() == n && poweredOff() && !window->downloadControl()->SequenceRunning(); },
            90000);
    }
    QCheckBox* autoBox() { return window->downloadPage()->chkAutoLoad[0]; }
    // Between two runs: the automatic-mode boxes are enabled again.
    bool betweenRuns() {
        return waitFor([&] { return autoBox()->isEnabled(); }, 30000);
    }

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
    autoBox()->click();  // the user unticks it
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

}  // namespace
