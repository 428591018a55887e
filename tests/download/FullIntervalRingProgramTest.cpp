// An interval ring the instrument has written round, through the real program: the program in
// automatic mode with data removal against the simulator program on a pseudo-terminal. Whatever
// place the oldest surviving header has, whichever log runs across the ring's end, whether the newest
// log stopped without its trailer or the clock was set back before the newest logs, every log is
// stored as a complete read of the same ring stores it once the pages between the newest log's end
// and the oldest header are erased (as though the instrument had not yet written round): the same
// rows, the same trend files to the byte. No damage is named and the instrument is erased once.
// The rings come from the ring writer of the tests, not from the program's readers.
#include <QRegularExpression>

#include <iterator>
#include <memory>
#include <vector>

#include "core/IntervalRing.h"
#include "core/IntervalRingUnits.h"
#include "records/Damage.h"
#include "records/LogType.h"
#include "tests/download/ProgramRunFixture.h"
#include "tests/download/TrendFiles.h"
#include "tests/support/ProgramErrors.h"
#include "tests/support/image/IntervalRingWriter.h"
#include "tests/support/image/PowerLostRings.h"
#include "tests/support/image/RingEdits.h"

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
    QStringList simArgs;  // more switches of the simulator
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
        const QString slave =
            testsupport::startForFirstLine(run.sim, QStringLiteral(ZD_INSTRUMENT_SIM),
                                           QStringList{QStringLiteral("--baud"), QStringLiteral("0"),
                                                       QStringLiteral("--image"), run.imagePath} +
                                               run.simArgs);
        if (slave.isEmpty()) return false;
        QProcessEnvironment env = testsupport::programEnvironment(run.runtime.path());
        env.insert(QStringLiteral("ZD4410_PORTS"), slave);
        run.program.setProcessEnvironment(env);
        run.program.setWorkingDirectory(run.folder);
        testsupport::startTied(run.program, QStringLiteral(ZD4410_EXE), {QStringLiteral("-4410")});
        run.started = run.program.waitForStarted(testsupport::kProcessWaitMs);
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
            r.errors = testsupport::programErrors(run->program);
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

    // Each log a database holds by its name: its head row and its data and event rows, without the
    // columns that number rows, so that two downloads compare log by log.
    static std::map<QString, QStringList> logContent(const QString& path) {
        platform::Database db = platform::Database::open(path);
        auto text = [](const platform::RecordSet& rows, int r) {
            QStringList fields;
            for (const QString& c : rows.columns())
                if (c != QLatin1String("SeqNo") && c != QLatin1String("RelNo"))
                    fields << c + QLatin1Char('=') + rows.toText(r, c);
            return fields.join(QLatin1Char('|'));
        };
        std::map<QString, QStringList> out;
        const platform::RecordSet heads = db.query(QStringLiteral("SELECT * FROM Log_Head"));
        for (int h = 0; h < heads.rowCount(); ++h) {
            QStringList& content = out[heads.toText(h, QStringLiteral("Names"))];
            content << text(heads, h);
            for (const QString& table : {QStringLiteral("Interval_Data"), QStringLiteral("Interval_Event")}) {
                const platform::RecordSet rows =
                    db.query(QStringLiteral("SELECT * FROM %1 WHERE RelNo=?").arg(table),
                             {heads.toInt(h, QStringLiteral("SeqNo"))});
                QStringList texts;
                for (int r = 0; r < rows.rowCount(); ++r) texts << table + QLatin1Char(':') + text(rows, r);
                texts.sort();
                content << texts;
            }
        }
        return out;
    }
};

// What the test changes in a ring, and where (ring offsets from 40000h).
enum class Change {
    None,
    TrailerMark,             // the trailer just before the newest header: a mark byte EFh
    TrailerKind,             // that trailer's kind byte 30h
    PageEndErased,           // the last record of a page inside an older log: FF FF FF FF
    PageEndNoRecord,         // that record FF FF 80 FF
    NumbersRoundTheCount,    // the oldest header's log number such that the numbers never stop counting on
    OldestNumberPastNewest,  // the oldest header's log number 20 past the newest's
    NewestDatedBeforeTail,  // the newest header dated half an hour before the overwritten trailer's last date
    NewestDatedBeforeTailOldestMark,  // the same, and the oldest header's mark byte EFh
    // The overwritten trailer's blocks retagged to the newest's first gas and every date of it set as
    // the newest's own (a clock reset while it ran): only the samples up to it deny it.
    TailTrailerAsNewests,
    // The same, and the records before it, the overwritten log's, all of the newest's first gas.
    TailTrailerAsNewestsTailOfItsGas,
};

// The sound records of the ring from `from` up to `to` (ring offsets), each a sample of the gas slot.
void samplesOfGas(QByteArray& r, qint32 from, qint32 to, int slot) {
    namespace bd = modBinaryDump;
    for (const bd::RingUnit& u : bd::DecodeRing(testimage::ImageOfRing(r)).units)
        if (u.unit == bd::IntervalUnit::Record && u.at - 0x40000 >= from && u.at - 0x40000 < to)
            r[u.at - 0x40000 + 2] = char(0x80 | slot);
}

// The trailer the newest header follows in its page: it ends where the header begins, one summary
// block per gas of the log before. -1 where no trailer stands there.
qint32 trailerBeforeNewest(const Ring& ring) {
    if (ring.logs.size() < 2) return -1;
    const testimage::StoredInterval& before = ring.logs[ring.logs.size() - 2];
    int gases = 0;
    for (const QByteArray& name : before.gasNames) gases += name.isEmpty() ? 0 : 1;
    const qint32 header = ring.logs.back().header - 0x40000;
    const qint32 at = header - (4 + 19 * gases + 7);
    const auto byte = [&](qint32 k) { return quint8(ring.bytes[k]); };
    const auto tag = [](quint8 b) { return (b >= 0x20 && b <= 0x25) || (b >= 0x60 && b <= 0x65); };
    if (at < 0 || at / 0x100 != header / 0x100) return -1;
    if (byte(at) != 0xEE || byte(at + 1) != 0xEE || !tag(byte(at + 4))) return -1;
    return at;
}

