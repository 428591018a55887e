// links: zd_device zd_simulator zd_image_builder
// Memory-image downloads through the real serial class on a pseudo-terminal, the simulated
// instrument pacing its output at 921,600 baud.
// BM_FullImageDownloadOverPty reads all 1024 blocks of 512 bytes ("Completely Read"). The raw
// link needs 5.69 s for the 524,288 bytes (10 bits a byte); "ratio" is the measured time over that.
// BM_FastDownloadOverPty is the normal download, which reads only the blocks that may hold logs,
// of a lightly used instrument (a few logs of each kind) and of a full one (the four page rings
// full, every alarm-trend block used, a busy interval-trend ring); "blocks" is the number of blocks
// it read.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <memory>

#include "core/clsInstrument.h"
#include "core/modMain.h"
#include "device/uclLmif.h"
#include "platform/SerialCommPort.h"
#include "tests/download/EveryKindImage.h"
#include "tests/support/simulator/PtySimulator.h"

namespace {

constexpr int kBaud = 921600;
constexpr double kRawSeconds = 524288.0 * 10.0 / kBaud;

// The device control connected to the simulated instrument on the terminal, or nullptr.
std::unique_ptr<uclLmif> connectedDevice(zdsim::PtySimulator& pty) {
    auto serial = std::make_unique<platform::SerialCommPort>();
    const QString path = pty.slavePath();
    serial->setPathResolver([path](int) { return path; });
    auto lmif = std::make_unique<uclLmif>(std::move(serial), std::make_unique<platform::IrDAPort>());
    lmif->setRetry(3);
    lmif->setTimeout(3);
    lmif->setSerialComm(true);
    lmif->setHandshaking(2);
    lmif->setSettings(QStringLiteral("921600,n,8,1"));
    lmif->setPortOpen(true);
    QElapsedTimer wait;
    wait.start();
    while (!lmif->Connected() && wait.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return lmif->Connected() ? std::move(lmif) : nullptr;
}

// Times read(device, image path) once per iteration; the counters get the mean seconds.
void timeDownloads(benchmark::State& state, zdsim::PtySimulator& pty,
                   const std::function<bool(uclLmif&, const QString&)>& read) {
    QTemporaryDir dir;
    modMain::ProgramFolder = dir.path();
    if (!pty.start()) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    const std::unique_ptr<uclLmif> lmif = connectedDevice(pty);
    if (!lmif) {
        state.SkipWithError("the simulated instrument did not answer");
        return;
    }
    const QString image = dir.filePath(QStringLiteral("ZD4410.DAT"));
    double seconds = 0;
    int runs = 0;
    bool ok = true;
    for (auto _ : state) {
        pty.withSimulator([](zdsim::InstrumentSimulator& sim) { sim.clearLog(); });
        QElapsedTimer t;
        t.start();
        ok = read(*lmif, image) && ok;
        const double s = t.nsecsElapsed() / 1e9;
        state.SetIterationTime(s);
        seconds += s;
        ++runs;
    }
    if (!ok) state.SkipWithError("download failed");
    state.counters["seconds"] = seconds / runs;
    state.counters["ratio"] = seconds / runs / kRawSeconds;
    state.counters["blocks"] =
        double(pty.withSimulator([](zdsim::InstrumentSimulator& sim) { return sim.blockRequests().size(); }));
    lmif->setPortOpen(false);
    pty.stop();
    modMain::ProgramFolder.clear();
}

void BM_FullImageDownloadOverPty(benchmark::State& state) {
    zdsim::PtySimulator pty(kBaud);
    pty.withSimulator([](zdsim::InstrumentSimulator& sim) { sim.fillImageWithPattern(1); });
    timeDownloads(state, pty,
                  [](uclLmif& lmif, const QString& image) { return lmif.GetBinDump(image, 0, 1023); });
}
BENCHMARK(BM_FullImageDownloadOverPty)->Iterations(3)->UseManualTime()->Unit(benchmark::kSecond);

// A busy instrument whose four page rings are full.
QByteArray fullImage() {
    QByteArray image = everykind::image(30);
    const QByteArray rings = everykind::fullRingImage(200);
    for (qint32 region : {0x00000, 0x50000, 0x60000, 0x70000})
        image.replace(region, 0x10000, rings.mid(region, 0x10000));
    return image;
}

// Argument 0: a lightly used instrument; 1: a full one.
void BM_FastDownloadOverPty(benchmark::State& state) {
    const bool full = state.range(0) == 1;
    state.SetLabel(full ? "full" : "lightly used");
    zdsim::PtySimulator pty(kBaud);
    const QByteArray image = full ? fullImage() : everykind::image();
    pty.withSimulator([&](zdsim::InstrumentSimulator& sim) { sim.setImage(image); });
    timeDownloads(state, pty, [](uclLmif& lmif, const QString& path) { return lmif.GetFastBinDump(path); });
}
BENCHMARK(BM_FastDownloadOverPty)->Arg(0)->Arg(1)->Iterations(3)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
