// links: zd_print zd_records Qt6::Widgets
// Printing a trend graph of the graph's full 16,361 points to a PDF page, the whole print from
// the chooser's answer to the finished file: the target is under 0.5 s.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <cmath>

#include "bench/BenchSupport.h"
#include "core/modMainSettings.h"
#include "platform/OleDate.h"
#include "platform/widgets/ScriptedDialogs.h"
#include "print/Printers.h"
#include "print/frmPrint.h"
#include "print/frmSetPrinter.h"
#include "records/LogHeader.h"
#include "records/clsInterval.h"

namespace {

// An interval trend whose every sample differs from the one before, so no point is thinned away.
void fillTrend(clsInterval& log, int samples) {
    records::LogHeader h;
    const char* names[] = {"CH4", "O2", "H2S", "CO"};
    const float full[] = {100, 25, 30, 500};
    for (int g = 0; g < 4; ++g) {
        h.Gas[size_t(g)].Name = QString::fromLatin1(names[g]);
        h.Gas[size_t(g)].Full = full[g];
        h.Gas[size_t(g)].Point = qint16(g == 1 || g == 2 ? 1 : 0);
        h.Gas[size_t(g)].Unit = QStringLiteral("ppm");
        h.Gas[size_t(g)].Enable = true;
        for (int f = 0; f < 16; ++f) log.setGasListInfo(g, f, records::GasListInfoValue(h, g, f));
    }
    log.setGasBaseInfo(records::kBaseNames, QStringLiteral("iv05080000_SN1"));
    log.setDataCount(samples);
    const platform::OleDate start = platform::makeDate(2024, 3, 5, 8, 0, 0);
    for (int i = 0; i < samples; ++i) {
        log.setDateTimes(i, platform::addSeconds(start, 10.0 * i));
        log.setGasValue(0, i, float(50 + 40 * std::sin(i / 300.0)));
        log.setGasValue(1, i, float(20.9 - (i % 7) * 0.1));
        log.setGasValue(2, i, float((i % 50) * 0.5));
        log.setGasValue(3, i, float(i % 400));
        log.setGasValue(4, i, -101);
    }
}

// Answers the modal chooser with "OK" as soon as it is up.
void answerOk() {
    auto* timer = new QTimer;
    timer->setInterval(0);
    QObject::connect(timer, &QTimer::timeout, [timer] {
        if (auto* chooser = qobject_cast<frmSetPrinter*>(QApplication::activeModalWidget())) {
            timer->deleteLater();
            chooser->cmdOk->click();
        }
    });
    timer->start();
}

}  // namespace

static void BM_PrintFullTrendGraphToPdf(benchmark::State& state) {
    QTemporaryDir dir;
    modMain::GraphColor = {65280, 16711680, 33023, 255, 16711935};
    modMain::PrtWidth = {1, 1};
    Printers::SetInstalledForTesting(QStringList());
    platform::ScriptedDialogs dialogs;
    clsInterval log;
    fillTrend(log, 20000);
    frmPrint form;
    form.setDataType(1);
    form.setPrintType(-1);
    form.setIntervalData(&log);
    for (auto _ : state) {
        dialogs.fileAnswers.push_back(dir.filePath(QStringLiteral("graph.pdf")));
        answerOk();
        if (form.GoPrinter() != frmPrint::Outcome::Printed) state.SkipWithError("the print did not complete");
    }
    state.counters["points"] = double(form.PrintGraphPlan().x.size());
}
BENCHMARK(BM_PrintFullTrendGraphToPdf)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return benchsupport::runWidgetBenchmarks(argc, argv);
}
