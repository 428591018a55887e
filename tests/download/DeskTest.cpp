// The program on a desk as a person has it: a virtual X display with a window manager that frames,
// stacks and focuses windows, keys and clicks sent through the X server to wherever the keyboard
// focus is. Each test starts its own display (tests/support/VirtualDesk.h) and runs its part that
// needs the desk there: the keyboard in a box of the main window while a run starts and goes on;
// windows the person opens between runs, which hold the next run until they close (the alarm-trend
// window, which covers the main window, saying so in its own status line), and the keys pressed as
// they close; Detail Settings open when the instrument connects, and its edit kept over the run; the
// password and a deletion's question holding one connection; Ctrl+Shift+C cancelling a run from the
// keyboard; a question of the run itself closing above the progress window; a log kept on the
// instrument told on the screen, the download ending red; "Automatic Download" changed by a screen
// reader's action, asking and acted on as a click; "Update" offered only with an instrument read and
// shown on the Set page; "Clear Logger Data" erasing only the instrument read (not another behind the
// port, nor one plugged in while its question or the power-off's is open); "Date/Time Set" writing no
// clock into an instrument plugged in while its question is open, "Download Logger Data" reading
// nothing of another instrument behind the port, and a memory read that two instruments answered
// storing and erasing nothing; power events filed once, under the identity the instrument held,
// after a write whose reply was lost and behind another instrument with the same serial number; and
// the main window's size over several starts.
// Without Xvfb the tests are skipped; scripts/setup installs it.
//
// With ZD_LOOK_DIR set, the tests on the desk also save pictures of the screen there, in the
// language of the system locale (LANG=ja_JP.UTF-8 for Japanese), for a look by eye.
#include <QAbstractTextDocumentLayout>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>

#include <fcntl.h>
#include <unistd.h>

#include "drilldown/frmIntermittence.h"
#include "navigator/DataControl.h"
#include "navigator/DataPage.h"
#include "navigator/LogKinds.h"
#include "navigator/frmPassword.h"
#include "platform/RunningSequence.h"
#include "platform/UiLanguage.h"
#include "platform/VbFormat.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/widgets/KeyedList.h"
#include "platform/widgets/KeyedTree.h"
#include "platform/widgets/Shape.h"
#include "print/frmSetPrinter.h"
#include "records/Damage.h"
#include "records/LogType.h"
#include "settings/SetControl.h"
#include "settings/frmFsDialog.h"
#include "tests/app/ProgramProcess.h"
#include "tests/download/AutomaticRunsFixture.h"
#include "tests/support/DeskChild.h"
#include "tests/support/VirtualDesk.h"
#include "tests/support/image/IntervalRingWriter.h"
#include "view/DrillDown.h"

namespace {

bool onTheDesk() {
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// ---- the part that runs on the desk ---------------------------------------------------------

class OnTheDesk : public AutomaticRunsFixture {
protected:
    // How long the desk may take over one click, key or window of the person's on a busy machine.
    // The window manager passes a click on (it grabs the button to focus the window first) and gives
    // a new window the keyboard: starved of time, it does either seconds late.
    static constexpr int kDeskMs = 60000;
    // A window open longer than this was opened by a click or key acted on after the step that made
    // it had given up (or nobody answers it): it would hold whatever wait it opened in for good.
    static constexpr int kStrayWindowMs = 180000;

    void SetUp() override {
        if (!onTheDesk()) GTEST_SKIP() << "runs on the virtual desk that Desk.* starts";
        AutomaticRunsFixture::SetUp();
        platform::setDialogs(nullptr);  // the real dialogs, as a person meets them
        m_strayWatch.setInterval(1000);
        QObject::connect(&m_strayWatch, &QTimer::timeout, [this] { closeAStrayWindow(); });
        m_strayWatch.start();
    }
    void TearDown() override {
        m_strayWatch.stop();
        AutomaticRunsFixture::TearDown();
    }
    // Pictures are taken in the language of the system locale.
    platform::UiLanguage startLanguage() const override {
        return lookFolder().isEmpty() ? platform::UiLanguage::English : platform::UiLanguage::System;
    }

    static QString lookFolder() { return qEnvironmentVariable("ZD_LOOK_DIR"); }
    // The whole screen, window-manager frames included, once the windows have drawn themselves.
    static void shoot(const QString& name) {
        if (lookFolder().isEmpty()) return;
        waitFor([] { return false; }, 800);
        QDir().mkpath(lookFolder());
        const QString language = platform::isJapaneseUi() ? QStringLiteral("ja") : QStringLiteral("en");
        QGuiApplication::primaryScreen()->grabWindow(0).save(
            QStringLiteral("%1/desk-%2-%3.png").arg(lookFolder(), language, name));
    }

    // Keys sent through the X server without running the event loop meanwhile: what they do
    // happens in whatever loop waits next, as for a person's keys.
    static bool press(const QStringList& keys) {
        return testsupport::runTied(
                   QStringLiteral("xdotool"),
                   QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("60")} + keys)
            .ok;
    }
    // A click of the person's at the middle of the widget, the event loop not running meanwhile.
    static bool clickNow(QWidget& w) {
        const QPoint at = w.mapToGlobal(w.rect().center());
        return testsupport::runTied(QStringLiteral("xdotool"),
                                    {QStringLiteral("mousemove"), QString::number(at.x()),
                                     QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1")})
            .ok;
    }

    // What the instrument received since the log was last cleared.
    QList<QByteArray> instrumentAsked() {
        return pty.withSimulator([](zdsim::InstrumentSimulator& s) { return s.requestBodies(); });
    }
    void clearInstrumentLog() {
        pty.withSimulator([](zdsim::InstrumentSimulator& s) { s.clearLog(); });
    }
    bool instrumentOn() {
        return pty.withSimulator([](zdsim::InstrumentSimulator& s) { return !s.poweredOff(); });
    }
    // The write commands among what the instrument received.
    static QList<QByteArray> writesIn(const QList<QByteArray>& asked) {
        QList<QByteArray> writes;
        for (const QByteArray& b : asked)
            if (b.mid(2, 3) == ",W,") writes << b;
        return writes;
    }
    // Only the connect attempts reached the instrument.
    static bool onlyConnectAttempts(const QList<QByteArray>& asked) {
        return std::all_of(asked.begin(), asked.end(),
                           [](const QByteArray& b) { return b.startsWith("RC,R,"); });
    }
    int linesOf(int text) const {
        return int(infoText().split(QLatin1Char('\n')).filter(modMain::LoadResText(text).trimmed()).size());
    }
    // A stored interval trend on the Data View page, as "View Data" opens it.
    void viewAnIntervalTrend() {
        const std::vector<qint64> logs = logsOf({records::kTypeInterval});
        ASSERT_FALSE(logs.empty());
        view(records::kTypeInterval, logs.front());
    }

    // The window the person has open while the instrument comes back: whether it has the keyboard,
    // the instrument switched on and connected, a while more; what the instrument received
    // meanwhile and whether a run started. Runs in the window's own event loop.
    struct WhileOpen {
        bool up = false;
        bool hadKeyboard = false;
        bool connected = false;
        bool ranWhileOpen = false;
        QList<QByteArray> asked;
        int waitLines = 0;
        // The window's own status line, where it has one: what it says and whether it shows.
        QString ownStatusLine;
        bool ownStatusLineShown = false;
    };
    WhileOpen waitWhileOpen(QWidget* up) {
        WhileOpen seen;
        seen.up = true;
        seen.hadKeyboard = waitFor([&] { return QApplication::activeWindow() == up; }, kDeskMs);
        // The instrument comes back on its own a while after the last run switched it off.
        auto noRun = [&] {
            seen.ranWhileOpen = seen.ranWhileOpen || running();
            return false;
        };
        const int runsBefore = runs();
        seen.connected = waitFor([&] { return noRun() || window->uclLM7726().Connected(); }, 60000);
        waitFor(noRun, 3000);
        // A run nested in these waits is over before they see it: its erase tells.
        seen.ranWhileOpen = seen.ranWhileOpen || runs() > runsBefore;
        seen.asked = instrumentAsked();
        seen.waitLines = linesOf(5820);
        if (const auto* own = up->findChild<QStatusBar*>(QString(), Qt::FindDirectChildrenOnly)) {
            seen.ownStatusLine = own->currentMessage();
            seen.ownStatusLineShown = own->isVisible() && up->rect().contains(own->geometry());
        }
        return seen;
    }
    // Opens a window with `open` (which may return before the window comes: a click passed on
    // late); once the window `isIt` is up and has the keyboard, runs `whileOpen` in its event loop,
    // as the person acts in it; returns once it has closed again. Windows before it are answered by
    // `answerBefore`. A key pressed before the window has the keyboard goes to another window, and the
    // window would wait for it for good.
    static void withWindow(const std::function<void()>& open, const std::function<bool(QWidget*)>& isIt,
                           const std::function<void(QWidget*)>& whileOpen,
                           const std::function<void(QWidget*)>& answerBefore = {}) {
        QPointer<QWidget> it;
        bool acted = false;
        QElapsedTimer up;
        QTimer person;
        person.setInterval(50);
        QObject::connect(&person, &QTimer::timeout, [&] {
            QWidget* w = QApplication::activeModalWidget();
            if (acted || !w) return;
            if (!isIt(w)) {
                if (answerBefore) answerBefore(w);
                return;
            }
            if (it != w) {
                it = w;
                up.start();
            }
            // Without the keyboard after the bound, the person acts all the same: what they do
            // tells whether the window has it.
            if (QApplication::activeWindow() != w && up.elapsed() < kDeskMs) return;
            acted = true;
            whileOpen(w);
        });
        person.start();
        open();
        waitFor([&] { return acted && (!it || it->isHidden()); }, kDeskMs);
        person.stop();
    }
    // Closes a window the person's steps did not expect, once it has been open for longer than any
    // of them waits, and says so: the test goes on to its end and fails instead of waiting for good.
    void closeAStrayWindow() {
        QWidget* w = QApplication::activeModalWidget();
        if (w != m_strayCandidate) {
            m_strayCandidate = w;
            m_strayOpen.start();
            return;
        }
        if (!w || m_strayOpen.elapsed() < kStrayWindowMs) return;
        ADD_FAILURE() << "a window stayed open with nobody to answer it: " << w->metaObject()->className()
                      << " " << w->windowTitle().toStdString();
        if (auto* d = qobject_cast<QDialog*>(w))
            d->reject();
        else
            w->close();
        m_strayCandidate = nullptr;
    }

    // A person's click at the middle of the widget, through the X server.
    static bool click(QWidget& w) {
        const QPoint at = w.mapToGlobal(w.rect().center());
        return testsupport::VirtualDesk::xdotool({QStringLiteral("mousemove"), QString::number(at.x()),
                                                  QString::number(at.y()), QStringLiteral("click"),
                                                  QStringLiteral("1")});
    }
    // What a person types into the box while a run starts: text, Space, Esc and Enter, each of
    // which would press a focused Cancel or the window's cancel button.
    static bool typeIntoTheRun() {
        using testsupport::VirtualDesk;
        return VirtualDesk::xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"),
                                     QStringLiteral(" 2")}) &&
               VirtualDesk::xdotool({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("40"),
                                     QStringLiteral("space"), QStringLiteral("Escape"),
                                     QStringLiteral("Return")});
    }

private:
    QTimer m_strayWatch;
    QPointer<QWidget> m_strayCandidate;
    QElapsedTimer m_strayOpen;
};

// The person shows the Set page between two runs and clicks into the empty User ID box; the next
// run starts while the keyboard is there, and the person types into it as the run begins and while
// it reads the memory. The progress window stands above the main window but takes no key: nothing
// cancels the run, which ends with its erase and power-off, and the latest calibration stored holds
// the instrument's own user ID, one row for the instrument.
TEST_F(OnTheDesk, DISABLED_KeysTypedWhileARunStartsNeverReachItsCancel) {
    ASSERT_TRUE(startWindow());
    ASSERT_TRUE(runOver(1)) << infoText().toStdString();
    ASSERT_TRUE(betweenRuns());
    refillMemory();  // the next run reads every log again: a read long enough to type into

    ASSERT_TRUE(click(*window->cmdInst[4]));
    ASSERT_TRUE(waitFor([&] { return !window->setPage()->isHidden(); }, kDeskMs));
    QLineEdit& user = userBox();
    ASSERT_TRUE(user.text().isEmpty());
    ASSERT_TRUE(click(user));
    ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == &user; }, kDeskMs))
        << "the keyboard is in the User ID box";
    // The keys reach the box: typed and taken back again.
    ASSERT_TRUE(testsupport::VirtualDesk::xdotool({QStringLiteral("type"), QStringLiteral("ab")}));
    ASSERT_TRUE(waitFor([&] { return user.text() == QLatin1String("AB"); }, kDeskMs))
        << user.text().toStdString();
    ASSERT_TRUE(testsupport::VirtualDesk::xdotool(
        {QStringLiteral("key"), QStringLiteral("BackSpace"), QStringLiteral("BackSpace")}));
    ASSERT_TRUE(waitFor([&] { return user.text().isEmpty(); }, kDeskMs));

    // The run goes on inside the event loop's waits: the keys are typed from there.
    frmUpload& upload = window->downloadControl()->Upload();
    int typed = 0;  // 1: as the run began, 2: also while it read the memory
    bool allSent = true;
    QTimer person;
    person.setInterval(20);
    QObject::connect(&person, &QTimer::timeout, [&] {
        if (!runShowsItsCancel() || (typed == 1 && modMain::RunState != 1) || typed == 2) return;
        ++typed;
        allSent = typeIntoTheRun() && allSent;
    });
    person.start();
    ASSERT_TRUE(runOver(2)) << infoText().toStdString();

    person.stop();
    EXPECT_EQ(typed, 2) << "keys typed as the run began and while it read the memory";
    EXPECT_TRUE(allSent);
    EXPECT_FALSE(upload.Canceled());
    const QStringList log = serialLog();
    EXPECT_TRUE(log.filter(QStringLiteral("= User Cancel =")).isEmpty());
    EXPECT_EQ(log.filter(QStringLiteral("---Automatic Mode Camplate Finished---")).size(), 2)
        << infoText().toStdString();
    EXPECT_EQ(latestCalibrations().join(QLatin1String(" | ")).toStdString(),
              instrumentIdentity().toStdString());
}

