// An interval ring the instrument has written round, through the real program: the program in
// automatic mode with data removal against the simulator program on a pseudo-terminal. Whatever
// place the oldest surviving header has, whichever log runs across the ring's end, whether the newest
// log stopped without its trailer or the clock was set back before the newest logs, every log is
// stored as a complete read of the same ring stores it once the pages between the newest log's end
// and the oldest header are erased (as though the instrument had not yet written round): the same
// rows, the same trend files to the byte. No damage is named and the instrument is erased once.
// The rings come from the ring writer of the tests, not from the program's readers.
#include <iterator>
#include <memory>
#include <vector>

#include "records/LogType.h"
#include "tests/download/ProgramRunFixture.h"
#include "tests/download/TrendFiles.h"
#include "tests/support/image/IntervalRingWriter.h"

namespace {

using testimage::FullRingWish;
using testimage::IntervalRingWriter;
using testimage::Ring;

// A memory image that holds the ring and nothing else.
QByteArray imageWith(const QByteArray& ring) {
    testimage::MemoryImageBuilder b;
    b.put(0x40000, ring);
    return b.image();
}

// One automatic run of the real program against the simulator program, run beside the others: each
// spends most of its time in the program's own waits (before the erase, before the power-off).
struct SideRun {
    QString folder;
    QString imagePath;
    QProcess sim;
    QProcess program;
    QTemporaryDir runtime;
    bool started = false;
    bool done = false;
    RunResult result;
};

class FullIntervalRingProgramTest : public ProgramRunFixture {
protected:
    // The simulator on the image and the program in the folder, both started.
    static bool startRun(SideRun& run) {
        writeSettings(run.folder);
        run.sim.start(QStringLiteral(ZD_INSTRUMENT_SIM), {QStringLiteral("--baud"), QStringLiteral("0"),
                                                          QStringLiteral("--image"), run.imagePath});
        if (!run.sim.waitForStarted(5000) || !run.sim.waitForReadyRead(5000)) return false;
        const QString slave = QString::fromLocal8Bit(run.sim.readLine()).trimmed();
        QProcessEnvironment env = testsupport::programEnvironment(run.runtime.path());
        env.insert(QStringLiteral("ZD4410_PORTS"), slave);
        run.program.setProcessEnvironment(env);
        run.program.setWorkingDirectory(run.folder);
        run.program.start(QStringLiteral(ZD4410_EXE), {QStringLiteral("-4410")});
        run.started = run.program.waitForStarted(5000);
        return run.started;
    }

    // Until every program has ended by itself or reported a failed run, at most limitMs in all.
    static void finishRuns(std::vector<std::unique_ptr<SideRun>>& runs, int limitMs) {
        QElapsedTimer clock;
        clock.start();
        for (bool waiting = true; waiting && clock.elapsed() < limitMs;) {
            waiting = false;
            for (auto& run : runs) {
                if (!run->started || run->done) continue;
                run->program.waitForFinished(50);
                const QString log =
                    testsupport::fileText(QDir(run->folder).filePath(QStringLiteral("SerialLog.log")));
                run->done = run->program.state() == QProcess::NotRunning ||
                            log.contains(QLatin1String("---Automatic Mode Failed Finished---"));
                waiting = waiting || !run->done;
            }
        }
        for (auto& run : runs) {
            RunResult& r = run->result;
            r.ended = run->started && run->program.state() == QProcess::NotRunning;
            if (r.ended) {
                r.exitCode = run->program.exitStatus() == QProcess::NormalExit ? run->program.exitCode() : -1;
            } else if (run->started) {
                run->program.terminate();
                if (!run->program.waitForFinished(5000)) {
                    run->program.kill();
                    run->program.waitForFinished(5000);
                }
            }
            r.errors = QString::fromLocal8Bit(run->program.readAllStandardError());
            run->sim.closeWriteChannel();
            if (!run->sim.waitForFinished(5000)) run->sim.kill();
            r.serialLog = testsupport::fileText(QDir(run->folder).filePath(QStringLiteral("SerialLog.log")));
            r.complete = r.serialLog.contains(QLatin1String("---Automatic Mode Camplate Finished---"));
            r.failed = r.serialLog.contains(QLatin1String("---Automatic Mode Failed Finished---"));
        }
    }

    void useImage(const QByteArray& bytes) {
        image = bytes;
        sim.setImage(image);
    }