// The last record of a page that lies inside an older log and is not its last page: such a page
// holds records and marks from offset 0 on, so its last four bytes are a record or its erased rest.
// -1 where no log spans pages enough.
qint32 pageEndInOlderLog(const Ring& ring) {
    for (size_t k = 0; k + 1 < ring.logs.size(); ++k) {
        const qint32 from = (ring.logs[k].header - 0x40000) / 0x100 * 0x100 + 0x100;
        const qint32 next = (ring.logs[k + 1].header - 0x40000) / 0x100 * 0x100;
        for (qint32 page = from; page + 0x200 <= next; page += 0x100) {
            const qint32 at = page + 252;
            if (quint8(ring.bytes[at]) != 0xFF && (quint8(ring.bytes[at + 2]) & 0x70) == 0) return at;
        }
    }
    return -1;
}

// A change of the ring's oldest header (its log number, its mark) or of its newest (its date).
QByteArray changedLog(QByteArray bytes, Change change, const Ring& ring) {
    using namespace testimage;
    QByteArray r = std::move(bytes);
    const quint16 newestNo = ring.logs.back().logNo;
    switch (change) {
        case Change::NumbersRoundTheCount:
            SetWord(r, ring.oldestHeader + 2, quint16(newestNo + 0x7FFF));
            break;
        case Change::OldestNumberPastNewest:
            SetWord(r, ring.oldestHeader + 2, quint16(newestNo + 20));
            break;
        case Change::TailTrailerAsNewests:
        case Change::TailTrailerAsNewestsTailOfItsGas: {
            const qint32 header = ring.logs.back().header;
            const qint32 tail = TrailerAfter(ring.bytes, header);
            // Only where the trailer is still there (not in a gap erased for the truth).
            if (tail < 0 || quint8(r[tail - 0x40000]) != 0xEE) break;
            const auto stamp = modBinaryDump::IntervalHeaderStampAt(ImageOfRing(r), header);
            int slot = 0;
            while (!(stamp->gases & (1u << slot))) ++slot;
            if (change == Change::TailTrailerAsNewestsTailOfItsGas)
                samplesOfGas(r, ring.newestEnd - 0x40000, tail - 0x40000, slot);
            RetagTrailerTo(r, tail, header);
            const QDateTime begun = DateAt(r, HeaderDateAt(r, header));
            const TrailerDates d = TrailerDatesOf(r, tail);
            for (qint32 at : d.all) SetDate(r, at, begun);
            SetDate(r, d.last, begun.addSecs(SamplesBetween(r, header, tail) * IntervalOf(r, header)));
            break;
        }
        case Change::NewestDatedBeforeTail:
        case Change::NewestDatedBeforeTailOldestMark: {
            // Dated from the ring as written, so the truth (the gap erased) is dated alike.
            const TrailerDates t =
                TrailerDatesOf(ring.bytes, TrailerAfter(ring.bytes, ring.logs.back().header));
            SetDate(r, HeaderDateAt(r, ring.logs.back().header), DateAt(ring.bytes, t.last).addSecs(-1800));
            if (change == Change::NewestDatedBeforeTailOldestMark)
                r[ring.oldestHeader - 0x40000 + 1] = char(0xEF);
            break;
        }
        default:
            break;
    }
    return r;
}

// A linear ring in which a log's header shares its page with the trailer of the log before, that
// trailer's end tag damaged (26h read as 27h): from the first seed on that writes such a ring.
Ring linearWithSharedPage(quint32 seed, QString* struck = nullptr) {
    using namespace testimage;
    for (;; ++seed) {
        Ring ring = IntervalRingWriter(seed).linear();
        for (size_t k = 0; k + 1 < ring.logs.size(); ++k) {
            const qint32 trailer = TrailerAfter(ring.bytes, ring.logs[k].header);
            if (trailer < 0 || trailer / 0x100 != ring.logs[k + 1].header / 0x100) continue;
            ring.bytes[TrailerDatesOf(ring.bytes, trailer).last - 1 - 0x40000] ^= 0x01;
            if (struck) *struck = ring.logs[k].names;
            return ring;
        }
    }
}

QByteArray changed(QByteArray bytes, Change change, qint32 at) {
    switch (change) {
        case Change::None:
            break;
        case Change::TrailerMark:
            bytes[at] = char(0xEF);
            break;
        case Change::TrailerKind:
            bytes[at + 4] = char(0x30);
            break;
        case Change::PageEndErased:
            bytes.replace(at, 4, QByteArray("\xFF\xFF\xFF\xFF", 4));
            break;
        case Change::PageEndNoRecord:
            bytes.replace(at, 4, QByteArray("\xFF\xFF\x80\xFF", 4));
            break;
        default:
            break;
    }
    return bytes;
}

// A clock a person set while a log ran (the log numbers and the ring's structure tell its end).
enum class Clock {
    None,
    Back5MinutesInAMiddleLog,
    On2HoursInAMiddleLog,
    ResetInAMiddleLog,
    Back5MinutesInTheNewest
};

// A full ring from the first seed on whose log in question has an interval under five minutes (so that
// its dates alone deny it), the clock set while that log ran: a middle log, or the newest.
Ring ringWithClockSet(quint32 seed, const FullRingWish& wish, Clock clock) {
    using namespace testimage;
    for (;; ++seed) {
        Ring ring = IntervalRingWriter(seed).full(wish);
        std::vector<qint32> logs;
        for (const StoredInterval& log : ring.logs) logs.push_back(log.header);
        const bool newest = clock == Clock::Back5MinutesInTheNewest;
        size_t k = newest ? logs.size() - 1 : 1;
        while (!newest && k + 1 < logs.size() && ring.logs[k].interval >= 300) ++k;
        if (ring.logs[k].interval >= 300 || (!newest && k + 1 >= logs.size())) continue;
        if (wish.newestStop != FullRingWish::Stop::Trailer) logs.pop_back();  // no trailer of its own
        const qint64 by = clock == Clock::On2HoursInAMiddleLog ? 7200
                          : clock == Clock::ResetInAMiddleLog  ? ClockResetBy(ring.bytes, logs[k])
                                                               : -300;
        SetClockWhileLogging(ring.bytes, logs, k, by);
        // A log is named after its start: the logs begun by the new clock are named by it.
        for (StoredInterval& log : ring.logs) {
            const QDateTime t = DateAt(ring.bytes, HeaderDateAt(ring.bytes, log.header));
            log.names = t.toString(QStringLiteral("'iv'ddHHmmss")) +
                        log.names.mid(log.names.indexOf(QLatin1Char('_')));
        }
        return ring;
    }
}

