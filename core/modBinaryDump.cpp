/*
 * Decodes the raw bytes of an instrument's memory image and finds where the logs in it lie. An
 * image is loaded whole, a ring finder or a grid step tells where a unit stands, a layout function
 * turns that position into field indexes, and the value readers decode the fields there. Two
 * policies for reads outside the bytes live side by side: the decoders throw DumpRangeError, while
 * the scans go through DumpByte and see 00h, which counts as neither erased nor a mark. Nothing is
 * kept between calls, so each result depends on the arguments alone, or on the file named or
 * passed.
 */
#include "core/modBinaryDump.h"

#include <QFile>
#include <QIODevice>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "core/modGasCommon.h"
#include "platform/CodePage.h"
#include "platform/VbFormat.h"

namespace modBinaryDump {

namespace {

// Every power of ten up to 10^15 is exact in a double, so the table holds what pow gives; the parsers
// divide every sample by one of these.
constexpr double kPowersOfTen[16] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                     1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// The table covers what the callers here pass: DecodeValueWord refuses points outside 0..15 first,
// and ReadGasBlock takes its point from four bits.
double powerOfTen(int point) {
    return point >= 0 && point < 16 ? kPowersOfTen[point] : std::pow(10.0, point);
}

// A ring unit is blank when its first four bytes are all FFh.
bool isBlankUnit(QByteArrayView image, qint32 address) {
    // DumpByte gives 00h past the end, so a unit that a short image does not hold counts as in
    // use, not as blank.
    for (int k = 0; k < 4; ++k)
        if (DumpByte(image, address + k) != kErased) return false;
    return true;
}

}  // namespace

DumpRangeError::DumpRangeError(qsizetype index, qsizetype count, qsizetype size)
    : std::out_of_range("memory-image read of " + std::to_string(count) + " bytes at " +
                        std::to_string(index) + " outside " + std::to_string(size) + " bytes") {}

quint8 ByteAt(QByteArrayView bytes, qsizetype index) {
    // The check must come before the index: QByteArrayView's own operator[] does not throw on a
    // bad one.
    if (!InRange(bytes, index, 1)) throw DumpRangeError(index, 1, bytes.size());
    return static_cast<quint8>(bytes[index]);
}

quint16 WordAt(QByteArrayView bytes, qsizetype index) {
    if (!InRange(bytes, index, 2)) throw DumpRangeError(index, 2, bytes.size());
    // Each byte is made unsigned before it is widened, otherwise a char of 80h or more could
    // sign-extend and spoil the high bits. Bytes 01h 2Ch give 012Ch, 300.
    return static_cast<quint16>((static_cast<quint8>(bytes[index]) << 8) |
                                static_cast<quint8>(bytes[index + 1]));
}

int RawSpecialCode(quint8 high, quint8 low) {
    // A marker is the same byte twice; a mixed pair such as DD FE is an ordinary value.
    if (high != low) return 0;
    switch (high) {
        case 0xDD:
            return kCodeOverRange;
        case 0xFE:
            return kCodeFailed;
        case 0xFF:
            return kCodeNoData;
        default:
            return 0;
    }
}

int RawSpecialCode(quint16 word) {
    return RawSpecialCode(static_cast<quint8>(word >> 8), static_cast<quint8>(word & 0xFF));
}

float DecodeValueWord(quint16 word, int point) {
    // The marker test comes before the point test, so DD DD reads as -121 even for a gas without a
    // valid point. An ordinary word 00D1h (209) with point 1 gives 20.9.
    if (const int code = RawSpecialCode(word)) return float(code);
    if (point < 0 || point > 15) return float(kCodeNoData);
    return static_cast<float>(double(word) / powerOfTen(point));
}

float ValueWordAt(QByteArrayView bytes, qsizetype index, int point) {
    return DecodeValueWord(WordAt(bytes, index), point);
}

platform::OleDate BytesToDate(QByteArrayView bytes, qsizetype index) {
    // The six bytes are checked as a whole because the lambda below indexes without a check of its
    // own.
    if (!InRange(bytes, index, 6)) throw DumpRangeError(index, 6, bytes.size());
    auto at = [&](int k) { return static_cast<int>(static_cast<quint8>(bytes[index + k])); };
    // The instrument writes two decimal digits of the year: a byte above 99 is no year.
    const int year = 2000 + at(0);
    // The year byte needs its own test, since 2000 + 255 could pass as a calendar year. Bytes 18h
    // 02h 1Eh mean 30 February 2024 and end in kBadDate through isValidDate.
    if (at(0) > kLastYearByte || !platform::isValidDate(year, at(1), at(2)) ||
        !platform::isValidTime(at(3), at(4), at(5)))
        return platform::kBadDate;
    return platform::makeDate(year, at(1), at(2), at(3), at(4), at(5));
}

QString BytesToText(QByteArrayView bytes, qsizetype index, qsizetype count) {
    if (!InRange(bytes, index, count)) throw DumpRangeError(index, count, bytes.size());
    // Works on a copy, so replacing 00h leaves the image untouched. Text behind a 00h in the
    // middle of the field is kept, with a blank in its place.
    QByteArray raw = bytes.sliced(index, count).toByteArray();
    raw.replace('\0', ' ');
    return platform::decode(raw, platform::instrumentCodePage());
}

// The high half of the tag picks the family, the low half the slot: 43h gives 3 - 2 = slot 1. End
// tags such as 08h or 48h have a low half above 7 and give -1, which is what ends the gas loop in
// HeaderLayoutAt.
int GasSlotOfTag(quint8 tag, bool snapshotTags) {
    const quint8 high = tag & 0xF0;
    const int low = tag & 0x0F;
    if (low < 2 || low > 7) return -1;
    if (high == 0x00 || high == 0x20 || high == 0x40 || (snapshotTags && high == 0x30)) return low - 2;
    return -1;
}

int SamplingOfTag(quint8 tag) {
    if (tag >= 0x02 && tag <= 0x07) return 0;
    if (tag >= 0x42 && tag <= 0x47) return 1;
    return -1;
}

bool EndTagHasRanges(quint8 endTag) {
    return endTag == 0x08 || endTag == 0x28 || endTag == 0x48;
}

QString UnitText(int unitNumber) {
    switch (unitNumber) {
        case 0:
            return QStringLiteral("vol%");
        case 1:
            return QStringLiteral("%LEL");
        case 2:
            return QStringLiteral("ppm");
        case 3:
            return QStringLiteral("ppb");
        default:
            return QStringLiteral(" ");
    }
}

std::optional<HeaderLayout> HeaderLayoutAt(QByteArrayView bytes, qsizetype at, bool snapshotTags) {
    HeaderLayout h;
    qsizetype p = at + kHeaderGasOffset;
    // A negative start has to be refused before the loop, which checks its index against the end
    // of the bytes only.
    if (at < 0) return std::nullopt;
    // Whatever byte stops the loop is taken as the end tag, without a check of its value. With the
    // mark at 0, two gas blocks and an end tag without ranges, the end tag is at 60 + 2 * 26 =
    // 112, the date at 113, the lunch-break byte at 119 and the end at 120.
    while (p < bytes.size() && GasSlotOfTag(quint8(bytes[p]), snapshotTags) >= 0) {
        ++h.gasBlocks;
        p += kGasBlockSize;
    }
    if (p >= bytes.size()) return std::nullopt;
    h.endTag = p;
    if (EndTagHasRanges(quint8(bytes[p]))) {
        h.ranges = p + 1;
        p += 14;
    } else {
        p += 1;
    }
    h.date = p;
    h.lunchBreak = p + 6;
    h.end = p + 7;
    // The end is one past the last byte, so a header that finishes exactly with the bytes still
    // counts.
    if (h.end > bytes.size()) return std::nullopt;
    return h;
}

GasBlock ReadGasBlock(QByteArrayView bytes, qsizetype index, bool snapshotTags) {
    if (!InRange(bytes, index, kGasBlockSize)) throw DumpRangeError(index, kGasBlockSize, bytes.size());
    GasBlock g;
    g.tag = ByteAt(bytes, index);
    // A byte that is no gas tag is not refused here but leaves slot at -1; test slot before using
    // it as an index.
    g.slot = GasSlotOfTag(g.tag, snapshotTags);
    g.name = platform::trimBlanks(BytesToText(bytes, index + 1, kGasNameSize));
    // One byte holds both settings, the decimal point in the low half and the unit number in the
    // high half: 21h means point 1 and "ppm".
    const quint8 pointUnit = ByteAt(bytes, index + 15);
    g.point = pointUnit & 0x0F;
    g.unit = UnitText(pointUnit >> 4);
    const double scale = powerOfTen(g.point);
    // Full scale and display step know no marker words.
    g.full = static_cast<float>(WordAt(bytes, index + 11) / scale);
    g.desit = static_cast<float>(WordAt(bytes, index + 13) / scale);
    g.warning = ValueWordAt(bytes, index + 16, g.point);
    g.alarm = ValueWordAt(bytes, index + 18, g.point);
    g.stel = ValueWordAt(bytes, index + 20, g.point);
    g.twa = ValueWordAt(bytes, index + 22, g.point);
    const quint16 ratio = WordAt(bytes, index + 24);
    // Only DD DD is a marker for the ratio. FE FE and FF FF go through DecodeRawCount like any
    // other word, unlike in the four set points above.
    g.ratio = ratio == 0xDDDD ? float(kCodeOverRange)
                              : static_cast<float>(double(modGasCommon::DecodeRawCount(ratio)) / scale);
    return g;
}

// ---- The units of the interval ring

namespace {

bool isTrailerEndTag(quint8 tag) {
    return tag == 0x26 || tag == 0x66;
}

}  // namespace

bool IsIntervalTrailerTag(quint8 tag) {
    return (tag >= 0x20 && tag <= 0x25) || (tag >= 0x60 && tag <= 0x65);
}

bool IntervalTrailerLayout(QByteArrayView bytes, qsizetype at, TrailerLayout& layout) {
    constexpr int kDateSize = 6;
    TrailerLayout t;
    t.firstBlock = int(at + kHeaderKindOffset);
    // The kind byte is the first block's tag, never the end tag.
    qsizetype p = t.firstBlock + TrailerLayout::kBlockSize;
    t.blocks = 1;
    // The tags of later blocks are not checked: any byte but 26h or 66h counts as one more block.
    // With the mark at 0 and two blocks, they begin at 4 and 23, the end tag is at 42, the date at
    // 43 and the end at 49.
    while (p < bytes.size() && !isTrailerEndTag(quint8(bytes[p]))) {
        p += TrailerLayout::kBlockSize;
        ++t.blocks;
    }
    if (at < 0 || p >= bytes.size()) return false;
    t.endTag = int(p);
    t.last = int(p + 1);
    t.end = t.last + kDateSize;
    if (t.end > bytes.size()) return false;
    // Written only once the whole trailer is known to fit, so the caller's layout keeps its old
    // content when the answer is false.
    layout = t;
    return true;
}

TrailerDate TrailerDateAt(QByteArrayView bytes, qsizetype at) {
    constexpr int kDateSize = 6;
    constexpr quint16 kNoDateWord = 0xDDDD;
    // Both ways of writing "no date" must be told apart before BytesToDate, which would turn them
    // into the same kBadDate as damage.
    if (WordAt(bytes, at) == kNoDateWord) return {platform::kBadDate, true};
    bool erased = true;
    for (int k = 0; k < kDateSize; ++k) erased = erased && ByteAt(bytes, at + k) == kErased;
    if (erased) return {platform::kBadDate, true};
    const platform::OleDate date = BytesToDate(bytes, at);
    // BytesToDate yields only years 2000 to 2099 for valid bytes, so kBadDate (1900) can't be a
    // date that was really read.
    return {date, date != platform::kBadDate};
}

namespace {

GridStep gridStep(GridUnit unit, qsizetype next) {
    GridStep step;
    step.unit = unit;
    step.next = next;
    return step;
}

}  // namespace

GridStep IntervalGridStep(QByteArrayView bytes, qsizetype at) {
    // Erased bytes are tested first; FFh would otherwise fail the record test below and end as
    // Unknown instead of BlankRest.
    if (at >= bytes.size() || ErasedFrom(bytes, at)) return gridStep(GridUnit::BlankRest, -1);
    if (!MarkAt(bytes, at))
        return IsIntervalRecordAt(bytes, at) ? gridStep(GridUnit::Record, at + kIntervalRecordSize)
                                             : GridStep{};
    // A mark too close to the end to show its kind byte stays Unknown.
    if (!InRange(bytes, at, kHeaderKindOffset + 1)) return {};
    const quint8 kind = quint8(bytes[at + kHeaderKindOffset]);
    // This test must stay ahead of the record-kind test at the end: 00h passes both, and a header
    // taken for a section mark would be stepped over by two bytes instead of its full length.
    if (IsHeaderKind(kind)) {
        const auto layout = HeaderLayoutAt(bytes, at);
        if (!layout) return {};
        GridStep step = gridStep(GridUnit::Header, layout->end);
        step.header = *layout;
        return step;
    }
    if (IsIntervalTrailerTag(kind)) {
        GridStep step;
        if (!IntervalTrailerLayout(bytes, at, step.trailer)) return {};
        step.unit = GridUnit::Trailer;
        step.next = step.trailer.end;
        return step;
    }
    // The step covers the mark's two bytes only. The first record begins right behind them, and
    // its third byte is the very kind byte tested here, at mark + 4.
    if (IsIntervalRecordKind(kind)) return gridStep(GridUnit::SectionMark, at + kIntervalMarkSize);
    return {};
}

QByteArray LoadDumpOrEmpty(const QString& path) {
    QByteArray image;
    if (!LoadDump(path, &image)) image.clear();
    return image;
}

bool LoadDump(const QString& path, QByteArray* image) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    QByteArray bytes = file.readAll();
    // readAll has no failure value of its own, so a partial read shows only in error(). The
    // caller's image is not touched before this check has passed.
    if (file.error() != QFileDevice::NoError) return false;
    *image = std::move(bytes);
    return true;
}

