// The one count rule over every log of the interval ring: the instrument samples every gas a log's
// header lists each interval, one gas after another, so the counts of its listed gases lie within one
// sample of each other, whichever gas leads, whether the log closed with its trailer or stopped without
// one. A gas two or more short of another, or two ahead, is a run changed on the line: the range names
// the log (RingRange::countsApart), so the walk keeps it on the instrument. A trailer's dates never
// excuse unlike counts (a clock set while the log ran dates them by the new clock), and a log of one gas
// has no count against it. Each case with its one outcome, in a log with its trailer and in the same log
// without one, and the seam's weighing of samples against a trailer (SamplesAgreeWithTrailer) holds to
// the same rule.

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <array>
#include <functional>

#include <gtest/gtest.h>

#include "core/IntervalRing.h"
#include "core/IntervalRingSamples.h"
#include "core/IntervalRingUnits.h"
#include "tests/support/image/MemoryImageBuilder.h"

using namespace testimage;
namespace bd = modBinaryDump;

namespace {

constexpr qint32 kRing = 0x40000;
constexpr int kInterval = 60;
const QDateTime kStart(QDate(2026, 3, 4), QTime(9, 0, 0));

RawDate rawOf(const QDateTime& t) {
    return RawDate::of(t.date().year(), t.date().month(), t.date().day(), t.time().hour(), t.time().minute(),
                       t.time().second());
}

// A log of the gases `listed` (of the four usual ones; a bar-hole measurement's with `barHole`), with
// `counts[slot]` samples of each in one run of the reading 100 + slot, an event of every gas, and a
// trailer whose summary covers those readings, dated at its last sample.
IntervalLog logOf(const std::vector<int>& listed, const std::array<int, 4>& counts, bool barHole = false) {
    IntervalLog log;
    const LogHeader four = LogHeader::withFourGases(barHole ? 0x42 : 0x02);
    log.header = four;
    log.header.gases.clear();
    for (int slot : listed) log.header.gases.push_back(four.gases[size_t(slot)]);
    log.header.interval = kInterval;
    log.header.date = rawOf(kStart);
    std::vector<IntervalRecord> records;
    int most = 0;
    for (int slot : listed) {
        for (int left = counts[size_t(slot)]; left > 0; left -= 200)
            records.push_back(IntervalRecord::sample(slot, quint16(100 + slot), quint8(std::min(left, 200))));
        most = std::max(most, counts[size_t(slot)]);
    }
    records.push_back(IntervalRecord::event(15, 5, 3));
    log.sections = {records};
    IntervalTrailer t;
    for (int slot : listed) {
        TrailerGas g;
        g.tag = quint8((barHole ? 0x60 : 0x20) + slot);
        g.avr = g.max = g.min = quint16(100 + slot);
        g.maxDate = g.minDate = log.header.date;
        t.gases.push_back(g);
    }
    if (barHole) t.endTag = 0x66;
    t.last = rawOf(kStart.addSecs(qint64(most) * kInterval));
    log.trailer = t;
    return log;
}

IntervalRecord& recordOf(IntervalLog& log, int slot) {
    for (IntervalRecord& r : log.sections[0])
        if ((r.b2 & 0x80) && (r.b2 & 0x0F) == slot) return r;
    throw std::logic_error("no record of that gas");
}

const std::vector<int> kFour{0, 1, 2, 3};

struct CountCase {
    const char* name;
    std::function<IntervalLog()> log;
    bool apart;  // the log's gases lie more than one sample apart
};

std::vector<CountCase> cases() {
    std::vector<CountCase> all{
        {"four gases, as many samples of each",
         [] {
             return logOf(kFour, {5, 5, 5, 5});
         },
         false},
        {"an interval the log's end cut: two gases one ahead",
         [] {
             return logOf(kFour, {6, 6, 5, 5});
         },
         false},
        {"one gas one short",
         [] {
             return logOf(kFour, {5, 5, 5, 4});
         },
         false},
        {"one gas one ahead, not the first",
         [] {
             return logOf(kFour, {5, 5, 6, 5});
         },
         false},
        {"none of any gas",
         [] {
             return logOf(kFour, {0, 0, 0, 0});
         },
         false},
        {"one sample of three gases, none of the fourth",
         [] {
             return logOf(kFour, {1, 1, 1, 0});
         },
         false},
        {"three gases, one two short",
         [] {
             return logOf({0, 1, 2}, {9, 9, 7, 0});
         },
         true},
        {"three gases, one one short",
         [] {
             return logOf({0, 1, 2}, {9, 9, 8, 0});
         },
         false},
        {"none of one gas, two of the others",
         [] {
             return logOf(kFour, {2, 2, 2, 0});
         },
         true},
        {"one gas one ahead as written, another raised by two",
         [] {
             return logOf(kFour, {6, 5, 7, 5});
         },
         true},
        {"one gas one ahead as written, another raised by one",
         [] {
             return logOf(kFour, {6, 5, 6, 5});
         },
         false},
        {"a run raised on the line to 255, long runs of the others",
         [] {
             IntervalLog log = logOf(kFour, {300, 300, 300, 300});
             recordOf(log, 1).b3 = 255;
             return log;
         },
         true},
        // The Part's first record of a log, 00 40 80 03, closed with nothing else: the other listed gases
        // were never sampled, which no instrument writes.
        {"the first gas sampled three times (00 40 80 03), the three others never",
         [] {
             IntervalLog log = logOf(kFour, {0, 0, 0, 0});
             log.sections[0].insert(log.sections[0].begin(), IntervalRecord::sample(0, 0x0040, 3));
             return log;
         },
         true},
        {"a log of one gas: no other count to weigh it against",
         [] {
             return logOf({2}, {0, 0, 250, 0});
         },
         false},
        {"a bar-hole measurement of four gases, one two short",
         [] {
             return logOf(kFour, {1, 3, 3, 3}, true);
         },
         true},
        {"a bar-hole measurement of four gases, one one ahead",
         [] {
             return logOf(kFour, {1, 2, 1, 1}, true);
         },
         false},
        // Marker words are samples as taken: counted like any other.
        {"one gas's samples all marker words, as many as the others",
         [] {
             IntervalLog log = logOf(kFour, {5, 5, 5, 5});
             recordOf(log, 3).b0 = recordOf(log, 3).b1 = quint8(0xFE);
             return log;
         },
         false},
        // The walk names these records at their place and keeps the log itself.
        {"two short, behind a sample of a gas the header does not list",
         [] {
             IntervalLog log = logOf({0, 1, 2}, {5, 5, 3, 0});
             log.sections[0].push_back(IntervalRecord::sample(3, 103, 1));
             return log;
         },
         false},
        {"two short, behind a sample record of a run of 0",
         [] {
             IntervalLog log = logOf(kFour, {5, 5, 5, 3});
             log.sections[0].push_back(IntervalRecord::sample(0, 100, 0));
             return log;
         },
         false},
    };
    // Each gas in turn two ahead of the others and two short of them.
    static std::array<std::string, 8> names;
    for (int slot = 0; slot < 4; ++slot) {
        std::array<int, 4> ahead{5, 5, 5, 5}, short_{5, 5, 5, 5};
        ahead[size_t(slot)] = 7;
        short_[size_t(slot)] = 3;
        names[size_t(slot)] = "gas " + std::to_string(slot) + " two ahead of the others";
        names[size_t(4 + slot)] = "gas " + std::to_string(slot) + " two short of the others";
        all.push_back({names[size_t(slot)].c_str(), [ahead] { return logOf(kFour, ahead); }, true});
        all.push_back({names[size_t(4 + slot)].c_str(), [short_] { return logOf(kFour, short_); }, true});
    }
    return all;
}

// The decoded log placed at 40000h: its header's and its end's unit indexes.
struct Placed {
    QByteArray image;
    bd::DecodedRing ring;
    size_t header = 0, end = 0;
    qint32 at = -1;
};
Placed place(const IntervalLog& log) {
    MemoryImageBuilder b;
    const IntervalPlacement p = b.placeIntervalLog(log, kRing);
    Placed out{b.image(), bd::DecodeRing(b.image())};
    const std::vector<bd::RingUnit>& units = out.ring.units;
    out.header = out.end = units.size();
    const qint32 end = log.trailer ? p.trailer : p.next;
    for (size_t k = 0; k < units.size(); ++k) {
        if (units[k].at == p.header) out.header = k;
        if (units[k].at == end) out.end = k;
    }
    out.at = p.header;
    return out;
}

TEST(IntervalRingSamples, EveryLogsGasesLieWithinOneSampleOfEachOther) {
    for (const CountCase& c : cases()) {
        for (const bool closed : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (closed ? ", with its trailer" : ", without its trailer"));
            IntervalLog log = c.log();
            if (!closed) log.trailer.reset();
            const Placed p = place(log);
            ASSERT_LT(p.header, p.ring.units.size());
            ASSERT_LT(p.end, p.ring.units.size());
            ASSERT_EQ(p.ring.units[p.header].unit, bd::IntervalUnit::Header);
            if (closed) {
                ASSERT_EQ(p.ring.units[p.end].unit, bd::IntervalUnit::Trailer);
            }
            const auto stamp = bd::IntervalHeaderStampAt(p.image, p.at);
            ASSERT_TRUE(stamp);
            EXPECT_EQ(bd::SampleCountsApart(p.ring, p.header, p.end, stamp->gases), c.apart);
            // The range carries such a log, so the walk names it and the instrument keeps it.
            EXPECT_EQ(bd::FindIntervalTrendRange(p.image).countsApart,
                      c.apart ? std::vector<qint32>{p.at} : std::vector<qint32>{});
            // Where a trailer's dates are the last witness of a log's end, samples that break the rule
            // are not the log's own.
            if (closed && c.apart) {
                EXPECT_FALSE(bd::SamplesAgreeWithTrailer(p.ring, p.header, p.end, stamp->gases));
            }
        }
    }
}

