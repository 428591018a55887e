// The lock file: made exclusively and held in one step, refused to a second holder, readable by
// others, deleted only by the one who holds it, and taken over silently only where this computer's
// own locks tell that its holder has ended.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <csignal>
#include <cstdio>
#include <optional>

#include <sched.h>
#include <sys/fsuid.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/FileHandle.h"
#include "platform/InstanceLock.h"
#include "platform/LockFile.h"
#include "tests/support/AnotherComputer.h"
#include "tests/support/BindfsMount.h"
#include "tests/support/SeccompArch.h"

using platform::LockFile;
using platform::LockHolder;

namespace {

// A holder of this computer under the names given.
LockHolder holder(const char* computer, const char* account) {
    LockHolder h = LockHolder::thisProgram();
    h.computer = QString::fromLatin1(computer);
    h.account = QString::fromLatin1(account);
    return h;
}

QStringList namesIn(const LockFile& lock) {
    return {lock.found().holder.computer, lock.found().holder.account};
}

QByteArray bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// This thread acting as another account of the computer: its file-system ids (which also drop the
// right to pass over file modes) and a umask, back at the end of the scope.
class AsAccount {
public:
    AsAccount(uid_t uid, gid_t gid, mode_t mask) : m_mask(::umask(mask)) {
        ::setfsgid(gid);
        ::setfsuid(uid);
    }
    ~AsAccount() {
        ::setfsuid(0);
        ::setfsgid(0);
        ::umask(m_mask);
    }
    AsAccount(const AsAccount&) = delete;
    AsAccount& operator=(const AsAccount&) = delete;

private:
    mode_t m_mask;
};

// A process's start in clock ticks since the boot, as the system's process table has it.
QByteArray startOf(pid_t pid) {
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray line = f.readAll();
    return line.mid(line.lastIndexOf(')') + 2).split(' ').value(19);
}

// A holder of this computer whose program line names process `pid` started at `started`, in the boot
// `boot` (empty: this one), or, with `older`, as an older program wrote it: no boot, no start.
LockHolder holderProcess(pid_t pid, const QByteArray& started, const QString& boot = {}, bool older = false) {
    LockHolder h = holder("PC-HERE", "anna");
    h.program.replace(QRegularExpression(QStringLiteral("process \\d+")),
                      QStringLiteral("process %1").arg(pid));
    h.program.replace(QRegularExpression(QStringLiteral("started \\d+$")),
                      QStringLiteral("started ") + QString::fromLatin1(started));
    if (!boot.isEmpty())
        h.program.replace(QRegularExpression(QStringLiteral("boot [0-9a-f]*")),
                          QStringLiteral("boot ") + boot);
    if (older) h.program.remove(QRegularExpression(QStringLiteral("; boot .*$")));
    return h;
}

void writeFile(const QString& path, const QByteArray& content) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
}

// A child of this program that only waits, as a copy at work would, until the scope ends.
class WaitingChild {
public:
    WaitingChild() {
        const pid_t parent = ::getpid();
        m_pid = ::fork();
        if (m_pid == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (::getppid() != parent) ::_exit(127);
            for (;;) ::pause();
        }
    }
    ~WaitingChild() { end(); }
    WaitingChild(const WaitingChild&) = delete;
    WaitingChild& operator=(const WaitingChild&) = delete;
    pid_t pid() const { return m_pid; }
    void end() {
        if (m_pid <= 0) return;
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
};

// lock calls answered ENOLCK, as a file system that keeps no locks answers them.
bool lockCallsRefused() {
    sock_filter rules[] = {
        /* 0 */ BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        /* 1 */ BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, testsupport::kSeccompArch, 1, 0),
        /* 2 */ BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        /* 3 */ BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        /* 4 */ BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_flock, 8, 0),
        /* 5 */ BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_fcntl, 1, 0),
        /* 6 */ BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        /* 7 */ BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[1])),
        /* 8 */ BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, F_SETLK, 4, 0),
        /* 9 */ BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, F_SETLKW, 3, 0),
        /* 10 */ BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, F_OFD_SETLK, 2, 0),
        /* 11 */ BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, F_OFD_SETLKW, 1, 0),
        /* 12 */ BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        /* 13 */ BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (ENOLCK & SECCOMP_RET_DATA)),
    };
    sock_fprog program{static_cast<unsigned short>(sizeof rules / sizeof rules[0]), rules};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

}  // namespace

