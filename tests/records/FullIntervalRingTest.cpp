// An interval ring the instrument has written round, with no blank page left: every log whose header
// survives is stored as a read of the same logs in a ring with blank pages stores it (trend file to
// the byte, events, summary), wherever the oldest surviving header lies and whichever log crosses the
// ring's end, and no damage is named. What lies between the newest log's end and the oldest
// surviving header belongs to no log and passes without a word.

#include <QDir>
#include <QFile>

#include <map>
#include <tuple>
#include <vector>

#include "core/IntervalRing.h"
#include "core/IntervalRingUnits.h"
#include "core/modBinaryDump.h"
#include "records/Damage.h"
#include "records/clsIntervals.h"
#include "tests/download/EveryKindImage.h"
#include "tests/records/RecordsTestBase.h"

using namespace testimage;
namespace bd = modBinaryDump;

namespace {

constexpr qint32 kRing = 0x40000, kRingSize = 0x10000, kPage = 0x100;

// Log n of an instrument's sequence: one hour after log n - 1, counted on by its log number; samples
// of the four gases in turn (as many of each, one more at most), over-range words and events among
// them, and a summary that covers the readings.
IntervalLog ringLog(int n, int records, bool barHole = false) {
    IntervalLog log;
    log.header = LogHeader::withFourGases(barHole ? 0x42 : 0x02);
    log.header.serialNo = "SN-RING";
    log.header.logNo = quint16(n + 1);
    log.header.interval = 10;
    const QDateTime t = QDateTime(QDate(2024, 1, 1), QTime(0, 0)).addSecs(3600LL * n);
    log.header.date = RawDate::of(t.date().year(), t.date().month(), t.date().day(), t.time().hour(), 0, 0);
    std::vector<IntervalRecord> section;
    for (int i = 0, sample = 0; i < records; ++i) {
        if (i % 16 == 15)
            section.push_back(IntervalRecord::event(i % 4, quint16(5 + i % 7), quint8(1 + i % 4)));
        else
            section.push_back(IntervalRecord::sample(
                sample++ % 4, i % 29 == 0 ? kWordOver : quint16(100 + (i * 7) % 50), 1));
    }
    log.sections = {section};
    IntervalTrailer trailer;
    for (int g = 0; g < 1 + n % 4; ++g) {
        TrailerGas tg;
        tg.tag = quint8((barHole ? 0x60 : 0x20) + g);
        tg.avr = quint16(110 + g);
        tg.max = quint16(149);
        tg.min = quint16(100);
        tg.maxDate = tg.minDate = log.header.date;
        trailer.gases.push_back(tg);
    }
    log.trailer = trailer;
    log.dateTrailerAsWritten();
    log.startOnNewPage = n % 3 == 0;
    return log;
}

// A sequence of logs of different lengths; `variant` changes the lengths, and in an odd variant every
// header follows the trailer before it in the same page when it fits.
std::vector<IntervalLog> sequence(int count, int variant = 0, int crossingBarHole = -1) {
    std::vector<IntervalLog> logs;
    for (int n = 0; n < count; ++n) {
        logs.push_back(ringLog(n, 150 + (n * 37 + variant * 11) % 120, n == crossingBarHole));
        if (variant % 2) logs.back().startOnNewPage = n == 0;
    }
    return logs;
}

// Forward distance round the ring.
qint32 ahead(qint32 from, qint32 to) {
    return ((to - from) % kRingSize + kRingSize) % kRingSize;
}

struct Written {
    QByteArray image;
    std::vector<IntervalLog> survivors;  // oldest first
    qint32 oldest = -1;                  // the oldest surviving header
    int crossing = -1;                   // the log whose records go on past 4FFFFh at 40000h
};

// The logs written one after the other from `start` round the ring as the instrument writes them;
// the survivors are those whose header no later log reached.
Written writeRound(const std::vector<IntervalLog>& logs, qint32 start, bool place = true) {
    MemoryImageBuilder scratch;
    const std::vector<IntervalPlacement> at = scratch.placeIntervalLogs(logs, start);
    std::vector<qint64> header(logs.size());
    qint64 next = start;
    for (size_t k = 0; k < logs.size(); ++k) {
        header[k] = next + ahead(qint32(next % kRingSize), at[k].header % kRingSize);
        next = header[k] + ahead(at[k].header, at[k].next);
        if (at[k].next == kRing && at[k].header != kRing)
            next = header[k] + ahead(at[k].header, kRing + kRingSize);
    }
    const qint64 lastPageEnd = (next + kPage - 1) / kPage * kPage;
    Written w;
    for (size_t k = 0; k < logs.size(); ++k) {
        if (lastPageEnd - header[k] > kRingSize) continue;
        if (w.oldest < 0) w.oldest = at[k].header;
        w.survivors.push_back(logs[k]);
        const qint32 h = at[k].header;
        if (at[k].next <= h && at[k].next != kRing) w.crossing = int(k);
    }
    if (place) {
        MemoryImageBuilder b;
        qint32 address = start;
        for (const IntervalLog& log : logs) address = everykind::placeAsInstrument(b, log, address).next;
        w.image = b.image();
    }
    return w;
}

// What a read gives of one log.
struct Seen {
    QByteArray trend;
    std::vector<std::tuple<double, std::vector<float>>> events;
    double last = 0;
    std::vector<std::tuple<float, float, float, double, double>> summary;
    int sampling = 0;
    bool error = false;
    bool operator==(const Seen&) const = default;
};

class FullIntervalRingTest : public RecordsDbTest {
protected:
    // Reads an image; the logs by name, and the damage lines.
    std::map<QString, Seen> read(const QByteArray& bytes, QString* failLine) {
        freshImage(bytes);
        clsIntervals logs;
        logs.ReadBinaryLog(imagePath);
        std::map<QString, Seen> out;
        for (const auto& [key, log] : logs) {
            Seen s;
            QFile trend(log->TrendFilePath());
            if (trend.open(QIODevice::ReadOnly)) s.trend = trend.readAll();
            for (qint32 r = 0; r < log->EventCount(); ++r) {
                std::vector<float> codes;
                for (int g = 0; g < 5; ++g) codes.push_back(log->GasEvent(g, r).toFloat());
                s.events.emplace_back(log->EventDateTimes(r), codes);
            }
            s.last = log->Header().Last;
            for (int g = 0; g < 5; ++g) {
                const auto& gas = log->Header().Gas[size_t(g)];
                s.summary.emplace_back(gas.Avr, gas.Max, gas.Min, gas.MaxDate, gas.MinDate);
            }
            s.sampling = log->Header().Sampling;
            s.error = log->Error();
            EXPECT_FALSE(out.count(log->Header().Names)) << log->Header().Names.toStdString();
            out[log->Header().Names] = s;
        }
        *failLine = logs.FailLine();
        return out;
    }

