// The instrument logs between the memory read and the second read of the interval ring's deciding
// blocks, through the real program: the program in automatic mode with data removal against the
// simulator program on a pseudo-terminal, the simulator taking in its own writing (the newest log's
// next sample, which begins a page, and its trailer) just before the second read. In every ring shape,
// one data location each: a byte the line changes in the first read is still named with nothing of the
// ring stored and nothing erased, though the instrument logged too; then the download during which the
// instrument logs stores every log whole at once, as the instrument held it (in a full ring the oldest
// log whose header page the sample erased, from the first read), the newest as far as the later read saw
// it, says truly that the instrument logged during the download, and erases; then a sound download of
// the memory as the instrument then holds it finds nothing more to store. What a complete read of the
// ring before, then of the ring after, stores is the reference.
#include <memory>
#include <optional>
#include <vector>

#include "core/IntervalRing.h"
#include "records/LogType.h"
#include "tests/download/ProgramRunFixture.h"
#include "tests/download/TrendFiles.h"
#include "tests/support/image/IntervalRingWriter.h"
#include "tests/support/image/MemoryImageBuilder.h"
#include "tests/support/image/NextRingLog.h"

namespace {

namespace bd = modBinaryDump;
using testimage::IntervalRingWriter;
using testimage::Ring;
using Content = std::map<QString, QStringList>;
using Files = std::map<QString, QByteArray>;

QByteArray imageWith(const QByteArray& ring) {
    testimage::MemoryImageBuilder b;
    b.put(0x40000, ring);
    return b.image();
}

class LoggedBetweenReadsProgramTest : public ProgramRunFixture {
protected:
    static Content stored(const QString& folder) {
        return databaseContent(QDir(folder).filePath(QStringLiteral("ZD4410.db")));
    }
    static Files trendsOf(const QString& folder) {
        return trendFiles(QDir(folder).filePath(QStringLiteral("Data")));
    }
    static int intervalLogs(const Content& c) {
        int n = 0;
        for (const QString& row : c.at(QStringLiteral("log_head")))
            n += row.contains(QStringLiteral("|Types=%1|").arg(records::kTypeInterval)) ? 1 : 0;
        return n;
    }
    QString write(const QString& name, const QByteArray& bytes) {
        const QString path = QDir(work.path()).filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        EXPECT_EQ(f.write(bytes), bytes.size());
        return path;
    }
    // One automatic run against the simulator holding `bytes`, with more switches of it.
    RunResult runOn(const QByteArray& bytes, const QString& folder, const QStringList& simArgs) {
        write(QStringLiteral("source.dat"), bytes);
        QFile::remove(QDir(folder).filePath(QStringLiteral("SerialLog.log")));
        return run(folder, simArgs, testsupport::kProgramRunMs);
    }
};

TEST_F(LoggedBetweenReadsProgramTest, EveryRingShapeIsStoredWholeWhileTheNewestBeginsAPageAndCloses) {
    struct Shape {
        const char* name;
        std::function<Ring(IntervalRingWriter&)> make;
        int most;
        bool headerLost;  // the page begun held the oldest log's header
    };
    const std::vector<Shape> shapes{
        {"linear: blank room written", [](IntervalRingWriter& w) { return w.linear(); }, 120, false},
        {"full, written round", [](IntervalRingWriter& w) { return w.full({.minGapPages = 1}); }, 120, false},
        {"full, nothing written over: the oldest log's header page begun",
         [](IntervalRingWriter& w) { return w.linearFilled(255); }, 80, true},
    };
    const QString logged = QStringLiteral("Logged during the download");
    const QString lineChanged = QStringLiteral("read twice, came back different at ");
    int k = 0;
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        // A ring whose first read tells where its running newest ends (where it cannot, the newest is
        // kept and the memory with it, whatever the second read shows).
        const auto fits = [&](const std::optional<testimage::LoggedBetween>& l) {
            if (!l || l->headerLost != shape.headerLost) return false;
            const bd::RingRange range = bd::FindIntervalTrendRange(imageWith(l->before));
            return range.kept.empty() && range.disputed.empty() && range.countsApart.empty();
        };
        std::optional<testimage::LoggedBetween> l;
        for (quint32 seed = 60; seed < 90 && !fits(l); ++seed) {
            IntervalRingWriter writer(seed);
            l = testimage::LoggedBetweenReads(shape.make(writer), writer, shape.most);
        }
        ASSERT_TRUE(fits(l));
        const QByteArray before = imageWith(l->before), after = imageWith(l->after);

        // The reference: a complete read of the ring before, then of the ring after, into one location.
        sim.setImage(before);
        completeRead(QStringLiteral("reference%1").arg(k));
        sim.setImage(after);
        const Content reference = completeRead(QStringLiteral("reference%1").arg(k));
        const Files referenceTrends = trendFiles(modMain::DataFolder);
        ASSERT_GT(intervalLogs(reference), 1);

        const QString folder = newFolder(QStringLiteral("program%1").arg(k++));
        const QString afterPath = write(QStringLiteral("after.dat"), after);
        const QStringList logs{QStringLiteral("--logged-between-reads"), afterPath};

        // The line changes the newest log's number in the first read, and the instrument logs as well.
        const qint32 at = l->newestHeader + 2;
        const RunResult changed = runOn(
            before, folder,
            logs + QStringList{QStringLiteral("--changed-byte"),
                               QStringLiteral("%1:%2").arg(at, 0, 16).arg(quint8(before[at]) ^ 0x01, 0, 16)});
        EXPECT_TRUE(changed.failed) << changed.serialLog.right(2500).toStdString();
        EXPECT_FALSE(changed.erased);
        EXPECT_TRUE(changed.serialLog.contains(lineChanged));
        EXPECT_EQ(intervalLogs(stored(folder)), 0);

        // The instrument logs during the download: every log stored whole, told truly, erased.
        const RunResult grown = runOn(before, folder, logs);
        EXPECT_TRUE(grown.complete) << grown.serialLog.right(2500).toStdString();
        EXPECT_TRUE(grown.erased);
        EXPECT_TRUE(grown.serialLog.contains(logged)) << grown.serialLog.right(2500).toStdString();
        EXPECT_FALSE(grown.serialLog.contains(lineChanged));
        EXPECT_TRUE(grown.errors.isEmpty()) << grown.errors.toStdString();
        Content now = stored(folder);
        EXPECT_TRUE(now == reference) << difference(reference, now);
        EXPECT_TRUE(trendsOf(folder) == referenceTrends);

        // The memory as the instrument then holds it: nothing more to store.
        const RunResult sound = runOn(after, folder, {});
        EXPECT_TRUE(sound.complete) << sound.serialLog.right(2500).toStdString();
        EXPECT_TRUE(sound.erased);
        EXPECT_FALSE(sound.serialLog.contains(logged));
        now = stored(folder);
        EXPECT_TRUE(now == reference) << difference(reference, now);
        EXPECT_TRUE(trendsOf(folder) == referenceTrends);
    }
}

}  // namespace
