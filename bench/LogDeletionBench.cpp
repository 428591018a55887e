// links: zd_navigator zd_records zd_core zd_image_builder Qt6::Widgets
// Deleting stored data from the Data page, as a person does it: the delete menu on a tree node, the
// password and the question answered, from the question's Yes to the tree rebuilt and its list shown.
// The data locations are made by the program's own import of memory images (interval trends of
// small instruments, 1,000 logs a month, each with its trend file), at 10,000 and at 100,000 logs.
// BM_DeleteAll: every stored log and the trend-file folder. BM_DeleteMonth: one month folder of 1,000
// logs among all the others. A deletion's cost grows with what it deletes: the two sizes of
// BM_DeleteAll stay within the ratio of their logs (10, target at most 12); BM_DeleteMonth grows only
// by what is read once whatever it deletes (the tree rebuilt over the logs that stay, the folder's
// condition read over the head rows).
// Each checks, outside its timed loop, that the location holds every log its images hold, and that
// the deletion took exactly what it was asked to.
// The first run of a size imports its logs (a minute or two for 100,000); each deletion runs on a copy
// in $ZD_BENCH_DIR when set, otherwise in the temporary folder (on the disk, its files synced first).
// On a disk the files' removal is mostly the file system's own cost (milliseconds a file where freed
// blocks are discarded at once); ZD_BENCH_DIR=/dev/shm measures the program's own work. The time
// runs from the question's Yes: the password's check before it is slow by design. BM_FirstAnswerAll and
// BM_FirstAnswerMonth time the wait from Yes to the window's first answer (the same deletions), which
// must not grow with what is stored; every deletion counts its longest wait between two answers
// (longest_wait_ms), which stays under 200 ms on a disk too: a table is emptied in batches the
// progress handler runs between, and the commit, one step, is the longest left.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "bench/BenchIterations.h"
#include "bench/BenchSupport.h"
#include "core/clsInstrument.h"
#include "core/modMain.h"
#include "core/modMainDatabase.h"
#include "core/modMainSettings.h"
#include "navigator/DataControl.h"
#include "navigator/DataPage.h"
#include "navigator/frmPassword.h"
#include "platform/Database.h"
#include "platform/UiLanguage.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/KeyedList.h"
#include "platform/widgets/KeyedTree.h"
#include "records/LogBatch.h"
#include "records/clsIntervals.h"
#include "tests/download/EveryKindImage.h"

namespace {

constexpr int kLogsPerMonth = 1000;
const char* const kPassword = "Secret";

// Log k of a location: its month is k / 1000, from January 2010; in the month, its day and hour.
testimage::RawDate startOf(int k) {
    const int month = k / kLogsPerMonth, inMonth = k % kLogsPerMonth;
    return testimage::RawDate::of(2010 + month / 12, 1 + month % 12, 1 + inMonth / 48, inMonth % 48 / 2,
                                  inMonth % 2 * 30, 0);
}

QString folderOf(int month) {
    return QStringLiteral("%1/%2").arg(1 + month % 12, 2, 10, QLatin1Char('0')).arg(10 + month / 12);
}

// One instrument's memory image: logs first..first+n-1 of the location as small interval trends (four
// gases, a few samples and an event), packed in its ring as the instrument writes them. Returns how
// many it holds.
int placeLogs(testimage::MemoryImageBuilder& b, const QByteArray& serial, int first, int wanted) {
    b.fill(0x40000, 0x10000, 0xFF);
    qint32 address = 0x40000;
    int n = 0;
    for (; n < wanted; ++n) {
        testimage::IntervalLog log = everykind::intervalLog(0, 16);
        log.header.serialNo = serial;
        log.header.logNo = quint16(n);
        log.header.date = startOf(first + n);
        log.startOnNewPage = n == 0;
        log.dateTrailerAsWritten();
        testimage::MemoryImageBuilder scratch;
        if (scratch.placeIntervalLog(log, address).next > 0x4FE00) break;  // a blank page stays
        address = everykind::placeAsInstrument(b, log, address).next;
    }
    return n;
}

qint64 storedLogs(const QString& databasePath, const QString& where = QString(),
                  const platform::SqlParams& params = {}) {
    platform::Database db = platform::Database::open(databasePath);
    return db
        .query(QStringLiteral("SELECT COUNT(*) AS n FROM Log_head") +
                   (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where),
               params)
        .toInt(0, QStringLiteral("n"));
}

qint64 filesBelow(const QString& folder) {
    qint64 n = 0;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        ++n;
    }
    return n;
}