QByteArray ReadDumpBytes(QByteArrayView image, qint64 offset, int count) {
    if (count < 0) throw DumpRangeError(qsizetype(offset), count, image.size());
    QByteArray out(count, '\0');
    // The part inside the image in one copy: the walks read whole blocks and pages.
    const qint64 from = std::clamp<qint64>(offset, 0, image.size());
    const qint64 to = std::clamp<qint64>(offset + count, 0, image.size());
    // The target is shifted by from - offset, so bytes before the image come back as 00h too. For
    // a 100-byte image, offset 98 and count 4 copy two bytes to the front; offset -2 and count 4
    // copy two bytes to positions 2 and 3.
    if (to > from) std::memcpy(out.data() + (from - offset), image.data() + from, size_t(to - from));
    return out;
}

QByteArray ReadDumpBytes(QIODevice& file, qint64 offset, int count) {
    // Unlike the overload on an image in memory, a negative offset is an error here.
    if (count < 0 || offset < 0) throw DumpRangeError(qsizetype(offset), count, qsizetype(file.size()));
    QByteArray out(count, '\0');
    if (offset >= file.size()) return out;
    if (!file.seek(offset)) throw std::runtime_error("memory-image seek failed");
    const qint64 got = file.read(out.data(), count);
    // Device failures are a std::runtime_error, which a handler for DumpRangeError does not catch.
    if (got < 0) throw std::runtime_error("memory-image read failed");
    return out;  // bytes past the end stay 00h
}

