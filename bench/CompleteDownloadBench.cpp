// links: zd_app zd_records zd_simulator
// "Complete Download" of a full image as the program runs it: the main window and its download
// control, the real serial class on a pseudo-terminal, the simulated instrument pacing its output
// at 921,600 baud. The whole memory is read ("Completely Read") and every log kind imported into
// a fresh database. The protocol is strictly request and reply, so the raw link time is that of
// every byte moved either way (10 bits a byte): the image's blocks and the program's request
// frames (the instrument's short replies to the settings reads are left out, which only makes the
// ratio larger). "ratio" is the measured time over it; the goal is at most 1.10, imports
// included. "ratio_image" compares with the image's bytes alone.
// BM_ImportsOfTheImage times the seven imports alone on the same image ("LOCAL BIN.DAT IMPORT"),
// each run into a fresh data location, to show what the imports add to the link time. Both read one
// fixed image, bench/data/EveryKind.DAT (every log kind of a busy instrument, as a sound instrument
// writes it; bench_data remakes it), so that two builds compared import the same bytes whatever their
// test image builders write. Each checks after every run, outside its time, that every log the image
// holds is stored: a build that stores fewer stops with an error rather than report a time.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include <map>
#include <string>

#include "app/ProgramEnd.h"
#include "app/frmMain.h"
#include "bench/BenchIterations.h"
#include "bench/BenchSupport.h"
#include "core/clsInstrument.h"
#include "core/modMain.h"
#include "core/modMainSettings.h"
#include "device/modAddLib.h"
#include "device/uclLmif.h"
#include "download/DownloadControl.h"
#include "download/DownloadPage.h"
#include "platform/Database.h"
#include "platform/SerialCommPort.h"
#include "platform/UiLanguage.h"
#include "platform/widgets/ScriptedDialogs.h"
#include "records/LogType.h"
#include "tests/support/simulator/PtySimulator.h"

