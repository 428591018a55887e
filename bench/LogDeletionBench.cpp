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
// runs from the question's Yes: the password's check before it is slow by design.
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
// slow by design, is not the deletion's. Counts every message box (a second one is a failure).
class YesFromHere final : public platform::Dialogs {
public:
    YesFromHere() { platform::setDialogs(this); }
    ~YesFromHere() override { platform::setDialogs(nullptr); }
    int msgBox(const QString&, int, const QString&) override {
        ++boxes;
        clock.start();
        return platform::vbYes;
    }
    QString openFileName(const QString&, const QString&, const QString&, int*) override { return {}; }
    QString saveFileName(const QString&, const QString&, const QString&, int*) override { return {}; }
    bool chooseFont(QFont*) override { return false; }
    bool chooseColor(QColor*) override { return false; }

    int boxes = 0;
    QElapsedTimer clock;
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
        return double(dialogs.clock.nsecsElapsed()) / 1e9;
    }
};

void stopUnless(benchmark::State& state, bool ok, const std::string& why) {
    if (!ok) state.SkipWithError(why.c_str());
}

// Deletes node key of a fresh copy of the location of `logs` logs in every iteration, timed from Yes;
// stops with why unless left(logs, page) holds after each of them.
template <typename Left>
void deleteEachTime(benchmark::State& state, int logs, const QString& key, Left left, const char* why) {
    const Original& o = original(logs);
    if (!o.whole) return stopUnless(state, false, "the import did not store every log of its images");
    modMain::SetPassword(QString::fromLatin1(kPassword));
    QTemporaryDir work(workFolder());
    bool exact = true;
    for (auto _ : state) {
        o.copyTo(work.filePath(QStringLiteral("location")));
        auto page = std::make_unique<Page>();
        state.SetIterationTime(page->deleteNode(key));
        exact = exact && left(*page);
        page.reset();
    }
    stopUnless(state, exact, why);
}

void BM_DeleteAll(benchmark::State& state) {
    const int logs = int(state.range(0));
    deleteEachTime(
        state, logs, QStringLiteral("0 #"),
        [](Page& page) {
            return page.page.tvwLog->nodeCount() == 1 && storedLogs(modMain::DatabasePath) == 0 &&
                   filesBelow(modMain::DataFolder) == 0 && page.dialogs.boxes == 1;
        },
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

void BM_DeleteMonth(benchmark::State& state) {
    const int logs = int(state.range(0));
    const QString month = folderOf(3);
    deleteEachTime(
        state, logs, month + QStringLiteral(" M"),
        [&](Page& page) {
            return storedLogs(modMain::DatabasePath, QStringLiteral("FolderID=?"), {month}) == 0 &&
                   storedLogs(modMain::DatabasePath) == logs - kLogsPerMonth &&
                   filesBelow(modMain::DataFolder) == logs - kLogsPerMonth && page.dialogs.boxes == 1;
        },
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

}  // namespace

int main(int argc, char** argv) {
    platform::setUiLanguage(platform::UiLanguage::English);
    return benchsupport::runWidgetBenchmarks(argc, argv);
}
