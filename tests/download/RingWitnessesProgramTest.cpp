// What a log's own witnesses say, through the program: the download control in automatic mode with
// data removal against the simulated instrument (in process, where the information log is read), and
// the real program against the simulator program on a pseudo-terminal. Each fault with its one outcome:
// - a page in use is never read as blank on its first bytes: the oldest header's mark pair changed
//   (FF FF, 00 00, DD DD) after a blank gap, in a ring whose gap is one page, and in a full ring, is
//   named, the memory kept, every other log stored;
// - samples never run past what a log's own witnesses allow: a run raised on the line at a log's end
//   (an interval trend's, a bar-hole measurement's) is named, that log listed as not stored, the memory
//   kept, every other log stored;
// - a log without its trailer (the newest still logging, or one whose power was lost) whose run was
//   raised on the line runs one gas past the others: named, listed as not stored, the memory kept;
// - a log number changed on the line in a full ring names its own header and no sound neighbour: that
//   log is not stored, nor any log whose end the numbers then leave untold, and the memory is kept;
// - a clock set while the oldest log, or the log before the newest, ran keeps no sound log: where the
//   newest stopped at its page's last byte only the newest is kept; the others are stored as the ring
//   read with its gap erased (the truth) stores them.
// Each image is the usual memory, every log kind, with its interval ring from the test ring writer.
#include <functional>

#include "core/IntervalRing.h"
#include "core/IntervalRingUnits.h"
#include "platform/VbFormat.h"
#include "records/Damage.h"
#include "records/LogType.h"
#include "tests/download/ProgramRunFixture.h"
#include "tests/support/image/IntervalRingWriter.h"
#include "tests/support/image/RingEdits.h"

namespace {

using testimage::FullRingWish;
using testimage::IntervalRingWriter;
using testimage::Ring;
namespace bd = modBinaryDump;

constexpr long R = DownloadControl::kRed;
constexpr qint32 kRing = 0x40000;

// The usual memory with the ring in place of its interval ring.
QByteArray usualWith(const QByteArray& ring) {
    QByteArray image = everykind::image(2);
    image.replace(kRing, ring.size(), ring);
    return image;
}

QString ringLine(qint32 at, const char* what) {
    return records::DamageLine(records::kIntervalPage, at, what);
}

// The last sample record of the log at `header` before its trailer (without one, before the next header,
// a blank page or `end`) whose run is short enough to raise past the others' count, or -1.
qint32 lastShortRun(const QByteArray& ring, qint32 header, qint32 end = -1) {
    const std::vector<bd::RingUnit> units = bd::DecodeRing(testimage::ImageOfRing(ring)).units;
    const auto h =
        std::find_if(units.begin(), units.end(), [&](const bd::RingUnit& u) { return u.at == header; });
    qint32 found = -1;
    for (size_t step = 1, n = units.size(); step < n; ++step) {
        const bd::RingUnit& u = units[size_t(h - units.begin() + step) % n];
        const bool blankPage = u.unit == bd::IntervalUnit::BlankRest && u.at % 0x100 == 0;
        if (u.unit == bd::IntervalUnit::Trailer || u.unit == bd::IntervalUnit::Header || blankPage ||
            u.at == end)
            break;
        const quint8 b2 = quint8(ring[u.at - kRing + 2]), run = quint8(ring[u.at - kRing + 3]);
        if (u.unit == bd::IntervalUnit::Record && (b2 & 0x80) && run <= 253) found = u.at;
    }
    return found;
}

int gasesOf(const testimage::StoredInterval& log) {
    int gases = 0;
    for (const QByteArray& name : log.gasNames) gases += name.isEmpty() ? 0 : 1;
    return gases;
}

// A log with a trailer dated at its end, of two gases or more, whose last short run can be raised.
bool raisable(const Ring& r, const testimage::StoredInterval& log) {
    const qint32 trailer = testimage::TrailerAfter(r.bytes, log.header);
    return log.stored && gasesOf(log) >= 2 && trailer >= 0 && log.last > testimage::kBadDateSeconds &&
           lastShortRun(r.bytes, log.header) >= 0;
}

// The first ring made from a seed of `first` on (twenty at most) whose log `which` picks `fits`, with
// that log's index.
std::pair<Ring, size_t> firstRingWhere(quint32 first, const std::function<Ring(quint32)>& make,
                                       const std::function<size_t(const Ring&)>& which,
                                       const std::function<bool(const Ring&, size_t)>& fits) {
    for (quint32 seed = first; seed < first + 20; ++seed) {
        Ring ring = make(seed);
        const size_t k = which(ring);
        if (fits(ring, k)) return {ring, k};
    }
    ADD_FAILURE() << "no ring of such a log from seed " << first;
    return {};
}

class RingWitnessesProgramTest : public ProgramRunFixture {
protected:
    // The image handed to both simulators.
    void useImage(const QByteArray& bytes) {
        image = bytes;
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(image), image.size());
        sim.setImage(image);
    }

