// A log's samples weighed against its own witnesses: its other gases' counts, its trailer's last date
// and its summary's maximum and minimum. Samples run past the log's end only where two witnesses deny
// the same samples, as a run raised on the line leaves them; unlike counts alone (a trend file keeps
// each gas's own count, so one gas may hold more samples than another) or a date alone (a clock set
// while the log ran) never do. Each case with its one outcome.

#include <QDate>
#include <QDateTime>
#include <QTime>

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

// A log of the gases `listed` (of the four usual ones), five samples of each in runs of one reading per
// gas (100 + slot), and a trailer whose summary is those readings, dated at its last sample.
IntervalLog fiveEach(const std::vector<int>& listed) {
    IntervalLog log;
    const LogHeader four = LogHeader::withFourGases();
    log.header = four;
    log.header.gases.clear();
    for (int slot : listed) log.header.gases.push_back(four.gases[size_t(slot)]);
    log.header.interval = kInterval;
    log.header.date = rawOf(kStart);
    std::vector<IntervalRecord> records;
    for (int slot : listed) records.push_back(IntervalRecord::sample(slot, quint16(100 + slot), 5));
    records.push_back(IntervalRecord::event(15, 5, 3));
    log.sections = {records};
    IntervalTrailer t;
    for (int slot : listed) {
        TrailerGas g;
        g.tag = quint8(0x20 + slot);
        g.avr = g.max = g.min = quint16(100 + slot);
        g.maxDate = g.minDate = log.header.date;
        t.gases.push_back(g);
    }
    t.last = rawOf(kStart.addSecs(5 * kInterval));
    log.trailer = t;
    return log;
}

IntervalRecord& recordOf(IntervalLog& log, int slot) {
    for (IntervalRecord& r : log.sections[0])
        if ((r.b2 & 0x80) && (r.b2 & 0x0F) == slot) return r;
    throw std::logic_error("no record of that gas");
}

void lastAt(IntervalLog& log, const QDateTime& t) {
    log.trailer->last = rawOf(t);
}

struct SamplesCase {
    const char* name;
    std::function<IntervalLog()> log;
    bool past;  // samples run past the log's end
};

