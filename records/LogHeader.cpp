/*
 * Decodes the header a log carries in the instrument's memory into a LogHeader, and gives its
 * fields out and takes them in by number as QVariants. A kind picks one constant policy row, which
 * decides the tag table for finding the gas blocks and what the reader derives, such as the log's
 * name and folder. The reader does not judge the gas blocks: HeaderGasDamage does so separately
 * over the same layout. Dates pass through here as OLE day numbers, and SecondClock counts on them
 * in whole seconds.
 */
#include "records/LogHeader.h"

#include <QTimeZone>

#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>

#include "core/modBinaryDump.h"
#include "core/modMain.h"
#include "core/modTrendFile.h"
#include "platform/VbFormat.h"
#include "records/Damage.h"
#include "records/LogType.h"

namespace records {

using platform::OleDate;

namespace {
constexpr qsizetype kPointUnitOffset = 15;  // a gas block's decimals (low nibble) and unit code
}  // namespace

// ---- Empty and Null

QVariant EmptyValue() {
    return QVariant();
}

// A valid variant that holds nullptr, so that isValid() tells it from EmptyValue(), which is an
// invalid one. The getters below use both: Null for an unknown field number, Empty for a gas
// number out of range.
QVariant NullValue() {
    return QVariant::fromValue(nullptr);
}

bool isEmptyValue(const QVariant& v) {
    return !v.isValid();
}

bool isNullValue(const QVariant& v) {
    return v.isValid() && v.typeId() == QMetaType::Nullptr;
}

// The parts are set in UTC because it has no daylight-saving change: in a local zone that has one,
// an hour of the year does not exist and a log taken in it would be shifted.
QVariant dateValue(OleDate date) {
    const platform::DateParts p = platform::splitDate(date);
    return QVariant(
        QDateTime(QDate(p.year, p.month, p.day), QTime(p.hour, p.minute, p.second), QTimeZone::utc()));
}

// Goes by the stored type alone, so text that reads like a date is no date here and the setters
// pass over it.
bool isDateValue(const QVariant& v) {
    return v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate;
}

OleDate toOleDate(const QVariant& v) {
    if (v.typeId() == QMetaType::QDateTime) return platform::fromQDateTime(v.toDateTime());
    if (v.typeId() == QMetaType::QDate)
        return platform::fromQDateTime(v.toDate().startOfDay(QTimeZone::utc()));
    return v.toDouble();
}

// ---- Header fields

void LogHeader::Clear() {
    Names.clear();
    FolderID.clear();
    Dates = platform::kBadDate;
    Last = platform::kBadDate;
    ValuesUnread = false;
    // The second argument goes with the field: 0 user, 1 station, 2 serial number. The same pairs
    // are used by the reader and by the access through field numbers, so a blank text is treated
    // alike wherever it comes from.
    UserID = modMain::DashIfBlank(QString(), 0);
    StationID = modMain::DashIfBlank(QString(), 1);
    SerialNo = modMain::DashIfBlank(QString(), 2);
    Interval = 0;
    Sampling = 0;
    Dcount = 0;
    LunchBreak = 0;
    LEL_lo = LEL_hi = ppm_lo = ppm_hi = vol_lo = vol_hi = 0;
    // Turns off what an earlier read left behind. ReadLogHeader writes only the gases that have a
    // block, so a header that is read into again must be cleared first.
    for (int g = 0; g < kVisibleGases; ++g) Gas[size_t(g)].Clear();
}

namespace {

// QVariant has no constructor for a 16-bit integer; returned plainly, the value would be promoted
// and stored as an int. fromValue keeps the type as Short.
QVariant int16Value(qint16 v) {
    return QVariant::fromValue(v);
}

// Decides whether a setter takes a value at all. A Boolean counts as a number and text counts when
// platform::isNumeric accepts it; a date, Empty and Null do not, so they leave a number field as
// it was.
bool isNumericVariant(const QVariant& v) {
    switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::Bool:
            return true;
        case QMetaType::QString:
            return platform::isNumeric(v.toString());
        default:
            return false;
    }
}

// Call it only after isNumericVariant. Text is read by platform::toNumber, the partner of the test
// that let it through, and not by QVariant's own conversion; a Boolean true gives 1.
double numberOf(const QVariant& v) {
    return v.typeId() == QMetaType::QString ? platform::toNumber(v.toString()) : v.toDouble();
}

}  // namespace