    // The interval and bar-hole logs a database holds by name: the head row and event rows, without
    // the columns that number rows.
    static std::map<QString, QStringList> trendLogs(const QString& path) {
        platform::Database db = platform::Database::open(path);
        const auto texts = [](const platform::RecordSet& rows, int r) {
            QStringList fields;
            for (const QString& c : rows.columns())
                if (c != QLatin1String("SeqNo") && c != QLatin1String("RelNo"))
                    fields << c + QLatin1Char('=') + rows.toText(r, c);
            return fields.join(QLatin1Char('|'));
        };
        std::map<QString, QStringList> out;
        const platform::RecordSet heads =
            db.query(QStringLiteral("SELECT * FROM Log_Head WHERE Types=? OR Types=?"),
                     {records::kTypeInterval, records::kTypeBarHole});
        for (int h = 0; h < heads.rowCount(); ++h) {
            QStringList& content = out[heads.toText(h, QStringLiteral("Names"))];
            content << texts(heads, h);
            const platform::RecordSet events =
                db.query(QStringLiteral("SELECT * FROM Interval_Event WHERE RelNo=?"),
                         {heads.toInt(h, QStringLiteral("SeqNo"))});
            QStringList rows;
            for (int r = 0; r < events.rowCount(); ++r) rows << texts(events, r);
            rows.sort();
            content << rows;
        }
        return out;
    }

    static std::set<QString> namesOf(const Ring& r) {
        std::set<QString> out;
        for (const testimage::StoredInterval& log : r.logs)
            if (log.stored) out.insert(log.names);
        return out;
    }
    static std::set<QString> namesIn(const std::map<QString, QStringList>& logs) {
        std::set<QString> out;
        for (const auto& [name, content] : logs) out.insert(name);
        return out;
    }

    bool holdsLine(const QString& text) const {
        for (const InfoLine& l : stepLines())
            if (l.text == text && l.colour == R) return true;
        return false;
    }
    bool holdsLineStarting(const QString& text) const {
        for (const InfoLine& l : stepLines())
            if (l.text.startsWith(text)) return true;
        return false;
    }

    // The in-process automatic download of the image: the erase held, the line named on the screen.
    // What the database then holds, by log.
    std::map<QString, QStringList> keptRun(const QString& folder, const QString& line) {
        const int erased = sim.eraseCount();
        automaticRun(folder);
        EXPECT_EQ(sim.eraseCount(), erased) << "the instrument erased";
        EXPECT_TRUE(holdsLine(line)) << line.toStdString();
        return trendLogs(modMain::DatabasePath);
    }

    // The real program on the same image: the run failed, nothing erased, the line once in its serial
    // log, the database as the in-process download left it.
    void programKeeps(const QString& name, const QString& line) {
        const auto reference = databaseContent(modMain::DatabasePath);
        const QString folder = newFolder(name);
        const RunResult r = run(folder, {}, testsupport::kProgramRunMs);
        EXPECT_TRUE(r.failed && !r.complete) << r.serialLog.right(2500).toStdString();
        EXPECT_FALSE(r.erased);
        EXPECT_TRUE(r.errors.isEmpty()) << r.errors.toStdString();
        EXPECT_EQ(r.serialLog.count(line), 1) << r.serialLog.right(2500).toStdString();
        const auto stored = databaseContent(QDir(folder).filePath(QStringLiteral("ZD4410.db")));
        EXPECT_TRUE(stored == reference) << difference(reference, stored);
    }
};

