// Two accounts of one computer sharing one folder through a group (umask 002, the folder's group set
// on what is made in it), the real program run as each account: what the first account makes there
// the second may write; the second is told who holds the location and ends while the first runs,
// takes over the lock a killed run left, and downloads into the database the first account made. The
// second makes nothing there before it holds the location, even while the first's start is stalled.
// A second computer on a share whose locks are each client's own is kept out by the lock file itself.
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <cerrno>
#include <csignal>

#include <sched.h>
#include <sys/mount.h>

#include <sys/stat.h>
#include <unistd.h>

#include "core/modMain.h"
#include "platform/Database.h"
#include "platform/FileHandle.h"
#include "platform/LockFile.h"
#include "platform/UiLanguage.h"
#include "tests/download/EveryKindImage.h"
#include "tests/download/ProgramRunFixture.h"
#include "tests/support/AnotherComputer.h"
#include "tests/support/BindfsMount.h"

namespace {

constexpr gid_t kGroup = 64310;

struct Account {
    uid_t uid;
    const char* computer;
    const char* user;
};
const Account kAnna{64311, "PC-ANNA", "anna"};
const Account kBert{64312, "PC-BERT", "bert"};

class SharedLocationTest : public ProgramRunFixture {
protected:
    void SetUp() override {
        ProgramRunFixture::SetUp();
        if (::geteuid() != 0) GTEST_SKIP() << "needs root to run the program as two accounts";
        if (QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty()) GTEST_SKIP() << "no setpriv";
        ASSERT_EQ(::chmod(QFile::encodeName(work.path()).constData(), 0755), 0);
        shared = newFolder(QStringLiteral("shared"));
        ASSERT_EQ(::chown(QFile::encodeName(shared).constData(), 0, kGroup), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 02775), 0);
        for (const Account* a : {&kAnna, &kBert}) {
            const QString home = newFolder(QStringLiteral("home-%1").arg(a->user));
            ASSERT_EQ(::chown(QFile::encodeName(home).constData(), a->uid, kGroup), 0);
            ASSERT_EQ(::chmod(QFile::encodeName(home).constData(), 0700), 0);
        }
        programSetup = [] { ::umask(002); };
    }

    QString path(const char* name) const { return QDir(shared).filePath(QString::fromLatin1(name)); }
    QString home(const Account& a) const {
        return QDir(work.path()).filePath(QStringLiteral("home-%1").arg(a.user));
    }

    // The program as this account: its own runtime folder and names, the shared folder its start folder.
    void as(const Account& a) {
        runAs = {QStringLiteral("--reuid=%1").arg(a.uid), QStringLiteral("--regid=%1").arg(kGroup),
                 QStringLiteral("--clear-groups"), QStringLiteral("--pdeathsig"), QStringLiteral("SIGKILL")};
        programVariables = {{QStringLiteral("XDG_RUNTIME_DIR"), home(a)},
                            {QStringLiteral("HOME"), home(a)},
                            {QStringLiteral("COMPUTERNAME"), QString::fromLatin1(a.computer)},
                            {QStringLiteral("USERNAME"), QString::fromLatin1(a.user)}};
    }

    // The program as this account without an instrument, staying up, its start folder `folder` (the
    // shared folder, or a mount of it).
    void startIdle(QProcess& program, const Account& a, const QString& folder = {}) {
        as(a);
        QProcessEnvironment env = testsupport::programEnvironment(home(a));
        for (const auto& [name, value] : programVariables) env.insert(name, value);
        env.remove(QStringLiteral("ZD4410_PORTS"));
        program.setProcessEnvironment(env);
        program.setWorkingDirectory(folder.isEmpty() ? shared : folder);
        testsupport::startTied(program, QStringLiteral("setpriv"),
                               runAs + QStringList{QStringLiteral("--"), QStringLiteral(ZD4410_EXE)},
                               programSetup);
        ASSERT_TRUE(program.waitForStarted(testsupport::kProcessWaitMs));
    }

