// links: zd_navigator zd_core Qt6::Widgets
// The Data page over 100,000 stored logs from 50 instruments: rebuilding the tree and listing the
// root (target under 0.5 s), and listing one category (target under 0.1 s).
#include <benchmark/benchmark.h>

#include <QCheckBox>
#include <QPushButton>
#include <QTemporaryDir>

#include <memory>

#include "bench/BenchSupport.h"
#include "core/modMain.h"
#include "core/modMainDatabase.h"
#include "navigator/DataControl.h"
#include "navigator/DataPage.h"
#include "platform/Database.h"
#include "platform/UiLanguage.h"
#include "platform/widgets/KeyedList.h"
#include "platform/widgets/KeyedTree.h"

namespace {

// Fills one temporary database with synthetic log heads, then times the Data page's tree and list
// over it. The first Page built creates the shared location, which also points the modMain paths
// at it, so this happens before a controller exists and outside the timed loops. Each benchmark
// then drives its own Page through DataControl and reads the resulting node or item counts once
// the loop is over.
constexpr int kInstruments = 50;
constexpr int kLogs = 100'000;

// One data location with the database filled once for every benchmark.
struct Location {
    // Removed with its contents when the static Location is destroyed at exit.
    QTemporaryDir dir;
    Location() {
        platform::setUiLanguage(platform::UiLanguage::English);
        modMain::DataLocation = dir.path();
        modMain::DataFolder = dir.path() + "/Data";
        modMain::DatabasePath = dir.path() + "/ZD4410.db";
        modMain::CreateLogDatabase(modMain::DatabasePath);
        platform::Database db = platform::Database::open(modMain::DatabasePath);
        // One transaction spans all the inserts, so the 100,000 rows are committed once rather
        // than row by row.
        platform::Transaction tx = db.transaction();
        platform::Statement insert =
            db.prepare(QStringLiteral("INSERT INTO Log_head (SeqNo, Types, Names, SerialNo, StationID, "
                                      "UserID, FolderID, Dates, Sampling) "
                                      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0)"));
        qint64 seq = 0;
        // 100,000 / 50 gives 2,000 logs each; a total that is not a multiple of kInstruments would
        // lose its remainder.
        const int perInstrument = kLogs / kInstruments;
        for (int i = 0; i < kInstruments; ++i) {
            const QString serial = QStringLiteral("SN%1").arg(i, 4, 10, QLatin1Char('0'));
            const QString station = QStringLiteral("ST%1").arg(i % 10);
            const QString user = QStringLiteral("USER%1").arg(i % 7);
            for (int n = 0; n < perInstrument; ++n) {
                int types = 1;
                QString folder =
                    QStringLiteral("%1/%2").arg(1 + n % 12, 2, 10, QLatin1Char('0')).arg(23 + n / 12 % 2);
                // The first five logs of each instrument take one rarer type each and share the
                // folder "-----", 250 rows in all.
                if (n < 5) {
                    types = std::array<int, 5>{3, 10, 5, 6, 7}[size_t(n)];
                    folder = QStringLiteral("-----");
                } else if (n % 10 == 0) {
                    types = 2;
                } else if (n % 10 == 1) {
                    types = 11;
                }
                ++seq;
                insert.execute({seq, types, QStringLiteral("L%1").arg(seq, 6, 10, QLatin1Char('0')), serial,
                                station, user, folder, QStringLiteral("2024-01-01 00:00:00")});
            }
        }
        tx.commit();
    }
};

Location& location() {
    static Location l;
    return l;
}

// The Data page with its controller over the shared location.
struct Page {
    DataPage page;
    bool dirty = true;
    qint32 kind = 0;
    qint64 seqNo = 0;
    QString clicked;
    // Declared last, so it is destroyed before the fields whose addresses the host carries.
    std::unique_ptr<DataControl> control;
    explicit Page(bool grouped) {
        location();
        page.resize(1200, 800);
        DataHost host;
        host.window = &page;
        host.page = &page;
        host.logTreeDirty = &dirty;
        host.selectedDataType = &kind;
        host.selectedSeqNo = &seqNo;
        host.clickedKey = &clicked;
        host.modelSwitch = [] { return true; };
        host.formResize = [] {};
        for (QCheckBox* box : page.chkLog) {
            // Keeps setChecked from emitting signals while the page is being set up.
            const QSignalBlocker quiet(box);
            box->setChecked(grouped);
        }
        control = std::make_unique<DataControl>(host);
    }
};

void BM_RebuildTreeAndListRoot(benchmark::State& state) {
    Page p(state.range(0) != 0);
    for (auto _ : state) {
        // Raised again before each rebuild, so every iteration starts from the same state.
        p.dirty = true;
        p.control->MakeLogTree();
        p.control->ShowLogList(QStringLiteral("0 #"));
    }
    state.counters["nodes"] = p.page.tvwLog->nodeCount();
    state.counters["rootItems"] = p.page.lvwLog->itemCount();
}
BENCHMARK(BM_RebuildTreeAndListRoot)->ArgName("grouped")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ListCategory(benchmark::State& state) {
    Page p(false);
    // Built once ahead of the loop, so only the listing is timed.
    p.control->MakeLogTree();
    // Folder 06/24 gets the logs with n % 24 == 17: 83 per instrument, 4,150 in all.
    for (auto _ : state) p.control->ShowLogList(QStringLiteral("06/24 I"));
    state.counters["items"] = p.page.lvwLog->itemCount();
}
BENCHMARK(BM_ListCategory)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return benchsupport::runWidgetBenchmarks(argc, argv);
}
