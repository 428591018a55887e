#include "core/IntervalRingUnits.h"

#include <QByteArray>

#include <optional>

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
bool headerShapedAs(QByteArrayView bytes, const HeaderLayout& layout) {
    if (layout.gasBlocks == 0) return false;
    return BytesToDate(bytes, layout.date) != platform::kBadDate && followedAsWritten(bytes, int(layout.end));
}

bool headerShaped(QByteArrayView bytes, int at) {
    const auto layout = HeaderLayoutAt(bytes, at);
    return layout && headerShapedAs(bytes, *layout);
}

// A trailer whose blocks are all tagged for a gas (with anyFirstTag the first whatever its tag: the
// kind byte) and whose dates a calendar holds.
bool taggedAndDatedFields(const RingTrailerFields& t, bool anyFirstTag) {
    if (!t.laidOut || t.badDate) return false;
    for (size_t k = 0; k < t.blocks.size(); ++k)
        if (!(k == 0 && anyFirstTag) && !IsIntervalTrailerTag(t.blocks[k].tag)) return false;
    return true;
}

// The layout of such a trailer at `at`, read once; nothing otherwise.
std::optional<TrailerLayout> taggedAndDated(QByteArrayView bytes, int at, bool anyFirstTag) {
    const RingTrailerFields t = TrailerFieldsAt(bytes, at);
    if (!taggedAndDatedFields(t, anyFirstTag)) return std::nullopt;
    return t.layout;
}

// A trailer laid out whole at `at`, whatever its mark (and, with anyFirstTag, its kind byte).
bool trailerShaped(QByteArrayView bytes, int at, bool anyFirstTag) {
    const auto t = taggedAndDated(bytes, at, anyFirstTag);
    return t && followedAsWritten(bytes, t->end);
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
    explicit RecordRuns(QByteArrayView bytes)
        : m_size(int(bytes.size())), m_runs(size_t(m_size) + kIntervalRecordSize, 1) {
        const auto* b = reinterpret_cast<const quint8*>(bytes.data());
        // FFh to the end from m_blankFrom on: most pages of a ring in use are blank or end blank.
        m_blankFrom = m_size;
        while (m_blankFrom > 0 && b[m_blankFrom - 1] == kErased) --m_blankFrom;
        for (int p = m_blankFrom - 1; p >= 0; --p) {
            const bool mark = p + 1 < m_size && b[p] == kMarkByte && b[p + 1] == kMarkByte;
            if (mark)
                m_runs[size_t(p)] = 1;
            else if (b[p] == kErased)
                m_runs[size_t(p)] = 0;  // FFh with something after it in the page
            else
                m_runs[size_t(p)] = p + kIntervalRecordSize <= m_size && IsIntervalRecordKind(b[p + 2]) &&
                                    recordOfSomeLog(bytes, p) && m_runs[size_t(p) + kIntervalRecordSize];
        }
    }
    bool from(int at) const { return at >= m_size || m_runs[size_t(at)]; }
    // FFh from `at` to the end of the page.
    bool blankFrom(int at) const { return at >= m_blankFrom; }

private:
    int m_size;
    int m_blankFrom;
    std::vector<quint8> m_runs;
};

// The fields of the header at `at` laid out as `layout`.
RingHeaderFields headerFieldsOf(QByteArrayView bytes, int at, const HeaderLayout& layout) {
    RingHeaderFields h;
    h.layout = layout;
    h.laidOut = true;
    h.sound = MarkAt(bytes, at) && IsHeaderKind(at8(bytes, at + kHeaderKindOffset));
    for (qsizetype k = 0; k < layout.gasBlocks; ++k) {
        const int slot = GasSlotOfTag(at8(bytes, layout.gasBlock(k)));
        if (slot >= 0 && slot < 8) h.gases |= quint8(1u << slot);
    }
    h.date = BytesToDate(bytes, layout.date);
    h.logNo = WordAt(bytes, at + 2);
    h.interval = WordAt(bytes, at + kHeaderIntervalOffset);
    return h;
}

// The fields of the trailer laid out as `layout`.
RingTrailerFields trailerFieldsOf(QByteArrayView bytes, const TrailerLayout& layout) {
    RingTrailerFields t;
    t.layout = layout;
    t.laidOut = true;
    t.blocks.reserve(size_t(t.layout.blocks));
    for (int k = 0; k < t.layout.blocks; ++k) {
        const int p = t.layout.block(k);
        RingTrailerBlock b;
        b.tag = at8(bytes, p);
        b.avg = WordAt(bytes, p + 1);
        b.max = WordAt(bytes, p + 3);
        b.maxDate = TrailerDateAt(bytes, p + 5);
        b.min = WordAt(bytes, p + 11);
        b.minDate = TrailerDateAt(bytes, p + 13);
        t.badDate = t.badDate || !b.maxDate.sound || !b.minDate.sound;
        t.blocks.push_back(b);
    }
    t.last = TrailerDateAt(bytes, t.layout.last);
    t.badDate = t.badDate || !t.last.sound;
    return t;
}

