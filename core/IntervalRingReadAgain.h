#pragma once
// The bytes a reading of the interval ring rests on, read twice. Memory blocks carry no checksum, but a
// byte the line changed does not come back the same: the download reads again the blocks whose bytes
// decide how the ring is read (which log is the newest or the oldest, where the seam lies, where a log
// that lost its power ends, whether a log number counts on) and those holding the header and trailer of
// every log about to be stored, and compares the two reads. Both are pure functions of the bytes; the
// reads themselves are the download's.

#include <QByteArrayView>

#include <vector>

#include "core/IntervalRingUnits.h"
#include "core/modBinaryDump.h"

namespace modBinaryDump {

// The interval ring's blocks to read again (block numbers, ascending, each once): those holding a
// header or a trailer (damaged ones too) or a damaged unit, the last unit before each header (where a
// log that lost its power ends), and in a ring written round the places its seam rests on (the stops its
// structure shows, the newest log's header and the tail, and every page a newest log without its
// trailer may end on). None for an empty ring.
std::vector<int> IntervalBlocksToReadAgain(QByteArrayView image, const DecodedRing& ring);
std::vector<int> IntervalBlocksToReadAgain(QByteArrayView image);

// How a second read of a block compares with the first. Grown: it differs only where the first read
// held the erased rest of a page (FFh from a unit's end to the page's end), which the open newest log
// has written since; the first read holds every unit it shows as the instrument holds it. Differs: a
// byte came back otherwise, so the line changed it in one of the reads.
enum class SecondRead { Equal, Grown, Differs };
// `image` is the first read whole, `second` the block `block` read again.
SecondRead CompareSecondRead(QByteArrayView image, int block, QByteArrayView second);

}  // namespace modBinaryDump