TEST(LockFile, SecondHolderIsRefusedAndCanReadTheNames) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ZD4410.LCK"));
    const LockHolder anna = holder("PC-1", "anna"), bert = holder("PC-2", "bert");
    LockFile first, second;
    ASSERT_EQ(first.take(path, anna), LockFile::Result::Taken);
    EXPECT_EQ(second.take(path, bert), LockFile::Result::HeldByOther);
    EXPECT_FALSE(second.held());
    EXPECT_EQ(bytes(path), anna.toFile());
    EXPECT_TRUE(bytes(path).startsWith("PC-1\r\nanna\r\n"));  // the two lines older programs read
    EXPECT_EQ(namesIn(second), (QStringList{"PC-1", "anna"}));
    EXPECT_FALSE(second.removeAndRelease());  // not its lock: the file stays
    EXPECT_TRUE(QFileInfo::exists(path));

    first.release();  // ended without its closing steps: the file stays, held by nobody
    EXPECT_TRUE(QFileInfo::exists(path));
    ASSERT_EQ(second.take(path, bert), LockFile::Result::Taken);
    EXPECT_EQ(bytes(path), bert.toFile());
    EXPECT_TRUE(second.removeAndRelease());
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST(LockFile, AFileReplacedUnderTheHolderIsNotDeleted) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ZD4410.LCK"));
    LockFile lock;
    ASSERT_EQ(lock.take(path, holder("A", "B")), LockFile::Result::Taken);
    QFile::remove(path);
    QFile other(path);
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("someone else\r\n");
    other.close();
    EXPECT_FALSE(lock.removeAndRelease());
    EXPECT_EQ(bytes(path), QByteArray("someone else\r\n"));
}

TEST(LockFile, ALinkInItsPlaceIsNeverWrittenThrough) {
    QTemporaryDir dir, outside;
    const QString path = dir.filePath(QStringLiteral("ZD4410.LCK"));
    const QString target = outside.filePath(QStringLiteral("target"));
    {
        QFile t(target);
        ASSERT_TRUE(t.open(QIODevice::WriteOnly));
        t.write("outside\n");
    }
    for (const QString& pointsAt : {target, target + ".missing"}) {
        QFile::remove(path);
        ASSERT_TRUE(QFile::link(pointsAt, path));
        LockFile lock;
        EXPECT_EQ(lock.take(path, holder("PC-1", "anna")), LockFile::Result::NotALockFile);
        EXPECT_EQ(lock.found().shape, LockFile::Shape::Link);
        EXPECT_EQ(bytes(target), QByteArray("outside\n"));
        EXPECT_FALSE(QFileInfo::exists(target + ".missing"));
    }
}

TEST(LockFile, AMissingFolderFailsWithAReason) {
    QTemporaryDir dir;
    LockFile lock;
    EXPECT_EQ(lock.take(dir.filePath(QStringLiteral("missing/ZD4410.LCK")), holder("PC", "x")),
              LockFile::Result::Failed);
    EXPECT_FALSE(lock.errorText().isEmpty());
}

TEST(InstanceLock, OneCopyAtATime) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("run/zd4410.instance"));
    platform::InstanceLock a, b;
    EXPECT_TRUE(a.acquire(path));
    EXPECT_FALSE(b.acquire(path));
    a.release();
    EXPECT_TRUE(b.acquire(path));
    b.release();

    // A lock file a kill cut short names nobody: in the user's own folder it goes, and the lock holds.
    ASSERT_TRUE(QFile::resize(path, 0));
    EXPECT_TRUE(a.acquire(path));
    EXPECT_TRUE(a.held());
    EXPECT_FALSE(b.acquire(path));
}

