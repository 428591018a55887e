#pragma once
// How a collection names the damage it meets in the memory image. Memory blocks come without a
// checksum, so one bad byte on the line reaches the readers: a page that is neither blank nor a
// well-formed record of its kind, a ring block in use without a log header, a list of records not
// as the instrument writes it, or a date that no calendar holds. Each such place becomes one line of
// the collection's FailLine, so the import names it in the serial log, counts it in the information
// log and the instrument keeps its memory.

#include <QByteArray>
#include <QString>

#include "platform/OleDate.h"

namespace records {

// The places, as the lines name them.
inline constexpr const char* kPowerEventPage = "Power Event page";
inline constexpr const char* kAlarmEventPage = "Alarm Event page";
inline constexpr const char* kTroubleEventPage = "Trouble Event page";
inline constexpr const char* kHistoryPage = "Calibration History page";
inline constexpr const char* kSnapshotPage = "Snapshot page";
inline constexpr const char* kIntervalPage = "Interval Trend ring at";
inline constexpr const char* kAlarmTrendBlock = "Alarm Trend block";

// What was found there.
inline constexpr const char* kNoRecordMark = "no record mark";
inline constexpr const char* kBlankStartNotBlank = "reads blank at its start but holds other bytes";
inline constexpr const char* kNoLogHeader = "in use but holds no log header";
inline constexpr const char* kUnknownHeaderKind = "a log header of a kind the instrument never writes";
inline constexpr const char* kBlockWordPastRing = "a block word that names no block of the ring";
inline constexpr const char* kBlockWordOtherHeader = "a block word that names another log's block";
inline constexpr const char* kBlockWordErased = "a block word that names an erased block";
inline constexpr const char* kBlockWordShared = "a block word that names samples another header names too";
inline constexpr const char* kDatedAsAnotherLog = "a log header with the date and identity of another log";
inline constexpr const char* kBadDateStored = "a date no calendar holds, stored as 1900-01-01";
inline constexpr const char* kSectionWithNoLog = "data section with no log open";
inline constexpr const char* kTrailerWithNoLog = "trailer with no log open";
inline constexpr const char* kEventListNotWellFormed = "event list not well formed";
inline constexpr const char* kEntryListNotWellFormed = "entry list not well formed";
inline constexpr const char* kRunsPastItsPage = "runs past the end of its page";
inline constexpr const char* kDamagedHeader = "a log header whose record mark or kind byte is damaged";
inline constexpr const char* kDamagedTrailer = "a trailer whose record mark or kind byte is damaged";
inline constexpr const char* kNotARecord = "neither a log header, a data record nor a trailer";
inline constexpr const char* kTrailerWithoutEnd = "a trailer without its end tag";
inline constexpr const char* kRecordOfUnlistedGas = "a data record of a gas the log's header does not list";
inline constexpr const char* kGasTagListedTwice = "a gas tag naming a slot the header lists already";
inline constexpr const char* kSamplingModesMixed =
    "gas tags of an interval trend and of a bar-hole measurement in one header";
inline constexpr const char* kIntervalOfZero = "a logging interval of 0";
inline constexpr const char* kNewestWithoutTrailer =
    "the newest log has no trailer: where it ends cannot be told, it is not stored";

// "Trouble Event page 61200h: no record mark".
QString DamageLine(const char* place, qint64 address, const char* what);

// True when the bytes hold FFh throughout (an empty page too): an erased page.
bool AllErased(const QByteArray& bytes, qsizetype from = 0);

// True for the date BytesToDate gives to six bytes that form no date: the instrument always writes
// one in a header or an event, so there it is damage.
inline bool IsBadDate(platform::OleDate date) {
    return date == platform::kBadDate;
}

// What reading one log page gave: the log's date, and what of the page is not as the instrument
// writes it (nullptr for a sound page). A reader that finds nothing wrong but a date gives its date.
struct LogPageRead {
    LogPageRead(platform::OleDate date, const char* damage = nullptr) : date(date), damage(damage) {}
    platform::OleDate date;
    const char* damage;
};

// A page of a region of one log per page that begins with the record mark: blank (FFh throughout),
// a log (begins with the mark), or damaged (anything else, also a page that begins FF FF but
// holds other bytes).
enum class MarkedPage { Blank, Log, Damaged };
MarkedPage ClassifyMarkedPage(const QByteArray& page);

}  // namespace records
