#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <stdexcept>

#include "platform/SaveFile.h"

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

}  // namespace
