// A trend file that cannot be written whole (a file-size limit, which fails a write as a disk that
// fills does; a folder where the file should be): the walk stops there and throws the file, the step
// and the cause. The log it belongs to is not stored and the part of a file it made is taken away;
// the logs before it keep their whole files and are stored.

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <functional>

#include "TrendTestSupport.h"
#include "core/modTrendFile.h"
#include "records/LogBatch.h"
#include "records/clsAlarms.h"
#include "records/clsIntervals.h"
#include "tests/download/EveryKindImage.h"
#include "tests/support/FileSizeLimit.h"

using namespace testimage;
namespace tf = modTrendFile;

namespace {

// Three interval logs; the second holds 100 runs of 200 samples of gas 1 (a 560 KB trend file).
QByteArray intervalImage() {
    MemoryImageBuilder b;
    std::vector<IntervalLog> logs{everykind::intervalLog(0, 60), everykind::intervalLog(1, 60),
                                  everykind::intervalLog(2, 60)};
    logs[1].sections = {std::vector<IntervalRecord>(100, IntervalRecord::sample(0, 150, 200))};
    // As an instrument writes it: one gas listed, its trailer dated at the last sample.
    logs[1].header.gases.resize(1);
    logs[1].dateTrailerAsWritten();
    b.placeIntervalLogs(logs);
    return b.image();
}

QByteArray alarmImage() {
    MemoryImageBuilder b;
    for (int k = 0; k < 3; ++k) b.placeAlarmTrend(k, everykind::alarmLog(k));
    return b.image();
}

}  // namespace

class TrendFileFailureTest : public TrendRecordsTest {
protected:
    // The trend-file paths of the collection's logs, in walk order, read once without failure.
    template <class Collection>
    QStringList pathsOf(const QByteArray& bytes) {
        freshImage(bytes);
        Collection logs;
        logs.ReadBinaryLog(imagePath);
        QStringList paths;
        for (int i = 1; i <= logs.Count(); ++i) paths << logs.Item(i)->TrendFilePath();
        freshImage(bytes);
        return paths;
    }

    // Reads the image under `during` (set up before, undone after the walk), then stores what it read.
    template <class Collection>
    std::optional<tf::TrendFileFailure> readAndStore(Collection& logs, const std::function<void()>& walk) {
        std::optional<tf::TrendFileFailure> failure;
        try {
            walk();
        } catch (const tf::TrendFileError& e) {
            failure = e.failure();
        }
        records::StoreEachLog(logs, instrument, [](auto& log, platform::Database& db) { log.StoreInto(db); });
        return failure;
    }

    QStringList storedNames() const {
        const platform::RecordSet rs = query(QStringLiteral("SELECT Names FROM Log_Head ORDER BY Names"));
        QStringList out;
        for (int r = 0; r < rs.rowCount(); ++r) out << rs.toText(r, QStringLiteral("Names"));
        return out;
    }
};

TEST_F(TrendFileFailureTest, AnIntervalTrendFileCutByTheDiskStopsTheWalkThereAndIsTakenAway) {
    const QStringList paths = pathsOf<clsIntervals>(intervalImage());
    ASSERT_EQ(paths.size(), 3);
    clsIntervals logs;
    const auto failure = readAndStore(logs, [&] {
        testsupport::FileSizeLimit limit(64 * 1024);
        logs.ReadBinaryLog(imagePath);
    });
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->step, tf::TrendFileStep::Write);
    EXPECT_EQ(failure->path, paths[1]);
    EXPECT_EQ(failure->error, EFBIG);
    // The first log whole and stored; the second neither stored nor left as a part of a file; the
    // third not reached.
    ASSERT_EQ(logs.Count(), 2);
    EXPECT_FALSE(logs.Item(1)->Error());
    EXPECT_TRUE(logs.Item(2)->Error());
    EXPECT_EQ(QFileInfo(paths[0]).size(), 15 * 28);  // 60 records, one in 16 an event, over 4 gases
    EXPECT_FALSE(QFileInfo::exists(paths[1]));
    EXPECT_FALSE(QFileInfo::exists(paths[2]));
    EXPECT_EQ(storedNames(), QStringList{logs.Item(1)->Header().Names});
    // The person is told which log and why.
    ASSERT_EQ(logs.Unstored().size(), 1u);
    EXPECT_EQ(logs.Unstored()[0].why, records::UnstoredWhy::FileNotWritten);
    EXPECT_EQ(logs.Unstored()[0].start, logs.Item(2)->Header().Dates);
}

TEST_F(TrendFileFailureTest, AnAlarmTrendFileThatCannotBeWrittenOrMadeStopsTheWalkThere) {
    struct Case {
        const char* name;
        int failing;  // the log whose file fails, from 0
        tf::TrendFileStep step;
        int error;
    };
    // Each alarm trend file is 20,160 bytes: under a 16 KiB limit the first already fails; a folder
    // in the place of the second's file cannot be opened as one.
    const Case cases[] = {{"a file-size limit", 0, tf::TrendFileStep::Write, EFBIG},
                          {"a folder in the file's place", 1, tf::TrendFileStep::Open, EISDIR}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        execute(QStringLiteral("DELETE FROM Log_Head"));
        const QStringList paths = pathsOf<clsAlarms>(alarmImage());
        ASSERT_EQ(paths.size(), 3);
        if (c.error == EISDIR) {
            ASSERT_TRUE(QDir().mkpath(paths[1]));
        }
        clsAlarms logs;
        const auto failure = readAndStore(logs, [&] {
            testsupport::FileSizeLimit limit(c.error == EFBIG ? 16 * 1024 : RLIM_INFINITY);
            logs.ReadBinaryLog(imagePath);
        });
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->step, c.step);
        EXPECT_EQ(failure->path, paths[c.failing]);
        EXPECT_EQ(failure->error, c.error);
        ASSERT_EQ(logs.Count(), c.failing + 1);
        EXPECT_TRUE(logs.Item(c.failing + 1)->Error());
        QStringList stored;
        for (int k = 0; k < c.failing; ++k) {
            EXPECT_EQ(QFileInfo(paths[k]).size(), 720 * 28);
            stored << logs.Item(k + 1)->Header().Names;
        }
        EXPECT_EQ(storedNames(), stored);
        // The file the failing log made is taken away; a folder that was there stays.
        EXPECT_EQ(QFileInfo(paths[c.failing]).isDir(), c.error == EISDIR);
        EXPECT_EQ(QFileInfo::exists(paths[c.failing]), c.error == EISDIR);
    }
}
