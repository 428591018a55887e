// links: zd_records zd_image_builder
// The imports of the trend kinds, as the download runs them, into a database that already holds
// 10,000 logs:
// BM_TrendImport: an interval ring filled to its last page with closed logs of four gases (samples of
// every gas each interval, events beside them) and a full alarm-trend ring (ten logs of 720 samples):
// parse, write the trend files and store every log, one transaction per kind.
// BM_TrendReimport: the same image again, every log stored already: each stored copy judged whole
// (its file's length and first and last records), nothing written.
// BM_FullRingImport: a full interval ring as an instrument in use leaves it (no blank page, its newest
// log stopped without its trailer), whose seam is settled before its walk.
// BM_ImportIntoAFullMonthFolder/M: interval logs all of one month, imported into a month folder that
// holds M files of other logs already (0, 10,000, 100,000): a log's cost must not grow with M (within
// 1.1 x of M = 0).
// Each checks, outside its timed loop, that every log the image holds is stored (a build that stores
// fewer stops with an error rather than report a time). Target: under 1 s each; the per-log time is
// reported.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>
#include <string>

#include "bench/BenchIterations.h"
#include "core/clsInstrument.h"
#include "core/modMain.h"
#include "core/modMainDatabase.h"
#include "platform/Database.h"
#include "records/LogBatch.h"
#include "records/LogStore.h"
#include "records/clsAlarms.h"
#include "records/clsIntervals.h"
#include "tests/support/image/IntervalRingWriter.h"
#include "tests/support/image/MemoryImageBuilder.h"

namespace {

constexpr int kStoredLogs = 10000;

// An interval log of about four pages: a four-gas header, one section of samples of every gas each
// interval with an event every sixteenth record, and a trailer.
testimage::IntervalLog intervalLog(int n, bool oneMonth) {
    testimage::IntervalLog log;
    log.header = testimage::LogHeader::withFourGases();
    log.header.serialNo = "BENCH";
    log.header.interval = 10;
    log.header.date = oneMonth ? testimage::RawDate::of(2023, 1, 1 + n % 28, n / 28 * 2, 0, 0)
                               : testimage::RawDate::of(2023, 1 + n / 28 % 12, 1 + n % 28, n % 24, 0, 0);
    std::vector<testimage::IntervalRecord> records;
    for (int i = 0; i < 240; ++i) {
        if (i % 16 == 15)
            records.push_back(testimage::IntervalRecord::event(i % 4, 5, quint8(1 + i % 4)));
        else
            records.push_back(testimage::IntervalRecord::sample(i % 4, quint16(100 + i % 7), 1));
    }
    log.sections = {records};
    // The events stand where samples of gas 3 would: as the instrument does, the log's last runs bring
    // every gas to as many samples.
    log.balanceSamples();
    testimage::IntervalTrailer trailer;
    trailer.gases = {testimage::TrailerGas{}};
    log.trailer = trailer;
    return log;
}

testimage::AlarmTrendLog alarmLog(int block) {
    testimage::AlarmTrendLog log;
    log.header = testimage::LogHeader::withFourGases();
    log.header.logNo = quint16(block);
    log.header.serialNo = "BENCH";
    log.header.date = testimage::RawDate::of(2023, 6, 1 + block, 12, 0, 0);
    for (int i = 0; i < 720; ++i) {
        testimage::AlarmSample s;
        s.words = {quint16(i % 100), 209, 3, 5, 0};
        log.samples.push_back(s);
    }
    return log;
}

struct Workspace {
    QTemporaryDir dir;
    QString imagePath, seedDb;
    std::shared_ptr<clsInstrument> instrument = std::make_shared<clsInstrument>();
    int intervalLogs = 0;  // placed in the image
    static constexpr int kAlarmTrends = 10;