// A data location of `logs` interval trends made by the import, kept for every run of that size.
// Made in memory where the system has a memory folder (the import syncs every trend file); with
// $ZD_BENCH_ORIGINALS set, kept there under its size and taken again by later runs, so two builds
// compared delete the same location.
struct Original {
    std::optional<QTemporaryDir> made;
    QString path;
    int logs = 0;
    bool whole = false;

    explicit Original(int wanted) {
        const QString kept = qEnvironmentVariable("ZD_BENCH_ORIGINALS");
        if (!kept.isEmpty()) {
            path = kept + QStringLiteral("/%1").arg(wanted);
        } else {
            made.emplace((QFileInfo(QStringLiteral("/dev/shm")).isDir() ? QStringLiteral("/dev/shm")
                                                                        : QDir::tempPath()) +
                         QStringLiteral("/zd-delete-bench-XXXXXX"));
            path = made->path();
        }
        useLocation(path);
        if (!QFileInfo::exists(modMain::DatabasePath)) import(wanted);
        logs = wanted;
        whole = storedLogs(modMain::DatabasePath) == logs && filesBelow(modMain::DataFolder) == logs;
    }

    void import(int wanted) {
        QDir().mkpath(modMain::DataFolder);
        const QString building = modMain::DatabasePath + QStringLiteral(".new");
        QFile::remove(building);
        modMain::CreateLogDatabase(building);
        modMain::DatabasePath = building;
        const QString image = path + QStringLiteral("/ZD4410.DAT");
        for (int instrument = 0, done = 0; done < wanted; ++instrument) {
            const QByteArray serial =
                QByteArray("SN") + QByteArray::number(instrument).rightJustified(5, '0');
            testimage::MemoryImageBuilder b;
            done += placeLogs(b, serial, done, wanted - done);
            b.saveTo(image);
            auto owner = std::make_shared<clsInstrument>();
            owner->setRomNumber(4410);
            owner->setSerialNo(QString::fromLatin1(serial));
            clsIntervals read;
            read.ReadBinaryLog(image);
            records::StoreEachLog(read, owner,
                                  [](clsInterval& l, platform::Database& db) { l.StoreInto(db); });
        }
        QFile::remove(image);
        useLocation(path);
        QFile::rename(building, modMain::DatabasePath);  // whole only once every image is in
    }

    static void useLocation(const QString& path) {
        modMain::DataLocation = path;
        modMain::DataFolder = path + QStringLiteral("/Data");
        modMain::DatabasePath = path + QStringLiteral("/ZD4410.db");
    }

    // A copy of it in `to`, which becomes the program's data location.
    void copyTo(const QString& to) const {
        namespace fs = std::filesystem;
        fs::remove_all(to.toStdString());
        fs::create_directories(to.toStdString());
        fs::copy_file((path + QStringLiteral("/ZD4410.db")).toStdString(),
                      (to + QStringLiteral("/ZD4410.db")).toStdString());
        fs::copy((path + QStringLiteral("/Data")).toStdString(), (to + QStringLiteral("/Data")).toStdString(),
                 fs::copy_options::recursive);
        useLocation(to);
        // On the disk, as an import leaves its files: a file never written out is removed for nothing.
        const int fd = ::open(QFile::encodeName(to).constData(), O_RDONLY | O_DIRECTORY);
        if (fd >= 0) {
            ::syncfs(fd);
            ::close(fd);
        }
    }
};

// Where the deletions run: $ZD_BENCH_DIR, or the temporary folder.
QString workFolder() {
    const QString base =
        qEnvironmentVariableIsEmpty("ZD_BENCH_DIR") ? QDir::tempPath() : qEnvironmentVariable("ZD_BENCH_DIR");
    return base + QStringLiteral("/zd-delete-bench-XXXXXX");
}

