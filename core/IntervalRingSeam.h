#pragma once
// The seam of an interval ring written round (no blank page left): which log is the newest, the one
// whose end meets the tail of the log it wrote over, and how its end shows. The instrument erases a
// page as its writing reaches it and moves to the next page only when its next unit does not fit in
// what is left of the page, so the ring itself shows the seam: after the newest log's trailer, or
// after a page whose erased rest would have held the next page's first unit, stands what belongs to
// no surviving log. Only where the ring shows nothing do the log numbers tell, counted on in the
// ring's order; dates come last, as an instrument's clock can be set back or reset.

#include <QByteArrayView>

#include <vector>

#include "core/modBinaryDump.h"

namespace modBinaryDump {

struct RingSeam {
    size_t newest = 0;  // index into the headers
    NewestEnd end = NewestEnd::Trailer;
    qint32 tail = -1;  // see NewestEnd
};

// `headers`: every whole header of the ring on its page's grid, in address order, at least one.
RingSeam FindRingSeam(QByteArrayView image, const std::vector<IntervalHeaderStamp>& headers);

}  // namespace modBinaryDump
