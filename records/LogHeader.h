#pragma once
// The log header that begins every alarm trend, event page, calibration-history page, snapshot and
// interval log of the memory image, read by one reader whose few differences per log kind sit in a
// policy table. Also the header fields (GasBaseInfo) and gas records (GasListInfo) that every log
// class exposes, with their Empty/Null conventions.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QVariant>

#include <array>
#include <stdexcept>

#include "core/IGasListInfo.h"
#include "platform/OleDate.h"

namespace modBinaryDump {
struct HeaderLayout;
}

namespace records {

// ---- Empty and Null of the indexed reads
// Empty: an invalid QVariant (a gas slot outside the log's table, a row outside the rows in use).
// Null: a valid variant that holds nullptr (a field number that names nothing).
QVariant EmptyValue();
QVariant NullValue();
bool isEmptyValue(const QVariant& v);
bool isNullValue(const QVariant& v);
// Date-times travel in variants as naive QDateTime (Qt::UTC, so no daylight-saving gap shifts them).
QVariant dateValue(platform::OleDate date);
bool isDateValue(const QVariant& v);
platform::OleDate toOleDate(const QVariant& v);

// ---- Gas record and header fields
inline constexpr int kGasSlots = 6;      // slot 5 exists for tags ending in 7 but is never exposed
inline constexpr int kVisibleGases = 5;  // slots 0..4
inline constexpr float kNoData = -101.0f;
inline constexpr float kDdMarker = -121.0f;

// The 16 fields of one gas, numbered for GasListInfo as below.
enum GasField {
    kGasName = 0,
    kGasFull = 1,
    kGasDesit = 2,
    kGasPoint = 3,
    kGasUnit = 4,
    kGasMax = 5,
    kGasMin = 6,
    kGasAvr = 7,
    kGasMaxDate = 8,
    kGasMinDate = 9,
    kGasEnable = 10,
    kGasWarning = 11,
    kGasAlarm = 12,
    kGasStel = 13,
    kGasTwa = 14,
    kGasRatio = 15,
};

struct GasRecord {
    QString Name;
    float Full = kNoData;
    float Desit = kNoData;
    qint16 Point = -101;
    QString Unit;
    float Max = kNoData;
    float Min = kNoData;
    float Avr = kNoData;
    platform::OleDate MaxDate = platform::kBadDate;
    platform::OleDate MinDate = platform::kBadDate;
    bool Enable = false;
    float Warning = kNoData;
    float Alarm = kNoData;
    float Stel = kNoData;
    float Twa = kNoData;
    float Ratio = kNoData;

    // The cleared record: empty texts, -101 in every value and the decimals, 1900-01-01 dates, disabled.
    void Clear() { *this = GasRecord(); }
};

// Header field numbers of GasBaseInfo.
enum BaseField {
    kBaseNames = 0,
    kBaseLogNo = 1,
    kBaseDates = 2,
    kBaseLast = 3,
    kBaseUserID = 4,
    kBaseStationID = 5,
    kBaseSerialNo = 6,
    kBaseFolderID = 7,
    kBaseInterval = 8,
    kBaseSampling = 9,
    kBaseDcount = 10,
    kBaseLunchBreak = 11,
    kBaseLEL_lo = 12,
    kBaseLEL_hi = 13,
    kBasePpm_lo = 14,
    kBasePpm_hi = 15,
    kBaseVol_lo = 16,
    kBaseVol_hi = 17,
};

struct LogHeader {
    QString Names;
    qint32 LogNo = 0;
    platform::OleDate Dates = platform::kBadDate;
    platform::OleDate Last = platform::kBadDate;
    QString UserID;
    QString StationID;
    QString SerialNo;
    QString FolderID;
    qint32 Interval = 0;
    qint16 Sampling = 0;
    qint32 Dcount = 0;
    qint16 LunchBreak = 0;
    qint32 LEL_lo = 0, LEL_hi = 0, ppm_lo = 0, ppm_hi = 0, vol_lo = 0, vol_hi = 0;
    std::array<GasRecord, kGasSlots> Gas;
    // Set by a load whose rows held a date that reads as none (read as the bad-date marker) or a gas
    // value no single holds (not a number, or past its range): damage, which the views show as such.
    bool ValuesUnread = false;

