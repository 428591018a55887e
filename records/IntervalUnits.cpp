#include "records/IntervalUnits.h"

#include "core/modBinaryDump.h"
#include "platform/OleDate.h"
#include "records/Damage.h"

namespace records {

namespace bd = modBinaryDump;

namespace {

constexpr int kTrailerBlockSize = 19;
constexpr int kDateSize = 6;
constexpr int kNoDateWord = 0xDDDD;

quint8 at8(const QByteArray& bytes, qsizetype i) {
    return quint8(bytes.at(i));
}

bool isTrailerEndTag(quint8 tag) {
    return tag == 0x26 || tag == 0x66;
}

// A trailer date: DD DD (none), six FFh (never written) or a date a calendar holds.
bool trailerDateSound(const QByteArray& bytes, qsizetype p) {
    if (bd::WordAt(bytes, p) == kNoDateWord) return true;
    bool erased = true;
    for (int k = 0; k < kDateSize; ++k) erased = erased && at8(bytes, p + k) == bd::kErased;
    return erased || bd::BytesToDate(bytes, p) != platform::kBadDate;
}

// What the instrument writes after a header or a trailer: the next mark, or FFh to the page's end.
bool followedAsWritten(const QByteArray& bytes, int end) {
    if (end >= bytes.size() || AllErased(bytes, end)) return true;
    return bd::MarkAt(bytes, end);
}

// A header laid out whole at `at`, whatever its mark and kind byte: gas blocks, a date a calendar
// holds, and what the instrument writes after a header.
bool headerShaped(const QByteArray& bytes, int at) {
    const int end = IntervalHeaderEnd(bytes, at);
    if (end < 0 || bd::GasSlotOfTag(at8(bytes, at + bd::kHeaderGasOffset), false) < 0) return false;
    return bd::BytesToDate(bytes, end - 7) != platform::kBadDate && followedAsWritten(bytes, end);
}

// A trailer laid out whole at `at`, whatever its mark (and, with anyFirstTag, its kind byte).
bool trailerShaped(const QByteArray& bytes, int at, bool anyFirstTag) {
    qsizetype p = at + 4;
    for (int block = 0;; ++block) {
        if (p >= bytes.size()) return false;
        const quint8 tag = at8(bytes, p);
        if (block > 0 && isTrailerEndTag(tag)) break;
        if (!(block == 0 && anyFirstTag) && !IsIntervalTrailerTag(tag)) return false;
        if (!bd::InRange(bytes, p, kTrailerBlockSize)) return false;
        if (!trailerDateSound(bytes, p + 5) || !trailerDateSound(bytes, p + 13)) return false;
        p += kTrailerBlockSize;
    }
    const int end = int(p + 1 + kDateSize);
    return end <= bytes.size() && trailerDateSound(bytes, p + 1) && followedAsWritten(bytes, end);
}

}  // namespace

bool IsIntervalTrailerTag(quint8 tag) {
    return (tag >= 0x20 && tag <= 0x25) || (tag >= 0x60 && tag <= 0x65);
}

bool IsIntervalRecordKind(quint8 b2) {
    return (b2 & 0x70) == 0;
}

bool IsIntervalRecordAt(const QByteArray& bytes, int at) {
    return bd::InRange(bytes, at, 4) && at8(bytes, at) != bd::kErased &&
           IsIntervalRecordKind(at8(bytes, at + 2));
}

int IntervalHeaderEnd(const QByteArray& bytes, int at) {
    qsizetype p = qsizetype(at) + bd::kHeaderGasOffset;
    while (p < bytes.size() && bd::GasSlotOfTag(at8(bytes, p), false) >= 0) p += bd::kGasBlockSize;
    if (p >= bytes.size()) return -1;
    p += bd::EndTagHasRanges(at8(bytes, p)) ? 14 : 1;
    p += kDateSize + 1;
    return p <= bytes.size() ? int(p) : -1;
}

int IntervalTrailerEnd(const QByteArray& bytes, int at) {
    // The kind byte is the first block's tag.
    qsizetype p = qsizetype(at) + 4 + kTrailerBlockSize;
    while (p < bytes.size() && !isTrailerEndTag(at8(bytes, p))) p += kTrailerBlockSize;
    const int end = int(p + 1 + kDateSize);
    if (end > bytes.size()) return -1;
    // An end tag read where a block's tag was is followed by the bytes of what came after.
    if (!followedAsWritten(bytes, end) && DamagedIntervalUnitAt(bytes, end) == DamagedUnit::None) return -1;
    return end;
}

bool IntervalTrailerHasBadDate(const QByteArray& bytes, int at) {
    qsizetype p = qsizetype(at) + 4;
    do {
        if (!trailerDateSound(bytes, p + 5) || !trailerDateSound(bytes, p + 13)) return true;
        p += kTrailerBlockSize;
    } while (!isTrailerEndTag(at8(bytes, p)));
    return !trailerDateSound(bytes, p + 1);
}

DamagedUnit DamagedIntervalUnitAt(const QByteArray& bytes, int at) {
    if (!bd::InRange(bytes, at, bd::kHeaderKindOffset + 1)) return DamagedUnit::None;
    const bool first = at8(bytes, at) == bd::kMarkByte, second = at8(bytes, at + 1) == bd::kMarkByte;
    const quint8 kind = at8(bytes, at + bd::kHeaderKindOffset);
    if (first != second) {  // one mark byte changed
        if (bd::IsHeaderKind(kind) && headerShaped(bytes, at)) return DamagedUnit::Header;
        if (IsIntervalTrailerTag(kind) && trailerShaped(bytes, at, false)) return DamagedUnit::Trailer;
        return DamagedUnit::None;
    }
    if (!first) return DamagedUnit::None;
    // A whole mark, its kind byte changed. A trailer's read as a header's, or a header's as a
    // trailer's, shows itself as what is laid out after it.
    if (bd::IsHeaderKind(kind))
        return !headerShaped(bytes, at) && trailerShaped(bytes, at, true) ? DamagedUnit::Trailer
                                                                          : DamagedUnit::None;
    if (IsIntervalTrailerTag(kind))
        return !trailerShaped(bytes, at, false) && headerShaped(bytes, at) ? DamagedUnit::Header
                                                                           : DamagedUnit::None;
    if (headerShaped(bytes, at)) return DamagedUnit::Header;
    if (trailerShaped(bytes, at, true)) return DamagedUnit::Trailer;
    return DamagedUnit::None;
}

}  // namespace records
