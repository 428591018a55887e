// Every window and question the person opens between two automatic runs holds the next run until
// it closes: the dialogs of the one dialog door, the program's own windows, a popup menu, and a
// window of no class of the program (the rule follows the kind of window, so a new window cannot
// forget it). Each is opened through the main window's own command while the instrument is off;
// the instrument is switched on once the window is up and connects; while the window stays open
// the instrument receives nothing but connect attempts and the information log says once that the
// run waits for the window, as does the status line (the window's own too where it covers the main
// window); once it is closed the run starts and ends with its power-off.
#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QStatusBar>

#include "device/chooser/frmIrCommSelect.h"
#include "drilldown/frmIntermittence.h"
#include "navigator/DataControl.h"
#include "navigator/DataPage.h"
#include "navigator/LogTreeBuilder.h"
#include "navigator/frmPassword.h"
#include "platform/RunningSequence.h"
#include "platform/widgets/OpenWindowHold.h"
#include "print/frmSetPrinter.h"
#include "records/LogType.h"
#include "settings/SetControl.h"
#include "settings/frmFsDialog.h"
#include "tests/download/DownloadFixture.h"
#include "view/DataViewControl.h"
#include "view/DrillDown.h"

namespace {

class WindowsHoldTheNextRun;

// One window of the table: how the person opens it, how it is known once up, and the windows the
// person answers before it (the password before a deletion's question).
struct Row {
    const char* what;
    std::function<void(WindowsHoldTheNextRun&)> open;
    std::function<bool(QWidget*)> isIt;
    std::function<void(QWidget*)> answerBefore = {};
    // The window covers the main window: its own status line says that the run waits.
    bool coversTheMainWindow = false;
};

template <typename W>
std::function<bool(QWidget*)> a() {
    return [](QWidget* w) { return qobject_cast<W*>(w) != nullptr; };
}

// What was seen while the window was open.
struct Seen {
    bool up = false;
    bool heldByTheWindow = false;  // the window itself holds (not only the door around it)
    bool held = false;             // no sequence could start by itself
    bool ranWhileOpen = false;
    bool connected = false;
    QList<QByteArray> asked;  // what the instrument received meanwhile
    int waitLines = 0;        // the log's lines that the run waits for the window
    QString statusLine;       // the main window's status line
    QString ownStatusLine;    // the window's own, if it has one
    bool closed = false;
};

class WindowsHoldTheNextRun : public DownloadFixture {
public:
    bool runOver() { return sim.poweredOff() && !control->SequenceRunning(); }

    // The first automatic run stores the instrument's logs (no removal: each run reads them again);
    // the real dialogs from then on.
    void SetUp() override {
        DownloadFixture::SetUp();
        modMain::AutoLoad = true;
        modMain::AutoRemoveData = false;
        modMain::SetPassword(QStringLiteral("pw"));
        start();
        port->setCableConnected(true);
        ASSERT_TRUE(runUntil([&] { return runOver(); }, 20000));
        platform::setDialogs(nullptr);
    }

    qint64 firstLog(int types) const {
        const platform::RecordSet rs = platform::Database::open(modMain::DatabasePath)
                                           .query(QStringLiteral("SELECT SeqNo FROM Log_Head WHERE Types = ? "
                                                                 "ORDER BY SeqNo"),
                                                  {types});
        return rs.rowCount() > 0 ? rs.toInt(0, "SeqNo") : -1;
    }
    // A stored interval trend on the Data View page, as "View Data" opens it.
    void viewAnIntervalTrend() {
        window->SelectedDataType = records::kTypeInterval;
        window->SelectedSeqNo = firstLog(records::kTypeInterval);
        window->dataViewControl()->cmdDetail_Click();
    }
    // "Delete" of the Data page's menu on the tree's root: the password, then the question.
    void deleteEverything() {
        window->cmdInst_Click(2);
        window->dataPage()->mnuDelete->setData(LogTreeBuilder::kRootKey);
        window->dataControl()->mnuDelete_Click();
    }
    int waitLines() const {
        int n = 0;
        for (const InfoLine& l : infoLines()) n += l.text == modMain::LoadResText(5820).trimmed();
        return n;
    }