// The oldest header's mark pair changed: after a blank gap of several pages (4B100h, right after the
// gap's FFh), after a gap of one page, and in a full ring. Its page is in use: the header is named and
// the memory kept; every other log is stored.
TEST_F(RingWitnessesProgramTest, TheOldestHeadersMarkPairChangedIsNamedAndTheMemoryKept) {
    struct Case {
        const char* name;
        Ring ring;
        quint8 pair;
    };
    const Case cases[] = {
        {"a gap before 4B100h, FF FF", IntervalRingWriter(6201).gapped(0x4B100, 6), 0xFF},
        {"a gap of one page before 47000h, 00 00", IntervalRingWriter(6202).gapped(0x47000, 1), 0x00},
        {"a full ring, the oldest header at 4B100h, DD DD",
         IntervalRingWriter(6203).full(
             {.oldestPage = std::pair{0x4B100, 0x4B100}, .oldestAtPageStart = true, .minGapPages = 1}),
         0xDD},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ": " + c.ring.describe().toStdString());
        const qint32 oldest = c.ring.oldestHeader;
        ASSERT_EQ(oldest % 0x100, 0);
        QByteArray ring = c.ring.bytes;
        ring[oldest - kRing] = ring[oldest - kRing + 1] = char(c.pair);
        useImage(usualWith(ring));
        const QString line = ringLine(oldest, records::kDamagedHeader);
        const auto logs = keptRun(QStringLiteral("inprocess%1").arg(n), line);
        std::set<QString> others = namesOf(c.ring);
        others.erase(c.ring.logs.front().names);
        EXPECT_EQ(namesIn(logs), others);
        if (n == 0) programKeeps(QStringLiteral("program%1").arg(n), line);
        ++n;
    }
}

// A sample record's run at a log's end raised on the line to FFh: in a linear ring used up to its last
// page but one, and in a bar-hole measurement. Its gas runs more than one sample past the others'
// count: the log is named, listed as not stored, the memory kept; the rest is stored.
TEST_F(RingWitnessesProgramTest, ARunRaisedPastALogsEndIsNamedAndTheLogKept) {
    struct Case {
        const char* name;
        Ring ring;
        size_t log = 0;
    };
    std::vector<Case> cases;
    {
        Ring linear = IntervalRingWriter(6211).linearFilled(255);
        size_t k = linear.logs.size() - 1;
        while (k > 0 && !raisable(linear, linear.logs[k])) --k;
        cases.push_back({"an interval trend of a linear ring up to its last page but one", linear, k});
    }
    for (quint32 seed = 6212;; ++seed) {
        Ring linear = IntervalRingWriter(seed).linear();
        size_t k = 0;
        while (k < linear.logs.size() && !(linear.logs[k].barHole && raisable(linear, linear.logs[k]))) ++k;
        if (k == linear.logs.size()) continue;
        cases.push_back({"a bar-hole measurement", linear, k});
        break;
    }
    int n = 0;
    for (const Case& c : cases) {
        const testimage::StoredInterval& struck = c.ring.logs[c.log];
        SCOPED_TRACE(std::string(c.name) + ": " + c.ring.describe().toStdString() +
                     QStringLiteral(", log at %1h").arg(struck.header, 0, 16).toStdString());
        ASSERT_TRUE(raisable(c.ring, struck));
        QByteArray ring = c.ring.bytes;
        ring[lastShortRun(ring, struck.header) - kRing + 3] = char(0xFF);
        useImage(usualWith(ring));
        const QString line = ringLine(struck.header, records::kSampleCountsApart);
        const auto logs = keptRun(QStringLiteral("inprocess%1").arg(n), line);
        std::set<QString> others = namesOf(c.ring);
        others.erase(struck.names);
        EXPECT_EQ(namesIn(logs), others);
        // Listed among the logs not stored, with its place.
        EXPECT_TRUE(holdsLineStarting(
            modMain::LoadResText(5475, modMain::LoadResText(struck.barHole ? 5677 : 5624),
                                 struck.names.section(QLatin1Char('_'), -1),
                                 platform::formatDate(struck.start / 86400.0, QStringLiteral("General Date")),
                                 QString::number(struck.header, 16).toUpper(), QString())
                .trimmed()));
        if (n == 0) programKeeps(QStringLiteral("program%1").arg(n), line);
        ++n;
    }
}

