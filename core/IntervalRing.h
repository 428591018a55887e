#pragma once
// The interval ring of the memory image (40000h to 4FFFFh, 256 pages of 256 bytes, written round),
// read as a model parser reads a dump: decoded once into its units (core/IntervalRingUnits.h), its
// headers taken from that decode, and, for a ring written round with no blank page left, its seam
// settled from every witness, each checked against the others:
// - the ring's structure: the instrument erases a page as its writing reaches it and moves to the
//   next page only when its next unit does not fit, so units of no log after a trailer, or a page
//   whose erased rest would have held the next page's first unit, show where the writing stopped. A
//   sound ring shows that place once at most;
// - the log numbers, which count on round the ring save at the seam;
// - a trailer's own dates against the span of the log it would close: one dated before that log
//   began, or after its last sample could have been written, is another log's.
// Where they agree every log is read and stored; where they disagree, or none tells where the newest
// log ends, the logs in question are named and kept on the instrument. Dates alone never decide, as an
// instrument's clock can be set back or reset.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>
#include <vector>

#include "core/IntervalRingUnits.h"
#include "core/IntervalSeamWitnesses.h"
#include "core/modBinaryDump.h"

namespace modBinaryDump {

// The page after and before `page` round the ring (4FF00h and 40000h meet).
qint32 NextRingPage(qint32 page);
qint32 PreviousRingPage(qint32 page);

// The date, log number and logging interval of an interval log header at `at` (mark, header kind,
// gas blocks, end tag, date and lunch-break byte inside its page), or nothing when no whole header
// stands there (IntervalHeaderStamp: core/IntervalSeamWitnesses.h).
std::optional<IntervalHeaderStamp> IntervalHeaderStampAt(QByteArrayView image, qint32 at);
// True when log a was written after log b by their stamps alone: the later date, or in the same second
// the later log number (counted on round 65535 to 0). A date no calendar holds is the earliest. Only
// chooses where to begin reading a ring whose seam cannot be told.
bool IsNewerLog(const IntervalHeaderStamp& a, const IntervalHeaderStamp& b);

// The seam of a ring written round: its newest log and the oldest surviving one (header addresses,
// -1 when the ring holds no whole header), how the newest ends, the logs that cannot be told whole
// and the places where the ring's structure shows an end its other witnesses deny.
struct RingSeam {
    qint32 newest = -1;
    qint32 oldest = -1;
    NewestEnd end = NewestEnd::Trailer;
    qint32 tail = -1;  // Stopped: the page where the overwritten tail begins
    std::vector<qint32> kept{};
    std::vector<qint32> disputed{};
    // Headers whose log number, one byte of it changed, breaks the count: one, or two where the numbers
    // cannot tell which of them changed.
    std::vector<qint32> outOfCount{};
    // Logs, open or closed, whose gases' sample counts lie more than one apart (core/IntervalRingSamples.h).
    std::vector<qint32> countsApart{};
};
RingSeam SettleRingSeam(const DecodedRing& ring);

// Used span of the interval ring (modes as in modBinaryDump.h), from the ring's decode: its headers
// are units of the decode (found wherever damage before them left a page's grid), never a mark shape
// inside records. A ring written from its start (linear: its blank pages after those in use) is read
// from 40000h, so whatever stands before its first whole header is named, and pages in use that hold
// no whole header are never an empty ring. A ring with pages in use after its blank gap starts at the
// first header there (or a header whose mark or kind byte changed, which the walk names); with none
// there and a blank first page, at the first page in use (mode 2), to name what it finds. A ring
// with no blank page (written round) starts at its oldest surviving header, in mode 3 with end the
// page before the start's: the walk goes round the ring's end and reads the start's page again, up to
// the start. newest, newestEnd, tail, kept and disputed come from its seam; newest is -1 in every
// other ring.
RingRange FindIntervalTrendRange(QByteArrayView image);
// The same from the ring's decode (DecodeRing of the image) in hand.
RingRange FindIntervalTrendRange(QByteArrayView image, const DecodedRing& ring);
inline RingRange FindIntervalTrendRange(const QByteArray& image) {
    return FindIntervalTrendRange(QByteArrayView(image));
}
// The same on an image file; a missing or unreadable file reads as an empty file (no blank unit).
RingRange FindIntervalTrendRange(const QString& path);

// One read of the interval ring in hand: its bytes, decoded once, and its span from that decode. The
// download decodes a memory read once and hands it on: to the second read's choice and comparison, and
// to the walk that stores its logs.
struct RingInHand {
    QByteArray image;
    DecodedRing ring;
    RingRange range;
};
RingInHand RingInHandOf(QByteArray image);
// The same where the decode is in hand already.
RingInHand RingInHandOf(QByteArray image, DecodedRing ring);

// One page step of the interval walk: advances pos (wrapping in mode 3, which then becomes -1),
// reads count bytes at the new pos into bytes (none with count 0: the walk asks for none, as it reads
// the decode's units), sets idx to 0 and counts blank pages in a row, each told by the whole page
// (IsBlankPage). False when the walk ends: pos past end (pos kept) or the third blank page in a row.
bool NextDumpPage(QByteArrayView image, int& mode, qint32 end, qint32& pos, int& idx, int count,
                  QByteArray& bytes, int& blank);

}  // namespace modBinaryDump
