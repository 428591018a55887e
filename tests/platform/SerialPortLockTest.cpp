// A serial device's lock file, judged before every open: a running holder's lock (the program it names,
// or one with the device open) is never removed, whatever form it takes; an ended holder's, or one
// whose number the system has given to another program, is removed where this account may, and
// otherwise named with its owner. The group to join is named only to a process outside it.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSysInfo>

#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <grp.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include "platform/SerialDeviceAccess.h"
#include "platform/SerialPortLock.h"
#include "tests/app/SerialLockFile.h"
#include "tests/support/ProcessWait.h"

using platform::SerialLock;

namespace {

constexpr uid_t kOtherAccount = 64331, kThisAccount = 64332;

pid_t endedProcess() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
}

// This thread acting as another account for the files it touches, back at the end of the scope.
class AsAccount {
public:
    explicit AsAccount(uid_t uid) {
        ::setfsgid(uid);
        ::setfsuid(uid);
    }
    ~AsAccount() {
        ::setfsuid(0);
        ::setfsgid(0);
    }
    AsAccount(const AsAccount&) = delete;
    AsAccount& operator=(const AsAccount&) = delete;
};

class SerialPortLockTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_device = m_terminal.slavePath();
        ASSERT_FALSE(m_device.isEmpty());
        m_lock = platform::serialLockFilePath(m_device);
        if (m_lock.isEmpty()) GTEST_SKIP() << "no lock folder";
        QFile::remove(m_lock);
    }
    void TearDown() override {
        if (!m_lock.isEmpty()) QFile::remove(m_lock);
    }
    // The lock file as another program leaves it, secondsOld ago.
    void leave(const QByteArray& content, int secondsOld = 0) {
        QFile::remove(m_lock);
        QFile f(m_lock);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << m_lock.toStdString();
        f.write(content);
        f.close();
        const time_t then = ::time(nullptr) - secondsOld;
        const struct utimbuf times { then, then };
        ASSERT_EQ(::utime(QFile::encodeName(m_lock).constData(), &times), 0);
    }
    SerialLock judge() const { return platform::clearEndedSerialLock(m_device); }

    testsupport::PseudoTerminal m_terminal;  // the device
    QString m_device, m_lock;
};

TEST_F(SerialPortLockTest, TheLockFolderAndNameAreTheSerialLibrarys) {
    EXPECT_TRUE(m_lock.endsWith(QStringLiteral("/LCK..pts_") + m_device.section(QLatin1Char('/'), -1)));
    EXPECT_TRUE(
        platform::serialLockFilePath(QStringLiteral("/dev/pts/3")).endsWith(QLatin1String("/LCK..pts_3")));
    EXPECT_TRUE(platform::serialLockFilePath(QStringLiteral("/tmp/a/ttyX"))
                    .endsWith(QLatin1String("/LCK.._tmp_a_ttyX")));
}

// A program with the device open: the serial-port library would take each of these for stale (an id
// alone, a program name that is not the running one's, a lock older than 30 s) and remove it.
TEST_F(SerialPortLockTest, ARunningProgramsLockIsNeverRemovedWhateverItsForm) {
    QProcess holder;
    testsupport::startSleeper(holder, m_device);
    ASSERT_TRUE(holder.waitForStarted(testsupport::kProcessWaitMs));
    const QByteArray pid = QByteArray::number(holder.processId());
    const QByteArray host = QSysInfo::machineHostName().toLocal8Bit();
    const struct {
        const char* form;
        QByteArray content;
        int secondsOld;
    } cases[] = {
        {"as the serial-port library writes it", testsupport::serialLibraryLock(holder.processId(), "sleep"),
         0},
        {"HDB: the id alone, in ten places", testsupport::tenPlacesLock(holder.processId()), 0},
        {"the id alone, older than 30 s", pid + "\n", 120},
        {"naming another program", pid + "\nminicom\n" + host + "\n", 0},
        {"the id in 4 raw bytes", testsupport::binaryLock(holder.processId()), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form);
        leave(c.content, c.secondsOld);
        const SerialLock lock = judge();
        EXPECT_EQ(lock.state, SerialLock::State::Held);
        EXPECT_EQ(lock.pid, holder.processId());
        EXPECT_EQ(lock.program, QStringLiteral("sleep"));
        EXPECT_EQ(bytesOf(m_lock), c.content);
    }

    // A holder that keeps its lock locked is alive whatever id the file names.
    leave(QByteArray::number(endedProcess()) + "\n");
    QProcess locker;
    testsupport::startTied(locker, QStringLiteral("flock"),
                           {m_lock, QStringLiteral("sleep"), QStringLiteral("600")});
    ASSERT_TRUE(locker.waitForStarted(testsupport::kProcessWaitMs));
    // flock has its lock once its child runs.
    QElapsedTimer clock;
    clock.start();
    while (judge().state != SerialLock::State::Held && clock.elapsed() < testsupport::kProcessWaitMs)
        ::usleep(20000);
    EXPECT_EQ(judge().state, SerialLock::State::Held);
    EXPECT_TRUE(QFileInfo::exists(m_lock));
    locker.kill();
    locker.waitForFinished(testsupport::kProcessWaitMs);
    holder.kill();
    holder.waitForFinished(testsupport::kProcessWaitMs);
}