TEST_F(FullIntervalRingProgramTest, EveryLogIsStoredAsTheRingWithItsGapErasedStoresItThenErasedOnce) {
    struct Case {
        const char* name;
        quint32 seed;
        FullRingWish wish;
        bool markShapes = false;      // records that read as a record mark off their grid
        bool wrappedSetBack = false;  // a wrapped ring instead, the clock set back as it went round
        Clock clock = Clock::None;
    };
    using Stop = FullRingWish::Stop;
    const FullRingWish open4B000{.oldestPage = std::pair{0x4B000, 0x4B000},
                                 .minGapPages = 1,
                                 .newestStop = Stop::WithRoom,
                                 .tailGasListed = true};
    const FullRingWish open43010{.oldestPage = std::pair{0x43000, 0x43000},
                                 .oldestAtPageStart = false,
                                 .minGapPages = 1,
                                 .newestStop = Stop::WithRoom,
                                 .tailGasListed = true};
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
        {"the clock set back 5 minutes while a middle log ran, the newest open, the oldest header at 4B000h",
         19, open4B000, false, false, Clock::Back5MinutesInAMiddleLog},
        {"the clock set on 2 hours while a middle log ran, the newest open, the oldest header at 43010h", 20,
         open43010, false, false, Clock::On2HoursInAMiddleLog},
        {"the clock reset to 2000-01-01 while a middle log ran, the newest open, the oldest header at 4B000h",
         21, open4B000, false, false, Clock::ResetInAMiddleLog},
        {"the clock set back 5 minutes while the newest ran, closed by its trailer, old records after it",
         22,
         {.minGapPages = 1},
         false,
         false,
         Clock::Back5MinutesInTheNewest},
    };
    const int count = int(std::size(cases));
    std::vector<Ring> rings;
    std::vector<std::unique_ptr<SideRun>> runs;
    QString struckLog;  // the log whose trailer's end tag the linear ring's case damages
    for (int n = 0; n < count; ++n) {
        testimage::RingWriterOptions options;
        options.markShapes = cases[n].markShapes;
        options.clockSetBack = cases[n].wrappedSetBack;
        if (cases[n].clock == Clock::None) {
            IntervalRingWriter writer(cases[n].seed, options);
            rings.push_back(cases[n].wrappedSetBack ? writer.wrapped() : writer.full(cases[n].wish));
        } else {
            rings.push_back(ringWithClockSet(cases[n].seed, cases[n].wish, cases[n].clock));
        }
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

// A full ring whose seam its witnesses cannot settle alone, and a linear ring with a header behind a
// damaged trailer in its page, through the real program: the program names the damage or the log it
// cannot tell whole, holds the erase and stores nothing that the truth (the ring read with its gap
// erased) lacks, every log it stores as that read stores it. Where the newest log's end cannot be
// told, it is not stored.
TEST_F(FullIntervalRingProgramTest, WhatTheRingCannotTellIsNamedAndKeptAndNothingBeyondTheTruthIsStored) {
    using Stop = FullRingWish::Stop;
    struct Case {
        const char* name;
        quint32 seed;
        FullRingWish wish;
        Change change = Change::None;
        bool newestKept = false;  // the newest log not stored
        bool linear = false;      // a linear ring, a trailer's end tag damaged before a header in its page
    };
    const auto sharing = [](qint32 lo, qint32 hi) {
        return FullRingWish{
            .oldestPage = std::pair{lo, hi}, .newestStop = Stop::WithRoom, .newestSharesPage = true};
    };
    const auto noRoom = [](qint32 lo, qint32 hi) {
        return FullRingWish{.oldestPage = std::pair{lo, hi}, .minGapPages = 1, .newestStop = Stop::NoRoom};
    };
    // Nothing between the newest log's trailer and the oldest header: the ring's structure cannot show
    // where the newest ends.
    const FullRingWish ringEnd{
        .oldestPage = std::pair{0x40000, 0x40000}, .oldestAtPageStart = true, .newestEndsAtRingEnd = true};
    const FullRingWish tailTrailerLast{
        .oldestAtPageStart = true, .minGapPages = 1, .newestStop = Stop::NoRoom};
    const Case cases[] = {
        {"the damaged trailer mark before the newest header, the oldest header near 40000h", 31,
         sharing(0x40000, 0x40400), Change::TrailerMark},
        {"the damaged trailer mark before the newest header, the oldest header mid-ring", 32,
         sharing(0x48000, 0x4A000), Change::TrailerMark},
        {"the damaged trailer mark before the newest header, the oldest header near 4FFFFh", 33,
         sharing(0x4FC00, 0x4FF00), Change::TrailerMark},
        {"the damaged trailer kind before the newest header, the oldest header near 40000h", 34,
         sharing(0x40000, 0x40400), Change::TrailerKind},
        {"the damaged trailer kind before the newest header, the oldest header near 4FFFFh", 35,
         sharing(0x4FC00, 0x4FF00), Change::TrailerKind},
        {"the newest log stopped at its page's last byte, the oldest header near 40000h", 36,
         noRoom(0x40000, 0x40400), Change::None, true},
        {"the newest log stopped at its page's last byte, the oldest header mid-ring", 37,
         noRoom(0x48000, 0x4A000), Change::None, true},
        {"the newest log stopped at its page's last byte, the oldest header near 4FFFFh", 38,
         noRoom(0x4FC00, 0x4FF00), Change::None, true},
        {"the newest log stopped at its page's last byte, the clock set back before it",
         39,
         {.minGapPages = 1, .newestStop = Stop::NoRoom, .clockSetBack = true},
         Change::None,
         true},
        {"the newest log stopped at its page's last byte, the log it wrote over without its trailer",
         40,
         {.minGapPages = 1, .newestStop = Stop::NoRoom, .tailWithoutTrailer = true},
         Change::None,
         true},
        {"an older log's page-final record erased, the newest log ending at 4FFFFh, the oldest header at "
         "40000h",
         43, ringEnd, Change::PageEndErased},
        {"an older log's page-final record no record, the newest log ending at 4FFFFh, the oldest header "
         "at 40000h",
         44, ringEnd, Change::PageEndNoRecord},
        {"an older log's page-final record erased, the newest log ending at 4FFFFh before a tail",
         41,
         {.newestEndsAtRingEnd = true},
         Change::PageEndErased},
        {"stopped at its page's last byte, log numbers that never stop counting on", 45,
         noRoom(0x4B000, 0x4B000), Change::NumbersRoundTheCount, true},
        {"stopped at its page's last byte, the oldest log numbered past the newest", 46,
         noRoom(0x4B000, 0x4B000), Change::OldestNumberPastNewest, true},
        {"stopped at its page's last byte, the newest dated by a reset clock just before the overwritten "
         "trailer",
         47, tailTrailerLast, Change::NewestDatedBeforeTail, true},
        {"the same, the oldest header's mark damaged", 47, tailTrailerLast,
         Change::NewestDatedBeforeTailOldestMark, true},
        {"stopped at its page's last byte, the overwritten trailer retagged to the newest's gas and dated as "
         "its own by a reset clock",
         49, tailTrailerLast, Change::TailTrailerAsNewests, true},
        {"the same, the overwritten log's records all of the newest's first gas", 49, tailTrailerLast,
         Change::TailTrailerAsNewestsTailOfItsGas, true},
        {"a linear ring, a trailer's end tag damaged before the next header in its page",
         48,
         {},
         Change::None,
         false,
         true},
    };
    const int count = int(std::size(cases));
    std::vector<Ring> rings;
    std::vector<qint32> places;  // ring offset of each case's change
    std::vector<QByteArray> images;
    std::vector<std::unique_ptr<SideRun>> runs;
    QString struckLog;  // the log whose trailer's end tag the linear ring's case damages
    for (int n = 0; n < count; ++n) {
        const Case& c = cases[n];
        rings.push_back(c.linear ? linearWithSharedPage(c.seed, &struckLog)
                                 : IntervalRingWriter(c.seed).full(c.wish));
        const Ring& ring = rings.back();
        qint32 at = -1;
        if (c.change == Change::TrailerMark || c.change == Change::TrailerKind)
            at = trailerBeforeNewest(ring);
        if (c.change == Change::PageEndErased || c.change == Change::PageEndNoRecord)
            at = pageEndInOlderLog(ring);
        ASSERT_TRUE(c.change == Change::None || c.change >= Change::NumbersRoundTheCount || at >= 0)
            << c.name << ": " << ring.describe().toStdString();
        places.push_back(at);
        images.push_back(imageWith(changedLog(changed(ring.bytes, c.change, at), c.change, ring)));
        auto run = std::make_unique<SideRun>();
        run->folder = newFolder(QStringLiteral("program%1").arg(n));
        run->imagePath = QDir(work.path()).filePath(QStringLiteral("ring%1.dat").arg(n));
        QFile f(run->imagePath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(images.back()), qint64(testimage::MemoryImageBuilder::kSize));
        f.close();
        EXPECT_TRUE(startRun(*run)) << c.name;
        runs.push_back(std::move(run));
    }

    // The truths, read in process while the programs run: each ring with its gap erased and the same
    // change.
    std::vector<std::map<QString, QStringList>> references, referenceLogs;
    std::vector<std::map<QString, QByteArray>> referenceFiles;
    std::vector<QString> referenceSerialLogs;
    for (int n = 0; n < count; ++n) {
        const Ring& ring = rings[size_t(n)];
        useImage(imageWith(changedLog(changed(ring.gapErased(), cases[n].change, places[size_t(n)]),
                                      cases[n].change, ring)));
        const QString folder = QStringLiteral("complete%1").arg(n);
        references.push_back(completeRead(folder));
        referenceLogs.push_back(logContent(modMain::DatabasePath));
        referenceFiles.push_back(trendFiles(modMain::DataFolder));
        referenceSerialLogs.push_back(
            testsupport::fileText(QDir(dir.filePath(folder)).filePath(QStringLiteral("SerialLog.log"))));
    }

    finishRuns(runs, 240000);
    for (int n = 0; n < count; ++n) {
        const Case& c = cases[n];
        const Ring& ring = rings[size_t(n)];
        SCOPED_TRACE(
            std::string(c.name) + ": " + ring.describe().toStdString() +
            (places[size_t(n)] >= 0
                 ? QStringLiteral(", changed at %1h").arg(0x40000 + places[size_t(n)], 0, 16).toStdString()
                 : std::string()));
        const RunResult& r = runs[size_t(n)]->result;
        const QString folder = runs[size_t(n)]->folder;
        EXPECT_TRUE(r.errors.isEmpty()) << r.errors.toStdString();
        const QString db = QDir(folder).filePath(QStringLiteral("ZD4410.db"));
        const auto files = trendFiles(QDir(folder).filePath(QStringLiteral("Data")));
        // A damage line of the ring: one place ("at 4A000h") or a stretch ("4A000h-4A0FFh").
        const bool named =
            r.serialLog.contains(QRegularExpression(QStringLiteral("Interval Trend ring (at )?[0-9A-F]+h")));
        const qsizetype erases = r.serialLog.count(QLatin1String("--- Data Remove Start Sequence---"));
        const auto logs = logContent(db);
        // Named and kept: the erase held, every log stored as the truth stores it, nothing else.
        EXPECT_TRUE(named) << r.serialLog.right(2500).toStdString();
        EXPECT_TRUE(r.failed && !r.complete) << r.serialLog.right(2500).toStdString();
        EXPECT_EQ(erases, 0) << r.serialLog.right(2500).toStdString();
        const std::map<QString, QStringList>& truth = referenceLogs[size_t(n)];
        QStringList written;
        for (const testimage::StoredInterval& log : ring.logs)
            if (log.stored) written << log.names;
        for (const auto& [names, content] : logs) {
            SCOPED_TRACE(names.toStdString());
            EXPECT_TRUE(written.contains(names)) << "a log never written";
            ASSERT_TRUE(truth.count(names)) << "a log the truth does not hold";
            EXPECT_EQ(content, truth.at(names));
        }
        for (const auto& [path, bytes] : files) {
            SCOPED_TRACE(path.toStdString());
            ASSERT_TRUE(referenceFiles[size_t(n)].count(path)) << "a trend file the truth does not hold";
            EXPECT_TRUE(bytes == referenceFiles[size_t(n)].at(path));
        }
        if (c.newestKept) EXPECT_FALSE(logs.count(ring.logs.back().names)) << "the newest log stored";
        if (c.linear) {
            // Every log whose header is whole is stored, save the one the damaged trailer closes: damage
            // was named in it, and a sound read stores it whole.
            ASSERT_FALSE(struckLog.isEmpty());
            EXPECT_FALSE(logs.count(struckLog)) << struckLog.toStdString() << " stored";
            for (const testimage::StoredInterval& log : ring.logs)
                if (log.stored && log.names != struckLog)
                    EXPECT_TRUE(logs.count(log.names)) << log.names.toStdString() << " not stored";
        }
        if (c.change == Change::TrailerMark || c.change == Change::TrailerKind) {
            // The changed trailer named by both reads.
            const QString line = records::DamageLine(records::kIntervalPage, 0x40000 + places[size_t(n)],
                                                     records::kDamagedTrailer);
            EXPECT_TRUE(r.serialLog.contains(line)) << line.toStdString();
            EXPECT_TRUE(referenceSerialLogs[size_t(n)].contains(line)) << line.toStdString();
        }
    }
}

// A ring written round in which a middle log lost its power while logging (no trailer, the next log's
// header right after its last sample) and the next log was begun with the clock reset to 2000-01-01, or
// set back to a minute before that log's last sample: the log numbers and the ring's structure tell
// where it ended. Every log is stored as a complete read of the ring with its gap erased stores it, the
// lost log without its summary, and the instrument is erased once. The same rings with the next
// header's mark or log number changed on the line: the place is named, the erase held, nothing stored
// that the truth lacks; the sound read after it stores every log as the truth does, and erases.
TEST_F(FullIntervalRingProgramTest, ALogThatLostItsPowerBeforeAClockSetBackIsStoredAndTheInstrumentErased) {
    namespace pl = testimage::powerlost;
    const pl::Shape& round = pl::shapes()[6];
    ASSERT_EQ(std::string(round.name), "a ring written round, the newest closed");
    const pl::Clock* clocks[] = {&pl::clocks()[0], &pl::clocks()[3]};
    const pl::Witness witnesses[] = {pl::Witness::Sound, pl::Witness::Mark, pl::Witness::LogNumber};
    struct Case {
        const pl::Clock* clock;
        pl::Witness witness;
        size_t ring;
    };
    std::vector<Ring> rings;
    std::vector<Case> cases;
    std::vector<std::unique_ptr<SideRun>> runs;
    const auto start = [&](const QString& folder, const QByteArray& bytes, const QString& name) {
        auto run = std::make_unique<SideRun>();
        run->folder = folder;
        QFile::remove(QDir(folder).filePath(QStringLiteral("SerialLog.log")));
        run->imagePath = QDir(work.path()).filePath(name + QStringLiteral(".dat"));
        QFile f(run->imagePath);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        EXPECT_EQ(f.write(imageWith(bytes)), qint64(testimage::MemoryImageBuilder::kSize));
        f.close();
        EXPECT_TRUE(startRun(*run)) << name.toStdString();
        return run;
    };
    for (const pl::Clock* clock : clocks) {
        rings.push_back(pl::ringOf(round, pl::places()[1], *clock, 900 + quint32(rings.size())));
        ASSERT_GE(pl::nextHeader(rings.back()), 0) << clock->name;
        for (pl::Witness w : witnesses) {
            cases.push_back({clock, w, rings.size() - 1});
            const QString name = QStringLiteral("power%1").arg(cases.size());
            runs.push_back(start(newFolder(name), pl::changed(rings.back(), w), name));
        }
    }

    // The truths, read in process while the programs run.
    std::vector<std::map<QString, QStringList>> truths;
    std::vector<std::map<QString, QByteArray>> truthFiles;
    for (size_t k = 0; k < rings.size(); ++k) {
        const Ring& ring = rings[k];
        SCOPED_TRACE(ring.describe().toStdString());
        useImage(imageWith(ring.gapErased()));
        completeRead(QStringLiteral("truth%1").arg(k));
        truths.push_back(logContent(modMain::DatabasePath));
        truthFiles.push_back(trendFiles(modMain::DataFolder));
        QStringList written;
        for (const testimage::StoredInterval& log : ring.logs)
            if (log.stored) written << log.names;
        written.sort();
        EXPECT_EQ(storedNames(modMain::DatabasePath), written.join(QLatin1Char(' ')).toStdString());
    }

    finishRuns(runs, 240000);
    std::vector<std::unique_ptr<SideRun>> mending;
    std::vector<size_t> mended;
    for (size_t n = 0; n < cases.size(); ++n) {
        const Case& c = cases[n];
        const Ring& ring = rings[c.ring];
        SCOPED_TRACE(std::string(c.clock->name) + ", " + pl::witnessName(c.witness) + ": " +
                     ring.describe().toStdString());
        const RunResult& r = runs[n]->result;
        const QString db = QDir(runs[n]->folder).filePath(QStringLiteral("ZD4410.db"));
        EXPECT_TRUE(r.errors.isEmpty()) << r.errors.toStdString();
        const qsizetype erases = r.serialLog.count(QLatin1String("--- Data Remove Start Sequence---"));
        const auto logs = logContent(db);
        if (c.witness == pl::Witness::Sound) {
            EXPECT_TRUE(r.ended && r.complete) << r.serialLog.right(2500).toStdString();
            EXPECT_EQ(erases, 1);
            EXPECT_FALSE(r.serialLog.contains(QLatin1String("Interval Trend ring")))
                << r.serialLog.right(2500).toStdString();
            EXPECT_TRUE(logs == truths[c.ring]);
            EXPECT_TRUE(trendFiles(QDir(runs[n]->folder).filePath(QStringLiteral("Data"))) ==
                        truthFiles[c.ring]);
            // The lost log stored without its summary: no last date.
            platform::Database stored = platform::Database::open(db);
            QString lost;
            for (const testimage::StoredInterval& log : ring.logs)
                if (log.header == ring.powerLost) lost = log.names;
            const platform::RecordSet row =
                stored.query(QStringLiteral("SELECT Last FROM Log_Head WHERE Names=?"), {lost});
            EXPECT_EQ(row.rowCount(), 1) << lost.toStdString();
            if (row.rowCount() == 1) EXPECT_EQ(row.toDate(0, QStringLiteral("Last")), platform::kBadDate);
            continue;
        }
        // Named and kept: nothing stored that the truth lacks, nor otherwise than the truth stores it.
        const QString line =
            c.witness == pl::Witness::Mark
                ? records::DamageLine(records::kIntervalPage, pl::nextHeader(ring), records::kDamagedHeader)
                : records::DamageLine(records::kIntervalPage, pl::nextHeader(ring) + 2,
                                      records::kLogNumberOutOfCount);
        EXPECT_TRUE(r.serialLog.contains(line)) << line.toStdString() << "\n"
                                                << r.serialLog.right(2500).toStdString();
        EXPECT_TRUE(r.failed && !r.complete) << r.serialLog.right(2500).toStdString();
        EXPECT_EQ(erases, 0);
        EXPECT_LT(logs.size(), truths[c.ring].size());
        for (const auto& [names, content] : logs) {
            SCOPED_TRACE(names.toStdString());
            EXPECT_TRUE(truths[c.ring].count(names)) << "a log the truth does not hold";
            if (truths[c.ring].count(names)) EXPECT_EQ(content, truths[c.ring].at(names));
        }
        // The sound read of the same instrument, into the same folder.
        mending.push_back(start(runs[n]->folder, ring.bytes, QStringLiteral("mend%1").arg(n)));
        mended.push_back(n);
    }

    finishRuns(mending, 240000);
    for (size_t k = 0; k < mending.size(); ++k) {
        const Case& c = cases[mended[k]];
        SCOPED_TRACE(std::string(c.clock->name) + ", " + pl::witnessName(c.witness) + ", then sound");
        const RunResult& r = mending[k]->result;
        EXPECT_TRUE(r.ended && r.complete) << r.serialLog.right(2500).toStdString();
        EXPECT_EQ(r.serialLog.count(QLatin1String("--- Data Remove Start Sequence---")), 1);
        const QString db = QDir(mending[k]->folder).filePath(QStringLiteral("ZD4410.db"));
        EXPECT_TRUE(logContent(db) == truths[c.ring]);
        EXPECT_TRUE(trendFiles(QDir(mending[k]->folder).filePath(QStringLiteral("Data"))) ==
                    truthFiles[c.ring]);
    }
}

// The two shapes whose seam the log numbers alone place, no stop showing where the newest ends: a
// ring written round whose newest stopped at its page's last byte, and a full ring with nothing
// written over whose open newest runs to 4FFFFh. The oldest log, or the one before the newest, lost its
// power and the clock came back reset to 2000-01-01, its next header beginning a page and the oldest
// begun after the newest's last sample, so that one changed byte of a number beside the seam would make
// the lost log the newest. Through the real program, which reads those bytes twice, the lost log is
// stored without its summary, as are the other logs; only the newest, whose end cannot be told, is
// named and kept, so the erase is held.
TEST_F(FullIntervalRingProgramTest, ALogThatLostItsPowerBesideASeamOnlyTheNumbersPlaceIsStored) {
    namespace pl = testimage::powerlost;
    struct Case {
        const pl::Shape* shape;
        const pl::Place* place;
        Ring ring;
        std::unique_ptr<SideRun> run;
    };
    std::vector<Case> cases;
    const pl::Clock& reset = pl::clocks()[0];
    for (const pl::Shape& shape : pl::shapes()) {
        if (!shape.seamByNumbers || !shape.newestKept) continue;
        for (const pl::Place& place : pl::places()) {
            if (place.at != pl::At::Start && place.at != pl::At::End) continue;
            // A ring where one changed byte beside the seam could make the lost log the newest: the
            // decode meets what the instrument holds, the second read having found it so.
            Ring ring = pl::ringOf(shape, place, reset, 950 + quint32(cases.size()));
            for (quint32 seed = 960; !pl::couldBeTheNewest(shape, place, ring) && seed < 1060; ++seed)
                ring = pl::ringOf(shape, place, reset, seed);
            EXPECT_TRUE(pl::couldBeTheNewest(shape, place, ring)) << shape.name << ", " << place.name;
            const QString name = QStringLiteral("seam%1").arg(cases.size());
            auto run = std::make_unique<SideRun>();
            run->folder = newFolder(name);
            run->imagePath = QDir(work.path()).filePath(name + QStringLiteral(".dat"));
            QFile f(run->imagePath);
            EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            EXPECT_EQ(f.write(imageWith(ring.bytes)), qint64(testimage::MemoryImageBuilder::kSize));
            f.close();
            EXPECT_TRUE(startRun(*run)) << name.toStdString();
            cases.push_back({&shape, &place, std::move(ring), std::move(run)});
        }
    }
    ASSERT_EQ(cases.size(), 4u);
    std::vector<std::unique_ptr<SideRun>> runs;
    for (Case& c : cases) runs.push_back(std::move(c.run));
    finishRuns(runs, 240000);

    for (size_t n = 0; n < cases.size(); ++n) {
        const Case& c = cases[n];
        SCOPED_TRACE(std::string(c.shape->name) + ", " + c.place->name + ": " +
                     c.ring.describe().toStdString());
        const RunResult& r = runs[n]->result;
        EXPECT_TRUE(r.errors.isEmpty()) << r.errors.toStdString();
        const qint32 newest = c.ring.logs.back().header;
        const QString newestLine =
            records::DamageLine(records::kIntervalPage, newest, records::kNewestEndUnknown);
        const QString lostLine =
            records::DamageLine(records::kIntervalPage, c.ring.powerLost, records::kLogEndUntold);
        EXPECT_TRUE(r.serialLog.contains(newestLine)) << r.serialLog.right(2500).toStdString();
        EXPECT_FALSE(r.serialLog.contains(lostLine)) << r.serialLog.right(2500).toStdString();
        EXPECT_EQ(r.serialLog.count(QLatin1String("--- Data Remove Start Sequence---")), 0);
        // Every log but the newest, the lost one without its summary: no last date.
        const QString db = QDir(runs[n]->folder).filePath(QStringLiteral("ZD4410.db"));
        QStringList written;
        QString lost;
        for (const testimage::StoredInterval& log : c.ring.logs) {
            // A bar hole without its summary holds no value to store.
            if (log.header == c.ring.powerLost && log.stored) lost = log.names;
            if (log.stored && log.header != newest) written << log.names;
        }
        written.sort();
        EXPECT_EQ(storedNames(db), written.join(QLatin1Char(' ')).toStdString());
        platform::Database stored = platform::Database::open(db);
        const platform::RecordSet row =
            stored.query(QStringLiteral("SELECT Last FROM Log_Head WHERE Names=?"), {lost});
        EXPECT_EQ(row.rowCount(), lost.isEmpty() ? 0 : 1) << lost.toStdString();
        if (row.rowCount() == 1) EXPECT_EQ(row.toDate(0, QStringLiteral("Last")), platform::kBadDate);
    }
}

}  // namespace

