// One bad byte inside the interval ring: the walk names the place once, stores every sound log as
// the unchanged image has it (trend file to the byte, events, last date), keeps what it read of the
// struck log, never lets one log swallow the next and invents nothing. A ring the instrument wrote
// round, with no blank page left, is no damage.

#include <QDir>
#include <QFile>

#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <vector>

#include "core/IntervalRing.h"
#include "core/modBinaryDump.h"
#include "records/clsIntervals.h"
#include "tests/download/EveryKindImage.h"
#include "tests/records/RecordsTestBase.h"

using namespace testimage;

namespace {

constexpr qint32 kRing = 0x40000, kPage = 0x100, kRingEnd = 0x50000;

struct LogSeen {
    QString names;
    QByteArray trend;
    qint32 events = 0;
    double last = 0;
    bool operator==(const LogSeen&) const = default;
};

struct Walked {
    bool ok = false;
    QStringList keys;
    std::map<QString, LogSeen> logs;
    std::set<QString> struck;  // the logs marked not to be stored
    QString failLine;
};

// A log is keyed with the page its header lies in (the walk's first read with its start).
QString key(qint32 address) {
    return QString::number(address - address % 0x100) + " L";
}

QString hex(qint32 address) {
    return QString::number(address, 16).toUpper();
}

QString line(qint32 address, const char* what) {
    return "Interval Trend ring at " + hex(address) + "h: " + what;
}

IntervalLog barHole(int n, int samples = 60) {
    IntervalLog log = everykind::intervalLog(n, samples);
    log.header = LogHeader::withFourGases(0x42);
    log.header.serialNo = "SN-BH";
    log.header.date = RawDate::of(2024, 7, 1 + n, 9, 0, 0);
    for (TrailerGas& g : log.trailer->gases) g.tag = 0x60;
    return log;
}

// Logs one after the other, each header right after the trailer before it (as in a ring the
// instrument has been writing for a while), the third a bar-hole measurement.
std::vector<IntervalLog> sharingPages(int count, int barSamples = 60) {
    std::vector<IntervalLog> logs;
    for (int n = 0; n < count; ++n) {
        logs.push_back(n == 2 ? barHole(n, barSamples) : everykind::intervalLog(n, 60));
        logs.back().startOnNewPage = n == 0;
    }
    return logs;
}

// The page that holds an address.
qint32 pageOf(qint32 address) {
    return address - address % kPage;
}

class DamagedIntervalRingTest : public RecordsDbTest {
protected:
    Walked walk(const QByteArray& bytes) {
        freshImage(bytes);
        clsIntervals logs;
        Walked w;
        w.ok = logs.ReadBinaryLog(imagePath);
        for (const auto& [k, log] : logs) {
            w.keys << k;
            QFile trend(log->TrendFilePath());
            w.logs[k] = {log->Header().Names,
                         trend.open(QIODevice::ReadOnly) ? trend.readAll() : QByteArray(), log->EventCount(),
                         log->Header().Last};
            if (log->Error()) w.struck.insert(k);
        }
        w.failLine = logs.FailLine();
        return w;
    }

    struct Case {
        const char* name;
        std::function<void(MemoryImageBuilder&)> damage;
        QStringList keys;  // the logs the walk makes: every sound one, and the struck one when kept
        QString struck;    // the struck log's key, its content not compared; empty: none
        QString failLine;
        QStringList alsoStruck = {};  // more struck logs
    };

    // Each case on its own copy of the sound image: the sound logs as the sound image gives them.
    void runCases(const QByteArray& sound, const std::vector<Case>& cases) {
        const Walked reference = walk(sound);
        ASSERT_EQ(reference.failLine, QString());
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            MemoryImageBuilder b;
            b.image() = sound;
            c.damage(b);
            const Walked w = walk(b.image());
            EXPECT_EQ(w.keys.join(", ").toStdString(), c.keys.join(", ").toStdString());
            EXPECT_EQ(w.failLine.toStdString(), c.failLine.toStdString());
            // Damage was named in the struck logs: none is stored.
            std::set<QString> struck(c.alsoStruck.begin(), c.alsoStruck.end());
            if (!c.struck.isEmpty()) struck.insert(c.struck);
            EXPECT_EQ(w.struck, struck);
            for (const QString& k : c.keys) {
                if (struck.count(k) || !w.logs.count(k) || !reference.logs.count(k)) continue;
                EXPECT_TRUE(w.logs.at(k) == reference.logs.at(k)) << "log " << k.toStdString();
            }
        }
    }
};