// Between two runs the person opens a window, leaves it open while the instrument comes back and
// connects, closes it with Esc, and presses Esc, Space and Enter as the next run begins: the save
// dialog of Export, the printer chooser, the question before an export replaces a file, a message
// box that only tells, and the alarm-trend window, which covers the main window. While each is open
// it has the keyboard, the instrument receives nothing but connect attempts and the information log
// says once that the run waits for the window (the alarm-trend window's own status line says it
// too); once it is closed the run starts, and no key reaches its Cancel: every run ends with its
// erase and power-off.
TEST_F(OnTheDesk, DISABLED_AWindowOpenBetweenRunsHoldsTheNextRunAndNoKeyCancelsIt) {
    ASSERT_TRUE(startWindow());
    ASSERT_TRUE(runOver(1)) << infoText().toStdString();
    const QString existing = dir.filePath(QStringLiteral("kept.csv"));
    {
        QFile f(existing);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("kept");
    }
    struct Kind {
        const char* what;
        bool onALog;  // opened from a log on the Data View page
        std::function<void()> open;
        std::function<bool(QWidget*)> isIt;
        std::function<void(QWidget*)> answerBefore;
        // The window covers the main window: its own status line says that the run waits.
        bool coversTheMainWindow = false;
    };
    DataViewControl& data = *window->dataViewControl();
    const Kind kinds[] = {
        {"the save dialog of Export",
         true,
         [&] { data.cmdBrowse_Click(2); },
         [](QWidget* w) { return qobject_cast<QFileDialog*>(w) != nullptr; },
         {}},
        {"the printer chooser",
         true,
         [&] { data.cmdBrowse_Click(0); },
         [](QWidget* w) { return qobject_cast<frmSetPrinter*>(w) != nullptr; },
         {}},
        {"the question before an export replaces a file", true, [&] { data.cmdBrowse_Click(2); },
         [](QWidget* w) { return qobject_cast<QMessageBox*>(w) != nullptr; },
         [&, named = false](QWidget* w) mutable {
             // The person types the name of the file that is there already, and Enter.
             if (named || !qobject_cast<QFileDialog*>(w) || QApplication::activeWindow() != w) return;
             named = true;
             testsupport::runTied(QStringLiteral("xdotool"),
                                  {QStringLiteral("key"), QStringLiteral("ctrl+a"), QStringLiteral("type"),
                                   QStringLiteral("--delay"), QStringLiteral("20"), existing});
             press({QStringLiteral("Return")});
         }},
        {"a message box that tells (No view Data)",
         false,
         [&] {
             window->SelectedDataType = records::kTypeNone;
             data.cmdDetail_Click();
         },
         [](QWidget* w) { return qobject_cast<QMessageBox*>(w) != nullptr; },
         {}},
        {"the alarm-trend window",
         true,
         [&] {
             DrillDown::DrillSeqNo = logsOf({records::kTypeAlarmTrend}).front();
             DrillDown::DrillKind = records::kTypeAlarmTrend;
             frmIntermittence::ShowModal(window.get(), *window->dataViewPage());
         },
         [](QWidget* w) { return qobject_cast<frmIntermittence*>(w) != nullptr; },
         {},
         true},
    };
    int n = 1;
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.what);
        ASSERT_TRUE(betweenRuns());
        ASSERT_TRUE(waitFor([&] { return !instrumentOn(); }, testsupport::kProcessWaitMs));
        clearInstrumentLog();
        refillMemory();  // a read long enough for the keys
        if (kind.onALog) viewAnIntervalTrend();
        WhileOpen seen;
        bool closed = false, pressed = false;
        // The run goes on inside the event loop's waits: the keys are pressed from there.
        duringNextRun([&] {
            pressed = press({QStringLiteral("Escape"), QStringLiteral("space"), QStringLiteral("Return")});
        });
        withWindow(
            kind.open, kind.isIt,
            [&](QWidget* w) {
                seen = waitWhileOpen(w);
                if (n == 1) shoot(QStringLiteral("run-waits-for-the-open-window"));
                if (kind.coversTheMainWindow) shoot(QStringLiteral("run-waits-for-the-alarm-trend-window"));
                closed = press({QStringLiteral("Escape")});
            },
            kind.answerBefore);
        ASSERT_TRUE(seen.up);
        EXPECT_TRUE(seen.hadKeyboard) << "the window the person opened has the keyboard";
        ASSERT_TRUE(seen.connected) << infoText().toStdString();
        EXPECT_FALSE(seen.ranWhileOpen) << "no run starts while the window is open";
        EXPECT_FALSE(seen.asked.isEmpty());
        EXPECT_TRUE(onlyConnectAttempts(seen.asked)) << QByteArray(seen.asked.join(' ')).toStdString();
        EXPECT_EQ(seen.waitLines, 1) << infoText().toStdString();
        if (kind.coversTheMainWindow) {
            EXPECT_EQ(seen.ownStatusLine.toStdString(), modMain::LoadResText(5820).trimmed().toStdString());
            EXPECT_TRUE(seen.ownStatusLineShown);
        }
        ASSERT_TRUE(closed);
        // The run begins once the window is closed; the person's next keys reach no Cancel.
        ASSERT_TRUE(runOver(++n)) << infoText().toStdString();
        EXPECT_TRUE(pressed) << "keys pressed while the run showed its Cancel";
        EXPECT_FALSE(window->downloadControl()->Upload().Canceled());
    }
    const QStringList log = serialLog();
    EXPECT_TRUE(log.filter(QStringLiteral("= User Cancel =")).isEmpty());
    EXPECT_EQ(log.filter(QStringLiteral("---Automatic Mode Camplate Finished---")).size(), n);
    QFile kept(existing);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("kept")) << "Esc at the question keeps the file";
}

// Detail Settings is open when the instrument connects: no run starts until it closes. The person
// renames station 3 from ST002 to DESKST1 and presses OK (the edit is not written: Update writes).
// The run that follows reads the instrument as it is and stores that (at the memory read the
// current instrument holds the instrument's own name, unflagged), writes nothing to it, and ends
// with its erase and power-off; then the edit is back, flagged for Update: the information log
// names it beside the instrument's value, and Detail Settings opened again shows it.
TEST_F(OnTheDesk, DISABLED_DetailSettingsOpenWhenTheInstrumentConnectsHoldsTheRunAndKeepsItsEdit) {
    constexpr int kStation = 2;  // station 3
    const QString edited = QStringLiteral("DESKST1");
    struct AtTheMemoryRead {
        bool seen = false;
        QString station;
        bool flagged = false;
    };
    AtTheMemoryRead read[2];
    int run = 0;
    // The memory read begins once the instrument's settings are read.
    auto watchTheRead = [&](const QString& label) {
        if (run > 1 || read[run].seen || !label.startsWith(modMain::LoadResText(6024))) return;
        read[run] = {true, window->CurrentInstrument().StationList(kStation),
                     window->CurrentInstrument().Change_StationList(kStation)};
    };
    ASSERT_TRUE(startWindow());
    QObject::connect(&window->downloadControl()->Upload(), &frmUpload::labelChanged, watchTheRead);
    ASSERT_TRUE(runOver(1)) << infoText().toStdString();
    ASSERT_TRUE(read[0].seen);
    ASSERT_EQ(read[0].station.trimmed(), QStringLiteral("ST002"));
    const QList<QByteArray> firstRunWrites = writesIn(instrumentAsked());
    ASSERT_FALSE(firstRunWrites.isEmpty());
    run = 1;
    ASSERT_TRUE(betweenRuns());
    ASSERT_TRUE(waitFor([&] { return !instrumentOn(); }, testsupport::kProcessWaitMs));
    clearInstrumentLog();
    ASSERT_TRUE(click(*window->cmdInst[4]));
    ASSERT_TRUE(waitFor([&] { return !window->setPage()->isHidden(); }, kDeskMs));
    EXPECT_FALSE(window->setPage()->lblNoInstrument->isHidden()) << "the instrument is off";
    EXPECT_TRUE(window->setPage()->cmbInterval->currentText().isEmpty()) << "no interval without it";
    shoot(QStringLiteral("set-page-without-an-instrument"));

    WhileOpen seen;
    bool pressedOk = false;
    withWindow([&] { window->setControl()->cmdOptionDisp_Click(5); },  // until OK closes it
               [](QWidget* w) { return qobject_cast<frmFsDialog*>(w) != nullptr; },
               [&](QWidget* w) {
                   seen = waitWhileOpen(w);
                   auto* detail = static_cast<frmFsDialog*>(w);
                   detail->vfgStation->setTextMatrix(kStation, 1, edited);
                   pressedOk = clickNow(*detail->cmdOK);
               });
    ASSERT_TRUE(seen.up);
    ASSERT_TRUE(seen.connected) << infoText().toStdString();
    EXPECT_FALSE(seen.ranWhileOpen) << "no run starts while Detail Settings is open";
    EXPECT_TRUE(onlyConnectAttempts(seen.asked)) << QByteArray(seen.asked.join(' ')).toStdString();
    EXPECT_EQ(seen.waitLines, 1) << infoText().toStdString();
    ASSERT_TRUE(pressedOk);

    ASSERT_TRUE(runOver(2)) << infoText().toStdString();
    ASSERT_TRUE(read[1].seen);
    EXPECT_EQ(read[1].station.toStdString(), read[0].station.toStdString());
    EXPECT_FALSE(read[1].flagged);
    // The run writes what the first wrote (its erase and power-off): no setting.
    EXPECT_EQ(writesIn(instrumentAsked()), firstRunWrites);

    // The edit is pending again, and said so.
    EXPECT_EQ(window->CurrentInstrument().StationList(kStation), edited);
    EXPECT_TRUE(window->CurrentInstrument().Change_StationList(kStation));
    EXPECT_EQ(linesOf(5823), 1) << infoText().toStdString();
    EXPECT_TRUE(infoText().contains(modMain::LoadResText(
        5825, modMain::LoadResText(8038) + QStringLiteral(" 3"), edited, QStringLiteral("ST002"))))
        << infoText().toStdString();
    ASSERT_TRUE(click(*window->cmdInst[0]));
    ASSERT_TRUE(waitFor([&] { return !window->downloadPage()->isHidden(); }, kDeskMs));
    shoot(QStringLiteral("edit-kept-over-the-run"));
    ASSERT_TRUE(click(*window->cmdInst[4]));
    QString shown;
    withWindow([&] { window->setControl()->cmdOptionDisp_Click(5); },
               [](QWidget* w) { return qobject_cast<frmFsDialog*>(w) != nullptr; },
               [&](QWidget* w) {
                   shown = static_cast<frmFsDialog*>(w)->vfgStation->textMatrix(kStation, 1);
                   shoot(QStringLiteral("detail-settings-after-the-run"));
                   press({QStringLiteral("Escape")});
               });
    EXPECT_EQ(shown, edited);
}