namespace {

namespace pl = testimage::powerlost;

// One byte a reading of the ring rests on, changed on the line: where, to what, and what it witnesses.
struct LineChange {
    qint32 address;
    quint8 value;
    std::string what;
};

// The one byte in which two rings differ, as a change of the first.
std::optional<LineChange> oneByteOf(const QByteArray& sound, const QByteArray& changed, const char* what) {
    std::optional<LineChange> found;
    for (qsizetype i = 0; i < sound.size(); ++i) {
        if (sound[i] == changed[i]) continue;
        if (found) return std::nullopt;
        found = LineChange{qint32(0x40000 + i), quint8(changed[i]), what};
    }
    return found;
}

// The bytes beside a lost log and the seam that decide the reading: the next header's mark and log
// number, the seam's log numbers moved by one byte (where one byte moves them), and the lost log's
// last sample run.
std::vector<LineChange> decidingChanges(const Ring& r) {
    std::vector<LineChange> out;
    const auto add = [&](const std::optional<LineChange>& c) {
        if (c) out.push_back(*c);
    };
    add(oneByteOf(r.bytes, pl::changed(r, pl::Witness::Mark), "the next header's mark"));
    add(oneByteOf(r.bytes, pl::changed(r, pl::Witness::LogNumber), "the next header's log number"));
    for (pl::SeamMove m : {pl::SeamMove::OldestCountsOn, pl::SeamMove::NewestCountsInto})
        if (const std::optional<QByteArray> moved = pl::seamMoved(r, m))
            add(oneByteOf(r.bytes, *moved, pl::seamMoveName(m)));
    const qint32 lastRecord = pl::nextHeader(r) - 4;
    if (lastRecord >= 0x40000) {
        QByteArray raised = r.bytes;
        raised[lastRecord - 0x40000 + 3] = char(quint8(raised[lastRecord - 0x40000 + 3]) ^ 0x02);
        add(oneByteOf(r.bytes, raised, "the lost log's last record"));
    }
    return out;
}

// The ring's log numbers moved on so that they count round 65535 to 0 halfway through.
void wrapNumbers(Ring& r) {
    const quint16 shift = quint16(65536 - r.logs.size() / 2 - r.logs.front().logNo);
    for (testimage::StoredInterval& log : r.logs) {
        log.logNo = quint16(log.logNo + shift);
        testimage::SetWord(r.bytes, log.header + 2, log.logNo);
    }
}

}  // namespace

