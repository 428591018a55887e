// The interval ring end to end: the real program in automatic mode with data removal against the
// simulator program on a pseudo-terminal. A header whose mark was changed is named, the sound logs
// are stored and the instrument keeps its memory; a ring the instrument wrote round, with no blank
// page, is stored exactly as a complete read stores it and erased once.
#include "records/Damage.h"
#include "records/LogType.h"
#include "tests/download/IntervalRingShapes.h"
#include "tests/download/ProgramRunFixture.h"
#include "tests/download/TrendFiles.h"

namespace {

constexpr long R = DownloadControl::kRed;

class DamagedIntervalRingDownloadTest : public ProgramRunFixture {
protected:
    void useImage(const QByteArray& bytes) {
        image = bytes;
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(image), image.size());
        sim.setImage(image);
    }

    qint64 logsOf(int types, const QString& database = {}) const {
        platform::Database db =
            platform::Database::open(database.isEmpty() ? modMain::DatabasePath : database);
        return db.query(QStringLiteral("SELECT COUNT(*) AS n FROM Log_Head WHERE Types=?"), {types})
            .toInt(0, "n");
    }
};

TEST_F(DamagedIntervalRingDownloadTest, ABarHoleHeaderAfterADataPageWithItsMarkChangedIsNamedNothingErased) {
    // Two interval trends, the second without a trailer, so the bar hole's header begins the page
    // after its records; two more interval trends after the bar hole.
    testimage::MemoryImageBuilder b;
    b.image() = everykind::image(2);
    b.fill(0x40000, 0x10000, 0xFF);
    std::vector<testimage::IntervalLog> logs;
    for (int n = 0; n < 5; ++n) logs.push_back(everykind::intervalLog(n, 200));
    logs[1].trailer.reset();
    logs[1].balanceSamples();
    logs[2].header = testimage::LogHeader::withFourGases(0x42);
    logs[2].header.serialNo = "SN-BH";
    for (testimage::TrailerGas& g : logs[2].trailer->gases) g.tag = 0x60;
    const std::vector<testimage::IntervalPlacement> at = b.placeIntervalLogs(logs);
    const qint32 barHole = at[2].header;
    ASSERT_EQ(barHole % 0x100, 0);
    ASSERT_NE(b.byteAt(barHole - 0x100 + 2) & 0x80, 0) << "a data record on the page before";

    // The sound image stores the bar hole.
    useImage(b.image());
    automaticRun(QStringLiteral("sound"));
    ASSERT_EQ(logsOf(records::kTypeBarHole), 1);
    ASSERT_EQ(logsOf(records::kTypeInterval), 4);

    b.putByte(barHole + 1, 0xEF);
    useImage(b.image());
    const int erased = sim.eraseCount();
    automaticRun(QStringLiteral("inprocess"));
    EXPECT_EQ(sim.eraseCount(), erased);
    const QString line =
        QStringLiteral("Interval Trend ring at %1h: a log header whose record mark or kind byte is damaged")
            .arg(QString::number(barHole, 16).toUpper());
    // The log before it, which ran without its trailer up to the damaged header (its end in question),
    // and the bar hole listed as not stored, the place named on the screen, then what it means and
    // what comes next, and the run's red end.
    std::vector<InfoLine> lines = stepLines();
    ASSERT_GE(lines.size(), 2u);
    for (const auto& [serial, place] :
         {std::pair{QStringLiteral("SN-E2E"), at[1].header}, {QStringLiteral("SN-BH"), barHole}}) {
        const InfoLine listed = lines.front();
        EXPECT_EQ(listed.colour, R);
        for (const QString& part :
             {serial, QString::number(place, 16).toUpper() + "h", modMain::LoadResText(5479)})
            EXPECT_TRUE(listed.text.contains(part)) << listed.text.toStdString();
        lines.erase(lines.begin());
    }
    EXPECT_EQ(lines,
              (std::vector<InfoLine>{{modMain::LoadResText(5473, QStringLiteral("1")).trimmed(), R},
                                     {line, R},
                                     {modMain::LoadResText(5481).trimmed(), DownloadControl::kAutoStart},
                                     {modMain::LoadResText(5484).trimmed(), DownloadControl::kAutoStart},
                                     {modMain::LoadResText(5486).trimmed(), R}}));
    EXPECT_EQ(logsOf(records::kTypeInterval), 3);
    EXPECT_EQ(logsOf(records::kTypeBarHole), 0);
    const auto reference = databaseContent(modMain::DatabasePath);

    const QString folder = newFolder(QStringLiteral("program"));
    const RunResult r = run(folder, {}, testsupport::kProgramRunMs);
    EXPECT_TRUE(r.failed) << r.serialLog.right(2500).toStdString();
    EXPECT_FALSE(r.complete);
    EXPECT_FALSE(r.erased);
    EXPECT_EQ(r.serialLog.count(line), 1) << r.serialLog.right(2500).toStdString();
    const auto stored = databaseContent(QDir(folder).filePath(QStringLiteral("ZD4410.db")));
    EXPECT_TRUE(stored == reference) << difference(reference, stored);
}