// Between runs the person deletes a log on the Data page: the password window is open when the
// instrument comes back, the person types the password and Enter, and the deletion's question holds
// the same connection until the person answers it. The information log says once that the run waits;
// the status line says it under both windows; the run starts after the answer.
TEST_F(OnTheDesk, DISABLED_ThePasswordAndTheQuestionAfterItTellTheWaitOnce) {
    modMain::SetPassword(QStringLiteral("pw"));
    ASSERT_TRUE(startWindow());
    ASSERT_TRUE(runOver(1)) << infoText().toStdString();
    ASSERT_TRUE(betweenRuns());
    ASSERT_TRUE(waitFor([&] { return !instrumentOn(); }, testsupport::kProcessWaitMs));
    clearInstrumentLog();
    ASSERT_TRUE(click(*window->cmdInst[2]));
    const std::vector<qint64> logs = logsOf({records::kTypeInterval});
    ASSERT_FALSE(logs.empty());
    // The log in the list of its folder, as the person finds it before the menu's Delete.
    const QString key = LogKinds::logKey(*LogKinds::byCode(records::kTypeInterval), logs.front());
    platform::KeyedTree& tree = *window->dataPage()->tvwLog;
    for (int i = 1; i <= tree.nodeCount() && window->dataPage()->lvwLog->itemText(key).isEmpty(); ++i) {
        const QString node = platform::KeyedTree::keyOf(tree.nodeAt(i));
        tree.selectNode(node);
        window->dataControl()->ShowLogList(node);
    }
    ASSERT_FALSE(window->dataPage()->lvwLog->itemText(key).isEmpty());
    window->dataPage()->lvwLog->selectItem(key);
    window->dataPage()->mnuDelete->setData(key);

    WhileOpen atThePassword, atTheQuestion;
    QString statusAtThePassword, statusAtTheQuestion;
    bool typed = false, answered = false, answering = false;
    withWindow([&] { window->dataControl()->mnuDelete_Click(); },
               [](QWidget* w) { return qobject_cast<QMessageBox*>(w) != nullptr; },
               [&](QWidget* w) {
                   atTheQuestion = waitWhileOpen(w);
                   statusAtTheQuestion = window->sbrMain->currentMessage();
                   shoot(QStringLiteral("the-deletions-question-holds-the-run"));
                   answered = press({QStringLiteral("Escape")});  // No
               },
               [&](QWidget* w) {
                   if (answering || !qobject_cast<frmPassword*>(w)) return;
                   answering = true;
                   atThePassword = waitWhileOpen(w);
                   statusAtThePassword = window->sbrMain->currentMessage();
                   typed = press({QStringLiteral("p"), QStringLiteral("w"), QStringLiteral("Return")});
               });
    ASSERT_TRUE(atThePassword.up && atTheQuestion.up);
    EXPECT_TRUE(atThePassword.hadKeyboard && atTheQuestion.hadKeyboard);
    ASSERT_TRUE(atThePassword.connected) << infoText().toStdString();
    EXPECT_FALSE(atThePassword.ranWhileOpen || atTheQuestion.ranWhileOpen);
    EXPECT_TRUE(onlyConnectAttempts(atTheQuestion.asked))
        << QByteArray(atTheQuestion.asked.join(' ')).toStdString();
    EXPECT_EQ(atThePassword.waitLines, 1) << infoText().toStdString();
    EXPECT_EQ(atTheQuestion.waitLines, 1) << infoText().toStdString();
    EXPECT_EQ(statusAtThePassword, modMain::LoadResText(5820).trimmed());
    EXPECT_EQ(statusAtTheQuestion, modMain::LoadResText(5820).trimmed());
    ASSERT_TRUE(typed && answered);
    ASSERT_TRUE(runOver(2)) << infoText().toStdString();
    EXPECT_EQ(logsOf({records::kTypeInterval}).front(), logs.front()) << "No keeps the log";
}

// During a run the person has the keyboard in the Set page's User ID box. Esc, Space and Enter
// reach no Cancel; Ctrl+Shift+C, which the progress window's Cancel names, cancels the run: the
// memory read stops, the instrument keeps its logs (no erase) and is switched off.
TEST_F(OnTheDesk, DISABLED_CtrlShiftCCancelsARunFromTheKeyboardAndNoStrayKeyDoes) {
    ASSERT_TRUE(startWindow());
    ASSERT_TRUE(runOver(1)) << infoText().toStdString();
    ASSERT_TRUE(betweenRuns());
    refillMemory();
    // Each memory block a little late: the read lasts long enough for the keys, on a busy machine too.
    pty.withSimulator([](zdsim::InstrumentSimulator& s) {
        s.addFault({zdsim::SimFault::LateReply, "EP,R,", 0, -1, 4, 20});
    });
    ASSERT_TRUE(click(*window->cmdInst[4]));
    ASSERT_TRUE(waitFor([&] { return !window->setPage()->isHidden(); }, kDeskMs));
    QLineEdit& user = userBox();
    ASSERT_TRUE(click(user));
    ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == &user; }, kDeskMs));

    frmUpload& upload = window->downloadControl()->Upload();
    bool strayPressed = false, canceledByStray = true, keyboardInTheBox = false, cancelPressed = false;
    QString caption;
    // The person acts from the event loop while the run goes on in its own waits: the stray keys
    // while it reads the instrument's settings, the combination once it reads the memory.
    int step = 0;
    QTimer person;
    person.setInterval(10);
    QObject::connect(&person, &QTimer::timeout, [&] {
        if (step == 0 && runShowsItsCancel()) {
            step = 1;
            caption = upload.cmdUpload->text();
            shoot(QStringLiteral("progress-window-cancel-keys"));
            strayPressed =
                press({QStringLiteral("Escape"), QStringLiteral("space"), QStringLiteral("Return")});
        } else if (step == 1 && modMain::RunState == 1) {
            step = 2;
            canceledByStray = upload.Canceled();
            keyboardInTheBox = QApplication::focusWidget() == &user;
            cancelPressed = press({QStringLiteral("ctrl+shift+c")});
        }
    });
    person.start();
    ASSERT_TRUE(waitFor([&] { return step == 2 && runs() == 1 && poweredOff() && !running(); }, runBoundMs))
        << infoText().toStdString();
    person.stop();
    EXPECT_TRUE(caption.contains(frmUpload::CancelKeys().toString(QKeySequence::NativeText)))
        << caption.toStdString();
    EXPECT_TRUE(strayPressed);
    EXPECT_FALSE(canceledByStray) << "Esc, Space or Enter cancelled the run";
    EXPECT_TRUE(keyboardInTheBox);
    EXPECT_TRUE(cancelPressed);
    EXPECT_TRUE(upload.Canceled());
    EXPECT_EQ(serialLog().filter(QStringLiteral("= User Cancel =")).size(), 1);
    EXPECT_EQ(runs(), 1) << "the cancelled run erased nothing";
    EXPECT_TRUE(infoText().contains(modMain::LoadResText(5411).trimmed())) << infoText().toStdString();
}

// A question the run asks itself (as the port chooser after the power-off) is open above the
// progress window, which is shown again meanwhile, and is closed with Esc: the keyboard goes back to
// the main window, never to the progress window, and Esc, Space and Enter pressed then do not cancel
// the run.
TEST_F(OnTheDesk, DISABLED_AQuestionOfTheRunClosingAboveTheProgressWindowLeavesItWithoutTheKeyboard) {
    ASSERT_TRUE(startWindow());
    ASSERT_TRUE(runOver(1)) << infoText().toStdString();
    ASSERT_TRUE(betweenRuns());
    refillMemory();  // a read long enough for the question and the keys
    frmUpload& upload = window->downloadControl()->Upload();
    bool asked = false, boxHadKeyboard = false, closed = false, stillReading = false, mainHasKeyboard = false,
         uploadHadKeyboard = true, pressed = false;
    // Everything happens inside the run's waits, where the question is asked.
    duringNextRun([&] {
        QTimer::singleShot(0, [&] {
            boxHadKeyboard = waitFor(
                [] {
                    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                    return box && QApplication::activeWindow() == box;
                },
                testsupport::kProcessWaitMs);
            // The progress window shown again under the question, as when a step of the run
            // shows it while a window is above it: the window manager remembers it as the window
            // next in line for the keyboard.
            upload.hide();
            upload.Show();
            waitFor([] { return false; }, 1000);
            closed = press({QStringLiteral("Escape")});
        });
        {
            const platform::SequenceQuestion own;
            asked = true;
            platform::dialogs().msgBox(modMain::LoadResText(5373), platform::vbOKOnly,
                                       QStringLiteral("ZD-4410"));
        }
        stillReading = upload.isVisible();
        mainHasKeyboard = waitFor([&] { return QApplication::activeWindow() == window.get(); }, kDeskMs);
        waitFor([] { return false; }, 1000);  // what the window manager does meanwhile
        uploadHadKeyboard = upload.isActiveWindow() || QApplication::activeWindow() == &upload;
        shoot(QStringLiteral("progress-after-a-window-above-it-closed"));
        pressed = press({QStringLiteral("Escape"), QStringLiteral("space"), QStringLiteral("Return")});
    });
    ASSERT_TRUE(runOver(2)) << infoText().toStdString();
    EXPECT_TRUE(asked && boxHadKeyboard && closed);
    EXPECT_TRUE(stillReading) << "the question closed while the run still read";
    EXPECT_TRUE(mainHasKeyboard) << "the main window has the keyboard again";
    EXPECT_FALSE(uploadHadKeyboard);
    EXPECT_TRUE(pressed);
    EXPECT_FALSE(upload.Canceled());
    EXPECT_TRUE(serialLog().filter(QStringLiteral("= User Cancel =")).isEmpty());
}

// ---- a log kept on the instrument -------------------------------------------------------------

// The instrument's interval ring written round, its newest log stopped at its page's last byte (the
// power lost then): where that log ends cannot be told, so it is kept on the instrument and every
// other log stored. The person reads on the screen which log was not stored and why, that the others
// are, that the memory is kept and what comes next; the download ends with a red line that says so.
class KeptRingOnTheDesk : public OnTheDesk {
protected:
    void SetUp() override {
        OnTheDesk::SetUp();
        if (IsSkipped()) return;
        ring = testimage::IntervalRingWriter(3200).full(
            {.minGapPages = 1, .newestStop = testimage::FullRingWish::Stop::NoRoom});
        pty.withSimulator([this](zdsim::InstrumentSimulator& s) {
            QByteArray image = s.image();
            image.replace(0x40000, ring.bytes.size(), ring.bytes);
            s.setImage(image);
            s.setPowerOnAfter(600000);  // one run: the screen stays as it ended
        });
    }

    // The line that names the newest log, as the screen must show it.
    QString keptLine() const {
        const testimage::StoredInterval& newest = ring.logs.back();
        const QString start = platform::formatDate(newest.start / 86400.0, QStringLiteral("General Date"));
        return modMain::LoadResText(5475, modMain::LoadResText(newest.barHole ? 5677 : 5624),
                                    newest.names.section(QLatin1Char('_'), -1), start,
                                    QString::number(newest.header, 16).toUpper(), modMain::LoadResText(5477))
            .trimmed();
    }
    static InfoLine line(int text, long colour, const QString& argument = {}) {
        return {modMain::LoadResText(text, argument).trimmed(), colour};
    }
    bool anyLine(const std::function<bool(const InfoLine&)>& is) const {
        const std::vector<InfoLine> lines = stepLines();
        return std::any_of(lines.begin(), lines.end(), is);
    }
    // The interval trends stored: every log of the ring but the newest.
    qint64 intervalTrendsStored() const {
        return query(QStringLiteral("SELECT COUNT(*) AS n FROM Log_Head WHERE Types IN (1, 9)"))
            .toInt(0, "n");
    }
    bool newestStored() const {
        return query(QStringLiteral("SELECT COUNT(*) AS n FROM Log_Head WHERE Names = ?"),
                     {ring.logs.back().names})
                   .toInt(0, "n") > 0;
    }
    qint64 logsWritten() const {
        return std::count_if(ring.logs.begin(), ring.logs.end(),
                             [](const testimage::StoredInterval& l) { return l.stored; });
    }

    // The automatic download with data removal: nothing erased, the instrument switched off, and after
    // the reset the screen tells the kept log, the stored others, the kept memory, that the next
    // automatic download settles it once the instrument has logged again, and ends with its red line.
    // No damage is named: the memory is as the instrument wrote it.
    void automaticDownload(platform::UiLanguage language) {
        platform::setUiLanguage(language);
        ASSERT_TRUE(startWindow());
        ASSERT_TRUE(waitFor([&] { return linesOf(5486) == 1 && poweredOff() && !running(); }, runBoundMs))
            << infoText().toStdString();
        ASSERT_TRUE(betweenRuns());
        EXPECT_EQ(runs(), 0) << "nothing erased";
        EXPECT_EQ(stepLines(), (std::vector<InfoLine>{{keptLine(), DownloadControl::kRed},
                                                      line(5481, DownloadControl::kAutoStart),
                                                      line(5482, DownloadControl::kAutoStart),
                                                      line(5486, DownloadControl::kRed)}));
        EXPECT_EQ(intervalTrendsStored(), logsWritten() - 1);
        EXPECT_FALSE(newestStored());
        // The serial log names the place as before.
        EXPECT_EQ(serialLog().filter(QLatin1String(records::kNewestEndUnknown)).size(), 1);
        shoot(QStringLiteral("automatic-download-kept-a-log"));
    }

