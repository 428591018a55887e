// A holder that slept (a laptop closed) while the person on another computer judged its lock left and
// took the data location over: awake again, it stores nothing more, erases nothing, deletes nothing,
// and tells who took the location and when; the instrument keeps its logs. In process: the test is the
// sleeper, a child acting as the other computer takes the lock over as the person's Yes does.
#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>

#include <unistd.h>

#include "navigator/DataControl.h"
#include "navigator/DataPage.h"
#include "navigator/LogTreeBuilder.h"
#include "navigator/frmPassword.h"
#include "platform/Database.h"
#include "platform/LockFile.h"
#include "tests/download/DownloadFixture.h"
#include "tests/support/AnotherComputer.h"

namespace {

using platform::LockFile;
using platform::LockHolder;

class TakenLocationTest : public DownloadFixture {
protected:
    void SetUp() override {
        DownloadFixture::SetUp();
        if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another computer";
    }

    QString lockPath() const { return QDir(modMain::DataLocation).filePath(QStringLiteral("ZD4410.LCK")); }
    QByteArray lockBytes() const {
        QFile f(lockPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // The other computer's person judged this program's lock left: that file goes, the other's is made.
    void takenOverByAnotherComputer() {
        const QString path = lockPath();
        ASSERT_TRUE(testsupport::asAnotherComputer(scratch.path(), [&path] {
            LockFile there;
            ASSERT_EQ(there.take(path, LockHolder::thisProgram()), LockFile::Result::LeftByOther);
            ASSERT_EQ(there.takeOver(path, LockHolder::thisProgram()), LockFile::Result::Taken);
            there.release();  // its program runs on: the file stays
        }));
        taker = LockHolder::fromFile(lockBytes());
        ASSERT_TRUE(taker.named());
    }

    // What the person is told: who took it, from where, and when.
    QString told() const {
        return modMain::LoadResText(5910, taker.account, taker.computer, taker.time, lockPath()).trimmed();
    }

    static qint64 rows(const char* table) {
        return platform::Database::open(modMain::DatabasePath)
            .query(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QString::fromLatin1(table)))
            .value(0, 0)
            .toLongLong();
    }

    QString serialLogText() const {
        QFile f(QDir(modMain::ProgramFolder).filePath(QStringLiteral("SerialLog.log")));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    int toldCount() const {
        const std::vector<InfoLine> lines = stepLines();
        return int(std::count(lines.begin(), lines.end(), InfoLine{told(), DownloadControl::kRed}));
    }

    QTemporaryDir scratch;
    LockHolder taker;
};

// The automatic download with data removal: nothing of the instrument's memory is stored (no log, no
// latest calibration), nothing erased, the taker named after the power-off reset and in the serial log;
// the window's end leaves the taker's lock file as it is.
TEST_F(TakenLocationTest, AnAutomaticRunAfterTheTakeOverStoresAndErasesNothing) {
    sim.clearLog();
    sim.powerOn();
    modMain::AutoLoad = modMain::AutoRemoveData = true;
    startIn(QStringLiteral("taken"));
    ASSERT_TRUE(window->databaseLock().held());
    takenOverByAnotherComputer();
    const QByteArray takers = lockBytes();
    const int erased = sim.eraseCount();

    port->setCableConnected(true);
    ASSERT_TRUE(runUntil([&] { return sim.poweredOff() && !control->SequenceRunning(); }, 20000));
    EXPECT_EQ(sim.eraseCount(), erased);
    EXPECT_EQ(rows("Log_Head"), 0);
    EXPECT_EQ(rows("cLatestHist"), 0);
    EXPECT_EQ(toldCount(), 1) << told().toStdString();
    EXPECT_EQ(serialLogText().count(told()), 1);
    EXPECT_FALSE(serialLogText().contains(QLatin1String("---Automatic Mode Camplate Finished---")));

    window->close();
    EXPECT_EQ(lockBytes(), takers);
}

// By hand: logs stored while the location was this program's stay; after the take-over "Clear Logger
// Data" answered Yes erases nothing and names the taker, and a deletion on the Data page deletes nothing.
TEST_F(TakenLocationTest, ClearLoggerDataAndADeletionAfterTheTakeOverDoNothing) {
    sim.clearLog();
    sim.powerOn();
    modMain::AutoLoad = modMain::AutoRemoveData = false;
    startIn(QStringLiteral("by-hand"));
    ASSERT_TRUE(plugIn());
    click(0);
    const qint64 stored = rows("Log_Head");
    ASSERT_GT(stored, 0);
    takenOverByAnotherComputer();
    const int erased = sim.eraseCount();

    dialogs.msgBoxAnswers.push_back(platform::vbYes);
    click(3);
    EXPECT_EQ(sim.eraseCount(), erased);
    EXPECT_EQ(toldCount(), 1) << told().toStdString();

    // A download by hand: the instrument's read and the imports find it taken, told once.
    const int serialToldBefore = int(serialLogText().count(told()));
    click(0);
    EXPECT_EQ(rows("Log_Head"), stored);
    EXPECT_EQ(toldCount(), 2) << told().toStdString();
    EXPECT_EQ(serialLogText().count(told()), serialToldBefore + 1);

    modMain::SetPassword(QStringLiteral("pw"));
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* password = qobject_cast<frmPassword*>(w); password && password->isVisible()) {
                password->txtPass->setText(QStringLiteral("pw"));
                password->cmdPass_Click(0);
            }
    });
    answer.start(10);
    dialogs.prompts.clear();
    dialogs.msgBoxAnswers.push_back(platform::vbYes);  // the question
    dialogs.msgBoxAnswers.push_back(platform::vbOK);   // the taker named
    window->cmdInst_Click(2);
    window->dataPage()->mnuDelete->setData(LogTreeBuilder::kRootKey);
    window->dataControl()->mnuDelete_Click();
    answer.stop();
    EXPECT_EQ(rows("Log_Head"), stored);
    EXPECT_TRUE(dialogs.prompts.contains(told()))
        << dialogs.prompts.join(QStringLiteral(" | ")).toStdString();
}

}  // namespace