Original& original(int logs) {
    static std::map<int, std::unique_ptr<Original>> made;
    auto& o = made[logs];
    if (!o) o = std::make_unique<Original>(logs);
    return *o;
}

// Answers the deletion's question Yes and starts the clock there: the password's check before it,
// slow by design, is not the deletion's. Counts every message box (a second one is a failure). From
// Yes on, a timer of no delay sees each moment the window answers: the first, and the longest wait
// between two of them.
class YesFromHere final : public platform::Dialogs {
public:
    YesFromHere() {
        platform::setDialogs(this);
        QObject::connect(&answering, &QTimer::timeout, [this] { answered(); });
    }
    ~YesFromHere() override { platform::setDialogs(nullptr); }
    int msgBox(const QString&, int, const QString&) override {
        ++boxes;
        clock.start();
        firstAnswerNs = -1;
        lastAnswerNs = longestWaitNs = 0;
        answering.start(0);
        return platform::vbYes;
    }
    // The deletion is over: its last stretch counts as a wait too.
    void stop() {
        answering.stop();
        longestWaitNs = std::max(longestWaitNs, clock.nsecsElapsed() - lastAnswerNs);
    }
    QString openFileName(const QString&, const QString&, const QString&, int*) override { return {}; }
    QString saveFileName(const QString&, const QString&, const QString&, int*) override { return {}; }
    bool chooseFont(QFont*) override { return false; }
    bool chooseColor(QColor*) override { return false; }

    int boxes = 0;
    QElapsedTimer clock;
    qint64 firstAnswerNs = -1, lastAnswerNs = 0, longestWaitNs = 0;

private:
    void answered() {
        const qint64 now = clock.nsecsElapsed();
        if (firstAnswerNs < 0) firstAnswerNs = now;
        longestWaitNs = std::max(longestWaitNs, now - lastAnswerNs);
        lastAnswerNs = now;
    }
    QTimer answering;
};

// The Data page with its controller, over the current data location.
struct Page {
    DataPage page;
    std::array<std::unique_ptr<QPushButton>, 6> buttons;
    bool dirty = true;
    qint32 kind = 0;
    platform::SeqNumber seqNo = 0;
    QString clicked;
    std::unique_ptr<DataControl> control;
    YesFromHere dialogs;

    Page() {
        page.resize(1200, 800);
        page.show();
        DataHost host;
        host.window = &page;
        host.page = &page;
        for (size_t i = 0; i < buttons.size(); ++i) {
            buttons[i] = std::make_unique<QPushButton>();
            host.pageButtons[i] = buttons[i].get();
        }
        host.logTreeDirty = &dirty;
        host.selectedDataType = &kind;
        host.selectedSeqNo = &seqNo;
        host.clickedKey = &clicked;
        host.modelSwitch = [] { return true; };
        host.formResize = [] {};
        control = std::make_unique<DataControl>(host);
        dirty = true;
        control->MakeLogTree();
        control->ShowLogList(QStringLiteral("0 #"));
    }

    // The delete menu on the node, the password typed, Yes; the seconds from Yes to the list shown.
    double deleteNode(const QString& key) {
        QTimer::singleShot(0, [] {
            if (auto* w = qobject_cast<frmPassword*>(QApplication::activeModalWidget())) {
                w->txtPass->setText(QString::fromLatin1(kPassword));
                w->cmdPass[0]->click();
            }
        });
        page.mnuDelete->setData(key);
        page.mnuDelete->trigger();
        const double seconds = double(dialogs.clock.nsecsElapsed()) / 1e9;
        dialogs.stop();
        return seconds;
    }
};

void stopUnless(benchmark::State& state, bool ok, const std::string& why) {
    if (!ok) state.SkipWithError(why.c_str());
}

// What an iteration's time is: the whole deletion, or the wait from Yes to the window's first answer.
enum class Timed { Whole, FirstAnswer };