// A lock file that is another name of someone's file (a hard link), or no plain file, is neither
// written nor read: whoever put it there may be a copy at work, so the start is kept out, told what
// is there rather than the lines of someone's file.
TEST(LockFile, AFileWithAnotherNameOrNoPlainFileIsNeverWrittenNorRead) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ZD4410.LCK"));
    const QString other = dir.filePath(QStringLiteral("notes.txt"));
    {
        QFile t(other);
        ASSERT_TRUE(t.open(QIODevice::WriteOnly));
        t.write("a person's notes\n");
    }
    ASSERT_EQ(::link(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()), 0);
    {
        LockFile lock;
        EXPECT_EQ(lock.take(path, holder("PC-1", "anna")), LockFile::Result::NotALockFile);
        EXPECT_FALSE(lock.held());
        EXPECT_EQ(lock.found().shape, LockFile::Shape::SecondName);
        EXPECT_EQ(namesIn(lock), (QStringList{"", ""}));
        EXPECT_EQ(bytes(other), QByteArray("a person's notes\n"));
    }
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    LockFile lock;
    EXPECT_EQ(lock.take(path, holder("PC-1", "anna")), LockFile::Result::NotALockFile);  // never waited on
    EXPECT_EQ(lock.found().shape, LockFile::Shape::Special);
    EXPECT_FALSE(lock.held());

    // Once a plain file of its own holds the place again, the lock is taken and written.
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_EQ(lock.take(path, holder("PC-1", "anna")), LockFile::Result::Taken);
    EXPECT_EQ(bytes(path), holder("PC-1", "anna").toFile().left(12) + bytes(path).mid(12));
    EXPECT_TRUE(bytes(path).startsWith("PC-1\r\nanna\r\n"));
    EXPECT_EQ(bytes(other), QByteArray("a person's notes\n"));
}

// Two computers on a share whose locks are each client's own: neither sees the other's system lock,
// so the lock file itself keeps the second out, and never silently: a lock of another computer is
// only taken over once the person judges it left (takeOver), and then only that very file.
TEST(LockFile, AnotherComputerWhoseLocksDoNotReachIsKeptOutByTheFileItself) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another computer";
    QTemporaryDir dir, scratch;
    const QString path = dir.filePath(QStringLiteral("ZD4410.LCK"));
    LockFile here;
    ASSERT_EQ(here.take(path, holder("PC-HERE", "anna")), LockFile::Result::Taken);
    const QByteArray held = bytes(path);
    EXPECT_TRUE(testsupport::asAnotherComputer(scratch.path(), [&] {
        LockFile there;
        EXPECT_EQ(there.take(path, LockHolder::thisProgram()), LockFile::Result::LeftByOther);
        EXPECT_EQ(namesIn(there), (QStringList{"PC-HERE", "anna"}));
        EXPECT_FALSE(there.found().holder.time.isEmpty());
        EXPECT_FALSE(there.held());
    }));
    EXPECT_EQ(bytes(path), held);

    // Its holder gone, the other computer still cannot tell: the person removes it knowingly.
    here.release();
    EXPECT_TRUE(testsupport::asAnotherComputer(scratch.path(), [&] {
        LockFile there;
        ASSERT_EQ(there.take(path, LockHolder::thisProgram()), LockFile::Result::LeftByOther);
        EXPECT_EQ(bytes(path), held);
        EXPECT_EQ(there.takeOver(path, LockHolder::thisProgram()), LockFile::Result::Taken);
        EXPECT_TRUE(bytes(path).contains("other-computer"));
        there.release();  // a kill: the file stays
    }));
    // The other computer's leftover, seen from here: told, never taken over silently.
    EXPECT_EQ(here.take(path, holder("PC-HERE", "anna")), LockFile::Result::LeftByOther);
    EXPECT_TRUE(bytes(path).contains("other-computer"));

    // A file made since the person looked is not the one they judged: looked at anew.
    LockFile judged;
    ASSERT_EQ(judged.take(path, holder("PC-HERE", "anna")), LockFile::Result::LeftByOther);
    ASSERT_TRUE(QFile::remove(path));
    LockFile newcomer;
    ASSERT_EQ(newcomer.take(path, holder("PC-NEW", "carl")), LockFile::Result::Taken);
    EXPECT_EQ(judged.takeOver(path, holder("PC-HERE", "anna")), LockFile::Result::HeldByOther);
    EXPECT_TRUE(bytes(path).startsWith("PC-NEW\r\ncarl\r\n"));
}