    // "Complete Download" clicked by the person, the automatic mode off: the interval trends' closing
    // line is red and says that the others are stored, the next download settles it once the
    // instrument has logged again (and "Clear Logger Data" then erases), and the download ends with its
    // red line, never with a green one.
    void completeDownload(platform::UiLanguage language) {
        platform::setUiLanguage(language);
        QFile ini(dir.filePath(QStringLiteral("ZD4410.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write("Auto Load Mode\tFalse\tFalse\tFalse\r\nDelay\t1\r\n");
        ini.close();
        ASSERT_TRUE(pty.start());
        qputenv(platform::kPortsEnvironment, pty.slavePath().toLocal8Bit());
        window = std::make_unique<frmMain>();
        window->Show();
        QPushButton& complete = *window->downloadPage()->cmdDown[0];
        ASSERT_TRUE(waitFor([&] { return window->uclLM7726().Connected() && complete.isEnabled(); }, 60000));
        ASSERT_FALSE(modMain::AutoLoad);
        const QString intervalTrends = modMain::LoadResText(5624);
        // The window framed, placed and given the keyboard by the window manager before the click.
        ASSERT_TRUE(waitFor([&] { return QApplication::activeWindow() == window.get(); },
                            testsupport::kProcessWaitMs));
        waitFor([] { return false; }, 1000);
        ASSERT_TRUE(click(complete));
        ASSERT_TRUE(waitFor([&] { return running() || linesOf(5485) == 1; }, testsupport::kProcessWaitMs))
            << "the click started it";
        ASSERT_TRUE(waitFor([&] { return linesOf(5485) == 1 && !running(); }, runBoundMs))
            << infoText().toStdString();
        const std::vector<InfoLine> lines = stepLines();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), line(5485, DownloadControl::kRed)) << infoText().toStdString();
        // The kind's lines: the kept log, then its red closing line in place of the green one.
        const std::vector<InfoLine> kind{{keptLine(), DownloadControl::kRed},
                                         line(5474, DownloadControl::kRed, intervalTrends)};
        EXPECT_NE(std::search(lines.begin(), lines.end(), kind.begin(), kind.end()), lines.end())
            << infoText().toStdString();
        const std::vector<InfoLine> next{line(5481, DownloadControl::kAutoStart),
                                         line(5483, DownloadControl::kAutoStart)};
        EXPECT_NE(std::search(lines.begin(), lines.end(), next.begin(), next.end()), lines.end())
            << infoText().toStdString();
        EXPECT_FALSE(
            anyLine([](const InfoLine& l) { return l.text == modMain::LoadResText(5420).trimmed(); }));
        EXPECT_FALSE(anyLine([](const InfoLine& l) {
            return l.text.startsWith(modMain::LoadResText(5473, QStringLiteral("1")).left(12));
        })) << "no damage named";
        EXPECT_EQ(runs(), 0);
        EXPECT_EQ(intervalTrendsStored(), logsWritten() - 1);
        EXPECT_FALSE(newestStored());
        shoot(QStringLiteral("complete-download-kept-a-log"));
        // The interval trends' lines, scrolled into view as the person scrolls up to them.
        QTextEdit& log = *window->downloadPage()->rtbLog;
        const QTextBlock kept = log.document()->find(keptLine()).block();
        ASSERT_TRUE(kept.isValid());
        log.verticalScrollBar()->setValue(
            int(log.document()->documentLayout()->blockBoundingRect(kept).top()) - 40);
        shoot(QStringLiteral("complete-download-kept-a-log-named"));
    }

    testimage::Ring ring;
};

TEST_F(KeptRingOnTheDesk, DISABLED_TheAutomaticDownloadTellsTheKeptLogAndEndsRedInEnglish) {
    automaticDownload(platform::UiLanguage::English);
}
TEST_F(KeptRingOnTheDesk, DISABLED_TheAutomaticDownloadTellsTheKeptLogAndEndsRedInJapanese) {
    automaticDownload(platform::UiLanguage::Japanese);
}
TEST_F(KeptRingOnTheDesk, DISABLED_ACompleteDownloadTellsTheKeptLogAndEndsRedInEnglish) {
    completeDownload(platform::UiLanguage::English);
}
TEST_F(KeptRingOnTheDesk, DISABLED_ACompleteDownloadTellsTheKeptLogAndEndsRedInJapanese) {
    completeDownload(platform::UiLanguage::Japanese);
}

// Between runs the person, or the screen reader the person uses, changes "Automatic Download" by
// its accessible "Toggle" action (no click): the box asks what a click asks, in the real message
// box. No puts the box back, still acted on; Yes unticks it and switches the automatic mode off, so
// the instrument that comes back is only connected: no run, the commands offered. Ticked again the
// same way, it asks its own question.
TEST_F(OnTheDesk, DISABLED_TheScreenReadersToggleOfAutomaticDownloadAsksAndIsActedOn) {
    ASSERT_TRUE(startWindow());
    ASSERT_TRUE(runOver(1)) << infoText().toStdString();
    ASSERT_TRUE(betweenRuns());
    QCheckBox& box = *window->downloadPage()->chkAutoLoad[0];
    ASSERT_TRUE(box.isChecked());
    const auto toggle = [&box] {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&box);
        ASSERT_TRUE(face && face->actionInterface());
        face->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    };
    const auto isQuestion = [](QWidget* w) { return qobject_cast<QMessageBox*>(w) != nullptr; };
    // The question the toggle asks, answered with the key given. The action returns first, as a
    // screen reader waits for its reply; the question opens right after.
    const auto askedBy = [&](const QString& key, const QString& picture) {
        QString asked;
        bool returnedFirst = false;
        withWindow(
            [&] {
                toggle();
                returnedFirst = QApplication::activeModalWidget() == nullptr && asked.isEmpty();
                waitFor([&] { return !asked.isEmpty() && !QApplication::activeModalWidget(); },
                        testsupport::kProcessWaitMs);
            },
            isQuestion,
            [&](QWidget* w) {
                asked = static_cast<QMessageBox*>(w)->text();
                if (!picture.isEmpty()) shoot(picture);
                EXPECT_TRUE(press({key}));
            });
        EXPECT_TRUE(returnedFirst) << "the action waited on its question";
        return asked;
    };

    EXPECT_EQ(askedBy(QStringLiteral("Escape"), QString()), modMain::LoadResText(5305));  // No
    EXPECT_TRUE(box.isChecked());
    EXPECT_TRUE(modMain::AutoLoad && modMain::AutoRemoveData);

    EXPECT_EQ(askedBy(QStringLiteral("y"), QStringLiteral("screen-reader-unticks-automatic-download")),
              modMain::LoadResText(5305));
    EXPECT_FALSE(box.isChecked());
    EXPECT_FALSE(modMain::AutoLoad || modMain::AutoRemoveData);
    EXPECT_FALSE(window->downloadPage()->chkAutoLoad[1]->isChecked());

    // The instrument comes back: connected, not downloaded.
    ASSERT_TRUE(waitFor([&] { return window->uclLM7726().Connected(); }, 60000)) << infoText().toStdString();
    waitFor([&] { return running(); }, 5000);
    EXPECT_EQ(runs(), 1) << "no run after the box was unticked";
    EXPECT_TRUE(instrumentOn());
    EXPECT_TRUE(window->downloadPage()->cmdDown[0]->isEnabled());
    shoot(QStringLiteral("connected-without-the-automatic-mode"));

    EXPECT_EQ(askedBy(QStringLiteral("Escape"), QString()), modMain::LoadResText(5303));  // No
    EXPECT_FALSE(box.isChecked());
    EXPECT_FALSE(modMain::AutoLoad);
}

// A run keeps the person's edit of the User ID, typed between runs into the Set page's empty box.
// Then the person leaves the automatic mode (a click on "Automatic Download" and Yes), and the
// instrument comes back, connected and not read: the Set page shows no instrument, and "Update",
// which would write what the page does not show, is not offered. "Instrument Information" reads the
// instrument: the page shows the kept edit, and Update writes it, asking first.
TEST_F(OnTheDesk, DISABLED_UpdateWritesOnlyWhatTheSetPageShows) {
    ASSERT_TRUE(startWindow());
    ASSERT_TRUE(runOver(1)) << infoText().toStdString();
    ASSERT_TRUE(betweenRuns());
    SetPage& set = *window->setPage();
    QPushButton& update = *set.cmdOption[0];
    ASSERT_TRUE(click(*window->cmdInst[4]));
    ASSERT_TRUE(waitFor([&] { return !set.isHidden(); }, kDeskMs));
    QLineEdit& user = userBox();
    ASSERT_TRUE(click(user));
    ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == &user; }, kDeskMs));
    ASSERT_TRUE(testsupport::VirtualDesk::xdotool({QStringLiteral("type"), QStringLiteral("desk2")}));
    ASSERT_TRUE(
        waitFor([&] { return window->CurrentInstrument().UserID() == QLatin1String("DESK2"); }, kDeskMs))
        << user.text().toStdString();
    ASSERT_TRUE(click(*window->cmdInst[0]));  // back to the Download page, out of the box

    ASSERT_TRUE(runOver(2)) << infoText().toStdString();
    ASSERT_TRUE(betweenRuns());
    EXPECT_EQ(linesOf(5823), 1) << infoText().toStdString();
    ASSERT_TRUE(window->CurrentInstrument().Change_UserID());

    // Out of the automatic mode, as the person leaves it.
    QCheckBox& autoBox = *window->downloadPage()->chkAutoLoad[0];
    // On the box's tick mark: the caption's length differs by language.
    const QPoint mark = autoBox.mapToGlobal(QPoint(8, autoBox.height() / 2));
    const QStringList clickTheMark = {QStringLiteral("mousemove"), QString::number(mark.x()),
                                      QString::number(mark.y()), QStringLiteral("click"),
                                      QStringLiteral("1")};
    withWindow([&] { testsupport::VirtualDesk::xdotool(clickTheMark); },
               [](QWidget* w) { return qobject_cast<QMessageBox*>(w) != nullptr; },
               [&](QWidget*) { EXPECT_TRUE(press({QStringLiteral("y")})); });
    ASSERT_TRUE(waitFor([&] { return !modMain::AutoLoad; }, kDeskMs));

    // Connected, not read: no instrument on the page, and no Update.
    ASSERT_TRUE(waitFor([&] { return window->uclLM7726().Connected(); }, 60000)) << infoText().toStdString();
    ASSERT_TRUE(click(*window->cmdInst[4]));
    ASSERT_TRUE(waitFor([&] { return !set.isHidden(); }, kDeskMs));
    EXPECT_FALSE(set.lblNoInstrument->isHidden());
    EXPECT_TRUE(user.text().isEmpty());
    EXPECT_FALSE(update.isEnabled()) << "Update would write what the page does not show";
    EXPECT_FALSE(set.cmdOption[1]->isEnabled()) << "the clock would go into an instrument not read";
    shoot(QStringLiteral("set-page-connected-not-read"));

    // Read: the kept edit on the page, and Update writes it.
    clearInstrumentLog();
    ASSERT_TRUE(click(*window->cmdInst[0]));
    ASSERT_TRUE(waitFor([&] { return window->downloadPage()->cmdDown[1]->isEnabled(); }, kDeskMs));
    ASSERT_TRUE(click(*window->downloadPage()->cmdDown[1]));
    ASSERT_TRUE(waitFor([&] { return window->CurrentInstrument().CommFlags() && !running(); }, 60000))
        << infoText().toStdString();
    EXPECT_EQ(linesOf(5823), 2) << "named again by the read\n" << infoText().toStdString();
    ASSERT_TRUE(click(*window->cmdInst[4]));
    ASSERT_TRUE(waitFor([&] { return !set.isHidden(); }, kDeskMs));
    EXPECT_TRUE(set.lblNoInstrument->isHidden());
    EXPECT_EQ(user.text().toStdString(), "DESK2");
    ASSERT_TRUE(update.isEnabled());
    shoot(QStringLiteral("set-page-kept-edit-shown"));
    QStringList asked;
    QPointer<QWidget> answered;
    const auto told = [](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        return box && box->text() == modMain::LoadResText(5311);
    };
    withWindow([&] { click(update); }, told,
               [&](QWidget* w) {
                   asked << static_cast<QMessageBox*>(w)->text();
                   EXPECT_TRUE(press({QStringLiteral("Return")}));
               },
               [&](QWidget* w) {
                   // The question before it, answered Yes once.
                   auto* box = qobject_cast<QMessageBox*>(w);
                   if (!box || answered == w || QApplication::activeWindow() != w) return;
                   answered = w;
                   asked << box->text();
                   press({QStringLiteral("y")});
               });
    EXPECT_EQ(asked, (QStringList{modMain::LoadResText(5309), modMain::LoadResText(5311)}));
    ASSERT_TRUE(
        waitFor([&] { return !window->CurrentInstrument().Change_UserID(); }, testsupport::kProcessWaitMs))
        << asked.join('|').toStdString();
    EXPECT_TRUE(writesIn(instrumentAsked()).contains("XZ,W,DESK2           "))
        << QByteArray(instrumentAsked().join(' ')).toStdString();
}

