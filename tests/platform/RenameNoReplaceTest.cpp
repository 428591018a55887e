// The one rename: a file or folder takes a name only where nothing holds it, and is never copied,
// whatever holds the name: a file, a folder, a link to a file outside, a dangling link. The same on a
// file system that cannot rename without replacing and refuses hard links (FAT, exFAT, NFS).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include "platform/RenameNoReplace.h"
#include "tests/support/FatLikeFileSystem.h"

namespace {

QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

void takesOnlyAFreeNameAndNeverCopies() {
    QTemporaryDir dir, outside;
    const QString from = dir.filePath("iv01_A.Dat"), to = dir.filePath("bh01_A.Dat");
    const QString target = outside.filePath("someone's"), missing = outside.filePath("never made");
    write(target, "outside\n");
    enum class Holder { Nothing, File, Folder, LinkOut, DanglingLink };
    struct Case {
        const char* name;
        Holder holder;
    };
    const Case cases[] = {{"nothing", Holder::Nothing},
                          {"a file", Holder::File},
                          {"a folder", Holder::Folder},
                          {"a link to a file outside", Holder::LinkOut},
                          {"a dangling link", Holder::DanglingLink}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write(from, "samples");
        switch (c.holder) {
            case Holder::Nothing:
                break;
            case Holder::File:
                write(to, "held");
                break;
            case Holder::Folder:
                ASSERT_TRUE(QDir().mkdir(to));
                break;
            case Holder::LinkOut:
                ASSERT_TRUE(QFile::link(target, to));
                break;
            case Holder::DanglingLink:
                ASSERT_TRUE(QFile::link(missing, to));
                break;
        }
        const int error = platform::renameNoReplace(from, to);
        if (c.holder == Holder::Nothing) {
            EXPECT_EQ(error, 0);
            EXPECT_EQ(contents(to), "samples");
            EXPECT_FALSE(QFileInfo::exists(from));
        } else {
            EXPECT_EQ(error, EEXIST);
            EXPECT_EQ(contents(from), "samples");
        }
        EXPECT_EQ(contents(target), "outside\n");
        EXPECT_FALSE(QFileInfo::exists(missing));
        EXPECT_EQ(QFileInfo(to).isSymLink(), c.holder == Holder::LinkOut || c.holder == Holder::DanglingLink);
        EXPECT_EQ(QFileInfo(to).isDir(), c.holder == Holder::Folder);
        if (c.holder == Holder::File) EXPECT_EQ(contents(to), "held");
        QFile::remove(from);
        QFile::remove(to);
        QDir().rmdir(to);
    }

    // A folder moves whole under a free name, and keeps off a taken one.
    const QString folder = dir.filePath("Data"), aside = dir.filePath("Data.deleting");
    ASSERT_TRUE(QDir().mkpath(folder + "/26/02"));
    write(folder + "/26/02/al.Dat", "alarm");
    EXPECT_EQ(platform::renameNoReplace(folder, aside), 0);
    EXPECT_EQ(contents(aside + "/26/02/al.Dat"), "alarm");
    ASSERT_TRUE(QDir().mkdir(folder));
    EXPECT_EQ(platform::renameNoReplace(aside, folder), EEXIST);
    EXPECT_EQ(contents(aside + "/26/02/al.Dat"), "alarm");

    EXPECT_EQ(platform::renameNoReplace(dir.filePath("gone"), dir.filePath("free")), ENOENT);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("free")));
}

TEST(RenameNoReplace, TakesOnlyAFreeNameAndNeverCopies) {
    takesOnlyAFreeNameAndNeverCopies();
}

TEST(RenameNoReplace, TakesOnlyAFreeNameWhereTheFileSystemCannotRenameWithoutReplacingNorLink) {
    EXPECT_TRUE(testsupport::inFatLikeChild([] {
        // The file system the child sees: no flag to rename with, no second name for a file.
        QTemporaryDir dir;
        const QByteArray a = QFile::encodeName(dir.filePath("a")), b = QFile::encodeName(dir.filePath("b"));
        write(dir.filePath("a"), "a");
        EXPECT_EQ(::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_NOREPLACE), -1);
        EXPECT_EQ(errno, EINVAL);
        EXPECT_EQ(::link(a.constData(), b.constData()), -1);
        EXPECT_EQ(errno, EPERM);
        EXPECT_FALSE(QFileInfo::exists(dir.filePath("b")));
        takesOnlyAFreeNameAndNeverCopies();
    }));
}

}  // namespace