// An unknown field number answers Null, as does Last for a caller that passes hasLast false. The
// three identity texts go through DashIfBlank here too, since code that writes the members
// directly may have left one blank.
QVariant GasBaseInfoValue(const LogHeader& h, int field, bool hasLast) {
    switch (field) {
        case kBaseNames:
            return h.Names;
        case kBaseLogNo:
            return h.LogNo;
        case kBaseDates:
            return dateValue(h.Dates);
        case kBaseLast:
            return hasLast ? dateValue(h.Last) : NullValue();
        case kBaseUserID:
            return modMain::DashIfBlank(h.UserID, 0);
        case kBaseStationID:
            return modMain::DashIfBlank(h.StationID, 1);
        case kBaseSerialNo:
            return modMain::DashIfBlank(h.SerialNo, 2);
        case kBaseFolderID:
            return h.FolderID;
        case kBaseInterval:
            return h.Interval;
        case kBaseSampling:
            return int16Value(h.Sampling);
        case kBaseDcount:
            return h.Dcount;
        case kBaseLunchBreak:
            return int16Value(h.LunchBreak);
        case kBaseLEL_lo:
            return h.LEL_lo;
        case kBaseLEL_hi:
            return h.LEL_hi;
        case kBasePpm_lo:
            return h.ppm_lo;
        case kBasePpm_hi:
            return h.ppm_hi;
        case kBaseVol_lo:
            return h.vol_lo;
        case kBaseVol_hi:
            return h.vol_hi;
        default:
            return NullValue();
    }
}

// A value of the wrong type is dropped without a word and the field keeps what it had; the same
// holds for an unknown field number. Text fields take whatever toString() gives.
void SetGasBaseInfoValue(LogHeader& h, int field, const QVariant& value, bool hasLast) {
    Q_UNUSED(hasLast);  // Last is never writable through the field number
    const bool numeric = isNumericVariant(value);
    switch (field) {
        case kBaseNames:
            h.Names = value.toString();
            break;
        case kBaseLogNo:
            // Halves round to the even neighbour: 2.5 gives 2 and 3.5 gives 4. The other
            // whole-number fields follow the same rule.
            if (numeric) h.LogNo = qint16(platform::toIntHalfEven(numberOf(value)));
            break;
        case kBaseDates:
            if (isDateValue(value)) h.Dates = toOleDate(value);
            break;
        case kBaseUserID:
            h.UserID = modMain::DashIfBlank(value.toString(), 0);
            break;
        case kBaseStationID:
            h.StationID = modMain::DashIfBlank(value.toString(), 1);
            break;
        case kBaseSerialNo:
            h.SerialNo = modMain::DashIfBlank(value.toString(), 2);
            break;
        case kBaseFolderID:
            h.FolderID = value.toString();
            break;
        case kBaseInterval:
            if (numeric) h.Interval = platform::toIntHalfEven(numberOf(value));
            break;
        case kBaseSampling:
            if (numeric) h.Sampling = qint16(platform::toIntHalfEven(numberOf(value)));
            break;
        case kBaseDcount:
            if (numeric) h.Dcount = platform::toIntHalfEven(numberOf(value));
            break;
        case kBaseLunchBreak:
            if (numeric) h.LunchBreak = qint16(platform::toIntHalfEven(numberOf(value)));
            break;
        case kBaseLEL_lo:
        case kBaseLEL_hi:
        case kBasePpm_lo:
        case kBasePpm_hi:
        case kBaseVol_lo:
        case kBaseVol_hi: {
            if (!numeric) break;
            // The field number is the index into this array, so the six constants must stay
            // consecutive and in this order: kBasePpm_lo lies 2 past kBaseLEL_lo and picks ppm_lo.
            // The value is narrowed to single precision before it is rounded, which can decide a
            // half: 2.50000001 becomes 2.5 as a float and gives 2, where the double would give 3.
            qint32* ranges[] = {&h.LEL_lo, &h.LEL_hi, &h.ppm_lo, &h.ppm_hi, &h.vol_lo, &h.vol_hi};
            *ranges[field - kBaseLEL_lo] = platform::toIntHalfEven(double(float(numberOf(value))));
            break;
        }
        default:
            break;
    }
}

