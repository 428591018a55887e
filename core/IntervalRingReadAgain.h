#pragma once
// The bytes a reading of the interval ring rests on, read twice. Memory blocks carry no checksum, but a
// byte the line changed does not come back the same: the download reads again the blocks whose bytes
// decide how the ring is read (which log is the newest or the oldest, where the seam lies, where a log
// that lost its power ends, whether a log number counts on) and those holding the header and trailer of
// every log about to be stored, and compares the two reads. Both are pure functions of the bytes; the
// reads themselves are the download's.

#include <QByteArray>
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
// Where the open newest log can write on, the blocks of its page and of the page it would begin come
// too: what the instrument writes between the reads is then seen by the second read.
std::vector<int> IntervalBlocksToReadAgain(QByteArrayView image, const DecodedRing& ring,
                                           const RingRange& range);

// Where the instrument writes the next unit of its open newest log in this read: the start of its
// page's erased rest, or the next page's start where its page is full. -1 where no log is open to be
// written on: the newest closed by its trailer or damaged, its end untold, or no single place where the
// writing stops (more than one blank gap). The instrument writes nowhere else.
qint32 IntervalWritePoint(QByteArrayView image, const DecodedRing& ring, const RingRange& range);

// The second read of the ring's blocks against the first, in the light of where the instrument writes
// (IntervalWritePoint). Growth is what the open newest log can write between the reads and nothing
// else: whole units of its own (records of its gases, a data section's mark, its trailer, no header)
// from its write point on, in its page's erased rest and, where the next unit no longer fitted there,
// in the one page after it, erased and begun from its offset 0, the rest FFh. A difference that is not
// is the line's. What each read shows is true at its moment: the later read holds the newest as far as
// it got, the first read the log whose first page the instrument erased meanwhile.
struct SecondReadOfRing {
    std::vector<int> changed{};  // blocks that came back otherwise: the line changed them in one read
    std::vector<int> grown{};    // blocks the instrument wrote on between the reads
    // Grown: the first read with the grown blocks as the second read saw them, and its decode.
    QByteArray later{};
    DecodedRing laterRing{};
    // Grown over the first page of a log that survived in the first read (in a full ring, the oldest
    // log's header page): that log is whole only in the first read.
    bool firstHoldsMore = false;
    bool alike() const { return changed.empty() && grown.empty(); }
};
// `blocks` the blocks read again (ascending), `second` their bytes in the same order.
SecondReadOfRing CompareSecondReads(QByteArrayView image, const DecodedRing& ring, const RingRange& range,
                                    const std::vector<int>& blocks, const std::vector<QByteArray>& second);

}  // namespace modBinaryDump