// After a run, with the instrument off, its end of the terminal closes (as when the demo's
// instrument ends). The information log says so once, nothing more of it comes, and Exit ends the
// program after its question.
TEST_F(OnTheDesk, DISABLED_APortWhoseOtherEndIsGoneIsToldOnceAndExitEndsTheProgram) {
    ASSERT_TRUE(startWindow());
    ASSERT_TRUE(runOver(1)) << infoText().toStdString();
    ASSERT_TRUE(betweenRuns());
    // The terminal's number stays taken until the test ends: no other terminal gets it meanwhile.
    const int keep = ::open(pty.slavePath().toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(keep, 0);
    pty.stop();
    EXPECT_TRUE(waitFor([&] { return linesOf(5870) > 0; }, testsupport::kProcessWaitMs))
        << infoText().toStdString();
    waitFor([] { return false; }, 15000);
    EXPECT_EQ(linesOf(5870), 1) << infoText().toStdString();
    EXPECT_EQ(serialLog().filter(modMain::LoadResText(5870)).size(), 1);
    EXPECT_TRUE(serialLog().filter(QStringLiteral("Receive Buffer Over Flow")).isEmpty());
    shoot(QStringLiteral("port-gone"));

    QString asked;
    withWindow([&] { click(*window->cmdInst[5]); },
               [](QWidget* w) { return qobject_cast<QMessageBox*>(w) != nullptr; },
               [&](QWidget* w) {
                   asked = static_cast<QMessageBox*>(w)->text();
                   EXPECT_TRUE(press({QStringLiteral("y")}));
               });
    EXPECT_EQ(asked, modMain::LoadResText(5373));
    EXPECT_TRUE(waitFor([&] { return !window->isVisible(); }, kDeskMs)) << "Exit ended the program";
    ::close(keep);
}

// The person's cable goes from one instrument to another without a power-off, the automatic mode
// off. Instrument A is read and an edit made on the Set page (the user ID typed, or a station renamed
// in Detail Settings); A's cable is pulled: the pages show no instrument, "Update" goes and the
// "Serial Port" lamp is grey while the port is looked for. Instrument B (another serial number) is
// plugged in on the same port: connected, not read, the pages still show none and nothing is
// written into B. "Instrument Information" reads B: its own values on the page, the edit named as
// replaced, and still nothing written into B.
class SwapOnTheDesk : public OnTheDesk {
protected:
    void SetUp() override {
        OnTheDesk::SetUp();
        if (IsSkipped()) return;
        QFile ini(dir.filePath(QStringLiteral("ZD4410.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write("Auto Load Mode\tFalse\tFalse\tFalse\r\nDelay\t1\r\n");
        ini.close();
        const QByteArray serialA =
            pty.withSimulator([](zdsim::InstrumentSimulator& s) { return s.value("IN"); });
        other.withSimulator([&](zdsim::InstrumentSimulator& s) {
            demoinstrument::setUp(s, QDateTime::currentDateTime());
            s.setValue("IN", QByteArray("SIM0002").leftJustified(serialA.size(), ' '));
            s.setValue("XZ", QByteArray("USERB").leftJustified(s.value("XZ").size(), ' '));
            s.clearLog();
        });
    }
    void TearDown() override {
        window.reset();
        other.stop();
        if (m_keepA >= 0) ::close(m_keepA);
        OnTheDesk::TearDown();
    }

    QList<QByteArray> askedOfB() {
        return other.withSimulator([](zdsim::InstrumentSimulator& s) { return s.requestBodies(); });
    }
    QColor portLamp() const { return window->downloadPage()->shpStatus[0]->backColor(); }
    bool connected() { return window->uclLM7726().Connected(); }
    // A command of the Download page clicked; false when the page or the command did not come.
    bool clickCommand(int index) {
        if (!click(*window->cmdInst[0])) return false;
        QPushButton& command = *window->downloadPage()->cmdDown[size_t(index)];
        if (!waitFor([&] { return !window->downloadPage()->isHidden() && command.isEnabled(); }, kDeskMs))
            return false;
        return click(command);
    }
    // "Instrument Information" clicked on the Download page; true once the read is over and told
    // complete (the pages may show an instrument read before).
    bool readByHand() {
        const int read = linesOf(5415);
        return clickCommand(DownloadControl::kInstrumentInformation) &&
               waitFor(
                   [&] {
                       return linesOf(5415) > read && window->CurrentInstrument().CommFlags() && !running();
                   },
                   kDeskMs);
    }
    // The user ID replaced by the person's keys in its box on the Set page shown (typed in small
    // letters: the box takes capitals); false at the first step the desk did not take.
    bool replaceUserId(const QString& typed) {
        using testsupport::VirtualDesk;
        return click(userBox()) &&
               waitFor([&] { return QApplication::focusWidget() == &userBox(); }, kDeskMs) &&
               VirtualDesk::xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a")}) &&
               VirtualDesk::xdotool({QStringLiteral("type"), typed}) &&
               waitFor([&] { return window->CurrentInstrument().UserID() == typed.toUpper(); }, kDeskMs);
    }
    // "Update" clicked on the Set page shown, its question answered Yes and the box that follows
    // closed (pictured as `picture`): the texts of both, in order.
    QStringList updateByHand(const QString& picture) {
        QStringList told;
        QPointer<QWidget> answered;
        withWindow([&] { click(*window->setPage()->cmdOption[0]); },
                   [](QWidget* w) {
                       auto* box = qobject_cast<QMessageBox*>(w);
                       return box && box->text() != modMain::LoadResText(5309);
                   },
                   [&](QWidget* w) {
                       told << static_cast<QMessageBox*>(w)->text();
                       shoot(picture);
                       EXPECT_TRUE(press({QStringLiteral("Return")}));
                   },
                   [&](QWidget* w) {
                       auto* box = qobject_cast<QMessageBox*>(w);
                       if (!box || answered == w || QApplication::activeWindow() != w) return;
                       answered = w;
                       told << box->text();
                       press({QStringLiteral("y")});
                   });
        return told;
    }

    // The program started in `language` on A, connected, nothing read. Its port is a link, as a
    // bridge's device name: B's terminal takes its place when B is plugged in.
    void startOnA(platform::UiLanguage language) {
        platform::setUiLanguage(language);
        ASSERT_TRUE(pty.start());
        m_port = dir.filePath(QStringLiteral("port"));
        ASSERT_TRUE(QFile::link(pty.slavePath(), m_port));
        // A's terminal number stays taken after its cable is pulled: no other terminal gets it.
        m_keepA = ::open(pty.slavePath().toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        ASSERT_GE(m_keepA, 0);
        qputenv(platform::kPortsEnvironment, m_port.toLocal8Bit());
        window = std::make_unique<frmMain>();
        window->Show();
        ASSERT_FALSE(modMain::AutoLoad);
        ASSERT_TRUE(waitFor([&] { return connected(); }, kDeskMs)) << infoText().toStdString();
        ASSERT_TRUE(waitFor([&] { return QApplication::activeWindow() == window.get(); }, kDeskMs));
        waitFor([] { return false; }, 500);
    }
    // A's cable pulled: the link is lost.
    void pullA() {
        pty.stop();
        ASSERT_TRUE(waitFor([&] { return !connected(); }, kDeskMs)) << infoText().toStdString();
    }
    // B plugged in on the same port; it connects within a few of the program's looks for it.
    void plugInB() {
        ASSERT_TRUE(other.start());
        const QString link = m_port + QStringLiteral(".new");
        ASSERT_TRUE(QFile::link(other.slavePath(), link));
        ASSERT_EQ(::rename(link.toLocal8Bit().constData(), m_port.toLocal8Bit().constData()), 0);
    }

    void swap(platform::UiLanguage language, bool detailSettings) {
        constexpr int kStation = 2;  // station 3
        const QString edited = detailSettings ? QStringLiteral("DESKST1") : QStringLiteral("SWAP1");
        startOnA(language);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(readByHand()) << infoText().toStdString();
        const QString serialA = window->CurrentInstrument().SerialNo();

        // The edit on A.
        SetPage& set = *window->setPage();
        QPushButton& update = *set.cmdOption[0];
        ASSERT_TRUE(click(*window->cmdInst[4]));
        ASSERT_TRUE(waitFor([&] { return !set.isHidden(); }, kDeskMs));
        if (detailSettings) {
            bool pressedOk = false;
            withWindow([&] { window->setControl()->cmdOptionDisp_Click(5); },
                       [](QWidget* w) { return qobject_cast<frmFsDialog*>(w) != nullptr; },
                       [&](QWidget* w) {
                           auto* detail = static_cast<frmFsDialog*>(w);
                           detail->vfgStation->setTextMatrix(kStation, 1, edited);
                           pressedOk = clickNow(*detail->cmdOK);
                       });
            ASSERT_TRUE(pressedOk);
            ASSERT_EQ(window->CurrentInstrument().StationList(kStation), edited);
            ASSERT_TRUE(window->CurrentInstrument().Change_StationList(kStation));
        } else {
            // A's user ID replaced by the person's.
            ASSERT_TRUE(replaceUserId(QStringLiteral("swap1"))) << userBox().text().toStdString();
            ASSERT_EQ(window->CurrentInstrument().UserID(), edited);
        }
        EXPECT_TRUE(update.isEnabled());
        shoot(QStringLiteral("swap-%1-edit-on-a").arg(detailSettings ? "detail" : "user"));

        // A's cable pulled.
        pullA();
        if (HasFatalFailure()) return;
        EXPECT_FALSE(set.lblNoInstrument->isHidden());
        EXPECT_TRUE(userBox().text().isEmpty());
        EXPECT_FALSE(update.isEnabled());
        EXPECT_TRUE(window->downloadPage()->lblStatus[5]->text().isEmpty()) << "A's serial number shown";
        EXPECT_TRUE(waitFor([&] { return portLamp() == QColor(160, 160, 160); }, kDeskMs))
            << "the Serial Port lamp while the port is looked for";
        shoot(QStringLiteral("swap-%1-cable-pulled").arg(detailSettings ? "detail" : "user"));

        // B plugged in on the same port.
        plugInB();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(waitFor([&] { return connected(); }, kDeskMs)) << infoText().toStdString();
        EXPECT_TRUE(waitFor([&] { return portLamp() == QColor(0, 255, 0); }, kDeskMs));
        EXPECT_FALSE(set.lblNoInstrument->isHidden());
        EXPECT_TRUE(userBox().text().isEmpty());
        EXPECT_FALSE(update.isEnabled()) << "Update would write A's page into B";
        click(update);
        waitFor([] { return false; }, 1500);
        EXPECT_TRUE(writesIn(askedOfB()).isEmpty()) << QByteArray(askedOfB().join(' ')).toStdString();
        shoot(QStringLiteral("swap-%1-b-connected").arg(detailSettings ? "detail" : "user"));

        // B read: its own values, the edit named as replaced, nothing written into B.
        ASSERT_TRUE(readByHand()) << infoText().toStdString();
        const clsInstrument& ins = window->CurrentInstrument();
        EXPECT_EQ(ins.SerialNo().trimmed(), QStringLiteral("SIM0002"));
        EXPECT_NE(ins.SerialNo(), serialA);
        EXPECT_EQ(linesOf(5824), 1) << infoText().toStdString();
        EXPECT_EQ(linesOf(5823), 0) << infoText().toStdString();
        const QString named = infoText().section(modMain::LoadResText(5824).trimmed(), 1);
        EXPECT_TRUE(named.contains(edited)) << infoText().toStdString();
        if (detailSettings) {
            EXPECT_EQ(ins.StationList(kStation).trimmed(), QStringLiteral("ST002"));
            EXPECT_FALSE(ins.Change_StationList(kStation));
        } else {
            EXPECT_EQ(ins.UserID().trimmed(), QStringLiteral("USERB"));
            EXPECT_FALSE(ins.Change_UserID());
        }
        EXPECT_TRUE(writesIn(askedOfB()).isEmpty()) << QByteArray(askedOfB().join(' ')).toStdString();
        shoot(QStringLiteral("swap-%1-b-read").arg(detailSettings ? "detail" : "user"));
        ASSERT_TRUE(click(*window->cmdInst[4]));
        ASSERT_TRUE(waitFor([&] { return !set.isHidden(); }, kDeskMs));
        EXPECT_TRUE(set.lblNoInstrument->isHidden());
        EXPECT_EQ(userBox().text().trimmed(), QStringLiteral("USERB"));
        EXPECT_TRUE(update.isEnabled());
        shoot(QStringLiteral("swap-%1-b-on-the-set-page").arg(detailSettings ? "detail" : "user"));

        // Update with nothing changed asks, writes nothing and shows no box after the question.
        QStringList told;
        const auto isBox = [](QWidget* w) { return qobject_cast<QMessageBox*>(w) != nullptr; };
        const auto answer = [&](const QString& picture, const QString& key) {
            return [&, picture, key](QWidget* w) {
                told << static_cast<QMessageBox*>(w)->text();
                shoot(picture);
                EXPECT_TRUE(press({key}));
            };
        };
        withWindow([&] { click(update); }, isBox, answer(QStringLiteral("update-nothing-to-write"), "y"));
        EXPECT_EQ(told, QStringList{modMain::LoadResText(5309)});
        EXPECT_TRUE(writesIn(askedOfB()).isEmpty());
        if (!detailSettings) {
            // B's place taken by a third instrument while the link stayed up: Update reads its serial
            // number first, asks, and writes nothing into it.
            other.withSimulator([](zdsim::InstrumentSimulator& s) {
                s.setValue("IN", QByteArray("SIM0003").leftJustified(s.value("IN").size(), ' '));
                s.clearLog();
            });
            ASSERT_TRUE(click(userBox()));
            ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == &userBox(); }, kDeskMs));
            ASSERT_TRUE(testsupport::VirtualDesk::xdotool({QStringLiteral("type"), QStringLiteral("2")}));
            ASSERT_TRUE(waitFor([&] { return window->CurrentInstrument().Change_UserID(); }, kDeskMs));
            told = updateByHand(QStringLiteral("update-another-instrument"));
            EXPECT_EQ(told, (QStringList{modMain::LoadResText(5309),
                                         modMain::LoadResText(5882, "SIM0003", "SIM0002").trimmed()}));
            EXPECT_EQ(writesIn(askedOfB()), QList<QByteArray>{})
                << QByteArray(askedOfB().join(' ')).toStdString();
            EXPECT_FALSE(set.lblNoInstrument->isHidden());
            EXPECT_FALSE(update.isEnabled());
            shoot(QStringLiteral("update-another-instrument-after"));
        }
    }

    zdsim::PtySimulator other;

private:
    QString m_port;
    int m_keepA = -1;
};

TEST_F(SwapOnTheDesk, DISABLED_AUserIdEditIsNeverWrittenIntoAnotherInstrumentInEnglish) {
    swap(platform::UiLanguage::English, false);
}
TEST_F(SwapOnTheDesk, DISABLED_AUserIdEditIsNeverWrittenIntoAnotherInstrumentInJapanese) {
    swap(platform::UiLanguage::Japanese, false);
}
TEST_F(SwapOnTheDesk, DISABLED_ADetailSettingsEditIsNeverWrittenIntoAnotherInstrumentInEnglish) {
    swap(platform::UiLanguage::English, true);
}
TEST_F(SwapOnTheDesk, DISABLED_ADetailSettingsEditIsNeverWrittenIntoAnotherInstrumentInJapanese) {
    swap(platform::UiLanguage::Japanese, true);
}

// "Clear Logger Data" erases only the instrument read. A (the demo instrument) is downloaded with
// "Complete Download"; then B, another instrument with its own memory, answers in its place: behind
// the port that stays (a cradle, a hub: the line shows no change), or on the cable swapped while the
// erase's question is open. B is never asked to erase, its memory is as it was, and the information
// log says why; the pages show no instrument and "Download Logger Data" and "Clear Logger Data" wait
// for a read. A swap while the "Power Off" question is open, answered No, leaves them waiting too.
class ClearOnTheDesk : public SwapOnTheDesk {
protected:
    void SetUp() override {
        SwapOnTheDesk::SetUp();
        if (IsSkipped()) return;
        other.withSimulator([&](zdsim::InstrumentSimulator& s) { s.setImage(imageB); });
    }

    // A started, connected and downloaded by hand.
    void downloadA(platform::UiLanguage language) {
        startOnA(language);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(clickCommand(DownloadControl::kCompleteDownload));
        ASSERT_TRUE(
            waitFor([&] { return !running() && commandOffered(DownloadControl::kClearLoggerData); }, kDeskMs))
            << infoText().toStdString();
        serialA = window->CurrentInstrument().SerialNo().trimmed();
    }
    bool commandOffered(int index) { return window->downloadPage()->cmdDown[size_t(index)]->isEnabled(); }
    // The connections the information log told (A's and B's answer alike).
    int connectionsTold() const {
        return int(infoText().count(modMain::LoadResText(5432, modMain::InstrumentIdText).trimmed()));
    }
    // The question of `command` opened by the person's click; `whileAsked` runs while it is open, then
    // the person answers with `key`. The question asked, empty when none came.
    QString askAndAnswer(int command, const std::function<void()>& whileAsked, const QString& key,
                         const QString& picture) {
        QString asked;
        withWindow([&] { clickCommand(command); },
                   [](QWidget* w) { return qobject_cast<QMessageBox*>(w) != nullptr; },
                   [&](QWidget* w) {
                       asked = static_cast<QMessageBox*>(w)->text();
                       if (whileAsked) whileAsked();
                       shoot(picture);
                       EXPECT_TRUE(press({key}));
                   });
        EXPECT_TRUE(waitFor([&] { return !running(); }, kDeskMs));
        return asked;
    }
    // While the question is open, A's cable pulled and B's plugged in: B answers the program's
    // connect, which waits for the question.
    void swapWhileAsked() {
        pullA();
        plugInB();
        EXPECT_TRUE(waitFor([&] { return connected(); }, kDeskMs)) << infoText().toStdString();
        EXPECT_TRUE(onlyConnectAttempts(askedOfB())) << QByteArray(askedOfB().join(' ')).toStdString();
    }
    // B was asked nothing that erases it, and its memory is as it was.
    void bKeptItsLogs(const QList<QByteArray>& asked, const QByteArray& memory) {
        for (const QByteArray& b : asked) EXPECT_FALSE(b.startsWith("XC,")) << b.toStdString();
        EXPECT_TRUE(memory == imageB) << "B's memory changed";
    }
    QByteArray memoryOfB() {
        return other.withSimulator([](zdsim::InstrumentSimulator& s) { return s.image(); });
    }
    // The pages show no instrument and the commands on the logs wait for a read.
    void waitingForARead() {
        EXPECT_TRUE(window->downloadPage()->lblStatus[5]->text().isEmpty()) << "a serial number shown";
        EXPECT_FALSE(commandOffered(DownloadControl::kDownloadLoggerData));
        EXPECT_FALSE(commandOffered(DownloadControl::kClearLoggerData));
    }

    void behindThePort(platform::UiLanguage language) {
        downloadA(language);
        if (HasFatalFailure()) return;
        // B takes A's place behind the port: its identity and memory answer on A's terminal.
        pty.withSimulator([&](zdsim::InstrumentSimulator& s) {
            s.setValue("IN", QByteArray("SIM0002").leftJustified(s.value("IN").size(), ' '));
            s.setValue("XZ", QByteArray("USERB").leftJustified(s.value("XZ").size(), ' '));
            s.setImage(imageB);
            s.clearLog();
        });
        const QString asked = askAndAnswer(DownloadControl::kClearLoggerData, {}, QStringLiteral("y"),
                                           QStringLiteral("clear-asked"));
        EXPECT_EQ(asked, modMain::LoadResText(5343));
        const QList<QByteArray> askedOfBehind = instrumentAsked();
        EXPECT_EQ(askedOfBehind, QList<QByteArray>{"IN,R,"})
            << QByteArray(askedOfBehind.join(' ')).toStdString();
        bKeptItsLogs(askedOfBehind,
                     pty.withSimulator([](zdsim::InstrumentSimulator& s) { return s.image(); }));
        const QString told = modMain::LoadResText(5887, QStringLiteral("SIM0002"), serialA).trimmed();
        EXPECT_EQ(infoText().count(told), 1) << infoText().toStdString();
        EXPECT_EQ(linesOf(5434), 0) << "an erase told done";
        waitingForARead();
        shoot(QStringLiteral("clear-another-instrument-behind-the-port"));
    }

    void clearQuestionOverASwap(platform::UiLanguage language) {
        downloadA(language);
        if (HasFatalFailure()) return;
        const QString asked = askAndAnswer(
            DownloadControl::kClearLoggerData, [&] { swapWhileAsked(); }, QStringLiteral("y"),
            QStringLiteral("clear-asked-over-a-swap"));
        EXPECT_EQ(asked, modMain::LoadResText(5343));
        // The connect that waited for the question is handled: B connected, not read.
        EXPECT_TRUE(waitFor([&] { return connectionsTold() == 2; }, kDeskMs)) << infoText().toStdString();
        EXPECT_TRUE(onlyConnectAttempts(askedOfB())) << QByteArray(askedOfB().join(' ')).toStdString();
        bKeptItsLogs(askedOfB(), memoryOfB());
        EXPECT_EQ(linesOf(5888), 1) << infoText().toStdString();
        EXPECT_EQ(linesOf(5433), 0) << "an erase begun";
        waitingForARead();
        shoot(QStringLiteral("clear-answered-after-a-swap"));
    }

    void powerOffQuestionOverASwap(platform::UiLanguage language) {
        startOnA(language);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(readByHand()) << infoText().toStdString();
        ASSERT_TRUE(commandOffered(DownloadControl::kClearLoggerData));
        const QString asked = askAndAnswer(
            DownloadControl::kPowerOff, [&] { swapWhileAsked(); }, QStringLiteral("Escape"),
            QStringLiteral("power-off-asked-over-a-swap"));
        EXPECT_EQ(asked, modMain::LoadResText(5347));
        EXPECT_TRUE(waitFor([&] { return connectionsTold() == 2; }, kDeskMs)) << infoText().toStdString();
        waitingForARead();
        // The person clicks "Clear Logger Data" all the same: nothing is asked, B is asked nothing.
        ASSERT_TRUE(click(*window->downloadPage()->cmdDown[DownloadControl::kClearLoggerData]));
        waitFor([] { return false; }, 2000);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_TRUE(onlyConnectAttempts(askedOfB())) << QByteArray(askedOfB().join(' ')).toStdString();
        bKeptItsLogs(askedOfB(), memoryOfB());
        EXPECT_FALSE(other.withSimulator([](zdsim::InstrumentSimulator& s) { return s.poweredOff(); }));
        shoot(QStringLiteral("power-off-no-after-a-swap"));
    }

    // "Date/Time Set" on A, its question open while A's cable is pulled and B's plugged in: the Yes
    // writes nothing into B, and a box and the information log say why. B is read by "Complete
    // Download"; then a third instrument takes B's place behind the port that stays: "Download Logger
    // Data" reads nothing of its memory and stores none of its power events (which name no
    // instrument) under B, says which instrument answered, and the commands wait for a read.
    void clockAndLogsOfTheInstrumentRead(platform::UiLanguage language) {
        downloadA(language);
        if (HasFatalFailure()) return;
        SetPage& set = *window->setPage();
        QPushButton& dateTime = *set.cmdOption[1];
        ASSERT_TRUE(click(*window->cmdInst[4]));
        ASSERT_TRUE(waitFor([&] { return !set.isHidden() && dateTime.isEnabled(); }, kDeskMs));
        QStringList told;
        QPointer<QWidget> question;
        withWindow([&] { click(dateTime); },
                   [](QWidget* w) {
                       auto* box = qobject_cast<QMessageBox*>(w);
                       return box && box->text() != modMain::LoadResText(5309);
                   },
                   [&](QWidget* w) {
                       told << static_cast<QMessageBox*>(w)->text();
                       shoot(QStringLiteral("clock-answered-after-a-swap"));
                       EXPECT_TRUE(press({QStringLiteral("Return")}));
                   },
                   [&](QWidget* w) {
                       if (question == w || QApplication::activeWindow() != w) return;
                       question = w;
                       told << static_cast<QMessageBox*>(w)->text();
                       swapWhileAsked();
                       shoot(QStringLiteral("clock-asked-over-a-swap"));
                       EXPECT_TRUE(press({QStringLiteral("y")}));
                   });
        EXPECT_EQ(told, (QStringList{modMain::LoadResText(5309), modMain::LoadResText(5888).trimmed()}));
        EXPECT_TRUE(waitFor([&] { return connectionsTold() == 2; }, kDeskMs)) << infoText().toStdString();
        EXPECT_TRUE(onlyConnectAttempts(askedOfB())) << QByteArray(askedOfB().join(' ')).toStdString();
        EXPECT_EQ(linesOf(5888), 1) << infoText().toStdString();
        EXPECT_FALSE(dateTime.isEnabled()) << "B is not read";
        waitingForARead();

        // B read; a third instrument behind B's port.
        ASSERT_TRUE(clickCommand(DownloadControl::kCompleteDownload));
        ASSERT_TRUE(waitFor(
            [&] { return !running() && commandOffered(DownloadControl::kDownloadLoggerData); }, kDeskMs))
            << infoText().toStdString();
        const qint64 logs = rowsOf("Log_Head"), powerEvents = rowsOf("Power_Event");
        other.withSimulator([&](zdsim::InstrumentSimulator& s) {
            s.setValue("IN", QByteArray("SIM0003").leftJustified(s.value("IN").size(), ' '));
            s.setValue("XZ", QByteArray("USERC").leftJustified(s.value("XZ").size(), ' '));
            s.setImage(demoinstrument::image("SIM0003", "STATION-C", "USERC", QDate::currentDate()));
            s.clearLog();
        });
        ASSERT_TRUE(clickCommand(DownloadControl::kDownloadLoggerData));
        const QString another =
            modMain::LoadResText(5889, QStringLiteral("SIM0003"), QStringLiteral("SIM0002")).trimmed();
        ASSERT_TRUE(waitFor([&] { return !running() && infoText().contains(another); }, kDeskMs))
            << infoText().toStdString();
        EXPECT_EQ(askedOfB(), QList<QByteArray>{"IN,R,"}) << QByteArray(askedOfB().join(' ')).toStdString();
        EXPECT_EQ(infoText().count(another), 1) << infoText().toStdString();
        EXPECT_EQ(rowsOf("Log_Head"), logs);
        EXPECT_EQ(rowsOf("Power_Event"), powerEvents) << "power events filed under the instrument read";
        waitingForARead();
        shoot(QStringLiteral("download-another-instrument-behind-the-port"));
    }
    qint64 rowsOf(const char* table) const {
        return query(QStringLiteral("SELECT COUNT(*) AS n FROM %1").arg(QLatin1String(table))).toInt(0, "n");
    }

    const QByteArray imageB = demoinstrument::image("SIM0002", "STATION-B", "USERB", QDate::currentDate());
    QString serialA;
};

TEST_F(ClearOnTheDesk, DISABLED_AnotherInstrumentBehindThePortIsNotErasedInEnglish) {
    behindThePort(platform::UiLanguage::English);
}
TEST_F(ClearOnTheDesk, DISABLED_AnotherInstrumentBehindThePortIsNotErasedInJapanese) {
    behindThePort(platform::UiLanguage::Japanese);
}
TEST_F(ClearOnTheDesk, DISABLED_ClearAnsweredAfterACableSwapErasesNothingInEnglish) {
    clearQuestionOverASwap(platform::UiLanguage::English);
}
TEST_F(ClearOnTheDesk, DISABLED_ClearAnsweredAfterACableSwapErasesNothingInJapanese) {
    clearQuestionOverASwap(platform::UiLanguage::Japanese);
}
TEST_F(ClearOnTheDesk, DISABLED_APowerOffQuestionOverACableSwapLeavesTheCommandsWaitingInEnglish) {
    powerOffQuestionOverASwap(platform::UiLanguage::English);
}
TEST_F(ClearOnTheDesk, DISABLED_APowerOffQuestionOverACableSwapLeavesTheCommandsWaitingInJapanese) {
    powerOffQuestionOverASwap(platform::UiLanguage::Japanese);
}
TEST_F(ClearOnTheDesk, DISABLED_NoClockWrittenAndNoLogsReadOfAnotherInstrumentInEnglish) {
    clockAndLogsOfTheInstrumentRead(platform::UiLanguage::English);
}
TEST_F(ClearOnTheDesk, DISABLED_NoClockWrittenAndNoLogsReadOfAnotherInstrumentInJapanese) {
    clockAndLogsOfTheInstrumentRead(platform::UiLanguage::Japanese);
}

// Power events name no instrument: a download files them under the identity the instrument answers
// just before its memory is read, once, whatever the Set page holds. A's user ID is replaced by the
// person's keys on the Set page and "Update" pressed: A takes the write but every reply to it is
// lost, so the write is told failed and the edit stays on the page, flagged; or the write goes
// through, and then A2 (A's serial number and memory, other IDs: an instrument renumbered, or its IDs
// changed on another computer) takes A's place behind the port that stays. Either way the power
// events are stored once under what the instrument held at the download, and neither "Instrument
// Information" nor another download stores them again. The instrument's own settings are the truth.
class FiledOnTheDesk : public ClearOnTheDesk {
protected:
    // The identity the instrument holds, as a head names it: "serial|station|user".
    QString instrumentHolds() {
        return pty.withSimulator([](zdsim::InstrumentSimulator& s) {
            return QStringList{QString::fromLatin1(s.value("IN")).trimmed(),
                               QString::fromLatin1(s.stationId()).trimmed(),
                               QString::fromLatin1(s.value("XZ")).trimmed()}
                .join(QLatin1Char('|'));
        });
    }
    // The identities the stored power events are filed under, each "serial|station|user", sorted.
    std::string filedUnder() const { return powerEventHeads().join(QStringLiteral("; ")).toStdString(); }
    static QString withUser(const QString& held, const QString& user) {
        return held.section(QLatin1Char('|'), 0, 1) + QLatin1Char('|') + user;
    }
    bool showSetPage() {
        return click(*window->cmdInst[4]) && waitFor([&] { return !window->setPage()->isHidden(); }, kDeskMs);
    }
    // "Download Logger Data" clicked; true once its memory read has begun and the program is at rest.
    bool downloadByHand() {
        const int begun = linesOf(5465);
        return clickCommand(DownloadControl::kDownloadLoggerData) &&
               waitFor([&] { return linesOf(5465) > begun && !running(); }, kDeskMs);
    }

    void writeWhoseReplyIsLost(platform::UiLanguage language) {
        startOnA(language);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(readByHand()) << infoText().toStdString();
        const QString before = instrumentHolds();
        ASSERT_TRUE(showSetPage());
        ASSERT_TRUE(replaceUserId(QStringLiteral("upden"))) << userBox().text().toStdString();
        pty.withSimulator([](zdsim::InstrumentSimulator& s) {
            s.addFault(zdsim::SimFault{zdsim::SimFault::ReplyLost, "XZ,W,", 0, -1});
        });
        const QStringList told = updateByHand(QStringLiteral("filed-write-reply-lost"));
        pty.withSimulator([](zdsim::InstrumentSimulator& s) { s.clearFaults(); });
        EXPECT_EQ(told, (QStringList{modMain::LoadResText(5309), modMain::LoadResText(5430).trimmed()}));
        const QString held = instrumentHolds();
        ASSERT_EQ(held, withUser(before, QStringLiteral("UPDEN"))) << "the instrument took the write";
        ASSERT_TRUE(window->CurrentInstrument().Change_UserID());

        ASSERT_TRUE(downloadByHand()) << infoText().toStdString();
        const qint64 events = rows("Power_Event");
        ASSERT_GT(events, 0) << infoText().toStdString();
        EXPECT_EQ(filedUnder(), held.toStdString());
        // The edit as the person left it: on the page, flagged for the next Update.
        ASSERT_TRUE(showSetPage());
        EXPECT_EQ(userBox().text().trimmed(), QStringLiteral("UPDEN"));
        EXPECT_TRUE(window->CurrentInstrument().Change_UserID());
        EXPECT_TRUE(window->setPage()->cmdOption[0]->isEnabled());
        shoot(QStringLiteral("filed-write-reply-lost-downloaded"));

        ASSERT_TRUE(readByHand()) << infoText().toStdString();
        EXPECT_EQ(filedUnder(), held.toStdString());
        ASSERT_TRUE(downloadByHand()) << infoText().toStdString();
        EXPECT_EQ(filedUnder(), held.toStdString());
        EXPECT_EQ(rows("Power_Event"), events);
        EXPECT_EQ(instrumentHolds(), held);
        ASSERT_TRUE(showSetPage());
        EXPECT_EQ(userBox().text().trimmed(), QStringLiteral("UPDEN"));
    }

    void sameSerialNumber(platform::UiLanguage language) {
        downloadA(language);
        if (HasFatalFailure()) return;
        const qint64 events = rows("Power_Event");
        ASSERT_GT(events, 0) << infoText().toStdString();
        const QString heldByA = instrumentHolds();
        ASSERT_EQ(filedUnder(), heldByA.toStdString());
        ASSERT_TRUE(showSetPage());
        ASSERT_TRUE(replaceUserId(QStringLiteral("upden"))) << userBox().text().toStdString();
        EXPECT_EQ(updateByHand(QStringLiteral("filed-update-written")),
                  (QStringList{modMain::LoadResText(5309), modMain::LoadResText(5311)}));
        ASSERT_EQ(instrumentHolds(), withUser(heldByA, QStringLiteral("UPDEN")));
        EXPECT_FALSE(window->CurrentInstrument().Change_UserID());

        // A2 behind the port: A's serial number and memory, its own IDs.
        pty.withSimulator([](zdsim::InstrumentSimulator& s) {
            s.setValue("XZ", QByteArray("USERX").leftJustified(s.value("XZ").size(), ' '));
            s.setStationId(QByteArray("STX").leftJustified(s.stationId().size(), ' '));
            s.clearLog();
        });
        const QString heldByA2 = instrumentHolds();
        QStringList both{heldByA, heldByA2};
        both.sort();
        const std::string heads = both.join(QStringLiteral("; ")).toStdString();
        ASSERT_TRUE(downloadByHand()) << infoText().toStdString();
        EXPECT_EQ(filedUnder(), heads);
        EXPECT_EQ(rows("Power_Event"), 2 * events);
        EXPECT_EQ(window->CurrentInstrument().UserID(), QStringLiteral("UPDEN")) << "the page as it was";
        shoot(QStringLiteral("filed-same-serial-number-downloaded"));

        ASSERT_TRUE(readByHand()) << infoText().toStdString();
        EXPECT_EQ(window->CurrentInstrument().UserID().trimmed(), QStringLiteral("USERX"));
        EXPECT_EQ(window->CurrentInstrument().StationID().trimmed(), QStringLiteral("STX"));
        ASSERT_TRUE(downloadByHand()) << infoText().toStdString();
        EXPECT_EQ(filedUnder(), heads);
        EXPECT_EQ(rows("Power_Event"), 2 * events);
        EXPECT_TRUE(writesIn(instrumentAsked()).isEmpty())
            << QByteArray(instrumentAsked().join(' ')).toStdString();
        EXPECT_EQ(instrumentHolds(), heldByA2);
    }
};

TEST_F(FiledOnTheDesk, DISABLED_AWriteWhoseReplyIsLostFilesUnderWhatTheInstrumentHoldsInEnglish) {
    writeWhoseReplyIsLost(platform::UiLanguage::English);
}
TEST_F(FiledOnTheDesk, DISABLED_AWriteWhoseReplyIsLostFilesUnderWhatTheInstrumentHoldsInJapanese) {
    writeWhoseReplyIsLost(platform::UiLanguage::Japanese);
}
TEST_F(FiledOnTheDesk, DISABLED_AnotherInstrumentWithTheSameSerialNumberFilesUnderItsOwnIdsInEnglish) {
    sameSerialNumber(platform::UiLanguage::English);
}
TEST_F(FiledOnTheDesk, DISABLED_AnotherInstrumentWithTheSameSerialNumberFilesUnderItsOwnIdsInJapanese) {
    sameSerialNumber(platform::UiLanguage::Japanese);
}

// The automatic download with data removal; in the middle of A's memory read another instrument (B,
// its own serial number and memory) takes A's place behind the port that stays. Nothing of that read
// is stored and nothing is erased; the instrument is switched off, and after the reset the screen
// says that the memory read came from two instruments, and the run ends red.
class TwoInstrumentsOnTheDesk : public OnTheDesk {
protected:
    void readFromTwo(platform::UiLanguage language) {
        platform::setUiLanguage(language);
        const QString serialA = instrumentIdentity().section(QLatin1Char('/'), 0, 0);
        const QByteArray imageB =
            demoinstrument::image("SIM0002", "STATION-B", "USERB", QDate::currentDate());
        pty.withSimulator([&](zdsim::InstrumentSimulator& s) {
            s.setPowerOnAfter(600000);  // one run: the screen stays as it ended
            // From the second memory block on, B answers.
            s.setBeforeAnswer([&s, imageB, blocks = 0](const QByteArray& body) mutable {
                if (!body.startsWith("EP,R,") || ++blocks != 2) return;
                s.setValue("IN", QByteArray("SIM0002").leftJustified(s.value("IN").size(), ' '));
                s.setImage(imageB);
            });
        });
        ASSERT_TRUE(startWindow());
        const QString told = modMain::LoadResText(5890, QStringLiteral("SIM0002"), serialA).trimmed();
        ASSERT_TRUE(
            waitFor([&] { return infoText().contains(told) && poweredOff() && !running(); }, runBoundMs))
            << infoText().toStdString();
        ASSERT_TRUE(betweenRuns());
        EXPECT_EQ(runs(), 0) << "an erase";
        EXPECT_EQ(query(QStringLiteral("SELECT COUNT(*) AS n FROM Log_Head")).toInt(0, "n"), 0);
        EXPECT_EQ(query(QStringLiteral("SELECT COUNT(*) AS n FROM Power_Event")).toInt(0, "n"), 0);
        const std::vector<InfoLine> lines = stepLines();
        ASSERT_FALSE(lines.empty());
        EXPECT_NE(std::find(lines.begin(), lines.end(), InfoLine{told, DownloadControl::kRed}), lines.end());
        EXPECT_EQ(lines.back(), (InfoLine{modMain::LoadResText(5411).trimmed(), DownloadControl::kRed}))
            << infoText().toStdString();
        shoot(QStringLiteral("automatic-download-from-two-instruments"));
    }
};

TEST_F(TwoInstrumentsOnTheDesk, DISABLED_AMemoryReadFromTwoInstrumentsStoresAndErasesNothingInEnglish) {
    readFromTwo(platform::UiLanguage::English);
}
TEST_F(TwoInstrumentsOnTheDesk, DISABLED_AMemoryReadFromTwoInstrumentsStoresAndErasesNothingInJapanese) {
    readFromTwo(platform::UiLanguage::Japanese);
}

// The program started before the instrument's cable is plugged in: the port its name leads to is
// not there. The information log says so once and that the port is looked for, the "Serial Port"
// lamp is grey; plugged in, the port is found within seconds, said so, and the automatic download
// runs whole.
class PortLaterOnTheDesk : public OnTheDesk {
protected:
    void pluggedInLater(platform::UiLanguage language) {
        platform::setUiLanguage(language);
        const QString port = dir.filePath(QStringLiteral("port"));
        qputenv(platform::kPortsEnvironment, port.toLocal8Bit());
        window = std::make_unique<frmMain>();
        window->Show();
        ASSERT_FALSE(window->uclLM7726().PortOpen());
        const QStringList looking{
            modMain::LoadResText(5780, QStringLiteral("10C4:EA60"), QStringLiteral("ZD4410_PORTS")),
            modMain::LoadResText(5881)};
        EXPECT_EQ(infoText().trimmed(), looking.join(QStringLiteral("\r\n")));
        waitFor([] { return false; }, 3000);
        EXPECT_EQ(infoText().trimmed(), looking.join(QStringLiteral("\r\n"))) << "one line, not one per look";
        EXPECT_EQ(window->downloadPage()->shpStatus[0]->backColor(), QColor(160, 160, 160));
        shoot(QStringLiteral("port-looked-for"));

        ASSERT_TRUE(pty.start());
        ASSERT_TRUE(QFile::link(pty.slavePath(), port));
        ASSERT_TRUE(waitFor([&] { return window->uclLM7726().PortOpen(); }, kDeskMs)) << "found";
        EXPECT_TRUE(infoText().contains(modMain::LoadResText(5884, port).trimmed()))
            << infoText().toStdString();
        EXPECT_EQ(window->downloadPage()->shpStatus[0]->backColor(), QColor(0, 255, 0));
        shoot(QStringLiteral("port-found"));
        ASSERT_TRUE(runOver(1)) << infoText().toStdString();
        EXPECT_EQ(linesOf(5410), 1) << infoText().toStdString();  // the automatic download complete
        shoot(QStringLiteral("port-found-run-over"));
    }
};

TEST_F(PortLaterOnTheDesk, DISABLED_APortPluggedInAfterTheStartIsFoundAndARunWorksInEnglish) {
    pluggedInLater(platform::UiLanguage::English);
}
TEST_F(PortLaterOnTheDesk, DISABLED_APortPluggedInAfterTheStartIsFoundAndARunWorksInJapanese) {
    pluggedInLater(platform::UiLanguage::Japanese);
}

// ---- the tests that set up the desk ---------------------------------------------------------

using testsupport::runOnADesk;

void runOnADesk(const QString& test) {
    runOnADesk(QStringList{test});
}
// The test named, in English and in Japanese.
void runOnADeskInBothLanguages(const QString& test) {
    runOnADesk(QStringList{test + QStringLiteral("InEnglish"), test + QStringLiteral("InJapanese")});
}

TEST(Desk, KeysTypedWhileARunStartsNeverReachItsCancel) {
    SKIP_WITHOUT_A_DESK();
    runOnADesk(QStringLiteral("OnTheDesk.DISABLED_KeysTypedWhileARunStartsNeverReachItsCancel"));
}

TEST(Desk, AWindowOpenBetweenRunsHoldsTheNextRunAndNoKeyCancelsIt) {
    SKIP_WITHOUT_A_DESK();
    runOnADesk(QStringLiteral("OnTheDesk.DISABLED_AWindowOpenBetweenRunsHoldsTheNextRunAndNoKeyCancelsIt"));
}

TEST(Desk, DetailSettingsOpenWhenTheInstrumentConnectsHoldsTheRunAndKeepsItsEdit) {
    SKIP_WITHOUT_A_DESK();
    runOnADesk(QStringLiteral(
        "OnTheDesk.DISABLED_DetailSettingsOpenWhenTheInstrumentConnectsHoldsTheRunAndKeepsItsEdit"));
}

TEST(Desk, ThePasswordAndTheQuestionAfterItTellTheWaitOnce) {
    SKIP_WITHOUT_A_DESK();
    runOnADesk(QStringLiteral("OnTheDesk.DISABLED_ThePasswordAndTheQuestionAfterItTellTheWaitOnce"));
}

TEST(Desk, CtrlShiftCCancelsARunFromTheKeyboardAndNoStrayKeyDoes) {
    SKIP_WITHOUT_A_DESK();
    runOnADesk(QStringLiteral("OnTheDesk.DISABLED_CtrlShiftCCancelsARunFromTheKeyboardAndNoStrayKeyDoes"));
}

TEST(Desk, AQuestionOfTheRunClosingAboveTheProgressWindowLeavesItWithoutTheKeyboard) {
    SKIP_WITHOUT_A_DESK();
    runOnADesk(QStringLiteral(
        "OnTheDesk.DISABLED_AQuestionOfTheRunClosingAboveTheProgressWindowLeavesItWithoutTheKeyboard"));
}

TEST(Desk, AKeptLogIsToldAndTheAutomaticDownloadEndsRed) {
    SKIP_WITHOUT_A_DESK();
    runOnADeskInBothLanguages(
        QStringLiteral("KeptRingOnTheDesk.DISABLED_TheAutomaticDownloadTellsTheKeptLogAndEndsRed"));
}

TEST(Desk, AKeptLogIsToldAndACompleteDownloadEndsRed) {
    SKIP_WITHOUT_A_DESK();
    runOnADeskInBothLanguages(
        QStringLiteral("KeptRingOnTheDesk.DISABLED_ACompleteDownloadTellsTheKeptLogAndEndsRed"));
}

TEST(Desk, TheScreenReadersToggleOfAutomaticDownloadAsksAndIsActedOn) {
    SKIP_WITHOUT_A_DESK();
    runOnADesk(
        QStringLiteral("OnTheDesk.DISABLED_TheScreenReadersToggleOfAutomaticDownloadAsksAndIsActedOn"));
}

TEST(Desk, UpdateWritesOnlyWhatTheSetPageShows) {
    SKIP_WITHOUT_A_DESK();
    runOnADesk(QStringLiteral("OnTheDesk.DISABLED_UpdateWritesOnlyWhatTheSetPageShows"));
}

TEST(Desk, AUserIdEditIsNeverWrittenIntoAnotherInstrumentPluggedInWithoutAPowerOff) {
    SKIP_WITHOUT_A_DESK();
    runOnADeskInBothLanguages(
        QStringLiteral("SwapOnTheDesk.DISABLED_AUserIdEditIsNeverWrittenIntoAnotherInstrument"));
}

TEST(Desk, ADetailSettingsEditIsNeverWrittenIntoAnotherInstrumentPluggedInWithoutAPowerOff) {
    SKIP_WITHOUT_A_DESK();
    runOnADeskInBothLanguages(
        QStringLiteral("SwapOnTheDesk.DISABLED_ADetailSettingsEditIsNeverWrittenIntoAnotherInstrument"));
}

TEST(Desk, ClearErasesNothingWhenAnotherInstrumentAnswersBehindThePortThatStays) {
    SKIP_WITHOUT_A_DESK();
    runOnADeskInBothLanguages(
        QStringLiteral("ClearOnTheDesk.DISABLED_AnotherInstrumentBehindThePortIsNotErased"));
}

TEST(Desk, ClearAnsweredAfterTheCableWasSwappedUnderItsQuestionErasesNothing) {
    SKIP_WITHOUT_A_DESK();
    runOnADeskInBothLanguages(
        QStringLiteral("ClearOnTheDesk.DISABLED_ClearAnsweredAfterACableSwapErasesNothing"));
}

TEST(Desk, APowerOffQuestionOpenOverACableSwapLeavesTheCommandsWaitingForARead) {
    SKIP_WITHOUT_A_DESK();
    runOnADeskInBothLanguages(
        QStringLiteral("ClearOnTheDesk.DISABLED_APowerOffQuestionOverACableSwapLeavesTheCommandsWaiting"));
}

TEST(Desk, NoClockIsWrittenAndNoLogsAreReadOfAnInstrumentNotRead) {
    SKIP_WITHOUT_A_DESK();
    runOnADeskInBothLanguages(
        QStringLiteral("ClearOnTheDesk.DISABLED_NoClockWrittenAndNoLogsReadOfAnotherInstrument"));
}

TEST(Desk, AWriteWhoseReplyIsLostFilesThePowerEventsOnceUnderWhatTheInstrumentHolds) {
    SKIP_WITHOUT_A_DESK();
    runOnADeskInBothLanguages(
        QStringLiteral("FiledOnTheDesk.DISABLED_AWriteWhoseReplyIsLostFilesUnderWhatTheInstrumentHolds"));
}

TEST(Desk, AnotherInstrumentWithTheSameSerialNumberFilesThePowerEventsOnceUnderItsOwnIds) {
    SKIP_WITHOUT_A_DESK();
    runOnADeskInBothLanguages(QStringLiteral(
        "FiledOnTheDesk.DISABLED_AnotherInstrumentWithTheSameSerialNumberFilesUnderItsOwnIds"));
}

TEST(Desk, AMemoryReadFromTwoInstrumentsStoresAndErasesNothing) {
    SKIP_WITHOUT_A_DESK();
    runOnADeskInBothLanguages(QStringLiteral(
        "TwoInstrumentsOnTheDesk.DISABLED_AMemoryReadFromTwoInstrumentsStoresAndErasesNothing"));
}

TEST(Desk, APortPluggedInAfterTheStartIsFoundAndARunWorks) {
    SKIP_WITHOUT_A_DESK();
    runOnADeskInBothLanguages(
        QStringLiteral("PortLaterOnTheDesk.DISABLED_APortPluggedInAfterTheStartIsFoundAndARunWorks"));
}

TEST(Desk, APortWhoseOtherEndIsGoneIsToldOnceAndExitEndsTheProgram) {
    SKIP_WITHOUT_A_DESK();
    runOnADesk(QStringLiteral("OnTheDesk.DISABLED_APortWhoseOtherEndIsGoneIsToldOnceAndExitEndsTheProgram"));
}

// The main window started three times on the desk and ended each time (its settings written): the
// size kept in the settings file stays what it was, though the window manager frames the window.
TEST(Desk, TheMainWindowKeepsItsSizeOverThreeStarts) {
    SKIP_WITHOUT_A_DESK();
    testsupport::VirtualDesk desk;
    ASSERT_TRUE(desk.start()) << desk.why().toStdString();
    QTemporaryDir folder;
    const QString ini = QDir(folder.path()).filePath(QStringLiteral("ZD4410.ini"));
    const QString stored = QStringLiteral("Size Values\t0\t12630\t9375");  // 842 x 625 pixels
    {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("Execute Count\t5\r\n%1\r\n").arg(stored).toUtf8());
    }
    const QRegularExpression sizeLine(QStringLiteral("Size Values\t[^\r\n]*"));
    const QRegularExpression widthLine(QStringLiteral("WIDTH=(\\d+)"));
    for (int start = 1; start <= 3; ++start) {
        SCOPED_TRACE(start);
        QProcess program;
        QProcessEnvironment env = desk.environment();
        env.insert(QStringLiteral("ZD4410_PORTS"), QDir(folder.path()).filePath(QStringLiteral("no-port")));
        env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        program.setProcessEnvironment(env);
        program.setWorkingDirectory(folder.path());
        testsupport::startTied(program, QStringLiteral(ZD4410_EXE), QStringList{});
        ASSERT_TRUE(program.waitForStarted(testsupport::kProcessWaitMs));
        // Up and framed: the window's inside is narrower than the outer size it was given.
        int width = 0;
        const bool framed = desk.waitFor(
            [&] {
                QString found, geometry;
                if (!desk.xdotoolHere({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                       QStringLiteral("--name"), QStringLiteral("Data Logger Management")},
                                      &found))
                    return false;
                desk.xdotoolHere({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"),
                                  found.split(QLatin1Char('\n')).first().trimmed()},
                                 &geometry);
                width = widthLine.match(geometry).captured(1).toInt();
                return width > 0 && width < 842;
            },
            testsupport::kProcessWaitMs);
        program.terminate();  // the ordinary end: the settings file is written
        ASSERT_TRUE(program.waitForFinished(testsupport::kProcessWaitMs));
        ASSERT_TRUE(framed) << "the window's inside is not narrower than the outer size stored: " << width;
        EXPECT_EQ(sizeLine.match(testsupport::fileText(ini)).captured(0).toStdString(), stored.toStdString());
    }
}

}  // namespace
