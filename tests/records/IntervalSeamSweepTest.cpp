// Full interval rings around their seam, one byte changed at a time: every byte of the headers and
// trailers of the newest, second-newest, oldest and second-oldest logs (and of the overwritten log's
// trailer after the newest), on a ring whose newest log is open (stopped where its page's erased rest
// had room) and on one whose newest log stopped at its page's last byte, with the oldest header at
// three places, with and without the clock set back; every value of the newest and oldest headers'
// log numbers; and the overwritten log's trailer dated from a day before the newest log began to a
// day after. Each read is compared with what the instrument wrote (the ring writer's logs):
// - no read stops the program;
// - no log is stored with more samples than it wrote, or with another trailer's last date;
// - a read that stores other than the unchanged ring names damage (no silent change);
// - the unchanged rings name nothing, save the newest log whose end nothing tells.
//
// The whole sweep takes a few CPU-hours: it runs with ZD_SWEEP_FULL=1 (scripts/sweep). Otherwise a
// sample: every layout, log and kind of byte, the first bytes of each unit (mark, kind) and every
// 13th after, each with 00h, FFh, its lowest and highest bit flipped and a spread of the others; every
// fourth low byte of the log numbers, those about halfway round the count, and a spread.

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <array>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>

#include "core/IntervalRing.h"
#include "core/modBinaryDump.h"
#include "core/modTrendFile.h"
#include "records/Damage.h"
#include "records/LogHeader.h"
#include "records/clsIntervals.h"
#include "tests/records/RecordsTestBase.h"
#include "tests/support/image/IntervalRingWriter.h"
#include "tests/support/image/RingEdits.h"

using namespace testimage;
namespace bd = modBinaryDump;

