#pragma once
// Test support: reading and changing a ring the ring writer laid out (ring addresses 40000h on), so a
// test can date a log otherwise, renumber it or find the trailer after it, as damage or a reset clock
// would leave the instrument's memory.

#include <QByteArray>
#include <QDateTime>

#include <vector>

namespace testimage {

// A whole memory image that holds the ring and is blank elsewhere.
QByteArray ImageOfRing(const QByteArray& ring);

// The first whole trailer after the header at `header`, round the ring; -1 when none comes before the
// next header.
qint32 TrailerAfter(const QByteArray& ring, qint32 header);

// Where a trailer keeps its dates: each summary block's maximum and minimum date, then the last date.
struct TrailerDates {
    std::vector<qint32> all;  // the last date among them
    qint32 last = -1;
};
TrailerDates TrailerDatesOf(const QByteArray& ring, qint32 trailer);

qint32 HeaderDateAt(const QByteArray& ring, qint32 header);  // the header's date
quint16 LogNoOf(const QByteArray& ring, qint32 header);
quint16 IntervalOf(const QByteArray& ring, qint32 header);
QDateTime DateAt(const QByteArray& ring, qint32 at);
void SetDate(QByteArray& ring, qint32 at, const QDateTime& t);
void SetWord(QByteArray& ring, qint32 at, quint16 word);

// Every summary block of the trailer tagged with the first gas the header at `header` lists, as
// though that log had written it; or, with `listed` false, with the first it does not list.
void RetagTrailerTo(QByteArray& ring, qint32 trailer, qint32 header, bool listed = true);

// The samples of the records from the header up to `to`, the most of any gas.
qint64 SamplesBetween(const QByteArray& ring, qint32 header, qint32 to);

// The instrument's clock set on by `by` seconds (back where negative) while the log whose header is
// logs[k] ran, at the half of its samples, as a person pressing "Date/Time Set" leaves it: its trailer's
// dates from then on (its last date always) and every date of the logs after it are by the new clock.
// `logs`: the ring's surviving headers, oldest first.
void SetClockWhileLogging(QByteArray& ring, const std::vector<qint32>& logs, size_t k, qint64 by);
// What a clock reset to 2000-01-01 00:00:00 (a flat battery) at the half of the log at `header` sets
// it by.
qint64 ClockResetBy(const QByteArray& ring, qint32 header);

}  // namespace testimage