// Two different answers for two different misses: Empty when there is no such gas, Null when the
// gas exists but the field number does not.
QVariant GasListInfoValue(const LogHeader& h, int gas, int field) {
    if (gas < 0 || gas >= kVisibleGases) return EmptyValue();
    const GasRecord& r = h.Gas[size_t(gas)];
    switch (field) {
        case kGasName:
            return r.Name;
        case kGasFull:
            return r.Full;
        case kGasDesit:
            return r.Desit;
        case kGasPoint:
            return int16Value(r.Point);
        case kGasUnit:
            return r.Unit;
        case kGasMax:
            return r.Max;
        case kGasMin:
            return r.Min;
        case kGasAvr:
            return r.Avr;
        case kGasMaxDate:
            return dateValue(r.MaxDate);
        case kGasMinDate:
            return dateValue(r.MinDate);
        case kGasEnable:
            return r.Enable;
        case kGasWarning:
            return r.Warning;
        case kGasAlarm:
            return r.Alarm;
        case kGasStel:
            return r.Stel;
        case kGasTwa:
            return r.Twa;
        case kGasRatio:
            return r.Ratio;
        default:
            return NullValue();
    }
}

// Most fields ignore a value they cannot use, but Enable and Ratio throw std::invalid_argument for
// one, so a caller that passes on foreign values must be ready for it. A gas number out of range
// is ignored before the value is looked at, even for those two.
void SetGasListInfoValue(LogHeader& h, int gas, int field, const QVariant& value) {
    if (gas < 0 || gas >= kVisibleGases) return;
    GasRecord& r = h.Gas[size_t(gas)];
    const bool numeric = isNumericVariant(value);
    auto setNumber = [&](float& target) {
        if (numeric) target = float(numberOf(value));
    };
    switch (field) {
        case kGasName:
            r.Name = value.toString();
            break;
        case kGasUnit:
            r.Unit = value.toString();
            break;
        case kGasFull:
            setNumber(r.Full);
            break;
        case kGasDesit:
            setNumber(r.Desit);
            break;
        case kGasPoint:
            if (numeric) r.Point = qint16(platform::toIntHalfEven(numberOf(value)));
            break;
        case kGasMax:
            setNumber(r.Max);
            break;
        case kGasMin:
            setNumber(r.Min);
            break;
        case kGasAvr:
            setNumber(r.Avr);
            break;
        case kGasMaxDate:
            if (isDateValue(value)) r.MaxDate = toOleDate(value);
            break;
        case kGasMinDate:
            if (isDateValue(value)) r.MinDate = toOleDate(value);
            break;
        case kGasEnable:
            if (!numeric && value.typeId() != QMetaType::Bool)
                throw std::invalid_argument("Enable is no Boolean");
            // Text is judged by its number, because toBool() on text compares characters: it would
            // call "0.0" true, while its number is 0 and gives false.
            r.Enable = value.typeId() == QMetaType::QString ? numberOf(value) != 0 : value.toBool();
            break;
        case kGasWarning:
            setNumber(r.Warning);
            break;
        case kGasAlarm:
            setNumber(r.Alarm);
            break;
        case kGasStel:
            setNumber(r.Stel);
            break;
        case kGasTwa:
            setNumber(r.Twa);
            break;
        case kGasRatio:
            if (!numeric) throw std::invalid_argument("Ratio is no number");
            r.Ratio = float(numberOf(value));
            break;
        default:
            break;
    }
}

