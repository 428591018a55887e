// A data location on a file system that cannot rename without replacing and refuses hard links, as a
// FAT or exFAT stick or an NFS share is. The real program's automatic download with removal makes the
// database there, stores what a damaged read holds sound (its newest interval log short, as a read
// while the log runs leaves it), and the sound read after it, with that log closed, stores it again
// and erases. A deletion of one log, of a month and of everything takes there what it takes on the
// disk. Every step leaves exactly what the same step leaves in a location on the disk: under a seccomp
// filter that answers as such a file system does, and on a real exFAT stick through FUSE.
#include <QDirIterator>

#include <unistd.h>

#include "navigator/LogDeletion.h"
#include "records/LogType.h"
#include "tests/download/EveryKindImage.h"
#include "tests/download/ProgramRunFixture.h"
#include "tests/support/ExfatStick.h"
#include "tests/support/FatLikeFileSystem.h"

namespace {

using namespace testimage;

constexpr qint32 kPowerEventMonth = 0x200 + 3;  // of the first power event

// The instrument of every kind. Damaged and running: its newest interval log without its trailer and
// half its samples, and the first power event's month 13. Else the same memory read soundly, that log
// closed.
QByteArray stickImage(bool damagedAndRunning) {
    MemoryImageBuilder b;
    b.image() = everykind::image();
    std::vector<IntervalLog> intervals;
    for (int n = 0; n < 3; ++n) {
        intervals.push_back(everykind::intervalLog(n, damagedAndRunning && n == 2 ? 200 : 400));
        intervals.back().header.logNo = quint16(n);
    }
    if (damagedAndRunning) intervals.back().trailer.reset();
    b.placeIntervalLogs(intervals);  // over the smaller logs of everykind::image()
    if (damagedAndRunning) {
        EXPECT_EQ(quint8(b.image().at(kPowerEventMonth)), 2);
        b.image()[kPowerEventMonth] = char(13);
    }
    return b.image();
}

// What a location holds: every table's rows, and every trend file's bytes by its path under Data.
struct Stored {
    std::map<QString, QStringList> rows;
    std::map<QString, QByteArray> files;
    friend bool operator==(const Stored&, const Stored&) = default;
};

Stored storedIn(const QString& location) {
    Stored s;
    s.rows = databaseContent(QDir(location).filePath(QStringLiteral("ZD4410.db")));
    const QString data = QDir(location).filePath(QStringLiteral("Data"));
    QDirIterator it(data, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        s.files[QDir(data).relativeFilePath(path)] = f.open(QIODevice::ReadOnly) ? f.readAll() : "<unread>";
    }
    return s;
}

std::string described(const Stored& a, const Stored& b) {
    std::string out = difference(a.rows, b.rows);
    for (const auto& [path, bytes] : a.files)
        if (!b.files.count(path) || b.files.at(path) != bytes) out += " file " + path.toStdString();
    for (const auto& [path, bytes] : b.files)
        if (!a.files.count(path)) out += " file " + path.toStdString() + " (not in the first)";
    return out;
}

// The interval logs stored without their summary (no last date).
int storedShort(const QString& location) {
    const platform::RecordSet rows =
        platform::Database::open(QDir(location).filePath(QStringLiteral("ZD4410.db")))
            .query(QStringLiteral("SELECT Last FROM Log_Head WHERE Types=?"), {records::kTypeInterval});
    int count = 0;
    for (int r = 0; r < rows.rowCount(); ++r)
        count += rows.toDate(r, QStringLiteral("Last")) == platform::kBadDate;
    return count;
}

class StickLocationTest : public ProgramRunFixture {
protected:
    // The damaged read, then the sound one, into a fresh location: what each left.
    std::pair<Stored, Stored> damagedThenSound(const QString& location) {
        const RunResult damaged = runOn(stickImage(true), location);
        EXPECT_TRUE(damaged.failed && !damaged.erased) << damaged.serialLog.right(2500).toStdString();
        EXPECT_TRUE(damaged.serialLog.contains(QLatin1String("Power Event page 00200h")))
            << damaged.serialLog.right(2500).toStdString();
        EXPECT_EQ(storedShort(location), 1);
        const Stored first = storedIn(location);
        const RunResult sound = runOn(stickImage(false), location);
        EXPECT_TRUE(sound.ended && sound.complete && sound.erased)
            << sound.serialLog.right(2500).toStdString();
        EXPECT_TRUE(sound.errors.isEmpty()) << sound.errors.toStdString();
        EXPECT_EQ(storedShort(location), 0);
        return {first, storedIn(location)};
    }