    // The names a lock file of this account starts with: its computer and account.
    static QString lockOf(const Account& a) {
        return QStringLiteral("%1\r\n%2\r\n")
            .arg(QString::fromLatin1(a.computer), QString::fromLatin1(a.user));
    }
    // A lock file of this account, written whole (names, program, time).
    bool lockIsOf(const Account& a) const {
        const QString text = testsupport::fileText(path("ZD4410.LCK"));
        return text.startsWith(lockOf(a)) && text.count(QStringLiteral("\r\n")) == 4;
    }

    bool waitForLock(const Account& a, QProcess& program, int pollMs = 50) {
        QElapsedTimer clock;
        clock.start();
        while (!lockIsOf(a)) {
            if (program.state() != QProcess::Running || clock.elapsed() > testsupport::kProcessWaitMs)
                return false;
            QThread::msleep(pollMs);
        }
        return true;
    }

    // The account's copy holds the location and has made its database there (after the lock), and its
    // serial log (later in its start).
    bool waitForLocation(const Account& a, QProcess& program) {
        if (!waitForLock(a, program)) return false;
        QElapsedTimer clock;
        clock.start();
        const auto made = [this] {
            return QFileInfo::exists(path("ZD4410.db")) && QFileInfo::exists(path("SerialLog.log")) &&
                   QDir(shared)
                       .entryList({QStringLiteral("ZD4410.db.*")}, QDir::Files | QDir::Hidden)
                       .isEmpty();
        };
        while (!made()) {
            if (program.state() != QProcess::Running || clock.elapsed() > testsupport::kProcessWaitMs)
                return false;
            QThread::msleep(50);
        }
        return true;
    }

    static QString english(int text, const QVariantList& args) {
        platform::setUiLanguage(platform::UiLanguage::English);
        const QString words = modMain::LoadResTextArgs(text, args);
        platform::setUiLanguage(platform::UiLanguage::System);
        return words;
    }

    // What the program writes on its standard error until `text` shows, it ends or the wait is over.
    static QString errorsUntil(QProcess& program, const QString& text) {
        QString errors;
        QElapsedTimer clock;
        clock.start();
        while (!errors.contains(text) && program.state() == QProcess::Running &&
               clock.elapsed() < testsupport::kProcessWaitMs) {
            program.waitForReadyRead(200);
            errors += QString::fromLocal8Bit(program.readAllStandardError());
        }
        return errors + QString::fromLocal8Bit(program.readAllStandardError());
    }

    static void end(QProcess& program, int signal) {
        // A program that has ended has no number: 0 would signal the test's whole process group.
        if (const pid_t pid = pid_t(program.processId()); pid > 0) ::kill(pid, signal);
        program.waitForFinished(testsupport::kProcessWaitMs);
    }

    static qint64 storedLogs(const QString& db) {
        return platform::Database::open(db)
            .query(QStringLiteral("SELECT COUNT(*) FROM Log_Head"))
            .value(0, 0)
            .toLongLong();
    }

    // The next program started acts as another computer (its own host, machine and boot) on a share
    // whose locks are each client's own.
    void onAnotherComputer() {
        const QByteArray machineId = QFile::encodeName(testsupport::anotherMachineId(work.path()));
        const QByteArray bootId = QFile::encodeName(testsupport::anotherBootId(work.path()));
        const std::function<void()> share = programSetup;
        programSetup = [share, machineId, bootId] {
            if (share) share();
            if (!testsupport::becomeAnotherComputer("other-computer", machineId.constData(),
                                                    bootId.constData()))
                ::_exit(126);
        };
    }

    QString shared;
};