    // The same logs in two rings with blank pages, each laid from 40000h: what a complete read of
    // logs whose ring was never written round stores.
    std::map<QString, Seen> reference(const std::vector<IntervalLog>& logs) {
        std::map<QString, Seen> out;
        const size_t half = logs.size() / 2;
        for (auto part : {std::vector<IntervalLog>(logs.begin(), logs.begin() + qsizetype(half)),
                          std::vector<IntervalLog>(logs.begin() + qsizetype(half), logs.end())}) {
            part.front().startOnNewPage = true;
            MemoryImageBuilder b;
            const auto at = b.placeIntervalLogs(part);
            EXPECT_LT(at.back().next, kRing + kRingSize - kPage);  // a blank page left
            QString failLine;
            for (auto& [name, seen] : read(b.image(), &failLine)) out[name] = seen;
            EXPECT_EQ(failLine, QString());
        }
        return out;
    }

    void expectStoredWhole(const Written& w) {
        for (qint32 p = kRing; p < kRing + kRingSize; p += kPage) ASSERT_FALSE(bd::IsBlankPage(w.image, p));
        const auto wanted = reference(w.survivors);
        ASSERT_EQ(wanted.size(), w.survivors.size());
        QString failLine;
        const auto got = read(w.image, &failLine);
        EXPECT_EQ(failLine.toStdString(), std::string());
        EXPECT_EQ(got.size(), wanted.size());
        for (const auto& [name, seen] : wanted) {
            SCOPED_TRACE(name.toStdString());
            ASSERT_TRUE(got.count(name));
            const Seen& g = got.at(name);
            EXPECT_EQ(g.trend.size(), seen.trend.size());
            EXPECT_TRUE(g.trend == seen.trend);
            EXPECT_EQ(g.events.size(), seen.events.size());
            EXPECT_TRUE(g == seen);
            EXPECT_FALSE(g.error);
        }
    }
};

// A sequence and a start for it whose oldest surviving header lies where `wanted` says.
struct Found {
    int variant = -1;
    qint32 start = -1;
};
Found ringWhere(const std::function<bool(const Written&)>& wanted) {
    for (int variant = 0; variant < 60; ++variant) {
        const std::vector<IntervalLog> logs = sequence(70, variant);
        for (qint32 s = kRing; s < kRing + kRingSize; s += 0x3D4) {
            const Written w = writeRound(logs, s, false);
            if (wanted(w)) return {variant, s};
        }
    }
    return {};
}

TEST_F(FullIntervalRingTest, EveryLogWhoseHeaderSurvivesIsStoredWhole) {
    struct Case {
        const char* name;
        std::function<bool(const Written&)> where;
    };
    const Case cases[] = {
        {"the oldest surviving header at a page start",
         [](const Written& w) { return w.oldest % kPage == 0 && w.oldest > 0x42000 && w.oldest < 0x4E000; }},
        {"the oldest surviving header inside a page",
         [](const Written& w) { return w.oldest % kPage > 40 && w.oldest > 0x42000 && w.oldest < 0x4E000; }},
        {"the oldest surviving header near 40000h",
         [](const Written& w) { return w.oldest > kRing && w.oldest < kRing + 2 * kPage; }},
        {"the oldest surviving header near 4FFFFh", [](const Written& w) { return w.oldest >= 0x4FE00; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Found f = ringWhere(c.where);
        ASSERT_NE(f.start, -1);
        const Written w = writeRound(sequence(70, f.variant), f.start);
        ASSERT_GT(w.survivors.size(), size_t(30));
        expectStoredWhole(w);
    }
}

// The log across the ring's end is a bar-hole measurement: stored with its summary, its records from
// both ends of the ring.
TEST_F(FullIntervalRingTest, ABarHoleMeasurementAcrossTheRingsEndIsStoredWhole) {
    const Found f = ringWhere([](const Written& w) { return w.oldest > 0x44000 && w.oldest < 0x4C000; });
    ASSERT_NE(f.start, -1);
    const int crossing = writeRound(sequence(70, f.variant), f.start, false).crossing;
    ASSERT_NE(crossing, -1);
    const Written w = writeRound(sequence(70, f.variant, crossing), f.start);
    bool barHoleSurvives = false;
    for (const IntervalLog& log : w.survivors)
        barHoleSurvives = barHoleSurvives || log.header.gases[0].tag == 0x42;
    ASSERT_TRUE(barHoleSurvives);
    expectStoredWhole(w);
}

// The newest log ends at 4FFFFh exactly: the oldest surviving header is at 40000h, nothing is left
// of an overwritten log.
TEST_F(FullIntervalRingTest, ANewestLogEndingAtTheRingsLastByte) {
    std::vector<IntervalLog> logs;
    MemoryImageBuilder scratch;
    qint32 next = kRing;
    for (int n = 0;; ++n) {
        IntervalLog log = ringLog(n, 150 + (n * 37) % 120);
        log.startOnNewPage = n == 0;
        const qint32 room = 0x4FE00 - next;
        if (room < 1500) {
            // The log before the newest ends inside page 4FE00h.
            for (int records = 1;; ++records) {
                log.sections = ringLog(n, records).sections;
                const qint32 end = MemoryImageBuilder().placeIntervalLog(log, next).next;
                if (end > 0x4FE00) break;
            }
            logs.push_back(log);
            next = scratch.placeIntervalLog(log, next).next;
            ASSERT_LE(next, 0x4FF00);
            // The newest: a page of its own, header without range words, 13 records, one trailer block.
            IntervalLog newest = ringLog(n + 1, 13);
            newest.header.endTag = 0x09;
            newest.trailer->gases.resize(1);
            newest.startOnNewPage = true;
            logs.push_back(newest);
            break;
        }
        logs.push_back(log);
        next = scratch.placeIntervalLog(log, next).next;
    }
    const Written w = writeRound(logs, kRing);
    ASSERT_EQ(MemoryImageBuilder().placeIntervalLogs(logs).back().next, kRing);  // wrapped at 50000h
    ASSERT_EQ(w.survivors.size(), logs.size());
    EXPECT_EQ(bd::FindIntervalTrendRange(w.image).start, kRing);
    expectStoredWhole(w);

    // The clock set back before the last three logs: nothing of an overwritten log tells the seam
    // here, and the log numbers do, not the dates.
    std::vector<IntervalLog> setBack = logs;
    for (size_t k = setBack.size() - 3; k < setBack.size(); ++k) {
        RawDate& d = setBack[k].header.date;
        d.yy = quint8(d.yy - 3);
        setBack[k].dateTrailerAsWritten();
    }
    const Written back = writeRound(setBack, kRing);
    EXPECT_EQ(bd::FindIntervalTrendRange(back.image).start, kRing);
    expectStoredWhole(back);

    // The newest without its trailer, its records up to the oldest header: the ring shows no other
    // end, so they are its own. It is stored with them and no summary, as a read of the same logs
    // with blank pages after them stores it.
    logs.back().trailer.reset();
    expectStoredWhole(writeRound(logs, kRing));
}

// A middle log's number off the count of the logs before and after it: named at its place, the seam
// as the ring shows it, every other log stored. That log is not: its number was misread, and a sound
// read stores it whole.
TEST_F(FullIntervalRingTest, ALogNumberOffTheCountIsNamedAndTheRingStored) {
    Written w = writeRound(sequence(70), 0x40a34);
    std::vector<qint32> headers;
    for (const bd::RingUnit& u : bd::DecodeRing(w.image).units)
        if (u.unit == bd::IntervalUnit::Header) headers.push_back(u.at);
    ASSERT_GT(headers.size(), size_t(10));
    const qint32 h = headers[headers.size() / 2];
    ASSERT_NE(w.oldest, h);
    const quint16 number = quint16((quint8(w.image[h + 2]) << 8 | quint8(w.image[h + 3])) + 0x8000);
    w.image[h + 2] = char(number >> 8);
    w.image[h + 3] = char(number & 0xFF);
    QString failLine;
    const auto got = read(w.image, &failLine);
    EXPECT_EQ(failLine, records::DamageLine(records::kIntervalPage, h + 2, records::kLogNumberOutOfCount));
    EXPECT_EQ(got.size(), w.survivors.size());
    int struck = 0;
    for (const auto& [name, seen] : got) struck += seen.error;
    EXPECT_EQ(struck, 1);
}

// The ring's finder: the oldest surviving header follows the newest log's, wherever the ring begins.
TEST_F(FullIntervalRingTest, TheOldestSurvivingHeaderFollowsTheNewestLog) {
    const std::vector<IntervalLog> logs = sequence(70);
    for (qint32 start : {qint32(kRing), qint32(0x40a34), qint32(0x4F000)}) {
        const Written w = writeRound(logs, start);
        const bd::RingRange r = bd::FindIntervalTrendRange(w.image);
        EXPECT_EQ(r.start, w.oldest) << start;
        EXPECT_EQ(r.mode, 3);
        EXPECT_EQ(r.end,
                  (w.oldest - w.oldest % kPage == kRing ? kRing : w.oldest - w.oldest % kPage) - kPage);
    }
    // Two logs in the same second: the later log number is the newer, counted on round 65535.
    bd::IntervalHeaderStamp a{0x40000, 2.5, 65535}, b{0x40100, 2.5, 0};
    EXPECT_TRUE(bd::IsNewerLog(b, a));
    EXPECT_FALSE(bd::IsNewerLog(a, b));
    b.date = 2.4;
    EXPECT_TRUE(bd::IsNewerLog(a, b));
}

}  // namespace

// The oldest surviving header's mark damaged: the walk starts at the next header, and the damaged
// one, met after the newest log's end, is named, not passed over with the tail; the other logs are
// stored whole. A byte of the tail that makes it no unit belongs to no log: nothing is named, save
// where a header stands behind it in its page.
TEST_F(FullIntervalRingTest, DamageAtTheOldestHeaderIsNamedAndInTheTailPassesOver) {
    const Found f = ringWhere([](const Written& w) { return w.oldest % kPage > 40 && w.oldest > 0x42000; });
    ASSERT_NE(f.start, -1);
    const Written w = writeRound(sequence(70, f.variant), f.start);
    MemoryImageBuilder b;
    b.image() = w.image;
    b.putByte(w.oldest + 1, 0xEF);
    ASSERT_NE(bd::FindIntervalTrendRange(b.image()).start, w.oldest);
    QString failLine;
    const auto got = read(b.image(), &failLine);
    EXPECT_EQ(failLine.toStdString(),
              records::DamageLine(records::kIntervalPage, w.oldest, records::kDamagedHeader).toStdString());
    const auto wanted = reference(w.survivors);
    EXPECT_EQ(got.size(), wanted.size() - 1);
    for (const auto& [name, seen] : got) {
        ASSERT_TRUE(wanted.count(name));
        EXPECT_TRUE(seen == wanted.at(name)) << name.toStdString();
    }

    // The tail: the page before the oldest header holds the overwritten log's records.
    const qint32 tailPage = w.oldest - w.oldest % kPage - kPage;
    MemoryImageBuilder t;
    t.image() = w.image;
    ASSERT_NE(t.byteAt(tailPage + 2) & 0x70, 0x70);
    t.putByte(tailPage + 2, 0x70);
    const auto tail = read(t.image(), &failLine);
    EXPECT_EQ(failLine, QString());
    EXPECT_EQ(tail.size(), wanted.size());

    // The oldest header's own page begun by records of the overwritten log (written here over what
    // stands there, and over the erased rest of the page before, as that log wrote on up to it):
    // passed over. One of them made no record, records running on after it: one damaged record of no
    // log, the grid kept, nothing named. Two of them: the page's grid is lost before the header, which
    // is still found behind it; the loss is named, and every log is stored.
    const qint32 oldestPage = w.oldest - w.oldest % kPage;
    ASSERT_EQ((w.oldest - oldestPage) % 4, 0);
    MemoryImageBuilder h;
    h.image() = w.image;
    qint32 rest = oldestPage;
    while (h.byteAt(rest - 1) == 0xFF) --rest;
    for (qint32 a = rest; a + 4 <= oldestPage; a += 4) h.put(a, QByteArray::fromHex("00018001"));
    for (qint32 a = oldestPage; a < w.oldest; a += 4) h.put(a, QByteArray::fromHex("00018001"));
    EXPECT_EQ(read(h.image(), &failLine).size(), wanted.size());
    EXPECT_EQ(failLine, QString());
    h.putByte(oldestPage + 6, 0x70);
    EXPECT_EQ(read(h.image(), &failLine).size(), wanted.size());
    EXPECT_EQ(failLine, QString());
    h.putByte(oldestPage + 10, 0x70);
    const auto hidden = read(h.image(), &failLine);
    EXPECT_EQ(
        failLine.toStdString(),
        records::DamageLine(records::kIntervalPage, oldestPage + 4, records::kNotARecord).toStdString());
    EXPECT_EQ(hidden.size(), wanted.size());
    for (const auto& [name, seen] : hidden) EXPECT_TRUE(seen == wanted.at(name)) << name.toStdString();
}