namespace {

constexpr qint32 kRing = 0x40000, kPage = 0x100;

// Each read writes every log's trend file: in memory where the system offers it, or the sweep waits on
// the disk.
const bool kTrendFilesInMemory = [] {
    if (QFileInfo(QStringLiteral("/dev/shm")).isWritable()) qputenv("TMPDIR", "/dev/shm");
    return true;
}();

bool fullSweep() {
    return qEnvironmentVariableIntValue("ZD_SWEEP_FULL") == 1;
}

qint32 pageOf(qint32 at) {
    return at - at % kPage;
}

qint64 secondsOf(platform::OleDate date) {
    return qint64(std::llround(date * 86400.0));
}

// What a read stores of one log.
struct Print {
    std::array<int, 5> samples{};
    qint64 records = 0;
    qint64 last = 0;
    int events = 0;
    friend bool operator==(const Print&, const Print&) = default;
};

struct Read {
    std::map<qint32, Print> logs;  // by the page of the header
    QString failLine;
};

Print printOf(const clsInterval& log) {
    Print p;
    QFile f(log.TrendFilePath());
    if (f.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = f.readAll();
        f.close();
        QFile::remove(log.TrendFilePath());
        p.records = bytes.size() / modTrendFile::kRecordSize;
        for (qsizetype r = 0; r + modTrendFile::kRecordSize <= bytes.size(); r += modTrendFile::kRecordSize)
            for (int g = 0; g < 5; ++g) {
                float v = 0;
                std::memcpy(&v, bytes.constData() + r + 8 + 4 * g, 4);
                if (v != 0.0f) ++p.samples[size_t(g)];
            }
    }
    p.last = secondsOf(log.Header().Last);
    p.events = log.EventCount();
    return p;
}

// A byte-range of the ring that a case may change, and whose log's own last date it holds.
struct Span {
    qint32 from = -1, to = -1;  // [from, to)
    qint32 log = -1;            // the header of the log whose trailer this is; -1: a header
    const char* what = "";
};

struct Layout {
    std::string name;
    Ring ring;
    std::vector<Span> spans;
    Read baseline;
};

class IntervalSeamSweepTest : public RecordsDbTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        RecordsDbTest::SetUp();
        freshImage(image.image());
    }

    void place(const QByteArray& ring) {
        MemoryImageBuilder b;
        b.put(kRing, ring);
        freshImage(b.image());
        m_file = std::make_unique<QFile>(imagePath);
        ASSERT_TRUE(m_file->open(QIODevice::ReadWrite));
    }

    void putByte(qint32 address, quint8 value) {
        m_file->seek(address);
        m_file->write(reinterpret_cast<const char*>(&value), 1);
        m_file->flush();
    }

    Read read() {
        clsIntervals logs;
        Read r;
        try {
            logs.ReadBinaryLog(imagePath);
        } catch (const std::exception&) {
            // A trend file that cannot be written is the import's to name; none here.
        }
        for (const auto& [key, log] : logs) {
            const Print p = printOf(*log);
            if (log->Error()) continue;
            if (records::IsBarHole(log->Header()) && !log->TrailerValueFound()) continue;
            const qint64 at = key.section(QLatin1Char(' '), 0, 0).toLongLong();
            r.logs[pageOf(qint32(at))] = p;
        }
        r.failLine = logs.FailLine();
        return r;
    }

    // What went wrong in one read, or empty.
    std::string judge(const Layout& l, const Read& got, const Span* changed) {
        std::string out;
        for (const auto& [page, p] : got.logs) {
            const StoredInterval* truth = nullptr;
            for (const StoredInterval& log : l.ring.logs)
                if (pageOf(log.header) == page) truth = &log;
            if (!truth) {
                if (got.failLine.isEmpty()) out += "a log no header wrote stored silently; ";
                continue;
            }
            for (int g = 0; g < 5; ++g)
                if (p.samples[size_t(g)] > int(truth->samples[size_t(g)].size()))
                    out += "log at " + std::to_string(page) + " stored beyond its end; ";
            const bool ownTrailerChanged = changed && changed->log == truth->header;
            const bool headerChanged = changed && changed->log < 0 && changed->from >= truth->header &&
                                       changed->from < truth->header + 0x100;
            if (!ownTrailerChanged && !headerChanged && p.last != truth->last && p.last != kBadDateSeconds)
                out += "log at " + std::to_string(page) + " stored with another trailer's last date; ";
        }
        // A trailer's own last date changed to another is a value no reader can tell from a sound one;
        // so is a bar-hole measurement's summary value, which decides whether it is stored at all.
        bool barHole = false;
        for (const StoredInterval& log : l.ring.logs)
            barHole = barHole || (changed && log.header == changed->log && log.barHole);
        auto comparable = [&](std::map<qint32, Print> logs) {
            if (changed && changed->log >= 0) {
                const auto it = logs.find(pageOf(changed->log));
                if (it != logs.end() && barHole)
                    logs.erase(it);
                else if (it != logs.end())
                    it->second.last = 0;
            }
            return logs;
        };
        if (got.failLine.isEmpty() && comparable(got.logs) != comparable(l.baseline.logs)) {
            out += "a change stored silently:";
            const auto now = comparable(got.logs), before = comparable(l.baseline.logs);
            for (const auto& [page, p] : before)
                if (!now.count(page) || !(now.at(page) == p))
                    out += " log at " + std::to_string(page) + (now.count(page) ? " changed" : " gone");
            for (const auto& [page, p] : now)
                if (!before.count(page)) out += " log at " + std::to_string(page) + " new";
            out += "; ";
        }
        return out;
    }

    struct Tally {
        qint64 cases = 0, wrong = 0;
        std::vector<std::string> examples;
        void add(const std::string& what, const std::string& where) {
            ++cases;
            if (what.empty()) return;
            ++wrong;
            if (examples.size() < 8) examples.push_back(where + ": " + what);
        }
        void expectNone(const std::string& name) {
            EXPECT_EQ(wrong, 0) << name << ": " << wrong << " of " << cases << " cases wrong, as "
                                << (examples.empty() ? std::string() : examples.front()) << " ...";
            for (const std::string& e : examples) std::fprintf(stderr, "  %s\n", e.c_str());
            std::fprintf(stderr, "%s: %lld cases\n", name.c_str(), static_cast<long long>(cases));
        }
    };

    std::unique_ptr<QFile> m_file;
};

class IntervalSeamDatesTest : public IntervalSeamSweepTest {};