QStringList keysOf(const std::vector<IntervalPlacement>& at, std::set<int> missing = {}) {
    QStringList out;
    for (int n = 0; n < int(at.size()); ++n)
        if (!missing.count(n)) out << key(at[size_t(n)].header);
    return out;
}

// Marks and kind bytes of headers and trailers, a record's first byte, a trailer's end tag and dates.
TEST_F(DamagedIntervalRingTest, OneBadByteIsNamedOnceAndNoLogTakesAnothersRecords) {
    MemoryImageBuilder b;
    std::vector<IntervalPlacement> at;
    for (int samples = 60; samples < 120; ++samples) {
        b = MemoryImageBuilder();
        at = b.placeIntervalLogs(sharingPages(6, samples));
        if (pageOf(at[2].trailer) == pageOf(at[3].header) && at[3].header % kPage > 60) break;
    }
    const QStringList all = keysOf(at);
    const qint32 barTrailer = at[2].trailer;
    ASSERT_EQ(pageOf(barTrailer), pageOf(at[3].header)) << "the next header shares the bar hole's page";
    // A record of the bar hole inside its page, with the rest of that page in use.
    const qint32 record = barTrailer - 4 * 5;
    ASSERT_EQ(pageOf(record), pageOf(barTrailer));
    ASSERT_EQ(b.byteAt(record + 2) & 0x80, 0x80);
    const qint32 lastDate = barTrailer + 4 + 19 + 1;
    auto put = [](qint32 a, quint8 v) { return [a, v](MemoryImageBuilder& m) { m.putByte(a, v); }; };
    runCases(b.image(),
             {
                 {"the bar hole's trailer mark EE EF: read as its summary", put(barTrailer + 1, 0xEF), all,
                  key(at[2].header), line(barTrailer, records::kDamagedTrailer)},
                 {"the bar hole's trailer mark 00 EE", put(barTrailer, 0x00), all, key(at[2].header),
                  line(barTrailer, records::kDamagedTrailer)},
                 {"the bar hole's trailer kind 60h read as 70h", put(barTrailer + 4, 0x70), all,
                  key(at[2].header), line(barTrailer, records::kDamagedTrailer)},
                 {"the bar hole's trailer kind 60h read as 00h: no new log", put(barTrailer + 4, 0x00), all,
                  key(at[2].header), line(barTrailer, records::kDamagedTrailer)},
                 {"the bar hole's trailer kind 60h read as 80h, a sample's kind", put(barTrailer + 4, 0x80),
                  all, key(at[2].header), line(barTrailer, records::kDamagedTrailer)},
                 {"a record's first byte read as FFh", put(record, 0xFF), all, key(at[2].header),
                  line(record, records::kNotARecord)},
                 {"a record's kind byte read as 30h", put(record + 2, 0x30), all, key(at[2].header),
                  line(record, records::kNotARecord)},
                 {"the bar hole's trailer tag 60h read as 65h, a gas its header does not list",
                  put(barTrailer + 4, 0x65), all, key(at[2].header),
                  line(barTrailer, records::kSummaryOfUnlistedGas)},
                 {"the trailer's end tag 26h read as 27h", put(at[1].trailer + 4 + 19, 0x27), all,
                  key(at[1].header), line(at[1].trailer, records::kTrailerWithoutEnd)},
                 {"the bar hole's trailer end tag read as 27h: the header after it in its page still starts "
                  "its log",
                  put(barTrailer + 4 + 19, 0x27), all, key(at[2].header),
                  line(barTrailer, records::kTrailerWithoutEnd)},
                 {"the trailer's last date with month 13", put(lastDate + 1, 13), all, key(at[2].header),
                  line(barTrailer, records::kBadDate)},
                 {"a trailer's maximum date with minute 60", put(at[4].trailer + 4 + 5 + 4, 60), all,
                  key(at[4].header), line(at[4].trailer, records::kBadDate)},
             });
}

