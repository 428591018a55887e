#include "core/IntervalSeamWitnesses.h"

#include <cmath>

#include "core/IntervalRing.h"
#include "core/IntervalRingSamples.h"

namespace modBinaryDump {

namespace {

// An event's seconds word counts up to 900 past the sample before it.
constexpr qint64 kEventReachSeconds = 900;
constexpr int kSlots = 6;  // gas slots a sample can name

qint32 pageOf(qint32 address) {
    return address - address % kPageSize;
}

qint64 secondsOf(platform::OleDate date) {
    return std::llround(date * 86400.0);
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

// A sample record of a gas the header does not list (bit n: slot n listed).
bool sampleOfUnlistedGas(const RingUnit& u, unsigned listed) {
    return u.isSample() && !(listed & (1u << u.slot()));
}

// A page whose first record, at unit `k` on the page's offset 0 or behind a section's mark there, is a
// sample of a gas the log does not list, and another such sample follows in the page: no log writes a
// gas its header lacks, so the log stopped before this page. One such record alone is damage among the
// log's own records. Only where the page before is certainly the log's own (its header's page, erased
// as the log began) does this tell where it stopped: further on, the overwritten log's first pages may
// hold only gases the log lists too (a steady reading is one run for many intervals).
bool pageOfAnotherLog(const std::vector<RingUnit>& units, size_t k, unsigned listed) {
    const size_t n = units.size();
    const qint32 page = units[k].at;
    size_t first = k;
    if (units[first].unit == IntervalUnit::SectionMark) first = (first + 1) % n;
    if (pageOf(units[first].at) != page || !sampleOfUnlistedGas(units[first], listed)) return false;
    for (size_t j = (first + 1) % n; pageOf(units[j].at) == page; j = (j + 1) % n)
        if (sampleOfUnlistedGas(units[j], listed)) return true;
    return false;
}

// The unit index where the log whose header is unit `header` ends (CountsApartToItsEnd): its trailer, or
// without one the next header, a page erased from its start or the page `stopPage`; -1 where another unit
// comes first.
qint64 ownEndOf(const std::vector<RingUnit>& units, size_t header, qint32 stopPage) {
    const size_t n = units.size();
    for (size_t step = 1; step <= n; ++step) {
        const size_t k = (header + step) % n;
        const RingUnit& u = units[k];
        if (u.at == stopPage || k == header) return qint64(k);
        switch (u.unit) {
            case IntervalUnit::Record:
            case IntervalUnit::SectionMark:
                continue;
            case IntervalUnit::BlankRest:
                if (u.at % kPageSize != 0) continue;
                return qint64(k);
            case IntervalUnit::Trailer:
            case IntervalUnit::Header:
            case IntervalUnit::DamagedHeader:
                return qint64(k);
            default:
                return -1;
        }
    }
    return -1;
}

}  // namespace

IntervalHeaderStamp StampOf(const RingHeaderFields& header, qint32 at) {
    return {at, header.date, header.logNo, header.interval, header.gases};
}

std::vector<RingHeader> RingHeaders(const DecodedRing& ring) {
    std::vector<RingHeader> found;
    for (size_t k = 0; k < ring.units.size(); ++k) {
        const RingUnit& u = ring.units[k];
        if (u.unit == IntervalUnit::Header && ring.header(u).sound)
            found.push_back({StampOf(ring.header(u), u.at), k});
    }
    return found;
}

Stretch StretchOf(const DecodedRing& ring, size_t from, size_t to, unsigned listed) {
    const std::vector<RingUnit>& units = ring.units;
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
            else if (s.pages.size() == 2 && own() && pageOfAnotherLog(units, k, listed))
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
                if (own() && u.isSample() && u.slot() < kSlots) s.samples[size_t(u.slot())] += u.run;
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

LogSpan SpanOf(const IntervalHeaderStamp& log, qint64 samples) {
    const qint64 begun = secondsOf(log.date);
    const qint64 last = begun + samples * log.interval;
    return {begun, std::max(begun, last - log.interval),
            last + std::max<qint64>(log.interval, kEventReachSeconds)};
}

bool TrailerOfUnlistedGas(const RingTrailerFields& trailer, unsigned listed) {
    return GasesOfTrailer(trailer, listed) == TrailerGases::Unlisted;
}

Fit TrailerFit(const RingTrailerFields& trailer, const IntervalHeaderStamp& log, qint64 samples) {
    if (!trailer.laidOut) return Fit::Undated;
    if (TrailerOfUnlistedGas(trailer, log.gases)) return Fit::Alien;
    if (log.date == platform::kBadDate) return Fit::Undated;
    const LogSpan span = SpanOf(log, samples);
    bool dated = false;
    auto outside = [&](const TrailerDate& date, qint64 from) {
        if (!date.isDate()) return false;
        dated = true;
        const qint64 t = secondsOf(date.value);
        return t < from || t > span.latest;
    };
    for (const RingTrailerBlock& b : trailer.blocks)
        if (outside(b.maxDate, span.begun) || outside(b.minDate, span.begun)) return Fit::Alien;
    if (outside(trailer.last, span.lastSample)) return Fit::Alien;
    return dated ? Fit::Fits : Fit::Undated;
}

bool TrailerConfirmed(const DecodedRing& ring, const Stretch& s, const IntervalHeaderStamp& log) {
    const RingUnit& trailer = ring.units[size_t(s.trailer)];
    return TrailerFit(ring.trailer(trailer), log, s.sampleCount()) == Fit::Fits &&
           SamplesAgreeWithTrailer(ring, s.header, size_t(s.trailer), log.gases);
}

bool NextBegunBeforeItsEnd(const IntervalHeaderStamp& log, const IntervalHeaderStamp& next, qint64 samples) {
    if (log.date == platform::kBadDate || next.date == platform::kBadDate) return false;
    return secondsOf(next.date) < SpanOf(log, samples).lastSample;
}

End EndAtStop(const Stop& stop) {
    return stop.afterTrailer ? End{NewestEnd::Trailer} : End{NewestEnd::Stopped, stop.at};
}

End EndWithoutStop(const DecodedRing& ring, const Stretch& s, const IntervalHeaderStamp& newest,
                   const RingUnit& next) {
    const auto pagesBefore = [&](qint32 page) {
        return std::find(s.pages.begin(), s.pages.end(), page) - s.pages.begin();
    };
    const End onlyItsHeadersPage{NewestEnd::Stopped, NextRingPage(s.pages.front())};
    if (s.otherLogBegins) return {};
    if (s.trailer >= 0) {
        const RingUnit& t = ring.units[size_t(s.trailer)];
        if (s.trailerMeetsNext) return pagesBefore(pageOf(t.at)) == 1 ? onlyItsHeadersPage : End{};
        if (pageOf(t.at) == s.pages.front()) return {NewestEnd::Trailer};
        // Beyond its header's page the trailer may be the overwritten log's: its own where its gases,
        // dates and samples confirm what the log numbers say.
        return TrailerConfirmed(ring, s, newest) ? End{NewestEnd::Trailer} : End{};
    }
    return pagesBefore(pageOf(next.at)) == 1 ? onlyItsHeadersPage : End{};
}

bool CountsApartToItsEnd(const DecodedRing& ring, size_t header, const IntervalHeaderStamp& stamp,
                         qint32 stopPage) {
    const qint64 end = ownEndOf(ring.units, header, stopPage);
    return end >= 0 && SampleCountsApart(ring, header, size_t(end), stamp.gases);
}

}  // namespace modBinaryDump