// The line, not the instrument, changed a byte the ring's reading rests on: the ring hunt's shapes, each
// with a log that lost its power at the start, in the middle, before the newest or twice in a row, the
// clock reset, set back years, days or a minute, or on at or after its last sample, numbers counting on
// or round 65535 to 0. Sound, the ring is stored at the first download as the instrument wrote it (the
// lost log without its summary; only a newest whose end no witness tells is kept). The byte changed
// once on the line: the second read names the place, nothing of the ring is stored, nothing erased;
// the next download then ends exactly as the sound one. A sample runs here; ZD_SWEEP_FULL runs them all.
TEST_F(FullIntervalRingProgramTest, ALineChangedByteIsReadAgainAndNamedAndTheNextDownloadStoresTheRing) {
    const bool all = qEnvironmentVariableIsSet("ZD_SWEEP_FULL");
    struct Case {
        const pl::Shape* shape;
        const pl::Place* place;
        const pl::Clock* clock;
        Ring ring;
        std::vector<LineChange> changes;
    };
    std::vector<Case> cases;
    const size_t shapes = pl::shapes().size();
    for (size_t i = 0; i < shapes * (all ? pl::places().size() * pl::clocks().size() * 2 : 1); ++i) {
        const size_t s = i % shapes, p = (all ? i / shapes : i) % pl::places().size(),
                     c = (all ? i / shapes / pl::places().size() : i) % pl::clocks().size();
        const bool wrap = (all ? i / shapes / pl::places().size() / pl::clocks().size() : i) % 2 == 1;
        Case k{&pl::shapes()[s],
               &pl::places()[p],
               &pl::clocks()[c],
               pl::ringOf(pl::shapes()[s], pl::places()[p], pl::clocks()[c], 9300 + quint32(i)),
               {}};
        if (wrap) wrapNumbers(k.ring);
        k.changes = decidingChanges(k.ring);
        ASSERT_FALSE(k.changes.empty()) << k.ring.describe().toStdString();
        // A sample changes one byte of each ring, a different witness each time.
        if (!all) k.changes = {k.changes[i % k.changes.size()]};
        cases.push_back(std::move(k));
    }

    const auto start = [&](const QString& folder, const Ring& ring, const std::optional<LineChange>& change) {
        auto run = std::make_unique<SideRun>();
        run->folder = folder;
        QFile::remove(QDir(folder).filePath(QStringLiteral("SerialLog.log")));
        run->imagePath = QDir(folder).filePath(QStringLiteral("instrument.dat"));
        QFile f(run->imagePath);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        EXPECT_EQ(f.write(imageWith(ring.bytes)), qint64(testimage::MemoryImageBuilder::kSize));
        f.close();
        if (change)
            run->simArgs = {QStringLiteral("--changed-byte"),
                            QStringLiteral("%1:%2").arg(change->address, 0, 16).arg(change->value, 0, 16)};
        EXPECT_TRUE(startRun(*run)) << folder.toStdString();
        return run;
    };
    const auto erasesOf = [](const RunResult& r) {
        return r.serialLog.count(QLatin1String("--- Data Remove Start Sequence---"));
    };
    const QString readTwice = QStringLiteral("read twice, came back different at ");
    int folders = 0;
    const auto folder = [&] { return newFolder(QStringLiteral("line%1").arg(folders++)); };

    // A few rings at a time: each run spends most of its time in the program's own waits; all the
    // changes of a ring run beside its sound download.
    const size_t kAtOnce = all ? 2 : 4;
    for (size_t first = 0; first < cases.size(); first += kAtOnce) {
        const size_t last = std::min(cases.size(), first + kAtOnce);
        // The sound download, and each change once, side by side.
        std::vector<std::unique_ptr<SideRun>> runs;
        std::vector<std::pair<size_t, const LineChange*>> of;
        for (size_t n = first; n < last; ++n) {
            runs.push_back(start(folder(), cases[n].ring, std::nullopt));
            of.emplace_back(n, nullptr);
            for (const LineChange& change : cases[n].changes) {
                runs.push_back(start(folder(), cases[n].ring, change));
                of.emplace_back(n, &change);
            }
        }
        finishRuns(runs, 300000);
        std::map<size_t, const SideRun*> sound;
        std::vector<std::unique_ptr<SideRun>> mending;
        std::vector<size_t> mendingOf;
        for (size_t k = 0; k < runs.size(); ++k) {
            const Case& c = cases[of[k].first];
            const RunResult& r = runs[k]->result;
            SCOPED_TRACE(std::string(c.shape->name) + ", " + c.place->name + ", " + c.clock->name + ", " +
                         (of[k].second ? of[k].second->what : std::string("sound")) + ": " +
                         c.ring.describe().toStdString());
            EXPECT_TRUE(r.errors.isEmpty()) << r.errors.toStdString();
            const QString db = QDir(runs[k]->folder).filePath(QStringLiteral("ZD4410.db"));
            if (!of[k].second) {
                sound[of[k].first] = runs[k].get();
                // Every log stored at the first download, the lost one without its summary; only a
                // newest whose end no witness tells is kept, and with it the memory.
                QStringList written;
                QString lost;
                for (const testimage::StoredInterval& log : c.ring.logs) {
                    if (log.header == c.ring.powerLost && log.stored) lost = log.names;
                    if (log.stored && !(c.shape->newestKept && &log == &c.ring.logs.back()))
                        written << log.names;
                }
                written.sort();
                EXPECT_EQ(storedNames(db), written.join(QLatin1Char(' ')).toStdString())
                    << r.serialLog.right(2500).toStdString();
                EXPECT_EQ(erasesOf(r), c.shape->newestKept ? 0 : 1) << r.serialLog.right(2500).toStdString();
                EXPECT_FALSE(r.serialLog.contains(readTwice));
                platform::Database stored = platform::Database::open(db);
                const platform::RecordSet row =
                    stored.query(QStringLiteral("SELECT Last FROM Log_Head WHERE Names=?"), {lost});
                EXPECT_EQ(row.rowCount(), lost.isEmpty() ? 0 : 1) << lost.toStdString();
                if (row.rowCount() == 1) EXPECT_EQ(row.toDate(0, QStringLiteral("Last")), platform::kBadDate);
                continue;
            }
            // Named where the line changed it, nothing of the ring stored, nothing erased.
            const QString place =
                QString::number(of[k].second->address / 512 * 512, 16).toUpper() + QLatin1Char('h');
            EXPECT_TRUE(r.serialLog.contains(readTwice + place)) << r.serialLog.right(2500).toStdString();
            EXPECT_TRUE(r.failed && !r.complete);
            EXPECT_EQ(erasesOf(r), 0);
            EXPECT_EQ(storedNames(db), "");
            mending.push_back(start(runs[k]->folder, c.ring, std::nullopt));
            mendingOf.push_back(k);
        }
        // The next download of the sound instrument into the same folder ends as the sound one did.
        finishRuns(mending, 300000);
        for (size_t m = 0; m < mending.size(); ++m) {
            const size_t k = mendingOf[m];
            const Case& c = cases[of[k].first];
            SCOPED_TRACE(std::string(c.shape->name) + ", " + c.place->name + ", " + c.clock->name + ", " +
                         of[k].second->what + ", then sound: " + c.ring.describe().toStdString());
            const RunResult& r = mending[m]->result;
            const SideRun& once = *sound.at(of[k].first);
            EXPECT_TRUE(r.errors.isEmpty()) << r.errors.toStdString();
            EXPECT_EQ(erasesOf(r), erasesOf(once.result)) << r.serialLog.right(2500).toStdString();
            EXPECT_FALSE(r.serialLog.contains(readTwice));
            EXPECT_TRUE(logContent(QDir(mending[m]->folder).filePath(QStringLiteral("ZD4410.db"))) ==
                        logContent(QDir(once.folder).filePath(QStringLiteral("ZD4410.db"))));
            EXPECT_TRUE(trendFiles(QDir(mending[m]->folder).filePath(QStringLiteral("Data"))) ==
                        trendFiles(QDir(once.folder).filePath(QStringLiteral("Data"))));
        }
    }
}
