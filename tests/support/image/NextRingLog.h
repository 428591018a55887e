#pragma once
// Test support: the log an instrument writes next on a full interval ring, laid where it writes it:
// from the page after the newest log's end on, each page erased as the writing reaches it, so that
// the tail of the oldest log there is written over.

#include <QByteArray>

#include "tests/support/image/IntervalRingWriter.h"

namespace testimage {

// The ring's bytes with `next` written after its newest log.
QByteArray WithNextLog(const Ring& ring, const RingLog& next);

// A log of `records` records that continues the ring: the newest log's serial number and the next log
// number, begun an hour after the newest log's last sample.
RingLog NextLogOf(const Ring& ring, IntervalRingWriter& writer, int records);

}  // namespace testimage