// The header and trailer ranges of a ring's logs around the seam.
std::vector<Span> spansOf(const Ring& ring) {
    const std::vector<bd::RingUnit> units = bd::DecodeRing(ImageOfRing(ring.bytes)).units;
    auto endOf = [&](qint32 at) {
        for (const bd::RingUnit& u : units)
            if (u.at == at) return u.end;
        return at;
    };
    std::vector<Span> spans;
    const size_t n = ring.logs.size();
    const std::pair<size_t, const char*> logs[] = {
        {n - 1, "newest"}, {n - 2, "second-newest"}, {0, "oldest"}, {1, "second-oldest"}};
    for (const auto& [k, name] : logs) {
        const StoredInterval& log = ring.logs[k];
        spans.push_back({log.header, endOf(log.header), -1, name});
        if (const qint32 t = TrailerAfter(ring.bytes, log.header); t >= 0)
            spans.push_back({t, endOf(t), log.header, name});
    }
    // The overwritten log's trailer: the first after the newest header, before the oldest one.
    if (const qint32 t = TrailerAfter(ring.bytes, ring.logs.back().header); t >= 0)
        spans.push_back({t, endOf(t), -2, "overwritten"});
    return spans;
}

const std::vector<Layout>& layouts() {
    static const std::vector<Layout> all = [] {
        using Stop = FullRingWish::Stop;
        std::vector<Layout> out;
        const std::pair<qint32, const char*> places[] = {
            {0x4B000, "4B000h"}, {0x4FF00, "4FF00h"}, {0x44000, "44000h"}};
        quint32 seed = 5000;
        for (Stop stop : {Stop::WithRoom, Stop::NoRoom})
            for (const auto& [place, where] : places)
                for (bool setBack : {false, true}) {
                    FullRingWish wish;
                    wish.oldestPage = std::pair{place, place};
                    wish.newestStop = stop;
                    wish.clockSetBack = setBack;
                    if (stop == Stop::WithRoom) wish.minGapPages = 1;
                    Layout l;
                    l.name = std::string(stop == Stop::WithRoom ? "open newest log"
                                                                : "newest stopped at page end") +
                             ", oldest at " + where + (setBack ? ", clock set back" : "");
                    l.ring = IntervalRingWriter(seed++).full(wish);
                    l.spans = spansOf(l.ring);
                    out.push_back(std::move(l));
                }
        return out;
    }();
    return all;
}
constexpr int kLayouts = 12;

// The values a byte gets: all in the full sweep; otherwise those that change a field's kind and a
// spread of the rest.
std::vector<int> valuesFor(quint8 original, qint32 address) {
    std::vector<int> v;
    if (fullSweep()) {
        for (int x = 0; x < 256; ++x)
            if (x != original) v.push_back(x);
        return v;
    }
    std::set<int> s{0x00, 0xFF, original ^ 0x01, original ^ 0x80};
    for (int x = int(address % 127); x < 256; x += 127) s.insert(x);
    s.erase(original);
    return {s.begin(), s.end()};
}

// The unchanged ring: nothing named on an open newest log; a newest log stopped at its page's last
// byte, whose end nothing tells, named and kept; every other log stored as written.
TEST_P(IntervalSeamSweepTest, TheUnchangedRingIsStoredAsWritten) {
    const Layout& l = layouts()[size_t(GetParam())];
    SCOPED_TRACE(l.name + ": " + l.ring.describe().toStdString());
    place(l.ring.bytes);
    const Read got = read();
    const StoredInterval& newest = l.ring.logs.back();
    const bool stopped = l.name.rfind("newest stopped", 0) == 0;
    EXPECT_EQ(got.failLine.toStdString(),
              stopped ? records::DamageLine(records::kIntervalPage, newest.header, records::kNewestEndUnknown)
                            .toStdString()
                      : std::string());
    for (const StoredInterval& log : l.ring.logs) {
        const bool kept = stopped && &log == &newest;
        ASSERT_EQ(got.logs.count(pageOf(log.header)), kept || !log.stored ? 0u : 1u)
            << log.names.toStdString();
        if (kept || !log.stored) continue;
        const Print& p = got.logs.at(pageOf(log.header));
        for (int g = 0; g < 5; ++g) EXPECT_EQ(p.samples[size_t(g)], int(log.samples[size_t(g)].size()));
        EXPECT_EQ(p.last, log.last);
    }
}

