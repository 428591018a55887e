// A download with nothing new: into a data location that holds every log of the instrument already, no
// trend file is written again (an alarm trend's no more than an interval log's), so the download needs
// no room in Data and no right to write there: on a disk with 8 KiB free, and on one that cannot be
// written, it stores what it stored before, tells of no failure, and erases, by hand and in the
// automatic mode.
#include <QDirIterator>
#include <QFileInfo>

#include <sys/stat.h>
#include <sys/statvfs.h>

#include "records/LogType.h"
#include "tests/download/DownloadFixture.h"
#include "tests/download/TrendFiles.h"
#include "tests/support/SmallDisk.h"

namespace {

// A file as a write would change it: its inode (a file written beside and renamed in has a new one),
// its change time and its bytes.
struct FileState {
    ino_t inode = 0;
    qint64 changed = 0;
    QByteArray bytes;
    friend bool operator==(const FileState&, const FileState&) = default;
};

std::map<QString, FileState> filesUnder(const QString& folder) {
    std::map<QString, FileState> out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat st {};
        ::lstat(QFile::encodeName(path).constData(), &st);
        QFile f(path);
        out[QDir(folder).relativeFilePath(path)] = {
            st.st_ino, qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec,
            f.open(QIODevice::ReadOnly) ? f.readAll() : "?"};
    }
    return out;
}

qint64 freeBytes(const QString& folder) {
    struct statvfs fs {};
    if (::statvfs(QFile::encodeName(folder).constData(), &fs) != 0) return -1;
    return qint64(fs.f_bavail) * qint64(fs.f_bsize);
}

qint64 usedBytes(const QString& folder) {
    struct statvfs fs {};
    if (::statvfs(QFile::encodeName(folder).constData(), &fs) != 0) return -1;
    return qint64(fs.f_blocks - fs.f_bfree) * qint64(fs.f_frsize);
}

// Copies the files and folders under from into to.
bool copyTree(const QString& from, const QString& to) {
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = QDir(to).filePath(QDir(from).relativeFilePath(path));
        if (it.fileInfo().isDir() ? !QDir().mkpath(target) : !QFile::copy(path, target)) return false;
    }
    return true;
}

class NothingNewDownload : public DownloadFixture {};

TEST_F(NothingNewDownload, NeedsNoRoomInDataStoresNothingAgainAndErases) {
    const QByteArray image = everykind::image();
    enum class Disk { EightKiBFree, ReadOnly };
    struct Case {
        const char* name;
        Disk disk;
        bool automatic;
    };
    const Case cases[] = {{"8 KiB free, automatic", Disk::EightKiBFree, true},
                          {"8 KiB free, by hand", Disk::EightKiBFree, false},
                          {"read-only, automatic", Disk::ReadOnly, true},
                          {"read-only, by hand", Disk::ReadOnly, false}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = QStringLiteral("case%1").arg(n++);
        // The first download stores every log and leaves them in the instrument.
        sim.setImage(image);
        automaticRun(folder, /*remove=*/false);
        // Its settings file keeps the removal off: the next run's boxes are the case's.
        ASSERT_TRUE(QFile::remove(QDir(modMain::ProgramFolder).filePath(QStringLiteral("ZD4410.ini"))));
        const auto reference = databaseContent(modMain::DatabasePath);
        const QString data = modMain::DataFolder;
        const auto stored = trendFiles(data);
        ASSERT_GE(std::count_if(stored.begin(), stored.end(),
                                [](const auto& f) { return QFileInfo(f.first).fileName().startsWith("al"); }),
                  2);
        ASSERT_GE(std::count_if(stored.begin(), stored.end(),
                                [](const auto& f) { return QFileInfo(f.first).fileName().startsWith("iv"); }),
                  1);

        // Data, as it is, onto a disk of its own: 8 KiB free, or read-only.
        window.reset();
        const QString kept = data + QStringLiteral(".kept");
        ASSERT_TRUE(QDir().rename(data, kept));
        testsupport::SmallDisk disk(data, QStringLiteral("16m"));
        if (!disk.mounted())
            GTEST_SKIP() << "no small file system could be mounted here (mounting tmpfs takes root)";
        ASSERT_TRUE(copyTree(kept, data));
        if (c.disk == Disk::EightKiBFree) {
            ASSERT_TRUE(disk.remount(QStringLiteral("size=%1k").arg((usedBytes(data) + 8192) / 1024)));
            ASSERT_EQ(freeBytes(data), 8192);
        } else {
            ASSERT_TRUE(disk.remount(QStringLiteral("ro")));
        }
        const auto before = filesUnder(data);
        ASSERT_TRUE(trendFiles(data) == stored);

        // The download with nothing new: stored, nothing failed, erased.
        const int erased = sim.eraseCount();
        if (c.automatic) {
            automaticRun(folder);
            EXPECT_EQ(
                stepLines(),
                (std::vector<InfoLine>{{modMain::LoadResText(5410).trimmed(), DownloadControl::kAutoDone}}));
        } else {
            completeRead(folder);  // every block read
            dialogs.msgBoxAnswers = {platform::vbYes};
            click(DownloadControl::kClearLoggerData);
            const std::vector<InfoLine> lines = stepLines();
            for (const InfoLine& line : lines) EXPECT_NE(line.colour, DownloadControl::kRed) << line;
            ASSERT_FALSE(lines.empty());
            EXPECT_EQ(lines.back(),
                      (InfoLine{modMain::LoadResText(5434).trimmed(), DownloadControl::kGreen}));
        }
        EXPECT_EQ(sim.eraseCount(), erased + 1);
        const auto now = databaseContent(modMain::DatabasePath);
        EXPECT_TRUE(now == reference) << difference(reference, now);
        EXPECT_TRUE(filesUnder(data) == before) << "a trend file written again";
        window.reset();
    }
}

}  // namespace