const std::vector<SamplesCase>& cases() {
    static const std::vector<SamplesCase> all{
        {"as the instrument writes it",
         [] {
             return fiveEach({0, 1, 2, 3});
         },
         false},
        {"a run raised on the line: one gas 250 samples past the others and past the last date",
         [] {
             IntervalLog log = fiveEach({0, 1, 2, 3});
             recordOf(log, 1).b3 = 255;
             return log;
         },
         true},
        {"a run raised by two: two samples past the others and past the last date",
         [] {
             IntervalLog log = fiveEach({0, 1, 2, 3});
             recordOf(log, 1).b3 = 7;
             return log;
         },
         true},
        {"one sample more than the others (an interval the log's end cut), past the last date by one",
         [] {
             IntervalLog log = fiveEach({0, 1, 2, 3});
             recordOf(log, 1).b3 = 6;
             return log;
         },
         false},
        // Each gas keeps its own count of samples in a trend file, so one gas may hold more than another:
        // where the last date allows them, unlike counts are the log as written.
        {"one gas two samples more than the others, the last date at its last sample",
         [] {
             IntervalLog log = fiveEach({0, 1, 2, 3});
             recordOf(log, 1).b3 = 7;
             lastAt(log, kStart.addSecs(7 * kInterval));
             return log;
         },
         false},
        {"a raised run, the clock set on a day while the log ran: its unlike counts alone",
         [] {
             IntervalLog log = fiveEach({0, 1, 2, 3});
             recordOf(log, 1).b3 = 255;
             lastAt(log, kStart.addDays(1));
             return log;
         },
         false},
        {"counts alike, the clock set back five minutes while the log ran: its date alone",
         [] {
             IntervalLog log = fiveEach({0, 1, 2, 3});
             lastAt(log, kStart.addSecs(5 * kInterval - 300));
             return log;
         },
         false},
        {"a raised run, the clock reset to 2000-01-01 while the log ran: a last date before its start "
         "bounds nothing, its unlike counts alone",
         [] {
             IntervalLog log = fiveEach({0, 1, 2, 3});
             recordOf(log, 1).b3 = 255;
             lastAt(log, QDateTime(QDate(2000, 1, 1), QTime(0, 2, 30)));
             return log;
         },
         false},
        {"a raised run, the clock set back two minutes while the log ran: both deny its samples",
         [] {
             IntervalLog log = fiveEach({0, 1, 2, 3});
             recordOf(log, 1).b3 = 255;
             lastAt(log, kStart.addSecs(5 * kInterval - 120));
             return log;
         },
         true},
        // A trend file keeps each gas's own count: three samples of the first gas, none of the others,
        // are stored as records 1 to 3 of that gas alone.
        {"the first gas sampled three times (00 40 80 03), the others never, the last date at its last "
         "sample",
         [] {
             IntervalLog log = fiveEach({0, 1, 2, 3});
             log.sections = {{IntervalRecord::sample(0, 0x0040, 3)}};
             for (TrailerGas& g : log.trailer->gases) g.max = g.min = g.avr = 0x0040;
             lastAt(log, kStart.addSecs(3 * kInterval));
             return log;
         },
         false},
        {"a one-gas log's run raised: no other gas counts against it, its date alone",
         [] {
             IntervalLog log = fiveEach({1});
             recordOf(log, 1).b3 = 255;
             return log;
         },
         false},
        {"one gas two samples more, the last date a day on, their reading above its summary's maximum",
         [] {
             IntervalLog log = fiveEach({0, 1, 2, 3});
             log.sections[0].push_back(IntervalRecord::sample(1, 500, 2));
             lastAt(log, kStart.addDays(1));
             return log;
         },
         true},
        {"the same reading below its summary's minimum",
         [] {
             IntervalLog log = fiveEach({0, 1, 2, 3});
             log.sections[0].push_back(IntervalRecord::sample(1, 50, 2));
             lastAt(log, kStart.addDays(1));
             return log;
         },
         true},
        {"a reading above its summary's maximum, counts alike: the summary alone",
         [] {
             IntervalLog log = fiveEach({0, 1, 2, 3});
             recordOf(log, 1).b1 = char(0xF4);  // 01F4h, 500
             return log;
         },
         false},
        {"a reading above its summary's maximum among the samples every gas has, past the last date: no "
         "gas runs past the others",
         [] {
             IntervalLog log = fiveEach({0, 1, 2, 3});
             recordOf(log, 1).b1 = char(0xF4);
             lastAt(log, kStart);
             return log;
         },
         false},
        {"two samples more of a marker reading, the last date a day on: a marker bounds nothing",
         [] {
             IntervalLog log = fiveEach({0, 1, 2, 3});
             log.sections[0].push_back(IntervalRecord::sample(1, 0xFEFE, 2));
             lastAt(log, kStart.addDays(1));
             return log;
         },
         false},
        {"two samples more above a summary's maximum over range, the last date a day on: it bounds nothing",
         [] {
             IntervalLog log = fiveEach({0, 1, 2, 3});
             log.sections[0].push_back(IntervalRecord::sample(1, 500, 2));
             log.trailer->gases[1].max = 0xDDDD;
             lastAt(log, kStart.addDays(1));
             return log;
         },
         false},
        {"a raised run, no last date written (DD DD): its unlike counts alone",
         [] {
             IntervalLog log = fiveEach({0, 1, 2, 3});
             recordOf(log, 1).b3 = 255;
             log.trailer->lastOver = true;
             return log;
         },
         false},
        {"a raised run in a log whose header date no calendar holds: no date to count from",
         [] {
             IntervalLog log = fiveEach({0, 1, 2, 3});
             recordOf(log, 1).b3 = 255;
             log.header.date.mm = 13;
             return log;
         },
         false},
    };
    return all;
}

TEST(IntervalRingSamples, SamplesRunPastALogsEndOnlyWhereTwoWitnessesDenyThem) {
    for (const SamplesCase& c : cases()) {
        SCOPED_TRACE(c.name);
        MemoryImageBuilder b;
        const IntervalPlacement at = b.placeIntervalLog(c.log(), kRing);
        const QByteArray image = b.image();
        const bd::DecodedRing ring = bd::DecodeRing(image);
        const std::vector<bd::RingUnit>& units = ring.units;
        size_t header = units.size(), trailer = units.size();
        for (size_t k = 0; k < units.size(); ++k) {
            if (units[k].at == at.header) header = k;
            if (units[k].at == at.trailer) trailer = k;
        }
        ASSERT_LT(header, units.size());
        ASSERT_LT(trailer, units.size());
        ASSERT_EQ(units[header].unit, bd::IntervalUnit::Header);
        ASSERT_EQ(units[trailer].unit, bd::IntervalUnit::Trailer);
        const auto stamp = bd::IntervalHeaderStampAt(image, at.header);
        ASSERT_TRUE(stamp);
        EXPECT_EQ(bd::SamplesPastTheirWitnesses(ring, header, trailer,
                                                {stamp->gases, stamp->date, stamp->interval}),
                  c.past);
        // The range carries such a log, so the walk names it and the instrument keeps it.
        EXPECT_EQ(bd::FindIntervalTrendRange(image).samplesBeyond,
                  c.past ? std::vector<qint32>{at.header} : std::vector<qint32>{});
    }
}

}  // namespace
