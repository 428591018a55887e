// Each witness of where a log ends, asked alone of a few units with their fields as the decode gives
// them: the ring's structure (StretchOf) with the newest log's end where it shows no stop
// (EndWithoutStop), a trailer's gases and dates against its log's span (TrailerFit), the samples up to
// a trailer against it (TrailerConfirmed), a log without a trailer running into a header dated before
// its last sample (NextBegunBeforeItsEnd) and a log's sample counts up to its end (CountsApartToItsEnd).

#include <array>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "core/IntervalRing.h"
#include "core/IntervalSeamWitnesses.h"

namespace bd = modBinaryDump;
using U = bd::IntervalUnit;
using bd::Fit;
using bd::NewestEnd;

namespace {

constexpr qint32 kPage = 0x100;
constexpr qint32 kP0 = 0x40000, kP1 = kP0 + kPage, kP2 = kP1 + kPage;
constexpr platform::OleDate kDay = 46000.0;  // the logs' start
constexpr quint16 kInterval = 60;
constexpr unsigned kTwoGases = 0x03;

platform::OleDate after(qint64 seconds) {
    return kDay + double(seconds) / 86400.0;
}

bd::TrailerDate dated(qint64 seconds) {
    return {after(seconds), true};
}
const bd::TrailerDate kNoDate{platform::kBadDate, true};

bd::IntervalHeaderStamp stampAt(qint32 at, platform::OleDate date = kDay) {
    return {at, date, 1, kInterval, quint8(kTwoGases)};
}

// A trailer of one summary block per gas of `gases`, its words `max` and `min`, with the dates given.
bd::RingTrailerFields trailerOf(unsigned gases, bd::TrailerDate summary, bd::TrailerDate last,
                                quint16 max = 900, quint16 min = 0) {
    bd::RingTrailerFields t;
    t.laidOut = true;
    for (int slot = 0; slot < 6; ++slot)
        if (gases & (1u << slot)) t.blocks.push_back({quint8(0x20 + slot), 100, max, min, summary, summary});
    t.last = last;
    return t;
}

// A few units of a ring, in address order, with their fields.
class Units {
public:
    size_t header(qint32 at, qint32 end, unsigned gases = kTwoGases) {
        bd::RingHeaderFields h;
        h.laidOut = h.sound = true;
        h.date = kDay;
        h.interval = kInterval;
        h.gases = quint8(gases);
        bd::RingUnit u{U::Header, at, end};
        u.fields = qint32(ring.headers.size());
        ring.headers.push_back(h);
        return add(u);
    }
    size_t trailer(qint32 at, qint32 end, bd::RingTrailerFields t) {
        bd::RingUnit u{U::Trailer, at, end};
        u.fields = qint32(ring.trailers.size());
        ring.trailers.push_back(std::move(t));
        return add(u);
    }
    // A sample record of gas `slot`, its run and word, at `at`.
    size_t sample(qint32 at, int slot, int run = 1, quint16 word = 500) {
        bd::RingUnit u{U::Record, at, at + 4};
        u.kind = quint8(0x80 | slot);
        u.run = quint8(run);
        u.word = word;
        return add(u);
    }
    // Samples of both gases by turns from `at`, `pairs` of them.
    qint32 samples(qint32 at, int pairs) {
        for (int k = 0; k < pairs; ++k, at += 8) {
            sample(at, 0);
            sample(at + 4, 1);
        }
        return at;
    }
    size_t unit(U kind, qint32 at, qint32 end) { return add({kind, at, end}); }
    // FFh from `at` to its page's end.
    size_t blank(qint32 at) { return add({U::BlankRest, at, at - at % kPage + kPage}); }

    bd::DecodedRing ring;

private:
    size_t add(const bd::RingUnit& u) {
        ring.units.push_back(u);
        return ring.units.size() - 1;
    }
};

// The header's page at kP0 filled with samples (22 of gas 0, 21 of gas 1), 2 bytes of it left erased:
// too few for any unit.
void fillHeadersPage(Units& u) {
    u.unit(U::SectionMark, kP0 + 0x50, kP0 + 0x52);
    u.sample(u.samples(kP0 + 0x52, 21), 0);
    u.blank(kP0 + 0xFE);
}

}  // namespace