// Two accounts of one computer sharing one folder through its group. The lock file the first makes
// takes the sharing its umask gives; the second is kept out while the first holds it, whether or not
// it may read the file (this computer's lock table tells); a file nobody holds is taken over, rewritten
// or made anew. A leftover it may not remove (a folder where only owners remove files) is told as a
// leftover with its owner; one it cannot read names no computer, so the person judges it.
TEST(LockFile, AnotherAccountsLockFileIsTakenOverOnlyWhenNobodyHoldsIt) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as two accounts";
    constexpr gid_t kGroup = 64320;
    constexpr uid_t kAnna = 64321, kBert = 64322;
    QTemporaryDir dir;
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    const LockHolder anna = holder("PC-A", "anna"), bert = holder("PC-B", "bert");
    const struct {
        const char* name;
        mode_t umask;
        mode_t folderMode;
        bool annaHolds;
        LockFile::Result bert;
    } cases[] = {
        {"the group may write it, held", 002, 02775, true, LockFile::Result::HeldByOther},
        {"the group may write it, left", 002, 02775, false, LockFile::Result::Taken},
        {"only its maker may write it, held", 022, 02775, true, LockFile::Result::HeldByOther},
        {"only its maker may write it, left", 022, 02775, false, LockFile::Result::Taken},
        {"nobody else may read it, held", 077, 02775, true, LockFile::Result::HeldByOther},
        {"nobody else may read it, left", 077, 02775, false, LockFile::Result::LeftByOther},
        {"only owners remove files in the folder, held", 022, 01777, true, LockFile::Result::HeldByOther},
        {"only owners remove files in the folder, left", 022, 01777, false,
         LockFile::Result::LeftNotRemovable},
        {"only owners remove files, the group may write it, left", 002, 01777, false,
         LockFile::Result::Taken},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = dir.filePath(QString::number(++n));
        ASSERT_TRUE(QDir().mkdir(folder));
        ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), 0, kGroup), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), c.folderMode), 0);
        const QString path = QDir(folder).filePath(QStringLiteral("ZD4410.LCK"));
        LockFile annas, berts;
        {
            const AsAccount as(kAnna, kGroup, c.umask);
            ASSERT_EQ(annas.take(path, anna), LockFile::Result::Taken);
        }
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
        EXPECT_EQ(st.st_uid, kAnna);
        EXPECT_EQ(st.st_gid, kGroup);
        EXPECT_EQ(st.st_mode & 0777, 0666 & ~c.umask);
        if (!c.annaHolds) annas.release();
        LockFile::Result taken;
        {
            const AsAccount as(kBert, kGroup, c.umask);
            taken = berts.take(path, bert);
        }
        EXPECT_EQ(taken, c.bert) << berts.errorText().toStdString();
        const bool bertsNow = c.bert == LockFile::Result::Taken;
        EXPECT_EQ(berts.held(), bertsNow);
        EXPECT_EQ(bytes(path), bertsNow ? bert.toFile() : anna.toFile());
        // Whatever the words, they never name nobody: the names where the file can be read, else its owner.
        if (!bertsNow) {
            const bool readable = c.umask != 077;
            EXPECT_EQ(namesIn(berts), readable ? (QStringList{"PC-A", "anna"}) : (QStringList{"", ""}));
            EXPECT_EQ(berts.found().owner, QString::number(kAnna));
        }
        if (bertsNow) {
            const AsAccount as(kBert, kGroup, c.umask);
            EXPECT_EQ(berts.removeAndRelease(),
                      (c.folderMode & 01000) == 0);  // anna's file, in such a folder
        }
    }
}

