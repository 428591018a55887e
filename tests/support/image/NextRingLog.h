#pragma once
// Test support: the log an instrument writes next on a full interval ring, laid where it writes it:
// from the page after the newest log's end on, each page erased as the writing reaches it, so that
// the tail of the oldest log there is written over.

#include <QByteArray>

#include <cstddef>
#include <optional>

#include "tests/support/image/IntervalRingWriter.h"

namespace testimage {

// The ring's bytes with `next` written after its newest log.
QByteArray WithNextLog(const Ring& ring, const RingLog& next);
// The same as the instrument holds it while still logging `next`: its first `records` records written,
// and its trailer only where `trailer`.
QByteArray WithNextLog(const Ring& ring, const RingLog& next, size_t records, bool trailer);

// A log of `records` records that continues the ring: the newest log's serial number and the next log
// number, begun an hour after the newest log's last sample.
RingLog NextLogOf(const Ring& ring, IntervalRingWriter& writer, int records);

// The instrument's ring read first while its newest log runs (`before`, the ring's bytes), and as it
// holds it once that log has written its next sample, a run of one that begins a page (erased as the
// writing enters it), and its trailer (`after`).
struct LoggedBetween {
    QByteArray before, after;
    qint32 newestHeader = -1;  // the ring address of the running log's header
    qint32 begun = -1;         // the page the sample began
    bool headerLost = false;   // that page held the header of a log of the ring before
    RingLog newest;
};
// Such a log after the ring's newest, of up to `most` records drawn; none when none begins a page.
std::optional<LoggedBetween> LoggedBetweenReads(const Ring& base, IntervalRingWriter& writer, int most);

}  // namespace testimage