// A log without its trailer, one gas's last short run raised on the line to FFh: every gas is sampled each
// interval, so one gas more than one sample ahead of the others is no instrument's. In a linear ring the
// newest still logging and the log before it, whose power was lost; with a blank gap, the newest still
// logging; in a full ring the newest stopped where its page's erased rest shows it: named, listed as
// not stored, the memory kept, the rest stored. In a full ring whose newest stopped at its page's last
// byte, its end cannot be told whatever its runs: kept and named as such, the rest stored.
TEST_F(RingWitnessesProgramTest, ARunRaisedInALogWithoutItsTrailerIsNamedAndTheLogKept) {
    struct Case {
        const char* name;
        std::function<Ring(quint32)> ring;
        std::function<size_t(const Ring&)> log;
        const char* what = records::kSampleCountsApart;
    };
    const auto open = [](quint32 seed) { return IntervalRingWriter(seed, {.newestWithoutTrailer = true}); };
    const auto newest = [](const Ring& r) { return r.logs.size() - 1; };
    const Case cases[] = {
        {"a linear ring, the newest still logging", [&](quint32 s) { return open(s).linearFilled(200); },
         newest},
        {"a linear ring, the log before the newest, its power lost",
         [&](quint32 s) { return open(s).linearFilled(200); },
         [](const Ring& r) { return r.logs.size() - 2; }},
        {"a ring with a blank gap, the newest still logging",
         [&](quint32 s) { return open(s).gapped(0x4B100, 6); }, newest},
        {"a full ring, the newest stopped where its erased rest shows it",
         [](quint32 s) {
             return IntervalRingWriter(s).full(
                 {.minGapPages = 1, .newestStop = FullRingWish::Stop::WithRoom, .tailGasListed = true});
         },
         newest},
        {"a full ring, the newest stopped at its page's last byte",
         [](quint32 s) {
             return IntervalRingWriter(s).full(
                 {.oldestPage = std::pair{0x4B000, 0x4B000}, .newestStop = FullRingWish::Stop::NoRoom});
         },
         newest, records::kNewestEndUnknown},
    };
    int n = 0;
    for (const Case& c : cases) {
        const auto [ring, k] =
            firstRingWhere(6301 + 20 * quint32(n), c.ring, c.log, [](const Ring& r, size_t k) {
                const testimage::StoredInterval& log = r.logs[k];
                return log.stored && !log.barHole && gasesOf(log) >= 2 &&
                       lastShortRun(r.bytes, log.header, r.newestEnd) >= 0;
            });
        ASSERT_FALSE(ring.logs.empty()) << c.name;
        const testimage::StoredInterval& struck = ring.logs[k];
        SCOPED_TRACE(std::string(c.name) + ": " + ring.describe().toStdString() +
                     QStringLiteral(", log at %1h").arg(struck.header, 0, 16).toStdString());
        QByteArray bytes = ring.bytes;
        bytes[lastShortRun(bytes, struck.header, ring.newestEnd) - kRing + 3] = char(0xFF);
        useImage(usualWith(bytes));
        // Listed among the logs not stored, with its place; a kept log's untold end is no damage, so its
        // line is on the screen only as that listing.
        const bool untold = c.what == records::kNewestEndUnknown;
        const QString listed =
            modMain::LoadResText(5475, modMain::LoadResText(5624), struck.names.section(QLatin1Char('_'), -1),
                                 platform::formatDate(struck.start / 86400.0, QStringLiteral("General Date")),
                                 QString::number(struck.header, 16).toUpper(),
                                 untold ? modMain::LoadResText(5477) : QString())
                .trimmed();
        const QString line = ringLine(struck.header, c.what);
        const auto logs = keptRun(QStringLiteral("inprocess%1").arg(n), untold ? listed : line);
        std::set<QString> others = namesOf(ring);
        others.erase(struck.names);
        EXPECT_EQ(namesIn(logs), others);
        EXPECT_TRUE(holdsLineStarting(listed));
        if (n == 0) programKeeps(QStringLiteral("program%1").arg(n), line);
        ++n;
    }
}