    // Interval logs of one month only, when asked.
    explicit Workspace(bool oneMonth = false) {
        imagePath = dir.filePath("ZD4410.DAT");
        seedDb = dir.filePath("seed.db");
        testimage::MemoryImageBuilder image;
        qint32 at = 0x40000;
        for (int n = 0; at < 0x4FB00; ++n, ++intervalLogs) {
            testimage::IntervalLog log = intervalLog(n, oneMonth);
            log.header.logNo = quint16(n);  // one by one, as the instrument numbers its logs
            at = image.placeIntervalLog(log, at).next;
        }
        for (int block = 0; block < kAlarmTrends; ++block) image.placeAlarmTrend(block, alarmLog(block));
        image.saveTo(imagePath);

        modMain::CreateLogDatabase(seedDb);
        platform::Database db = platform::Database::open(seedDb);
        platform::Transaction tx = db.transaction();
        records::LogHeader h;
        h.SerialNo = "OTHER";
        for (int i = 0; i < kStoredLogs; ++i) {
            h.Dates = platform::makeDate(2020, 1, 1) + i / 24.0;
            h.Names = QStringLiteral("iv%1_OTHER").arg(i);
            h.FolderID = QStringLiteral("01/20");
            records::InsertLogHead(db, h, i % 2 ? records::kTypeInterval : records::kTypeAlarmTrend, 1);
        }
        tx.commit();
    }

