// The decode of interval rings with a blank page (linear, and wrapped past the ring's end with a gap),
// beside the full rings' decode in the seam test: every unit where the instrument wrote it, with its
// bounds, and the range the walk takes from that decode. Each case with its one outcome.

#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

#include "core/IntervalRing.h"
#include "core/IntervalRingUnits.h"
#include "tests/support/image/IntervalRingWriter.h"
#include "tests/support/image/MemoryImageBuilder.h"
#include "tests/support/image/RingEdits.h"

using namespace testimage;
namespace bd = modBinaryDump;
using bd::IntervalUnit;
using U = IntervalUnit;

namespace {

constexpr qint32 kRing = 0x40000, kPage = 0x100;

IntervalLog ringLog(int n, int records) {
    IntervalLog log;
    log.header = LogHeader::withFourGases();
    log.header.logNo = quint16(n);
    log.header.interval = 60;
    log.header.date = RawDate::of(2026, 3, 4 + n, 9, 0, 0);
    std::vector<IntervalRecord> section;
    for (int i = 0; i < records; ++i) section.push_back(IntervalRecord::sample(i % 4, quint16(100 + i), 1));
    log.sections = {section};
    IntervalTrailer t;
    t.gases = {TrailerGas{}};
    log.trailer = t;
    log.dateTrailerAsWritten();
    return log;
}

// The units the instrument wrote for a placed log, with their bounds: header, section mark, each
// record, trailer.
void expectLog(const std::vector<bd::RingUnit>& units, const IntervalLog& log, const IntervalPlacement& at) {
    auto find = [&](qint32 address) {
        for (const bd::RingUnit& u : units)
            if (u.at == address) return u;
        return bd::RingUnit{};
    };
    const bd::RingUnit header = find(at.header);
    EXPECT_EQ(header.unit, U::Header);
    EXPECT_EQ(header.size(), log.header.size());
    const bd::RingUnit mark = find(at.sections[0]);
    EXPECT_EQ(mark.unit, U::SectionMark);
    EXPECT_EQ(mark.size(), 2);
    const bd::RingUnit first = find(at.sections[0] + 2);
    EXPECT_EQ(first.unit, U::Record);
    EXPECT_EQ(first.size(), 4);
    const bd::RingUnit trailer = find(at.trailer);
    EXPECT_EQ(trailer.unit, U::Trailer);
    EXPECT_EQ(trailer.size(), log.trailer->bytes().size());
}

// Units follow each other without a gap, each page's from its offset 0 to its end; a blank page is one
// erased rest.
void expectTiled(const std::vector<bd::RingUnit>& units) {
    qint32 next = kRing;
    for (const bd::RingUnit& u : units) {
        ASSERT_EQ(u.at, next);
        ASSERT_GT(u.end, u.at);
        ASSERT_EQ((u.end - 1) / kPage, u.at / kPage) << "a unit never crosses a page";
        next = u.end;
    }
    EXPECT_EQ(next, kRing + 0x10000);
}

qint32 lastPageOf(const IntervalPlacement& p) {
    return (p.next - 1) - (p.next - 1) % kPage;
}

// What the decode and the range must show of a ring.
struct Want {
    std::vector<std::pair<qint32, U>> at;            // the unit at these places
    std::vector<std::pair<qint32, qint32>> damaged;  // every Damaged or DamagedRecord unit: at, end
    bd::RingRange range;
};

struct RingCase {
    const char* name;
    std::function<Want(MemoryImageBuilder&)> write;
};

// Records of an overwritten log from 4FD00h, the oldest surviving header behind them at 4FD40h, the
// newest log at 40000h, the pages between blank.
std::pair<IntervalPlacement, IntervalPlacement> wrappedPastTheEnd(MemoryImageBuilder& b) {
    for (qint32 a = 0x4FD00; a < 0x4FD40; a += 4) b.put(a, QByteArray::fromHex("00658001"));
    IntervalLog oldest = ringLog(0, 20);
    oldest.startOnNewPage = false;
    const IntervalPlacement o = b.placeIntervalLog(oldest, 0x4FD40);
    return {o, b.placeIntervalLog(ringLog(1, 20), kRing)};
}

TEST(IntervalRingDecode, LinearAndGappedRingsAreReadAsUnitsOnTheirGrids) {
    const std::vector<RingCase> cases{
        {"linear: three logs from 40000h",
         [](MemoryImageBuilder& b) {
             const auto placed = b.placeIntervalLogs({ringLog(0, 70), ringLog(1, 10), ringLog(2, 90)});
             Want w{{}, {}, {kRing, lastPageOf(placed[2]), 1}};
             for (const IntervalPlacement& p : placed) w.at.push_back({p.header, U::Header});
             return w;
         }},
        {"linear: the first header's mark byte changed: a damaged header at 40000h, read from there",
         [](MemoryImageBuilder& b) {
             const auto placed = b.placeIntervalLogs({ringLog(0, 70), ringLog(1, 10)});
             b.putByte(kRing + 1, 0xEF);
             return Want{{{kRing, U::DamagedHeader},
                          {placed[0].sections[0], U::SectionMark},
                          {placed[1].header, U::Header}},
                         {},
                         {kRing, lastPageOf(placed[1]), 1}};
         }},
        {"linear: a record of no kind among records: one damaged record of 4 bytes, the grid kept",
         [](MemoryImageBuilder& b) {
             const IntervalPlacement p = b.placeIntervalLog(ringLog(0, 30), kRing);
             const qint32 third = p.sections[0] + 2 + 4 * 3;
             b.putByte(third + 2, 0x70);
             return Want{{{third - 4, U::Record}, {third + 4, U::Record}, {p.trailer, U::Trailer}},
                         {{third, third + 4}},
                         {kRing, lastPageOf(p), 1}};
         }},
        {"linear: two records of no kind before a header in the page: the grid lost up to that header",
         [](MemoryImageBuilder& b) {
             // The first log without its trailer runs into page 1, where the second's header follows
             // its records.
             IntervalLog first = ringLog(0, 30);
             first.trailer.reset();
             IntervalLog second = ringLog(1, 8);
             second.startOnNewPage = false;
             const auto placed = b.placeIntervalLogs({first, second});
             EXPECT_EQ(placed[1].header - placed[1].header % kPage, kRing + kPage);
             const qint32 records = kRing + kPage + 4;
             b.putByte(records + 2, 0x70);
             b.putByte(records + 6, 0x70);
             return Want{{{kRing + kPage, U::Record}, {placed[1].header, U::Header}},
                         {{records, placed[1].header}},
                         {kRing, lastPageOf(placed[1]), 1}};
         }},
        {"gapped: the oldest header behind the overwritten log's records after the gap: the walk "
         "starts there",
         [](MemoryImageBuilder& b) {
             const auto [oldest, newest] = wrappedPastTheEnd(b);
             return Want{{{0x4FD00, U::Record}, {oldest.header, U::Header}, {newest.header, U::Header}},
                         {},
                         {oldest.header, lastPageOf(newest), 3}};
         }},
        {"gapped: one of those records of no kind: a damaged record, the header still on the grid",
         [](MemoryImageBuilder& b) {
             const auto [oldest, newest] = wrappedPastTheEnd(b);
             b.putByte(0x4FD02, 0x30);
             return Want{{{0x4FD04, U::Record}, {oldest.header, U::Header}},
                         {{0x4FD00, 0x4FD04}},
                         {oldest.header, lastPageOf(newest), 3}};
         }},
        {"gapped: two of them: the grid lost up to the header, found behind the loss",
         [](MemoryImageBuilder& b) {
             const auto [oldest, newest] = wrappedPastTheEnd(b);
             b.putByte(0x4FD02, 0x30);
             b.putByte(0x4FD06, 0x30);
             return Want{{{oldest.header, U::Header}},
                         {{0x4FD00, oldest.header}},
                         {oldest.header, lastPageOf(newest), 3}};
         }},
        {"gapped: its oldest header's mark byte changed, no other after the gap: the walk starts there "
         "to name it",
         [](MemoryImageBuilder& b) {
             const auto [oldest, newest] = wrappedPastTheEnd(b);
             b.putByte(oldest.header, 0x6E);
             return Want{{{oldest.header, U::DamagedHeader}}, {}, {oldest.header, lastPageOf(newest), 3}};
         }},
        {"gapped with a blank first page: from the first header after it",
         [](MemoryImageBuilder& b) {
             const IntervalPlacement p = b.placeIntervalLog(ringLog(0, 100), 0x4F000);
             return Want{{{p.header, U::Header}}, {}, {p.header, 0x4FE00, 2}};
         }},
    };
    for (const RingCase& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryImageBuilder b;
        b.fill(kRing, 0x10000, 0xFF);
        const Want want = c.write(b);
        const bd::DecodedRing ring = bd::DecodeRing(b.image());
        const std::vector<bd::RingUnit>& units = ring.units;
        expectTiled(units);
        for (const auto& [address, unit] : want.at) {
            const auto u = std::find_if(units.begin(), units.end(),
                                        [&](const bd::RingUnit& r) { return r.at == address; });
            ASSERT_NE(u, units.end()) << std::hex << address;
            EXPECT_EQ(u->unit, unit) << std::hex << address;
        }
        std::vector<std::pair<qint32, qint32>> damaged;
        for (const bd::RingUnit& u : units)
            if (u.unit == U::Damaged || u.unit == U::DamagedRecord) damaged.push_back({u.at, u.end});
        EXPECT_EQ(damaged, want.damaged);
        // The range from the decode in hand is the range of the image alone.
        EXPECT_EQ(bd::FindIntervalTrendRange(b.image(), ring), want.range);
        EXPECT_EQ(bd::FindIntervalTrendRange(b.image()), want.range);
    }
}

// Every unit of a sound log where the instrument wrote it, with its size.
TEST(IntervalRingDecode, ASoundLogIsItsUnits) {
    MemoryImageBuilder b;
    b.fill(kRing, 0x10000, 0xFF);
    const IntervalLog log = ringLog(0, 200);
    const IntervalPlacement at = b.placeIntervalLog(log, kRing);
    const std::vector<bd::RingUnit> units = bd::DecodeRing(b.image()).units;
    expectTiled(units);
    expectLog(units, log, at);
    int records = 0;
    for (const bd::RingUnit& u : units) records += u.unit == U::Record;
    EXPECT_EQ(records, 200);
}

}  // namespace