// Deletes node key of a fresh copy of the location of `logs` logs in every iteration, timed from Yes;
// stops with why unless left(logs, page) holds after each of them. Counts the longest time the window
// did not answer (longest_wait_ms, the mean over the iterations).
template <typename Left>
void deleteEachTime(benchmark::State& state, int logs, const QString& key, Left left, const char* why,
                    Timed timed = Timed::Whole) {
    const Original& o = original(logs);
    if (!o.whole) return stopUnless(state, false, "the import did not store every log of its images");
    modMain::SetPassword(QString::fromLatin1(kPassword));
    QTemporaryDir work(workFolder());
    bool exact = true;
    double longestWaitMs = 0;
    for (auto _ : state) {
        o.copyTo(work.filePath(QStringLiteral("location")));
        auto page = std::make_unique<Page>();
        const double whole = page->deleteNode(key);
        const qint64 first = page->dialogs.firstAnswerNs;
        state.SetIterationTime(timed == Timed::Whole ? whole : first < 0 ? whole : double(first) / 1e9);
        longestWaitMs += double(page->dialogs.longestWaitNs) / 1e6;
        exact = exact && left(*page);
        page.reset();
    }
    state.counters["longest_wait_ms"] = benchmark::Counter(longestWaitMs, benchmark::Counter::kAvgIterations);
    stopUnless(state, exact, why);
}

bool everythingWent(Page& page) {
    return page.page.tvwLog->nodeCount() == 1 && storedLogs(modMain::DatabasePath) == 0 &&
           filesBelow(modMain::DataFolder) == 0 && page.dialogs.boxes == 1;
}

void BM_DeleteAll(benchmark::State& state) {
    const int logs = int(state.range(0));
    deleteEachTime(state, logs, QStringLiteral("0 #"), everythingWent,
                   "a deletion of everything left logs, files or a message");
    state.counters["logs"] = logs;
    state.counters["per_log"] =
        benchmark::Counter(logs, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DeleteAll)
    ->ArgName("logs")
    ->Arg(10'000)
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseManualTime()
    ->Apply(benchsupport::fixedIterations);

// The month of the location's fourth thousand logs went, and nothing else.
auto monthWent(int logs) {
    return [logs](Page& page) {
        const QString month = folderOf(3);
        return storedLogs(modMain::DatabasePath, QStringLiteral("FolderID=?"), {month}) == 0 &&
               storedLogs(modMain::DatabasePath) == logs - kLogsPerMonth &&
               filesBelow(modMain::DataFolder) == logs - kLogsPerMonth && page.dialogs.boxes == 1;
    };
}

void BM_DeleteMonth(benchmark::State& state) {
    const int logs = int(state.range(0));
    deleteEachTime(state, logs, folderOf(3) + QStringLiteral(" M"), monthWent(logs),
                   "a month's deletion took other logs or files, left some, or failed");
    state.counters["logs"] = kLogsPerMonth;
}
BENCHMARK(BM_DeleteMonth)
    ->ArgName("logs")
    ->Arg(10'000)
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseManualTime()
    ->Apply(benchsupport::fixedIterations);

// The wait from Yes to the window's first answer, for everything and for a month: it must not grow
// with what is stored (the progress window's second is counted from Yes).
void BM_FirstAnswerAll(benchmark::State& state) {
    deleteEachTime(state, int(state.range(0)), QStringLiteral("0 #"), everythingWent,
                   "a deletion of everything left logs, files or a message", Timed::FirstAnswer);
}
BENCHMARK(BM_FirstAnswerAll)
    ->ArgName("logs")
    ->Arg(10'000)
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseManualTime()
    ->Apply(benchsupport::fixedIterations);

void BM_FirstAnswerMonth(benchmark::State& state) {
    const int logs = int(state.range(0));
    deleteEachTime(state, logs, folderOf(3) + QStringLiteral(" M"), monthWent(logs),
                   "a month's deletion took other logs or files, left some, or failed", Timed::FirstAnswer);
}
BENCHMARK(BM_FirstAnswerMonth)
    ->ArgName("logs")
    ->Arg(10'000)
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseManualTime()
    ->Apply(benchsupport::fixedIterations);

}  // namespace

int main(int argc, char** argv) {
    platform::setUiLanguage(platform::UiLanguage::English);
    return benchsupport::runWidgetBenchmarks(argc, argv);
}