    void freshLocation() {
        const QString location = dir.filePath("location");
        QDir(location).removeRecursively();
        QDir().mkpath(location + "/Data");
        modMain::DataLocation = location;
        modMain::DataFolder = location + "/Data";
        modMain::DatabasePath = location + "/ZD4410.db";
        QFile::copy(seedDb, modMain::DatabasePath);
    }
};

// As the download's import stores them: one transaction for the kind, a savepoint per log.
template <class Collection>
int importAll(const QString& image, const std::shared_ptr<clsInstrument>& instrument) {
    Collection logs;
    logs.ReadBinaryLog(image);
    records::StoreEachLog(logs, instrument, [](auto& log, platform::Database& db) { log.StoreInto(db); });
    return logs.Count();
}

// The image's logs of those kinds stored in the current data location (the seed's are another
// instrument's).
int storedLogs(int type, int orType) {
    platform::Database db = platform::Database::open(modMain::DatabasePath);
    return db
        .query(QStringLiteral("SELECT SeqNo FROM Log_Head WHERE SerialNo<>'OTHER' AND (Types=? OR Types=?)"),
               {type, orType})
        .rowCount();
}

// False (the benchmark stopped with why) unless the location holds `intervals` interval logs (bar
// holes with them) and `alarms` alarm trends of the image.
bool holdsEveryLog(benchmark::State& state, int intervals, int alarms) {
    const int i = storedLogs(records::kTypeInterval, records::kTypeBarHole);
    const int a = storedLogs(records::kTypeAlarmTrend, records::kTypeAlarmTrend);
    if (i == intervals && a == alarms) return true;
    const std::string why = "stored " + std::to_string(i) + " of " + std::to_string(intervals) +
                            " interval logs and " + std::to_string(a) + " of " + std::to_string(alarms) +
                            " alarm trends";
    state.SkipWithError(why.c_str());
    return false;
}

void BM_TrendImport(benchmark::State& state) {
    Workspace ws;
    ws.freshLocation();
    importAll<clsIntervals>(ws.imagePath, ws.instrument);
    importAll<clsAlarms>(ws.imagePath, ws.instrument);
    if (!holdsEveryLog(state, ws.intervalLogs, Workspace::kAlarmTrends)) return;
    int stored = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ws.freshLocation();
        state.ResumeTiming();
        stored = importAll<clsIntervals>(ws.imagePath, ws.instrument);
        stored += importAll<clsAlarms>(ws.imagePath, ws.instrument);
    }
    state.counters["logs"] = stored;
    state.counters["per_log"] = benchmark::Counter(
        stored, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TrendImport)->Unit(benchmark::kMillisecond)->Apply([](benchmark::internal::Benchmark* b) {
    benchsupport::forSecondsOrFixed(b, 2.0);
});

// The same image imported again, as a second download of an instrument whose memory was not erased:
// every log is stored already, and before its walk writes its trend file again the file's owners are
// looked up.
void BM_TrendReimport(benchmark::State& state) {
    Workspace ws;
    ws.freshLocation();
    importAll<clsIntervals>(ws.imagePath, ws.instrument);
    importAll<clsAlarms>(ws.imagePath, ws.instrument);
    if (!holdsEveryLog(state, ws.intervalLogs, Workspace::kAlarmTrends)) return;
    int read = 0;
    for (auto _ : state) {
        read = importAll<clsIntervals>(ws.imagePath, ws.instrument);
        read += importAll<clsAlarms>(ws.imagePath, ws.instrument);
    }
    // Nothing taken away or stored twice by the reads again.
    if (!holdsEveryLog(state, ws.intervalLogs, Workspace::kAlarmTrends)) return;
    state.counters["logs"] = read;
    state.counters["per_log"] =
        benchmark::Counter(read, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TrendReimport)->Unit(benchmark::kMillisecond)->Apply([](benchmark::internal::Benchmark* b) {
    benchsupport::forSecondsOrFixed(b, 2.0);
});

// A full interval ring as an instrument in use leaves it: read and stored into a fresh database.
void BM_FullRingImport(benchmark::State& state) {
    Workspace ws;
    testimage::IntervalRingWriter writer(7);
    testimage::MemoryImageBuilder image;
    const testimage::Ring ring = writer.full({.newestStop = testimage::FullRingWish::Stop::WithRoom});
    image.put(0x40000, ring.bytes);
    const QString path = ws.dir.filePath("FullRing.DAT");
    image.saveTo(path);
    const int logs = int(std::count_if(ring.logs.begin(), ring.logs.end(),
                                       [](const testimage::StoredInterval& log) { return log.stored; }));
    ws.freshLocation();
    importAll<clsIntervals>(path, ws.instrument);
    if (!holdsEveryLog(state, logs, 0)) return;
    int stored = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ws.freshLocation();
        state.ResumeTiming();
        stored = importAll<clsIntervals>(path, ws.instrument);
    }
    state.counters["logs"] = stored;
    state.counters["per_log"] = benchmark::Counter(
        stored, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FullRingImport)->Unit(benchmark::kMillisecond)->Apply([](benchmark::internal::Benchmark* b) {
    benchsupport::forSecondsOrFixed(b, 2.0);
});

// Every file under folder.
QStringList filesUnder(const QString& folder) {
    QStringList files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) files << it.next();
    return files;
}

void BM_ImportIntoAFullMonthFolder(benchmark::State& state) {
    const int others = int(state.range(0));
    Workspace ws(true);
    ws.freshLocation();
    importAll<clsIntervals>(ws.imagePath, ws.instrument);
    if (!holdsEveryLog(state, ws.intervalLogs, 0)) return;
    const QStringList written = filesUnder(modMain::DataFolder);
    if (written.isEmpty() || QFileInfo(written.first()).path() != QFileInfo(written.last()).path()) {
        state.SkipWithError("the image's logs are not of one month");
        return;
    }
    // The files of other logs in the same month folder.
    const QString month = QFileInfo(written.first()).path();
    for (int k = 0; k < others; ++k) {
        QFile other(month + QStringLiteral("/iv%1_OTHER.Dat").arg(k, 8, 10, QLatin1Char('0')));
        if (!other.open(QIODevice::WriteOnly) || other.write(QByteArray(28, '\x11')) != 28) {
            state.SkipWithError("the month folder cannot be filled");
            return;
        }
    }
    int stored = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (const QString& file : written) QFile::remove(file);
        QFile::remove(modMain::DatabasePath);
        QFile::copy(ws.seedDb, modMain::DatabasePath);
        state.ResumeTiming();
        stored = importAll<clsIntervals>(ws.imagePath, ws.instrument);
    }
    if (!holdsEveryLog(state, ws.intervalLogs, 0)) return;
    if (filesUnder(modMain::DataFolder).size() != written.size() + others) {
        state.SkipWithError("files left beside the logs' own");
        return;
    }
    state.counters["logs"] = stored;
    state.counters["per_log"] = benchmark::Counter(
        stored, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ImportIntoAFullMonthFolder)
    ->Arg(0)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Apply([](benchmark::internal::Benchmark* b) { benchsupport::forSecondsOrFixed(b, 2.0); });

}  // namespace

BENCHMARK_MAIN();