// ---- The reader

const HeaderPolicy& HeaderPolicyFor(HeaderKind kind) {
    //                                serial snapTags sampling rangeDD prefix  folders lastNow
    static const HeaderPolicy kInterval{true, false, true, true, "iv", true, false};
    // An alarm trend does not take its sampling mode from the tags, so Sampling keeps the value it
    // had before the read.
    static const HeaderPolicy kAlarmTrend{true, false, false, true, "al", true, false};
    // Shared by the three kinds without a trend. With no prefix the reader leaves Names and
    // FolderID alone, and no folder is made.
    static const HeaderPolicy kEvent{true, false, false, false, nullptr, false, false};
    // The one row that uses the snapshot tag table and stamps Last with the time of reading. It
    // gets a name and a folder text but makes no folder on disk.
    static const HeaderPolicy kSnapShot{false, true, true, true, "ss", false, true};
    switch (kind) {
        case HeaderKind::IntervalTrend:
            return kInterval;
        case HeaderKind::AlarmTrend:
            return kAlarmTrend;
        case HeaderKind::SnapShot:
            return kSnapShot;
        case HeaderKind::AlarmEvent:
        case HeaderKind::TroubleEvent:
        case HeaderKind::History:
            break;
    }
    return kEvent;
}

// Reads the header at pos and moves pos to the byte after it. Failure comes as an exception, never
// as false, and pos then still points at the header.
bool ReadLogHeader(const QByteArray& buf, int& pos, HeaderKind kind, LogHeader& h) {
    namespace bd = modBinaryDump;
    const auto layout = bd::HeaderLayoutAt(buf, pos, HeaderPolicyFor(kind).snapshotTags);
    // Thrown before h is touched. A TrendFileError, by contrast, comes out of the call below when
    // the fields are already filled in.
    if (!layout) throw bd::DumpRangeError(pos, bd::kHeaderGasOffset, buf.size());
    ReadLogHeader(buf, pos, *layout, kind, h);
    pos = int(layout->end);
    return true;
}

