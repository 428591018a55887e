// links: zd_view zd_records zd_image_builder Qt6::Widgets
// The Data View on a 54,000-sample interval trend (the largest log shown uncondensed), imported from
// a memory image into a real database: opening it on its table (load, fill and one repaint), its export
// as comma-separated text into a real file, and opening it on its graph. Targets: table under 0.3 s,
// export under 0.5 s, graph under 0.2 s.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QRadioButton>
#include <QTemporaryDir>

#include <memory>

#include "bench/BenchSupport.h"
#include "core/clsInstrument.h"
#include "core/modMain.h"
#include "core/modMainDatabase.h"
#include "core/modMainSettings.h"
#include "graph/uclVokGraph.h"
#include "platform/widgets/FlexGrid.h"
#include "records/LogStore.h"
#include "records/clsIntervals.h"
#include "tests/support/image/MemoryImageBuilder.h"
#include "tests/view/DataLocation.h"
#include "view/DataViewControl.h"
#include "view/DataViewPage.h"
#include "view/ExportFile.h"

namespace {

// Times the Data View's opening, export, load and table fill against one shared World: a temporary
// data folder, an imported trend, a page and the control that drives it. bigTrend makes the log,
// and World's constructor writes it to an image and stores it in the database. world() does this
// on first use, before a timed loop starts. Later benchmarks find the page as the last one left
// it, so those that depend on the view set optBrowse themselves.
constexpr int kSamples = 54000;
// Must divide kSamples without remainder, since bigTrend writes whole runs only: 54000 / 30 gives
// 1800 blocks.
constexpr int kRun = 30;

// CH4 and O2 change every 30 samples (runs of 30: the image's interval ring holds the whole log).
testimage::IntervalLog bigTrend() {
    using namespace testimage;
    IntervalLog log;
    log.header = LogHeader::withFourGases();
    log.header.serialNo = "BENCH";
    log.header.interval = 10;
    log.header.date = RawDate::of(2024, 1, 1, 0, 0, 0);
    std::vector<IntervalRecord> r;
    for (int block = 0; block < kSamples / kRun; ++block) {
        // One record stands for 30 equal samples of one gas, so 1800 blocks take 7200 records.
        // Block 50 gives 50 % 40 = 10 for gases 0, 2 and 3, and 200 + 50 % 9 = 205 for gas 1.
        for (int g = 0; g < 4; ++g)
            r.push_back(IntervalRecord::sample(g, quint16(g == 1 ? 200 + block % 9 : block % 40), kRun));
    }
    log.sections = {r};
    IntervalTrailer t;
    TrailerGas combustible, oxygen;
    // These have to agree with the samples above: block % 40 spans 0 to 39 with a mean of 19.5,
    // entered as 20, and 200 + block % 9 spans 200 to 208 with a mean of 204.
    combustible.tag = 0x20, combustible.avr = 20, combustible.max = 39, combustible.min = 0;
    oxygen.tag = 0x21, oxygen.avr = 204, oxygen.max = 208, oxygen.min = 200;
    t.gases = {combustible, oxygen};
    // 54,000 samples at 10 seconds are 540,000 seconds, which ends 6 days and 6 hours after the
    // header's date.
    t.last = RawDate::of(2024, 1, 7, 6, 0, 0);
    log.trailer = t;
    return log;
}

// The host's callbacks keep this object's address, so it must stay where it was built. Members are
// destroyed in reverse order: the control before the page it refers to, the folder last.
struct World {
    QTemporaryDir dir;
    std::unique_ptr<DataViewPage> page;
    std::unique_ptr<DataViewControl> control;
    std::shared_ptr<clsInstrument> instrument = std::make_shared<clsInstrument>();
    QString lastExport;
    qint64 seqNo = 1;

    World() {
        const QString root = dir.path();
        QDir().mkpath(root + "/Data");
        testlocation::Use(root);
        modMain::CompletelyView = true;
        modMain::GraphColor = {65280, 16711680, 33023, 255, 16711935};
        testimage::MemoryImageBuilder image;
        image.placeIntervalLog(bigTrend());
        image.saveTo(root + "/ZD4410.DAT");
        instrument->setRomNumber(4410);
        clsIntervals logs;
        testlocation::StoreEach(logs, root + "/ZD4410.DAT", instrument);
        page = std::make_unique<DataViewPage>();
        page->resize(1100, 700);
        page->show();
        DataViewHost host;
        host.window = page.get();
        host.currentInstrument = [this]() -> clsInstrument& { return *instrument; };
        host.selectedDataType = [] { return 1; };
        host.selectedSeqNo = [this] { return seqNo; };
        host.lastExportPath = &lastExport;
        control = std::make_unique<DataViewControl>(*page, host);
    }
};

World& world() {
    static World w;
    return w;
}

void BM_OpenOnTable(benchmark::State& state) {
    World& w = world();
    w.page->optBrowse[0]->setChecked(true);
    for (auto _ : state) {
        w.control->cmdDetail_Click();
        // repaint() paints at once, inside the timing, where update() would leave it to the event
        // loop. It does nothing on a hidden widget, hence the show() in World.
        w.page->vfgBrowse->viewport()->repaint();
    }
    state.counters["rows"] = w.page->vfgBrowse->rows();
}
BENCHMARK(BM_OpenOnTable)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ExportText(benchmark::State& state) {
    World& w = world();
    w.page->optBrowse[0]->setChecked(true);
    // Opens the log before the timing starts, so the loop measures the export alone.
    w.control->cmdDetail_Click();
    qint64 bytes = 0;
    for (auto _ : state) {
        ExportFile::WriteWhole(w.dir.filePath("export.csv"), [&](QIODevice& file) {
            ExportText::Writer writer(file);
            w.control->MakeExportText(',', {}, &writer, [] { QCoreApplication::processEvents(); });
            writer.flush();
            return true;
        });
        bytes = QFileInfo(w.dir.filePath("export.csv")).size();
    }
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_ExportText)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_OpenOnGraph(benchmark::State& state) {
    World& w = world();
    w.control->cmdDetail_Click();
    w.page->optBrowse[1]->setChecked(true);
    for (auto _ : state) {
        w.control->cmdDetail_Click();
        w.page->vokGraph->repaint();
    }
    state.counters["points"] = w.page->vokGraph->SampleCount();
}
BENCHMARK(BM_OpenOnGraph)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

// The static World would otherwise keep both widgets until after main returns, and widgets need a
// living QApplication. The control goes first because it refers to the page.
int main(int argc, char** argv) {
    return benchsupport::runWidgetBenchmarks(argc, argv, [] {
        world().control.reset();
        world().page.reset();
    });
}
// The two parts of the table's opening, reported apart.
namespace {
// Loads into the control's own log object, cleared first so that a pass does not start with the
// samples of the pass before.
void BM_LoadOnly(benchmark::State& state) {
    World& w = world();
    for (auto _ : state) {
        clsInterval& log = w.control->IntervalData();
        log.ClearDatas();
        log.setSeqNo(1);
        log.ReLoad();
    }
}
// BENCHMARK registers during static initialisation, so a benchmark placed below main still runs.
BENCHMARK(BM_LoadOnly)->Unit(benchmark::kMillisecond)->Iterations(5);
void BM_FillOnly(benchmark::State& state) {
    World& w = world();
    w.page->optBrowse[0]->setChecked(true);
    w.control->cmdDetail_Click();
    // The click above has loaded the log, so only the refilling of the table is timed.
    for (auto _ : state) w.control->ShowBrowseTable();
}
BENCHMARK(BM_FillOnly)->Unit(benchmark::kMillisecond)->Iterations(5);
}  // namespace
