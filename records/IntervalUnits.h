#pragma once
// The units of the interval ring as the instrument writes them: log headers, data sections and
// trailers, each beginning with the record mark, 4-byte data records, and FFh to the end of a page.
// What stands at a place is told once, by the ring's decode (core/IntervalRingUnits.h); here are the
// checks of a unit against its log's header, which the walk makes before it reads anything, so a
// byte that makes a unit none of what the instrument writes is told as damage and never read as
// something else. Functions of the bytes of one read.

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

// The end of a trailer: core/IntervalRingUnits.h.
using modBinaryDump::IntervalTrailerEnd;

// ---- Data records

using modBinaryDump::IsIntervalRecordAt;
using modBinaryDump::IsIntervalRecordKind;

// What of the data record at `at` is not as the instrument writes it for the log: a gas without a gas
// block in the header (a sample's gas, an event's gas other than all gases, save the body state on
// gas 0 when the fifth channel is fitted), or a sample record whose run holds no sample. An event's
// status never is. nullptr for a record as the instrument writes it.
const char* IntervalRecordDamage(const QByteArray& bytes, int at, const LogHeader& log);
// The same of a record's kind byte (b2) and run or status byte (b3).
const char* IntervalRecordDamage(quint8 kind, quint8 run, const LogHeader& log);

// ---- What stands at a place

// The units told from their bytes alone, no log known: core/IntervalRingUnits.h.
using modBinaryDump::DamagedIntervalUnitAt;
using modBinaryDump::DamagedUnit;
using modBinaryDump::IntervalUnit;
using modBinaryDump::PassedIntervalUnitAt;
using modBinaryDump::PassedUnit;

}  // namespace records
