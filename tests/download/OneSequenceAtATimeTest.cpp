// One instrument sequence at a time on the link, and every refusal seen: the demo instrument on a
// pseudo-terminal through the real serial port, the real main window. While the Set page's
// "Update" writes, no download command, no automatic-mode question and no clock write starts; a
// window asked for on the Data View during an automatic run is refused there, the user stays on
// the page, and the status line says so until the run is over; "Exit" after the run's Cancel is
// taken, and "End ?" is asked once the run has switched the instrument off.
#include <QApplication>
#include <QStatusBar>

#include "core/clsInstrument.h"
#include "core/modMain.h"
#include "device/progress/frmUpload.h"
#include "platform/widgets/RichLog.h"
#include "records/LogType.h"
#include "settings/SetControl.h"
#include "tests/download/AutomaticModeFixture.h"
#include "view/DataViewPage.h"

namespace {

class OneSequenceAtATime : public AutomaticModeFixture {
protected:
    QString infoText() const { return window->downloadPage()->rtbLog->logText(); }
    QString statusLine() const { return window->sbrMain->currentMessage(); }
    QString text(int number) const { return modMain::LoadResText(number).trimmed(); }
    QList<QByteArray> frames() {
        return pty.withSimulator([](zdsim::InstrumentSimulator& s) { return s.requestBodies(); });
    }
};

// "Update" writes while the instrument echoes the user ID late (1.5 s). Meanwhile the user presses
// every download command, "LOCAL BIN.DAT IMPORT", an automatic-mode box and "Date/Time Set": none
// starts, each is refused in the status line, no question is asked, and the instrument receives
// the write's frames and nothing between them.
TEST_F(OneSequenceAtATime, NothingStartsDuringASlowUpdateWrite) {
    ASSERT_TRUE(connectAndRead());
    window->cmdInst_Click(4);
    window->CurrentInstrument().setUserID(QStringLiteral("DEMO02"));
    pty.withSimulator([](zdsim::InstrumentSimulator& s) {
        s.addFault({zdsim::SimFault::LateReply, "XZ,W,", 0, 1, 4, 1500});
        s.clearLog();
    });
    dialogs.prompts.clear();
    DownloadPage& download = *window->downloadPage();
    QCheckBox& autoBox = *download.chkAutoLoad[0];
    const bool autoTicked = autoBox.isChecked();
    const QString buttonsBefore = [&] {
        QString s;
        for (QPushButton* b : download.cmdDown) s += b->isEnabled() ? '1' : '0';
        return s;
    }();
    const QString refused = text(5813);
    const qsizetype reads = infoText().count(text(5414)), memoryReads = infoText().count(text(5465));

    bool pressed = false, clockStarted = true;
    qsizetype refusals = 0;
    QString shownDuring;
    const QMetaObject::Connection sent = QObject::connect(&window->uclLM7726(), &uclLmif::StsTransmit, [&] {
        if (pressed) return;
        pressed = true;
        // Pressed from the event loop, inside the Update's first wait (its read of the serial number).
        QTimer::singleShot(0, [&] {
            const qsizetype before = infoText().count(refused);
            for (QPushButton* b : download.cmdDown) b->click();
            window->downloadControl()->cmdInportDat_Click();
            clockStarted = window->setControl()->SetInstrumentClock();
            refusals = infoText().count(refused) - before;
            autoBox.click();
            QCoreApplication::processEvents();  // the box's question comes from the event loop
            shownDuring = statusLine();
        });
    });
    EXPECT_TRUE(window->setControl()->UpdateInstrument());
    QObject::disconnect(sent);
    ASSERT_TRUE(pressed);

    EXPECT_FALSE(clockStarted);
    EXPECT_EQ(refusals, 5 + 1 + 1) << "five commands, the import and the clock\n" << infoText().toStdString();
    EXPECT_EQ(shownDuring, text(5814)) << "the box's question, not asked";
    EXPECT_EQ(autoBox.isChecked(), autoTicked);
    EXPECT_EQ(dialogs.prompts, (QStringList{modMain::LoadResText(5309), modMain::LoadResText(5311)}));
    EXPECT_EQ(infoText().count(text(5414)), reads) << "no instrument read started";
    EXPECT_EQ(infoText().count(text(5465)), memoryReads) << "no memory read started";

    // The instrument saw the Update alone: its serial number read, settings written, committed,
    // nothing else read, erased or switched off.
    QList<QByteArray> received = frames();
    ASSERT_GE(received.size(), 3);
    EXPECT_EQ(received.takeFirst(), QByteArray("IN,R,"));
    EXPECT_TRUE(received.first().startsWith("XZ,W,")) << received.first().toStdString();
    EXPECT_EQ(received.last(), QByteArray("DW,W,"));
    for (const QByteArray& body : received)
        EXPECT_EQ(body.mid(2, 3), QByteArray(",W,")) << body.toStdString();

    // Afterwards everything is as it was, and the status line is clear.
    QString buttonsAfter;
    for (QPushButton* b : download.cmdDown) buttonsAfter += b->isEnabled() ? '1' : '0';
    EXPECT_EQ(buttonsAfter, buttonsBefore);
    EXPECT_EQ(statusLine(), QString());
    window->cmdInst_Click(0);
    EXPECT_TRUE(read()) << "the next command starts";
}

// The automatic mode with data removal, the instrument switched on again 8 s after each power-off.
class AutomaticRuns : public OneSequenceAtATime {
protected:
    void SetUp() override {
        OneSequenceAtATime::SetUp();
        setUpAutomaticMode(8000);
    }

