#pragma once
// What a log's samples say: the one count rule over every log of the ring, open or closed, and the
// weighing of a log's samples against a trailer, which the seam asks where a trailer's dates are the
// last witness of a log's end.
//
// The instrument samples every gas its header lists each interval, one gas after another, and before
// its trailer writes out the runs that bring each to as many samples as the others. So the counts of a
// log's listed gases lie within one sample of each other, whichever gas leads: as many of each where
// the log closed (or an interval its end cut, one gas one ahead or one short), and where it stopped
// without its trailer (the instrument still logging, or its power lost) some gases one ahead of the
// others and none further. One gas two or more short of another, or two ahead, is a run changed on the
// line (raised, lowered, or a sample read as an event), whether a trailer follows or not: no trend file
// may keep such a log as read, since the gas's samples would be stored short or long for good.
//
// Up to a trailer that is the log's own, besides: no gas the header does not list has a sample, and the
// trailer's summary, the log's average, maximum and minimum per gas, covers the readings: none above
// its gas's maximum, none below its minimum. Marker words (DD DD over range, FE FE failed, FF FF no data)
// are no readings: a sample of one is counted but bounds nothing, and a summary of one bounds nothing.
// Events are no samples. A sample and the summary of one gas are scaled alike (by that gas's decimals),
// so their words compare as they are.

#include <cstddef>

#include "core/IntervalRingUnits.h"

namespace modBinaryDump {

// The count rule. The units from the one after `header` up to `end` (unit indexes, round the ring): the
// log's own trailer, or where it stopped without one. True when the counts of two of the gases the
// header lists (bit n: slot n) lie more than one sample apart, whichever gas leads. A log of one gas has
// no count against it. A log with a sample record the walk names itself (of a gas the header does not
// list, or of a run of 0) is left to it.
bool SampleCountsApart(const DecodedRing& ring, size_t header, size_t end, unsigned listed);

// The units from the one after `header` up to `trailer` (unit indexes, round the ring) against the
// trailer at `trailer` and the gases the header lists (bit n: slot n): true when the counts hold to the
// count rule, no unlisted gas has a sample and the trailer's summary covers every reading. Where a
// trailer's dates are the last witness of a log's end, a stretch that fails is not the log's own:
// records or a trailer of another log lie in it.
bool SamplesAgreeWithTrailer(const DecodedRing& ring, size_t header, size_t trailer, unsigned listed);

}  // namespace modBinaryDump
