// What the interval walk takes for damage and what for sound: sound records laid out like a trailer
// or a header whose mark byte changed are records; a wrapped ring whose only header is damaged names
// the place; the trailer's dates follow one rule in the damage check and in the store.

#include <QDir>
#include <QFile>

#include <utility>

#include "core/IntervalRing.h"
#include "core/IntervalRingUnits.h"
#include "core/modBinaryDump.h"
#include "records/Damage.h"
#include "records/clsIntervals.h"
#include "tests/records/RecordsTestBase.h"

using namespace testimage;
namespace bd = modBinaryDump;

namespace {

constexpr qint32 kRing = 0x40000, kPage = 0x100;

QString line(qint32 address, const char* what) {
    return records::DamageLine(records::kIntervalPage, address, what);
}

IntervalLog plainLog(int sectionRecords = 13) {
    IntervalLog log;
    log.header = LogHeader::withFourGases();
    log.header.serialNo = "SN-SHAPE";
    log.header.interval = 10;
    log.header.date = RawDate::of(2024, 5, 6, 7, 8, 9);
    std::vector<IntervalRecord> filler;
    for (int i = 0; i < sectionRecords; ++i)
        filler.push_back(IntervalRecord::sample(i % 4, quint16(100 + i)));
    log.sections = {filler};
    IntervalTrailer trailer;
    TrailerGas g;
    g.avr = 101;
    g.max = 112;
    g.min = 100;
    trailer.gases = {g};
    trailer.last = RawDate::of(2024, 5, 6, 9, 0, 0);
    log.trailer = trailer;
    return log;
}

struct Read {
    QString failLine;
    int count = 0;
    QByteArray trend;
    qint32 events = 0;
    double last = 0;
};

class IntervalUnitShapesTest : public RecordsDbTest {
protected:
    Read read(const QByteArray& bytes) {
        freshImage(bytes);
        clsIntervals logs;
        logs.ReadBinaryLog(imagePath);
        Read r;
        r.failLine = logs.FailLine();
        r.count = logs.Count();
        if (r.count > 0) {
            QFile trend(logs.Item(1)->TrendFilePath());
            if (trend.open(QIODevice::ReadOnly)) r.trend = trend.readAll();
            r.events = logs.Item(1)->EventCount();
            r.last = logs.Item(1)->Header().Last;
        }
        return r;
    }
};

// Sound records whose bytes read as a trailer behind a changed mark byte: an event whose seconds end
// in EEh, a sample whose value begins 20h (a trailer's first gas tag), events whose gas and status
// read as a month, a day and seconds, an event of status 38 (the end tag 26h) and an over-range sample
// DD DD (no date) before the page's blank rest. They are records, as laid out elsewhere they are.
TEST_F(IntervalUnitShapesTest, SoundRecordsShapedLikeADamagedTrailerAreRecords) {
    const std::vector<IntervalRecord> shaped = {
        {0x00, 0xEE, 0x01, 5},     // A: event of gas 1, 238 s, status 5; one mark byte EEh
        {0x20, 0x05, 0x80, 1},     // B: sample of gas 0 word 2005h; 20h where a trailer's tag is
        {0x05, 0x18, 0x02, 5},     // C: event of gas 2; the maximum's date 24-02-05 ...
        {0x07, 0x08, 0x03, 0x10},  // D: ... 07:08:03; event of gas 3, status 16
        {0x00, 0x18, 0x01, 6},     // E: the minimum's date 24-01-06 ...
        {0x07, 0x08, 0x02, 0x26},  // F: ... 07:08:02; event of gas 2, status 38: the end tag 26h
        {0xDD, 0xDD, 0x81, 2},     // G: over-range samples of gas 1: the last date DD DD
    };
    IntervalLog log = plainLog(13);
    log.header.endTag = 0x09;  // the header ends at 172: records from 174 on, the last one at 250
    log.sections[0].insert(log.sections[0].end(), shaped.begin(), shaped.end());
    // Six records that even the gases up, as the instrument samples every gas it lists each interval.
    for (const auto& [gas, run] : {std::pair{2, 2}, {3, 2}, {0, 1}, {1, 1}, {2, 1}, {3, 1}})
        log.sections[0].push_back(IntervalRecord::sample(gas, 90, quint8(run)));
    MemoryImageBuilder b;
    const IntervalPlacement p = b.placeIntervalLog(log);
    const qint32 a = p.sections[0] + 2 + 13 * 4;
    ASSERT_EQ(a, kRing + 226);
    EXPECT_EQ(b.byteAt(kRing + 254), 0xFF);
    const QByteArray page = b.image().mid(kRing, kPage);
    ASSERT_EQ(modBinaryDump::DamagedIntervalUnitAt(page, 226), modBinaryDump::DamagedUnit::Trailer);

    const Read shapedRead = read(b.image());
    EXPECT_EQ(shapedRead.failLine, QString());
    // The same records where their bytes make no trailer: the header with its range words.
    log.header.endTag = 0x08;
    MemoryImageBuilder plain;
    plain.placeIntervalLog(log);
    ASSERT_EQ(modBinaryDump::DamagedIntervalUnitAt(plain.image().mid(kRing, kPage), 226 + 13),
              modBinaryDump::DamagedUnit::None);
    const Read plainRead = read(plain.image());
    EXPECT_EQ(plainRead.failLine, QString());
    EXPECT_EQ(shapedRead.trend, plainRead.trend);
    EXPECT_EQ(shapedRead.events, plainRead.events);
    EXPECT_GE(shapedRead.events, 4);  // five events, two of them in one second
    EXPECT_EQ(shapedRead.last, plainRead.last);
    EXPECT_EQ(shapedRead.last, platform::makeDate(2024, 5, 6, 9, 0, 0));
}

// Sound records whose bytes read as a log header behind a changed mark byte: an event whose seconds
// end in EEh, a sample word 0010h whose high byte is a header's kind, a sample 0200h where the first
// gas tag is, an event of gas 2 where the second is, events whose gas and status read as a date and
// time, and the next data section's mark where a header ends. They are records.
TEST_F(IntervalUnitShapesTest, SoundRecordsShapedLikeADamagedHeaderAreRecords) {
    std::vector<IntervalRecord> shaped(30, IntervalRecord::sample(1, 209));
    shaped[0] = {0x00, 0xEE, 0x01, 5};   // one mark byte EEh
    shaped[1] = {0x00, 0x10, 0x80, 1};   // the header's kind 00h
    shaped[15] = {0x02, 0x00, 0x80, 1};  // the first gas tag 02h
    shaped[21] = {0x00, 0x05, 0x02, 5};  // the second gas tag 02h, then 00h the end tag at +112
    shaped[28] = {0x00, 0x18, 0x01, 5};  // the date 24-01-05 ...
    shaped[29] = {0x07, 0x08, 0x03, 5};  // ... 07:08:03 and the lunch-break byte
    IntervalLog log = plainLog(17);
    log.sections[0].insert(log.sections[0].end(), shaped.begin(), shaped.end());
    // The runs that even the gases up: 28 samples each.
    log.sections.push_back({IntervalRecord::sample(0, 3, 21), IntervalRecord::sample(2, 3, 24),
                            IntervalRecord::sample(3, 4, 24)});
    MemoryImageBuilder b;
    const IntervalPlacement p = b.placeIntervalLog(log);
    ASSERT_EQ(p.sections[1], kRing + kPage + 120);  // the shaped records fill page 40100h from 0
    const QByteArray page = b.image().mid(kRing + kPage, kPage);
    ASSERT_EQ(modBinaryDump::DamagedIntervalUnitAt(page, 0), modBinaryDump::DamagedUnit::Header);

    const Read shapedRead = read(b.image());
    EXPECT_EQ(shapedRead.failLine, QString());
    log.header.endTag = 0x09;  // the same records from 174 on: no header shape
    MemoryImageBuilder plain;
    plain.placeIntervalLog(log);
    const Read plainRead = read(plain.image());
    EXPECT_EQ(plainRead.failLine, QString());
    EXPECT_EQ(shapedRead.trend, plainRead.trend);
    EXPECT_EQ(shapedRead.events, plainRead.events);
    EXPECT_EQ(shapedRead.last, plainRead.last);
    EXPECT_GT(shapedRead.trend.size(), 20 * 28);
}

// A trailer whose mark byte changed among the records is still named: no run of sound records
// reaches from it to the next mark.
TEST_F(IntervalUnitShapesTest, ADamagedTrailerAmongRecordsIsNamed) {
    MemoryImageBuilder b;
    const IntervalPlacement p = b.placeIntervalLog(plainLog());
    b.putByte(p.trailer + 1, 0xEF);
    const Read r = read(b.image());
    EXPECT_EQ(r.failLine, line(p.trailer, records::kDamagedTrailer));
    EXPECT_EQ(r.last, platform::makeDate(2024, 5, 6, 9, 0, 0));  // its summary as written
}

// A wrapped ring whose only header has a damaged mark: the ring is not called empty, the place is
// named and nothing is stored.
TEST_F(IntervalUnitShapesTest, AWrappedRingWhoseOnlyHeaderIsDamagedIsNamed) {
    for (const qint32 at : {qint32(0x4C000), qint32(0x4FF00)}) {
        SCOPED_TRACE(at);
        MemoryImageBuilder b;
        IntervalLog log = plainLog(200);
        const IntervalPlacement p = b.placeIntervalLog(log, at);
        b.putByte(p.header + 1, 0xEF);
        const bd::RingRange range = bd::FindIntervalTrendRange(b.image());
        EXPECT_NE(range.mode, 0);
        EXPECT_NE(range.start, -1);
        const Read r = read(b.image());
        EXPECT_EQ(r.count, 0);
        EXPECT_TRUE(r.failLine.startsWith(line(p.header, records::kDamagedHeader)) ||
                    r.failLine.startsWith(line(p.header, records::kNoRecordMark)))
            << r.failLine.toStdString();
    }
}

// The trailer dates: DD DD (none) and six FFh (none written) are sound and stored as 1900-01-01; a
// date no calendar holds is named, and its log not stored.
TEST_F(IntervalUnitShapesTest, TheTrailerDatesFollowOneRule) {
    struct Case {
        const char* name;
        std::function<void(IntervalTrailer&)> set;
        bool damage;
        double last;
    };
    const Case cases[] = {
        {"a date", [](IntervalTrailer&) {}, false, platform::makeDate(2024, 5, 6, 9, 0, 0)},
        {"DD DD", [](IntervalTrailer& t) { t.lastOver = true; }, false, platform::kBadDate},
        {"six FFh", [](IntervalTrailer& t) { t.last = RawDate::invalid(); }, false, platform::kBadDate},
        {"month 13", [](IntervalTrailer& t) { t.last.mm = 13; }, true, platform::kBadDate},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IntervalLog log = plainLog();
        c.set(*log.trailer);
        MemoryImageBuilder b;
        const IntervalPlacement p = b.placeIntervalLog(log);
        const qint32 pageStart = p.trailer - p.trailer % kPage;
        const QByteArray page = b.image().mid(pageStart, kPage);
        const int last = p.trailer - pageStart + 4 + 19 + 1;
        EXPECT_EQ(modBinaryDump::TrailerDateAt(page, last).sound, !c.damage);
        const Read r = read(b.image());
        EXPECT_EQ(r.failLine, c.damage ? line(p.trailer, records::kBadDate) : QString());
        EXPECT_EQ(r.last, c.last);
    }
}

}  // namespace