namespace {

// The ring read place by place as PassedIntervalUnitAt tells each unit, past a lost grid at a whole
// header further on in the page.
std::vector<bd::RingUnit> readPlaceByPlace(const QByteArray& image) {
    std::vector<bd::RingUnit> units;
    for (qint32 page = kRing; page < kRing + 0x10000; page += kPage) {
        const QByteArray bytes = image.mid(page, kPage);
        for (int at = 0; at < kPage;) {
            const bd::PassedUnit u = bd::PassedIntervalUnitAt(bytes, at);
            int end = u.unit == IntervalUnit::BlankRest ? kPage : u.next;
            const bool lost = u.unit == IntervalUnit::Damaged || end <= at;
            if (lost) {
                const int header = bd::IntervalHeaderBehindAt(bytes, at + 1);
                end = header < 0 ? kPage : header;
            }
            units.push_back({lost ? IntervalUnit::Damaged : u.unit, page + at, page + end});
            at = end;
        }
    }
    return units;
}

}  // namespace

// The decode reads a page's records once for all its places; what it finds at each is what
// PassedIntervalUnitAt tells of that place alone: rings with record-mark shapes among their records,
// each read sound and with one record in thirteen changed (a byte into a mark's, a header kind, a
// trailer tag, FFh, a sample of no gas slot, a run of 0).
TEST(IntervalRingDecode, EveryPlaceIsTheUnitThatStandsThere) {
    const quint8 values[] = {0xEE, 0x00, 0xFF, 0x40, 0x87, 0x26, 0x00};
    for (quint32 seed = 40; seed < 44; ++seed) {
        const Ring ring = IntervalRingWriter(seed, {.markShapes = true}).any();
        SCOPED_TRACE(ring.describe().toStdString());
        const QByteArray sound = ImageOfRing(ring.bytes);
        std::vector<qint32> records;
        for (const bd::RingUnit& u : bd::DecodeRing(sound).units)
            if (u.unit == IntervalUnit::Record) records.push_back(u.at);
        // Sound, then one record in thirteen changed, each time another byte into another value.
        for (size_t k = 0; k <= 28; ++k) {
            QByteArray image = sound;
            for (size_t i = k % 13; k > 0 && i < records.size(); i += 13)
                image[records[i] + int(k % 4)] = char(values[k % 7]);
            const std::vector<bd::RingUnit> decoded = bd::DecodeRing(image).units,
                                            read = readPlaceByPlace(image);
            ASSERT_EQ(decoded.size(), read.size()) << k;
            for (size_t i = 0; i < read.size(); ++i) {
                ASSERT_EQ(decoded[i].unit, read[i].unit) << k << " at " << read[i].at;
                ASSERT_EQ(decoded[i].at, read[i].at) << k;
                ASSERT_EQ(decoded[i].end, read[i].end) << k << " at " << read[i].at;
            }
        }
    }
}
