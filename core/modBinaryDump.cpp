#include "core/modBinaryDump.h"

#include <QFile>
#include <QIODevice>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "core/IntervalRingSeam.h"
#include "core/modGasCommon.h"
#include "platform/CodePage.h"
#include "platform/VbFormat.h"

namespace modBinaryDump {

namespace {

// Every power of ten up to 10^15 is exact in a double, so the table holds what pow gives; the parsers
// divide every sample by one of these.
constexpr double kPowersOfTen[16] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                     1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

double powerOfTen(int point) {
    return point >= 0 && point < 16 ? kPowersOfTen[point] : std::pow(10.0, point);
}

// A byte of the image, 00h past its end (as a short file reads).
quint8 imageByte(QByteArrayView image, qint64 offset) {
    if (offset < 0 || offset >= image.size()) return 0x00;
    return static_cast<quint8>(image[offset]);
}

// A ring unit is blank when its first four bytes are all FFh.
bool isBlankUnit(QByteArrayView image, qint32 address) {
    for (int k = 0; k < 4; ++k)
        if (imageByte(image, address + k) != kErased) return false;
    return true;
}

QByteArray readWholeFile(const QString& path) {
    QByteArray image;
    if (!LoadDump(path, &image)) image.clear();
    return image;
}

}  // namespace

DumpRangeError::DumpRangeError(qsizetype index, qsizetype count, qsizetype size)
    : std::out_of_range("memory-image read of " + std::to_string(count) + " bytes at " +
                        std::to_string(index) + " outside " + std::to_string(size) + " bytes") {}

bool InRange(QByteArrayView bytes, qsizetype index, qsizetype count) {
    return index >= 0 && count >= 0 && index <= bytes.size() && count <= bytes.size() - index;
}

bool MarkAt(QByteArrayView bytes, qsizetype index) {
    return InRange(bytes, index, 2) && quint8(bytes[index]) == kMarkByte &&
           quint8(bytes[index + 1]) == kMarkByte;
}

quint8 ByteAt(QByteArrayView bytes, qsizetype index) {
    if (!InRange(bytes, index, 1)) throw DumpRangeError(index, 1, bytes.size());
    return static_cast<quint8>(bytes[index]);
}

quint16 WordAt(QByteArrayView bytes, qsizetype index) {
    if (!InRange(bytes, index, 2)) throw DumpRangeError(index, 2, bytes.size());
    return static_cast<quint16>((static_cast<quint8>(bytes[index]) << 8) |
                                static_cast<quint8>(bytes[index + 1]));
}

int RawSpecialCode(quint8 high, quint8 low) {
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
    if (const int code = RawSpecialCode(word)) return float(code);
    if (point < 0 || point > 15) return float(kCodeNoData);
    return static_cast<float>(double(word) / powerOfTen(point));
}

float ValueWordAt(QByteArrayView bytes, qsizetype index, int point) {
    return DecodeValueWord(WordAt(bytes, index), point);
}

platform::OleDate BytesToDate(QByteArrayView bytes, qsizetype index) {
    if (!InRange(bytes, index, 6)) throw DumpRangeError(index, 6, bytes.size());
    auto at = [&](int k) { return static_cast<int>(static_cast<quint8>(bytes[index + k])); };
    // The instrument writes two decimal digits of the year: a byte above 99 is no year.
    const int year = 2000 + at(0);
    if (at(0) > kLastYearByte || !platform::isValidDate(year, at(1), at(2)) ||
        !platform::isValidTime(at(3), at(4), at(5)))
        return platform::kBadDate;
    return platform::makeDate(year, at(1), at(2), at(3), at(4), at(5));
}

QString BytesToText(QByteArrayView bytes, qsizetype index, qsizetype count) {
    if (!InRange(bytes, index, count)) throw DumpRangeError(index, count, bytes.size());
    QByteArray raw = bytes.sliced(index, count).toByteArray();
    raw.replace('\0', ' ');
    return platform::decode(raw, platform::instrumentCodePage());
}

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
    if (at < 0) return std::nullopt;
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
    if (h.end > bytes.size()) return std::nullopt;
    return h;
}

GasBlock ReadGasBlock(QByteArrayView bytes, qsizetype index, bool snapshotTags) {
    if (!InRange(bytes, index, kGasBlockSize)) throw DumpRangeError(index, kGasBlockSize, bytes.size());
    GasBlock g;
    g.tag = ByteAt(bytes, index);
    g.slot = GasSlotOfTag(g.tag, snapshotTags);
    g.name = platform::trimBlanks(BytesToText(bytes, index + 1, kGasNameSize));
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
    g.ratio = ratio == 0xDDDD ? float(kCodeOverRange)
                              : static_cast<float>(double(modGasCommon::DecodeRawCount(ratio)) / scale);
    return g;
}