// The seam's weighing of the samples up to a trailer: the count rule, no sample of a gas the header does
// not list, and every reading within its gas's summary (a marker word bounds nothing).
TEST(IntervalRingSamples, SamplesAgreeWithATrailerThatCoversThem) {
    struct Case {
        const char* name;
        std::function<IntervalLog()> log;
        bool agree;
    };
    const std::vector<Case> cases{
        {"as the instrument writes it",
         [] {
             return logOf(kFour, {5, 5, 5, 5});
         },
         true},
        {"one gas one ahead",
         [] {
             return logOf(kFour, {5, 6, 5, 5});
         },
         true},
        {"one gas two ahead",
         [] {
             return logOf(kFour, {5, 7, 5, 5});
         },
         false},
        {"a reading above its summary's maximum",
         [] {
             IntervalLog log = logOf(kFour, {5, 5, 5, 5});
             recordOf(log, 1).b1 = quint8(0xF4);  // 01F4h, 500
             return log;
         },
         false},
        {"a reading above a summary's maximum over range (DD DD): it bounds nothing",
         [] {
             IntervalLog log = logOf(kFour, {5, 5, 5, 5});
             recordOf(log, 1).b1 = quint8(0xF4);
             log.trailer->gases[1].max = 0xDDDD;
             return log;
         },
         true},
        {"a marker reading above every summary",
         [] {
             IntervalLog log = logOf(kFour, {5, 5, 5, 5});
             recordOf(log, 1).b0 = recordOf(log, 1).b1 = quint8(0xFE);
             return log;
         },
         true},
        {"a sample of a gas the header does not list",
         [] {
             IntervalLog log = logOf({0, 1, 2}, {5, 5, 5, 0});
             log.sections[0].push_back(IntervalRecord::sample(3, 103, 1));
             return log;
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const IntervalLog log = c.log();
        const Placed p = place(log);
        const auto stamp = bd::IntervalHeaderStampAt(p.image, p.at);
        ASSERT_TRUE(stamp);
        EXPECT_EQ(bd::SamplesAgreeWithTrailer(p.ring, p.header, p.end, stamp->gases), c.agree);
    }
}

}  // namespace