// The layout must have been made from this same buf, for the header at p, with the tag table of
// this kind: its offsets count from the start of buf and are used as they are. Only fields the
// header or policy supplies are written, the rest keep their values.
void ReadLogHeader(QByteArrayView buf, qsizetype p, const modBinaryDump::HeaderLayout& layout,
                   HeaderKind kind, LogHeader& h) {
    namespace bd = modBinaryDump;
    const HeaderPolicy& policy = HeaderPolicyFor(kind);

    h.LogNo = bd::WordAt(buf, p + 2);
    h.UserID = modMain::DashIfBlank(bd::BytesToText(buf, p + bd::kHeaderUserOffset, bd::kUserIdSize), 0);
    h.StationID =
        modMain::DashIfBlank(bd::BytesToText(buf, p + bd::kHeaderStationOffset, bd::kStationIdSize), 1);
    h.SerialNo =
        modMain::DashIfBlank(bd::BytesToText(buf, p + bd::kHeaderSerialOffset, bd::kSerialNoSize), 2);
    // A 03h as the 13th character ends the serial number: the first 12 are kept and 8 blanks
    // follow, 20 characters in all. The size is tested first because at(12) needs a 13th
    // character. This must happen before Names is put together, which contains the serial number.
    if (policy.serialRule && h.SerialNo.size() >= 13 && h.SerialNo.at(12) == QChar(0x03))
        h.SerialNo = h.SerialNo.left(12) + QString(8, QLatin1Char(' '));
    h.Interval = bd::WordAt(buf, p + bd::kHeaderIntervalOffset);

    // A slot met twice keeps the later block.
    for (qsizetype k = 0; k < layout.gasBlocks; ++k) {
        const bd::GasBlock block = bd::ReadGasBlock(buf, layout.gasBlock(k), policy.snapshotTags);
        GasRecord& r = h.Gas[size_t(block.slot)];
        r.Name = block.name;
        r.Full = block.full;
        r.Desit = block.desit;
        r.Point = qint16(block.point);
        r.Unit = block.unit;
        r.Warning = block.warning;
        r.Alarm = block.alarm;
        r.Stel = block.stel;
        r.Twa = block.twa;
        r.Ratio = block.ratio;
        // Having a block is what enables a gas. Nothing here sets Enable to false for a gas
        // without one; that is left to Clear.
        r.Enable = true;
        if (policy.samplingFromTags) {
            // The last tag that has a mode wins: tags 02h and then 43h leave Sampling at 1. A tag
            // without a mode gives a negative number and changes nothing.
            const int sampling = bd::SamplingOfTag(block.tag);
            if (sampling >= 0) h.Sampling = qint16(sampling);
        }
    }

    // A negative position means the header has no range words, and the six limits keep their
    // values.
    if (layout.ranges >= 0) {
        qint32* ranges[] = {&h.LEL_lo, &h.LEL_hi, &h.ppm_lo, &h.ppm_hi, &h.vol_lo, &h.vol_hi};
        for (int i = 0; i < 6; ++i) {
            // Six words of two bytes each, LEL_lo at offset 0 and vol_hi at offset 10. They are
            // unsigned, so without the marker rule DDDDh is simply 56797.
            const quint16 word = bd::WordAt(buf, layout.ranges + 2 * i);
            *ranges[i] = (policy.rangeDdMarker && word == 0xDDDD) ? bd::kCodeOverRange : qint32(word);
        }
    }
    // Read ahead of the name and the folder, as both are formed from it.
    h.Dates = bd::BytesToDate(buf, layout.date);
    h.LunchBreak = bd::ByteAt(buf, layout.lunchBreak);

    if (policy.namePrefix) {
        // For an interval log of the 5th at 14:07:09 this gives iv05140709_ followed by the serial
        // number.
        h.Names = QLatin1String(policy.namePrefix) + LogNameStamp(h.Dates) + QLatin1Char('_') + h.SerialNo;
        h.FolderID = FolderOf(h.Dates);
    }
    modTrendFile::TrendFileFailure folders;
    // Needs the FolderID set just above, so a policy that makes folders must also have a name
    // prefix. Kinds that make none do not reach the disk, as the flag is tested first.
    if (policy.makeFolders && !modTrendFile::MakeTrendFolders(h.FolderID, &folders))
        throw modTrendFile::TrendFileError(folders);
    if (policy.lastIsNow) h.Last = platform::now();
}

namespace {

// A header's tags of the two sampling modes: how many of each (0 interval trend, 1 bar-hole
// measurement) and where the first of each lies.
struct ModeTags {
    int count[2] = {};
    qsizetype first[2] = {-1, -1};