    int blocksRead() {
        return pty.withSimulator([](zdsim::InstrumentSimulator& s) { return int(s.blockRequests().size()); });
    }
};

// During the second run's memory read the user, on the Data View, clicks a warning (the real
// alarm-trend window): it does not open, the user stays on the Data View, and the status line
// holds the refusal through the power-off reset (which empties the information log) until the run
// is over; then it clears.
TEST_F(AutomaticRuns, ARefusalOnTheDataViewStaysReadableUntilTheRunIsOver) {
    const QByteArray image = pty.withSimulator([](zdsim::InstrumentSimulator& s) { return s.image(); });
    ASSERT_TRUE(startWindow());
    ASSERT_TRUE(runOver(1)) << infoText().toStdString();
    ASSERT_TRUE(betweenRuns());
    pty.withSimulator([&](zdsim::InstrumentSimulator& s) {
        s.setImage(image);  // the same logs again: a memory read long enough to click into
        s.clearLog();
    });
    const qint64 seqNo = sewer();
    ASSERT_GT(seqNo, 0);
    view(records::kTypeInterval, seqNo);
    const int warning = warningRow();
    ASSERT_GT(warning, 0);

    const QString refusal = text(5815);  // the memory read offers Cancel
    bool clicked = false, opened = true, stayed = false;
    QStringList lost;   // status lines seen between the refusal and the end of the run, when not it
    QStringList atEnd;  // the status line as the run ends, after its reset emptied the log
    QObject::connect(window->downloadControl(), &DownloadControl::sequenceFinished, [&] {
        if (clicked) atEnd << statusLine();
    });
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!clicked) {
            if (modMain::RunState != 1 || blocksRead() == 0) return;
            clicked = true;
            opened = clickCell(warning, 2).opened;
            stayed = !window->dataViewPage()->isHidden();
        }
        if (!running()) return;
        if (statusLine() != refusal) lost << statusLine();
    });
    watch.start();
    ASSERT_TRUE(runOver(2)) << infoText().toStdString();
    watch.stop();
    ASSERT_TRUE(clicked);
    EXPECT_FALSE(opened);
    EXPECT_TRUE(stayed) << "the refusal moved the user off the Data View";
    EXPECT_TRUE(lost.isEmpty()) << lost.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(atEnd, QStringList{refusal});
    EXPECT_EQ(statusLine(), QString());
    EXPECT_TRUE(infoText().contains(text(5410))) << infoText().toStdString();
}

// Answers "End ?" Yes and notes what the run was doing when it was asked.
class EndAnswered final : public platform::Dialogs {
public:
    EndAnswered() { platform::setDialogs(this); }
    ~EndAnswered() override { platform::setDialogs(nullptr); }
    int msgBox(const QString& prompt, int, const QString&) override {
        prompts << prompt;
        if (whenAsked) whenAsked();
        return platform::vbYes;
    }
    QString openFileName(const QString&, const QString&, const QString&, int*) override { return {}; }
    QString saveFileName(const QString&, const QString&, const QString&, int*) override { return {}; }
    bool chooseFont(QFont*) override { return false; }
    bool chooseColor(QColor*) override { return false; }

    QStringList prompts;
    std::function<void()> whenAsked;
};

// The user presses Cancel during the first run's memory read, then "Exit", as the refusal of a
// close says: the Exit is taken. The run ends as it must (no erase, the instrument switched off),
// "End ?" is asked once it is over, without a second Exit, and Yes ends the program.
TEST_F(AutomaticRuns, ExitAfterCancelIsTakenAndEndIsAskedOnceTheRunIsOver) {
    EndAnswered answers;
    bool offWhenAsked = false, idleWhenAsked = false;
    answers.whenAsked = [&] {
        offWhenAsked = poweredOff();
        idleWhenAsked = !running();
    };
    ASSERT_TRUE(startWindow());
    frmUpload& upload = window->downloadControl()->Upload();
    bool cancelled = false, closed = true;
    QString shown;
    QTimer duringRead;
    duringRead.setInterval(20);
    QObject::connect(&duringRead, &QTimer::timeout, [&] {
        if (cancelled || modMain::RunState != 1 || blocksRead() == 0 || !upload.isVisible()) return;
        cancelled = true;
        upload.cmdUpload->click();
        closed = window->close();  // "Exit"
        shown = statusLine();
    });
    duringRead.start();
    ASSERT_TRUE(waitFor([&] { return !window->isVisible(); }, 90000)) << infoText().toStdString();
    duringRead.stop();
    ASSERT_TRUE(cancelled);
    EXPECT_FALSE(closed) << "not at once: the run switches the instrument off first";
    EXPECT_EQ(shown, text(5817));
    EXPECT_EQ(answers.prompts, QStringList{modMain::LoadResText(5373)});
    EXPECT_TRUE(offWhenAsked);
    EXPECT_TRUE(idleWhenAsked);
    EXPECT_EQ(runs(), 0) << "no erase after the cancel";
    EXPECT_FALSE(window->uclLM7726().PortOpen());
}

}  // namespace
