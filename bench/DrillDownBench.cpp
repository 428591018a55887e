// links: zd_drilldown zd_view zd_records zd_image_builder Qt6::Widgets
// The alarm-trend window opened on a full alarm trend (720 samples) imported from a memory image into
// a real database: the whole opening (load, summary, table, graph fill and the first paint) on the
// graph and on the table, and switching to the graph, which refills it every time. Target: an opening
// under 50 ms, so the hourglass is barely seen.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QRadioButton>
#include <QTemporaryDir>

#include <memory>

#include "bench/BenchSupport.h"
#include "core/clsInstrument.h"
#include "core/modMain.h"
#include "core/modMainDatabase.h"
#include "core/modMainSettings.h"
#include "drilldown/frmIntermittence.h"
#include "graph/uclVokGraph.h"
#include "platform/widgets/FlexGrid.h"
#include "records/clsAlarms.h"
#include "tests/support/image/MemoryImageBuilder.h"
#include "tests/view/DataLocation.h"
#include "view/DataViewPage.h"
#include "view/DrillDown.h"

namespace {

// Times an alarm-trend window from construction to destruction, and its switching between table
// and graph. fullTrend supplies the samples; World stores them once through a memory image, then
// sets the shared DrillDown state and a Data View page. open() picks the view on that page before
// it builds the window, which takes its starting view from there. BM_SwitchToGraph instead keeps
// one window and works that window's own buttons.
testimage::AlarmTrendLog fullTrend() {
    using namespace testimage;
    AlarmTrendLog log;
    log.header = LogHeader::withFourGases(0x22);
    log.header.serialNo = "BENCH";
    log.header.interval = 10;
    log.header.date = RawDate::of(2024, 1, 1, 12, 0, 0);
    for (int i = 0; i < 720; ++i) {
        AlarmSample s;
        // The first four words run with different periods and change at each sample, so no two
        // neighbours are equal. Sample 100 gives 3, 201, 10, 0 and 0.
        s.words = {quint16(i % 97), quint16(200 + i % 9), quint16(i % 30), quint16(i % 50), 0};
        log.samples.push_back(s);
    }
    return log;
}

// The page is a widget built along with this object, so world() must not be called before the
// application exists.
struct World {
    QTemporaryDir dir;
    std::unique_ptr<DataViewPage> dataView = std::make_unique<DataViewPage>();

    World() {
        const QString root = dir.path();
        QDir().mkpath(root + "/Data");
        testlocation::Use(root);
        modMain::GraphColor = {65280, 16711680, 33023, 255, 16711935};
        testimage::MemoryImageBuilder image;
        image.placeAlarmTrend(0, fullTrend());
        image.saveTo(root + "/ZD4410.DAT");
        auto instrument = std::make_shared<clsInstrument>();
        instrument->setRomNumber(4410);
        clsAlarms logs;
        testlocation::StoreEach(logs, root + "/ZD4410.DAT", instrument);
        // The window's constructor is not told which log to show, so the choice is made here, in
        // state shared through DrillDown.
        DrillDown::DrillSeqNo = 1;
        DrillDown::DrillKind = 2;
        for (int i = 0; i < 7; ++i) dataView->chkBrowse[size_t(i)]->setChecked(true);
        dataView->vfgSummary->show();
    }
};

World& world() {
    static World w;
    return w;
}

void open(benchmark::State& state, bool graph) {
    World& w = world();
    w.dataView->optBrowse[graph ? 1 : 0]->setChecked(true);
    int rows = 0;
    for (auto _ : state) {
        // A new window for each pass, destroyed at the end of the loop body, so its destruction is
        // timed as well.
        frmIntermittence window(nullptr, *w.dataView);
        window.resize(1280, 860);
        window.show();
        if (graph)
            window.vokGraph->repaint();
        else
            window.vfgBrowse->viewport()->repaint();
        rows = window.vfgBrowse->rows();
    }
    state.counters["rows"] = rows;
}

void BM_OpenOnGraph(benchmark::State& state) {
    open(state, true);
}
BENCHMARK(BM_OpenOnGraph)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_OpenOnTable(benchmark::State& state) {
    open(state, false);
}
BENCHMARK(BM_OpenOnTable)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_SwitchToGraph(benchmark::State& state) {
    World& w = world();
    w.dataView->optBrowse[0]->setChecked(true);
    frmIntermittence window(nullptr, *w.dataView);
    window.resize(1280, 860);
    window.show();
    for (auto _ : state) {
        window.optBrowse[1]->setChecked(true);
        window.vokGraph->repaint();
        // Goes back to the table because checking a button that is already checked emits no
        // toggle, and the next pass would switch nothing. This way back is timed too.
        window.optBrowse[0]->setChecked(true);
    }
}
BENCHMARK(BM_SwitchToGraph)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
    // Drops the page here rather than with the static World, which lasts until after main returns,
    // too late for a widget.
    return benchsupport::runWidgetBenchmarks(argc, argv, [] { world().dataView.reset(); });
}