TEST_P(IntervalSeamSweepTest, EveryByteOfTheHeadersAndTrailersAroundTheSeam) {
    Layout l = layouts()[size_t(GetParam())];
    place(l.ring.bytes);
    l.baseline = read();
    Tally tally;
    for (const Span& span : l.spans)
        for (qint32 a = span.from; a < span.to; ++a) {
            if (!fullSweep() && (a - span.from) % 13 != 0 && a - span.from > 3) continue;
            const quint8 original = quint8(l.ring.bytes[a - kRing]);
            for (int value : valuesFor(original, a)) {
                putByte(a, quint8(value));
                const Read got = read();
                char where[96];
                std::snprintf(where, sizeof where, "%s %s %05Xh = %02Xh", span.what,
                              span.log == -1 ? "header" : "trailer", unsigned(a), unsigned(value));
                tally.add(judge(l, got, &span), where);
            }
            putByte(a, original);
        }
    tally.expectNone(l.name);
}

// The newest and oldest headers' log numbers on both layouts with the oldest header at 4B000h.
TEST_P(IntervalSeamSweepTest, EveryLogNumberOfTheNewestAndOldestHeaders) {
    Layout l = layouts()[size_t(GetParam())];
    if (l.name.find("4B000h") == std::string::npos || l.name.find("clock") != std::string::npos) return;
    place(l.ring.bytes);
    l.baseline = read();
    Tally tally;
    for (const StoredInterval* log : {&l.ring.logs.back(), &l.ring.logs.front()}) {
        const qint32 at = log->header + 2;
        const Span span{log->header, log->header + 4, -1, log == &l.ring.logs.back() ? "newest" : "oldest"};
        const quint8 hi = quint8(l.ring.bytes[at - kRing]), lo = quint8(l.ring.bytes[at + 1 - kRing]);
        const int original = hi << 8 | lo;
        for (int word = 0; word < 0x10000; ++word) {
            // Besides a spread: every low and high byte, and the numbers about halfway round the count.
            const int away = (word - original) & 0xFFFF;
            const bool sampled = word % 2053 == 0 || ((word >> 8) == hi && word % 4 == 0) ||
                                 (away >= 0x7F00 && away <= 0x8100 && away % 16 == 0);
            if (word == original || (!fullSweep() && !sampled)) continue;
            putByte(at, quint8(word >> 8));
            putByte(at + 1, quint8(word));
            char where[64];
            std::snprintf(where, sizeof where, "%s log number %04Xh", span.what, unsigned(word));
            tally.add(judge(l, read(), &span), where);
        }
        putByte(at, hi);
        putByte(at + 1, lo);
    }
    tally.expectNone(l.name);
}

INSTANTIATE_TEST_SUITE_P(Layouts, IntervalSeamSweepTest, ::testing::Range(0, kLayouts));

// The overwritten log's trailer as its page's last unit, the oldest header on the next page, the
// newest log stopped at its page's last byte and dated by a clock reset to about the trailer's time:
// the trailer's dates, every one shifted alike, from a day before the newest log began to a day after.
TEST_F(IntervalSeamDatesTest, TheOverwrittenTrailerDatedAroundTheNewestLog) {
    const Ring ring = IntervalRingWriter(5100).full(
        {.oldestAtPageStart = true, .minGapPages = 1, .newestStop = FullRingWish::Stop::NoRoom});
    const std::vector<Span> spans = spansOf(ring);
    const Span* tail = nullptr;
    for (const Span& s : spans)
        if (s.log == -2) tail = &s;
    ASSERT_NE(tail, nullptr);
    const StoredInterval& newest = ring.logs.back();
    QByteArray page = ring.bytes.mid(pageOf(tail->from) - kRing, kPage);
    bd::TrailerLayout layout;
    ASSERT_TRUE(bd::IntervalTrailerLayout(page, tail->from % kPage, layout));
    std::vector<int> dates{layout.last};
    for (int k = 0; k < layout.blocks; ++k)
        dates.insert(dates.end(), {layout.block(k) + 5, layout.block(k) + 13});
    const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0));
    const qint64 lastOf = secondsOf(bd::BytesToDate(page, layout.last));
    Tally tally;
    const int step = fullSweep() ? 60 : 15 * 60;
    for (int shift = -86400; shift <= 86400; shift += step) {
        QByteArray bytes = ring.bytes;
        const qint64 by = newest.start + shift - lastOf;
        for (int d : dates) {
            const platform::OleDate was = bd::BytesToDate(page, d);
            if (was == platform::kBadDate) continue;
            const QDateTime t = epoch.addSecs(secondsOf(was) + by);
            const QByteArray raw = RawDate::of(t.date().year(), t.date().month(), t.date().day(),
                                               t.time().hour(), t.time().minute(), t.time().second())
                                       .bytes();
            bytes.replace(pageOf(tail->from) - kRing + d, 6, raw);
        }
        place(bytes);
        const Read got = read();
        // Whatever the dates, the newest log's end cannot be told: named and kept, the rest stored.
        std::string wrong;
        if (got.logs.count(pageOf(newest.header))) wrong += "the newest log stored; ";
        if (got.failLine !=
            records::DamageLine(records::kIntervalPage, newest.header, records::kNewestEndUnknown))
            wrong += "named: " + got.failLine.toStdString() + "; ";
        if (got.logs.size() + 1 != ring.logs.size()) wrong += "another log not stored; ";
        tally.add(wrong, "shifted " + std::to_string(shift) + " s");
    }
    tally.expectNone("the overwritten trailer's dates");
}

