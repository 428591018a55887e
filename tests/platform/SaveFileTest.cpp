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

// A write killed before its rename leaves its new file beside the target: that shape alone goes.
TEST(SaveFile, TheNewFilesOfAKilledWriteAreRemoved) {
    QTemporaryDir dir;
    const QString target = dir.filePath("ZD4410.ini");
    const QStringList gone = {"ZD4410.ini.aB3dE9", "ZD4410.ini.000000"};
    const QStringList kept = {"ZD4410.ini",         "ZD4410.ini.bak",    "ZD4410.ini.aB3dE",
                              "ZD4410.ini.aB3dE9x", "ZD4410.ini.aB-dE9", "other.ini.aB3dE9"};
    for (const QString& name : gone + kept) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    platform::removeUnfinishedWrites(target);
    for (const QString& name : gone) EXPECT_FALSE(QFile::exists(dir.filePath(name))) << name.toStdString();
    for (const QString& name : kept) EXPECT_TRUE(QFile::exists(dir.filePath(name))) << name.toStdString();
}
