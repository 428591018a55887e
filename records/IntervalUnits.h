#pragma once
// The units of the interval ring as the instrument writes them: log headers, data sections and
// trailers, each beginning with the record mark, and 4-byte data records. The walk asks these
// before it reads anything, so that a mark or kind byte that is none of them is told as damage and
// never read as something else. Functions of the bytes of one 256-byte read.

#include <QByteArray>

namespace records {

// The first block tag of a trailer (and so its kind byte): 20h..25h or 60h..65h, one per gas.
bool IsIntervalTrailerTag(quint8 tag);

// b2 of a data record (and so the kind byte of a data section): a sample (bit 7) or an event, the
// unused bits 4 to 6 clear.
bool IsIntervalRecordKind(quint8 b2);

// A data record begins at `at`: four bytes in the read, the first not FFh (FFh there ends the
// records of the page) and a record kind.
bool IsIntervalRecordAt(const QByteArray& bytes, int at);

// The end of the log header whose mark is at `at`, or -1 when it runs over the read.
int IntervalHeaderEnd(const QByteArray& bytes, int at);

// The end of the trailer whose mark is at `at`: gas blocks of 19 bytes up to the end tag 26h or
// 66h, then the last date. -1 when no end tag is met inside the read, or when what follows is not
// what the instrument writes after a trailer: a mark (whole or changed) or FFh to the page's end.
int IntervalTrailerEnd(const QByteArray& bytes, int at);

// True when a date of the trailer at `at` holds bytes that form no date. DD DD (no date) and six
// FFh bytes (none written) are no such date.
bool IntervalTrailerHasBadDate(const QByteArray& bytes, int at);

// What a unit whose mark or kind byte was changed still shows itself to be: a log header or a
// trailer laid out whole after it. None when the bytes at `at` are not one.
enum class DamagedUnit { None, Header, Trailer };

// The bytes at `at` begin with one mark byte changed (the other is EEh) or with a whole mark whose
// kind byte is none of the kinds it names (a header's kind before a trailer laid out whole, and no
// header, among them), and a whole header or trailer follows.
DamagedUnit DamagedIntervalUnitAt(const QByteArray& bytes, int at);

}  // namespace records
