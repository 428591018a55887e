#pragma once
// The units of the interval ring checked against their log's header. What stands at a place, and the
// fields of its headers and trailers, are told once by the ring's decode (core/IntervalRingUnits.h);
// the walk makes these checks of a unit before it reads anything, so a byte that makes a unit none of
// what the instrument writes for its log is told as damage and never read as something else.

#include <QByteArrayView>

#include "core/IntervalRingUnits.h"

namespace records {

struct LogHeader;

// A field of a whole header that names what the instrument never writes: a gas block's tag, decimals
// or unit (records/LogHeader.h, HeaderGasDamage), gas tags of an interval trend (02h-07h) and of a
// bar-hole measurement (42h-47h) in one header, or a logging interval of 0. `at` is the field's index
// in the header's page.
struct FieldDamage {
    int at = -1;
    const char* what = nullptr;  // nullptr: every field as the instrument writes it
    bool gasBlocks =
        false;  // a gas block's: one gas's samples would be read under another or at another scale
};
// Of the header the decode laid out at `at` of `page` (the bytes of its page), with its fields.
FieldDamage IntervalHeaderDamage(QByteArrayView page, int at, const modBinaryDump::RingHeaderFields& header);

// What of a data record is not as the instrument writes it for the log, from its kind byte (b2) and
// run or status byte (b3): a gas without a gas block in the header (a sample's gas, an event's gas
// other than all gases, save the body state on gas 0 when the fifth channel is fitted), or a sample
// record whose run holds no sample. An event's status never is. nullptr for a record as the
// instrument writes it.
const char* IntervalRecordDamage(quint8 kind, quint8 run, const LogHeader& log);

// The code an event's status byte stands for: the instrument's status table
// (modGasCommon::StatusCodeToValue), a status outside it -101.
qint32 EventStatusCode(quint8 status);

}  // namespace records
