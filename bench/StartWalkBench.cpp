// links: zd_navigator zd_records zd_core
// The start's walk of the data folder once the location's lock is taken, as the main window runs it:
// one walk of every folder under Data for what kills left (new files of killed writes, old copies a
// store again set aside, a deletion's files), then what it found settled. The location holds empty
// trend files in month folders of 1,000 (what the walk lists; their bytes are never read), at 10,000
// and at 200,000 files, each with one leftover of every kind. The walk lists each entry once: the two
// sizes stay within the ratio of their files (20, target at most 24). Each checks, outside its timed
// loop, that the leftovers were put right. The location is made once a size in $ZD_BENCH_DIR when
// set, otherwise in the temporary folder.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

#include <map>
#include <memory>

#include "core/modMainDatabase.h"
#include "navigator/LogDeletion.h"
#include "records/ReplacedTrendFiles.h"

namespace {

constexpr int kFilesPerFolder = 1000;

bool touch(const QString& path, const QByteArray& bytes = {}) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

struct Location {
    std::unique_ptr<QTemporaryDir> dir;
    QString data, db, month;
};

// A location of `files` trend files, made once a size.
const Location& locationOf(int files) {
    static std::map<int, Location> made;
    Location& l = made[files];
    if (l.dir) return l;
    const QString base = qEnvironmentVariable("ZD_BENCH_DIR", QDir::tempPath());
    l.dir = std::make_unique<QTemporaryDir>(base + QStringLiteral("/zd-startwalk-XXXXXX"));
    l.data = l.dir->filePath(QStringLiteral("Data"));
    l.db = l.dir->filePath(QStringLiteral("ZD4410.db"));
    modMain::CreateLogDatabase(l.db);
    for (int k = 0; k < files; ++k) {
        const int folder = k / kFilesPerFolder;
        const QString month = QStringLiteral("%1/%2/%3")
                                  .arg(l.data)
                                  .arg(10 + folder / 12, 2, 10, QLatin1Char('0'))
                                  .arg(1 + folder % 12, 2, 10, QLatin1Char('0'));
        if (k % kFilesPerFolder == 0) QDir().mkpath(month);
        touch(QStringLiteral("%1/iv%2_SIM0001.Dat").arg(month).arg(k, 8, 10, QLatin1Char('0')));
        l.month = month;
    }
    return l;
}

// One leftover of each kind in the last month folder: what the walk must put right.
void leaveLeftovers(const Location& l) {
    touch(l.month + QStringLiteral("/iv99999999_SIM0001.Dat.~zd4410-new~AbCd12"), "half written");
    touch(l.month + QStringLiteral("/iv99999998_SIM0001.Dat.~zd4410-old~AbCd12"), "an old copy");
    touch(l.month + QStringLiteral("/iv99999997_SIM0001.Dat.deleting"), "a deleted log");
}

bool putRight(const Location& l) {
    return !QFile::exists(l.month + QStringLiteral("/iv99999999_SIM0001.Dat.~zd4410-new~AbCd12")) &&
           !QFile::exists(l.month + QStringLiteral("/iv99999998_SIM0001.Dat.~zd4410-old~AbCd12")) &&
           !QFile::exists(l.month + QStringLiteral("/iv99999997_SIM0001.Dat.deleting"));
}

void BM_StartWalk(benchmark::State& state) {
    const Location& l = locationOf(int(state.range(0)));
    int answered = 0;
    for (auto _ : state) {
        state.PauseTiming();
        leaveLeftovers(l);
        state.ResumeTiming();
        LogDeletion(l.db, l.dir->path()).PutRightWhatAKillLeft([&] { ++answered; });
    }
    if (!putRight(l)) state.SkipWithError("the leftovers were not put right");
    state.counters["files"] = double(state.range(0));
    state.counters["answers"] = benchmark::Counter(answered, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_StartWalk)->Arg(10000)->Arg(200000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
