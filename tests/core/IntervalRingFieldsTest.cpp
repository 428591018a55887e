// The decode's fields of each unit (a header's stamp and layout, a trailer's blocks and dates, a
// record's bytes, how a unit begins) against what the readers of the bytes give at its place, on
// rings of every shape, sound and with each kind of damaged unit in them.

#include <set>

#include <gtest/gtest.h>

#include "core/IntervalRing.h"
#include "core/IntervalRingUnits.h"
#include "tests/support/image/IntervalRingWriter.h"
#include "tests/support/image/RingEdits.h"

using namespace testimage;
namespace bd = modBinaryDump;
using U = bd::IntervalUnit;

namespace {

void expectSameDate(const bd::TrailerDate& got, const bd::TrailerDate& want) {
    EXPECT_EQ(got.value, want.value);
    EXPECT_EQ(got.sound, want.sound);
}

void expectHeaderFields(const QByteArray& image, const QByteArray& page, const bd::RingUnit& u,
                        const bd::RingHeaderFields& h) {
    const int at = u.at % bd::kPageSize;
    const auto layout = bd::HeaderLayoutAt(page, at);
    ASSERT_EQ(h.laidOut, layout.has_value());
    const auto stamp = bd::IntervalHeaderStampAt(image, u.at);
    EXPECT_EQ(h.sound, stamp.has_value());
    if (!layout) return;
    EXPECT_EQ(h.layout.gasBlocks, layout->gasBlocks);
    EXPECT_EQ(h.layout.endTag, layout->endTag);
    EXPECT_EQ(h.layout.date, layout->date);
    EXPECT_EQ(h.layout.end, layout->end);
    EXPECT_EQ(h.date, bd::BytesToDate(page, layout->date));
    EXPECT_EQ(h.logNo, bd::WordAt(page, at + 2));
    EXPECT_EQ(h.interval, bd::WordAt(page, at + bd::kHeaderIntervalOffset));
    if (stamp) {
        EXPECT_EQ(h.gases, stamp->gases);
    }
}

void expectTrailerFields(const QByteArray& page, const bd::RingUnit& u, const bd::RingTrailerFields& t) {
    const int at = u.at % bd::kPageSize;
    bd::TrailerLayout layout;
    ASSERT_EQ(t.laidOut, bd::IntervalTrailerLayout(page, at, layout));
    if (!t.laidOut) return;
    EXPECT_EQ(t.layout.blocks, layout.blocks);
    EXPECT_EQ(t.layout.last, layout.last);
    EXPECT_EQ(t.layout.end, layout.end);
    ASSERT_EQ(int(t.blocks.size()), layout.blocks);
    bool bad = false;
    for (int k = 0; k < layout.blocks; ++k) {
        const int p = layout.block(k);
        const bd::RingTrailerBlock& b = t.blocks[size_t(k)];
        EXPECT_EQ(b.tag, quint8(page[p]));
        EXPECT_EQ(b.avg, bd::WordAt(page, p + 1));
        EXPECT_EQ(b.max, bd::WordAt(page, p + 3));
        EXPECT_EQ(b.min, bd::WordAt(page, p + 11));
        expectSameDate(b.maxDate, bd::TrailerDateAt(page, p + 5));
        expectSameDate(b.minDate, bd::TrailerDateAt(page, p + 13));
        bad = bad || !bd::TrailerDateAt(page, p + 5).sound || !bd::TrailerDateAt(page, p + 13).sound;
    }
    expectSameDate(t.last, bd::TrailerDateAt(page, layout.last));
    EXPECT_EQ(t.badDate, bad || !bd::TrailerDateAt(page, layout.last).sound);
}

bd::Opening openingOf(const QByteArray& page, int at) {
    if (bd::MarkAt(page, at)) {
        if (at + bd::kHeaderKindOffset >= page.size()) return bd::Opening::MarkCutByPage;
        const quint8 kind = quint8(page[at + bd::kHeaderKindOffset]);
        if (bd::IsHeaderKind(kind)) return bd::Opening::MarkOfHeader;
        return bd::IsIntervalTrailerTag(kind) ? bd::Opening::MarkOfTrailer : bd::Opening::Mark;
    }
    return quint8(page[at]) == bd::kErased ? bd::Opening::Erased : bd::Opening::Other;
}

// Every unit's fields as the readers give them; the kinds of unit met added to `met`.
void expectFieldsOfTheBytes(const QByteArray& image, std::set<U>& met) {
    const bd::DecodedRing ring = bd::DecodeRing(image);
    for (const bd::RingUnit& u : ring.units) {
        SCOPED_TRACE(u.at);
        met.insert(u.unit);
        const QByteArray page = image.mid(u.at - u.at % bd::kPageSize, bd::kPageSize);
        const int at = u.at % bd::kPageSize;
        EXPECT_EQ(u.opening, openingOf(page, at));
        switch (u.unit) {
            case U::Header:
            case U::DamagedHeader:
                expectHeaderFields(image, page, u, ring.header(u));
                break;
            case U::Trailer:
            case U::DamagedTrailer:
                expectTrailerFields(page, u, ring.trailer(u));
                break;
            case U::Record:
            case U::DamagedRecord:
                EXPECT_EQ(u.word, bd::WordAt(page, at));
                EXPECT_EQ(u.kind, quint8(page[at + 2]));
                EXPECT_EQ(u.run, quint8(page[at + 3]));
                EXPECT_EQ(u.fields, -1);
                break;
            default:
                EXPECT_EQ(u.fields, -1);
        }
    }
}

// The first unit of kind `kind` in the sound ring, or -1.
qint32 firstOf(const std::vector<bd::RingUnit>& units, U kind, int skip = 0) {
    for (const bd::RingUnit& u : units)
        if (u.unit == kind && skip-- == 0) return u.at;
    return -1;
}

}  // namespace

// Sound rings of each shape, then each with a header's and a trailer's mark byte changed, a trailer
// date no calendar holds, a record of no kind, two such records (the grid lost) and a page's first
// bytes changed: every kind of unit, each with the fields its bytes give.
TEST(IntervalRingFields, EveryUnitHoldsWhatItsBytesSay) {
    std::set<U> met;
    for (quint32 seed = 60; seed < 66; ++seed) {
        const Ring ring = IntervalRingWriter(seed, {.markShapes = seed % 2 == 0}).any();
        SCOPED_TRACE(ring.describe().toStdString());
        const QByteArray sound = ImageOfRing(ring.bytes);
        expectFieldsOfTheBytes(sound, met);
        const std::vector<bd::RingUnit> units = bd::DecodeRing(sound).units;
        QByteArray image = sound;
        const qint32 header = firstOf(units, U::Header, 1), trailer = firstOf(units, U::Trailer);
        const qint32 record = firstOf(units, U::Record, 40), lost = firstOf(units, U::Record, 90);
        if (header >= 0) image[header] = char(0x6E);
        if (trailer >= 0) image[trailer + 1] = char(0x6E);
        if (const qint32 dated = firstOf(units, U::Trailer, 1); dated >= 0)
            image[dated + bd::kHeaderKindOffset + 6] = char(0x13);  // a max date's month
        if (record >= 0) image[record + 2] = char(0x30);
        if (lost >= 0) {
            image[lost + 2] = char(0x30);
            image[lost + 6] = char(0x30);
        }
        expectFieldsOfTheBytes(image, met);
    }
    EXPECT_EQ(met, (std::set<U>{U::Header, U::SectionMark, U::Record, U::Trailer, U::BlankRest,
                                U::DamagedHeader, U::DamagedTrailer, U::DamagedRecord, U::Damaged}));
}
