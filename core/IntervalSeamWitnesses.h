#pragma once
// The witnesses of where logs end in the interval ring, each read from the ring's decode (its units
// and their fields, core/IntervalRingUnits.h) and each asked alone; the seam of a ring written round
// (core/IntervalRing.h) weighs them against each other and against the log numbers:
// - the ring's structure: where the writing stopped (StretchOf);
// - a trailer's gases and dates against the span of the log it would close (TrailerFit);
// - the samples up to a trailer against it (TrailerConfirmed, core/IntervalRingSamples.h);
// - a log without its trailer running into a header dated before its last sample
//   (NextBegunBeforeItsEnd);
// - where the newest log ends with no stop to tell it (EndWithoutStop);
// - a log's gases' sample counts up to its end (CountsApartToItsEnd).

#include <QtGlobal>

#include <algorithm>
#include <array>
#include <vector>

#include "core/IntervalRingUnits.h"
#include "core/modBinaryDump.h"

namespace modBinaryDump {

// The date, log number and logging interval of an interval log header, and the gases it lists.
struct IntervalHeaderStamp {
    qint32 at = -1;
    platform::OleDate date = platform::kBadDate;
    quint16 logNo = 0;
    quint16 interval = 0;
    quint8 gases = 0;  // bit n: the header lists gas slot n
};
IntervalHeaderStamp StampOf(const RingHeaderFields& header, qint32 at);

// A sound log header of the ring and its index among the units.
struct RingHeader {
    IntervalHeaderStamp stamp;
    size_t unit = 0;
};
// The ring's sound headers (a mark and a header's kind byte before a header laid out whole), in order.
std::vector<RingHeader> RingHeaders(const DecodedRing& ring);

// ---- The ring's structure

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

// The stretch of the header at unit `from` up to the header at unit `to` (round the ring; the same
// unit: the whole ring), the gases that header lists in `listed`. The instrument erases a page as its
// writing reaches it and moves to the next page only when its next unit does not fit, so units of no
// log after a trailer, or a page whose erased rest would have held the next page's first unit, show
// where the writing stopped. After a stop what follows is another log's, so each further stop is
// another place where the writing would have stopped. A trailer after a damaged header is that
// header's log's, never the stretch's own.
Stretch StretchOf(const DecodedRing& ring, size_t from, size_t to, unsigned listed);

// ---- A trailer against the log it would close

// The span in which a log's own dates lie: from its start to the latest its last sample, or an event
// after it, could have been written; its last date not before its last sample was (sample n is
// written n intervals after the start). In seconds.
struct LogSpan {
    qint64 begun = 0, lastSample = 0, latest = 0;
};
LogSpan SpanOf(const IntervalHeaderStamp& log, qint64 samples);

// A trailer with a summary block of a gas the log's header does not list (the instrument writes one
// per listed gas) is another log's.
bool TrailerOfUnlistedGas(const RingTrailerFields& trailer, unsigned listed);

// Whether a trailer could close a log of `samples` samples, where its dates are asked. Another log's
// (Alien): a summary block of a gas the log's header does not list, a summary date outside the log's
// span, or a last date before its last sample. Its own, as far as dates tell (Fits): every date it
// holds within them. Undated: no date to tell by. Dates alone never decide: a clock can be set back or
// reset.
enum class Fit { Fits, Alien, Undated };
Fit TrailerFit(const RingTrailerFields& trailer, const IntervalHeaderStamp& log, qint64 samples);

// Where the dates are the last witness of a log's end, the stretch's trailer is its own only where its
// gases and dates fit the log and the samples up to it are the log's own and within its summary.
bool TrailerConfirmed(const DecodedRing& ring, const Stretch& s, const IntervalHeaderStamp& log);

// A log that ran without its trailer into the next header (its power lost) ended before that log
// began: a next header dated before the log's last sample shows records of another log among its own.
bool NextBegunBeforeItsEnd(const IntervalHeaderStamp& log, const IntervalHeaderStamp& next, qint64 samples);

// ---- Where the newest log ends

struct End {
    NewestEnd end = NewestEnd::Unknown;
    qint32 tail = -1;
};

// At a stop: after a trailer the log ended with it; otherwise it stopped there without one.
End EndAtStop(const Stop& stop);

// Where the newest log, the stretch `s`, ends when the ring's structure shows no stop: at its trailer,
// where that trailer is its own (in its header's page, erased as the log began, or its gases and dates
// within the log's, counted from the samples up to it) and not followed in its page by the next header
// (the unit `next`), which the newest log never reached; at the end of its header's page, where only
// that page can be its (its trailer another log's, or none before the next header); otherwise nowhere
// that can be told. No other log's start may come before its trailer.
End EndWithoutStop(const DecodedRing& ring, const Stretch& s, const IntervalHeaderStamp& newest,
                   const RingUnit& next);

// ---- A log's sample counts, in every ring shape

// Whether the log whose header, stamped `stamp`, is unit `header` breaks the count rule
// (core/IntervalRingSamples.h) up to its end: its trailer (the first after it where only records,
// sections' marks and pages' erased rests lie between), or without one the next header, a blank page,
// or the page `stopPage` where the ring's structure ends it. Any other unit between: false, the walk
// names it itself.
bool CountsApartToItsEnd(const DecodedRing& ring, size_t header, const IntervalHeaderStamp& stamp,
                         qint32 stopPage = -1);

}  // namespace modBinaryDump