bool ErasedFrom(QByteArrayView bytes, qsizetype at) {
    for (qsizetype k = std::max<qsizetype>(at, 0); k < bytes.size(); ++k)
        if (quint8(bytes[k]) != kErased) return false;
    return true;
}

qint32 FindRecordEnd(QByteArrayView image, qint32 from, qint32 to) {
    if (from < 0) from = 0;
    // For an empty image this is -1, so the loop does not run and the answer is -1.
    const qint32 last = std::min<qint64>(to, qint64(image.size()) - 1);
    bool previousWasMark = false;
    for (qint32 q = from; q <= last; ++q) {
        // A pair is recognised at its second EEh, so both bytes must lie in from..to. With EEh at
        // 10 and 11 and 00h at 14, the match comes at q = 11 and returns 10.
        if (DumpByte(image, q) != kMarkByte) {
            previousWasMark = false;
            continue;
        }
        if (!previousWasMark) {
            previousWasMark = true;
            continue;
        }
        const qint32 candidate = q - 1;
        // The kind byte may lie beyond to, never beyond the image.
        if (candidate + kHeaderKindOffset < image.size() &&
            IsHeaderKind(DumpByte(image, candidate + kHeaderKindOffset)))
            return candidate;
        previousWasMark = false;  // a third EEh starts a new pair
    }
    return -1;
}