// Without a runtime folder the single-instance lock lives in a per-user folder of the temporary
// folder. Only while that folder is this user's alone: another account's folder there, whatever
// lock it holds, never keeps the program from starting, and a folder of this user is kept 0700.
TEST(InstanceLock, TheTemporaryFolderServesOnlyWhenItIsThisUsersAlone) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make another account's folder";
    QTemporaryDir tmp;
    const QByteArray oldTmp = qgetenv("TMPDIR"), oldRuntime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("TMPDIR", QFile::encodeName(tmp.path()));
    qunsetenv("XDG_RUNTIME_DIR");
    const QString folder = tmp.filePath(QStringLiteral("zd4410-%1").arg(::geteuid()));
    const QString lockPath = QDir(folder).filePath(QStringLiteral("zd4410.instance"));
    ASSERT_EQ(platform::InstanceLock::instanceLockPath(), lockPath);

    // Another account made it first and holds a lock there.
    ASSERT_EQ(::mkdir(QFile::encodeName(folder).constData(), 0777), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0777), 0);
    LockFile other;
    const LockHolder others = holder("PC", "other");
    ASSERT_EQ(other.take(lockPath, others), LockFile::Result::Taken);
    ASSERT_EQ(::chown(QFile::encodeName(lockPath).constData(), 64331, 64331), 0);
    ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), 64331, 64331), 0);
    {
        platform::InstanceLock mine;
        EXPECT_TRUE(mine.acquire());
        EXPECT_FALSE(mine.held());
        EXPECT_EQ(bytes(lockPath), others.toFile());
    }
    other.release();

    // This user's own folder, open to all: made private, then used; a second copy is refused.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    ASSERT_EQ(::mkdir(QFile::encodeName(folder).constData(), 0777), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0777), 0);
    platform::InstanceLock first, second;
    EXPECT_TRUE(first.acquire());
    EXPECT_TRUE(first.held());
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    EXPECT_FALSE(second.acquire());
    first.release();

    // This user's folder, left open to all for a while: another account's lock file in it, still
    // held, goes, and keeps no start out.
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0777), 0);
    {
        LockFile others;
        ASSERT_TRUE(QFile::remove(lockPath));
        ASSERT_EQ(others.take(lockPath, holder("PC", "other")), LockFile::Result::Taken);
        ASSERT_EQ(::chown(QFile::encodeName(lockPath).constData(), 64331, 64331), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0700), 0);
        platform::InstanceLock mine;
        EXPECT_TRUE(mine.acquire());
        EXPECT_TRUE(mine.held());
        ASSERT_EQ(::stat(QFile::encodeName(lockPath).constData(), &st), 0);
        EXPECT_EQ(st.st_uid, ::geteuid());
    }

    // A file of this user in the folder's place: made anew as the folder.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    {
        QFile f(folder);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    EXPECT_TRUE(second.acquire());
    EXPECT_TRUE(second.held());
    EXPECT_TRUE(QFileInfo(folder).isDir());

    qputenv("TMPDIR", oldTmp);
    if (oldTmp.isNull()) qunsetenv("TMPDIR");
    if (!oldRuntime.isNull()) qputenv("XDG_RUNTIME_DIR", oldRuntime);
}

