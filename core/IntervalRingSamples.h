#pragma once
// What a log's samples say against its own trailer: the one weighing of a log's samples, which the
// seam asks where a trailer's dates are the last witness of a log's end, and the range asks of every
// log whose trailer stands. The instrument samples every gas its header lists each interval and writes
// its runs out before the trailer, so up to its own trailer:
// - each listed gas has as many samples as the others (one more at most, for an interval the log's end
//   cut), and no gas the header does not list has any;
// - the trailer's summary, the log's average, maximum and minimum per gas, covers those samples: none
//   above its gas's maximum, none below its minimum;
// - its last date is not before its last sample (sample n is written n intervals after the start, one
//   interval less where the log's end cut it), save where a clock set back while it ran dated it before
//   the log began.
// Marker words (DD DD over range, FE FE failed, FF FF no data) are no readings: a sample of one is
// counted but bounds nothing, and a summary of one bounds nothing. Events are no samples. A sample and
// the summary of one gas are scaled alike (by that gas's decimals), so their words compare as they are.
//
// A trend file keeps each gas's own count of samples, so that one gas may hold more than another, and
// a clock set while a log ran dates its trailer by the new clock: unlike counts alone, or a date alone,
// never make a log's samples another's. Samples run past a log's end only where two witnesses deny the
// same samples.

#include <QByteArrayView>

#include <cstddef>
#include <vector>

#include "core/IntervalRingUnits.h"
#include "platform/OleDate.h"

namespace modBinaryDump {

// The log whose samples are weighed, from its header.
struct SampledLog {
    unsigned listed = 0;                           // bit n: the header lists gas slot n
    platform::OleDate begun = platform::kBadDate;  // its start (kBadDate: no date to count from)
    qint64 interval = 0;                           // its logging interval in seconds
};

// The units from the one after `header` up to `trailer` (unit indexes, round the ring) against the
// trailer at `trailer` and the gases the header lists (bit n: slot n): true when every gas and reading
// is as the log's own trailer allows (the first two rules above). Where a trailer's dates are the last
// witness of a log's end, a stretch that fails is not the log's own: records or a trailer of another
// log lie in it.
bool SamplesAgreeWithTrailer(const DecodedRing& ring, size_t header, size_t trailer, unsigned listed);

// The same units against the log's own trailer, where that trailer is the log's: true when samples run
// past the log's end, as a run raised on the line leaves them. The samples of a gas past the others'
// count (one more at most) run past the log's end where its trailer denies them too: its last date
// before them, or its summary not covering their reading. The counts name which samples those are; a
// log of one gas, or one whose listed gases have as many samples, has none past. A log with a sample
// record the walk names itself (of a gas the header does not list, or of a run of 0) is left to it.
bool SamplesPastTheirWitnesses(const DecodedRing& ring, size_t header, size_t trailer, const SampledLog& log);

// The units from the one after `header` up to `end` (unit indexes, round the ring), a log without its
// trailer (the instrument logging, or its power lost), against the gases its header lists: true when
// the counts of two of them lie more than one sample apart, whichever gas leads. The instrument samples
// every listed gas each interval, one gas after another, so an interval the log's end cut leaves some
// one sample ahead of the others and no gas further: one gas two or more short of the others, or two
// ahead of any other, is a run changed on the line (raised, lowered, or a sample read as an event).
// Without a trailer the counts are the only witness of the log's end. A log of one gas has no count
// against it. A log with a sample record the walk names itself (of a gas the header does not list, or of
// a run of 0) is left to it.
bool SampleCountsApart(const DecodedRing& ring, size_t header, size_t end, unsigned listed);

}  // namespace modBinaryDump
