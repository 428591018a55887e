// links: zd_records zd_image_builder
// Importing full alarm-event and trouble-event regions (256 pages each, every page as full as it can
// be) into a database that already holds 100,000 event rows of the same instrument. Targets: the
// first import of both regions under 2 s, a second import of the same image under 1 s.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

#include <unistd.h>

#include "core/clsInstrument.h"
#include "core/modMain.h"
#include "core/modMainDatabase.h"
#include "platform/Database.h"
#include "records/clsAlarmEvents.h"
#include "records/clsTroubleEvents.h"
#include "tests/support/image/MemoryImageBuilder.h"

namespace {

constexpr int kPages = 256;
constexpr int kStoredRows = 100000;

// The events that fill one page after a four-gas header with range words.
std::vector<testimage::EventRecord> fullPageEvents(int page) {
    testimage::EventLog probe;
    probe.header = testimage::LogHeader::withFourGases();
    const int room = 256 - probe.header.size() - 2 - 1;  // the gap before and the FFh after the list
    std::vector<testimage::EventRecord> events;
    for (int i = 0; i < room / 2; ++i) events.push_back({i % 5, quint8((i / 5 + page) % 59)});
    return events;
}

testimage::EventLog eventPage(int page) {
    testimage::EventLog log;
    log.header = testimage::LogHeader::withFourGases();
    log.header.date =
        testimage::RawDate::of(2024, 1 + page / 28 % 12, 1 + page % 28, page % 24, page % 60, 0);
    log.events = fullPageEvents(page);
    return log;
}

struct Workspace {
    QTemporaryDir dir;
    QString imagePath, seedDb;
    std::shared_ptr<clsInstrument> instrument = std::make_shared<clsInstrument>();

    Workspace() {
        imagePath = dir.filePath("ZD4410.DAT");
        seedDb = dir.filePath("seed.db");
        testimage::MemoryImageBuilder image;
        for (int p = 0; p < kPages; ++p) {
            image.placeAlarmEventPage(p, eventPage(p));
            image.placeTroubleEventPage(p, eventPage(p));
        }
        image.saveTo(imagePath);
        instrument->setRomNumber(101);

        // The heads of this instrument with 100,000 older events under them.
        modMain::DatabasePath = seedDb;
        modMain::CreateLogDatabase(seedDb);
        testimage::MemoryImageBuilder one;
        one.placeAlarmEventPage(0, eventPage(0));
        one.placeTroubleEventPage(0, eventPage(0));
        const QString onePath = dir.filePath("one.DAT");
        one.saveTo(onePath);
        importBoth(onePath);
        platform::Database db = platform::Database::open(seedDb);
        platform::Transaction tx = db.transaction();
        for (const char* table : {"Alarm_Event", "Trouble_Event"}) {
            qint64 seq = db.nextSeqNo(table);
            platform::Statement insert = db.prepare(
                QStringLiteral(
                    "INSERT INTO %1(SeqNo,RelNo,GasNo,GasName,Alarm_Type,Dates) VALUES (?,?,?,?,?,?)")
                    .arg(QLatin1String(table)));
            const int relNo = QLatin1String(table) == QLatin1String("Alarm_Event") ? 1 : 2;
            for (int i = 0; i < kStoredRows / 2; ++i)
                insert.execute({seq++, relNo, i % 5, QStringLiteral("CH4(100%LEL)"), -102 - i % 6,
                                platform::SqlDate{platform::makeDate(2020, 1, 1) + i / 40 / 1440.0}});
        }
        tx.commit();
    }

    // As the download control stores them: log by log, one transaction each.
    void importBoth(const QString& path) {
        clsAlarmEvents alarms;
        alarms.ReadBinaryLog(path);
        for (int i = 1; i <= alarms.Count(); ++i) {
            alarms.Item(i)->setInstrument(instrument);
            alarms.Item(i)->Update();
        }
        clsTroubleEvents troubles;
        troubles.ReadBinaryLog(path);
        for (int i = 1; i <= troubles.Count(); ++i) {
            troubles.Item(i)->setInstrument(instrument);
            troubles.Item(i)->Update();
        }
    }

    // The same through the collections' one-transaction store.
    void importBothBatched(const QString& path) {
        clsAlarmEvents alarms;
        alarms.ReadBinaryLog(path);
        alarms.UpdateAll(instrument);
        clsTroubleEvents troubles;
        troubles.ReadBinaryLog(path);
        troubles.UpdateAll(instrument);
    }

    // A fresh copy of the seeded database as the program's database.
    void freshDatabase() {
        const QString db = dir.filePath("ZD4410.db");
        QFile::remove(db);
        QFile::copy(seedDb, db);
        modMain::DatabasePath = db;
        ::sync();  // start the timed part without the set-up's writes still going to disk
    }
};

Workspace& workspace() {
    static Workspace w;
    return w;
}

void BM_FirstImportOfBothRegions(benchmark::State& state) {
    Workspace& w = workspace();
    for (auto _ : state) {
        state.PauseTiming();
        w.freshDatabase();
        state.ResumeTiming();
        w.importBoth(w.imagePath);
    }
    state.SetItemsProcessed(state.iterations() * 2 * kPages);  // logs stored
}
BENCHMARK(BM_FirstImportOfBothRegions)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_SecondImportOfBothRegions(benchmark::State& state) {
    Workspace& w = workspace();
    for (auto _ : state) {
        state.PauseTiming();
        w.freshDatabase();
        w.importBoth(w.imagePath);
        ::sync();
        state.ResumeTiming();
        w.importBoth(w.imagePath);
    }
    state.SetItemsProcessed(state.iterations() * 2 * kPages);
}
BENCHMARK(BM_SecondImportOfBothRegions)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_FirstImportOfBothRegionsOneTransaction(benchmark::State& state) {
    Workspace& w = workspace();
    for (auto _ : state) {
        state.PauseTiming();
        w.freshDatabase();
        state.ResumeTiming();
        w.importBothBatched(w.imagePath);
    }
    state.SetItemsProcessed(state.iterations() * 2 * kPages);
}
BENCHMARK(BM_FirstImportOfBothRegionsOneTransaction)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

void BM_SecondImportOfBothRegionsOneTransaction(benchmark::State& state) {
    Workspace& w = workspace();
    for (auto _ : state) {
        state.PauseTiming();
        w.freshDatabase();
        w.importBothBatched(w.imagePath);
        ::sync();
        state.ResumeTiming();
        w.importBothBatched(w.imagePath);
    }
    state.SetItemsProcessed(state.iterations() * 2 * kPages);
}
BENCHMARK(BM_SecondImportOfBothRegionsOneTransaction)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// Scanning alone: both regions of the image into log objects, nothing stored.
void BM_ScanBothRegions(benchmark::State& state) {
    Workspace& w = workspace();
    for (auto _ : state) {
        clsAlarmEvents alarms;
        clsTroubleEvents troubles;
        benchmark::DoNotOptimize(alarms.ReadBinaryLog(w.imagePath));
        benchmark::DoNotOptimize(troubles.ReadBinaryLog(w.imagePath));
    }
}
BENCHMARK(BM_ScanBothRegions)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