// Where the trailer laid out as `t` ends, or -1: an end tag read where a block's tag was is followed
// by the bytes of what came after.
int trailerEndOf(QByteArrayView bytes, const TrailerLayout& t) {
    if (!followedAsWritten(bytes, t.end) && DamagedIntervalUnitAt(bytes, t.end) == DamagedUnit::None)
        return -1;
    return t.end;
}

// The fields of the unit the decode told, from the layout it was told by.
struct Carried {
    std::optional<RingHeaderFields> header;
    std::optional<RingTrailerFields> trailer;
};

// What stands at `at`; `runs` the page's records-up-to-the-next-mark reading where the decode has it,
// `carried` where it keeps a sound header's or trailer's fields.
PassedUnit passedUnitAt(QByteArrayView bytes, int at, const RecordRuns* runs, Carried* carried);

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
    return trailerEndOf(bytes, t);
}

RingHeaderFields HeaderFieldsAt(QByteArrayView bytes, int at) {
    const auto layout = HeaderLayoutAt(bytes, at);
    return layout ? headerFieldsOf(bytes, at, *layout) : RingHeaderFields{};
}

RingTrailerFields TrailerFieldsAt(QByteArrayView bytes, int at) {
    TrailerLayout layout;
    return IntervalTrailerLayout(bytes, at, layout) ? trailerFieldsOf(bytes, layout) : RingTrailerFields{};
}

TrailerGases GasesOfTrailer(const RingTrailerFields& trailer, unsigned listed) {
    unsigned seen = 0;
    bool twice = false;
    for (const RingTrailerBlock& b : trailer.blocks) {
        // A block whose tag is no gas tag is read as the previous block's gas: a second one for it.
        if (!IsIntervalTrailerTag(b.tag)) {
            twice = true;
            continue;
        }
        const unsigned gas = 1u << (b.tag & 0x0F);
        if (!(listed & gas)) return TrailerGases::Unlisted;
        twice = twice || (seen & gas);
        seen |= gas;
    }
    return twice ? TrailerGases::Twice : TrailerGases::Within;
}

PassedUnit PassedIntervalUnitAt(QByteArrayView bytes, int at) {
    return passedUnitAt(bytes, at, nullptr, nullptr);
}