    void add(quint8 tag, qsizetype at) {
        const int mode = modBinaryDump::SamplingOfTag(tag);
        if (mode < 0) return;
        ++count[mode];
        if (first[mode] < 0) first[mode] = at;
    }
    // The tag changed on the line where both modes stand: the odd one out, or of as many of each, the
    // later mode's first. -1 for one mode.
    qsizetype mixedAt() const {
        if (!count[0] || !count[1]) return -1;
        // With three tags of mode 0 and one of mode 1, the single one is the odd one out and its
        // place is returned. With two of each, first met at 40 for mode 0 and at 58 for mode 1,
        // the answer is 58.
        const int odd = count[0] != count[1] ? (count[0] < count[1] ? 0 : 1) : (first[0] > first[1] ? 0 : 1);
        return first[odd];
    }
};

// The first gas block of the header at pos whose field breaks a rule, in block order, then tags of
// both sampling modes. With tagsOnly, a tag naming a slot listed already is the one rule asked.
HeaderDamage gasBlockDamage(QByteArrayView buf, const modBinaryDump::HeaderLayout& layout, HeaderKind kind,
                            bool tagsOnly) {
    namespace bd = modBinaryDump;
    const bool snapshotTags = HeaderPolicyFor(kind).snapshotTags;
    // Covers every slot of the tag table and not just the visible ones. The slot is used as an
    // index unchecked, so the layout must come from the same tag table that is asked here.
    std::array<bool, kGasSlots> listed{};
    ModeTags modes;
    for (qsizetype k = 0; k < layout.gasBlocks; ++k) {
        const qsizetype tagAt = layout.gasBlock(k);
        const quint8 tag = bd::ByteAt(buf, tagAt);
        const int slot = bd::GasSlotOfTag(tag, snapshotTags);
        if (listed[size_t(slot)]) return {tagAt, kGasTagListedTwice};
        listed[size_t(slot)] = true;
        // Leaving here also skips modes.add, so mixedAt finds no modes and a tagsOnly call cannot
        // report mixed sampling.
        if (tagsOnly) continue;  // the layout holds every block whole
        // The instrument has five gas channels, slots 0 to 4. The tag table reaches a sixth slot (the
        // tags ending in 7), whose block a reader consumes without showing it anywhere: no channel
        // writes one, so such a tag was changed on the line, and its own gas has lost its block.
        if (slot >= kVisibleGases) return {tagAt, kGasSlotNoChannel};
        // One byte holds both: 21h means 1 decimal and unit code 2. Damage in either half is
        // reported at this byte, not at the tag.
        const quint8 pointUnit = bd::ByteAt(buf, tagAt + kPointUnitOffset);
        if (!DecimalsWritten(pointUnit & 0x0F)) return {tagAt + kPointUnitOffset, kDecimalsNeverWritten};
        if (!UnitCodeWritten(pointUnit >> 4)) return {tagAt + kPointUnitOffset, kUnitCodeNeverWritten};
        modes.add(tag, tagAt);
    }
    // Tags 02h-07h mark an interval trend, 42h-47h a bar-hole measurement: one log is taken in one
    // mode, so a header with both holds a tag changed on the line (its log's kind read either way).
    if (const qsizetype mixed = modes.mixedAt(); mixed >= 0) return {mixed, kSamplingModesMixed};
    return {};
}

}  // namespace

namespace {
// The layout of the header at pos, for the kind's tags; none when it runs past buf.
std::optional<modBinaryDump::HeaderLayout> layoutOf(const QByteArray& buf, int pos, HeaderKind kind) {
    return modBinaryDump::HeaderLayoutAt(buf, pos, HeaderPolicyFor(kind).snapshotTags);
}
}  // namespace

// A header that runs past buf also gives -1, so that answer does not prove the header whole;
// ReadLogHeader is what throws for it.
qsizetype GasTagListedTwiceAt(const QByteArray& buf, int pos, HeaderKind kind) {
    const auto layout = layoutOf(buf, pos, kind);
    return layout ? gasBlockDamage(buf, *layout, kind, /*tagsOnly=*/true).at : -1;
}

// Reports no damage for a header that runs past buf, since there is no layout to examine. A caller
// has to learn of that case from ReadLogHeader.
HeaderDamage HeaderGasDamage(const QByteArray& buf, int pos, HeaderKind kind) {
    const auto layout = layoutOf(buf, pos, kind);
    return layout ? HeaderGasDamage(buf, *layout, kind) : HeaderDamage{};
}

// For a caller that already holds the layout. It must belong to this buf and have been made for
// this kind's tags.
HeaderDamage HeaderGasDamage(QByteArrayView buf, const modBinaryDump::HeaderLayout& layout, HeaderKind kind) {
    return gasBlockDamage(buf, layout, kind, /*tagsOnly=*/false);
}

namespace {
constexpr qint64 kSecondsPerDay = 86400;
}