// A header at the start of a page the log before it filled with records, that log without a
// trailer: a changed mark or kind byte must not make the header and the next log records of it. The
// log before ends at a place the walk names: its end is in question, and it is struck too. So it is
// where the header is whole but fails its own checks (a date no calendar holds, a gas block the
// instrument never writes, an interval of 0): that header's log is struck with it.
TEST_F(DamagedIntervalRingTest, AHeaderAfterADataPageIsNeverReadAsRecords) {
    MemoryImageBuilder b;
    std::vector<IntervalLog> logs = sharingPages(5);
    logs[1].trailer.reset();
    logs[1].balanceSamples();
    logs[2].startOnNewPage = true;
    const std::vector<IntervalPlacement> at = b.placeIntervalLogs(logs);
    const qint32 h = at[2].header;
    ASSERT_EQ(h % kPage, 0);
    ASSERT_EQ(b.byteAt(h - 1), 0xFF);
    ASSERT_NE(b.byteAt(h - kPage), 0xFF);
    const qint32 month = qint32(modBinaryDump::HeaderLayoutAt(b.image(), h)->date) + 1;
    const qint32 secondTag = h + 60 + 26, unitByte = h + 60 + 1 + 10 + 2 + 2;
    const qint32 interval = h + modBinaryDump::kHeaderIntervalOffset;
    ASSERT_EQ(b.byteAt(secondTag), 0x43) << "a bar-hole measurement's";
    ASSERT_EQ(b.byteAt(unitByte) & 0x0F, 0) << "decimals of the combustible gas";
    ASSERT_EQ(b.byteAt(interval), 0) << "an interval below 256 s";
    auto put = [](qint32 a, quint8 v) { return [a, v](MemoryImageBuilder& m) { m.putByte(a, v); }; };
    const QStringList without2 = keysOf(at, {2});
    const QString open = key(at[1].header);
    runCases(
        b.image(),
        {
            {"mark EE EF", put(h + 1, 0xEF), without2, open, line(h, records::kDamagedHeader)},
            {"mark 6E EE", put(h, 0x6E), without2, open, line(h, records::kDamagedHeader)},
            {"mark FF EE", put(h, 0xFF), without2, open, line(h, records::kDamagedHeader)},
            {"kind 00h read as 01h, an event's kind", put(h + 4, 0x01), without2, open,
             line(h, records::kDamagedHeader)},
            {"kind 00h read as 80h, a sample's kind", put(h + 4, 0x80), without2, open,
             line(h, records::kDamagedHeader)},
            {"its date in month 13", put(month, 13), keysOf(at), open, line(h, records::kBadDate), {key(h)}},
            {"its second gas tag 43h read as 42h, slot 0 again",
             put(secondTag, 0x42),
             keysOf(at),
             open,
             line(secondTag, records::kGasTagListedTwice),
             {key(h)}},
            {"its first gas's decimals 5",
             put(unitByte, quint8((b.byteAt(unitByte) & 0xF0) | 5)),
             keysOf(at),
             open,
             line(unitByte, records::kDecimalsNeverWritten),
             {key(h)}},
            {"its interval of 0",
             put(interval + 1, 0x00),
             keysOf(at),
             open,
             line(interval, records::kIntervalOfZero),
             {key(h)}},
        });
}

