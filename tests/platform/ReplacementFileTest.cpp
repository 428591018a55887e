#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>

#include <sys/wait.h>
#include <unistd.h>

#include "platform/ReplacementFile.h"
#include "tests/support/ExfatStick.h"
#include "tests/support/FsyncProbe.h"
#include "tests/support/KilledWrite.h"

namespace {

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << qPrintable(path);
    ASSERT_EQ(f.write(bytes), bytes.size());
}

QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

}  // namespace

// Only what a killed write of the program left goes: a person's copies beside the same files, of
// whatever name (six letters or digits after a dot among them), links and folders stay. With its
// subfolders the sweep goes down every folder, but never through a link.
TEST(ReplacementFile, TheSweepRemovesWhatKilledWritesLeftAndNothingElse) {
    QTemporaryDir dir;
    const QString top = dir.filePath("location");
    const QString month = top + "/Data/14/03";
    const QString outside = dir.filePath("outside");
    ASSERT_TRUE(QDir().mkpath(month));
    ASSERT_TRUE(QDir().mkpath(outside));
    const QStringList targets = {top + "/ZD4410.ini", top + "/ZD4410.DAT", month + "/iv03140800_SN001.Dat"};
    QStringList leftovers, kept;
    for (const QString& target : targets) {
        writeFile(target, "the program's file");
        for (const char* suffix : {".backup", ".before", ".old123", ".aB3dE9", ".bak", "~"}) {
            writeFile(target + suffix, "a person's copy");
            kept << target + suffix;
        }
        for (int k = 0; k < 2; ++k) {
            const QString leftover = testsupport::leftoverOfAKilledWrite(target);
            ASSERT_FALSE(leftover.isEmpty());
            EXPECT_TRUE(QFileInfo(leftover).fileName().startsWith(QFileInfo(target).fileName() + "."));
            leftovers << leftover;
        }
        kept << target;
    }
    // The mark's shape on what no write of the program makes: a link to a person's file, a folder.
    const QString shape = QFileInfo(leftovers.first()).fileName().chopped(6);
    writeFile(outside + "/text", "outside");
    ASSERT_TRUE(QFile::link(outside + "/text", top + "/" + shape + "link01"));
    ASSERT_TRUE(QDir().mkpath(top + "/" + shape + "fold01"));
    kept << top + "/" + shape + "link01" << top + "/" + shape + "fold01" << outside + "/text";
    // A link to a folder elsewhere is not gone down.
    const QString far = testsupport::leftoverOfAKilledWrite(outside + "/far.Dat");
    ASSERT_TRUE(QFile::link(outside, top + "/Data/linked"));
    kept << far;

    platform::removeUnfinishedWrites(top);  // this folder only
    EXPECT_FALSE(QFileInfo::exists(leftovers[0]));
    EXPECT_FALSE(QFileInfo::exists(leftovers[3]));
    EXPECT_TRUE(QFileInfo::exists(leftovers[4]));
    platform::walkLeftovers(top, {platform::Sweep::UnderLock, true, {}, {}});
    for (const QString& path : leftovers) EXPECT_FALSE(QFileInfo::exists(path)) << qPrintable(path);
    for (const QString& path : kept)
        EXPECT_TRUE(QFileInfo(path).isSymLink() || QFileInfo::exists(path)) << qPrintable(path);
    for (const QString& target : targets) {
        EXPECT_EQ(contents(target), "the program's file");
        EXPECT_EQ(contents(target + ".backup"), "a person's copy");
    }
    EXPECT_EQ(contents(outside + "/text"), "outside");
}