// Keeps the base as whole seconds, so that after() adds integers and gathers no rounding error.
// The range test is written as a negation because each comparison with NaN is false, which makes
// NaN fail it as well. One day of margin is let through on either side; inCalendar draws the exact
// limit.
SecondClock::SecondClock(OleDate base) {
    // Not a number, infinite or far past the calendar: no count of seconds holds it (the conversion
    // would overflow). Only a damaged date is so.
    if (!(base >= double(platform::kFirstCalendarDay - 1) && base <= double(platform::kLastCalendarDay + 1)))
        throw DamagedLogError("date outside the calendar");
    // A date before the epoch counts its day towards negative and its time of day away from zero.
    const double whole = std::trunc(base);
    // Take -1.25, which is 06:00 on the day before the epoch: whole is -1 and the fraction gives
    // 21600 seconds, so the base becomes -86400 + 21600 = -64800.
    qint64 seconds = std::llround(std::fabs(base - whole) * kSecondsPerDay);
    qint64 days = qint64(whole);
    // Rounding can reach a full day: 2.999999 has 86399.91 seconds, rounded to 86400, and becomes
    // second 0 of day 3.
    if (seconds >= kSecondsPerDay) {
        seconds -= kSecondsPerDay;
        days += base >= 0 ? 1 : -1;
    }
    m_baseSeconds = days * kSecondsPerDay + seconds;
}

// Does not check the result against the calendar; ask inCalendar with the same seconds first.
OleDate SecondClock::after(qint64 seconds) const {
    const qint64 total = m_baseSeconds + seconds;
    qint64 days = total / kSecondsPerDay;
    qint64 sod = total % kSecondsPerDay;
    // Integer division cuts towards zero, so a negative total needs its day moved back. A total of
    // -64800 gives day 0 and -64800 seconds, corrected to day -1 and 21600 seconds.
    if (sod < 0) {
        sod += kSecondsPerDay;
        --days;
    }
    const double frac = double(sod) / double(kSecondsPerDay);
    // An OLE date before the epoch carries its time of day away from zero: day -1 with a fraction
    // of 0.25 is -1.25, not -0.75.
    return days >= 0 ? double(days) + frac : double(days) - frac;
}

bool SecondClock::inCalendar(qint64 seconds) const {
    constexpr qint64 kFirstDay = platform::kFirstCalendarDay;
    constexpr qint64 kLastDay = platform::kLastCalendarDay;
    // Tested ahead of the sum, since overflow of a signed integer is undefined behaviour and could
    // not be detected afterwards.
    if (seconds > 0 && m_baseSeconds > std::numeric_limits<qint64>::max() - seconds) return false;
    const qint64 total = m_baseSeconds + seconds;
    // The last day counts in full, up to its final second; the midnight after it is already
    // outside.
    return total >= kFirstDay * kSecondsPerDay && total < (kLastDay + 1) * kSecondsPerDay;
}

// Here nn stands for minutes, as mm is the month. The stamp holds no month or year, so logs of the
// same day number and time in two months share it; FolderOf supplies what is lacking.
QString LogNameStamp(OleDate date) {
    return platform::formatDate(date, QStringLiteral("ddhhnnss"));
}

QString FolderOf(OleDate date) {
    return platform::formatDate(date, QStringLiteral("mm/yy"));
}

// The text key of a log found at an image offset: 4096 gives "4096 L". ImagePlace reads it back,
// so the two must change together.
QString ImageKey(qint64 offset) {
    return QString::number(offset) + QStringLiteral(" L");
}

qint64 ImagePlace(const QString& key) {
    if (!key.endsWith(QStringLiteral(" L"))) return -1;
    bool ok = false;
    // The flag has to be looked at because a failed conversion returns 0, which is itself a valid
    // offset. A key such as "abc L" or "-5 L" gives -1.
    const qint64 offset = key.chopped(2).toLongLong(&ok);
    return ok && offset >= 0 ? offset : -1;
}

int IntervalRingKind(const LogHeader& h) {
    return IsBarHole(h) ? kTypeBarHole : kTypeInterval;
}

}  // namespace records