// A ring with no blank page: one log from 40000h up to page 4FE00h, and the newest alone in the last
// page, without its trailer (its power lost) up to near the page's end. The ring wraps back to the
// oldest header at 40000h, where the newest ends: stored with what it got. Where that header fails its
// own checks (a date no calendar holds, a gas block the instrument never writes), the newest's end is
// in question: it is struck with the oldest log.
TEST_F(DamagedIntervalRingTest, ANewestLogRunningBackToABadOldestHeaderIsStruck) {
    MemoryImageBuilder b;
    for (int records = 16100;; ++records) {
        MemoryImageBuilder scratch;
        IntervalLog oldest = everykind::intervalLog(0, records);
        oldest.header.logNo = 5;
        // A summary per gas that bounds its readings, dated as written: the numbers alone place the
        // seam, and its trailer is asked whether it is the oldest log's own.
        oldest.trailer->gases.clear();
        for (int g = 0; g < 4; ++g) {
            TrailerGas t;
            t.tag = quint8(0x20 + g);
            t.avr = 103;
            t.max = 106;
            t.min = 100;
            oldest.trailer->gases.push_back(t);
        }
        oldest.dateTrailerAsWritten();
        const IntervalPlacement p = scratch.placeIntervalLog(oldest, kRing);
        if (pageOf(p.trailer) != 0x4FE00 || p.next > 0x4FF00) continue;
        b.placeIntervalLog(oldest, kRing);
        break;
    }
    IntervalLog newest = everykind::intervalLog(1, 8);
    newest.header.logNo = 6;
    newest.trailer.reset();
    const IntervalPlacement last = b.placeIntervalLog(newest, 0x4FF00);
    ASSERT_EQ(last.header, 0x4FF00);
    ASSERT_GT(last.next, 0x4FF00 + 0xC0);
    ASSERT_LE(last.next, kRingEnd);
    for (qint32 p = kRing; p < kRingEnd; p += kPage) ASSERT_FALSE(modBinaryDump::IsBlankPage(b.image(), p));
    const qint32 month = qint32(modBinaryDump::HeaderLayoutAt(b.image(), kRing)->date) + 1;
    const qint32 unitByte = kRing + 60 + 1 + 10 + 2 + 2;
    ASSERT_EQ(b.byteAt(unitByte) & 0x0F, 0) << "decimals of the combustible gas";
    auto put = [](qint32 a, quint8 v) { return [a, v](MemoryImageBuilder& m) { m.putByte(a, v); }; };
    const QStringList both{key(kRing), key(0x4FF00)};
    const Walked sound = walk(b.image());
    EXPECT_EQ(sound.keys, both);
    EXPECT_TRUE(sound.struck.empty()) << sound.failLine.toStdString();
    EXPECT_FALSE(sound.logs.at(key(0x4FF00)).trend.isEmpty());
    runCases(b.image(), {
                            {"its date in month 13",
                             put(month, 13),
                             both,
                             key(kRing),
                             line(kRing, records::kBadDate),
                             {key(0x4FF00)}},
                            {"its first gas's unit code 4",
                             put(unitByte, quint8(0x40 | (b.byteAt(unitByte) & 0x0F))),
                             both,
                             key(kRing),
                             line(unitByte, records::kUnitCodeNeverWritten),
                             {key(0x4FF00)}},
                            {"its first gas's decimals 5",
                             put(unitByte, quint8((b.byteAt(unitByte) & 0xF0) | 5)),
                             both,
                             key(kRing),
                             line(unitByte, records::kDecimalsNeverWritten),
                             {key(0x4FF00)}},
                        });
}

