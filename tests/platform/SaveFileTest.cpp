#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <climits>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "platform/OutputFile.h"
#include "platform/ReplacementFile.h"
#include "platform/SaveFile.h"
#include "tests/support/FsyncProbe.h"
#include "tests/support/KilledWrite.h"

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

// A name the system takes is never refused for the new file made beside it: whatever the chosen
// name's length up to the system's limit, in one-byte or three-byte characters, the file is saved
// whole, replaces an older one, and leaves nothing beside it. The new file a kill would leave under
// such a name still carries the program's mark, so the sweep takes it away.
TEST(SaveFile, ANameUpToTheSystemsLimitIsSavedWhole) {
    struct Case {
        const char* name;
        QString file;
    };
    const QString kana = QString::fromUtf8("\xe8\xa8\x98");  // three bytes in the system's code
    std::vector<Case> cases;
    for (const int bytes : {1, 236, 237, 238, 250, 254, 255})
        cases.push_back({"one-byte characters", QString(bytes - 4, QLatin1Char('n')) + ".csv"});
    for (const int chars : {78, 79, 80, 83, 84})  // 238 to 256 bytes with ".csv", the last refused
        cases.push_back({"three-byte characters", kana.repeated(chars) + ".csv"});
    for (const Case& c : cases) {
        const qsizetype bytes = QFile::encodeName(c.file).size();
        SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(bytes) + " bytes");
        QTemporaryDir dir;
        const QString path = dir.filePath(c.file);
        QString error;
        if (bytes > NAME_MAX) {
            // Past the limit the chosen name itself is refused, with the system's cause.
            EXPECT_FALSE(platform::writeWholeFile(path, QByteArray("new"), &error));
            EXPECT_EQ(error, QString::fromLocal8Bit(std::strerror(ENAMETOOLONG)));
            EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
            continue;
        }
        ASSERT_TRUE(platform::writeWholeFile(path, QByteArray("old"), &error)) << error.toStdString();
        ASSERT_TRUE(platform::writeWholeFile(path, QByteArray("new"), &error)) << error.toStdString();
        EXPECT_EQ(contents(path), "new");
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{c.file});

        // What a write killed before its rename leaves beside the name: it fits, and the sweep takes it.
        ASSERT_FALSE(testsupport::leftoverOfAKilledWrite(path).isEmpty());
        const QStringList beside = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        ASSERT_EQ(beside.size(), 2);
        for (const QString& name : beside) EXPECT_LE(QFile::encodeName(name).size(), NAME_MAX);
        platform::removeUnfinishedWrites(dir.path());
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{c.file});
    }
}

// A file the person made read-only is never replaced, whoever runs the program (the system lets
// the administrator write it all the same): the save fails with the cause a write into it would
// get, and the file stays as it was.
TEST(SaveFile, AReadOnlyFileIsNotReplaced) {
    QTemporaryDir dir;
    const QString path = dir.filePath("out.csv");
    ASSERT_TRUE(platform::writeWholeFile(path, QByteArray("mine")));
    ASSERT_TRUE(QFile::setPermissions(
        path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    EXPECT_TRUE(platform::isReadOnlyFile(path));
    QString error;
    EXPECT_FALSE(platform::writeWholeFile(path, QByteArray("new"), &error));
    EXPECT_EQ(error, QString::fromLocal8Bit(std::strerror(EACCES)));
    EXPECT_EQ(contents(path), "mine");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"out.csv"});

    // Writable again, it is replaced as any file is.
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    EXPECT_FALSE(platform::isReadOnlyFile(path));
    EXPECT_TRUE(platform::writeWholeFile(path, QByteArray("new")));
    EXPECT_EQ(contents(path), "new");
}

}  // namespace