// Each stretch from a header up to the next, the header at kP0: what the ring's structure shows
// (where the writing stopped, the stretch's own trailer, its samples) and, where it shows no stop,
// where the newest log would end.
TEST(IntervalSeamWitnesses, TheStructureShowsWhereTheWritingStoppedAndTheNewestEnds) {
    struct Case {
        const char* name;
        std::function<size_t(Units&)> write;  // after the header; returns the next header's unit
        std::vector<bd::Stop> stops;
        bool trailer;
        bool otherLogBegins;
        qint64 samples;
        bd::End newestEnd;  // where no stop shows
    };
    const bd::RingTrailerFields t = trailerOf(kTwoGases, kNoDate, kNoDate);
    const bd::End untold;
    const std::vector<Case> cases = {
        {"a log as written, the next header after its trailer: no stop, the newest's end untold",
         [&](Units& u) {
             u.unit(U::SectionMark, kP0 + 0x50, kP0 + 0x52);
             const qint32 at = u.samples(kP0 + 0x52, 5);
             u.trailer(at, at + 0x2A, t);
             return u.header(at + 0x2A, at + 0x7A);
         },
         {},
         true,
         false,
         5,
         untold},
        {"its trailer in its header's page, the next header pages on: the newest ends there",
         [&](Units& u) {
             u.trailer(kP0 + 0x50, kP0 + 0x7A, t);
             u.blank(kP0 + 0x7A);
             return u.header(kP2, kP2 + 0x50);
         },
         {},
         true,
         false,
         0,
         {NewestEnd::Trailer}},
        {"records after its trailer: stopped there",
         [&](Units& u) {
             u.unit(U::SectionMark, kP0 + 0x50, kP0 + 0x52);
             const qint32 at = u.samples(kP0 + 0x52, 2);
             u.trailer(at, at + 0x2A, t);
             u.samples(at + 0x2A, 1);
             u.blank(at + 0x32);
             return u.header(kP1, kP1 + 0x50);
         },
         {{kP0 + 0x52 + 16 + 0x2A, true}},
         true,
         false,
         2,
         {}},
        {"a page's erased rest had room for the next page's first record: stopped at that page",
         [&](Units& u) {
             u.unit(U::SectionMark, kP0 + 0x50, kP0 + 0x52);
             u.samples(kP0 + 0x52, 19);
             u.blank(kP0 + 0xEA);
             u.samples(kP1, 2);
             u.blank(kP1 + 16);
             return u.header(kP2, kP2 + 0x50);
         },
         {{kP1, false}},
         false,
         false,
         21,
         {}},
        {"no trailer, the next header on the next page: no stop, only its header's page the newest's",
         [&](Units& u) {
             fillHeadersPage(u);
             return u.header(kP1, kP1 + 0x50);
         },
         {},
         false,
         false,
         22,
         {NewestEnd::Stopped, kP1}},
        {"no trailer, an erased rest too short for the next page's first record: no stop, the newest's "
         "end untold",
         [&](Units& u) {
             fillHeadersPage(u);
             u.samples(kP1, 2);
             u.blank(kP1 + 16);
             return u.header(kP2, kP2 + 0x50);
         },
         {},
         false,
         false,
         24,
         untold},
        {"a trailer beyond its header's page, undated: no stop, the newest's end untold",
         [&](Units& u) {
             fillHeadersPage(u);
             u.trailer(kP1, kP1 + 0x2A, t);
             u.blank(kP1 + 0x2A);
             return u.header(kP2, kP2 + 0x50);
         },
         {},
         true,
         false,
         22,
         untold},
        {"the page after its header's begun by two samples of a gas it does not list: stopped there",
         [&](Units& u) {
             fillHeadersPage(u);
             u.sample(kP1, 4);
             u.sample(kP1 + 4, 4);
             u.blank(kP1 + 8);
             return u.header(kP2, kP2 + 0x50);
         },
         {{kP1, false}},
         false,
         false,
         22,
         {}},
        {"a damaged header before any trailer: another log began, its trailer not the stretch's",
         [&](Units& u) {
             u.unit(U::SectionMark, kP0 + 0x50, kP0 + 0x52);
             u.samples(kP0 + 0x52, 2);
             u.unit(U::DamagedHeader, kP0 + 0x62, kP0 + 0xB2);
             u.trailer(kP0 + 0xB2, kP0 + 0xDC, t);
             return u.header(kP0 + 0xDC, kP0 + 0xFC);
         },
         {},
         false,
         true,
         2,
         untold},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Units u;
        u.header(kP0, kP0 + 0x50);
        const size_t next = c.write(u);
        const bd::Stretch s = bd::StretchOf(u.ring, 0, next, kTwoGases);
        ASSERT_EQ(s.stops.size(), c.stops.size());
        for (size_t k = 0; k < s.stops.size(); ++k) {
            EXPECT_EQ(s.stops[k].at, c.stops[k].at);
            EXPECT_EQ(s.stops[k].afterTrailer, c.stops[k].afterTrailer);
        }
        EXPECT_EQ(s.trailer >= 0, c.trailer);
        EXPECT_EQ(s.otherLogBegins, c.otherLogBegins);
        EXPECT_EQ(s.sampleCount(), c.samples);
        if (!s.stops.empty()) continue;
        const bd::End end = bd::EndWithoutStop(u.ring, s, stampAt(kP0), u.ring.units[next]);
        EXPECT_EQ(end.end, c.newestEnd.end);
        EXPECT_EQ(end.tail, c.newestEnd.tail);
    }
}