// Every log of two sound full rings (the newest open, stopped where its page had room; the newest closed
// by its trailer), its trailer's dates moved alike from its last date a day before the log began to a
// day after its last sample, as a clock set while it ran leaves them: wherever the log numbers and the
// ring's structure tell the log's end (every log but an open newest, which has no trailer), the ring is
// stored as written, that log's last date as moved, and nothing is named.
TEST_F(IntervalSeamDatesTest, EveryLogsTrailerDatedFromADayBeforeItsStartToADayAfterItsEnd) {
    const std::pair<const char*, FullRingWish> rings[] = {
        {"open newest",
         {.oldestPage = std::pair{0x4B000, 0x4B000},
          .minGapPages = 1,
          .newestStop = FullRingWish::Stop::WithRoom,
          .tailGasListed = true}},
        {"newest closed by its trailer", {.oldestPage = std::pair{0x43000, 0x43100}, .minGapPages = 1}},
    };
    const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0));
    quint32 seed = 5200;
    for (const auto& [name, wish] : rings) {
        Layout l;
        l.name = name;
        l.ring = IntervalRingWriter(seed++).full(wish);
        SCOPED_TRACE(l.name + ": " + l.ring.describe().toStdString());
        place(l.ring.bytes);
        l.baseline = read();
        ASSERT_TRUE(l.baseline.failLine.isEmpty()) << l.baseline.failLine.toStdString();
        Tally tally;
        for (const StoredInterval& log : l.ring.logs) {
            const qint32 trailer = TrailerAfter(l.ring.bytes, log.header);
            if (trailer < 0 || (&log == &l.ring.logs.back() && wish.newestStop != FullRingWish::Stop::Trailer))
                continue;
            const TrailerDates dates = TrailerDatesOf(l.ring.bytes, trailer);
            const qint64 lastSample = log.start + qint64(log.records()) * log.interval;
            // Every date of the trailer moved by the same shift; its last date from a day before the
            // log's start to a day after its last sample.
            const qint64 from = log.start - 86400 - log.last, to = lastSample + 86400 - log.last;
            const qint64 step = fullSweep() ? 60 : 8 * 3600 + 17 * 60;
            for (qint64 shift = from; shift <= to; shift += step) {
                QByteArray bytes = l.ring.bytes;
                for (qint32 d : dates.all) {
                    const QDateTime t = DateAt(bytes, d);
                    if (t.date().year() >= 2000) SetDate(bytes, d, t.addSecs(shift));
                }
                place(bytes);
                const Read got = read();
                std::string wrong;
                if (!got.failLine.isEmpty()) wrong += "named: " + got.failLine.left(200).toStdString() + "; ";
                for (const StoredInterval& other : l.ring.logs) {
                    const auto it = got.logs.find(pageOf(other.header));
                    const bool want = other.stored && l.baseline.logs.count(pageOf(other.header));
                    if (!want) continue;
                    if (it == got.logs.end()) {
                        wrong += "log at " + std::to_string(other.header) + " not stored; ";
                        continue;
                    }
                    Print expected = l.baseline.logs.at(pageOf(other.header));
                    if (&other == &log && log.last != kBadDateSeconds) expected.last = log.last + shift;
                    if (!(it->second == expected)) wrong += "log at " + std::to_string(other.header) + " changed; ";
                }
                char where[96];
                std::snprintf(where, sizeof where, "log at %05Xh, its dates moved %lld s", unsigned(log.header),
                              static_cast<long long>(shift));
                tally.add(wrong, where);
            }
        }
        tally.expectNone(l.name);
    }
}

}  // namespace
