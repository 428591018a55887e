// The lock file: taken and held in one step, refused to a second holder, readable by others,
// and deleted only by the one who holds it.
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

using platform::LockFile;

namespace {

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
    LockFile first, second;
    ASSERT_EQ(first.take(path, "PC-1\r\nanna\r\n"), LockFile::Result::Taken);
    EXPECT_EQ(second.take(path, "PC-2\r\nbert\r\n"), LockFile::Result::HeldByOther);
    EXPECT_FALSE(second.held());
    EXPECT_EQ(bytes(path), QByteArray("PC-1\r\nanna\r\n"));
    EXPECT_EQ(LockFile::readLines(path, 2), (QStringList{"PC-1", "anna"}));
    EXPECT_FALSE(second.removeAndRelease());  // not its lock: the file stays
    EXPECT_TRUE(QFileInfo::exists(path));

    first.release();  // ended without its closing steps: the file stays, held by nobody
    EXPECT_TRUE(QFileInfo::exists(path));
    ASSERT_EQ(second.take(path, "PC-2\r\nbert\r\n"), LockFile::Result::Taken);
    EXPECT_EQ(bytes(path), QByteArray("PC-2\r\nbert\r\n"));  // earlier, longer content replaced whole
    EXPECT_TRUE(second.removeAndRelease());
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST(LockFile, AFileReplacedUnderTheHolderIsNotDeleted) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ZD4410.LCK"));
    LockFile lock;
    ASSERT_EQ(lock.take(path, "A\r\nB\r\n"), LockFile::Result::Taken);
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
        EXPECT_EQ(lock.take(path, "PC-1\r\nanna\r\n"), LockFile::Result::Refused);
        EXPECT_FALSE(lock.errorText().isEmpty());
        EXPECT_EQ(bytes(target), QByteArray("outside\n"));
        EXPECT_FALSE(QFileInfo::exists(target + ".missing"));
    }
}

TEST(LockFile, AMissingFolderFailsWithAReason) {
    QTemporaryDir dir;
    LockFile lock;
    EXPECT_EQ(lock.take(dir.filePath(QStringLiteral("missing/ZD4410.LCK")), "x"), LockFile::Result::Failed);
    EXPECT_FALSE(lock.errorText().isEmpty());
    EXPECT_TRUE(LockFile::readLines(dir.filePath(QStringLiteral("missing/ZD4410.LCK")), 2).isEmpty());
}

TEST(InstanceLock, OneCopyAtATime) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("run/zd4410.instance"));
    platform::InstanceLock a, b;
    EXPECT_TRUE(a.acquire(path));
    EXPECT_FALSE(b.acquire(path));
    a.release();
    EXPECT_TRUE(b.acquire(path));
}

// A lock file that is another name of someone's file (a hard link), or no plain file, is not written
// and not taken: whoever put it there may be a copy at work, so the start is kept out.
TEST(LockFile, AFileWithAnotherNameOrNoPlainFileIsNeverWritten) {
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
        EXPECT_EQ(lock.take(path, "PC-1\r\nanna\r\n"), LockFile::Result::Refused);
        EXPECT_FALSE(lock.held());
        EXPECT_FALSE(lock.errorText().isEmpty());
        EXPECT_EQ(LockFile::readLines(path, 2), (QStringList{"a person's notes", ""}));
        EXPECT_EQ(bytes(other), QByteArray("a person's notes\n"));
    }
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    LockFile lock;
    EXPECT_EQ(lock.take(path, "PC-1\r\nanna\r\n"), LockFile::Result::Refused);
    EXPECT_FALSE(lock.held());
    EXPECT_TRUE(LockFile::readLines(path, 2).isEmpty());  // a pipe is never waited on

    // Once a plain file of its own holds the place again, the lock is taken and written.
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_EQ(lock.take(path, "PC-1\r\nanna\r\n"), LockFile::Result::Taken);
    EXPECT_EQ(bytes(path), QByteArray("PC-1\r\nanna\r\n"));
    EXPECT_EQ(bytes(other), QByteArray("a person's notes\n"));
}

// Two accounts sharing one folder through its group. The lock file the first makes takes the sharing
// its umask gives; the second is kept out while the first holds it, whether or not it may write the
// file; a file nobody holds is taken over, made anew where the second may not write it; where it can
// tell nothing of a holder or may not replace the file, it is kept out.
TEST(LockFile, AnotherAccountsLockFileIsTakenOverOnlyWhenNobodyHoldsIt) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as two accounts";
    constexpr gid_t kGroup = 64320;
    constexpr uid_t kAnna = 64321, kBert = 64322;
    QTemporaryDir dir;
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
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
        {"nobody else may read it, left", 077, 02775, false, LockFile::Result::Refused},
        {"only owners remove files in the folder, left", 022, 01777, false, LockFile::Result::Refused},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = dir.filePath(QString::number(++n));
        ASSERT_TRUE(QDir().mkdir(folder));
        ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), 0, kGroup), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), c.folderMode), 0);
        const QString path = QDir(folder).filePath(QStringLiteral("ZD4410.LCK"));
        LockFile anna, bert;
        {
            const AsAccount as(kAnna, kGroup, c.umask);
            ASSERT_EQ(anna.take(path, "PC-A\r\nanna\r\n"), LockFile::Result::Taken);
        }
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
        EXPECT_EQ(st.st_uid, kAnna);
        EXPECT_EQ(st.st_gid, kGroup);
        EXPECT_EQ(st.st_mode & 0777, 0666 & ~c.umask);
        if (!c.annaHolds) anna.release();
        LockFile::Result taken;
        {
            const AsAccount as(kBert, kGroup, c.umask);
            taken = bert.take(path, "PC-B\r\nbert\r\n");
        }
        EXPECT_EQ(taken, c.bert) << bert.errorText().toStdString();
        const bool bertsNow = c.bert == LockFile::Result::Taken;
        EXPECT_EQ(bert.held(), bertsNow);
        EXPECT_EQ(bytes(path), bertsNow ? QByteArray("PC-B\r\nbert\r\n") : QByteArray("PC-A\r\nanna\r\n"));
        if (c.bert == LockFile::Result::HeldByOther) {
            const AsAccount as(kBert, kGroup, c.umask);
            EXPECT_EQ(LockFile::readLines(path, 2), (QStringList{"PC-A", "anna"}));
        }
        if (bertsNow) {
            const AsAccount as(kBert, kGroup, c.umask);
            EXPECT_TRUE(bert.removeAndRelease());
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
    ASSERT_EQ(other.take(lockPath, "1\n"), LockFile::Result::Taken);
    ASSERT_EQ(::chown(QFile::encodeName(lockPath).constData(), 64331, 64331), 0);
    ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), 64331, 64331), 0);
    {
        platform::InstanceLock mine;
        EXPECT_TRUE(mine.acquire());
        EXPECT_FALSE(mine.held());
        EXPECT_EQ(bytes(lockPath), QByteArray("1\n"));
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
