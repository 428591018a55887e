// The lock file: made exclusively and held in one step, refused to a second holder, readable by
// others, deleted only by the one who holds it, and taken over silently only where this computer's
// own locks tell that its holder has ended.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/InstanceLock.h"
#include "platform/LockFile.h"
#include "tests/support/AnotherComputer.h"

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
            EXPECT_EQ(berts.found().readable, readable);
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