// One header's log number with its high byte changed in a full ring: the oldest, a middle one, the one
// before the newest, the newest (closed with its trailer, or stopped where its page's erased rest shows
// it). The numbers count on by one, so the header whose number breaks the count into and out of it is
// named, its log listed as not stored and the memory kept; every other log is stored, none with a
// number not its own. Where the newest stopped at its page's last byte, the oldest's changed number
// leaves the seam on either side of it: the newest is kept as ever, and the oldest, whose end that
// leaves untold, too.
TEST_F(RingWitnessesProgramTest, AChangedLogNumberNamesItsOwnHeaderAndNoSoundNeighbour) {
    const FullRingWish closed{.minGapPages = 1};
    const FullRingWish open{
        .minGapPages = 1, .newestStop = FullRingWish::Stop::WithRoom, .tailGasListed = true};
    const FullRingWish stopped{.oldestPage = std::pair{0x4B000, 0x4B000},
                               .newestStop = FullRingWish::Stop::NoRoom};
    struct Case {
        const char* name;
        FullRingWish wish;
        std::function<size_t(const Ring&)> log;
        bool newestKept = false;  // the newest's end untold: kept whatever
    };
    const auto oldest = [](const Ring&) { return size_t(0); };
    const auto newest = [](const Ring& r) { return r.logs.size() - 1; };
    const Case cases[] = {
        {"the oldest, the newest closed", closed, oldest},
        {"a middle one", closed, [](const Ring& r) { return r.logs.size() / 2; }},
        {"the one before the newest", closed, [](const Ring& r) { return r.logs.size() - 2; }},
        {"the newest, closed", closed, newest},
        {"the newest, stopped where its erased rest shows it", open, newest},
        {"the oldest, the newest stopped where its erased rest shows it", open, oldest},
        {"the oldest, the newest stopped at its page's last byte", stopped, oldest, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        // A log stored whole by a sound read, and, where the newest is kept, an oldest whose end no
        // trailer in its header's page tells.
        const auto [ring, k] = firstRingWhere(
            6401 + 20 * quint32(n), [&](quint32 seed) { return IntervalRingWriter(seed).full(c.wish); },
            c.log,
            [&](const Ring& r, size_t k) {
                return r.logs.size() >= 5 && r.logs[k].stored &&
                       (!c.newestKept || (testimage::TrailerAfter(r.bytes, r.logs[k].header) & ~0xFF) !=
                                             (r.logs[k].header & ~0xFF));
            });
        ASSERT_FALSE(ring.logs.empty()) << c.name;
        const testimage::StoredInterval& changed = ring.logs[k];
        SCOPED_TRACE(std::string(c.name) + ": " + ring.describe().toStdString() +
                     QStringLiteral(", log at %1h").arg(changed.header, 0, 16).toStdString());
        QByteArray bytes = ring.bytes;
        testimage::SetWord(bytes, changed.header + 2,
                           quint16(testimage::LogNoOf(bytes, changed.header) + 0x100));
        useImage(usualWith(bytes));
        const QString line = ringLine(changed.header + 2, records::kLogNumberOutOfCount);
        const auto logs = keptRun(QStringLiteral("inprocess%1").arg(n), line);
        std::set<QString> others = namesOf(ring);
        others.erase(changed.names);
        if (c.newestKept) others.erase(ring.logs.back().names);
        EXPECT_EQ(namesIn(logs), others);
        // No log stored under a number that is not its own.
        for (const testimage::StoredInterval& log : ring.logs)
            if (logs.count(log.names))
                EXPECT_TRUE(logs.at(log.names).front().contains(QStringLiteral("LogNo=%1|").arg(log.logNo)))
                    << logs.at(log.names).front().toStdString();
        if (n == 0) programKeeps(QStringLiteral("program%1").arg(n), line);
        ++n;
    }
}

// A full ring whose newest log stopped at its page's last byte, the oldest header at 4B100h: a clock
// set back five minutes, or reset, while the oldest log or the log before the newest ran. Only the
// newest is kept (its end cannot be told); every other log is stored as the truth stores it, and no
// log is named as one whose end the witnesses dispute.
TEST_F(RingWitnessesProgramTest, AClockSetWhileTheOldestOrTheLogBeforeTheNewestRanKeepsOnlyTheNewest) {
    const FullRingWish wish{.oldestPage = std::pair{0x4B100, 0x4B100},
                            .oldestAtPageStart = true,
                            .newestStop = FullRingWish::Stop::NoRoom};
    struct Case {
        const char* name;
        bool beforeNewest;
        bool reset;
    };
    const Case cases[] = {{"set back 5 minutes while the oldest ran", false, false},
                          {"reset while the log before the newest ran", true, true}};
    int n = 0;
    for (const Case& c : cases) {
        // A ring whose log in question has an interval under five minutes and a trailer.
        Ring ring;
        size_t k = 0;
        for (quint32 seed = 6221 + 10 * quint32(n);; ++seed) {
            ring = IntervalRingWriter(seed).full(wish);
            k = c.beforeNewest ? ring.logs.size() - 2 : 0;
            if (ring.logs.size() >= 4 && ring.logs[k].interval < 300 &&
                testimage::TrailerAfter(ring.bytes, ring.logs[k].header) >= 0)
                break;
        }
        SCOPED_TRACE(std::string(c.name) + ": " + ring.describe().toStdString());
        std::vector<qint32> trailed;
        for (size_t j = 0; j + 1 < ring.logs.size(); ++j) trailed.push_back(ring.logs[j].header);
        const auto clocked = [&](QByteArray bytes) {
            testimage::SetClockWhileLogging(bytes, trailed, k,
                                            c.reset ? testimage::ClockResetBy(bytes, trailed[k]) : -300);
            return bytes;
        };
        // The truth: the same ring with the pages after its newest log erased, read whole.
        useImage(usualWith(clocked(ring.gapErased())));
        completeRead(QStringLiteral("truth%1").arg(n));
        std::map<QString, QStringList> truth = trendLogs(modMain::DatabasePath);
        const QString newestName =
            namesIn(truth).count(ring.logs.back().names) ? ring.logs.back().names : QString();
        ASSERT_FALSE(newestName.isEmpty()) << "the truth stores the newest";
        truth.erase(newestName);

        useImage(usualWith(clocked(ring.bytes)));
        // The newest told on the screen as not stored, its end to come with the instrument's next log.
        const testimage::StoredInterval& newest = ring.logs.back();
        const QString notStored =
            modMain::LoadResText(5475, modMain::LoadResText(newest.barHole ? 5677 : 5624),
                                 newest.names.section(QLatin1Char('_'), -1),
                                 platform::formatDate(newest.start / 86400.0, QStringLiteral("General Date")),
                                 QString::number(newest.header, 16).toUpper(), modMain::LoadResText(5477))
                .trimmed();
        const QString kept = ringLine(newest.header, records::kNewestEndUnknown);
        const auto logs = keptRun(QStringLiteral("inprocess%1").arg(n), notStored);
        EXPECT_TRUE(logs == truth);
        for (const InfoLine& l : stepLines())
            EXPECT_FALSE(l.text.contains(QLatin1String(records::kLogEndUntold))) << l.text.toStdString();
        if (n == 0) programKeeps(QStringLiteral("program%1").arg(n), kept);
        ++n;
    }
}

}  // namespace
