// The interval ring's decode and the seam of a ring written round, each case with its one right
// outcome. The seam comes from four witnesses: the ring's structure (units of no log after a trailer,
// an erased rest that had room for the next page's first unit), the log numbers, each log's trailer
// dates against its own span, and the samples up to a trailer against it; with it come the logs whose
// gases' sample counts lie more than one apart. Rings are written by the test ring writer (as the instrument
// writes them) and then changed as a case says; what the seam must be follows from the ring as written.

#include <QDateTime>

#include <algorithm>
#include <deque>
#include <functional>
#include <set>

#include <gtest/gtest.h>

#include "core/IntervalRing.h"
#include "core/IntervalRingUnits.h"
#include "core/modBinaryDump.h"
#include "tests/support/image/IntervalRingWriter.h"
#include "tests/support/image/MemoryImageBuilder.h"
#include "tests/support/image/PowerLostRings.h"
#include "tests/support/image/RingEdits.h"

using namespace testimage;
namespace bd = modBinaryDump;
using bd::IntervalUnit;
using bd::NewestEnd;

namespace {

constexpr qint32 kRing = 0x40000, kPage = 0x100;

qint32 pageOf(qint32 at) {
    return at - at % kPage;
}

QByteArray imageOf(const QByteArray& ring) {
    return ImageOfRing(ring);
}

char& at(QByteArray& ring, qint32 address) {
    return ring[address - kRing];
}

quint8 byteAt(const QByteArray& ring, qint32 address) {
    return quint8(ring[address - kRing]);
}

// Every date of the trailer set so that it could close the log of `header`: its summary dates at the
// log's start, its last date at its last sample (sample n is written n intervals after the start).
void fitTrailerTo(QByteArray& ring, qint32 trailer, qint32 header) {
    const QDateTime begun = DateAt(ring, HeaderDateAt(ring, header));
    const TrailerDates d = TrailerDatesOf(ring, trailer);
    for (qint32 date : d.all) SetDate(ring, date, begun);
    SetDate(ring, d.last, begun.addSecs(SamplesBetween(ring, header, trailer) * IntervalOf(ring, header)));
}

qint32 nextPage(qint32 page) {
    return page == 0x4FF00 ? kRing : page + kPage;
}

// ---- The seam table

struct Want {
    qint32 newest = -1;
    NewestEnd end = NewestEnd::Trailer;
    qint32 tail = -1;
    std::set<qint32> kept;
    std::set<qint32> disputed;
    std::set<qint32> outOfCount;
    std::set<qint32> apart;  // logs whose gases' sample counts lie more than one apart
};

struct SeamCase {
    const char* name;
    quint32 seed;
    FullRingWish wish;
    // Changes the ring and says what its seam must be.
    std::function<Want(QByteArray&, const Ring&)> change;
};

using Stop = FullRingWish::Stop;

Want sound(const Ring& r) {
    return {r.logs.back().header};
}

Want newestKept(const Ring& r) {
    return {r.logs.back().header, NewestEnd::Unknown, -1, {r.logs.back().header}};
}

// A log whose first trailer lies in its header's page, which was erased as the log began.
bool trailerInHeadersPage(const QByteArray& ring, qint32 header) {
    return pageOf(TrailerAfter(ring, header)) == pageOf(header);
}

// The last record of a page inside the log at `log`, away from its header's and trailer's pages.
qint32 pageFinalRecordOf(const QByteArray& ring, const StoredInterval& log) {
    const qint32 trailer = TrailerAfter(ring, log.header);
    std::set<qint32> recordsEndingPages;  // records on their page's grid whose end is the page's end
    for (const bd::RingUnit& u : bd::DecodeRing(imageOf(ring)).units)
        if (u.unit == IntervalUnit::Record && u.end % kPage == 0) recordsEndingPages.insert(u.at);
    for (qint32 page = nextPage(pageOf(log.header)); page != pageOf(trailer); page = nextPage(page)) {
        const qint32 last = page + kPage - 4;
        if (recordsEndingPages.count(last) && quint8(byteAt(ring, nextPage(page))) != 0xEE) return last;
    }
    return -1;
}

// The newest log stopped at its page's last byte, the oldest header at 4B000h.
const FullRingWish stoppedAt4B000{.oldestPage = std::pair{0x4B000, 0x4B000}, .newestStop = Stop::NoRoom};

// The oldest header's log number 20 past the newest's.
void numberOldestPastNewest(QByteArray& ring, const Ring& r) {
    SetWord(ring, r.oldestHeader + 2, quint16(r.logs.back().logNo + 20));
}

// The oldest header's log number off the count, next to the seam: that header is named, and the numbers
// place the seam on either side of it (the oldest's number changed, or it is the newest and its own
// did), so where the newest ends is untold. The newest is kept, and so is the oldest unless a trailer
// in its header's page ends it; the walk begins after the later dated of the two.
Want oldestOffTheCount(const QByteArray& b, const Ring& r) {
    const qint32 newest = r.logs.back().header, oldest = r.oldestHeader;
    Want w = newestKept(r);
    const bool oldestEndsInItsPage = trailerInHeadersPage(b, oldest);
    if (!oldestEndsInItsPage) w.kept.insert(oldest);
    w.outOfCount = {oldest};
    if (DateAt(b, HeaderDateAt(b, oldest)) > DateAt(b, HeaderDateAt(b, newest))) {
        w.newest = oldest;
        w.end = oldestEndsInItsPage ? NewestEnd::Trailer : NewestEnd::Unknown;
    }
    return w;
}

std::vector<qint32> headersOf(const Ring& r) {
    std::vector<qint32> out;
    for (const StoredInterval& log : r.logs) out.push_back(log.header);
    return out;
}

// A log of r.logs[from, to) with a trailer and an interval under five minutes, so that a clock set back
// five minutes while it ran dates its last date before its last sample; to when none is.
size_t shortIntervalLog(const QByteArray& b, const Ring& r, size_t from, size_t to) {
    for (size_t k = from; k < to; ++k)
        if (r.logs[k].interval < 300 && TrailerAfter(b, r.logs[k].header) >= 0) return k;
    ADD_FAILURE() << "no log with an interval under five minutes";
    return to;
}

// How a person set the instrument's clock while a log ran: each denies that log's trailer by its dates
// alone (its last date before its last sample, after its latest, or years before its start).
enum class Clock { Back5Minutes, On2Hours, Reset };
const char* clockName(Clock c) {
    switch (c) {
        case Clock::Back5Minutes:
            return "set back 5 minutes";
        case Clock::On2Hours:
            return "set on 2 hours";
        default:
            return "reset to 2000-01-01";
    }
}
void setClock(QByteArray& b, const std::vector<qint32>& logs, size_t k, Clock c) {
    const qint64 by = c == Clock::Back5Minutes ? -300
                      : c == Clock::On2Hours   ? 7200
                                               : ClockResetBy(b, logs[k]);
    SetClockWhileLogging(b, logs, k, by);
}

// Every record from the header at `header` up to `to` rewritten as one sample of the log's gases in
// turn, a reading of 1: as many samples of each (one more at most), none of another gas.
void sampleInTurn(QByteArray& b, qint32 header, qint32 to) {
    const auto stamp = bd::IntervalHeaderStampAt(imageOf(b), header);
    std::vector<int> gases;
    for (int g = 0; g < 6; ++g)
        if (stamp->gases & (1u << g)) gases.push_back(g);
    const std::vector<bd::RingUnit> units = bd::DecodeRing(imageOf(b)).units;
    size_t k = size_t(
        std::find_if(units.begin(), units.end(), [&](const bd::RingUnit& u) { return u.at == header; }) -
        units.begin());
    size_t turn = 0;
    for (k = (k + 1) % units.size(); units[k].at != to; k = (k + 1) % units.size()) {
        if (units[k].unit != IntervalUnit::Record) continue;
        const char record[4] = {0, 1, char(0x80 | gases[turn++ % gases.size()]), 1};
        for (int i = 0; i < 4; ++i) at(b, units[k].at + i) = record[i];
    }
}

// The trailer's summary words of every block set to `word`.
void summaryWords(QByteArray& b, qint32 trailer, quint16 word) {
    const QByteArray page = b.mid(pageOf(trailer) - kRing, kPage);
    bd::TrailerLayout layout;
    ASSERT_TRUE(bd::IntervalTrailerLayout(page, trailer % kPage, layout));
    for (int k = 0; k < layout.blocks; ++k)
        for (int field : {1, 3, 11}) SetWord(b, pageOf(trailer) + layout.block(k) + field, word);
}

// A sample record of the log at `header` before `to` whose run is 1 to 3, or -1.
qint32 shortRunBefore(const QByteArray& b, qint32 header, qint32 to) {
    for (const bd::RingUnit& u : bd::DecodeRing(imageOf(b)).units)
        if (u.unit == IntervalUnit::Record && u.at > header && u.at < to && (byteAt(b, u.at + 2) & 0x80) &&
            byteAt(b, u.at + 3) >= 1 && byteAt(b, u.at + 3) <= 3)
            return u.at;
    return -1;
}

// The newest log ends at 4FFFFh with its trailer, the oldest header at 40000h: its end is told by its
// trailer's dates and its samples alone.
const FullRingWish ringEndDated{
    .oldestPage = std::pair{0x40000, 0x40000}, .oldestAtPageStart = true, .newestEndsAtRingEnd = true};

// The newest trailer's last date at `lastSample` plus `by` seconds, its last sample n intervals after
// its start less one (an interval the log's end cut).
void lastDateAtLastSample(QByteArray& b, const Ring& r, qint64 by) {
    const qint32 header = r.logs.back().header, trailer = TrailerAfter(b, header);
    const qint64 n = SamplesBetween(b, header, trailer);
    SetDate(b, TrailerDatesOf(b, trailer).last,
            DateAt(b, HeaderDateAt(b, header)).addSecs((n - 1) * IntervalOf(b, header) + by));
}

// The surviving logs numbered as `number` gives them, oldest first.
void renumber(QByteArray& ring, const Ring& r, const std::function<quint16(size_t)>& number) {
    for (size_t k = 0; k < r.logs.size(); ++k) SetWord(ring, r.logs[k].header + 2, number(k));
}

// The low byte of the header's log number changed, so that one changed byte makes the number read of
// the newest's own and of the one before the oldest's (no 0, which a count starting again writes).
void lowByteChanged(QByteArray& ring, qint32 header) {
    const quint16 was = LogNoOf(ring, header);
    quint16 changed = quint16((was & 0xFF00) | ((was + 0x40) & 0x00FF));
    if (changed == 0) changed = 0x0080;
    SetWord(ring, header + 2, changed);
}

Want newestNamedAndKept(const Ring& r) {
    Want w = newestKept(r);
    w.outOfCount = {r.logs.back().header};
    return w;
}

// The log number of the header at `off` moved off the count: named there, the seam as written.
Want numberOffTheCount(QByteArray& b, const Ring& r, qint32 off) {
    SetWord(b, off + 2, quint16(LogNoOf(b, off) + 0x8000));
    Want w = sound(r);
    w.outOfCount = {off};
    return w;
}

// A middle log whose trailer ends its page, the next header beginning the next page: that trailer
// erased, as a power loss leaves the log, and the next header dated `by` seconds from the log's last
// sample (n intervals after its start less one). The numbers and the structure tell where it ends, so
// a next header dated before that (a clock set back as the power came back) leaves it as written.
Want trailerlessMiddleLog(QByteArray& b, const Ring& r, qint64 by) {
    for (size_t k = 1; k + 2 < r.logs.size(); ++k) {
        const qint32 trailer = TrailerAfter(b, r.logs[k].header);
        const qint32 end = TrailerDatesOf(b, trailer).last + 6, next = r.logs[k + 1].header;
        if (trailer < 0 || next != nextPage(pageOf(trailer)) || pageOf(trailer) == pageOf(r.logs[k].header) ||
            b.mid(end - kRing, pageOf(trailer) + kPage - end) !=
                QByteArray(pageOf(trailer) + kPage - end, char(0xFF)))
            continue;
        const qint64 n = SamplesBetween(b, r.logs[k].header, trailer);
        b.replace(trailer - kRing, end - trailer, QByteArray(end - trailer, char(0xFF)));
        SetDate(b, HeaderDateAt(b, next),
                DateAt(b, HeaderDateAt(b, r.logs[k].header)).addSecs((n - 1) * r.logs[k].interval + by));
        return sound(r);
    }
    ADD_FAILURE() << "no middle log whose trailer ends its page before the next header";
    return {};
}

const std::vector<SeamCase>& seamCases() {
    static const std::vector<SeamCase> cases{
        {"sound: the newest log ends with its trailer",
         11,
         {.minGapPages = 1},
         [](QByteArray&, const Ring& r) { return sound(r); }},
        {"sound: the clock set back",
         12,
         {.minGapPages = 1, .clockSetBack = true},
         [](QByteArray&, const Ring& r) { return sound(r); }},
        {"the newest trailer ends at 4FFFFh, the oldest header at 40000h: its gases and dates confirm it",
         13,
         {.oldestPage = std::pair{0x40000, 0x40000}, .oldestAtPageStart = true, .newestEndsAtRingEnd = true},
         [](QByteArray& b, const Ring& r) {
             EXPECT_FALSE(trailerInHeadersPage(b, r.logs.back().header));
             return sound(r);
         }},
        {"the same, its last date a year on: its end cannot be told",
         13,
         {.oldestPage = std::pair{0x40000, 0x40000}, .oldestAtPageStart = true, .newestEndsAtRingEnd = true},
         [](QByteArray& b, const Ring& r) {
             const TrailerDates t = TrailerDatesOf(b, TrailerAfter(b, r.logs.back().header));
             SetDate(b, t.last, DateAt(b, t.last).addYears(1));
             return newestKept(r);
         }},
        {"stopped where its erased rest had room: the tail begins on the next page",
         14,
         {.minGapPages = 1, .newestStop = Stop::WithRoom, .tailGasListed = true},
         [](QByteArray&, const Ring& r) {
             return Want{r.logs.back().header, NewestEnd::Stopped, nextPage(pageOf(r.newestEnd - 1))};
         }},
        {"stopped at its page's last byte: its end cannot be told", 15, stoppedAt4B000,
         [](QByteArray&, const Ring& r) { return newestKept(r); }},
        {"stopped at its page's last byte, the clock set back",
         16,
         {.newestStop = Stop::NoRoom, .clockSetBack = true},
         [](QByteArray&, const Ring& r) { return newestKept(r); }},
        {"stopped at its page's last byte, a tail without its trailer",
         17,
         {.newestStop = Stop::NoRoom, .tailWithoutTrailer = true},
         [](QByteArray&, const Ring& r) { return newestKept(r); }},
        {"the tail's trailer, meeting the oldest header in its page, dated as the newest log's own",
         18,
         {.oldestAtPageStart = false, .minGapPages = 1, .newestStop = Stop::NoRoom},
         [](QByteArray& b, const Ring& r) {
             const qint32 tail = TrailerAfter(b, r.logs.back().header);
             RetagTrailerTo(b, tail, r.logs.back().header);
             fitTrailerTo(b, tail, r.logs.back().header);
             return newestKept(r);
         }},
        {"the tail's trailer of a gas the newest log does not list, dated as its own: another log's",
         18,
         {.oldestAtPageStart = true, .minGapPages = 1, .newestStop = Stop::NoRoom},
         [](QByteArray& b, const Ring& r) {
             const qint32 tail = TrailerAfter(b, r.logs.back().header);
             RetagTrailerTo(b, tail, r.logs.back().header, false);
             fitTrailerTo(b, tail, r.logs.back().header);
             return newestKept(r);
         }},
        {"the oldest header's mark damaged after a tail without its trailer: the oldest log's trailer, "
         "of the newest log's gases and dates, never closes the newest",
         17,
         {.newestStop = Stop::NoRoom, .tailWithoutTrailer = true},
         [](QByteArray& b, const Ring& r) {
             const qint32 trailer = TrailerAfter(b, r.oldestHeader);
             at(b, r.oldestHeader + 1) = char(0xEF);
             RetagTrailerTo(b, trailer, r.logs.back().header);
             fitTrailerTo(b, trailer, r.logs.back().header);
             return newestKept(r);
         }},
        {"a reset clock dates the newest log just before the tail's trailer",
         19,
         {.oldestAtPageStart = true, .minGapPages = 1, .newestStop = Stop::NoRoom},
         [](QByteArray& b, const Ring& r) {
             const TrailerDates t = TrailerDatesOf(b, TrailerAfter(b, r.logs.back().header));
             SetDate(b, HeaderDateAt(b, r.logs.back().header), DateAt(b, t.last).addSecs(-1800));
             return newestKept(r);
         }},
        {"the same with the oldest header's mark damaged",
         19,
         {.oldestAtPageStart = true, .minGapPages = 1, .newestStop = Stop::NoRoom},
         [](QByteArray& b, const Ring& r) {
             const TrailerDates t = TrailerDatesOf(b, TrailerAfter(b, r.logs.back().header));
             SetDate(b, HeaderDateAt(b, r.logs.back().header), DateAt(b, t.last).addSecs(-1800));
             at(b, r.oldestHeader + 1) = char(0xEF);
             return newestKept(r);
         }},
        {"the oldest header's log number past the newest's: the oldest named, never a sound neighbour", 21,
         stoppedAt4B000,
         [](QByteArray& b, const Ring& r) {
             numberOldestPastNewest(b, r);
             return oldestOffTheCount(b, r);
         }},
        {"the same, the newest dated just before the tail's trailer", 21, stoppedAt4B000,
         [](QByteArray& b, const Ring& r) {
             numberOldestPastNewest(b, r);
             const TrailerDates t = TrailerDatesOf(b, TrailerAfter(b, r.logs.back().header));
             const QDateTime last = DateAt(b, t.last);
             for (qint32 d : t.all) SetDate(b, d, last);
             SetDate(b, HeaderDateAt(b, r.logs.back().header), last.addSecs(-600));
             return oldestOffTheCount(b, r);
         }},
        {"the same with a tail without its trailer",
         21,
         {.oldestPage = std::pair{0x4B000, 0x4B000}, .newestStop = Stop::NoRoom, .tailWithoutTrailer = true},
         [](QByteArray& b, const Ring& r) {
             numberOldestPastNewest(b, r);
             return oldestOffTheCount(b, r);
         }},
        {"log numbers that never stop counting on: every log that could be the newest is kept", 21,
         stoppedAt4B000,
         [](QByteArray& b, const Ring& r) {
             Want w = newestKept(r);
             for (size_t k = 0; k < r.logs.size(); ++k) {
                 SetWord(b, r.logs[k].header + 2, quint16(k * 65536 / r.logs.size()));
                 // A log whose trailer lies in its header's page ends there whichever is the newest.
                 if (pageOf(TrailerAfter(b, r.logs[k].header)) != pageOf(r.logs[k].header) ||
                     k + 1 == r.logs.size())
                     w.kept.insert(r.logs[k].header);
             }
             return w;
         }},
        {"a middle header's log number off the count: named, the seam as written",
         22,
         {.minGapPages = 1},
         [](QByteArray& b, const Ring& r) {
             const qint32 h = r.logs[r.logs.size() / 2].header;
             SetWord(b, h + 2, quint16(LogNoOf(b, h) + 0x8000));
             Want w = sound(r);
             w.outOfCount = {h};
             return w;
         }},
        {"the oldest header's log number the newest's, the newest's end untold: both sides kept", 23,
         stoppedAt4B000,
         [](QByteArray& b, const Ring& r) {
             SetWord(b, r.oldestHeader + 2, r.logs.back().logNo);
             return oldestOffTheCount(b, r);
         }},
        {"a middle log's trailer dated a year on, its end told by the numbers and the structure: as written",
         24,
         {.minGapPages = 1},
         [](QByteArray& b, const Ring& r) {
             const TrailerDates t = TrailerDatesOf(b, TrailerAfter(b, r.logs[1].header));
             SetDate(b, t.last, DateAt(b, t.last).addYears(1));
             return sound(r);
         }},
        {"a middle log's last date before its last sample, its end told by the numbers and the structure: "
         "as written",
         25,
         {.minGapPages = 1},
         [](QByteArray& b, const Ring& r) {
             const TrailerDates t = TrailerDatesOf(b, TrailerAfter(b, r.logs[1].header));
             SetDate(b, t.last, DateAt(b, HeaderDateAt(b, r.logs[1].header)));
             return sound(r);
         }},
        {"last dates as late as an event after the last sample reaches: sound",
         26,
         {.minGapPages = 1},
         [](QByteArray& b, const Ring& r) {
             for (const StoredInterval* log : {&r.logs[1], &r.logs.back()}) {
                 const TrailerDates t = TrailerDatesOf(b, TrailerAfter(b, log->header));
                 const QDateTime lastSample =
                     DateAt(b, HeaderDateAt(b, log->header)).addSecs(qint64(log->records()) * log->interval);
                 SetDate(b, t.last, lastSample.addSecs(std::max(log->interval, 900)));
             }
             return sound(r);
         }},
        {"an older log's page-final record erased: a second stop, which its numbers deny",
         27,
         {.newestEndsAtRingEnd = true},
         [](QByteArray& b, const Ring& r) {
             const StoredInterval& struck = r.logs[2];
             const qint32 record = pageFinalRecordOf(b, struck);
             EXPECT_GE(record, 0);
             for (int i = 0; i < 4; ++i) at(b, record + i) = char(0xFF);
             return Want{r.logs.back().header, NewestEnd::Trailer, -1, {struck.header}, {record + 4}};
         }},
        {"an older log's page-final record erased, the oldest header at 40000h: a stop its numbers deny",
         27,
         {.oldestPage = std::pair{0x40000, 0x40000}, .oldestAtPageStart = true, .newestEndsAtRingEnd = true},
         [](QByteArray& b, const Ring& r) {
             const StoredInterval& struck = r.logs[2];
             const qint32 record = pageFinalRecordOf(b, struck);
             EXPECT_GE(record, 0);
             for (int i = 0; i < 4; ++i) at(b, record + i) = char(0xFF);
             // The numbers name the newest log, its trailer's dates confirm its end.
             return Want{r.logs.back().header, NewestEnd::Trailer, -1, {struck.header}, {record + 4}};
         }},
        {"records of no log after an older log's trailer in its page: a stop its numbers deny",
         28,
         {.minGapPages = 1},
         [](QByteArray& b, const Ring& r) {
             // An older log whose trailer is followed by its page's erased rest.
             size_t k = 1;
             qint32 trailer = -1, end = -1;
             for (; k + 2 < r.logs.size(); ++k) {
                 trailer = TrailerAfter(b, r.logs[k].header);
                 end = TrailerDatesOf(b, trailer).last + 6;
                 if (end + 6 <= pageOf(trailer) + kPage && b.mid(end - kRing, 6) == QByteArray(6, char(0xFF)))
                     break;
             }
             const StoredInterval& struck = r.logs[k];
             // A data section's mark and one record of the next log.
             EXPECT_LE(end + 6, pageOf(trailer) + kPage) << "no room after the trailer";
             const qint32 record = pageFinalRecordOf(b, r.logs[k + 1]);
             at(b, end) = at(b, end + 1) = char(0xEE);
             for (int i = 0; i < 4; ++i) at(b, end + 2 + i) = at(b, record + i);
             return Want{r.logs.back().header, NewestEnd::Trailer, -1, {struck.header}, {end}};
         }},
        {"the newest trailer's mark damaged: it still closes its log",
         29,
         {.minGapPages = 1},
         [](QByteArray& b, const Ring& r) {
             const qint32 trailer = TrailerAfter(b, r.logs.back().header);
             EXPECT_GE(pageOf(trailer) + kPage - r.newestEnd, 4) << "no room after the newest trailer";
             at(b, trailer + 1) = char(0xEF);
             return sound(r);
         }},
        // ---- The last witness: dates and samples where nothing else tells the newest's end
        {"the newest trailer's last date at its last sample: its own", 13, ringEndDated,
         [](QByteArray& b, const Ring& r) {
             lastDateAtLastSample(b, r, 0);
             return sound(r);
         }},
        {"the newest trailer's last date a second before its last sample: its end cannot be told", 13,
         ringEndDated,
         [](QByteArray& b, const Ring& r) {
             lastDateAtLastSample(b, r, -1);
             return newestKept(r);
         }},
        {"one gas one sample more up to the newest trailer (a cut interval): its own", 13, ringEndDated,
         [](QByteArray& b, const Ring& r) {
             const qint32 header = r.logs.back().header, trailer = TrailerAfter(b, header);
             sampleInTurn(b, header, trailer);
             const qint32 run = shortRunBefore(b, header, trailer);
             EXPECT_GE(run, 0);
             at(b, run + 3) = char(byteAt(b, run + 3) + 1);
             fitTrailerTo(b, trailer, header);
             summaryWords(b, trailer, 0xFFFF);
             return sound(r);
         }},
        {"one gas two samples more up to the newest trailer: not its own", 13, ringEndDated,
         [](QByteArray& b, const Ring& r) {
             const qint32 header = r.logs.back().header, trailer = TrailerAfter(b, header);
             sampleInTurn(b, header, trailer);
             const qint32 run = shortRunBefore(b, header, trailer);
             EXPECT_GE(run, 0);
             at(b, run + 3) = char(byteAt(b, run + 3) + 2);
             fitTrailerTo(b, trailer, header);
             summaryWords(b, trailer, 0xFFFF);
             return newestKept(r);
         }},
        {"a sample of a gas the newest does not list before its trailer: not its own", 13, ringEndDated,
         [](QByteArray& b, const Ring& r) {
             const qint32 header = r.logs.back().header, trailer = TrailerAfter(b, header);
             sampleInTurn(b, header, trailer);
             const qint32 run = shortRunBefore(b, header, trailer);
             const auto stamp = bd::IntervalHeaderStampAt(imageOf(b), header);
             int unlisted = 0;
             while (stamp->gases & (1u << unlisted)) ++unlisted;
             at(b, run + 2) = char(0x80 | unlisted);
             at(b, run + 3) = char(0);  // no samples: the counts stay alike
             fitTrailerTo(b, trailer, header);
             summaryWords(b, trailer, 0xFFFF);
             return newestKept(r);
         }},
        {"the newest's readings at its summary's maximum and minimum: its own", 13, ringEndDated,
         [](QByteArray& b, const Ring& r) {
             const qint32 header = r.logs.back().header, trailer = TrailerAfter(b, header);
             sampleInTurn(b, header, trailer);  // every reading 1
             fitTrailerTo(b, trailer, header);
             summaryWords(b, trailer, 1);
             return sound(r);
         }},
        {"a reading above the newest summary's maximum: not its own", 13, ringEndDated,
         [](QByteArray& b, const Ring& r) {
             const qint32 header = r.logs.back().header, trailer = TrailerAfter(b, header);
             sampleInTurn(b, header, trailer);
             SetWord(b, shortRunBefore(b, header, trailer), 2);
             fitTrailerTo(b, trailer, header);
             summaryWords(b, trailer, 1);
             return newestKept(r);
         }},
        {"a reading below the newest summary's minimum: not its own", 13, ringEndDated,
         [](QByteArray& b, const Ring& r) {
             const qint32 header = r.logs.back().header, trailer = TrailerAfter(b, header);
             sampleInTurn(b, header, trailer);
             SetWord(b, shortRunBefore(b, header, trailer), 0);
             fitTrailerTo(b, trailer, header);
             summaryWords(b, trailer, 1);
             return newestKept(r);
         }},
        {"marker readings and marker summaries bound nothing: its own", 13, ringEndDated,
         [](QByteArray& b, const Ring& r) {
             const qint32 header = r.logs.back().header, trailer = TrailerAfter(b, header);
             sampleInTurn(b, header, trailer);
             const std::vector<bd::RingUnit> units = bd::DecodeRing(imageOf(b)).units;
             std::vector<qint32> records;  // the first gas's, then the second's
             for (const bd::RingUnit& u : units)
                 if (u.unit == IntervalUnit::Record && u.at > header && records.size() < 2)
                     records.push_back(u.at);
             SetWord(b, records[0], 0xE000);  // above the first gas's maximum, which is a marker
             SetWord(b, records[1], 0xFEFE);  // a marker reading of the second gas, above its maximum 1
             fitTrailerTo(b, trailer, header);
             summaryWords(b, trailer, 1);
             const QByteArray page = b.mid(pageOf(trailer) - kRing, kPage);
             bd::TrailerLayout t;
             bd::IntervalTrailerLayout(page, trailer % kPage, t);
             // The first gas's maximum over range and its minimum no data; the second gas's reading FE FE.
             SetWord(b, pageOf(trailer) + t.block(0) + 3, 0xDDDD);
             SetWord(b, pageOf(trailer) + t.block(0) + 11, 0xFFFF);
             return sound(r);
         }},
        {"a summary block whose tag names no gas, read as the gas before it, its maximum below that gas's "
         "readings: not the newest's own",
         13, ringEndDated,
         [](QByteArray& b, const Ring& r) {
             const qint32 header = r.logs.back().header, trailer = TrailerAfter(b, header);
             sampleInTurn(b, header, trailer);  // every reading 1
             fitTrailerTo(b, trailer, header);
             summaryWords(b, trailer, 1);
             const QByteArray page = b.mid(pageOf(trailer) - kRing, kPage);
             bd::TrailerLayout t;
             EXPECT_TRUE(bd::IntervalTrailerLayout(page, trailer % kPage, t));
             EXPECT_GE(t.blocks, 2);
             at(b, pageOf(trailer) + t.block(1)) = char(0x0F);
             SetWord(b, pageOf(trailer) + t.block(1) + 3, 0);
             return newestKept(r);
         }},
        {"the tail's trailer retagged to the newest's gas and undated, the samples up to it alike: its end "
         "cannot be told",
         19,
         {.oldestAtPageStart = true, .minGapPages = 1, .newestStop = Stop::NoRoom},
         [](QByteArray& b, const Ring& r) {
             const qint32 header = r.logs.back().header, tail = TrailerAfter(b, header);
             RetagTrailerTo(b, tail, header);
             sampleInTurn(b, header, tail);
             summaryWords(b, tail, 0xFFFF);
             for (qint32 d : TrailerDatesOf(b, tail).all) b.replace(d - kRing, 2, QByteArray(2, char(0xDD)));
             return newestKept(r);
         }},
        {"the tail's trailer retagged and dated as the newest's own, its samples not the newest's: its end "
         "cannot be told",
         20,
         {.oldestAtPageStart = true, .minGapPages = 1, .newestStop = Stop::NoRoom},
         [](QByteArray& b, const Ring& r) {
             const qint32 header = r.logs.back().header, tail = TrailerAfter(b, header);
             RetagTrailerTo(b, tail, header);
             fitTrailerTo(b, tail, header);
             return newestKept(r);
         }},
        {"a short newest log alone in its header's page, its trailer there, the clock set back while it ran: "
         "its own",
         31,
         {.oldestPage = std::pair{0x40000, 0x40000}, .oldestAtPageStart = true, .newestAlone = true},
         [](QByteArray& b, const Ring& r) {
             const qint32 header = r.logs.back().header, trailer = TrailerAfter(b, header);
             EXPECT_EQ(pageOf(trailer), 0x4FF00);
             EXPECT_EQ(r.oldestHeader, kRing);
             SetDate(b, TrailerDatesOf(b, trailer).last, DateAt(b, HeaderDateAt(b, header)).addSecs(-300));
             return sound(r);
         }},
        {"a newest log alone in its header's page, the next page begun by records of a gas it lacks: it "
         "stopped at its page's last byte",
         33,
         {.minGapPages = 1, .newestStop = Stop::NoRoom, .tailGasListed = false, .newestAlone = true},
         [](QByteArray& b, const Ring& r) {
             const qint32 header = r.logs.back().header;
             return Want{header, NewestEnd::Stopped, nextPage(pageOf(header))};
         }},
        {"stopped at its page's last byte, its log number one before the oldest's, the tail's trailer of its "
         "gas: the seam reads a log early, the newest's end cannot be told",
         34, stoppedAt4B000,
         [](QByteArray& b, const Ring& r) {
             const StoredInterval& newest = r.logs.back();
             SetWord(b, newest.header + 2, quint16(r.logs.front().logNo - 1));
             RetagTrailerTo(b, TrailerAfter(b, newest.header), newest.header);
             const qint32 before = r.logs[r.logs.size() - 2].header;
             return Want{before, NewestEnd::Trailer, -1, {newest.header}};
         }},
        {"a damaged record of a gas the newest lacks begins the page after its header's: no stop",
         32,
         {.minGapPages = 1},
         [](QByteArray& b, const Ring& r) {
             const qint32 header = r.logs.back().header, page = nextPage(pageOf(header));
             EXPECT_NE(pageOf(TrailerAfter(b, header)), pageOf(header));
             const qint32 first = byteAt(b, page) == 0xEE ? page + 2 : page;
             const auto stamp = bd::IntervalHeaderStampAt(imageOf(b), header);
             int unlisted = 0;
             while (stamp->gases & (1u << unlisted)) ++unlisted;
             at(b, first + 2) = char(0x80 | unlisted);
             return sound(r);
         }},
        // A count that starts again at 0 is as the instrument writes it, wherever it starts.
        {"a count started again with the newest, from 300: as written",
         90,
         {.minGapPages = 1},
         [](QByteArray& b, const Ring& r) {
             renumber(b, r, [&](size_t k) { return quint16(k + 1 < r.logs.size() ? 300 + k : 0); });
             return sound(r);
         }},
        {"a count started again after the oldest, the newest stopped at its page's last byte: the newest "
         "kept",
         91, stoppedAt4B000,
         [](QByteArray& b, const Ring& r) {
             renumber(b, r, [](size_t k) { return quint16(k == 0 ? 100 : k - 1); });
             return newestKept(r);
         }},
        {"a count started again in the middle: as written",
         92,
         {.minGapPages = 1},
         [](QByteArray& b, const Ring& r) {
             const size_t half = r.logs.size() / 2;
             renumber(b, r, [&](size_t k) { return quint16(k < half ? 110 + k : k - half); });
             return sound(r);
         }},
        // The newest's number with its low byte changed, the newest stopped at its page's last byte:
        // one changed byte makes it the newest's or the oldest's, so the seam lies on either side of it
        // and the newest is kept and named; the log before it ends at its own trailer whichever is the
        // newest, and is stored.
        {"stopped at its page's last byte, the newest's number's low byte changed: the newest named and "
         "kept, the log before it as written",
         93, stoppedAt4B000,
         [](QByteArray& b, const Ring& r) {
             lowByteChanged(b, r.logs.back().header);
             return newestNamedAndKept(r);
         }},
        {"the same, the count started again halfway", 94, stoppedAt4B000,
         [](QByteArray& b, const Ring& r) {
             const size_t half = r.logs.size() / 2;
             renumber(b, r, [&](size_t k) { return quint16(k < half ? 200 + k : k - half); });
             lowByteChanged(b, r.logs.back().header);
             return newestNamedAndKept(r);
         }},
    };
    return cases;
}

// A clock set while a log ran: the instrument dates that log's trailer and every log after it by the
// new clock. Where the log numbers and the ring's structure tell the log's end, it is as written;
// next to a log number off the count only the dates tell, and they deny it.
std::vector<SeamCase> clockCases() {
    std::vector<SeamCase> out;
    quint32 seed = 40;
    for (Clock c : {Clock::Back5Minutes, Clock::On2Hours, Clock::Reset}) {
        const std::string how = clockName(c);
        static std::deque<std::string> names;  // the cases' names, kept for the run
        auto name = [&](const std::string& text) { return names.emplace_back(text).c_str(); };
        out.push_back(
            {name("a clock " + how + " while a middle log ran, the newest closed by its trailer: as written"),
             seed++,
             {.minGapPages = 1},
             [c](QByteArray& b, const Ring& r) {
                 setClock(b, headersOf(r), shortIntervalLog(b, r, 1, r.logs.size() - 1), c);
                 return sound(r);
             }});
        out.push_back(
            {name("a clock " + how + " while a middle log ran, the newest open: as written"),
             seed++,
             {.minGapPages = 1, .newestStop = Stop::WithRoom, .tailGasListed = true},
             [c](QByteArray& b, const Ring& r) {
                 std::vector<qint32> logs = headersOf(r);
                 logs.pop_back();  // the newest has no trailer of its own
                 setClock(b, logs, shortIntervalLog(b, r, 1, r.logs.size() - 1), c);
                 return Want{r.logs.back().header, NewestEnd::Stopped, nextPage(pageOf(r.newestEnd - 1))};
             }});
        // No stop shows the newest's end, so the numbers alone place the seam: only the newest is kept,
        // a middle log away from the seam as written.
        out.push_back({name("a clock " + how +
                            " while a middle log ran, the newest stopped at its page's last "
                            "byte: as written, the newest kept"),
                       80 + quint32(c),
                       {.minGapPages = 1, .newestStop = Stop::NoRoom},
                       [c](QByteArray& b, const Ring& r) {
                           std::vector<qint32> logs = headersOf(r);
                           logs.pop_back();
                           setClock(b, logs, shortIntervalLog(b, r, 1, r.logs.size() - 2), c);
                           return newestKept(r);
                       }});
        // A newest log of an interval under five minutes.
        const quint32 shortNewest = 61 + quint32(c);
        out.push_back({name("a clock " + how + " while the newest ran, closed by its trailer: as written"),
                       shortNewest,
                       {.minGapPages = 1},
                       [c](QByteArray& b, const Ring& r) {
                           EXPECT_LT(r.logs.back().interval, 300);
                           setClock(b, headersOf(r), r.logs.size() - 1, c);
                           return sound(r);
                       }});
        out.push_back({name("a clock " + how + " while a log ran before a number off the count: kept"),
                       seed++,
                       {.minGapPages = 1},
                       [c](QByteArray& b, const Ring& r) {
                           const size_t k = shortIntervalLog(b, r, 1, r.logs.size() - 3);
                           const qint32 off = r.logs[k + 1].header;
                           SetWord(b, off + 2, quint16(LogNoOf(b, off) + 0x8000));
                           setClock(b, headersOf(r), k, c);
                           return Want{
                               r.logs.back().header, NewestEnd::Trailer, -1, {r.logs[k].header}, {}, {off}};
                       }});
    }
    out.push_back(
        {"the log number before the newest's off the count, the newest's breaking it too: named, the "
         "seam as written",
         52,
         {.minGapPages = 1},
         [](QByteArray& b, const Ring& r) {
             return numberOffTheCount(b, r, r.logs[r.logs.size() - 2].header);
         }});
    out.push_back({"the second-oldest log number off the count, next to the seam: named, the seam as written",
                   53,
                   {.minGapPages = 1},
                   [](QByteArray& b, const Ring& r) { return numberOffTheCount(b, r, r.logs[1].header); }});
    out.push_back(
        {"a log before a number off the count, its header dated on no calendar: no date denies its "
         "trailer, as written",
         55,
         {.minGapPages = 1},
         [](QByteArray& b, const Ring& r) {
             const size_t k = r.logs.size() / 2;
             EXPECT_GE(TrailerAfter(b, r.logs[k].header), 0);
             at(b, HeaderDateAt(b, r.logs[k].header) + 1) = char(13);  // month 13
             return numberOffTheCount(b, r, r.logs[k + 1].header);
         }});
    out.push_back({"a middle log without its trailer, the next header dated at its last sample: as written",
                   54,
                   {.minGapPages = 1},
                   [](QByteArray& b, const Ring& r) { return trailerlessMiddleLog(b, r, 0); }});
    out.push_back(
        {"a middle log without its trailer, the next header dated a second before its last sample: as "
         "written",
         54,
         {.minGapPages = 1},
         [](QByteArray& b, const Ring& r) { return trailerlessMiddleLog(b, r, -1); }});
    return out;
}

// ---- A clock set while each log ran, and samples past a log's end, in each layout of the newest

// The newest log open (stopped where its page's erased rest had room), closed by its trailer with the
// tail after it, or stopped at its page's last byte with the oldest header at 4B100h (no stop shows:
// the numbers alone place the seam).
enum class Newest { Open, Closed, StoppedAtPageEnd };
const char* newestName(Newest n) {
    switch (n) {
        case Newest::Open:
            return "the newest open";
        case Newest::Closed:
            return "the newest closed by its trailer";
        default:
            return "the newest stopped at its page's last byte, the oldest header at 4B100h";
    }
}
FullRingWish wishOf(Newest n) {
    switch (n) {
        case Newest::Open:
            return {.minGapPages = 1, .newestStop = Stop::WithRoom, .tailGasListed = true};
        case Newest::Closed:
            return {.minGapPages = 1};
        default:
            return {.oldestPage = std::pair{0x4B100, 0x4B100},
                    .oldestAtPageStart = true,
                    .newestStop = Stop::NoRoom};
    }
}
// What the seam of the ring as written is in each layout.
Want asWritten(Newest n, const Ring& r) {
    switch (n) {
        case Newest::Open:
            return {r.logs.back().header, NewestEnd::Stopped, nextPage(pageOf(r.newestEnd - 1))};
        case Newest::Closed:
            return sound(r);
        default:
            return newestKept(r);
    }
}
// The surviving headers whose logs have a trailer of their own, oldest first.
std::vector<qint32> trailedHeaders(const Ring& r, Newest n) {
    std::vector<qint32> logs = headersOf(r);
    if (n != Newest::Closed) logs.pop_back();
    return logs;
}

enum class Which { Oldest, Middle, BeforeNewest, Newest };
const char* whichName(Which w) {
    switch (w) {
        case Which::Oldest:
            return "the oldest log";
        case Which::Middle:
            return "a middle log";
        case Which::BeforeNewest:
            return "the log before the newest";
        default:
            return "the newest log";
    }
}
size_t indexOf(Which w, const Ring& r) {
    const size_t m = r.logs.size();
    switch (w) {
        case Which::Oldest:
            return 0;
        case Which::Middle:
            return m / 2;
        case Which::BeforeNewest:
            return m - 2;
        default:
            return m - 1;
    }
}

// The first seed from `from` on whose ring in that layout holds the log in question with a trailer and
// an interval under five minutes (so that a clock set back five minutes while it ran dates its last date
// before its last sample), a middle log away from the oldest and the one before the newest.
quint32 seedFor(Newest n, Which w, quint32 from) {
    for (quint32 seed = from;; ++seed) {
        const Ring r = IntervalRingWriter(seed).full(wishOf(n));
        const size_t k = indexOf(w, r);
        if (r.logs.size() < 5 || r.logs[k].interval >= 300 || TrailerAfter(r.bytes, r.logs[k].header) < 0)
            continue;
        return seed;
    }
}

// The last sample record of the log at `header` before its trailer, of a run short enough to raise by
// two or more, in a log of two gases or more whose trailer holds its last date: -1 where none is.
qint32 lastShortRun(const QByteArray& b, qint32 header) {
    const qint32 trailer = TrailerAfter(b, header);
    const auto stamp = bd::IntervalHeaderStampAt(imageOf(b), header);
    if (trailer < 0 || !stamp || (stamp->gases & (stamp->gases - 1)) == 0 ||
        DateAt(b, TrailerDatesOf(b, trailer).last).date().year() < 2000)
        return -1;
    qint32 found = -1;
    bool inLog = false;
    for (const bd::RingUnit& u : bd::DecodeRing(imageOf(b)).units) {
        inLog = inLog || u.at == header;
        if (!inLog) continue;
        if (u.at == trailer) break;
        if (u.unit == IntervalUnit::Record && (byteAt(b, u.at + 2) & 0x80) && byteAt(b, u.at + 3) <= 253)
            found = u.at;
    }
    return found;
}

quint32 seedWithShortRun(Newest n, Which w, quint32 from) {
    for (quint32 seed = from;; ++seed) {
        const Ring r = IntervalRingWriter(seed).full(wishOf(n));
        if (r.logs.size() >= 5 && lastShortRun(r.bytes, r.logs[indexOf(w, r)].header) >= 0) return seed;
    }
}

// A clock a person set back, on or reset while each log ran, the oldest and the one before the newest
// included: the instrument dates that log's trailer and every log after it by the new clock. In each
// layout every log is as written: the numbers and the structure tell its end, and where they leave it
// open beside a seam the numbers alone place, its samples up to its trailer are its own.
std::vector<SeamCase> everyLogsClockCases() {
    std::vector<SeamCase> out;
    static std::deque<std::string> names;
    quint32 from = 200;
    for (Newest n : {Newest::Open, Newest::Closed, Newest::StoppedAtPageEnd})
        for (Which w : {Which::Oldest, Which::Middle, Which::BeforeNewest, Which::Newest}) {
            if (w == Which::Newest && n != Newest::Closed) continue;  // no trailer of its own
            const quint32 seed = seedFor(n, w, from);
            from = seed + 1;
            for (Clock c : {Clock::Back5Minutes, Clock::On2Hours, Clock::Reset})
                out.push_back({names
                                   .emplace_back(std::string("a clock ") + clockName(c) + " while " +
                                                 whichName(w) + " ran, " + newestName(n) + ": as written")
                                   .c_str(),
                               seed, wishOf(n), [n, w, c](QByteArray& b, const Ring& r) {
                                   setClock(b, trailedHeaders(r, n), indexOf(w, r), c);
                                   return asWritten(n, r);
                               }});
        }
    return out;
}

// A sample record's run raised on the line near a log's end: samples of one gas past the others' count
// and past the trailer's last date. That log is named and kept in every layout, whichever log it is:
// as a log whose gases' counts lie more than one apart where the numbers and the structure tell its
// end; beside a seam the numbers alone place, where its dates and its samples both deny its trailer, as
// a log whose end cannot be told (one changed number there would leave the same ring).
std::vector<SeamCase> samplesPastTheEndCases() {
    std::vector<SeamCase> out;
    static std::deque<std::string> names;
    quint32 from = 400;
    for (Newest n : {Newest::Open, Newest::Closed, Newest::StoppedAtPageEnd})
        for (Which w : {Which::Oldest, Which::Middle, Which::BeforeNewest, Which::Newest}) {
            if (w == Which::Newest && n != Newest::Closed) continue;
            const quint32 seed = seedWithShortRun(n, w, from);
            from = seed + 1;
            out.push_back({names
                               .emplace_back(std::string("the last short run of ") + whichName(w) +
                                             " raised to FFh, " + newestName(n) + ": named and kept")
                               .c_str(),
                           seed, wishOf(n), [n, w](QByteArray& b, const Ring& r) {
                               const qint32 header = r.logs[indexOf(w, r)].header;
                               at(b, lastShortRun(b, header) + 3) = char(0xFF);
                               Want want = asWritten(n, r);
                               const bool besideNumberedSeam =
                                   n == Newest::StoppedAtPageEnd && w != Which::Middle;
                               (besideNumberedSeam ? want.kept : want.apart).insert(header);
                               return want;
                           }});
        }
    // The same run raised by two, the log's last date moved on to the last of those samples: the
    // instrument samples every gas each interval, so a date that allows them does not make them its own.
    // The seam stays where it lies.
    out.push_back(
        {"a middle log's last short run two samples longer, its last date at its last sample: named and "
         "kept",
         seedWithShortRun(Newest::Closed, Which::Middle, 450), wishOf(Newest::Closed),
         [](QByteArray& b, const Ring& r) {
             const qint32 header = r.logs[indexOf(Which::Middle, r)].header;
             const qint32 run = lastShortRun(b, header);
             at(b, run + 3) = char(byteAt(b, run + 3) + 2);
             const qint32 trailer = TrailerAfter(b, header);
             SetDate(b, TrailerDatesOf(b, trailer).last,
                     DateAt(b, HeaderDateAt(b, header))
                         .addSecs(SamplesBetween(b, header, trailer) * IntervalOf(b, header)));
             Want want = sound(r);
             want.apart.insert(header);
             return want;
         }});
    return out;
}

std::set<qint32> asSet(const std::vector<qint32>& v) {
    return {v.begin(), v.end()};
}

TEST(IntervalRingSeam, EachCombinationOfWitnessesHasItsOneSeam) {
    std::vector<SeamCase> all = seamCases();
    for (SeamCase& c : clockCases()) all.push_back(std::move(c));
    for (SeamCase& c : everyLogsClockCases()) all.push_back(std::move(c));
    for (SeamCase& c : samplesPastTheEndCases()) all.push_back(std::move(c));
    for (const SeamCase& c : all) {
        IntervalRingWriter writer(c.seed);
        const Ring ring = writer.full(c.wish);
        QByteArray bytes = ring.bytes;
        const Want want = c.change(bytes, ring);
        SCOPED_TRACE(std::string(c.name) + ": " + ring.describe().toStdString());
        const QByteArray image = imageOf(bytes);
        const bd::RingSeam seam = bd::SettleRingSeam(bd::DecodeRing(image));
        EXPECT_EQ(seam.newest, want.newest);
        EXPECT_EQ(seam.end, want.end);
        EXPECT_EQ(seam.tail, want.tail);
        EXPECT_EQ(asSet(seam.kept), want.kept);
        EXPECT_EQ(asSet(seam.disputed), want.disputed);
        EXPECT_EQ(asSet(seam.outOfCount), want.outOfCount);
        EXPECT_EQ(asSet(seam.countsApart), want.apart);
        // The range the walk takes carries the same.
        const bd::RingRange range = bd::FindIntervalTrendRange(image);
        EXPECT_EQ(asSet(range.kept), want.kept);
        EXPECT_EQ(asSet(range.countsApart), want.apart);
    }
}

// Rings of every log number the same, and of one header.
TEST(IntervalRingSeam, RingsOfFewOrEqualHeadersSettle) {
    IntervalRingWriter writer(30);
    const Ring ring = writer.full({.minGapPages = 1});
    QByteArray same = ring.bytes;
    for (const StoredInterval& log : ring.logs) SetWord(same, log.header + 2, 7);
    const QByteArray image = imageOf(same);
    const bd::RingSeam seam = bd::SettleRingSeam(bd::DecodeRing(image));
    // Numbers that tell nothing: the ring's one stop, after the newest log's trailer, tells alone.
    EXPECT_EQ(seam.newest, ring.logs.back().header);
    EXPECT_EQ(seam.end, NewestEnd::Trailer);
    EXPECT_TRUE(seam.kept.empty());

    // One header in a ring of records: the log is its own newest and oldest.
    QByteArray one = ring.bytes;
    for (size_t k = 1; k < ring.logs.size(); ++k) at(one, ring.logs[k].header) = char(0x00);
    const QByteArray oneImage = imageOf(one);
    const bd::RingSeam single = bd::SettleRingSeam(bd::DecodeRing(oneImage));
    EXPECT_EQ(single.newest, ring.logs.front().header);
    EXPECT_EQ(single.oldest, ring.logs.front().header);
}

// A log that lost its power while logging (the oldest, one in the middle, the one before the newest,
// two in a row), the next log begun right after its last sample by a clock reset or set back (or at
// that sample, or after it), in every ring shape. The log numbers count on from the one to the next and
// the next header follows its last sample: there it ended, whatever the dates say, so no log is kept
// for it and no number named. Beside a seam the numbers alone place, only where one changed byte of a
// number there, the next header beginning a page and the seam's dates all leave the lost log the
// newest is it kept. With the next header's log number changed on
// the line the numbers tell that end no more: the number is named, and in a ring written round, where
// the dates then deny it (the clock went back), the lost log is kept. With the next header's mark
// changed there is no header for the seam to weigh: the walk names the place.
TEST(IntervalRingSeam, ALogThatLostItsPowerEndsWhereTheNextBeginsHoweverTheClockWasSet) {
    namespace pl = testimage::powerlost;
    pl::forEachRing(
        700, [](const pl::Shape& shape, const pl::Place& place, const pl::Clock& clock, const Ring& r) {
            SCOPED_TRACE(std::string(shape.name) + ", " + place.name + ", " + clock.name + ": " +
                         r.describe().toStdString());
            ASSERT_GE(pl::nextHeader(r), 0) << "no log lost its power before another";
            for (pl::Witness w : {pl::Witness::Sound, pl::Witness::Mark, pl::Witness::LogNumber}) {
                // The witnesses changed beside a log lost in the middle.
                if (w != pl::Witness::Sound && place.at != pl::At::Middle) continue;
                SCOPED_TRACE(pl::witnessName(w));
                const bd::RingRange range = bd::FindIntervalTrendRange(imageOf(pl::changed(r, w)));
                std::set<qint32> kept, outOfCount;
                if (shape.newestKept) kept.insert(r.logs.back().header);
                if (w == pl::Witness::LogNumber) {
                    outOfCount.insert(pl::nextHeader(r));
                    if (shape.full && clock.back) kept.insert(r.powerLost);
                }
                // Without the next header the numbers stop counting on twice, after the lost log and
                // after the newest: where no stop tells which is the newest, both are kept.
                const bool twoNewest = w == pl::Witness::Mark && shape.seamByNumbers;
                if (twoNewest) kept = {r.powerLost, r.logs.back().header};
                EXPECT_EQ(asSet(range.kept), kept);
                EXPECT_EQ(asSet(range.outOfCount), outOfCount);
                EXPECT_EQ(asSet(range.disputed), std::set<qint32>{});
                // A header inside a page whose mark changed may read as records of the lost log,
                // which then runs one gas past the others: named so.
                std::set<qint32> apart = asSet(range.countsApart);
                if (w == pl::Witness::Mark) apart.erase(r.powerLost);
                EXPECT_EQ(apart, std::set<qint32>{});
                if (shape.full && !twoNewest) {
                    EXPECT_EQ(range.newest, r.logs.back().header);
                }
            }
        });
}

// ---- The decode table

struct DecodeCase {
    const char* name;
    std::function<void(QByteArray& page, const IntervalPlacement& placed)> change;
    std::vector<IntervalUnit> units;  // of the first page, in order
};

IntervalLog pageLog() {
    IntervalLog log;
    log.header = LogHeader::withFourGases();
    log.header.interval = 60;
    log.header.date = RawDate::of(2026, 3, 4, 9, 0, 0);
    log.sections = {
        {IntervalRecord::sample(0, 100, 2), IntervalRecord::sample(1, 209), IntervalRecord::event(15, 5, 3)}};
    IntervalTrailer t;
    TrailerGas g;
    g.maxDate = g.minDate = log.header.date;
    t.gases = {g};
    t.last = RawDate::of(2026, 3, 4, 9, 2, 0);
    log.trailer = t;
    return log;
}

// Where a trailer ends: after its end tag and last date, where what the instrument writes next follows
// (FFh to the page's end, or a mark), a header whose mark byte changed among them. A block's tag read as
// the end tag leaves the rest of the block after that "end": no end that can be told.
TEST(IntervalRingDecode, ATrailerEndsWhereWhatFollowsIsAsWritten) {
    IntervalTrailer t;
    TrailerGas g0, g1;
    g0.tag = 0x20;
    g1.tag = 0x21;
    g0.maxDate = g0.minDate = g1.maxDate = g1.minDate = RawDate::of(2026, 3, 4, 9, 0, 0);
    t.gases = {g0, g1};
    t.last = RawDate::of(2026, 3, 4, 9, 2, 0);
    const QByteArray trailer = t.bytes();
    LogHeader h = LogHeader::withFourGases();
    h.date = RawDate::of(2026, 3, 4, 9, 3, 0);
    QByteArray header = h.bytes();
    QByteArray markChanged = header;
    markChanged[0] = char(0xEF);
    struct Case {
        const char* name;
        QByteArray after;
        int tagAt = -1;  // a block's tag changed to the end tag
        int end;
    };
    const int whole = int(trailer.size());
    const Case cases[] = {
        {"FFh to the page's end", {}, -1, whole},
        {"a header", header, -1, whole},
        {"a header whose mark byte changed", markChanged, -1, whole},
        {"a data section's mark and a record", QByteArray("\xEE\xEE\x00\x10\x80\x01", 6), -1, whole},
        {"bytes that are no unit", QByteArray("\x12\x34\x56\x78", 4), -1, -1},
        {"the second block's tag read as the end tag", {}, 4 + 19, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray page(kPage, char(0xFF));
        page.replace(0, whole, trailer);
        page.replace(whole, int(c.after.size()), c.after);
        if (c.tagAt >= 0) page[c.tagAt] = char(0x26);
        EXPECT_EQ(bd::IntervalTrailerEnd(page, 0), c.end);
    }
}

TEST(IntervalRingDecode, EachPageIsReadAsUnitsOnItsGrid) {
    using U = IntervalUnit;
    const std::vector<DecodeCase> cases{
        {"a whole log",
         [](QByteArray&, const IntervalPlacement&) {},
         {U::Header, U::SectionMark, U::Record, U::Record, U::Record, U::Trailer, U::BlankRest}},
        {"a header whose mark byte changed",
         [](QByteArray& p, const IntervalPlacement& at) { p[at.header % kPage + 1] = char(0xEF); },
         {U::DamagedHeader, U::SectionMark, U::Record, U::Record, U::Record, U::Trailer, U::BlankRest}},
        // A page in use is never read as blank on its first bytes: a header or trailer whose mark pair
        // was changed whole (FF FF among them) is still one, laid out whole behind it.
        {"a header whose mark pair reads FF FF",
         [](QByteArray& p, const IntervalPlacement& at) {
             p[at.header % kPage] = p[at.header % kPage + 1] = char(0xFF);
         },
         {U::DamagedHeader, U::SectionMark, U::Record, U::Record, U::Record, U::Trailer, U::BlankRest}},
        {"a header whose mark pair reads 00 00, a record's shape",
         [](QByteArray& p, const IntervalPlacement& at) {
             p[at.header % kPage] = p[at.header % kPage + 1] = char(0x00);
         },
         {U::DamagedHeader, U::SectionMark, U::Record, U::Record, U::Record, U::Trailer, U::BlankRest}},
        {"a header whose mark pair reads DD DD",
         [](QByteArray& p, const IntervalPlacement& at) {
             p[at.header % kPage] = p[at.header % kPage + 1] = char(0xDD);
         },
         {U::DamagedHeader, U::SectionMark, U::Record, U::Record, U::Record, U::Trailer, U::BlankRest}},
        {"a trailer whose mark pair reads FF FF",
         [](QByteArray& p, const IntervalPlacement& at) {
             p[at.trailer % kPage] = p[at.trailer % kPage + 1] = char(0xFF);
         },
         {U::Header, U::SectionMark, U::Record, U::Record, U::Record, U::DamagedTrailer, U::BlankRest}},
        {"a header whose mark pair and kind byte changed: no unit of a known length",
         [](QByteArray& p, const IntervalPlacement& at) {
             p[at.header % kPage] = p[at.header % kPage + 1] = char(0xFF);
             p[at.header % kPage + 4] = char(0x70);
         },
         {U::Damaged}},
        {"a trailer whose kind byte reads as a header's: a trailer still, no header",
         [](QByteArray& p, const IntervalPlacement& at) { p[at.trailer % kPage + 4] = char(0x00); },
         {U::Header, U::SectionMark, U::Record, U::Record, U::Record, U::DamagedTrailer, U::BlankRest}},
        {"a record of no kind, records after it: one damaged record, the grid kept",
         [](QByteArray& p, const IntervalPlacement& at) { p[at.sections[0] % kPage + 6 + 2] = char(0x70); },
         {U::Header, U::SectionMark, U::Record, U::DamagedRecord, U::Record, U::Trailer, U::BlankRest}},
        {"the last record of no kind, the trailer after it: one damaged record",
         [](QByteArray& p, const IntervalPlacement& at) { p[at.sections[0] % kPage + 10 + 2] = char(0x70); },
         {U::Header, U::SectionMark, U::Record, U::Record, U::DamagedRecord, U::Trailer, U::BlankRest}},
        {"two records of no kind: the grid lost up to the page's end",
         [](QByteArray& p, const IntervalPlacement& at) {
             p[at.sections[0] % kPage + 6 + 2] = char(0x70);
             p[at.sections[0] % kPage + 10 + 2] = char(0x70);
         },
         {U::Header, U::SectionMark, U::Record, U::Damaged}},
        {"a sample record of a run of 0: a record on the grid, which the walk names against its log",
         [](QByteArray& p, const IntervalPlacement& at) { p[at.sections[0] % kPage + 2 + 3] = char(0x00); },
         {U::Header, U::SectionMark, U::Record, U::Record, U::Record, U::Trailer, U::BlankRest}},
        {"the grid lost before a whole header: the header is found behind it",
         [](QByteArray& p, const IntervalPlacement& at) {
             // The log moved 20 bytes on, damage before it.
             const QByteArray log = p.mid(at.header % kPage, at.next - at.header);
             ASSERT_LE(20 + log.size(), kPage);
             p.fill(char(0xFF));
             p.replace(20, log.size(), log);
             p[0] = char(0x12);
             p[1] = char(0x70);
         },
         {U::Damaged, U::Header, U::SectionMark, U::Record, U::Record, U::Record, U::Trailer, U::BlankRest}},
        {"FFh where the next unit would begin ends the page's units",
         [](QByteArray& p, const IntervalPlacement& at) {
             for (int i = at.trailer % kPage; i < kPage; ++i) p[i] = char(0xFF);
         },
         {U::Header, U::SectionMark, U::Record, U::Record, U::Record, U::BlankRest}},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryImageBuilder b;
        b.fill(kRing, 0x10000, 0xFF);
        const IntervalPlacement placed = b.placeIntervalLog(pageLog(), kRing);
        QByteArray page = b.image().mid(kRing, kPage);
        c.change(page, placed);
        b.put(kRing, page);
        const std::vector<bd::RingUnit> units = bd::DecodeRing(b.image()).units;
        std::vector<IntervalUnit> first;
        qint32 at = kRing;
        for (const bd::RingUnit& u : units) {
            if (u.at >= kRing + kPage) break;
            EXPECT_EQ(u.at, at) << "units follow each other on the page's grid";
            at = u.end;
            first.push_back(u.unit);
        }
        EXPECT_EQ(first, c.units);
        EXPECT_EQ(at, kRing + kPage);
        // Every blank page after it is one erased rest.
        EXPECT_EQ(units.size(), first.size() + 255);
    }
}

}  // namespace