    // Opens the row's window with the instrument off; switches the instrument on once the window is
    // up, waits a while after it connected, and closes the window.
    Seen openWhileTheInstrumentComes(const Row& row) {
        sim.clearLog();
        Seen s;
        int ticksConnected = 0;
        QPointer<QWidget> up;
        onTick = [&] {
            if (s.closed) return;
            if (!s.up) {
                QWidget* w = QApplication::activePopupWidget() ? QApplication::activePopupWidget()
                                                               : QApplication::activeModalWidget();
                if (!w) return;
                if (!row.isIt(w)) {
                    if (row.answerBefore) row.answerBefore(w);
                    return;
                }
                s.up = true;
                up = w;
                s.heldByTheWindow = platform::windowsHoldingStarts() > 0;
                s.held = !platform::sequenceMayStartNow();
                // Switched on and plugged in again, as the person does.
                sim.powerOn();
                port->setCableConnected(false);
                return;
            }
            port->setCableConnected(true);
            s.ranWhileOpen = s.ranWhileOpen || control->SequenceRunning();
            if (!device().Connected() || ++ticksConnected < 40) return;
            s.connected = true;
            s.asked = sim.requestBodies();
            s.waitLines = waitLines();
            s.statusLine = window->sbrMain->currentMessage();
            if (const auto* own = up->findChild<QStatusBar*>(QString(), Qt::FindDirectChildrenOnly))
                s.ownStatusLine = own->currentMessage();
            s.closed = true;
            if (auto* dialog = qobject_cast<QDialog*>(up.data()))
                dialog->reject();
            else if (up)
                up->close();
        };
        ticker.start();
        row.open(*this);
        ticker.stop();
        runUntil([&] { return s.closed; }, 20000);
        onTick = nullptr;
        return s;
    }
};

const Row kWindows[] = {
    // Through the dialog door, from the program's commands.
    {"a message box that tells (No view Data)",
     [](WindowsHoldTheNextRun& t) {
         t.window->SelectedDataType = records::kTypeNone;
         t.window->dataViewControl()->cmdDetail_Click();
     },
     a<QMessageBox>()},
    {"the save dialog of Export",
     [](WindowsHoldTheNextRun& t) {
         t.viewAnIntervalTrend();
         t.window->dataViewControl()->cmdBrowse_Click(2);
     },
     a<QFileDialog>()},
    {"the question of a deletion, after the password", [](WindowsHoldTheNextRun& t) { t.deleteEverything(); },
     a<QMessageBox>(),
     [](QWidget* w) {
         if (auto* password = qobject_cast<frmPassword*>(w)) {
             password->txtPass->setText(QStringLiteral("pw"));
             password->cmdPass_Click(0);
         }
     }},
    {"the font dialog", [](WindowsHoldTheNextRun& t) { t.window->setControl()->cmdOptionDisp_Click(0); },
     a<QFontDialog>()},
    {"the colour dialog", [](WindowsHoldTheNextRun& t) { t.window->setControl()->cmdOptionDisp_Click(1); },
     a<QColorDialog>()},
    // The program's own windows.
    {"the password window", [](WindowsHoldTheNextRun& t) { t.deleteEverything(); }, a<frmPassword>()},
    {"the printer chooser",
     [](WindowsHoldTheNextRun& t) {
         t.viewAnIntervalTrend();
         t.window->dataViewControl()->cmdBrowse_Click(0);
     },
     a<frmSetPrinter>()},
    {"the alarm-trend window",
     [](WindowsHoldTheNextRun& t) {
         t.viewAnIntervalTrend();
         DrillDown::DrillSeqNo = t.firstLog(records::kTypeAlarmTrend);
         DrillDown::DrillKind = records::kTypeAlarmTrend;
         frmIntermittence::ShowModal(t.window.get(), *t.window->dataViewPage());
     },
     a<frmIntermittence>(),
     {},
     true},
    {"Detail Settings", [](WindowsHoldTheNextRun& t) { t.window->setControl()->cmdOptionDisp_Click(5); },
     a<frmFsDialog>()},
    {"the delete menu of the Data page",
     [](WindowsHoldTheNextRun& t) {
         t.window->cmdInst_Click(2);
         t.window->dataControl()->tvwLog_MouseDown(Qt::RightButton, LogTreeBuilder::kRootKey, QPoint(10, 10));
     },
     a<QMenu>()},
    {"the port chooser",
     [](WindowsHoldTheNextRun&) {
         const qint16 port = modMain::CommPortNo;
         modAddLib::SetPortLister([](const QString&) { return QStringList{"COM3", "COM4"}; });
         modAddLib::FindIrCommPort(QString::fromLatin1(modAddLib::kBridgeHardwareId));
         modAddLib::SetPortLister([](const QString&) { return QStringList(); });
         modMain::CommPortNo = port;
     },
     a<frmIrCommSelect>()},
    // Windows of no class of the program, opened without the door.
    {"a plain modal window",
     [](WindowsHoldTheNextRun& t) {
         QDialog plain(t.window.get());
         plain.exec();
     },
     [](QWidget* w) { return w->metaObject() == &QDialog::staticMetaObject; }},
    {"an input dialog",
     [](WindowsHoldTheNextRun& t) { QInputDialog::getText(t.window.get(), QString(), QString()); },
     a<QInputDialog>()},
};

TEST_F(WindowsHoldTheNextRun, EveryWindowAndQuestionHoldsTheRunUntilItCloses) {
    for (const Row& row : kWindows) {
        SCOPED_TRACE(row.what);
        const Seen s = openWhileTheInstrumentComes(row);
        ASSERT_TRUE(s.up);
        EXPECT_TRUE(s.heldByTheWindow);
        EXPECT_TRUE(s.held);
        EXPECT_TRUE(s.connected);
        EXPECT_FALSE(s.ranWhileOpen);
        EXPECT_FALSE(s.asked.isEmpty());
        for (const QByteArray& b : s.asked) EXPECT_TRUE(b.startsWith("RC,R,")) << b.constData();
        EXPECT_EQ(s.waitLines, 1);
        EXPECT_EQ(s.statusLine, modMain::LoadResText(5820).trimmed());
        if (row.coversTheMainWindow)
            EXPECT_EQ(s.ownStatusLine.toStdString(), modMain::LoadResText(5820).trimmed().toStdString());
        // Closed: the run starts from the event loop, reads the instrument and switches it off.
        EXPECT_TRUE(platform::sequenceMayStartNow() || control->SequenceRunning());
        ASSERT_TRUE(runUntil([&] { return !sim.requestBodies().isEmpty() && runOver(); }, 20000));
        EXPECT_TRUE(sim.requestBodies().contains("XZ,R,"));
        EXPECT_EQ(platform::windowsHoldingStarts(), 0);
        EXPECT_TRUE(window->sbrMain->currentMessage().isEmpty());
    }
}

// The instrument comes back while the password window of a deletion is open; the person gives the
// password, and the deletion's question follows and holds the same connection. The log says once
// that the run waits; the status line says it under each window; the run starts after the answer.
TEST_F(WindowsHoldTheNextRun, ThePasswordAndTheQuestionAfterItTellTheWaitOnce) {
    sim.clearLog();
    int waitLinesAtTheQuestion = -1, ticksConnected = 0;
    QString statusAtThePassword, statusAtTheQuestion;
    bool comingBack = false, answered = false;
    onTick = [&] {
        QWidget* w = QApplication::activeModalWidget();
        if (auto* password = qobject_cast<frmPassword*>(w)) {
            if (!comingBack) {
                comingBack = true;
                sim.powerOn();
                port->setCableConnected(false);
                return;
            }
            port->setCableConnected(true);
            if (!device().Connected() || ++ticksConnected < 40) return;
            statusAtThePassword = window->sbrMain->currentMessage();
            password->txtPass->setText(QStringLiteral("pw"));
            password->cmdPass_Click(0);
        } else if (auto* question = qobject_cast<QMessageBox*>(w); question && !answered) {
            if (++ticksConnected < 80) return;
            answered = true;
            waitLinesAtTheQuestion = waitLines();
            statusAtTheQuestion = window->sbrMain->currentMessage();
            question->reject();
        }
    };
    ticker.start();
    deleteEverything();
    ticker.stop();
    ASSERT_TRUE(answered);
    EXPECT_EQ(waitLinesAtTheQuestion, 1);
    EXPECT_EQ(statusAtThePassword, modMain::LoadResText(5820).trimmed());
    EXPECT_EQ(statusAtTheQuestion, modMain::LoadResText(5820).trimmed());
    ASSERT_TRUE(runUntil([&] { return !sim.requestBodies().isEmpty() && runOver(); }, 20000));
    EXPECT_TRUE(sim.requestBodies().contains("XZ,R,"));
    onTick = nullptr;
}

}  // namespace
