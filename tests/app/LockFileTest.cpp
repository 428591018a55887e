// The lock file: taken and held in one step, refused to a second holder, readable by others,
// and deleted only by the one who holds it.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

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
        EXPECT_EQ(lock.take(path, "PC-1\r\nanna\r\n"), LockFile::Result::Failed);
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

// A lock file that is another name of someone's file (a hard link), or no plain file, is not written:
// the start goes on without the lock, its failure named.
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
        EXPECT_EQ(lock.take(path, "PC-1\r\nanna\r\n"), LockFile::Result::Failed);
        EXPECT_FALSE(lock.held());
        EXPECT_FALSE(lock.errorText().isEmpty());
        EXPECT_EQ(bytes(other), QByteArray("a person's notes\n"));
    }
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    LockFile lock;
    EXPECT_EQ(lock.take(path, "PC-1\r\nanna\r\n"), LockFile::Result::Failed);
    EXPECT_FALSE(lock.held());

    // Once a plain file of its own holds the place again, the lock is taken and written.
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_EQ(lock.take(path, "PC-1\r\nanna\r\n"), LockFile::Result::Taken);
    EXPECT_EQ(bytes(path), QByteArray("PC-1\r\nanna\r\n"));
    EXPECT_EQ(bytes(other), QByteArray("a person's notes\n"));
}