// A leftover of this computer that no lock holds, as one made through another mount of a share looks:
// taken over without a word only where the holder's own process says it ended too. Where that process
// cannot be looked at (another boot of this system, or a copy of it; an older program's line), a local
// file system's lock table is enough, as its locks reach every holder; a file system whose locks stop
// at its mount (FUSE here) leaves the person to judge.
TEST(LockFile, ThisComputersLeftoverIsTakenOnlyWhenItsHoldersProcessHasEnded) {
    QTemporaryDir local, scratch;
    std::optional<testsupport::BindfsMount> fuse;
    if (::geteuid() == 0) {
        fuse.emplace(local.path(), scratch.filePath(QStringLiteral("fuse")));
        if (!fuse->mounted()) {
            std::fprintf(stderr, "no FUSE mount here, the local cases only: %s\n",
                         qPrintable(fuse->whyNot()));
            fuse.reset();
        }
    }
    WaitingChild holder;  // this program, at work
    const QByteArray started = startOf(holder.pid());
    ASSERT_FALSE(started.isEmpty());
    pid_t freed = 0;
    {
        WaitingChild gone;
        freed = gone.pid();
    }
    const struct {
        const char* name;
        LockHolder written;
        LockFile::Result local, fuse;
    } cases[] = {
        {"its process runs", holderProcess(holder.pid(), started), LockFile::Result::HeldByOther,
         LockFile::Result::HeldByOther},
        {"its number is another process's now",
         holderProcess(holder.pid(), QByteArray::number(started.toLongLong() + 1)), LockFile::Result::Taken,
         LockFile::Result::Taken},
        {"its number is free", holderProcess(freed, started), LockFile::Result::Taken,
         LockFile::Result::Taken},
        {"written in another boot", holderProcess(holder.pid(), started, QStringLiteral("0123456789abcdef")),
         LockFile::Result::Taken, LockFile::Result::LeftByOther},
        {"written by an older program", holderProcess(holder.pid(), started, {}, true),
         LockFile::Result::Taken, LockFile::Result::LeftByOther},
    };
    for (const auto& c : cases) {
        for (const bool throughFuse : {false, true}) {
            if (throughFuse && !fuse) continue;
            SCOPED_TRACE(std::string(c.name) + (throughFuse ? ", through FUSE" : ", local"));
            const QString folder = throughFuse ? fuse->folder() : local.path();
            const QString path = QDir(folder).filePath(QStringLiteral("ZD4410.LCK"));
            QFile::remove(path);
            writeFile(path, c.written.toFile());
            LockFile lock;
            const LockFile::Result expected = throughFuse ? c.fuse : c.local;
            EXPECT_EQ(lock.take(path, LockHolder::thisProgram()), expected) << lock.errorText().toStdString();
            if (expected == LockFile::Result::Taken) {
                const LockHolder me = LockHolder::thisProgram();
                EXPECT_TRUE(bytes(path).startsWith(
                    (me.computer + "\r\n" + me.account + "\r\n" + me.program + "\r\n").toLocal8Bit()));
                EXPECT_TRUE(lock.stillHeld());
            } else {
                EXPECT_EQ(bytes(path), c.written.toFile());
                EXPECT_EQ(namesIn(lock), (QStringList{"PC-HERE", "anna"}));
            }
            lock.release();
            QFile::remove(path);
        }
    }
}

