#include "core/IntervalRing.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/IntervalLogNumbers.h"
#include "core/IntervalRingSamples.h"

namespace modBinaryDump {

namespace {

// An event's seconds word counts up to 900 past the sample before it.
constexpr qint64 kEventReachSeconds = 900;

qint32 pageOf(qint32 address) {
    return address - address % kPageSize;
}

qint64 secondsOf(platform::OleDate date) {
    return std::llround(date * 86400.0);
}

// ---- The rings with a blank page: headers from the decode

// The first unit of the ring's decode, from the page `fromPage` up to the address `to`, that is a log
// header (with damagedToo: a header whose mark or kind byte changed), or -1.
qint32 firstHeaderUnit(const std::vector<RingUnit>& units, qint32 fromPage, qint32 to, bool damagedToo) {
    const auto from = std::lower_bound(units.begin(), units.end(), fromPage,
                                       [](const RingUnit& u, qint32 at) { return u.at < at; });
    for (auto u = from; u != units.end() && u->at <= to; ++u)
        if (u->unit == IntervalUnit::Header || (damagedToo && u->unit == IntervalUnit::DamagedHeader))
            return u->at;
    return -1;
}

// ---- The seam of a ring written round

struct RingHeader {
    IntervalHeaderStamp stamp;
    size_t unit = 0;  // its index among the units
};

std::vector<RingHeader> ringHeaders(QByteArrayView image, const std::vector<RingUnit>& units) {
    std::vector<RingHeader> found;
    for (size_t k = 0; k < units.size(); ++k)
        if (units[k].unit == IntervalUnit::Header)
            if (const auto stamp = IntervalHeaderStampAt(image, units[k].at)) found.push_back({*stamp, k});
    return found;
}

// The sound units a log lays after its own: what, after a trailer, shows units of no log.
bool isLogUnit(IntervalUnit unit) {
    return unit == IntervalUnit::Record || unit == IntervalUnit::SectionMark || unit == IntervalUnit::Trailer;
}

// The room the instrument wants for a unit at a page's offset 0 before writing it there: a record, a
// section's mark together with its first record, a whole trailer. 0 for none of known length.
qint32 roomFor(const RingUnit& u) {
    switch (u.unit) {
        case IntervalUnit::Record:
            return kIntervalRecordSize;
        case IntervalUnit::SectionMark:
            return kIntervalMarkSize + kIntervalRecordSize;
        case IntervalUnit::Trailer:
            return u.size();
        default:
            return 0;
    }
}

// A place where the ring's structure shows that the writing stopped: what follows belongs to no log.
struct Stop {
    qint32 at = -1;
    bool afterTrailer = false;  // after a trailer; otherwise where an erased rest had room
};

// What the units from one header up to the next show.
struct Stretch {
    std::vector<Stop> stops;
    std::vector<qint32> pages;        // the pages its units lie in, in ring order, the header's first
    qint64 trailer = -1;              // the unit index of its first trailer, or -1
    bool trailerMeetsNext = false;    // the next header follows that trailer in the trailer's page
    bool otherLogBegins = false;      // a damaged header before any trailer: another log began there
    size_t header = 0;                // the unit index of its header
    std::array<qint64, 6> samples{};  // per gas, up to that trailer
    qint64 sampleCount() const { return *std::max_element(samples.begin(), samples.end()); }
};

// A sample record of a gas the header does not list (bit n: slot n listed).
bool sampleOfUnlistedGas(QByteArrayView image, const RingUnit& u, unsigned listed) {
    if (u.unit != IntervalUnit::Record) return false;
    const quint8 b2 = DumpByte(image, u.at + 2);
    return (b2 & 0x80) && !(listed & (1u << (b2 & 0x0F)));
}

// A page whose first record, at unit `k` on the page's offset 0 or behind a section's mark there, is a
// sample of a gas the log does not list, and another such sample follows in the page: no log writes a
// gas its header lacks, so the log stopped before this page. One such record alone is damage among the
// log's own records. Only where the page before is certainly the log's own (its header's page, erased
// as the log began) does this tell where it stopped: further on, the overwritten log's first pages may
// hold only gases the log lists too (a steady reading is one run for many intervals).
bool pageOfAnotherLog(QByteArrayView image, const std::vector<RingUnit>& units, size_t k, unsigned listed) {
    const size_t n = units.size();
    const qint32 page = units[k].at;
    size_t first = k;
    if (units[first].unit == IntervalUnit::SectionMark) first = (first + 1) % n;
    if (units[first].at - units[first].at % kPageSize != page ||
        !sampleOfUnlistedGas(image, units[first], listed))
        return false;
    for (size_t j = (first + 1) % n; units[j].at - units[j].at % kPageSize == page; j = (j + 1) % n)
        if (sampleOfUnlistedGas(image, units[j], listed)) return true;
    return false;
}

// The stretch of the header at unit `from` up to the header at unit `to` (round the ring; the same
// unit: the whole ring), the gases that header lists in `listed`. After a stop what follows is another
// log's, so each further stop is another place where the writing would have stopped. A trailer after a
// damaged header is that header's log's, never the stretch's own.
Stretch stretchOf(QByteArrayView image, const std::vector<RingUnit>& units, size_t from, size_t to,
                  unsigned listed) {
    const size_t n = units.size();
    const size_t count = to > from ? to - from : to + n - from;
    Stretch s;
    s.header = from;
    s.pages.push_back(pageOf(units[from].at));
    bool closed = false;  // a trailer passed
    bool lost = false;    // the page before ended in damage: its rest tells nothing
    qint32 rest = 0;      // the erased rest of the page before
    auto stop = [&](qint32 at, bool afterTrailer) {
        s.stops.push_back({at, afterTrailer});
        closed = false;
    };
    const auto own = [&] { return s.trailer < 0 && !s.otherLogBegins; };
    for (size_t step = 1; step < count; ++step) {
        const size_t k = (from + step) % n;
        const RingUnit& u = units[k];
        if (u.at % kPageSize == 0) {
            s.pages.push_back(u.at);
            if (!lost && closed && isLogUnit(u.unit))
                stop(u.at, true);
            else if (!lost && !closed && roomFor(u) > 0 && roomFor(u) <= rest)
                stop(u.at, false);
            else if (s.pages.size() == 2 && own() && pageOfAnotherLog(image, units, k, listed))
                stop(u.at, false);
            rest = 0;
            lost = false;
        } else if (closed && isLogUnit(u.unit)) {
            stop(u.at, true);
        }
        switch (u.unit) {
            case IntervalUnit::Trailer:
            case IntervalUnit::DamagedTrailer:
                if (own()) s.trailer = qint64(k);
                closed = true;
                break;
            case IntervalUnit::Record:
                if (own()) {
                    const quint8 b2 = DumpByte(image, u.at + 2);
                    if ((b2 & 0x80) && (b2 & 0x0F) < 6) s.samples[b2 & 0x0F] += DumpByte(image, u.at + 3);
                }
                break;
            case IntervalUnit::BlankRest:
                rest = u.size();
                break;
            case IntervalUnit::Damaged:
                lost = true;
                closed = false;
                break;
            case IntervalUnit::DamagedHeader:
                if (s.trailer < 0) s.otherLogBegins = true;
                closed = false;  // another log's start
                break;
            default:
                break;
        }
    }
    s.trailerMeetsNext = s.trailer >= 0 && pageOf(units[size_t(s.trailer)].at) == pageOf(units[to].at) &&
                         units[to].at > units[size_t(s.trailer)].at;
    return s;
}

// The span in which a log's own dates lie: from its start to the latest its last sample, or an event
// after it, could have been written; its last date not before its last sample was (sample n is
// written n intervals after the start).
struct LogSpan {
    qint64 begun = 0, lastSample = 0, latest = 0;
};
LogSpan spanOf(const IntervalHeaderStamp& log, qint64 samples) {
    const qint64 begun = secondsOf(log.date);
    const qint64 last = begun + samples * log.interval;
    return {begun, std::max(begun, last - log.interval),
            last + std::max<qint64>(log.interval, kEventReachSeconds)};
}

// A trailer with a summary block of a gas the log's header does not list (the instrument writes one
// per listed gas) is another log's.
bool trailerOfUnlistedGas(QByteArrayView image, const RingUnit& trailer, const IntervalHeaderStamp& log) {
    const QByteArray page = ReadDumpBytes(image, pageOf(trailer.at), kPageSize);
    return IntervalTrailerGases(page, trailer.at % kPageSize, log.gases) == TrailerGases::Unlisted;
}

// Whether a trailer could close a log, where its dates are asked. Another log's: a summary block of a
// gas the log's header does not list, a summary date outside the log's span, or a last date before its
// last sample. Its own, as far as dates tell: every date it holds within them. Undated: no date to
// tell by. Dates alone never decide: a clock can be set back or reset.
enum class Fit { Fits, Alien, Undated };
Fit trailerFit(QByteArrayView image, const RingUnit& trailer, const IntervalHeaderStamp& log,
               qint64 samples) {
    const QByteArray page = ReadDumpBytes(image, pageOf(trailer.at), kPageSize);
    TrailerLayout layout;
    if (!IntervalTrailerLayout(page, trailer.at % kPageSize, layout)) return Fit::Undated;
    if (trailerOfUnlistedGas(image, trailer, log)) return Fit::Alien;
    if (log.date == platform::kBadDate) return Fit::Undated;
    const LogSpan span = spanOf(log, samples);
    bool dated = false;
    auto outside = [&](qsizetype at, qint64 from) {
        const TrailerDate date = TrailerDateAt(page, at);
        if (!date.isDate()) return false;
        dated = true;
        const qint64 t = secondsOf(date.value);
        return t < from || t > span.latest;
    };
    for (int k = 0; k < layout.blocks; ++k)
        if (outside(layout.block(k) + 5, span.begun) || outside(layout.block(k) + 13, span.begun))
            return Fit::Alien;
    if (outside(layout.last, span.lastSample)) return Fit::Alien;
    return dated ? Fit::Fits : Fit::Undated;
}

// Where the dates are the last witness of a log's end, its trailer is its own only where its gases and
// dates fit the log and the samples up to it are the log's own and within its summary.
bool trailerConfirmed(QByteArrayView image, const std::vector<RingUnit>& units, const Stretch& s,
                      const IntervalHeaderStamp& log) {
    return trailerFit(image, units[size_t(s.trailer)], log, s.sampleCount()) == Fit::Fits &&
           SamplesAgreeWithTrailer(image, units, s.header, size_t(s.trailer), log.gases);
}

// ---- Samples past a log's end, in every ring shape

// Where the log whose header is unit `header` ends: its own trailer, the first after it where only
// records, sections' marks and pages' erased rests lie between; or, without one, the next header
// (whole or with its mark or kind byte changed), a blank page, or the page `stopPage` where the ring's
// structure ends it. Nothing where any other unit lies between: the walk names it itself.
struct LogEnd {
    qint64 unit = -1;  // the unit index of that end, -1: none
    bool trailer = false;
};
LogEnd ownEndOf(const std::vector<RingUnit>& units, size_t header, qint32 stopPage) {
    const size_t n = units.size();
    for (size_t step = 1; step <= n; ++step) {
        const size_t k = (header + step) % n;
        const RingUnit& u = units[k];
        if (u.at == stopPage || k == header) return {qint64(k)};
        switch (u.unit) {
            case IntervalUnit::Trailer:
                return {qint64(k), true};
            case IntervalUnit::Record:
            case IntervalUnit::SectionMark:
                continue;
            case IntervalUnit::BlankRest:
                if (u.at % kPageSize != 0) continue;
                return {qint64(k)};
            case IntervalUnit::Header:
            case IntervalUnit::DamagedHeader:
                return {qint64(k)};
            default:
                return {};
        }
    }
    return {};
}

// Why a log's samples are denied past its end, if they are.
enum class PastItsEnd { No, PastTheirWitnesses, AheadOfTheOthers };

// Whether the log whose header, stamped `stamp`, is unit `header` holds samples past its end: with its
// trailer, where two of its witnesses deny the same samples; without one, where one gas runs more than
// one sample ahead of the others (core/IntervalRingSamples.h). `stopPage`: where the ring's structure
// ends a log without its trailer, -1: at the next header or blank page.
PastItsEnd samplesPastItsEnd(QByteArrayView image, const std::vector<RingUnit>& units, size_t header,
                             const IntervalHeaderStamp& stamp, qint32 stopPage = -1) {
    const LogEnd end = ownEndOf(units, header, stopPage);
    if (end.unit < 0) return PastItsEnd::No;
    if (end.trailer)
        return SamplesPastTheirWitnesses(image, units, header, size_t(end.unit),
                                         {stamp.gases, stamp.date, stamp.interval})
                   ? PastItsEnd::PastTheirWitnesses
                   : PastItsEnd::No;
    return SamplesAheadOfTheOthers(image, units, header, size_t(end.unit), stamp.gases)
               ? PastItsEnd::AheadOfTheOthers
               : PastItsEnd::No;
}

// A log that ran without its trailer into the next header (its power lost) ended before that log
// began: a next header dated before the log's last sample shows records of another log among its own.
bool nextBegunBeforeItsEnd(const IntervalHeaderStamp& log, const IntervalHeaderStamp& next, qint64 samples) {
    if (log.date == platform::kBadDate || next.date == platform::kBadDate) return false;
    return secondsOf(next.date) < spanOf(log, samples).lastSample;
}

struct End {
    NewestEnd end = NewestEnd::Unknown;
    qint32 tail = -1;
};

// Where the newest log ends when the ring's structure shows no stop: at its trailer, where that
// trailer is its own (in its header's page, erased as the log began, or its gases and dates within the
// log's, counted from the samples up to it) and not followed in its page by the next header, which the
// newest log never reached; at the end of its header's page, where only that page can be its (its
// trailer another log's, or none before the next header); otherwise nowhere that can be told. No other
// log's start may come before its trailer.
End endWithoutStop(QByteArrayView image, const std::vector<RingUnit>& units, const Stretch& s,
                   const IntervalHeaderStamp& newest, const RingUnit& next) {
    const auto pagesBefore = [&](qint32 page) {
        return std::find(s.pages.begin(), s.pages.end(), page) - s.pages.begin();
    };
    const End onlyItsHeadersPage{NewestEnd::Stopped, NextRingPage(s.pages.front())};
    if (s.otherLogBegins) return {};
    if (s.trailer >= 0) {
        const RingUnit& t = units[size_t(s.trailer)];
        if (s.trailerMeetsNext) return pagesBefore(pageOf(t.at)) == 1 ? onlyItsHeadersPage : End{};
        if (pageOf(t.at) == s.pages.front()) return {NewestEnd::Trailer};
        // Beyond its header's page the trailer may be the overwritten log's: its own where its gases,
        // dates and samples confirm what the log numbers say.
        return trailerConfirmed(image, units, s, newest) ? End{NewestEnd::Trailer} : End{};
    }
    return pagesBefore(pageOf(next.at)) == 1 ? onlyItsHeadersPage : End{};
}

End endAtStop(const Stop& stop) {
    return stop.afterTrailer ? End{NewestEnd::Trailer} : End{NewestEnd::Stopped, stop.at};
}

void keep(std::vector<qint32>& kept, qint32 header) {
    if (std::find(kept.begin(), kept.end(), header) == kept.end()) kept.push_back(header);
}

// The headers' log numbers in ring order.
std::vector<quint16> logNumbersOf(const std::vector<RingHeader>& headers) {
    std::vector<quint16> numbers;
    for (const RingHeader& h : headers) numbers.push_back(h.stamp.logNo);
    return numbers;
}

// A ring with no blank page has been written round: its oldest surviving log is the one whose
// header follows the newest log's, and the walk goes from there round the ring back to it. What lies
// between the newest log's end and that header is the tail of the log the newest wrote over.
RingRange fullIntervalRing(QByteArrayView image, const std::vector<RingUnit>& units) {
    const RingSeam seam = SettleRingSeam(image, units);
    // No header to go by: the walk reads the ring from its start and names what it finds.
    if (seam.newest < 0) return RingRange{kIntervalStart, kIntervalLastPage - kPageSize, 1};
    // From the oldest header round the ring's end; the page that holds it is read again at the end,
    // up to it, as the newest log may end there. Starting at 40000h the walk wraps back to it.
    RingRange r{seam.oldest, pageOf(seam.oldest) - kPageSize, 3, seam.newest, seam.end, seam.tail};
    r.kept = seam.kept;
    r.disputed = seam.disputed;
    r.samplesBeyond = seam.samplesBeyond;
    r.samplesAhead = seam.samplesAhead;
    r.outOfCount = seam.outOfCount;
    return r;
}

}  // namespace

qint32 NextRingPage(qint32 page) {
    return page == kIntervalLastPage ? kIntervalStart : page + kPageSize;
}

qint32 PreviousRingPage(qint32 page) {
    return page == kIntervalStart ? kIntervalLastPage : page - kPageSize;
}

std::optional<IntervalHeaderStamp> IntervalHeaderStampAt(QByteArrayView image, qint32 at) {
    if (at < 0 || !MarkAt(image, at) || !InRange(image, at, kHeaderKindOffset + 1) ||
        !IsHeaderKind(quint8(image[at + kHeaderKindOffset])))
        return std::nullopt;
    // A header lies whole in its page.
    const qint32 pageStart = pageOf(at);
    const QByteArrayView page =
        image.sliced(pageStart, std::min<qsizetype>(kPageSize, image.size() - pageStart));
    const qint32 offset = at - pageStart;
    const auto layout = HeaderLayoutAt(page, offset);
    if (!layout) return std::nullopt;
    quint8 gases = 0;
    for (qsizetype k = 0; k < layout->gasBlocks; ++k) {
        const int slot = GasSlotOfTag(quint8(page[layout->gasBlock(k)]));
        if (slot >= 0 && slot < 8) gases |= quint8(1u << slot);
    }
    return IntervalHeaderStamp{at, BytesToDate(page, layout->date), WordAt(page, offset + 2),
                               WordAt(page, offset + kHeaderIntervalOffset), gases};
}

bool IsNewerLog(const IntervalHeaderStamp& a, const IntervalHeaderStamp& b) {
    if (a.date != b.date) return a.date > b.date;
    // The log number counts on round 65535 to 0: the later of two is less than half the count on.
    return qint16(quint16(a.logNo - b.logNo)) > 0;
}

RingSeam SettleRingSeam(QByteArrayView image, const std::vector<RingUnit>& units) {
    const std::vector<RingHeader> headers = ringHeaders(image, units);
    RingSeam seam;
    if (headers.empty()) return seam;
    const size_t m = headers.size();
    std::vector<Stretch> stretches;
    std::vector<size_t> stopped;
    size_t stops = 0;
    for (size_t k = 0; k < m; ++k) {
        stretches.push_back(
            stretchOf(image, units, headers[k].unit, headers[(k + 1) % m].unit, headers[k].stamp.gases));
        if (!stretches[k].stops.empty()) stopped.push_back(k);
        stops += stretches[k].stops.size();
    }
    const LogNumbers numbers = ReadRoundLogNumbers(logNumbersOf(headers));
    auto ownEnd = [&](size_t k) {
        const Stretch& s = stretches[k];
        if (s.stops.size() > 1) return End{};
        if (s.stops.size() == 1) return endAtStop(s.stops.front());
        return endWithoutStop(image, units, s, headers[k].stamp, units[headers[(k + 1) % m].unit]);
    };
    // A trailer in its header's page is its log's own whoever is the newest.
    auto endsInItsHeadersPage = [&](size_t k) {
        const Stretch& s = stretches[k];
        return s.stops.empty() && !s.otherLogBegins && s.trailer >= 0 &&
               pageOf(units[size_t(s.trailer)].at) == s.pages.front();
    };

    size_t newest = 0;
    End end;
    bool newestTold = false;  // the numbers and the structure agree where the newest log ends
    if (stops == 1 && (!numbers.seam || *numbers.seam == stopped.front())) {
        // The structure tells, and the numbers agree or cannot tell.
        newest = stopped.front();
        end = endAtStop(stretches[newest].stops.front());
        newestTold = numbers.seam.has_value();
    } else if (stops == 0 && numbers.seam) {
        newest = *numbers.seam;
        end = ownEnd(newest);
        // A trailer in its header's page, which was erased as the log began, is its own.
        const Stretch& s = stretches[newest];
        newestTold = end.end == NewestEnd::Trailer && !s.trailerMeetsNext &&
                     pageOf(units[size_t(s.trailer)].at) == s.pages.front();
    } else if (stops == 0) {
        // Nothing tells which log is the newest: each that could be is kept, unless it ends the same
        // whichever it is. The walk begins after the latest dated of them.
        newest = numbers.candidates.front();
        for (size_t k : numbers.candidates) {
            if (!endsInItsHeadersPage(k)) keep(seam.kept, headers[k].stamp.at);
            if (IsNewerLog(headers[k].stamp, headers[newest].stamp)) newest = k;
        }
        if (endsInItsHeadersPage(newest)) end = {NewestEnd::Trailer};
    } else {
        // The witnesses disagree: every log the structure would end is named and kept, and so is the
        // newest by its numbers unless its own end is certain.
        newest = numbers.seam ? *numbers.seam : stopped.front();
        for (size_t k : stopped) {
            if (numbers.seam && k == newest && stretches[k].stops.size() == 1) continue;
            keep(seam.kept, headers[k].stamp.at);
            for (const Stop& s : stretches[k].stops) seam.disputed.push_back(s.at);
        }
        if (numbers.seam) end = ownEnd(newest);
    }
    // Where the log numbers and the ring's structure agree on a log's end, it is stored as the
    // instrument wrote it, its dates included (a clock set while it ran is no damage). The newest, ended
    // as both say. Any other where both place the seam at one stop after the newest, so that no trailer
    // elsewhere is the overwritten log's: its trailer lies before the next header with no stop between,
    // and the numbers count on from it to the next header, neither of them a number off the count.
    // Where the structure shows no stop, the numbers alone place the seam, and one changed number
    // moves it by a log: the newest then reads as the log before the seam or after it, so those two are
    // asked their dates; every other log's end the numbers and the structure still tell.
    const bool seamLocated = stops == 1 && numbers.seam && *numbers.seam == stopped.front();
    const bool seamNumbered = stops == 0 && numbers.seam;
    // A log other than the newest whose trailer precedes the next header where the numbers and the
    // structure place the seam, neither of its numbers off the count.
    const auto toldByNumbers = [&](size_t k) {
        const Stretch& s = stretches[k];
        const bool nextToOff = numbers.offCount(k) || numbers.offCount((k + 1) % m);
        return k != newest && (seamLocated || seamNumbered) && !nextToOff && s.stops.empty() &&
               !s.otherLogBegins && s.trailer >= 0;
    };
    const auto endTold = [&](size_t k) {
        if (k == newest) return newestTold;
        const bool nextToSeam = (k + 1) % m == newest || k == (newest + 1) % m;
        return toldByNumbers(k) && !(seamNumbered && nextToSeam);
    };
    // Every log is checked, the newest too where its trailer ends it. A trailer of a gas its log does not
    // list is another log's. Where its end is left open, its dates are asked (the newest's samples too,
    // where they were the last witness of its end): a trailer dated outside its log's span is another
    // log's, and a log without one that runs into a header dated before its own last sample holds
    // another log's records. Either way its end is in question.
    for (size_t k = 0; k < m; ++k) {
        const Stretch& s = stretches[k];
        if (k == newest && end.end != NewestEnd::Trailer) continue;
        const IntervalHeaderStamp& log = headers[k].stamp;
        bool alien = false;
        if (s.trailer >= 0 && endTold(k)) {
            alien = trailerOfUnlistedGas(image, units[size_t(s.trailer)], log);
        } else if (s.trailer >= 0) {
            const RingUnit& trailer = units[size_t(s.trailer)];
            alien = trailerFit(image, trailer, log, s.sampleCount()) == Fit::Alien;
            // Beside a seam the numbers alone place, the trailer would be another log's only where one
            // changed number moved the seam by a log: the samples up to it would then be another log's
            // too. A clock set while the log ran denies its dates alone.
            if (alien && toldByNumbers(k))
                alien = trailerOfUnlistedGas(image, trailer, log) ||
                        !SamplesAgreeWithTrailer(image, units, s.header, size_t(s.trailer), log.gases);
        } else {
            alien = k != newest && s.stops.empty() && !s.otherLogBegins &&
                    nextBegunBeforeItsEnd(log, headers[(k + 1) % m].stamp, s.sampleCount());
        }
        if (alien) keep(seam.kept, log.at);
    }
    const qint32 newestAt = headers[newest].stamp.at;
    if (std::find(seam.kept.begin(), seam.kept.end(), newestAt) != seam.kept.end()) end = {};
    if (end.end == NewestEnd::Unknown) keep(seam.kept, newestAt);
    // Of every log the walk reads, whether samples run past its end: the newest stopped without its
    // trailer up to where the overwritten tail begins.
    for (size_t k = 0; k < m; ++k) {
        const qint32 at = headers[k].stamp.at;
        if (std::find(seam.kept.begin(), seam.kept.end(), at) != seam.kept.end()) continue;
        if (k == newest && end.end == NewestEnd::Unknown) continue;
        const qint32 stop = k == newest && end.end == NewestEnd::Stopped ? end.tail : -1;
        switch (samplesPastItsEnd(image, units, headers[k].unit, headers[k].stamp, stop)) {
            case PastItsEnd::PastTheirWitnesses:
                seam.samplesBeyond.push_back(at);
                break;
            case PastItsEnd::AheadOfTheOthers:
                seam.samplesAhead.push_back(at);
                break;
            case PastItsEnd::No:
                break;
        }
    }
    seam.newest = newestAt;
    seam.oldest = headers[(newest + 1) % m].stamp.at;
    seam.end = end.end;
    seam.tail = end.tail;
    for (size_t k : numbers.outOfCount) seam.outOfCount.push_back(headers[k].stamp.at);
    return seam;
}

namespace {

// The logs of a ring with a blank page whose samples run past their end (a full ring's come with its
// seam).
void logsWithSamplesPastTheirEnd(QByteArrayView image, const std::vector<RingUnit>& units, RingRange& r) {
    for (size_t k = 0; k < units.size(); ++k) {
        if (units[k].unit != IntervalUnit::Header) continue;
        const auto stamp = IntervalHeaderStampAt(image, units[k].at);
        if (!stamp) continue;
        switch (samplesPastItsEnd(image, units, k, *stamp)) {
            case PastItsEnd::PastTheirWitnesses:
                r.samplesBeyond.push_back(units[k].at);
                break;
            case PastItsEnd::AheadOfTheOthers:
                r.samplesAhead.push_back(units[k].at);
                break;
            case PastItsEnd::No:
                break;
        }
    }
}

// Where the walk of a ring with a blank page starts and ends.
RingRange ringWithBlankPage(QByteArrayView image, const std::vector<RingUnit>& units, qint32 top,
                            qint32 low) {
    const qint32 first = kIntervalStart;
    const qint32 lastPage = kIntervalLastPage;
    const qint32 step = kPageSize;
    if (top < first) return RingRange{first, first, 0};

    // Pages in use after the gap are the ring written round past its end: the walk starts at their
    // first header, found wherever damage before it left the grid, or else at a header whose mark or
    // kind byte changed, which it names.
    qint32 wrapped = firstHeaderUnit(units, low + step, top + step - 1, false);
    if (wrapped == -1) wrapped = firstHeaderUnit(units, low + step, top + step - 1, true);
    if (wrapped != -1)
        return low == first ? RingRange{wrapped, lastPage - step, 2} : RingRange{wrapped, low - step, 3};
    // Pages in use after a blank first page with no header among them: what stands there is damaged,
    // and the walk reads it to name it rather than calling the ring empty.
    if (low == first) {
        qint32 used = low + step;
        while (IsBlankPage(image, used)) used += step;
        return RingRange{used, lastPage - step, 2};
    }
    // Written from the ring's start: the walk begins there, so whatever stands before the first whole
    // header (a header whose mark changed, records of no log) is named, never taken for an empty ring.
    return RingRange{first, low - step, 1};
}

// The headers of a ring with a blank page whose log number breaks the count, from the headers in walk
// order: from the range's start to the ring's end and, wrapped, on from 40000h up to its blank gap.
std::vector<qint32> logNumbersOutOfCount(QByteArrayView image, const std::vector<RingUnit>& units,
                                         const RingRange& r) {
    const qint32 gap = r.end + kPageSize;  // the walk's last page is the one before
    const auto walked = [&](qint32 at) {
        return r.mode == 1 ? at < gap : at >= r.start || (r.mode == 3 && at < gap);
    };
    // The headers' numbers, and nothing for damage, which may hide a header (one whose mark or kind
    // changed, or that is not whole).
    std::vector<qint32> headers;
    std::vector<std::optional<quint16>> numbers;
    for (const RingUnit& u : units) {
        const bool damage = u.unit == IntervalUnit::DamagedHeader || u.unit == IntervalUnit::Damaged ||
                            u.unit == IntervalUnit::DamagedRecord;
        if ((u.unit != IntervalUnit::Header && !damage) || !walked(u.at)) continue;
        const auto stamp = u.unit == IntervalUnit::Header ? IntervalHeaderStampAt(image, u.at) : std::nullopt;
        headers.push_back(u.at);
        numbers.push_back(stamp ? std::optional(stamp->logNo) : std::nullopt);
    }
    // In walk order: those past the ring's end last.
    const auto past =
        size_t(std::find_if(headers.begin(), headers.end(), [&](qint32 at) { return at >= r.start; }) -
               headers.begin());
    std::rotate(headers.begin(), headers.begin() + qsizetype(past), headers.end());
    std::rotate(numbers.begin(), numbers.begin() + qsizetype(past), numbers.end());
    std::vector<qint32> off;
    for (size_t k : LineLogNumbersOutOfCount(numbers)) off.push_back(headers[k]);
    return off;
}

}  // namespace

RingRange FindIntervalTrendRange(QByteArrayView image) {
    return FindIntervalTrendRange(image, DecodeIntervalRing(image));
}

RingRange FindIntervalTrendRange(QByteArrayView image, const std::vector<RingUnit>& units) {
    const auto [top, low] = FindRingEnds(image, kIntervalStart, kIntervalLastPage, kPageSize, IsBlankPage);
    if (low > kIntervalLastPage) return fullIntervalRing(image, units);
    RingRange r = ringWithBlankPage(image, units, top, low);
    if (r.mode != 0) {
        logsWithSamplesPastTheirEnd(image, units, r);
        r.outOfCount = logNumbersOutOfCount(image, units, r);
    }
    return r;
}

RingRange FindIntervalTrendRange(const QString& path) {
    return FindIntervalTrendRange(QByteArrayView(LoadDumpOrEmpty(path)));
}

bool NextDumpPage(QByteArrayView image, int& mode, qint32 end, qint32& pos, int& idx, int count,
                  QByteArray& bytes, int& blank) {
    bool more = true;
    if (mode == 3) {
        pos = NextRingPage(pos - pos % kPageSize);
        if (pos == kIntervalStart) mode = -1;  // round the ring's end: from here on a linear walk
    } else if (pos > end) {
        more = false;
    } else {
        pos += kPageSize;
    }
    idx = 0;
    bytes = ReadDumpBytes(image, pos, count);
    if (IsBlankPage(image, pos)) {
        if (++blank >= 3) more = false;
    } else {
        blank = 0;
    }
    return more;
}

}  // namespace modBinaryDump
