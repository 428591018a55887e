#pragma once
// The units of the interval ring as the instrument writes them: log headers, data sections and
// trailers, each beginning with the record mark, 4-byte data records, and FFh to the end of a page.
// One description of each, used by the walk, the damage check and the store alike: the walk asks
// IntervalUnitAt what stands at a place before it reads anything, so a byte that makes a unit none
// of them is told as damage and never read as something else. Functions of the bytes of one read.

#include <QByteArray>

#include "platform/OleDate.h"

namespace records {

struct LogHeader;

// ---- Log headers (layout: modBinaryDump::HeaderLayoutAt)

// The end of the log header whose mark is at `at`, or -1 when it runs over the read.
int IntervalHeaderEnd(const QByteArray& bytes, int at);

// A field of a whole header that names what the instrument never writes: a gas tag naming a slot the
// header lists already, gas tags of an interval trend (02h-07h) and of a bar-hole measurement
// (42h-47h) in one header, or a logging interval of 0. `at` is the field's index in the bytes.
struct FieldDamage {
    int at = -1;
    const char* what = nullptr;  // nullptr: every field as the instrument writes it
};
FieldDamage IntervalHeaderDamage(const QByteArray& bytes, int at);

// ---- Trailers

// The first block tag of a trailer (and so its kind byte): 20h..25h or 60h..65h, one per gas.
bool IsIntervalTrailerTag(quint8 tag);

// Where a trailer's fields lie: gas blocks of 19 bytes from mark + 4 on (the kind byte is the first
// block's tag), up to the end tag 26h or 66h, then the log's last date.
struct TrailerLayout {
    static constexpr int kBlockSize = 19;
    int firstBlock = -1;
    int blocks = 0;
    int endTag = -1;
    int last = -1;  // the last date's six bytes
    int end = -1;   // past the trailer
    int block(int k) const { return firstBlock + k * kBlockSize; }
};
// Nothing when no end tag stands inside the read or the last date runs over it.
bool IntervalTrailerLayout(const QByteArray& bytes, int at, TrailerLayout& layout);

// The one rule for a trailer date (a block's maximum and minimum dates, the log's last date): DD DD
// in its first two bytes (no date) and six FFh bytes (none written) are as the instrument writes
// them and read as no date (1900-01-01); a date a calendar holds reads as itself; anything else is
// damage, also read as 1900-01-01.
struct TrailerDate {
    platform::OleDate value;
    bool sound;
};
TrailerDate TrailerDateAt(const QByteArray& bytes, qsizetype at);

// The end of the trailer whose mark is at `at`, or -1 when no end tag is met inside the read, or when
// what follows is not what the instrument writes after a trailer: a mark (whole or changed) or FFh
// to the page's end.
int IntervalTrailerEnd(const QByteArray& bytes, int at);

// True when a date of the whole trailer at `at` is damage (TrailerDateAt).
bool IntervalTrailerHasBadDate(const QByteArray& bytes, int at);

// ---- Data records

// b2 of a data record (and so the kind byte of a data section): a sample (bit 7) or an event, the
// unused bits 4 to 6 clear.
bool IsIntervalRecordKind(quint8 b2);

// A data record begins at `at`: four bytes in the read, the first not FFh (FFh there ends the
// records of the page) and a record kind.
bool IsIntervalRecordAt(const QByteArray& bytes, int at);

// What of the data record at `at` names what the log's header does not list or the instrument never
// writes: a gas without a gas block in the header (a sample's gas, an event's gas other than all
// gases, save the body state on gas 0 when the fifth channel is fitted), or an event status outside
// the status table. nullptr for a record as the instrument writes it.
const char* IntervalRecordDamage(const QByteArray& bytes, int at, const LogHeader& log);

// ---- What stands at a place

enum class DamagedUnit { None, Header, Trailer };

// A header or trailer whose mark or kind byte was changed, told by what is laid out whole after it:
// the bytes at `at` begin with one mark byte changed (the other is EEh) or with a whole mark whose
// kind byte is none of the kinds it names (a header's kind before a trailer laid out whole, and no
// header, among them). None when the bytes at `at` are not one.
DamagedUnit DamagedIntervalUnitAt(const QByteArray& bytes, int at);

enum class IntervalUnit {
    Header,          // a log header: the mark and a header's kind byte
    SectionMark,     // a data section's mark: records follow from mark + 2
    Record,          // a data record of the open log as the instrument writes it
    Trailer,         // a trailer: the mark and a trailer's first gas tag
    BlankRest,       // FFh to the end of the read: the units go on at the next page
    DamagedHeader,   // a header whose mark or kind byte changed
    DamagedTrailer,  // a trailer whose mark or kind byte changed
    DamagedRecord,   // four bytes among the records of a data section that are no record of its log
    Damaged,         // none of these: what follows cannot be told
};

struct UnitAt {
    IntervalUnit unit;
    const char* damage = nullptr;  // what the line names, for the damaged ones
};

// What stands at `at`. `section` is the header of the log whose data section is open (records may
// stand there), nullptr elsewhere. A unit is taken as damaged only where no sound record can stand:
// records shaped like a header or trailer with a changed mark are records when sound records run
// from them to the next mark or the page's blank rest.
UnitAt IntervalUnitAt(const QByteArray& bytes, int at, const LogHeader* section);

// From `from` to the next mark or to FFh up to the read's end: whole data records only, none of them
// a damaged header or trailer. The walk passes over one damaged record only when whole ones follow.
bool IntervalRecordsFollow(const QByteArray& bytes, int from, const LogHeader& log);

}  // namespace records