// Two copies on one computer, each through its own mount of one folder (two sessions of one computer
// on a share): the lock the first holds through its mount is not seen through the second's, and its
// process is. The second is kept out while the first runs, and takes the file over once it ended.
TEST(LockFile, TwoMountsOfOneFolderNeverBothHoldIt) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to mount";
    QTemporaryDir dir, scratch;
    testsupport::BindfsMount one(dir.path(), scratch.filePath(QStringLiteral("one")));
    testsupport::BindfsMount two(dir.path(), scratch.filePath(QStringLiteral("two")));
    if (!one.mounted() || !two.mounted())
        GTEST_SKIP() << "no FUSE mount here: " << (one.mounted() ? two : one).whyNot().toStdString();
    const QString throughOne = QDir(one.folder()).filePath(QStringLiteral("ZD4410.LCK"));
    const QString throughTwo = QDir(two.folder()).filePath(QStringLiteral("ZD4410.LCK"));

    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    std::fflush(nullptr);
    const pid_t parent = ::getpid();
    const pid_t first = ::fork();
    ASSERT_GE(first, 0);
    if (first == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) ::_exit(127);
        LockFile held;
        const char took =
            held.take(throughOne, holder("PC-HERE", "anna")) == LockFile::Result::Taken ? 'y' : 'n';
        (void)!::write(ready[1], &took, 1);
        for (;;) ::pause();
    }
    ::close(ready[1]);
    char took = 0;
    ASSERT_EQ(::read(ready[0], &took, 1), 1);
    ::close(ready[0]);
    ASSERT_EQ(took, 'y');
    const QByteArray held = bytes(throughOne);
    LockFile second;
    EXPECT_EQ(second.take(throughTwo, holder("PC-HERE", "bert")), LockFile::Result::HeldByOther);
    EXPECT_EQ(namesIn(second), (QStringList{"PC-HERE", "anna"}));
    EXPECT_EQ(bytes(throughTwo), held);

    ::kill(first, SIGKILL);  // its lock file stays, its process gone
    ::waitpid(first, nullptr, 0);
    EXPECT_EQ(second.take(throughTwo, holder("PC-HERE", "bert")), LockFile::Result::Taken);
    EXPECT_TRUE(bytes(throughOne).startsWith("PC-HERE\r\nbert\r\n"));
    EXPECT_TRUE(second.removeAndRelease());
}

// A holder that slept while another computer's person judged its lock left and took it over: the
// holder finds its lock file is no longer its own, knows who took it and when, and never removes the
// taker's file, now or later.
TEST(LockFile, AHolderKnowsWhenItsLockWasTakenOver) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another computer";
    QTemporaryDir dir, scratch;
    const QString path = dir.filePath(QStringLiteral("ZD4410.LCK"));
    LockFile here;
    ASSERT_EQ(here.take(path, holder("PC-HERE", "anna")), LockFile::Result::Taken);
    EXPECT_TRUE(here.stillHeld());
    EXPECT_TRUE(testsupport::asAnotherComputer(scratch.path(), [&] {
        LockFile there;
        ASSERT_EQ(there.take(path, holder("PC-THERE", "bert")), LockFile::Result::LeftByOther);
        ASSERT_EQ(there.takeOver(path, holder("PC-THERE", "bert")), LockFile::Result::Taken);
        there.release();  // the file stays: its holder's
    }));
    const QByteArray taker = bytes(path);
    ASSERT_TRUE(taker.startsWith("PC-THERE\r\nbert\r\n"));
    EXPECT_FALSE(here.stillHeld());
    EXPECT_EQ(namesIn(here), (QStringList{"PC-THERE", "bert"}));
    EXPECT_FALSE(here.found().holder.time.isEmpty());
    EXPECT_FALSE(here.stillHeld());  // for good
    EXPECT_FALSE(here.removeAndRelease());
    EXPECT_EQ(bytes(path), taker);

    // The same names written over its own file in place (a share that gives the new file the old one's
    // number): told by what the file says.
    LockFile again;
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_EQ(again.take(path, holder("PC-HERE", "anna")), LockFile::Result::Taken);
    writeFile(path, taker);
    EXPECT_FALSE(again.stillHeld());
    EXPECT_EQ(namesIn(again), (QStringList{"PC-THERE", "bert"}));
    EXPECT_FALSE(again.removeAndRelease());
    EXPECT_EQ(bytes(path), taker);

    // Removed: held no more, by nobody it could name; a file made at the name since is not its own.
    LockFile removed;
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_EQ(removed.take(path, holder("PC-HERE", "anna")), LockFile::Result::Taken);
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_FALSE(removed.stillHeld());
    EXPECT_FALSE(removed.found().holder.named());
    writeFile(path, holder("PC-HERE", "anna").toFile());
    EXPECT_FALSE(removed.stillHeld());
    EXPECT_FALSE(removed.removeAndRelease());
    EXPECT_TRUE(QFileInfo::exists(path));
}