    LogHeader() { Clear(); }
    // True when the header read holds a gas block for the slot: the instrument writes the records of
    // a log only for the gases its header lists.
    bool HasGasBlock(int slot) const { return slot >= 0 && slot < kGasSlots && Gas[size_t(slot)].Enable; }
    // The body's state on gas 0 (status 53, the combustible range switched to vol%, code -175): the
    // instrument writes it for an unnamed gas 0 when gas 4 has a name, and it is kept as gas 0's event.
    bool IsBodyStateEvent(int gas, qint32 code) const {
        return gas == 0 && code == -175 && !Gas[4].Name.isEmpty();
    }
    // The cleared header of every log class: empty name and folder, 1900-01-01 dates, dashed identities,
    // zero numbers, gas slots 0..4 cleared. LogNo and gas slot 5 keep their values, as the log classes' own
    // clearing leaves them.
    void Clear();
};

// A log of the interval ring is a bar-hole measurement when its sampling mode is not an interval
// trend's (0): the kind its head row is stored as, looked up as and listed as.
inline bool IsBarHole(const LogHeader& h) {
    return h.Sampling != 0;
}
// Its Log_Head.Types: records::kTypeBarHole for a bar-hole measurement, else kTypeInterval.
int IntervalRingKind(const LogHeader& h);

// GasBaseInfo read: the header field by number; Null for 3 when the class holds no Last, and for any
// number outside 0..17. The identities come through the dash placeholders.
QVariant GasBaseInfoValue(const LogHeader& h, int field, bool hasLast);
// GasBaseInfo write (text parsers only): ignored where a check fails, as each field's rule says.
void SetGasBaseInfoValue(LogHeader& h, int field, const QVariant& value, bool hasLast);
// GasListInfo read: Empty for a gas outside 0..4, Null for a field outside 0..15.
QVariant GasListInfoValue(const LogHeader& h, int gas, int field);
// A header's gas table as the caption and value-text routines read a log's gases.
class HeaderGasList : public IGasListInfo {
public:
    explicit HeaderGasList(const LogHeader& header) : m_header(header) {}
    const LogHeader& header() const { return m_header; }
    QVariant GasListInfo(int gas, int field) const override { return GasListInfoValue(m_header, gas, field); }

private:
    const LogHeader& m_header;
};
// GasListInfo write: a gas or field out of range is ignored; Enable and Ratio that do not convert throw
// std::invalid_argument.
void SetGasListInfoValue(LogHeader& h, int gas, int field, const QVariant& value);

// ---- Reading the header out of image bytes

// The kinds of log that begin with the shared header.
enum class HeaderKind { IntervalTrend, AlarmTrend, AlarmEvent, TroubleEvent, History, SnapShot };

// What the reader does differently per kind.
struct HeaderPolicy {
    bool serialRule;         // a 03h 13th serial character ends the serial at 12 characters + 8 blanks
    bool snapshotTags;       // 32h..37h are gas tags too
    bool samplingFromTags;   // tags 02h..07h set Sampling 0, tags 42h..47h set 1
    bool rangeDdMarker;      // range words DD DD read as -121
    const char* namePrefix;  // "al", "iv", "ss": Names = prefix + ddhhnnss + "_" + SerialNo; nullptr: none
    bool makeFolders;        // make DataFolder/yy/mm for the trend file
    bool lastIsNow;          // Last = the PC's current date-time
};
const HeaderPolicy& HeaderPolicyFor(HeaderKind kind);

// Reads one header whose record mark lies at buf[pos] into h (which the caller cleared) and leaves pos
// just past the lunch-break byte. Throws modBinaryDump::DumpRangeError when a field would lie outside
// buf, and std::runtime_error when a trend folder cannot be made.
bool ReadLogHeader(const QByteArray& buf, int& pos, HeaderKind kind, LogHeader& h);
// The same of a header laid out already (its layout's offsets in buf, the mark at buf[pos]): a reader
// that has the layout in hand lays the header out no second time.
void ReadLogHeader(QByteArrayView buf, qsizetype pos, const modBinaryDump::HeaderLayout& layout,
                   HeaderKind kind, LogHeader& h);

// The index in buf of the first gas tag of the header whose record mark lies at buf[pos] that names a
// slot a tag before it names already, or -1 (also for a header that runs past buf). The instrument
// writes one block for each gas it carries: a second block for a slot is a tag changed on the line,
// which the reader's rule (the later block wins) would turn into one gas read with another's decimals
// and another gas without its block.
qsizetype GasTagListedTwiceAt(const QByteArray& buf, int pos, HeaderKind kind);

// ---- What the instrument writes in a gas block
// Decimals 0..4: the most a gas record's five-character full scale carries (".0000"); more would
// scale a reading past anything the instrument measures.
inline constexpr int kMostDecimalsWritten = 4;
inline constexpr bool DecimalsWritten(int decimals) {
    return decimals >= 0 && decimals <= kMostDecimalsWritten;
}
// Unit codes 0 vol%, 1 %LEL, 2 ppm, 3 ppb: a log's units are these four.
inline constexpr bool UnitCodeWritten(int unitCode) {
    return unitCode >= 0 && unitCode <= 3;
}

// A field of a header's gas blocks that names what the instrument never writes: its index in the
// bytes and what is wrong there (a Damage.h text), or none.
struct HeaderDamage {
    qsizetype at = -1;
    const char* what = nullptr;
    explicit operator bool() const { return what != nullptr; }
};
// The one rule of a header's gas blocks, asked by every reader of a log header (the interval ring's
// through IntervalHeaderDamage): the first block, in their order, whose tag names a slot a tag before
// it names already (GasTagListedTwiceAt) or a slot past the five gas channels, or whose decimals or
// unit code the instrument never writes; then tags of an interval trend (02h-07h) and of a bar-hole
// measurement (42h-47h) in one header. Any of them reads a gas's values under another gas, with a
// scale or unit it never had, or the log as another kind. None for a header that runs past buf (the
// reader names that).
HeaderDamage HeaderGasDamage(const QByteArray& buf, int pos, HeaderKind kind);
// The same of a header laid out already.
HeaderDamage HeaderGasDamage(QByteArrayView buf, const modBinaryDump::HeaderLayout& layout, HeaderKind kind);

// Whole seconds after a base date-time, composed exactly as a date made from its parts (the same double
// platform::addSeconds gives), without the calendar work per call: the parsers time every sample.
class SecondClock {
public:
    // Throws DamagedLogError for a base that is not a number, infinite or days beyond the calendar.
    explicit SecondClock(platform::OleDate base);
    platform::OleDate after(qint64 seconds) const;
    // True when the date that many seconds after the base is one the program stores and reads back:
    // from 0100-01-01 00:00:00 to 9999-12-31 23:59:59.
    bool inCalendar(qint64 seconds) const;
    // The base as whole seconds from 1899-12-30 00:00:00: equal for two dates in the same second.
    qint64 seconds() const { return m_baseSeconds; }

private:
    qint64 m_baseSeconds = 0;  // days x 86400 + seconds of the day
};

// A log whose own bytes give it an impossible content (a sample dated past the calendar): the parse of
// that log ends and the log is never stored.
class DamagedLogError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// ---- Names and folders of trend logs
// "ddhhnnss" and "mm/yy" of a date.
QString LogNameStamp(platform::OleDate date);
QString FolderOf(platform::OleDate date);
// The key of a log in its collection: its image offset in decimal and " L".
QString ImageKey(qint64 offset);
// The image offset of a key ImageKey made; -1 for any other key.
qint64 ImagePlace(const QString& key);

}  // namespace records
