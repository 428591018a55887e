#pragma once
// How a collection names the damage it meets in the memory image. Memory blocks come without a
// checksum, so one bad byte on the line reaches the readers: a page that is neither blank nor a
// well-formed record of its kind, a ring block in use without a log header, a list of records not
// as the instrument writes it, or a date that no calendar holds. Each such place, or each stretch of
// places with the same damage, becomes one line of the collection's FailLine, so the import names it
// in the serial log, counts it in the information log and the instrument keeps its memory.

#include <QByteArray>
#include <QString>

#include "core/modBinaryDump.h"
#include "platform/OleDate.h"

namespace records {

// The kinds of place, as the lines name them: one place ("Alarm Event page 50000h"), a stretch of
// them ("Alarm Event pages 50000h-502FFh"), their units in a count ("3 pages") and a unit's size in
// bytes (0: each damage names its own, one byte unless the walk says more).
struct DamagePlace {
    const char* one;
    const char* stretch;
    const char* units;
    qint64 unitSize;
};
inline constexpr DamagePlace kPowerEventPage{"Power Event page", "Power Event pages", "pages", 0x100};
inline constexpr DamagePlace kAlarmEventPage{"Alarm Event page", "Alarm Event pages", "pages", 0x100};
inline constexpr DamagePlace kTroubleEventPage{"Trouble Event page", "Trouble Event pages", "pages", 0x100};
inline constexpr DamagePlace kHistoryPage{"Calibration History page", "Calibration History pages", "pages",
                                          0x100};
inline constexpr DamagePlace kSnapshotPage{"Snapshot page", "Snapshot pages", "pages", 0x100};
inline constexpr DamagePlace kIntervalPage{"Interval Trend ring at", "Interval Trend ring", "places", 0};
inline constexpr DamagePlace kAlarmTrendBlock{"Alarm Trend block", "Alarm Trend blocks", "blocks", 0x3000};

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
// In a log that is then not stored.
inline constexpr const char* kBadDate = "a date no calendar holds";
inline constexpr const char* kSectionWithNoLog = "data section with no log open";
inline constexpr const char* kTrailerWithNoLog = "trailer with no log open";
inline constexpr const char* kEventListNotWellFormed = "event list not well formed";
inline constexpr const char* kEntryListNotWellFormed = "entry list not well formed";
inline constexpr const char* kRunsPastItsPage = "runs past the end of its page";
inline constexpr const char* kDamagedHeader = "a log header whose record mark or kind byte is damaged";
inline constexpr const char* kDamagedTrailer = "a trailer whose record mark or kind byte is damaged";
inline constexpr const char* kNotARecord = "neither a log header, a data record nor a trailer";
inline constexpr const char* kTrailerWithoutEnd = "a trailer without its end tag";
inline constexpr const char* kSummaryOfUnlistedGas =
    "a trailer's summary of a gas the log's header does not list or lists a summary for already";
inline constexpr const char* kRecordOfUnlistedGas = "a data record of a gas the log's header does not list";
inline constexpr const char* kSampleRunOfZero = "a sample record whose run holds no sample";
inline constexpr const char* kGasTagListedTwice = "a gas tag naming a slot the header lists already";
inline constexpr const char* kGasSlotNoChannel =
    "a gas tag of a slot past the instrument's five gas channels";
inline constexpr const char* kDecimalsNeverWritten = "a gas block with decimals the instrument never writes";
inline constexpr const char* kUnitCodeNeverWritten =
    "a gas block with a unit code the instrument never writes";
inline constexpr const char* kBumpResultNeverWritten = "a bump test result neither pass nor fail";
inline constexpr const char* kEntryGasTwice = "an entry of a gas the page has an entry for already";
inline constexpr const char* kSampleOfUnlistedGas = "a sample of a gas the log's header does not list";
inline constexpr const char* kReadingOfUnlistedGas = "a reading of a gas the log's header does not list";
inline constexpr const char* kSamplingModesMixed =
    "gas tags of an interval trend and of a bar-hole measurement in one header";
inline constexpr const char* kIntervalOfZero = "a logging interval of 0";
inline constexpr const char* kNewestEndUnknown =
    "the newest log has no trailer and runs into the log it wrote over: where it ends cannot be told, "
    "it is not stored";
inline constexpr const char* kLogEndUntold =
    "a log whose end cannot be told, as the ring's witnesses disagree on it: it is not stored";
inline constexpr const char* kSampleCountsApart =
    "a log one gas of which is more than one sample ahead of another, as the instrument samples every "
    "gas each interval: it is not stored";
inline constexpr const char* kLogNumberOutOfCount =
    "a log number that breaks the count of the logs before and after it";
inline constexpr const char* kSeamDisputed =
    "the newest log would end here by the ring's structure, which its log numbers or another such place deny";

// How a stretch of more than one names each damage: "{units}" stands for the place's units. A
// damage without an entry is counted as "{n} {units}: " and its text.
struct DamagePlural {
    const char* one;
    const char* many;
};
inline constexpr DamagePlural kDamagePlurals[] = {
    {kNoRecordMark, "{units} without a record mark"},
    {kBlankStartNotBlank, "{units} that read blank at their start but hold other bytes"},
    {kNoLogHeader, "{units} in use that hold no log header"},
    {kUnknownHeaderKind, "log headers of a kind the instrument never writes"},
    {kBlockWordPastRing, "block words that name no block of the ring"},
    {kBlockWordOtherHeader, "block words that name another log's block"},
    {kBlockWordErased, "block words that name an erased block"},
    {kBlockWordShared, "block words that name samples another header names too"},
    {kDatedAsAnotherLog, "log headers with the date and identity of another log"},
    {kBadDate, "dates no calendar holds"},
    {kSectionWithNoLog, "data sections with no log open"},
    {kTrailerWithNoLog, "trailers with no log open"},
    {kEventListNotWellFormed, "{units} whose event list is not well formed"},
    {kEntryListNotWellFormed, "{units} whose entry list is not well formed"},
    {kRunsPastItsPage, "{units} that run past the end of their page"},
    {kDamagedHeader, "log headers whose record mark or kind byte is damaged"},
    {kDamagedTrailer, "trailers whose record mark or kind byte is damaged"},
    {kNotARecord, "{units} that are neither a log header, a data record nor a trailer"},
    {kTrailerWithoutEnd, "trailers without their end tag"},
    {kSummaryOfUnlistedGas,
     "trailers with a summary of a gas their header does not list or lists a summary for already"},
    {kRecordOfUnlistedGas, "data records of a gas the log's header does not list"},
    {kSampleRunOfZero, "sample records whose run holds no sample"},
    {kGasTagListedTwice, "gas tags naming a slot their header lists already"},
    {kGasSlotNoChannel, "gas tags of a slot past the instrument's five gas channels"},
    {kDecimalsNeverWritten, "gas blocks with decimals the instrument never writes"},
    {kUnitCodeNeverWritten, "gas blocks with a unit code the instrument never writes"},
    {kBumpResultNeverWritten, "{units} holding a bump test result neither pass nor fail"},
    {kEntryGasTwice, "{units} holding two entries of one gas"},
    {kSampleOfUnlistedGas, "{units} holding samples of a gas their log's header does not list"},
    {kReadingOfUnlistedGas, "{units} holding a reading of a gas their log's header does not list"},
    {kSamplingModesMixed, "headers with gas tags of an interval trend and of a bar-hole measurement"},
    {kIntervalOfZero, "logging intervals of 0"},
    {kSampleCountsApart, "logs one gas of which is more than one sample ahead of another"},
};

// One place: "Trouble Event page 61200h: no record mark".
QString DamageLine(const DamagePlace& place, qint64 address, const char* what);
// A stretch of `count` units of one damage, from `first` to `last` (the last byte of its last unit):
// "Interval Trend ring 49900h-4AFFFh: 1,472 data records of a gas the log's header does not list".
// A count of 1 gives the line of one place.
QString DamageLine(const DamagePlace& place, qint64 first, qint64 last, qint64 count, const char* what);

// The lines of a collection's FailLine, in the order they were met, joined by CR LF. One line for one
// damaged stretch: damage of the same kind of place and the same text as the last line, with no other
// line between, lengthens that line's stretch (to the end of this unit, one more in its count) instead
// of adding a line, when the unit directly follows the stretch's last one, or when both lie amid the
// sound units of one log (`within`, the log's place): a log's records of a gas its header lacks are
// one line whatever lies between them, two damaged logs with sound ones between are two lines.
class DamageLines {
public:
    // The unit at `address`, of `size` bytes (0: the place's unit size, or one byte), in the log at
    // `within` (-1: none).
    void add(const DamagePlace& place, qint64 address, const char* what, qint64 size = 0, qint64 within = -1);
    // A line of its own; it ends the stretch before it.
    void addLine(const QString& line);
    // Everything as this text, no stretch open.
    void setText(const QString& text);
    QString text() const;
    bool isEmpty() const { return m_text.isEmpty() && m_count == 0; }

private:
    void close();

    QString m_text;         // the lines before the open stretch
    DamagePlace m_place{};  // the open stretch, the last line: its place, damage, ends and count
    const char* m_what = nullptr;
    qint64 m_first = 0, m_last = 0, m_count = 0, m_within = -1;
};

// True when the bytes from `from` on hold FFh throughout (an empty page too): an erased page or rest.
inline bool AllErased(QByteArrayView bytes, qsizetype from = 0) {
    return modBinaryDump::ErasedFrom(bytes, from);
}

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
