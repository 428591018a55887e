#include "core/IntervalRingUnits.h"

#include <QByteArray>

namespace modBinaryDump {

namespace {

quint8 at8(QByteArrayView bytes, qsizetype i) {
    return quint8(bytes[i]);
}

// What the instrument writes after a header or a trailer: the next mark, or FFh to the page's end.
bool followedAsWritten(QByteArrayView bytes, int end) {
    if (end >= bytes.size() || ErasedFrom(bytes, end)) return true;
    return MarkAt(bytes, end);
}

// A header laid out whole at `at`, whatever its mark and kind byte: gas blocks, a date a calendar
// holds, and what the instrument writes after a header.
bool headerShaped(QByteArrayView bytes, int at) {
    const auto layout = HeaderLayoutAt(bytes, at);
    if (!layout || layout->gasBlocks == 0) return false;
    return BytesToDate(bytes, layout->date) != platform::kBadDate &&
           followedAsWritten(bytes, int(layout->end));
}

// A trailer laid out whole at `at`, whatever its mark (and, with anyFirstTag, its kind byte).
bool trailerShaped(QByteArrayView bytes, int at, bool anyFirstTag) {
    TrailerLayout t;
    if (!IntervalTrailerLayout(bytes, at, t)) return false;
    for (int k = 0; k < t.blocks; ++k)
        if (!(k == 0 && anyFirstTag) && !IsIntervalTrailerTag(at8(bytes, t.block(k)))) return false;
    return !IntervalTrailerHasBadDate(bytes, at) && followedAsWritten(bytes, t.end);
}

// A trailer as the instrument writes it whatever follows it: every block tagged for a gas and every
// date one a calendar holds. Bytes after it that are no unit are then damage of their own place.
bool wholeTrailer(QByteArrayView bytes, int at) {
    TrailerLayout t;
    if (!IntervalTrailerLayout(bytes, at, t)) return false;
    for (int k = 0; k < t.blocks; ++k)
        if (!IsIntervalTrailerTag(at8(bytes, t.block(k)))) return false;
    return !IntervalTrailerHasBadDate(bytes, at);
}

// A data record some log could hold: a sample of a gas slot (0-5) in a run of one or more, or an
// event of a gas slot or of every gas (15).
bool recordOfSomeLog(QByteArrayView bytes, int at) {
    constexpr int kEveryGas = 15, kSlots = 6;
    const quint8 b2 = at8(bytes, at + 2);
    const int gas = b2 & 0x0F;
    if (b2 & 0x80) return gas < kSlots && at8(bytes, at + 3) != 0;
    return gas < kSlots || gas == kEveryGas;
}

// The one reading of "records up to the next mark": data records from `from` to the next mark, the
// read's blank rest or its end. Which log's they are is the walk's to check.
bool recordsOfSomeLogFrom(QByteArrayView bytes, int from) {
    for (int p = from; p < bytes.size(); p += kIntervalRecordSize) {
        if (MarkAt(bytes, p)) return true;
        if (at8(bytes, p) == kErased) return ErasedFrom(bytes, p);
        if (!IsIntervalRecordAt(bytes, p) || !recordOfSomeLog(bytes, p)) return false;
    }
    return true;
}

// The same reading from every offset of one page at once, read backward from its end: the decode asks
// it of every record, so each page is read once for it.
class RecordRuns {
public:
    explicit RecordRuns(QByteArrayView bytes) : m_size(int(bytes.size())) {
        m_runs.assign(size_t(m_size) + kIntervalRecordSize, true);
        std::vector<bool> erased(size_t(m_size) + 1, true);
        for (int p = m_size - 1; p >= 0; --p) {
            erased[size_t(p)] = at8(bytes, p) == kErased && erased[size_t(p) + 1];
            if (MarkAt(bytes, p))
                m_runs[size_t(p)] = true;
            else if (at8(bytes, p) == kErased)
                m_runs[size_t(p)] = erased[size_t(p)];
            else
                m_runs[size_t(p)] = IsIntervalRecordAt(bytes, p) && recordOfSomeLog(bytes, p) &&
                                    m_runs[size_t(p) + kIntervalRecordSize];
        }
    }
    bool from(int at) const { return at >= m_size || m_runs[size_t(at)]; }

private:
    int m_size;
    std::vector<bool> m_runs;
};

// What stands at `at`; `runs` the page's records-up-to-the-next-mark reading where the decode has it.
PassedUnit passedUnitAt(QByteArrayView bytes, int at, const RecordRuns* runs);

}  // namespace

int IntervalHeaderEnd(QByteArrayView bytes, int at) {
    const auto layout = HeaderLayoutAt(bytes, at);
    return layout ? int(layout->end) : -1;
}

DamagedUnit DamagedIntervalUnitAt(QByteArrayView bytes, int at) {
    if (!InRange(bytes, at, kHeaderKindOffset + 1)) return DamagedUnit::None;
    const bool first = at8(bytes, at) == kMarkByte, second = at8(bytes, at + 1) == kMarkByte;
    const quint8 kind = at8(bytes, at + kHeaderKindOffset);
    if (!first || !second) {  // one mark byte changed, or both
        if (IsHeaderKind(kind) && headerShaped(bytes, at)) return DamagedUnit::Header;
        if (IsIntervalTrailerTag(kind) && trailerShaped(bytes, at, false)) return DamagedUnit::Trailer;
        return DamagedUnit::None;
    }
    // A whole mark, its kind byte changed. A trailer's read as a header's, or a header's as a
    // trailer's, shows itself as what is laid out after it.
    if (IsHeaderKind(kind))
        return !headerShaped(bytes, at) && trailerShaped(bytes, at, true) ? DamagedUnit::Trailer
                                                                          : DamagedUnit::None;
    if (IsIntervalTrailerTag(kind))
        return !trailerShaped(bytes, at, false) && headerShaped(bytes, at) ? DamagedUnit::Header
                                                                           : DamagedUnit::None;
    if (headerShaped(bytes, at)) return DamagedUnit::Header;
    if (trailerShaped(bytes, at, true)) return DamagedUnit::Trailer;
    return DamagedUnit::None;
}

int IntervalTrailerEnd(QByteArrayView bytes, int at) {
    TrailerLayout t;
    if (!IntervalTrailerLayout(bytes, at, t)) return -1;
    // An end tag read where a block's tag was is followed by the bytes of what came after.
    if (!followedAsWritten(bytes, t.end) && DamagedIntervalUnitAt(bytes, t.end) == DamagedUnit::None)
        return -1;
    return t.end;
}

bool IntervalTrailerHasBadDate(QByteArrayView bytes, int at) {
    TrailerLayout t;
    if (!IntervalTrailerLayout(bytes, at, t)) return false;
    for (int k = 0; k < t.blocks; ++k)
        if (!TrailerDateAt(bytes, t.block(k) + 5).sound || !TrailerDateAt(bytes, t.block(k) + 13).sound)
            return true;
    return !TrailerDateAt(bytes, t.last).sound;
}

TrailerGases IntervalTrailerGases(QByteArrayView bytes, int at, unsigned listed) {
    TrailerLayout t;
    if (!IntervalTrailerLayout(bytes, at, t)) return TrailerGases::Within;
    unsigned seen = 0;
    bool twice = false;
    for (int k = 0; k < t.blocks; ++k) {
        const quint8 tag = quint8(bytes[t.block(k)]);
        // A block whose tag is no gas tag is read as the previous block's gas: a second one for it.
        if (!IsIntervalTrailerTag(tag)) {
            twice = true;
            continue;
        }
        const unsigned gas = 1u << (tag & 0x0F);
        if (!(listed & gas)) return TrailerGases::Unlisted;
        twice = twice || (seen & gas);
        seen |= gas;
    }
    return twice ? TrailerGases::Twice : TrailerGases::Within;
}

PassedUnit PassedIntervalUnitAt(QByteArrayView bytes, int at) {
    return passedUnitAt(bytes, at, nullptr);
}

namespace {

PassedUnit passedUnitAt(QByteArrayView bytes, int at, const RecordRuns* runs) {
    const auto recordsFrom = [&](int from) {
        return runs ? runs->from(from) : recordsOfSomeLogFrom(bytes, from);
    };
    const GridStep step = IntervalGridStep(bytes, at);
    if (step.unit == GridUnit::BlankRest) return {IntervalUnit::BlankRest};
    if (step.unit == GridUnit::Header) {
        // A trailer whose kind byte reads as a header's, shown by what is laid out after it.
        if (DamagedIntervalUnitAt(bytes, at) != DamagedUnit::Trailer)
            return {IntervalUnit::Header, int(step.next)};
        const int end = IntervalTrailerEnd(bytes, at);
        return end < 0 ? PassedUnit{IntervalUnit::Damaged} : PassedUnit{IntervalUnit::DamagedTrailer, end};
    }
    // Sound records stand first, as in a data section.
    if (step.unit == GridUnit::SectionMark && recordsFrom(int(step.next)))
        return {IntervalUnit::SectionMark, int(step.next)};
    if (step.unit == GridUnit::Record && recordsFrom(at)) return {IntervalUnit::Record, int(step.next)};
    const DamagedUnit shaped = DamagedIntervalUnitAt(bytes, at);
    if (step.unit == GridUnit::Record && shaped == DamagedUnit::None)
        return {IntervalUnit::Record, int(step.next)};
    switch (shaped) {
        case DamagedUnit::Header:
            return {IntervalUnit::DamagedHeader, IntervalHeaderEnd(bytes, at)};
        case DamagedUnit::Trailer: {
            const int end = IntervalTrailerEnd(bytes, at);
            return end < 0 ? PassedUnit{IntervalUnit::Damaged}
                           : PassedUnit{IntervalUnit::DamagedTrailer, end};
        }
        case DamagedUnit::None:
            break;
    }
    // Four bytes that are no record where records run on after them to the next mark: one damaged
    // record, the grid kept past it.
    if (step.unit == GridUnit::Unknown && !MarkAt(bytes, at) && InRange(bytes, at, kIntervalRecordSize) &&
        recordsFrom(at + kIntervalRecordSize))
        return {IntervalUnit::DamagedRecord, at + kIntervalRecordSize};
    switch (step.unit) {
        case GridUnit::SectionMark:
            return {IntervalUnit::SectionMark, int(step.next)};
        case GridUnit::Trailer:
            // An end tag read where a block's tag was leaves the trailer without its end.
            if (IntervalTrailerEnd(bytes, at) < 0 && !wholeTrailer(bytes, at)) return {IntervalUnit::Damaged};
            return {IntervalUnit::Trailer, int(step.next)};
        default:
            return {IntervalUnit::Damaged};
    }
}

}  // namespace

int IntervalHeaderBehindAt(QByteArrayView bytes, int from) {
    for (int q = qMax(from, 0); q + kHeaderKindOffset < bytes.size(); ++q)
        if (MarkAt(bytes, q) && IsHeaderKind(at8(bytes, q + kHeaderKindOffset)) && headerShaped(bytes, q))
            return q;
    return -1;
}

void DecodeIntervalPage(QByteArrayView image, qint32 page, std::vector<RingUnit>& units) {
    const QByteArray bytes = ReadDumpBytes(image, page, kPageSize);
    const RecordRuns runs(bytes);
    for (int at = 0; at < kPageSize;) {
        const PassedUnit u = passedUnitAt(bytes, at, &runs);
        int end = u.next;
        if (u.unit == IntervalUnit::BlankRest) end = kPageSize;
        if (u.unit == IntervalUnit::Damaged || end <= at) {
            // The grid is lost: a whole header further on in the page still begins a unit.
            const int header = IntervalHeaderBehindAt(bytes, at + 1);
            end = header < 0 ? kPageSize : header;
            units.push_back({IntervalUnit::Damaged, page + at, page + end});
        } else {
            units.push_back({u.unit, page + at, page + end});
        }
        at = end;
    }
}

std::vector<RingUnit> DecodeIntervalRing(QByteArrayView image) {
    std::vector<RingUnit> units;
    units.reserve(size_t(kRegionPages) * 8);
    for (qint32 page = kIntervalStart; page <= kIntervalLastPage; page += kPageSize)
        DecodeIntervalPage(image, page, units);
    return units;
}

}  // namespace modBinaryDump