// ---- The units of the interval ring

namespace {

bool erasedFrom(QByteArrayView bytes, qsizetype at) {
    for (qsizetype k = at; k < bytes.size(); ++k)
        if (quint8(bytes[k]) != kErased) return false;
    return true;
}

bool isTrailerEndTag(quint8 tag) {
    return tag == 0x26 || tag == 0x66;
}

}  // namespace

bool IsIntervalTrailerTag(quint8 tag) {
    return (tag >= 0x20 && tag <= 0x25) || (tag >= 0x60 && tag <= 0x65);
}

bool IsIntervalRecordKind(quint8 b2) {
    return (b2 & 0x70) == 0;
}

bool IsIntervalRecordAt(QByteArrayView bytes, qsizetype at) {
    return InRange(bytes, at, kIntervalRecordSize) && quint8(bytes[at]) != kErased &&
           IsIntervalRecordKind(quint8(bytes[at + 2]));
}

bool IntervalTrailerLayout(QByteArrayView bytes, qsizetype at, TrailerLayout& layout) {
    constexpr int kDateSize = 6;
    TrailerLayout t;
    t.firstBlock = int(at + kHeaderKindOffset);
    // The kind byte is the first block's tag, never the end tag.
    qsizetype p = t.firstBlock + TrailerLayout::kBlockSize;
    t.blocks = 1;
    while (p < bytes.size() && !isTrailerEndTag(quint8(bytes[p]))) {
        p += TrailerLayout::kBlockSize;
        ++t.blocks;
    }
    if (at < 0 || p >= bytes.size()) return false;
    t.endTag = int(p);
    t.last = int(p + 1);
    t.end = t.last + kDateSize;
    if (t.end > bytes.size()) return false;
    layout = t;
    return true;
}

TrailerDate TrailerDateAt(QByteArrayView bytes, qsizetype at) {
    constexpr int kDateSize = 6;
    constexpr quint16 kNoDateWord = 0xDDDD;
    if (WordAt(bytes, at) == kNoDateWord) return {platform::kBadDate, true};
    bool erased = true;
    for (int k = 0; k < kDateSize; ++k) erased = erased && ByteAt(bytes, at + k) == kErased;
    if (erased) return {platform::kBadDate, true};
    const platform::OleDate date = BytesToDate(bytes, at);
    return {date, date != platform::kBadDate};
}

GridStep IntervalGridStep(QByteArrayView bytes, qsizetype at) {
    if (at >= bytes.size() || erasedFrom(bytes, at)) return {GridUnit::BlankRest};
    if (!MarkAt(bytes, at))
        return IsIntervalRecordAt(bytes, at) ? GridStep{GridUnit::Record, at + kIntervalRecordSize}
                                             : GridStep{};
    if (!InRange(bytes, at, kHeaderKindOffset + 1)) return {};
    const quint8 kind = quint8(bytes[at + kHeaderKindOffset]);
    if (IsHeaderKind(kind)) {
        const auto layout = HeaderLayoutAt(bytes, at);
        return layout ? GridStep{GridUnit::Header, layout->end} : GridStep{};
    }
    if (IsIntervalTrailerTag(kind)) {
        TrailerLayout t;
        return IntervalTrailerLayout(bytes, at, t) ? GridStep{GridUnit::Trailer, t.end} : GridStep{};
    }
    if (IsIntervalRecordKind(kind)) return {GridUnit::SectionMark, at + kIntervalMarkSize};
    return {};
}

bool CreateBlankDump(const QString& path, qint64 size) {
    if (size < 0) return false;
    QFile file(path);
    // ReadWrite keeps an existing file's tail beyond size.
    if (!file.open(QIODevice::ReadWrite)) return false;
    const QByteArray blank(size, static_cast<char>(kErased));
    return file.write(blank) == size;
}

bool LoadDump(const QString& path, QByteArray* image) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    QByteArray bytes = file.readAll();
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
    if (to > from) std::memcpy(out.data() + (from - offset), image.data() + from, size_t(to - from));
    return out;
}