    // One interval log, the month of January 2024, then everything: what each deletion left.
    static std::vector<Stored> deletions(const QString& location) {
        const QString db = QDir(location).filePath(QStringLiteral("ZD4410.db"));
        LogDeletion deletion(db, location);
        std::vector<Stored> after;
        const qint64 first = platform::Database::open(db)
                                 .query(QStringLiteral("SELECT MIN(SeqNo) AS n FROM Log_Head WHERE Types=?"),
                                        {records::kTypeInterval})
                                 .toInt(0, QStringLiteral("n"));
        EXPECT_NO_THROW(deletion.DeleteOne({records::kTypeInterval, first}));
        after.push_back(storedIn(location));
        EXPECT_NO_THROW(deletion.DeleteSelected({QStringLiteral("FolderID=?"), {QStringLiteral("01/24")}}));
        after.push_back(storedIn(location));
        EXPECT_NO_THROW(deletion.DeleteAll());
        after.push_back(storedIn(location));
        EXPECT_TRUE(QFileInfo(QDir(location).filePath(QStringLiteral("Data"))).isDir());
        return after;
    }
};

TEST_F(StickLocationTest, WithoutRenameFlagsOrLinksTheProgramStoresWhatItStoresOnTheDisk) {
    const auto disk = damagedThenSound(newFolder(QStringLiteral("disk")));
    ASSERT_FALSE(disk.second.files.empty());
    programSetup = [] {
        if (!testsupport::refuseRenameFlagsAndLinks()) ::_exit(126);
    };
    const auto fatLike = damagedThenSound(newFolder(QStringLiteral("fat-like")));
    EXPECT_TRUE(fatLike.first == disk.first) << described(fatLike.first, disk.first);
    EXPECT_TRUE(fatLike.second == disk.second) << described(fatLike.second, disk.second);
}

TEST_F(StickLocationTest, AnExfatStickThroughFuseTakesWhatTheDiskTakes) {
    testsupport::ExfatStick stick(QDir(work.path()).filePath(QStringLiteral("stick")),
                                  QDir(work.path()).filePath(QStringLiteral("stick.img")));
    if (!stick.mounted())
        GTEST_SKIP() << "no exFAT stick could be mounted here: " << stick.whyNot().toStdString();
    const QString disk = newFolder(QStringLiteral("disk"));
    const auto onDisk = damagedThenSound(disk);
    const auto onStick = damagedThenSound(stick.folder());
    EXPECT_TRUE(onStick.first == onDisk.first) << described(onStick.first, onDisk.first);
    EXPECT_TRUE(onStick.second == onDisk.second) << described(onStick.second, onDisk.second);

    const std::vector<Stored> stickDeletions = deletions(stick.folder());
    const std::vector<Stored> diskDeletions = deletions(disk);
    ASSERT_EQ(stickDeletions.size(), diskDeletions.size());
    for (size_t k = 0; k < diskDeletions.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_TRUE(stickDeletions[k] == diskDeletions[k]) << described(stickDeletions[k], diskDeletions[k]);
    }
    EXPECT_LT(diskDeletions[0].files.size(), onDisk.second.files.size());
    EXPECT_LT(diskDeletions[1].files.size(), diskDeletions[0].files.size());
    EXPECT_TRUE(diskDeletions[2].files.empty());
}

}  // namespace