namespace {

PassedUnit passedUnitAt(QByteArrayView bytes, int at, const RecordRuns* runs, Carried* carried) {
    const auto recordsFrom = [&](int from) {
        return runs ? runs->from(from) : recordsOfSomeLogFrom(bytes, from);
    };
    const GridStep step = IntervalGridStep(bytes, at);
    if (step.unit == GridUnit::BlankRest) return {IntervalUnit::BlankRest};
    // The mark of a Header or Trailer step is whole and its kind byte a header's or a trailer's: only
    // what is laid out after it tells a unit whose kind byte was changed to the other's.
    if (step.unit == GridUnit::Header) {
        if (headerShapedAs(bytes, step.header) || !trailerShaped(bytes, at, true)) {
            if (carried) carried->header = headerFieldsOf(bytes, at, step.header);
            return {IntervalUnit::Header, int(step.next)};
        }
        const int end = IntervalTrailerEnd(bytes, at);
        return end < 0 ? PassedUnit{IntervalUnit::Damaged} : PassedUnit{IntervalUnit::DamagedTrailer, end};
    }
    if (step.unit == GridUnit::Trailer) {
        RingTrailerFields fields = trailerFieldsOf(bytes, step.trailer);
        // Whole: as the instrument writes it whatever follows it. Bytes after it that are no unit are
        // then damage of their own place.
        const bool whole = taggedAndDatedFields(fields, false);
        if (!(whole && followedAsWritten(bytes, step.trailer.end)) && headerShaped(bytes, at))
            return {IntervalUnit::DamagedHeader, IntervalHeaderEnd(bytes, at)};
        // An end tag read where a block's tag was leaves the trailer without its end.
        if (trailerEndOf(bytes, step.trailer) < 0 && !whole) return {IntervalUnit::Damaged};
        if (carried) carried->trailer = std::move(fields);
        return {IntervalUnit::Trailer, int(step.next)};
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

namespace {

Opening openingAt(QByteArrayView bytes, int at) {
    if (at >= bytes.size()) return Opening::Other;
    if (MarkAt(bytes, at)) {
        if (!InRange(bytes, at, kHeaderKindOffset + 1)) return Opening::MarkCutByPage;
        const quint8 kind = at8(bytes, at + kHeaderKindOffset);
        if (IsHeaderKind(kind)) return Opening::MarkOfHeader;
        return IsIntervalTrailerTag(kind) ? Opening::MarkOfTrailer : Opening::Mark;
    }
    return at8(bytes, at) == kErased ? Opening::Erased : Opening::Other;
}

// The fields of the unit `u` read from `bytes`, its page, or those the decode carried.
void readFields(QByteArrayView bytes, RingUnit& u, DecodedRing& ring, Carried& carried) {
    const int at = u.at % kPageSize;
    u.opening = openingAt(bytes, at);
    switch (u.unit) {
        case IntervalUnit::Header:
        case IntervalUnit::DamagedHeader:
            u.fields = qint32(ring.headers.size());
            ring.headers.push_back(carried.header ? std::move(*carried.header) : HeaderFieldsAt(bytes, at));
            break;
        case IntervalUnit::Trailer:
        case IntervalUnit::DamagedTrailer:
            u.fields = qint32(ring.trailers.size());
            ring.trailers.push_back(carried.trailer ? std::move(*carried.trailer)
                                                    : TrailerFieldsAt(bytes, at));
            break;
        case IntervalUnit::Record:
        case IntervalUnit::DamagedRecord:
            if (!InRange(bytes, at, kIntervalRecordSize)) break;
            u.word = WordAt(bytes, at);
            u.kind = at8(bytes, at + 2);
            u.run = at8(bytes, at + 3);
            break;
        default:
            break;
    }
}

// The page at `page` as a view of the image, or copied into `copy` where the image is short of it
// (bytes past its end read 00h).
QByteArrayView pageOf(QByteArrayView image, qint32 page, QByteArray& copy) {
    if (page >= 0 && page + kPageSize <= image.size()) return image.sliced(page, kPageSize);
    copy = ReadDumpBytes(image, page, kPageSize);
    return copy;
}

}  // namespace

void DecodeIntervalPage(QByteArrayView image, qint32 page, DecodedRing& ring) {
    QByteArray copy;
    const QByteArrayView bytes = pageOf(image, page, copy);
    const RecordRuns runs(bytes);
    const auto* b = reinterpret_cast<const quint8*>(bytes.data());
    for (int at = 0; at < kPageSize;) {
        if (runs.blankFrom(at)) {  // FFh to the page's end
            RingUnit rest{IntervalUnit::BlankRest, page + at, page + kPageSize};
            rest.opening = Opening::Erased;
            ring.units.push_back(rest);
            break;
        }
        // A sound record, records running on from it to the next mark: what most of a ring is.
        const bool mark = at + 1 < kPageSize && b[at] == kMarkByte && b[at + 1] == kMarkByte;
        if (b[at] != kErased && !mark && runs.from(at)) {
            RingUnit record{IntervalUnit::Record, page + at, page + at + kIntervalRecordSize};
            record.word = quint16(b[at] << 8 | b[at + 1]);
            record.kind = b[at + 2];
            record.run = b[at + 3];
            ring.units.push_back(record);
            at += kIntervalRecordSize;
            continue;
        }
        Carried carried;
        const PassedUnit u = passedUnitAt(bytes, at, &runs, &carried);
        int end = u.next;
        if (u.unit == IntervalUnit::BlankRest) end = kPageSize;
        RingUnit unit{u.unit, page + at, page + end};
        if (u.unit == IntervalUnit::Damaged || end <= at) {
            // The grid is lost: a whole header further on in the page still begins a unit.
            const int header = IntervalHeaderBehindAt(bytes, at + 1);
            end = header < 0 ? kPageSize : header;
            unit = {IntervalUnit::Damaged, page + at, page + end};
        }
        readFields(bytes, unit, ring, carried);
        ring.units.push_back(unit);
        at = end;
    }
}

DecodedRing DecodeRing(QByteArrayView image) {
    DecodedRing ring;
    // Room for a ring of records: its pages are decoded without moving the units.
    ring.units.reserve(size_t(kRegionPages) * (kPageSize / kIntervalRecordSize));
    for (qint32 page = kIntervalStart; page <= kIntervalLastPage; page += kPageSize)
        DecodeIntervalPage(image, page, ring);
    return ring;
}

}  // namespace modBinaryDump
