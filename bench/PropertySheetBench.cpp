// links: zd_navigator zd_core zd_platform_widgets Qt6::Widgets
// A click on a log of the Data page fills its property sheet at once, also for an event log of
// 200,000 events: only the shown rows and a count are read. Target: well under 50 ms a click.
#include <benchmark/benchmark.h>

#include <QPushButton>
#include <QTemporaryDir>

#include "bench/BenchSupport.h"
#include "core/modMain.h"
#include "core/modMainDatabase.h"
#include "navigator/LogPropertySheet.h"
#include "platform/Database.h"
#include "platform/widgets/FlexGrid.h"

namespace {

struct Fixture {
    QTemporaryDir dir;
    QString path;
    Fixture(int events) {
        path = dir.filePath("ZD4410.db");
        modMain::CreateLogDatabase(path);
        platform::Database db = platform::Database::open(path);
        platform::Transaction tx = db.transaction();
        db.execute("INSERT INTO Log_Head (SeqNo, Types, Names, SerialNo) VALUES (1, 5, 'ae', 'SN')");
        platform::Statement insert = db.prepare(
            "INSERT INTO Alarm_Event (RelNo, GasNo, GasName, Alarm_Type, Dates) VALUES (1, 1, 'CO', ?, ?)");
        for (int i = 0; i < events; ++i)
            insert.execute({-103 - i % 3, platform::SqlDate{platform::makeDate(2020, 1, 1) + i / 1440.0}});
        tx.commit();
    }
};

void BM_EventLogSheet(benchmark::State& state) {
    Fixture f(int(state.range(0)));
    platform::FlexGrid grid;
    QPushButton detail, inst;
    qint32 kind = 0;
    qint64 seqNo = 0;
    LogPropertySheet::Context context;
    context.vfgLog = &grid;
    context.cmdDetail = &detail;
    context.cmdLogInst = &inst;
    context.databasePath = f.path;
    context.selectedDataType = &kind;
    context.selectedSeqNo = &seqNo;
    for (auto _ : state) LogPropertySheet::ShowLogProperties(context, QStringLiteral("1 V"));
    if (grid.textMatrix(10, 2) != QStringLiteral("%1 Datas").arg(state.range(0)))
        state.SkipWithError("wrong total");
}
BENCHMARK(BM_EventLogSheet)->Arg(1000)->Arg(200000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return benchsupport::runWidgetBenchmarks(argc, argv);
}