TEST_F(SharedLocationTest, TheSecondAccountIsToldTakesOverAfterAKillAndWritesWhatTheFirstMade) {
    QProcess anna;
    startIdle(anna, kAnna);
    ASSERT_TRUE(waitForLocation(kAnna, anna)) << testsupport::fileText(path("ZD4410.LCK")).toStdString();

    // What the first account made takes the folder's sharing: its group, writable by that group.
    for (const char* made : {"ZD4410.LCK", "ZD4410.db", "Data"}) {
        SCOPED_TRACE(made);
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(path(made)).constData(), &st), 0);
        EXPECT_EQ(st.st_uid, kAnna.uid);
        EXPECT_EQ(st.st_gid, kGroup);
        EXPECT_EQ(st.st_mode & 0777, QFileInfo(path(made)).isDir() ? 0775u : 0664u);
    }

    // The second account while the first runs: told who holds the location, and nothing of it written.
    const QString held = english(300, {QString::fromLatin1(kAnna.computer), QString::fromLatin1(kAnna.user)});
    {
        QProcess bert;
        startIdle(bert, kBert);
        const QString errors = errorsUntil(bert, held);
        EXPECT_TRUE(errors.contains(held)) << errors.toStdString();
        EXPECT_FALSE(errors.contains(QLatin1String("Cannot open the data base"))) << errors.toStdString();
        end(bert, SIGKILL);  // its box waits for an OK nobody gives
    }
    EXPECT_TRUE(lockIsOf(kAnna));

    // The first account's copy killed: its lock file stays, held by nobody, and the second takes it over.
    end(anna, SIGKILL);
    ASSERT_TRUE(QFileInfo::exists(path("ZD4410.LCK")));
    {
        QProcess bert;
        startIdle(bert, kBert);
        ASSERT_TRUE(waitForLock(kBert, bert)) << testsupport::fileText(path("ZD4410.LCK")).toStdString();
        end(bert, SIGTERM);  // the ordinary end: the lock file goes
        EXPECT_EQ(bert.exitStatus(), QProcess::NormalExit);
        EXPECT_FALSE(QFileInfo::exists(path("ZD4410.LCK")));
    }

    // Each account downloads into the database, journal and folders the other one made.
    qint64 before = 0;
    for (const auto& [account, scale] : {std::pair{&kAnna, 1}, std::pair{&kBert, 2}}) {
        SCOPED_TRACE(account->user);
        as(*account);
        const RunResult r = runOn(everykind::image(scale), shared);
        EXPECT_TRUE(r.ended) << r.serialLog.right(2500).toStdString();
        EXPECT_TRUE(r.complete) << r.serialLog.right(2500).toStdString();
        EXPECT_FALSE(r.errors.contains(QLatin1String("readonly"))) << r.errors.toStdString();
        const qint64 stored = storedLogs(path("ZD4410.db"));
        EXPECT_GT(stored, before);
        before = stored;
    }
    struct stat journal {};
    ASSERT_EQ(::stat(QFile::encodeName(path("ZD4410.db-journal")).constData(), &journal), 0);
    EXPECT_EQ(journal.st_mode & 0777, 0664u);
}

// The first account's start stalled once it holds the location (its database perhaps half built):
// the second account is told who holds it and makes nothing there, and the first, going on, builds
// its database whole.
TEST_F(SharedLocationTest, AStalledStartKeepsTheLocationAndTheSecondBuildsNothing) {
    QProcess anna;
    startIdle(anna, kAnna);
    ASSERT_TRUE(waitForLock(kAnna, anna, 1)) << testsupport::fileText(path("ZD4410.LCK")).toStdString();
    ASSERT_EQ(::kill(pid_t(anna.processId()), SIGSTOP), 0);
    const bool builtBeforeTheStall = QFileInfo::exists(path("ZD4410.db"));
    const QStringList before = QDir(shared).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);

    const QString held = english(300, {QString::fromLatin1(kAnna.computer), QString::fromLatin1(kAnna.user)});
    {
        QProcess bert;
        startIdle(bert, kBert);
        const QString errors = errorsUntil(bert, held);
        EXPECT_TRUE(errors.contains(held)) << errors.toStdString();
        end(bert, SIGKILL);
    }
    EXPECT_EQ(QDir(shared).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);
    EXPECT_TRUE(lockIsOf(kAnna));

    ASSERT_GT(anna.processId(), 0);
    ASSERT_EQ(::kill(pid_t(anna.processId()), SIGCONT), 0);
    QElapsedTimer clock;
    clock.start();
    while (!QFileInfo::exists(path("ZD4410.db")) && clock.elapsed() < testsupport::kProcessWaitMs)
        QThread::msleep(50);
    QThread::msleep(500);  // its start goes on past the build
    end(anna, SIGTERM);
    EXPECT_EQ(anna.exitStatus(), QProcess::NormalExit);
    SCOPED_TRACE(builtBeforeTheStall ? "built before the stall" : "built after it");
    EXPECT_EQ(platform::Database::open(path("ZD4410.db"))
                  .query(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table'"))
                  .value(0, 0)
                  .toInt(),
              11);
    EXPECT_TRUE(
        QDir(shared).entryList({QStringLiteral("ZD4410.db.*")}, QDir::Files | QDir::Hidden).isEmpty());
}