// A wrapped ring: the newest logs from 40000h on, a blank gap, the oldest before the ring's end.
TEST_F(DamagedIntervalRingTest, APageStartOfFourFFhInAWrappedRingIsNoGap) {
    MemoryImageBuilder b;
    std::vector<IntervalLog> logs;
    for (int n = 0; n < 15; ++n) {
        logs.push_back(everykind::intervalLog(n, 60));
        logs.back().startOnNewPage = n == 0;
    }
    const std::vector<IntervalPlacement> at = b.placeIntervalLogs(logs, 0x4F000);
    ASSERT_LT(at.back().next, 0x48000);
    ASSERT_GT(at[3].header, 0x4F000);
    ASSERT_LT(at[12].header, 0x48000);
    // A page after the wrap whose first record sits at its start.
    qint32 page = -1;
    for (qint32 p = 0x40100; p < pageOf(at.back().header) && page < 0; p += kPage)
        if (p != pageOf(at[0].header) && b.byteAt(p) != 0xEE && b.byteAt(p + 2) >= 0x80) page = p;
    ASSERT_GT(page, 0);
    qint32 struck = 0;
    for (const IntervalPlacement& p : at)
        if (p.header < page && p.header >= kRing && p.header > struck) struck = p.header;
    ASSERT_GT(struck, 0);
    // The walk starts at the oldest whole header: the one after it, read from inside its page.
    QStringList withoutOldest = keysOf(at, {0});
    withoutOldest[0] = QString::number(at[1].header) + " L";
    runCases(b.image(), {
                            {"the oldest header's mark EE EF",
                             [&at](MemoryImageBuilder& m) { m.putByte(at[0].header + 1, 0xEF); },
                             withoutOldest,
                             {},
                             line(at[0].header, records::kDamagedHeader)},
                            {"the oldest header's kind 00h read as 20h, a trailer's",
                             [&at](MemoryImageBuilder& m) { m.putByte(at[0].header + 4, 0x20); },
                             withoutOldest,
                             {},
                             line(at[0].header, records::kDamagedHeader)},
                            {"four FFh at a page start",
                             [page](MemoryImageBuilder& m) { m.put(page, QByteArray(4, '\xFF')); },
                             keysOf(at), key(struck), line(page, records::kBlankStartNotBlank)},
                        });
}

// A ring with no blank page: the logs written after the newest one's end were overwritten, their
// headers among them; their rest after the newest log is no damage. The walk starts at the oldest
// surviving header (its first read at the header itself) and goes round the ring's end.
TEST_F(DamagedIntervalRingTest, AFullRingIsNoDamage) {
    std::vector<qint32> headers;  // of every log written, in order
    MemoryImageBuilder b;
    b.image() = everykind::fullIntervalRingImage(&headers);
    for (qint32 p = kRing; p < kRingEnd; p += kPage) ASSERT_FALSE(modBinaryDump::IsBlankPage(b.image(), p));
    ASSERT_GT(headers.back(), 0x42000);
    ASSERT_LT(headers.back(), 0x4C000);
    // The headers still there are those the walk reads: all of them from 40000h on.
    std::set<qint32> standing;
    for (qint32 h : headers)
        if (b.byteAt(h) == 0xEE && b.byteAt(h + 1) == 0xEE && b.byteAt(h + 4) == 0x00) standing.insert(h);
    const Walked w = walk(b.image());
    const qint32 oldest = modBinaryDump::FindIntervalTrendRange(b.image()).start;
    ASSERT_TRUE(standing.count(oldest));
    QStringList keys{QString::number(oldest) + " L"};
    for (auto it = std::next(standing.find(oldest)); it != standing.end(); ++it) keys << key(*it);
    for (auto it = standing.begin(); *it != oldest; ++it) keys << key(*it);
    EXPECT_EQ(w.failLine, QString());
    EXPECT_EQ(w.keys.join(", ").toStdString(), keys.join(", ").toStdString());
    EXPECT_GT(w.keys.size(), 30);

    // Its logs numbered one by one, a number changed away from the seam is seen.
    ASSERT_GT(std::distance(standing.find(oldest), standing.end()), 3);
    const qint32 changed = *std::next(standing.find(oldest), 3);
    b.putByte(changed + 2, 0x01);
    EXPECT_EQ(walk(b.image()).failLine, line(changed + 2, records::kLogNumberOutOfCount));
}

}  // namespace