namespace {

// The first ring block from..to (block starts) that begins with the record mark, or -1. In the alarm
// ring a log header always begins its block, and the mark alone makes it one: a header whose kind byte
// is damaged still holds a log, which the walk reads and names.
qint32 firstAlarmHeader(QByteArrayView image, qint32 from, qint32 to) {
    // Only block starts are tested, so from must be one. A range with from above to is empty and
    // gives -1, which FindAlarmTrendRange relies on.
    for (qint32 a = from; a <= to; a += kAlarmBlockSize)
        if (MarkAt(image, a)) return a;
    return -1;
}

}  // namespace

RingEnds FindRingEnds(QByteArrayView image, qint32 first, qint32 last, qint32 step,
                      bool (*blank)(QByteArrayView, qint32)) {
    // These values stand when a scan below finds nothing, and lie one step outside the ring so
    // that callers can tell them from a real unit.
    RingEnds ends{first - step, last + step};
    // The two scans are independent. If the alarm ring's fourth block is the only blank one, top
    // is 2B000h and low is 19000h; if only the first two blocks are in use, top is 13000h and low
    // is 16000h.
    for (qint32 a = last; a >= first; a -= step)
        if (!blank(image, a)) {
            ends.top = a;
            break;
        }
    for (qint32 a = first; a <= last; a += step)
        if (blank(image, a)) {
            ends.low = a;
            break;
        }
    return ends;
}