// A trailer's gases and dates against the span of a log of two gases that began at kDay with 10
// samples a gas, a minute apart: its last sample at 540 s, an event up to 15 minutes after the next.
TEST(IntervalSeamWitnesses, ATrailersDatesFitItsLogsSpanOrNot) {
    struct Case {
        const char* name;
        bd::RingTrailerFields trailer;
        platform::OleDate begun;
        Fit fit;
    };
    bd::RingTrailerFields unlaid;
    const std::vector<Case> cases = {
        {"every date within the span", trailerOf(kTwoGases, dated(60), dated(600)), kDay, Fit::Fits},
        {"no date written", trailerOf(kTwoGases, kNoDate, kNoDate), kDay, Fit::Undated},
        {"a summary date before the log began", trailerOf(kTwoGases, dated(-60), dated(600)), kDay,
         Fit::Alien},
        {"a summary date past the span's end", trailerOf(kTwoGases, dated(1600), kNoDate), kDay, Fit::Alien},
        {"a last date at the last sample", trailerOf(kTwoGases, kNoDate, dated(540)), kDay, Fit::Fits},
        {"a last date before the last sample", trailerOf(kTwoGases, kNoDate, dated(480)), kDay, Fit::Alien},
        {"a summary block of a gas the header does not list", trailerOf(0x07, dated(60), dated(600)), kDay,
         Fit::Alien},
        {"a log whose date no calendar holds", trailerOf(kTwoGases, dated(60), dated(600)),
         platform::kBadDate, Fit::Undated},
        {"a trailer not laid out", unlaid, kDay, Fit::Undated},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(bd::TrailerFit(c.trailer, stampAt(kP0, c.begun), 10), c.fit);
    }
}