namespace {

constexpr int kBaud = 921600;
constexpr double kImageBytes = 524288.0;

double linkSeconds(double bytes) {
    return bytes * 10.0 / kBaud;
}

// The fixed image both benchmarks read; empty when it cannot be read.
QByteArray benchImage(const char* name) {
    QFile file(QStringLiteral(ZD_BENCH_DATA "/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray image = file.readAll();
    return image.size() == qsizetype(kImageBytes) ? image : QByteArray();
}
QByteArray everyKindImage() {
    return benchImage("EveryKind.DAT");
}

// The logs of each kind (Log_Head's Types) a sound import of EveryKind.DAT stores: every log the
// image holds (of the 90 interval logs written round the ring, the newest 34), and a row a kind for
// the pages of the event, history and bump kinds.
const std::map<int, int> kStoredLogs = {{records::kTypeInterval, 34},     {records::kTypeAlarmTrend, 10},
                                        {records::kTypeHistory, 1},       {records::kTypeAlarmEvents, 1},
                                        {records::kTypeTroubleEvents, 1}, {records::kTypePowerEvents, 1},
                                        {records::kTypeBump, 1},          {records::kTypeSnapShot, 60}};

// The logs stored in the current data location, by kind.
std::map<int, int> storedLogs() {
    std::map<int, int> out;
    platform::Database db = platform::Database::open(modMain::DatabasePath);
    const platform::RecordSet rs =
        db.query(QStringLiteral("SELECT Types, COUNT(*) AS N FROM Log_Head GROUP BY Types"));
    for (int r = 0; r < rs.rowCount(); ++r)
        out[rs.toInt(r, QStringLiteral("Types"))] = rs.toInt(r, QStringLiteral("N"));
    return out;
}

// FullRingOfOnePageLogs.DAT: the same regions but its interval ring, written round by logs of a page
// each, every page one log: 256 of them.
std::map<int, int> storedLogsOfOnePageRing() {
    std::map<int, int> logs = kStoredLogs;
    logs[records::kTypeInterval] = 256;
    return logs;
}

// Empty when every log of the image is stored; otherwise what is not.
std::string notStored(const std::map<int, int>& expected = kStoredLogs) {
    const std::map<int, int> stored = storedLogs();
    std::string why;
    for (const auto& [type, n] : expected) {
        const auto at = stored.find(type);
        const int got = at == stored.end() ? 0 : at->second;
        if (got != n)
            why += "kind " + std::to_string(type) + ": " + std::to_string(got) + " of " + std::to_string(n) +
                   "; ";
    }
    return why;
}

// Every run starts the program in an empty folder of its own, with no serial ports to list.
struct FreshStartFolder {
    FreshStartFolder() {
        QDir::setCurrent(dir.path());
        modMain::ClearSettingsValues();
        modMain::ProgramFolder = dir.path();
        modAddLib::SetPortLister([](const QString&) { return QStringList(); });
    }
    QTemporaryDir dir;
};

// Arg 0: EveryKind.DAT; 1: FullRingOfOnePageLogs.DAT, where every interval block is read twice.
void BM_CompleteDownloadOverPty(benchmark::State& state) {
    platform::ScriptedDialogs dialogs;
    platform::setUiLanguage(platform::UiLanguage::English);
    const bool onePageRing = state.range(0) == 1;
    const QByteArray image = onePageRing ? benchImage("FullRingOfOnePageLogs.DAT") : everyKindImage();
    const std::map<int, int> expected = onePageRing ? storedLogsOfOnePageRing() : kStoredLogs;
    if (image.isEmpty()) {
        state.SkipWithError("no image at " ZD_BENCH_DATA);
        return;
    }
    zdsim::PtySimulator pty(kBaud);
    pty.withSimulator([&](zdsim::InstrumentSimulator& sim) {
        sim.setImage(image);
        sim.setClock(QDateTime::currentDateTime());
    });
    if (!pty.start()) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    const QString slave = pty.slavePath();
    double seconds = 0, rawSeconds = 0;
    int runs = 0;
    bool ok = true;
    for (auto _ : state) {
        state.PauseTiming();
        const FreshStartFolder folder;
        modMain::CompletelyRead = true;
        auto serial = std::make_unique<platform::SerialCommPort>();
        serial->setPathResolver([slave](int) { return slave; });
        auto window = std::make_unique<frmMain>(
            std::make_unique<uclLmif>(std::move(serial), std::make_unique<platform::IrDAPort>()));
        DownloadControl* control = window->downloadControl();
        window->Show();
        modMain::CompletelyRead = true;  // the settings defaults read the used part only
        uclLmif& device = window->uclLM7726();
        device.setSerialComm(true);
        device.setCommPort(1);
        device.setSettings(QStringLiteral("921600,n,8,1"));
        device.setPortOpen(true);
        QElapsedTimer wait;
        wait.start();
        while (!device.Connected() && wait.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        if (!device.Connected()) {
            state.SkipWithError("the simulated instrument did not answer");
            return;
        }
        pty.withSimulator([](zdsim::InstrumentSimulator& sim) { sim.clearLog(); });
        state.ResumeTiming();

        QElapsedTimer t;
        t.start();
        control->cmdDown_Click(0);
        const double s = t.nsecsElapsed() / 1e9;
        // A complete download ends with every command enabled, every log stored.
        ok = ok && window->CurrentInstrument().CommFlags() && window->downloadPage()->cmdDown[3]->isEnabled();
        if (const std::string why = notStored(expected); !why.empty()) {
            state.SkipWithError(("not stored: " + why).c_str());
            break;
        }
        state.SetIterationTime(s);
        seconds += s;
        ++runs;
        const qint64 requestBytes = pty.withSimulator([](zdsim::InstrumentSimulator& sim) {
            qint64 n = 0;
            for (const QByteArray& f : sim.requestFrames()) n += f.size();
            return n;
        });
        rawSeconds += linkSeconds(kImageBytes + double(requestBytes));

        state.PauseTiming();
        device.setPortOpen(false);
        window.reset();
        state.ResumeTiming();
    }
    if (!ok) state.SkipWithError("download failed");
    state.counters["seconds"] = seconds / runs;
    state.counters["ratio"] = seconds / rawSeconds;
    state.counters["ratio_image"] = seconds / runs / linkSeconds(kImageBytes);
    pty.stop();
    modMain::ProgramFolder.clear();
}
BENCHMARK(BM_CompleteDownloadOverPty)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kSecond)
    ->Apply(benchsupport::fixedIterations);

void BM_ImportsOfTheImage(benchmark::State& state) {
    platform::ScriptedDialogs dialogs;
    platform::setUiLanguage(platform::UiLanguage::English);
    const QByteArray image = everyKindImage();
    if (image.isEmpty()) {
        state.SkipWithError("no image at " ZD_BENCH_DATA);
        return;
    }
    bool ok = true;
    double seconds = 0;
    int runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const FreshStartFolder folder;
        auto window = std::make_unique<frmMain>(std::make_unique<uclLmif>(
            std::make_unique<platform::SerialCommPort>(), std::make_unique<platform::IrDAPort>()));
        window->Show();
        QFile file(window->DumpFilePath);
        ok = ok && file.open(QIODevice::WriteOnly) && file.write(image) == image.size();
        file.close();
        state.ResumeTiming();

        QElapsedTimer t;
        t.start();
        ok = window->downloadControl()->ImportAll() && ok;
        const double s = t.nsecsElapsed() / 1e9;
        if (const std::string why = notStored(); !why.empty()) {
            state.SkipWithError(("not stored: " + why).c_str());
            break;
        }
        state.SetIterationTime(s);
        seconds += s;
        ++runs;

        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
    if (!ok) state.SkipWithError("an import failed");
    state.counters["seconds"] = seconds / runs;
    state.counters["share_of_link"] = seconds / runs / linkSeconds(kImageBytes);
    modMain::ProgramFolder.clear();
}
BENCHMARK(BM_ImportsOfTheImage)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Apply(benchsupport::fixedIterations);

}  // namespace

int main(int argc, char** argv) {
    ProgramEnd::setEndHandler([](int) {});
    return benchsupport::runWidgetBenchmarks(argc, argv);
}