bool IsBlankPage(QByteArrayView image, qint32 address) {
    for (int k = 0; k < kPageSize; ++k)
        if (DumpByte(image, address + k) != kErased) return false;
    return true;
}

RingRange FindAlarmTrendRange(QByteArrayView image) {
    const qint32 first = kAlarmTrendStart;
    const qint32 lastBlock = kAlarmLastBlock;
    const qint32 step = kAlarmBlockSize;
    const auto [top, low] = FindRingEnds(image, first, lastBlock, step, isBlankUnit);

    if (low > lastBlock) {
        // A full ring has no blank block to tell its oldest log: read every block from the first
        // that begins with a log header, rather than none.
        const qint32 start = firstAlarmHeader(image, first, lastBlock);
        // An image that is missing or empty also lands here, as its 00h bytes are not blank;
        // without a header the answer is start -1, mode 0.
        return start == -1 ? RingRange{-1, 0, 0} : RingRange{start, lastBlock, 1};
    }
    // With only the last block blank there is nothing behind the gap, so the ring can't be read as
    // wrapped.
    if (low == lastBlock) return RingRange{firstAlarmHeader(image, first, top), lastBlock - step, 1};

    // A header behind the first blank block means the ring has wrapped and the older logs start
    // there. With low at 19000h and a header at 1C000h the span runs from 1C000h over the end of
    // the ring to 16000h, mode 3. If top lies below low, the search range is empty and the ring is
    // linear.
    const qint32 wrapped = firstAlarmHeader(image, low + step, top);
    if (wrapped != -1)
        return low == first ? RingRange{wrapped, lastBlock, 2} : RingRange{wrapped, low - step, 3};
    // The first block is blank and no header follows, so the ring counts as empty even if blocks
    // without a mark are in use.
    if (low == first) return RingRange{first, first, 0};
    // A first block in use without a header (damaged) must not hide the logs behind it: the walk
    // starts at the first block before the blank one that begins with a header.
    return RingRange{firstAlarmHeader(image, first, low - step), low - step, 1};
}

RingRange FindAlarmTrendRange(const QString& path) {
    // The loaded bytes are a temporary that lives until this statement ends. The view must not be
    // kept longer; RingRange holds addresses, not views.
    return FindAlarmTrendRange(QByteArrayView(LoadDumpOrEmpty(path)));
}

}  // namespace modBinaryDump