TEST_F(DamagedIntervalRingDownloadTest, AFullRingIsStoredAsACompleteReadStoresItAndErasedOnce) {
    useImage(everykind::fullIntervalRingImage());
    const auto reference = completeRead(QStringLiteral("complete"));
    const auto referenceFiles = trendFiles(modMain::DataFolder);
    ASSERT_GT(logsOf(records::kTypeInterval), 30);
    ASSERT_GT(referenceFiles.size(), 30u);

    const QString folder = newFolder(QStringLiteral("program"));
    const RunResult r = run(folder, {}, testsupport::kProgramRunMs);
    EXPECT_TRUE(r.complete) << r.serialLog.right(2500).toStdString();
    EXPECT_FALSE(r.failed);
    EXPECT_EQ(r.serialLog.count(QLatin1String("--- Data Remove Start Sequence---")), 1);
    EXPECT_FALSE(r.serialLog.contains(QLatin1String("Interval Trend ring at")))
        << r.serialLog.right(2500).toStdString();
    const auto stored = databaseContent(QDir(folder).filePath(QStringLiteral("ZD4410.db")));
    EXPECT_TRUE(stored == reference) << difference(reference, stored);
    EXPECT_TRUE(trendFiles(QDir(folder).filePath(QStringLiteral("Data"))) == referenceFiles);
}

// A ring of every shape is read by the one decode. Through the program, each fault with its one
// outcome: a nearly full linear ring whose first header lost a mark byte is named and kept, never
// taken for an empty ring and erased; a trailer block whose tag is no gas tag is named and its log not
// stored with another gas's summary; a header behind a damaged record of the overwritten log at a
// wrapped ring's start is read and stored.
TEST_F(DamagedIntervalRingDownloadTest, EachRingShapeKeepsWhatItCannotReadAndStoresTheRest) {
    const auto programRun = [this](const QString& name, const QByteArray& bytes) {
        useImage(bytes);
        const QString folder = newFolder(name);
        RunResult r = run(folder, {}, testsupport::kProgramRunMs);
        return std::pair{r, QDir(folder).filePath(QStringLiteral("ZD4410.db"))};
    };
    const auto lineAt = [](qint32 at, const char* what) {
        return records::DamageLine(records::kIntervalPage, at, what);
    };

    // The first header's mark byte: the whole ring's one log named at 40000h, nothing erased.
    testimage::MemoryImageBuilder linear;
    linear.image() = ringshapes::nearlyFullLinearRing();
    linear.putByte(0x40001, 0xEF);
    const auto [r1, db1] = programRun(QStringLiteral("linear"), linear.image());
    EXPECT_TRUE(r1.failed) << r1.serialLog.right(2500).toStdString();
    EXPECT_FALSE(r1.erased);
    EXPECT_EQ(r1.serialLog.count(lineAt(0x40000, records::kNoRecordMark)), 1)
        << r1.serialLog.right(2500).toStdString();
    EXPECT_EQ(logsOf(records::kTypeInterval, db1), 0);

    // The second summary block's tag read as 31h, no gas tag: that log is named and not stored.
    std::vector<testimage::IntervalPlacement> placed;
    testimage::MemoryImageBuilder summaries;
    summaries.image() = ringshapes::summarisedRing(&placed);
    const qint32 trailer = placed[0].trailer;
    summaries.putByte(trailer + 4 + 19, 0x31);
    const auto [r2, db2] = programRun(QStringLiteral("summary"), summaries.image());
    EXPECT_TRUE(r2.failed) << r2.serialLog.right(2500).toStdString();
    EXPECT_FALSE(r2.erased);
    EXPECT_EQ(r2.serialLog.count(lineAt(trailer, records::kSummaryOfUnlistedGas)), 1)
        << r2.serialLog.right(2500).toStdString();
    EXPECT_EQ(logsOf(records::kTypeInterval, db2), 1);
    EXPECT_EQ(logsOf(records::kTypeBarHole, db2), 1);

    // A record of the overwritten log before log A's header read as no record: nothing of a log is
    // there, both logs are stored and the instrument erased.
    const ringshapes::WrappedRing wrapped = ringshapes::wrappedBehindTail();
    ASSERT_FALSE(wrapped.image.isEmpty());
    testimage::MemoryImageBuilder tail;
    tail.image() = wrapped.image;
    tail.putByte(wrapped.tail + 2, 0x30);
    const auto [r3, db3] = programRun(QStringLiteral("wrapped"), tail.image());
    EXPECT_TRUE(r3.complete) << r3.serialLog.right(2500).toStdString();
    EXPECT_TRUE(r3.erased);
    EXPECT_FALSE(r3.serialLog.contains(QLatin1String("Interval Trend ring")))
        << r3.serialLog.right(2500).toStdString();
    EXPECT_EQ(logsOf(records::kTypeInterval, db3), 2);
}

}  // namespace
