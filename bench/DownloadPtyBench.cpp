// links: zd_device zd_simulator
// A full-image download (1024 blocks of 512 bytes) through the real serial class on a
// pseudo-terminal, the simulated instrument pacing its output at 921,600 baud. The raw link
// needs 5.69 s for the 524,288 bytes (10 bits a byte); "ratio" is the measured time over that.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include "core/clsInstrument.h"
#include "core/modMain.h"
#include "device/uclLmif.h"
#include "platform/SerialCommPort.h"
#include "tests/support/simulator/PtySimulator.h"

namespace {

constexpr int kBaud = 921600;
constexpr double kRawSeconds = 524288.0 * 10.0 / kBaud;

void BM_FullImageDownloadOverPty(benchmark::State& state) {
    QTemporaryDir dir;
    modMain::ProgramFolder = dir.path();
    zdsim::PtySimulator pty(kBaud);
    pty.withSimulator([](zdsim::InstrumentSimulator& sim) { sim.fillImageWithPattern(1); });
    if (!pty.start()) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    auto serial = std::make_unique<platform::SerialCommPort>();
    const QString path = pty.slavePath();
    serial->setPathResolver([path](int) { return path; });
    uclLmif lmif(std::move(serial), std::make_unique<platform::IrDAPort>());
    lmif.setRetry(3);
    lmif.setTimeout(3);
    lmif.setSerialComm(true);
    lmif.setHandshaking(2);
    lmif.setSettings(QStringLiteral("921600,n,8,1"));
    lmif.setPortOpen(true);
    QElapsedTimer wait;
    wait.start();
    while (!lmif.Connected() && wait.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    if (!lmif.Connected()) {
        state.SkipWithError("the simulated instrument did not answer");
        return;
    }
    const QString image = dir.filePath(QStringLiteral("ZD4410.DAT"));
    double seconds = 0;
    int runs = 0;
    bool ok = true;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        ok = lmif.GetBinDump(image, 0, 1023) && ok;
        const double s = t.nsecsElapsed() / 1e9;
        state.SetIterationTime(s);
        seconds += s;
        ++runs;
    }
    if (!ok) state.SkipWithError("download failed");
    state.counters["seconds"] = seconds / runs;
    state.counters["ratio"] = seconds / runs / kRawSeconds;
    lmif.setPortOpen(false);
    pty.stop();
    modMain::ProgramFolder.clear();
}
BENCHMARK(BM_FullImageDownloadOverPty)->Iterations(3)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