// A copy of this computer's system image running beside it (the same host name and machine identity,
// a boot of its own) on a share whose locks are each client's own: this computer's running lock is
// never taken as a leftover of its own; the copy's person is asked.
TEST(LockFile, ACopyOfThisSystemIsAskedAboutThisComputersLock) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as a copy of this computer";
    QTemporaryDir dir, scratch;
    testsupport::BindfsMount share(dir.path(), scratch.filePath(QStringLiteral("share")));
    if (!share.mounted()) GTEST_SKIP() << "no FUSE mount here: " << share.whyNot().toStdString();
    const QString path = QDir(share.folder()).filePath(QStringLiteral("ZD4410.LCK"));
    LockFile here;
    ASSERT_EQ(here.take(path, holder("PC-HERE", "anna")), LockFile::Result::Taken);
    const QByteArray held = bytes(path);
    EXPECT_TRUE(testsupport::asThisComputersCopy(scratch.path(), [&] {
        LockFile copy;
        EXPECT_EQ(copy.take(path, holder("PC-HERE", "bert")), LockFile::Result::LeftByOther);
        EXPECT_EQ(namesIn(copy), (QStringList{"PC-HERE", "anna"}));
    }));
    EXPECT_EQ(bytes(path), held);
    EXPECT_TRUE(here.stillHeld());
}

// A file system that refuses every lock (ENOLCK) keeps no table to tell whether this computer's
// leftover is held: the person is asked, never refused after rounds of looking; a holder whose process
// runs keeps the location.
TEST(LockFile, AFileSystemThatRefusesLocksLeavesThisComputersLeftoverToThePerson) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ZD4410.LCK"));
    WaitingChild running;
    pid_t freed = 0;
    {
        WaitingChild gone;
        freed = gone.pid();
    }
    const LockHolder ended = holderProcess(freed, startOf(running.pid()));
    const LockHolder runs = holderProcess(running.pid(), startOf(running.pid()));
    EXPECT_TRUE(testsupport::inTiedChild(lockCallsRefused, "the system refused a seccomp filter", [&] {
        writeFile(path, ended.toFile());
        LockFile lock;
        EXPECT_EQ(lock.take(path, holder("PC-HERE", "bert")), LockFile::Result::LeftByOther)
            << lock.errorText().toStdString();
        EXPECT_EQ(namesIn(lock), (QStringList{"PC-HERE", "anna"}));
        EXPECT_EQ(lock.takeOver(path, holder("PC-HERE", "bert")), LockFile::Result::Taken)
            << lock.errorText().toStdString();
        EXPECT_TRUE(bytes(path).startsWith("PC-HERE\r\nbert\r\n"));
        lock.release();

        writeFile(path, runs.toFile());
        EXPECT_EQ(lock.take(path, holder("PC-HERE", "bert")), LockFile::Result::HeldByOther);
        EXPECT_EQ(bytes(path), runs.toFile());
    }));
}

// A location on a read-only mount: no lock file can be made there, and the cause is told.
TEST(LockFile, AReadOnlyMountFailsWithItsCause) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to mount";
    QTemporaryDir dir;
    const QByteArray folder = QFile::encodeName(dir.path());
    const QString path = dir.filePath(QStringLiteral("ZD4410.LCK"));
    EXPECT_TRUE(testsupport::inTiedChild(
        [&folder] {
            return ::unshare(CLONE_NEWNS) == 0 &&
                   ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                   ::mount(folder.constData(), folder.constData(), nullptr, MS_BIND, nullptr) == 0 &&
                   ::mount(nullptr, folder.constData(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) ==
                       0;
        },
        "the system refused a read-only mount",
        [&] {
            LockFile lock;
            EXPECT_EQ(lock.take(path, holder("PC-HERE", "anna")), LockFile::Result::Failed);
            EXPECT_EQ(lock.errorText(), platform::errnoText(EROFS)) << lock.errorText().toStdString();
        }));
}