TEST_F(SerialPortLockTest, AnEndedHoldersLockIsRemovedAndAnUnknownOneKept) {
    const QByteArray ended = QByteArray::number(endedProcess());
    const struct {
        const char* what;
        QByteArray content;
        int secondsOld;
        SerialLock::State state;
    } cases[] = {
        {"an ended program's", ended + "\nzd4410\nhost\n", 0, SerialLock::State::Free},
        {"HDB, of an ended program", ended.rightJustified(10) + "\n", 0, SerialLock::State::Free},
        {"4 raw bytes, of an ended program", testsupport::binaryLock(ended.toLongLong()), 0,
         SerialLock::State::Free},
        {"this process's id, held by nothing here", QByteArray::number(::getpid()) + "\n", 0,
         SerialLock::State::Free},
        {"empty, just made", "", 0, SerialLock::State::Writing},
        {"empty, long made", "", 60, SerialLock::State::Free},
        {"naming no process", "not an id\n", 60, SerialLock::State::Unknown},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        leave(c.content, c.secondsOld);
        const SerialLock lock = judge();
        EXPECT_EQ(lock.state, c.state);
        EXPECT_EQ(lock.path, m_lock);
        EXPECT_EQ(QFileInfo::exists(m_lock), c.state != SerialLock::State::Free);
    }
}

// A number the system gave to another program after the holder ended (a sleep with nothing open):
// the lock is a leftover in every form, unless it names that very program.
TEST_F(SerialPortLockTest, ANumberNowOfAnotherProgramIsNoHolder) {
    QProcess other;
    testsupport::startSleeper(other);
    ASSERT_TRUE(other.waitForStarted(testsupport::kProcessWaitMs));
    const qint64 pid = other.processId();
    const struct {
        const char* form;
        QByteArray content;
        SerialLock::State state;
    } cases[] = {
        {"as the serial-port library writes it", testsupport::serialLibraryLock(pid, "minicom"),
         SerialLock::State::Free},
        {"HDB: the id alone, in ten places", testsupport::tenPlacesLock(pid), SerialLock::State::Free},
        {"the id in 4 raw bytes", testsupport::binaryLock(pid), SerialLock::State::Free},
        {"naming the program that has the number", testsupport::serialLibraryLock(pid, "sleep"),
         SerialLock::State::Held},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form);
        leave(c.content);
        const SerialLock lock = judge();
        EXPECT_EQ(lock.state, c.state);
        EXPECT_EQ(QFileInfo::exists(m_lock), c.state == SerialLock::State::Held);
    }
    other.kill();
    other.waitForFinished(testsupport::kProcessWaitMs);
}

// In a sticky lock folder (/var/lock is one) another account's lock cannot be removed: named with its
// file and owner, kept, as is one this account cannot read.
TEST_F(SerialPortLockTest, AnotherAccountsLockThisAccountCannotRemoveOrReadIsNamedWithItsOwner) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as two accounts";
    struct stat folder {};
    ASSERT_EQ(::stat(QFile::encodeName(QFileInfo(m_lock).path()).constData(), &folder), 0);
    if (!(folder.st_mode & S_ISVTX)) GTEST_SKIP() << "the lock folder is not sticky";
    const QByteArray content = QByteArray::number(endedProcess()).rightJustified(10) + "\n";
    for (const mode_t mode : {mode_t(0644), mode_t(0600)}) {
        SCOPED_TRACE(mode);
        leave(content, 0);
        ASSERT_EQ(::chown(QFile::encodeName(m_lock).constData(), kOtherAccount, kOtherAccount), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(m_lock).constData(), mode), 0);
        SerialLock lock;
        {
            const AsAccount other(kThisAccount);
            lock = judge();
        }
        EXPECT_EQ(lock.state, mode == 0644 ? SerialLock::State::Stuck : SerialLock::State::Unknown);
        EXPECT_EQ(lock.error, mode == 0644 ? EPERM : EACCES);
        EXPECT_EQ(lock.owner, QString::number(kOtherAccount));  // an account without a name
        EXPECT_EQ(bytesOf(m_lock), content);
    }
    // The account that made it removes it.
    {
        const AsAccount owner(kOtherAccount);
        EXPECT_EQ(judge().state, SerialLock::State::Free);
    }
    EXPECT_FALSE(QFileInfo::exists(m_lock));
}

// The group's advice, from a child process of the given groups: the group's name where the device's
// mode lets its group use it and the process is outside it, nothing otherwise.
TEST(SerialDeviceAccess, TheGroupToJoinIsNamedOnlyToAProcessOutsideIt) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a process of other groups";
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const QByteArray device = ::ptsname(master);
    constexpr gid_t kDeviceGroup = 64340, kOtherGroup = 64341;
    ASSERT_EQ(::chown(device.constData(), 0, kDeviceGroup), 0);
    const auto groupToJoin = [&](mode_t mode, gid_t group, bool superuser) {
        EXPECT_EQ(::chmod(device.constData(), mode), 0);
        int out[2];
        EXPECT_EQ(::pipe(out), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(out[0]);
            if (!superuser &&
                (::setgroups(1, &group) != 0 || ::setgid(group) != 0 || ::setuid(kThisAccount) != 0))
                ::_exit(2);
            const QByteArray name = platform::serialGroupToJoin(QString::fromLocal8Bit(device)).toLocal8Bit();
            (void)!::write(out[1], name.constData(), size_t(name.size()));
            ::_exit(0);
        }
        ::close(out[1]);
        char buffer[64] = {};
        const ssize_t got = ::read(out[0], buffer, sizeof buffer - 1);
        ::close(out[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        return QString::fromLocal8Bit(buffer, got > 0 ? int(got) : 0);
    };
    EXPECT_EQ(groupToJoin(0660, kOtherGroup, false), QString::number(kDeviceGroup));
    EXPECT_EQ(groupToJoin(0660, kDeviceGroup, false), QString());  // in it already
    EXPECT_EQ(groupToJoin(0600, kOtherGroup, false), QString());   // the group may not use it
    EXPECT_EQ(groupToJoin(0666, kOtherGroup, false), QString());   // everyone may
    EXPECT_EQ(groupToJoin(0660, kOtherGroup, true), QString());    // the superuser
    ::close(master);
}

}  // namespace
