#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "platform/SaveFile.h"
#include "tests/support/FsyncProbe.h"

namespace {

QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Every way a write can fail leaves the old file as it was and no temporary file beside it.
TEST(SaveFile, ANewFileReplacesTheOldOnlyWhenComplete) {
    QTemporaryDir dir;
    const QString path = dir.filePath("out.csv");
    ASSERT_TRUE(platform::writeWholeFile(path, QByteArray("old\r\n")));
    EXPECT_EQ(contents(path), "old\r\n");

    EXPECT_FALSE(platform::writeWholeFile(path, [](QIODevice& f) {
        f.write("half");
        return false;
    }));
    EXPECT_THROW(platform::writeWholeFile(path,
                                          [](QIODevice& f) -> bool {
                                              f.write("half");
                                              throw std::runtime_error("disk gone");
                                          }),
                 std::runtime_error);
    QString error;
    EXPECT_FALSE(platform::writeWholeFile(dir.filePath("no/such/folder/out.csv"), QByteArray("x"), &error));
    EXPECT_FALSE(error.isEmpty());

    EXPECT_EQ(contents(path), "old\r\n");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"out.csv"});

    ASSERT_TRUE(platform::writeWholeFile(path, QByteArray("new\r\n")));
    EXPECT_EQ(contents(path), "new\r\n");
}

// The syncs that reach the system: the new file's before its rename, then its folder's. A failed
// sync of the new file leaves the old one as it was; a failed sync of the folder comes after the
// rename, so the new file is in place, but the write is still told as failed. A file system that
// cannot sync folders (EINVAL) keeps them as well as it can.
TEST(SaveFile, EverySyncOfTheWriteReachesTheSystemAndAFailedOneFailsIt) {
    struct Case {
        const char* name;
        bool failFile;
        int folderError;
        bool written;
        QByteArray after;
    };
    const Case cases[] = {
        {"both synced", false, 0, true, "new"},
        {"the new file's sync fails", true, 0, false, "old"},
        {"the folder's sync fails", false, EIO, false, "new"},
        {"the folder cannot be synced", false, EINVAL, true, "new"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath("ZD4410.ini");
        ASSERT_TRUE(platform::writeWholeFile(path, QByteArray("old")));
        QStringList synced;
        QString error;
        bool written = false;
        {
            const testsupport::FsyncProbe probe([&](const testsupport::FsyncCall& call) {
                const bool newFile =
                    !call.folder && call.path.startsWith(QFileInfo(dir.path()).canonicalFilePath() + "/");
                const bool folder = call.folder && call.path == QFileInfo(dir.path()).canonicalFilePath();
                if (newFile) {
                    // Not yet in place: the old file is still there beside it.
                    EXPECT_EQ(contents(path), "old");
                    EXPECT_EQ(call.contents(), "new");
                    synced << "file";
                    return c.failFile ? EIO : 0;
                }
                if (folder) {
                    EXPECT_EQ(contents(path), "new");
                    synced << "folder";
                    return c.folderError;
                }
                return 0;
            });
            written = platform::writeWholeFile(path, QByteArray("new"), &error);
        }
        EXPECT_EQ(written, c.written);
        EXPECT_EQ(synced, (c.failFile ? QStringList{"file"} : QStringList{"file", "folder"}));
        EXPECT_EQ(contents(path), c.after);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"ZD4410.ini"});
        if (!c.written) {
            EXPECT_EQ(error, QString::fromLocal8Bit(std::strerror(EIO)));
        }
    }
}

}  // namespace