// Two computers on a share whose locks are each client's own (the second's lock calls lock nothing and
// see nothing, its host and machine its own): the second is told the first's lock with its names and
// when it was written, is asked whether to remove it, and, not answered, has written nothing there.
TEST_F(SharedLocationTest, ASecondComputerIsKeptOutByTheLockFileItself) {
    QProcess anna;
    startIdle(anna, kAnna);
    ASSERT_TRUE(waitForLocation(kAnna, anna)) << testsupport::fileText(path("ZD4410.LCK")).toStdString();
    const QString lock = testsupport::fileText(path("ZD4410.LCK"));
    const QStringList before = QDir(shared).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    const auto bytesOf = [](const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray database = bytesOf(path("ZD4410.db"));

    const QString written = lock.split(QStringLiteral("\r\n")).value(3);
    const QString question =
        english(300, {QString::fromLatin1(kAnna.computer), QString::fromLatin1(kAnna.user)}) +
        QStringLiteral("\r\n") +
        english(5980, {path("ZD4410.LCK"), written, QString::fromLatin1(kAnna.computer)});
    const std::function<void()> share = programSetup;
    onAnotherComputer();
    {
        QProcess bert;
        startIdle(bert, kBert);
        const QString errors = errorsUntil(bert, question);
        EXPECT_TRUE(errors.contains(question)) << errors.toStdString();
        end(bert, SIGKILL);  // its question waits for an answer nobody gives
    }
    programSetup = share;
    EXPECT_EQ(testsupport::fileText(path("ZD4410.LCK")), lock);
    EXPECT_EQ(QDir(shared).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);
    EXPECT_EQ(bytesOf(path("ZD4410.db")), database);
    end(anna, SIGTERM);
    EXPECT_FALSE(QFileInfo::exists(path("ZD4410.LCK")));
}

// A folder where only owners remove files (as /tmp), the first account's files its own alone (umask
// 022): its killed copy's lock file is a leftover the second account may neither write nor remove. It is
// told so, with the file, its owner and what to do, never as a location in use, and nothing is written.
TEST_F(SharedLocationTest, ALeftoverInAStickyFolderIsNamedWithItsOwnerAndWhatToDo) {
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
    programSetup = [] { ::umask(022); };
    QProcess anna;
    startIdle(anna, kAnna);
    ASSERT_TRUE(waitForLocation(kAnna, anna)) << testsupport::fileText(path("ZD4410.LCK")).toStdString();
    end(anna, SIGKILL);
    const QString lock = testsupport::fileText(path("ZD4410.LCK"));
    const QString written = lock.split(QStringLiteral("\r\n")).value(3);
    const QString told = english(5982, {path("ZD4410.LCK"), QString::number(kAnna.uid), written});
    const QString inUse =
        english(300, {QString::fromLatin1(kAnna.computer), QString::fromLatin1(kAnna.user)});
    {
        QProcess bert;
        startIdle(bert, kBert);
        const QString errors = errorsUntil(bert, told);
        EXPECT_TRUE(errors.contains(told)) << errors.toStdString();
        EXPECT_FALSE(errors.contains(inUse)) << errors.toStdString();
        end(bert, SIGKILL);
    }
    EXPECT_EQ(testsupport::fileText(path("ZD4410.LCK")), lock);
}

// Two sessions of one computer, each with its own mount of one share (a terminal server, fast user
// switching), two accounts under umask 002: a lock taken through one mount is not seen through the
// other, but its holder's process is. The second is told who holds the location and writes nothing;
// once the first is killed, the second takes its leftover over without a word.
TEST_F(SharedLocationTest, TwoSessionsOfOneComputerEachThroughItsOwnMountNeverBothWrite) {
    testsupport::BindfsMount annas(shared, QDir(work.path()).filePath(QStringLiteral("mount-anna")));
    testsupport::BindfsMount berts(shared, QDir(work.path()).filePath(QStringLiteral("mount-bert")));
    if (!annas.mounted() || !berts.mounted())
        GTEST_SKIP() << "no FUSE mount here: " << (annas.mounted() ? berts : annas).whyNot().toStdString();
    QProcess anna;
    startIdle(anna, kAnna, annas.folder());
    ASSERT_TRUE(waitForLocation(kAnna, anna)) << testsupport::fileText(path("ZD4410.LCK")).toStdString();
    const QString lock = testsupport::fileText(path("ZD4410.LCK"));
    const QStringList before = QDir(shared).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);

    const QString held = english(300, {QString::fromLatin1(kAnna.computer), QString::fromLatin1(kAnna.user)});
    {
        QProcess bert;
        startIdle(bert, kBert, berts.folder());
        const QString errors = errorsUntil(bert, held);
        EXPECT_TRUE(errors.contains(held)) << errors.toStdString();
        end(bert, SIGKILL);
    }
    EXPECT_EQ(testsupport::fileText(path("ZD4410.LCK")), lock);
    EXPECT_EQ(QDir(shared).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);

    end(anna, SIGKILL);
    QProcess bert;
    startIdle(bert, kBert, berts.folder());
    ASSERT_TRUE(waitForLock(kBert, bert)) << testsupport::fileText(path("ZD4410.LCK")).toStdString();
    end(bert, SIGTERM);
    EXPECT_FALSE(QFileInfo::exists(path("ZD4410.LCK")));
}