    // The names of the trend logs a database holds, sorted, in one line.
    static std::string storedNames(const QString& path) {
        platform::Database db = platform::Database::open(path);
        const platform::RecordSet rows =
            db.query(QStringLiteral("SELECT Names FROM Log_Head WHERE Types=? OR Types=?"),
                     {records::kTypeInterval, records::kTypeBarHole});
        QStringList out;
        for (int r = 0; r < rows.rowCount(); ++r) out << rows.toText(r, QStringLiteral("Names"));
        out.sort();
        return out.join(QLatin1Char(' ')).toStdString();
    }
};

TEST_F(FullIntervalRingProgramTest, EveryLogIsStoredAsTheRingWithItsGapErasedStoresItThenErasedOnce) {
    struct Case {
        const char* name;
        quint32 seed;
        FullRingWish wish;
        bool markShapes = false;      // records that read as a record mark off their grid
        bool wrappedSetBack = false;  // a wrapped ring instead, the clock set back as it went round
    };
    using Stop = FullRingWish::Stop;
    const Case cases[] = {
        {"the oldest header at a page start", 7, {std::nullopt, true, false, false, 1}},
        {"the oldest header inside its page", 8, {std::nullopt, false, false, false, 1}},
        {"the oldest header near 40000h", 9, {std::pair{0x40100, 0x40300}, std::nullopt, false, false, 1}},
        {"the oldest header near 4FFFFh, its log across the ring's end",
         10,
         {std::pair{0x4FD00, 0x4FF00}, std::nullopt, false, false, 1, true}},
        {"a bar hole across the ring's end", 11, {std::nullopt, std::nullopt, true, false, 1}},
        {"the newest log ending at 4FFFFh", 12, {std::nullopt, std::nullopt, false, true, 1}},
        {"records that read as a record mark off their grid",
         13,
         {std::nullopt, std::nullopt, false, false, 1},
         true},
        {"the newest log stopped without its trailer, the tail's record of a gas it lists",
         14,
         {.oldestAtPageStart = true, .minGapPages = 1, .newestStop = Stop::WithRoom, .tailGasListed = true}},
        {"the newest log stopped without its trailer, the tail's record of a gas it lacks",
         15,
         {.oldestAtPageStart = false,
          .minGapPages = 1,
          .newestStop = Stop::WithRoom,
          .tailGasListed = false}},
        {"the newest log stopped without its trailer, the tail across the ring's end",
         16,
         {.oldestPage = std::pair{0x40000, 0x40400},
          .newestStop = Stop::WithRoom,
          .tailCrossesRingEnd = true}},
        {"the clock set back before the newest logs", 17, {.clockSetBack = true}},
        {"a wrapped ring, the clock set back before the newest logs", 18, {}, false, true},
    };
    const int count = int(std::size(cases));
    std::vector<Ring> rings;
    std::vector<std::unique_ptr<SideRun>> runs;
    for (int n = 0; n < count; ++n) {
        testimage::RingWriterOptions options;
        options.markShapes = cases[n].markShapes;
        options.clockSetBack = cases[n].wrappedSetBack;
        IntervalRingWriter writer(cases[n].seed, options);
        rings.push_back(cases[n].wrappedSetBack ? writer.wrapped() : writer.full(cases[n].wish));
        auto run = std::make_unique<SideRun>();
        run->folder = newFolder(QStringLiteral("program%1").arg(n));
        run->imagePath = QDir(work.path()).filePath(QStringLiteral("ring%1.dat").arg(n));
        QFile f(run->imagePath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(imageWith(rings.back().bytes)), qint64(testimage::MemoryImageBuilder::kSize));
        f.close();
        EXPECT_TRUE(startRun(*run)) << cases[n].name;
        runs.push_back(std::move(run));
    }

    // The references, read in process while the programs run.
    std::vector<std::map<QString, QStringList>> references;
    std::vector<std::map<QString, QByteArray>> referenceFiles;
    std::vector<std::string> written;
    for (int n = 0; n < count; ++n) {
        SCOPED_TRACE(std::string(cases[n].name) + ": " + rings[size_t(n)].describe().toStdString());
        QStringList names;
        for (const testimage::StoredInterval& log : rings[size_t(n)].logs)
            if (log.stored) names << log.names;
        names.sort();
        written.push_back(names.join(QLatin1Char(' ')).toStdString());
        useImage(imageWith(rings[size_t(n)].gapErased()));
        references.push_back(completeRead(QStringLiteral("complete%1").arg(n)));
        referenceFiles.push_back(trendFiles(modMain::DataFolder));
        // The reference holds every log written.
        EXPECT_EQ(storedNames(modMain::DatabasePath), written.back());
    }

    finishRuns(runs, 240000);
    for (int n = 0; n < count; ++n) {
        SCOPED_TRACE(std::string(cases[n].name) + ": " + rings[size_t(n)].describe().toStdString());
        const RunResult& r = runs[size_t(n)]->result;
        const QString folder = runs[size_t(n)]->folder;
        EXPECT_TRUE(r.ended && r.complete) << r.serialLog.right(2500).toStdString();
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_TRUE(r.errors.isEmpty()) << r.errors.toStdString();
        EXPECT_EQ(r.serialLog.count(QLatin1String("--- Data Remove Start Sequence---")), 1);
        EXPECT_FALSE(r.serialLog.contains(QLatin1String("Interval Trend ring at")))
            << r.serialLog.right(2500).toStdString();
        const QString db = QDir(folder).filePath(QStringLiteral("ZD4410.db"));
        EXPECT_EQ(storedNames(db), written[size_t(n)]);
        const auto stored = databaseContent(db);
        EXPECT_TRUE(stored == references[size_t(n)]) << difference(references[size_t(n)], stored);
        EXPECT_TRUE(trendFiles(QDir(folder).filePath(QStringLiteral("Data"))) == referenceFiles[size_t(n)]);
    }
}

}  // namespace