// Every failure names its step, the file's place (the folder for the folder's sync) and the system's
// cause; up to the rename the old file stays as it was and no new file is left beside it.
TEST(ReplacementFile, AFailureCarriesItsStepPathAndCauseAndKeepsTheOldFile) {
    QTemporaryDir dir;
    const QString folder = QFileInfo(dir.path()).canonicalFilePath();
    const QString target = folder + "/f.Dat";
    using Step = platform::WriteStep;
    struct Case {
        const char* name;
        QString target;
        Step step;
        int error;
        QString path;
    };
    const Case cases[] = {
        {"a folder in the file's place", folder + "/sub", Step::Create, EISDIR, folder + "/sub"},
        {"no folder to make it in", folder + "/none/f.Dat", Step::Create, ENOENT, folder + "/none/f.Dat"},
        {"the new file's sync fails", target, Step::Sync, EIO, target},
        {"the folder's sync fails", target, Step::SyncFolder, EIO, folder},
    };
    ASSERT_TRUE(QDir().mkpath(folder + "/sub"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(target, "old");
        const testsupport::FsyncProbe probe([&](const testsupport::FsyncCall& call) {
            if (c.step == Step::Sync && !call.folder) return EIO;
            if (c.step == Step::SyncFolder && call.folder) return EIO;
            return 0;
        });
        platform::ReplacementFile file;
        const bool made = file.create(c.target);
        EXPECT_EQ(made, c.step != Step::Create);
        if (made) {
            ASSERT_TRUE(file.writeAt(0, "new", 3));
            EXPECT_FALSE(file.commit());
        }
        EXPECT_TRUE(file.failed());
        EXPECT_EQ(file.failure().step, c.step);
        EXPECT_EQ(file.failure().path, c.path);
        EXPECT_EQ(file.failure().error, c.error);
        // Past the rename only the folder's sync fails: the new file is in place.
        EXPECT_EQ(contents(target), c.step == Step::SyncFolder ? "new" : "old");
        EXPECT_EQ(entries(folder), (QStringList{"f.Dat", "sub"}));
    }
}

// A link or a hard link in the file's place is replaced, never written through.
TEST(ReplacementFile, ALinkInTheFilesPlaceIsReplacedNotWrittenThrough) {
    QTemporaryDir dir;
    const QString other = dir.filePath("other"), target = dir.filePath("f.Dat");
    for (const bool hard : {false, true}) {
        SCOPED_TRACE(hard ? "hard link" : "symbolic link");
        writeFile(other, "a person's file");
        QFile::remove(target);
        if (hard)
            ASSERT_EQ(::link(QFile::encodeName(other).constData(), QFile::encodeName(target).constData()), 0);
        else
            ASSERT_TRUE(QFile::link(other, target));
        platform::ReplacementFile file;
        ASSERT_TRUE(file.create(target));
        ASSERT_TRUE(file.writeAt(0, "new", 3));
        ASSERT_TRUE(file.commit());
        EXPECT_FALSE(QFileInfo(target).isSymLink());
        EXPECT_EQ(contents(target), "new");
        EXPECT_EQ(contents(other), "a person's file");
    }
}

// A file finished beside its place takes it only when its caller commits it; set over the old file
// for a transaction that settles later, the old file is kept aside under the program's mark until
// then: put back byte for byte when the transaction was undone (or never settled), removed when it
// committed. Where nothing held the place, putting back takes the new file away.
TEST(ReplacementFile, AFileSetOverTheOldOneIsKeptOrPutBackWhenItsCallerSettles) {
    QTemporaryDir dir;
    const QString target = dir.filePath("iv03140800_SN001.Dat");
    const QStringList alone = {QFileInfo(target).fileName()};
    const auto write = [&](platform::ReplacementFile& file) {
        ASSERT_TRUE(file.create(target));
        ASSERT_TRUE(file.writeAt(0, "the new file", 12));
        ASSERT_TRUE(file.finish(platform::ReplacementFile::Sync::Later));
        EXPECT_EQ(entries(dir.path()).size(), QFileInfo::exists(target) ? 2 : 1) << "finished beside";
    };
    for (const char* end : {"undone", "never settled", "committed"}) {
        SCOPED_TRACE(end);
        writeFile(target, "the old file");
        {
            platform::ReplacementFile file;
            write(file);
            EXPECT_EQ(contents(target), "the old file");
            ASSERT_TRUE(file.commitSettingOldAside());
            EXPECT_EQ(contents(target), "the new file");
            EXPECT_EQ(entries(dir.path()).size(), 2) << "the old file aside";
            if (std::strcmp(end, "undone") == 0) {
                EXPECT_EQ(file.putBack(), 0);
            } else if (std::strcmp(end, "committed") == 0) {
                file.keepNew();
            }
        }
        EXPECT_EQ(contents(target), std::strcmp(end, "committed") == 0 ? "the new file" : "the old file");
        EXPECT_EQ(entries(dir.path()), alone);
    }
    ASSERT_TRUE(QFile::remove(target));
    platform::ReplacementFile file;
    write(file);
    ASSERT_TRUE(file.commitSettingOldAside());
    EXPECT_EQ(contents(target), "the new file");
    EXPECT_EQ(file.putBack(), 0);
    EXPECT_EQ(entries(dir.path()), QStringList());
}

// Without the folder's lock the sweep takes only what a writer that no longer runs left: a write still
// running (in this process, or another copy of the program starting from the same folder) keeps its
// new file and commits it whole. Under the lock every new file goes. One walk lists the old copies set
// aside under their own mark and a deletion's files, and answers as it goes.
TEST(ReplacementFile, TheSweepLeavesARunningWriteAndListsWhatTheStartSettles) {
    QTemporaryDir dir;
    const QString target = dir.filePath("ZD4410.DAT");
    writeFile(target, "the old image");
    const QString dead = testsupport::leftoverOfAKilledWrite(target);
    ASSERT_FALSE(dead.isEmpty());
    platform::ReplacementFile running;
    ASSERT_TRUE(running.create(target));
    ASSERT_TRUE(running.writeAt(0, "the new image", 13));
    ASSERT_TRUE(running.finish());  // closed, before its rename: still its writer's

    platform::removeUnfinishedWrites(dir.path());
    EXPECT_FALSE(QFileInfo::exists(dead));
    EXPECT_EQ(entries(dir.path()).size(), 2);
    ASSERT_TRUE(running.commit());
    EXPECT_EQ(contents(target), "the new image");
    EXPECT_EQ(entries(dir.path()), QStringList{"ZD4410.DAT"});

    // The same with the writer in another process, which commits after the sweep.
    int toParent[2], toChild[2];
    ASSERT_EQ(::pipe(toParent), 0);
    ASSERT_EQ(::pipe(toChild), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        platform::ReplacementFile file;
        const bool begun = file.create(target) && file.writeAt(0, "another image", 13);
        char c = begun ? '1' : '0';
        (void)!::write(toParent[1], &c, 1);
        (void)!::read(toChild[0], &c, 1);
        ::_exit(begun && file.commit() ? 0 : 1);
    }
    char begun = 0;
    ASSERT_EQ(::read(toParent[0], &begun, 1), 1);
    EXPECT_EQ(begun, '1');
    platform::removeUnfinishedWrites(dir.path());
    (void)!::write(toChild[1], "go", 1);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    for (const int fd : {toParent[0], toParent[1], toChild[0], toChild[1]}) ::close(fd);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other writer's new file was swept";
    EXPECT_EQ(contents(target), "another image");

    // A replacement set over its old file and never settled, a deletion's file and a running write.
    const QString month = dir.filePath("Data/26/01");
    ASSERT_TRUE(QDir().mkpath(month));
    const QString trend = month + "/iv15103000_SIM0001.Dat";
    writeFile(trend, "the short copy");
    writeFile(month + "/iv15103001_SIM0001.Dat.deleting", "a deleted log");
    platform::ReplacementFile replaced;
    ASSERT_TRUE(replaced.create(trend));
    ASSERT_TRUE(replaced.writeAt(0, "the whole copy", 14));
    ASSERT_TRUE(replaced.commitSettingOldAside());
    platform::ReplacementFile unsettled(std::move(replaced));
    platform::ReplacementFile writing;
    ASSERT_TRUE(writing.create(month + "/iv15103002_SIM0001.Dat"));
    for (int k = 0; k < 600; ++k) writeFile(dir.filePath("Data/f%1").arg(k), "");

    int answered = 0;
    const platform::Leftovers left = platform::walkLeftovers(
        dir.filePath("Data"), {platform::Sweep::UnderLock, true, ".Dat.deleting", [&] { ++answered; }});
    EXPECT_GE(answered, 2);
    ASSERT_EQ(left.setAside.size(), 1u);
    EXPECT_EQ(left.setAside[0].target, trend);
    EXPECT_EQ(contents(left.setAside[0].copy), "the short copy");
    EXPECT_EQ(left.deletions, QStringList{month + "/iv15103001_SIM0001.Dat.deleting"});
    EXPECT_EQ(QDir(month).entryList(QDir::Files | QDir::Hidden).size(), 3) << "the running write's file gone";
    EXPECT_EQ(platform::putBackSetAside(left.setAside[0]), 0);
    EXPECT_EQ(contents(trend), "the short copy");
}

// On a file system whose locks may stay on each computer (a share, FUSE: here an exFAT stick through
// FUSE), an unfinished write's writer on another computer cannot be seen: the sweep without the
// folder's lock leaves every new file there; the walk under the lock removes it.
TEST(ReplacementFile, TheSweepWithoutALockLeavesAShareAlone) {
    QTemporaryDir dir;
    testsupport::ExfatStick stick(dir.filePath("stick"), dir.filePath("stick.img"));
    if (!stick.mounted()) GTEST_SKIP() << stick.whyNot().toStdString();
    const QString target = QDir(dir.filePath("stick")).filePath("ZD4410.DAT");
    writeFile(target, "the old image");
    const QString left = testsupport::leftoverOfAKilledWrite(target);
    ASSERT_FALSE(left.isEmpty());
    platform::removeUnfinishedWrites(dir.filePath("stick"));
    EXPECT_TRUE(QFileInfo::exists(left));
    platform::walkLeftovers(dir.filePath("stick"), {platform::Sweep::UnderLock, false, {}, {}});
    EXPECT_FALSE(QFileInfo::exists(left));
    EXPECT_EQ(contents(target), "the old image");
}