QByteArray ReadDumpBytes(QIODevice& file, qint64 offset, int count) {
    if (count < 0 || offset < 0) throw DumpRangeError(qsizetype(offset), count, qsizetype(file.size()));
    QByteArray out(count, '\0');
    if (offset >= file.size()) return out;
    if (!file.seek(offset)) throw std::runtime_error("memory-image seek failed");
    const qint64 got = file.read(out.data(), count);
    if (got < 0) throw std::runtime_error("memory-image read failed");
    return out;  // bytes past the end stay 00h
}

bool IsHeaderKind(quint8 kind) {
    return kind == 0x00 || kind == 0x40;
}

qint32 FindRecordEnd(QByteArrayView image, qint32 from, qint32 to) {
    if (from < 0) from = 0;
    const qint32 last = std::min<qint64>(to, qint64(image.size()) - 1);
    bool previousWasMark = false;
    for (qint32 q = from; q <= last; ++q) {
        if (imageByte(image, q) != kMarkByte) {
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
            IsHeaderKind(imageByte(image, candidate + kHeaderKindOffset)))
            return candidate;
        previousWasMark = false;  // a third EEh starts a new pair
    }
    return -1;
}

namespace {

// The newest used unit (top; first - step when all are blank) and the first blank unit
// (low; last + step when none is) of a ring of units from first to last.
struct RingEnds {
    qint32 top, low;
};

RingEnds findRingEnds(QByteArrayView image, qint32 first, qint32 last, qint32 step,
                      bool (*blank)(QByteArrayView, qint32) = isBlankUnit) {
    RingEnds ends{first - step, last + step};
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

// The first ring block from..to (block starts) that begins with the record mark, or -1. In the alarm
// ring a log header always begins its block, and the mark alone makes it one: a header whose kind byte
// is damaged still holds a log, which the walk reads and names.
qint32 firstAlarmHeader(QByteArrayView image, qint32 from, qint32 to) {
    for (qint32 a = from; a <= to; a += kAlarmBlockSize)
        if (MarkAt(image, a)) return a;
    return -1;
}

}  // namespace

bool IsBlankPage(QByteArrayView image, qint32 address) {
    for (int k = 0; k < kPageSize; ++k)
        if (imageByte(image, address + k) != kErased) return false;
    return true;
}

RingRange FindAlarmTrendRange(QByteArrayView image) {
    const qint32 first = kAlarmTrendStart;
    const qint32 lastBlock = kAlarmLastBlock;
    const qint32 step = kAlarmBlockSize;
    const auto [top, low] = findRingEnds(image, first, lastBlock, step);

    if (low > lastBlock) {
        // A full ring has no blank block to tell its oldest log: read every block from the first
        // that begins with a log header, rather than none.
        const qint32 start = firstAlarmHeader(image, first, lastBlock);
        return start == -1 ? RingRange{-1, 0, 0} : RingRange{start, lastBlock, 1};
    }
    if (low == lastBlock) return RingRange{firstAlarmHeader(image, first, top), lastBlock - step, 1};

    const qint32 wrapped = firstAlarmHeader(image, low + step, top);
    if (wrapped != -1)
        return low == first ? RingRange{wrapped, lastBlock, 2} : RingRange{wrapped, low - step, 3};
    if (low == first) return RingRange{first, first, 0};
    // A first block in use without a header (damaged) must not hide the logs behind it: the walk
    // starts at the first block before the blank one that begins with a header.
    return RingRange{firstAlarmHeader(image, first, low - step), low - step, 1};
}

std::optional<IntervalHeaderStamp> IntervalHeaderStampAt(QByteArrayView image, qint32 at) {
    if (at < 0 || !MarkAt(image, at) || !InRange(image, at, kHeaderKindOffset + 1) ||
        !IsHeaderKind(imageByte(image, at + kHeaderKindOffset)))
        return std::nullopt;
    // A header lies whole in its page.
    const qint32 pageStart = at - at % kPageSize;
    const QByteArrayView page =
        image.sliced(pageStart, std::min<qsizetype>(kPageSize, image.size() - pageStart));
    const auto layout = HeaderLayoutAt(page, at - pageStart);
    if (!layout) return std::nullopt;
    return IntervalHeaderStamp{at, BytesToDate(page, layout->date), WordAt(page, at - pageStart + 2)};
}

bool IsNewerLog(const IntervalHeaderStamp& a, const IntervalHeaderStamp& b) {
    if (a.date != b.date) return a.date > b.date;
    // The log number counts on round 65535 to 0: the later of two is less than half the count on.
    return qint16(quint16(a.logNo - b.logNo)) > 0;
}

namespace {

// The header of the interval page at `page`: the first one on the page's grid, walked from offset 0
// (a page holds one header at most), or -1.
qint32 gridHeaderOfPage(QByteArrayView image, qint32 page) {
    const QByteArray bytes = ReadDumpBytes(image, page, kPageSize);
    for (qsizetype at = 0;;) {
        const GridStep step = IntervalGridStep(bytes, at);
        if (step.unit == GridUnit::Header) return page + qint32(at);
        if (step.next < 0) return -1;
        at = step.next;
    }
}

// The first log header on the grid of the pages from `fromPage` on that begins at or before `to`, or
// -1.
qint32 firstGridHeader(QByteArrayView image, qint32 fromPage, qint32 to) {
    for (qint32 page = fromPage; page <= to; page += kPageSize) {
        const qint32 header = gridHeaderOfPage(image, page);
        if (header >= 0) return header <= to ? header : -1;
    }
    return -1;
}

// Every log header of the interval ring laid out whole on its page's grid, in address order.
std::vector<IntervalHeaderStamp> intervalHeaders(QByteArrayView image) {
    std::vector<IntervalHeaderStamp> found;
    for (qint32 page = kIntervalStart; page <= kIntervalLastPage; page += kPageSize)
        if (const auto stamp = IntervalHeaderStampAt(image, gridHeaderOfPage(image, page)))
            found.push_back(*stamp);
    return found;
}

// A ring with no blank page has been written round: its oldest surviving log is the one whose
// header follows the newest log's, and the walk goes from there round the ring back to it. What lies
// between the newest log's end and that header is the tail of the log the newest wrote over.
RingRange fullIntervalRing(QByteArrayView image) {
    const qint32 first = kIntervalStart;
    const std::vector<IntervalHeaderStamp> headers = intervalHeaders(image);
    // No header to go by: the walk reads the ring from its start and names what it finds.
    if (headers.empty()) return RingRange{first, kIntervalLastPage - kPageSize, 1};
    const RingSeam seam = FindRingSeam(image, headers);
    const qint32 oldest = headers[(seam.newest + 1) % headers.size()].at;
    const qint32 oldestPage = oldest - oldest % kPageSize;
    // From the oldest header round the ring's end; the page that holds it is read again at the end,
    // up to it, as the newest log may end there. Starting at 40000h the walk wraps back to it.
    return RingRange{oldest, oldestPage - kPageSize, 3, headers[seam.newest].at, seam.end, seam.tail};
}

}  // namespace

RingRange FindIntervalTrendRange(QByteArrayView image) {
    const qint32 first = kIntervalStart;
    const qint32 lastPage = kIntervalLastPage;
    const qint32 step = kPageSize;
    const auto [top, low] = findRingEnds(image, first, lastPage, step, IsBlankPage);

    if (low > lastPage) return fullIntervalRing(image);
    if (low == lastPage) return RingRange{firstGridHeader(image, first, top + step - 1), lastPage - step, 1};

    const qint32 wrapped = firstGridHeader(image, low + step, top + step - 1);
    if (wrapped != -1)
        return low == first ? RingRange{wrapped, lastPage - step, 2} : RingRange{wrapped, low - step, 3};
    // Pages in use after a blank first page with no header among them: what stands there is damaged,
    // and the walk reads it to name it rather than calling the ring empty.
    if (low == first) {
        if (top < first) return RingRange{first, first, 0};
        qint32 used = low + step;
        while (IsBlankPage(image, used)) used += step;
        return RingRange{used, lastPage - step, 2};
    }
    const qint32 start = firstGridHeader(image, first, first + step - 1);
    return RingRange{start == -1 ? first : start, low - step, 1};
}

RingRange FindAlarmTrendRange(const QString& path) {
    return FindAlarmTrendRange(QByteArrayView(readWholeFile(path)));
}

RingRange FindIntervalTrendRange(const QString& path) {
    return FindIntervalTrendRange(QByteArrayView(readWholeFile(path)));
}

bool NextDumpPage(QByteArrayView image, int& mode, qint32 end, qint32& pos, int& idx, int count,
                  QByteArray& bytes, int& blank) {
    bool more = true;
    if (mode == 3) {
        if (pos < kIntervalLastPage) {
            pos += kPageSize;
        } else {
            pos = kIntervalStart;
            mode = -1;  // from here on a linear walk
        }
    } else if (pos > end) {
        more = false;
    } else {
        pos += kPageSize;
    }
    idx = 0;
    bytes = ReadDumpBytes(image, pos, count);
    if (IsBlankPage(image, pos)) {
        if (++blank >= 3) more = false;
    } else {
        blank = 0;
    }
    return more;
}

}  // namespace modBinaryDump