// A field that names something names only what the instrument writes: a record's gas the header
// does not list, a header's gas tag naming a slot listed already, gas tags of both sampling modes in
// one header and an interval of 0 are named at their place, the sound logs stored as the sound image
// has them. A gas, tag or interval the instrument writes stays sound, and so does every status: one
// outside the status table is an event of -101.
TEST_F(DamagedIntervalRingTest, AFieldNamingWhatTheInstrumentNeverWritesIsNamed) {
    MemoryImageBuilder b;
    const std::vector<IntervalPlacement> at = b.placeIntervalLogs(sharingPages(6));
    const Walked reference = walk(b.image());
    ASSERT_EQ(reference.failLine, QString());
    // The first sample and the first event of log 1's data section (everykind::intervalLog).
    const qint32 sample = at[1].sections[0] + 2, event = sample + 15 * 4;
    ASSERT_EQ(pageOf(event), pageOf(sample));
    ASSERT_EQ(b.byteAt(sample + 2), 0x80);
    ASSERT_EQ(b.byteAt(event + 2), 0x03);
    const qint32 h = at[3].header;
    const qint32 firstTag = h + 60, secondTag = firstTag + 26, interval = h + 58;
    ASSERT_EQ(b.byteAt(firstTag), 0x02);
    ASSERT_EQ(b.byteAt(secondTag), 0x03);
    const qint32 barSecondTag = at[2].header + 60 + 26;  // log 2 is a bar-hole measurement
    ASSERT_EQ(b.byteAt(barSecondTag), 0x43);
    struct Case {
        const char* name;
        qint32 address;
        quint8 value;
        const char* what;  // nullptr: sound, nothing named
        qint32 place;
    };
    const Case cases[] = {
        {"a sample of gas slot 4, which the header does not list", sample + 2, 0x84,
         records::kRecordOfUnlistedGas, sample},
        {"a sample of slot 5, no gas of the header", sample + 2, 0x85, records::kRecordOfUnlistedGas, sample},
        {"a sample of slot 15, no gas", sample + 2, 0x8F, records::kRecordOfUnlistedGas, sample},
        {"an event of gas slot 4", event + 2, 0x04, records::kRecordOfUnlistedGas, event},
        {"an event of slot 9", event + 2, 0x09, records::kRecordOfUnlistedGas, event},
        {"an event of every gas", event + 2, 0x0F, nullptr, 0},
        {"an event of gas 1, listed", event + 2, 0x01, nullptr, 0},
        {"status 255", event + 3, 0xFF, nullptr, 0},
        {"status 11, between the table's ranges", event + 3, 11, nullptr, 0},
        {"status 15", event + 3, 15, nullptr, 0},
        {"status 24", event + 3, 24, nullptr, 0},
        {"status 41", event + 3, 41, nullptr, 0},
        {"status 59", event + 3, 59, nullptr, 0},
        {"status 0", event + 3, 0, nullptr, 0},
        {"status 10", event + 3, 10, nullptr, 0},
        {"status 16", event + 3, 16, nullptr, 0},
        {"status 40", event + 3, 40, nullptr, 0},
        {"status 58", event + 3, 58, nullptr, 0},
        {"the second gas tag 03h read as 02h, slot 0 again", secondTag, 0x02, records::kGasTagListedTwice,
         secondTag},
        {"the second gas tag 03h read as 23h, the same slot in another form", secondTag, 0x23, nullptr, 0},
        {"the second gas tag 03h read as 43h, a bar-hole tag among interval-trend ones", secondTag, 0x43,
         records::kSamplingModesMixed, secondTag},
        {"the first gas tag 02h read as 42h, the odd one out named", firstTag, 0x42,
         records::kSamplingModesMixed, firstTag},
        {"the first gas tag 02h read as 22h, which leaves the mode as it is", firstTag, 0x22, nullptr, 0},
        {"a bar-hole measurement's gas tag 43h read as 03h", barSecondTag, 0x03, records::kSamplingModesMixed,
         barSecondTag},
        {"a bar-hole measurement's gas tag 43h read as 23h", barSecondTag, 0x23, nullptr, 0},
        {"an interval of 0", interval + 1, 0x00, records::kIntervalOfZero, interval},
        {"an interval of 600 s", interval, 0x02, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryImageBuilder m;
        m.image() = b.image();
        if (c.address == interval)
            m.putWord(interval, c.value == 0x02 ? 600 : 0);
        else
            m.putByte(c.address, c.value);
        const Walked w = walk(m.image());
        EXPECT_EQ(w.keys, reference.keys);
        qint32 struckHeader = at[0].header;
        for (const IntervalPlacement& p : at)
            if (p.header <= c.address) struckHeader = p.header;
        const QString struck = key(struckHeader);
        if (c.what)
            EXPECT_TRUE(w.failLine.startsWith(line(c.place, c.what))) << w.failLine.toStdString();
        else
            EXPECT_EQ(w.failLine, QString());
        for (const QString& k : reference.keys)
            if (k != struck) EXPECT_TRUE(w.logs.at(k) == reference.logs.at(k)) << k.toStdString();
    }
}

// A gas block read under another gas's slot or at a scale or unit no gas has would store one gas's
// samples as another's: the log is named, listed unstored and not stored; the others are.
TEST_F(DamagedIntervalRingTest, ALogWhoseGasBlocksAreMisreadIsNotStored) {
    MemoryImageBuilder b;
    const std::vector<IntervalPlacement> at = b.placeIntervalLogs(sharingPages(6));
    const qint32 h = at[3].header, secondTag = h + 60 + 26;
    ASSERT_EQ(b.byteAt(secondTag), 0x03);
    const struct {
        const char* name;
        qint32 address;
        quint8 value;
        const char* what;
    } cases[] = {
        {"the second gas tag read as slot 0 again", secondTag, 0x02, records::kGasTagListedTwice},
        {"the second gas's decimals and unit read as FFh", secondTag + 15, 0xFF, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryImageBuilder m;
        m.image() = b.image();
        m.putByte(c.address, c.value);
        freshImage(m.image());
        clsIntervals logs;
        logs.ReadBinaryLog(imagePath);
        const QString named = line(c.address, c.what ? c.what : "");
        EXPECT_TRUE(logs.FailLine().startsWith(named)) << logs.FailLine().toStdString();
        ASSERT_EQ(logs.Unstored().size(), 1u);
        EXPECT_EQ(logs.Unstored()[0].place, h);
        for (const auto& [k, log] : logs) EXPECT_EQ(log->Error(), k == key(h)) << k.toStdString();
    }
}

// The body state (status 53 on gas 0) is written for an unlisted gas 0 when the fifth channel is
// fitted: sound, and stored on gas 0. Another status of the unlisted gas 0 is named.
TEST_F(DamagedIntervalRingTest, TheBodyStateOnAnUnlistedGasZeroIsSound) {
    IntervalLog log = everykind::intervalLog(0, 0);
    log.header.gases = {GasBlock::oxygen(), GasBlock::hydrogenSulfide(), GasBlock::carbonMonoxide()};
    for (int slot = 1; slot <= 4; ++slot) {
        if (slot == 4) log.header.gases.push_back(GasBlock::carbonMonoxide());
        log.header.gases.back().tag = quint8(0x02 + slot);
    }
    log.trailer->gases[0].tag = 0x21;  // the summary of a gas the header lists, of its readings
    log.trailer->gases[0].avr = log.trailer->gases[0].max = log.trailer->gases[0].min = 209;
    for (quint8 status : {quint8(53), quint8(52)}) {
        SCOPED_TRACE(int(status));
        log.sections = {{IntervalRecord::sample(1, 209), IntervalRecord::event(0, 5, status),
                         IntervalRecord::sample(2, 5), IntervalRecord::sample(3, 5),
                         IntervalRecord::sample(4, 5), IntervalRecord::sample(1, 209)}};
        MemoryImageBuilder m;
        const IntervalPlacement p = m.placeIntervalLog(log);
        clsIntervals logs;
        image.image() = m.image();
        saveImage();
        logs.ReadBinaryLog(imagePath);
        ASSERT_EQ(logs.Count(), 1);
        if (status == 53) {
            EXPECT_EQ(logs.FailLine(), QString());
            EXPECT_EQ(logs.Item(1)->EventCount(), 1);
            EXPECT_EQ(logs.Item(1)->GasEvent(0, 0).toFloat(), -175.0f);
        } else {
            EXPECT_EQ(logs.FailLine(), line(p.sections[0] + 2 + 4, records::kRecordOfUnlistedGas));
            EXPECT_EQ(logs.Item(1)->EventCount(), 0);
        }
    }
}
