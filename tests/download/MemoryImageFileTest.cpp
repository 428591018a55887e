// The memory image that cannot be made is named, with the system's cause, in the information and
// serial logs, not only "Data Download Failed.": a folder in its place, a disk with room for one image
// only, a file-size limit. The image there stays until a new one takes its place, on the fast read
// and the read of every block, by hand and in the automatic mode.
#include <QDirIterator>
#include <QFileInfo>

#include <cerrno>
#include <iostream>
#include <optional>

#include <sys/statvfs.h>

#include "platform/FileHandle.h"
#include "tests/download/DownloadFixture.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/SmallDisk.h"

namespace {

constexpr long R = DownloadControl::kRed;

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}

// What lies beside the image besides the image: a new image left half-made would.
QStringList besideTheImage(const QString& folder) {
    return QDir(folder).entryList({QStringLiteral("ZD4410.DAT.*")},
                                  QDir::AllEntries | QDir::Hidden | QDir::System);
}

class MemoryImageFile : public DownloadFixture {};

TEST_F(MemoryImageFile, ThatCannotBeMadeIsNamedWithItsCauseAndTheImageThereStays) {
    enum class Fault { Folder, RoomForOne, SizeLimit };
    struct Case {
        const char* name;
        Fault fault;
        bool everyBlock;  // "Completely Read"
        bool automatic;
        int text;   // 5840: cannot create or open; 5841: cannot write
        int cause;  // the cause's text; 0: the system's own words for EISDIR
    };
    const Case cases[] = {
        {"a folder in its place", Fault::Folder, false, false, 5840, 0},
        {"a folder in its place, every block, automatic", Fault::Folder, true, true, 5840, 0},
        {"room for one image", Fault::RoomForOne, false, false, 5841, 5843},
        {"a file-size limit, every block", Fault::SizeLimit, true, false, 5841, 5848},
        {"a file-size limit, automatic", Fault::SizeLimit, false, true, 5841, 5848},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both languages, one case in each in turn.
        const bool japanese = n % 2 == 1;
        platform::setUiLanguage(japanese ? platform::UiLanguage::Japanese : platform::UiLanguage::English);
        const QString folder = dir.filePath(QStringLiteral("case%1").arg(n++));
        std::optional<testsupport::SmallDisk> disk;
        if (c.fault == Fault::RoomForOne) {
            disk.emplace(folder, QStringLiteral("16m"));
            if (!disk->mounted()) {
                std::cout << "[ SKIPPED  ] " << c.name << ": mounting tmpfs takes root\n";
                continue;
            }
        }
        // A download stores an image.
        sim.clearLog();
        sim.powerOn();
        sim.setImage(everykind::image());
        modMain::AutoLoad = modMain::AutoRemoveData = false;
        startIn(QFileInfo(folder).fileName());
        ASSERT_TRUE(plugIn());
        click(DownloadControl::kCompleteDownload);
        const QString path = window->DumpFilePath;
        const QByteArray stored = bytesOf(path);
        ASSERT_EQ(stored.size(), 512 * 1024);
        if (c.fault == Fault::Folder) {
            ASSERT_TRUE(QFile::remove(path));
            ASSERT_TRUE(QDir().mkdir(path));
        }
        if (disk) {
            // Room for the next image beside the old one no more.
            struct statvfs fs {};
            ASSERT_EQ(::statvfs(QFile::encodeName(folder).constData(), &fs), 0);
            const qint64 used = qint64(fs.f_blocks - fs.f_bfree) * qint64(fs.f_frsize);
            ASSERT_TRUE(disk->remount(QStringLiteral("size=%1k").arg(used / 1024 + 256)));
        }

        modMain::CompletelyRead = c.everyBlock;
        {
            std::optional<testsupport::FileSizeLimit> limit;
            if (c.fault == Fault::SizeLimit) limit.emplace(256 * 1024);
            if (c.automatic)
                automaticRun(QFileInfo(folder).fileName());
            else
                click(DownloadControl::kDownloadLoggerData);
        }
        modMain::CompletelyRead = false;

        const QString cause =
            c.cause ? modMain::LoadResText(c.cause) : modMain::LoadResText(5849, platform::errnoText(EISDIR));
        const QString line = modMain::LoadResText(c.text, QStringLiteral("ZD4410.DAT"), cause);
        if (!japanese)
            EXPECT_TRUE(line.startsWith(c.text == 5840 ? "Cannot create or open ZD4410.DAT: "
                                                       : "Cannot write ZD4410.DAT: "))
                << line.toStdString();
        const std::vector<InfoLine> lines = stepLines();
        const auto named = std::find(lines.begin(), lines.end(), InfoLine{line, R});
        ASSERT_NE(named, lines.end()) << "the image and the cause named where the person looks";
        if (c.automatic)
            EXPECT_EQ(lines.back(), (InfoLine{modMain::LoadResText(5411).trimmed(), R}));
        else
            EXPECT_EQ(named + 1 == lines.end() ? InfoLine{} : *(named + 1),
                      (InfoLine{modMain::LoadResText(5466).trimmed(), R}));
        const QByteArray serial = bytesOf(QDir(folder).filePath(QStringLiteral("SerialLog.log")));
        EXPECT_TRUE(QString::fromUtf8(serial).contains(line)) << serial.right(2000).toStdString();
        if (c.fault == Fault::Folder)
            EXPECT_TRUE(QFileInfo(path).isDir());
        else
            EXPECT_TRUE(bytesOf(path) == stored) << "the image there stays";
        EXPECT_EQ(besideTheImage(folder), QStringList());
        EXPECT_EQ(sim.eraseCount(), 0);
        window.reset();
        QDir::setCurrent(dir.path());  // out of a disk that goes with the case
    }
}

}  // namespace
