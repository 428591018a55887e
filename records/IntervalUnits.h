#pragma once
// The units of the interval ring as the instrument writes them: log headers, data sections and
// trailers, each beginning with the record mark, 4-byte data records, and FFh to the end of a page.
// One description of each, used by the walk, the damage check and the store alike: the walk asks
// IntervalUnitAt what stands at a place before it reads anything, so a byte that makes a unit none
// of them is told as damage and never read as something else. Functions of the bytes of one read.

#include <QByteArray>

#include "core/IntervalRingUnits.h"
#include "core/modBinaryDump.h"
#include "platform/OleDate.h"

namespace records {

struct LogHeader;

// ---- Log headers (layout: modBinaryDump::HeaderLayoutAt)

// The end of a log header: core/IntervalRingUnits.h.
using modBinaryDump::IntervalHeaderEnd;

// A field of a whole header that names what the instrument never writes: a gas tag naming a slot the
// header lists already, gas tags of an interval trend (02h-07h) and of a bar-hole measurement
// (42h-47h) in one header, or a logging interval of 0. `at` is the field's index in the bytes.
struct FieldDamage {
    int at = -1;
    const char* what = nullptr;  // nullptr: every field as the instrument writes it
};
FieldDamage IntervalHeaderDamage(const QByteArray& bytes, int at);

// ---- Trailers

// The kinds and the trailer's layout, with the page's unit grid: modBinaryDump.
using modBinaryDump::IntervalTrailerLayout;
using modBinaryDump::IsIntervalTrailerTag;
using modBinaryDump::TrailerLayout;

// The one rule for a trailer date: modBinaryDump.
using modBinaryDump::TrailerDate;
using modBinaryDump::TrailerDateAt;

// The end of a trailer, and its dates' damage: core/IntervalRingUnits.h.
using modBinaryDump::IntervalTrailerEnd;
using modBinaryDump::IntervalTrailerHasBadDate;

// ---- Data records

using modBinaryDump::IsIntervalRecordAt;
using modBinaryDump::IsIntervalRecordKind;

// What of the data record at `at` names what the log's header does not list: a gas without a gas
// block in the header (a sample's gas, an event's gas other than all gases, save the body state on
// gas 0 when the fifth channel is fitted). An event's status never does. nullptr for a record as the
// instrument writes it.
const char* IntervalRecordDamage(const QByteArray& bytes, int at, const LogHeader& log);

// ---- What stands at a place

// The units told from their bytes alone, no log known: core/IntervalRingUnits.h.
using modBinaryDump::DamagedIntervalUnitAt;
using modBinaryDump::DamagedUnit;
using modBinaryDump::IntervalHeaderBehind;
using modBinaryDump::IntervalUnit;
using modBinaryDump::PassedIntervalUnitAt;
using modBinaryDump::PassedUnit;

struct UnitAt {
    IntervalUnit unit;
    const char* damage = nullptr;  // what the line names, for the damaged ones
};

// What stands at `at`. `section` is the header of the log whose data section is open (records may
// stand there), nullptr elsewhere; `open` that of the open log, in or out of a data section (a data
// section's mark may stand there). A unit is taken as damaged only where no sound record can stand:
// records shaped like a header or trailer with a changed mark are records, and a section's mark
// shaped like a header whose kind byte changed is that mark, when sound records of the log run from
// them to the next mark or the page's blank rest.
UnitAt IntervalUnitAt(const QByteArray& bytes, int at, const LogHeader* section,
                      const LogHeader* open = nullptr);

// From `from` to the next mark or to FFh up to the read's end: whole data records only, none of them
// a damaged header or trailer. The walk passes over one damaged record only when whole ones follow.
bool IntervalRecordsFollow(const QByteArray& bytes, int from, const LogHeader& log);

}  // namespace records