// The samples up to a trailer against it, with its dates: the trailer is the log's own only where
// both fit.
TEST(IntervalSeamWitnesses, ATrailerIsConfirmedByItsDatesAndTheSamplesUpToIt) {
    struct Case {
        const char* name;
        bd::RingTrailerFields trailer;
        int extraSamplesOfGas0;
        bool confirmed;
    };
    const std::vector<Case> cases = {
        {"dates and samples fit", trailerOf(kTwoGases, dated(60), dated(240)), 0, true},
        {"a gas two samples ahead of the other", trailerOf(kTwoGases, dated(60), dated(360)), 2, false},
        {"a sample above its gas's summary maximum", trailerOf(kTwoGases, dated(60), dated(240), 400), 0,
         false},
        {"a last date before the last sample", trailerOf(kTwoGases, dated(60), dated(60)), 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Units u;
        u.header(kP0, kP0 + 0x50);
        u.unit(U::SectionMark, kP0 + 0x50, kP0 + 0x52);
        qint32 at = u.samples(kP0 + 0x52, 5);
        for (int k = 0; k < c.extraSamplesOfGas0; ++k, at += 4) u.sample(at, 0);
        u.trailer(at, at + 0x2A, c.trailer);
        const size_t next = u.header(at + 0x2A, at + 0x7A);
        const bd::Stretch s = bd::StretchOf(u.ring, 0, next, kTwoGases);
        EXPECT_EQ(bd::TrailerConfirmed(u.ring, s, stampAt(kP0)), c.confirmed);
    }
}

// A log without its trailer (its last sample at 540 s) against the next header's date.
TEST(IntervalSeamWitnesses, ALogWithoutItsTrailerEndsBeforeTheNextBegan) {
    struct Case {
        const char* name;
        platform::OleDate log, next;
        bool begunBefore;
    };
    const std::vector<Case> cases = {
        {"the next begun after the last sample", kDay, after(600), false},
        {"the next begun at the last sample", kDay, after(540), false},
        {"the next begun before the last sample", kDay, after(480), true},
        {"the next dated before the log", kDay, after(-3600), true},
        {"the next's date no calendar holds", kDay, platform::kBadDate, false},
        {"the log's date no calendar holds", platform::kBadDate, after(60), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(bd::NextBegunBeforeItsEnd(stampAt(kP0, c.log), stampAt(kP1, c.next), 10), c.begunBefore);
    }
}

// A log's counts weighed up to its end: one gas more than one sample ahead of the others breaks the
// count rule; any other unit before its end leaves it to the walk.
TEST(IntervalSeamWitnesses, ALogsCountsAreWeighedUpToItsEnd) {
    struct Case {
        const char* name;
        int gas0Ahead;
        bool damagedBetween;
        bool apart;
    };
    const std::vector<Case> cases = {
        {"counts as written", 1, false, false},
        {"one gas two samples ahead", 2, false, true},
        {"the same behind a damaged record: the walk names it", 2, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Units u;
        u.header(kP0, kP0 + 0x50);
        u.unit(U::SectionMark, kP0 + 0x50, kP0 + 0x52);
        qint32 at = u.samples(kP0 + 0x52, 3);
        if (c.damagedBetween) {
            u.unit(U::DamagedRecord, at, at + 4);
            at += 4;
        }
        for (int k = 0; k < c.gas0Ahead; ++k, at += 4) u.sample(at, 0);
        u.blank(at);
        u.header(kP1, kP1 + 0x50);
        EXPECT_EQ(bd::CountsApartToItsEnd(u.ring, 0, stampAt(kP0)), c.apart);
    }
}

// A log of four gases up to its trailer, or without it up to the next header: the instrument samples
// every listed gas each interval, one after another, so the counts lie within one of each other
// whichever gas leads (an interval its end cut), with a trailer or without. Any gas outside that is a
// run changed on the line.
TEST(IntervalSeamWitnesses, TheGasesOfEveryLogLieWithinOneSampleOfEachOther) {
    struct Case {
        const char* name;
        std::array<int, 4> samples;  // of gases 0 to 3
        bool apart;
    };
    const std::vector<Case> cases = {
        {"as many of each", {3, 3, 3, 3}, false},
        {"an interval cut after two gases", {4, 4, 3, 3}, false},
        {"an interval cut after three: one gas one short", {4, 4, 4, 3}, false},
        {"one gas one ahead, not the first", {3, 3, 4, 3}, false},
        {"none yet of one gas, one of the others", {1, 1, 1, 0}, false},
        {"one gas two short", {5, 5, 5, 3}, true},
        {"one gas two short, the first", {3, 5, 5, 5}, true},
        {"none yet of one gas, two of the others", {2, 2, 2, 0}, true},
        {"one gas two ahead", {3, 3, 5, 3}, true},
        {"one gas one ahead as written, another raised two", {4, 3, 5, 3}, true},
        {"one gas one ahead as written, another raised one", {4, 3, 4, 3}, false},
    };
    for (const Case& c : cases)
        for (const bool closed : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (closed ? ", with its trailer" : ", without its trailer"));
            Units u;
            u.header(kP0, kP0 + 0x50, 0x0F);
            u.unit(U::SectionMark, kP0 + 0x50, kP0 + 0x52);
            qint32 at = kP0 + 0x52;
            for (int slot = 0; slot < 4; ++slot) {
                if (c.samples[size_t(slot)] == 0) continue;
                u.sample(at, slot, c.samples[size_t(slot)]);
                at += 4;
            }
            if (closed) {
                u.trailer(at, at + 0x20, {});
                at += 0x20;
            }
            u.blank(at);
            u.header(kP1, kP1 + 0x50, 0x0F);
            EXPECT_EQ(bd::CountsApartToItsEnd(u.ring, 0, {kP0, kDay, 1, kInterval, 0x0F}), c.apart);
        }
}