// An automatic download that ends the program leaves no lock that asks: the next start, on another
// computer, takes the location without a question.
TEST_F(SharedLocationTest, AnAutomaticEndLeavesNothingToAskTheNextComputer) {
    as(kAnna);
    const RunResult r = runOn(everykind::image(), shared);
    ASSERT_TRUE(r.ended) << r.serialLog.right(2500).toStdString();
    ASSERT_TRUE(r.complete) << r.serialLog.right(2500).toStdString();
    EXPECT_FALSE(QFileInfo::exists(path("ZD4410.LCK")));

    onAnotherComputer();
    QProcess bert;
    startIdle(bert, kBert);
    EXPECT_TRUE(waitForLocation(kBert, bert)) << testsupport::fileText(path("ZD4410.LCK")).toStdString();
    end(bert, SIGTERM);
    EXPECT_EQ(bert.exitStatus(), QProcess::NormalExit);
}

// A location on a read-only mount, where no lock file can be made: told with the file and the cause,
// never as a location someone holds.
TEST_F(SharedLocationTest, AReadOnlyLocationIsNamedWithItsCause) {
    const QByteArray folder = QFile::encodeName(shared);
    programSetup = [folder] {
        ::umask(002);
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount(folder.constData(), folder.constData(), nullptr, MS_BIND, nullptr) != 0 ||
            ::mount(nullptr, folder.constData(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0)
            ::_exit(126);
    };
    const QString cause = path("ZD4410.LCK") + QStringLiteral(": ") + platform::errnoText(EROFS);
    QProcess anna;
    startIdle(anna, kAnna);
    const QString errors = errorsUntil(anna, cause);
    EXPECT_TRUE(errors.contains(QStringLiteral("opening the data location failed: ") + cause))
        << errors.toStdString();
    EXPECT_FALSE(errors.contains(QLatin1String("is being used"))) << errors.toStdString();
    end(anna, SIGKILL);
    EXPECT_FALSE(QFileInfo::exists(path("ZD4410.LCK")));
}

// A holder stopped (a laptop asleep) while the person at another computer judged its lock left and
// took the location over, then continued: when its instrument connects, its automatic download stores
// nothing, erases nothing and names who took the location and when; its end leaves the taker's lock.
TEST_F(SharedLocationTest, AHolderStoppedAndTakenOverWritesNothingOnceContinued) {
    writeSettings(shared);  // automatic download, data removal and termination
    QFile f(source);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(everykind::image());
    f.close();
    // The instrument's cable, plugged in once the holder has slept: a name the program looks for.
    const QString cable = QDir(work.path()).filePath(QStringLiteral("cable"));
    as(kAnna);
    QProcess anna;
    QProcessEnvironment env = testsupport::programEnvironment(home(kAnna));
    for (const auto& [name, value] : programVariables) env.insert(name, value);
    env.insert(QStringLiteral("ZD4410_PORTS"), cable);
    anna.setProcessEnvironment(env);
    anna.setWorkingDirectory(shared);
    testsupport::startTied(
        anna, QStringLiteral("setpriv"),
        runAs + QStringList{QStringLiteral("--"), QStringLiteral(ZD4410_EXE), QStringLiteral("-4410")},
        programSetup);
    ASSERT_TRUE(anna.waitForStarted(testsupport::kProcessWaitMs));
    ASSERT_TRUE(waitForLocation(kAnna, anna)) << testsupport::fileText(path("ZD4410.LCK")).toStdString();
    ASSERT_EQ(::kill(pid_t(anna.processId()), SIGSTOP), 0);

    const QString lockPath = path("ZD4410.LCK");
    QTemporaryDir scratch;
    ASSERT_TRUE(testsupport::asAnotherComputer(scratch.path(), [&lockPath] {
        platform::LockFile there;
        ASSERT_EQ(there.take(lockPath, platform::LockHolder::thisProgram()),
                  platform::LockFile::Result::LeftByOther);
        ASSERT_EQ(there.takeOver(lockPath, platform::LockHolder::thisProgram()),
                  platform::LockFile::Result::Taken);
        there.release();  // its program runs on: the file stays
    }));
    const QByteArray takers = QFile::encodeName(testsupport::fileText(lockPath));
    const platform::LockHolder taker = platform::LockHolder::fromFile(takers);
    ASSERT_TRUE(taker.named());

    QProcess sim;
    const QString slave = testsupport::startForFirstLine(
        sim, QStringLiteral(ZD_INSTRUMENT_SIM),
        {QStringLiteral("--baud"), QStringLiteral("0"), QStringLiteral("--image"), source});
    ASSERT_FALSE(slave.isEmpty());
    ::chmod(QFile::encodeName(slave).constData(), 0666);
    ASSERT_TRUE(QFile::link(slave, cable));
    ASSERT_GT(anna.processId(), 0);
    ASSERT_EQ(::kill(pid_t(anna.processId()), SIGCONT), 0);

    const QString logPath = path("SerialLog.log");
    QElapsedTimer clock;
    clock.start();
    while (!testsupport::fileText(logPath).contains(QLatin1String("---Automatic Mode Failed Finished---")) &&
           anna.state() == QProcess::Running && clock.elapsed() < testsupport::kProgramRunMs)
        anna.waitForFinished(100);
    const QString serialLog = testsupport::fileText(logPath);
    const QString told = english(5910, {taker.account, taker.computer, taker.time, lockPath});
    EXPECT_TRUE(serialLog.contains(told)) << serialLog.right(2500).toStdString();
    EXPECT_TRUE(serialLog.contains(QLatin1String("---Automatic Mode Failed Finished---")));
    EXPECT_FALSE(serialLog.contains(QLatin1String("--- Data Remove Start Sequence---")));
    EXPECT_EQ(storedLogs(path("ZD4410.db")), 0);
    EXPECT_EQ(QFile::encodeName(testsupport::fileText(lockPath)), takers);

    end(anna, SIGTERM);
    EXPECT_EQ(QFile::encodeName(testsupport::fileText(lockPath)), takers);
    sim.closeWriteChannel();
    if (!sim.waitForFinished(5000)) sim.kill();
}

}  // namespace
