#pragma once
// What a log's samples say of a trailer that would close it, where the trailer's dates are the last
// witness of the log's end. The instrument samples every gas its header lists each interval and writes
// its runs out before the trailer, so up to its own trailer:
// - each listed gas has as many samples as the others (one more at most, for an interval the log's end
//   cut), and no gas the header does not list has any;
// - the trailer's summary, the log's average, maximum and minimum per gas, covers those samples: none
//   above its gas's maximum, none below its minimum.
// Marker words (DD DD over range, FE FE failed, FF FF no data) are no readings: a sample of one is
// counted but bounds nothing, and a summary of one bounds nothing. Events are no samples. A sample and
// the summary of one gas are scaled alike (by that gas's decimals), so their words compare as they are.
// A stretch that fails either is not the log's own: records or a trailer of another log lie in it.

#include <QByteArrayView>

#include <cstddef>
#include <vector>

#include "core/IntervalRingUnits.h"

namespace modBinaryDump {

// The units from the one after `header` up to `trailer` (unit indexes, round the ring) against the
// trailer at `trailer` and the gases the header lists (bit n: slot n).
bool SamplesAgreeWithTrailer(QByteArrayView image, const std::vector<RingUnit>& units, size_t header,
                             size_t trailer, unsigned listed);

}  // namespace modBinaryDump
