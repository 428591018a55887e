#include "core/IntervalRingReadAgain.h"

#include <algorithm>
#include <utility>

#include "core/IntervalRing.h"
#include "core/IntervalSeamWitnesses.h"

namespace modBinaryDump {

namespace {

bool decides(IntervalUnit u) {
    switch (u) {
        case IntervalUnit::Header:
        case IntervalUnit::Trailer:
        case IntervalUnit::DamagedHeader:
        case IntervalUnit::DamagedTrailer:
        case IntervalUnit::DamagedRecord:
        case IntervalUnit::Damaged:
            return true;
        default:
            return false;
    }
}

class Blocks {
public:
    void add(qint32 address) {
        if (address >= kIntervalStart && address < kIntervalStart + kIntervalBytes)
            m_blocks.push_back(int(address / kBlockSize));
    }
    std::vector<int> take() {
        std::sort(m_blocks.begin(), m_blocks.end());
        m_blocks.erase(std::unique(m_blocks.begin(), m_blocks.end()), m_blocks.end());
        return std::move(m_blocks);
    }

private:
    static constexpr qint32 kIntervalBytes = kIntervalLastPage + kPageSize - kIntervalStart;
    std::vector<int> m_blocks;
};

// The stops a ring written round shows between each header and the next: where its seam may lie.
void addStops(const DecodedRing& ring, Blocks& blocks) {
    const std::vector<RingHeader> headers = RingHeaders(ring);
    for (size_t k = 0; k < headers.size(); ++k) {
        const size_t next = headers[(k + 1) % headers.size()].unit;
        for (const Stop& stop : StretchOf(ring, headers[k].unit, next, headers[k].stamp.gases).stops) {
            blocks.add(stop.at);
            blocks.add(stop.at - 1);  // the unit the writing stopped after
        }
    }
}

qint32 pageOf(qint32 address) {
    return address - address % kPageSize;
}

// The page the instrument erases and begins when the next unit does not fit at `writePoint`.
qint32 begunPageOf(qint32 writePoint) {
    return writePoint % kPageSize == 0 ? writePoint : NextRingPage(pageOf(writePoint));
}

// The units of the decode that lie in `page` (the decode holds them in address order).
std::pair<size_t, size_t> unitsOfPage(const DecodedRing& ring, qint32 page) {
    const auto& units = ring.units;
    const auto first = std::lower_bound(units.begin(), units.end(), page,
                                        [](const RingUnit& u, qint32 at) { return u.at < at; });
    const auto last = std::lower_bound(first, units.end(), page + kPageSize,
                                       [](const RingUnit& u, qint32 at) { return u.at < at; });
    return {size_t(first - units.begin()), size_t(last - units.begin())};
}

// The write point in `page`, the last page the newest wrote on: its erased rest, or the next page
// where it is full. -1 where the page's last unit closes a log or is none the instrument writes.
qint32 writePointIn(const DecodedRing& ring, qint32 page) {
    const auto [first, last] = unitsOfPage(ring, page);
    if (first == last) return -1;
    qint32 rest = -1;
    size_t lastUnit = last;
    if (ring.units[last - 1].unit == IntervalUnit::BlankRest) {
        rest = ring.units[last - 1].at;
        lastUnit = last - 1;
    }
    if (lastUnit == first) return -1;  // a blank page: no log wrote on it
    switch (ring.units[lastUnit - 1].unit) {
        case IntervalUnit::Record:
        case IntervalUnit::SectionMark:
        case IntervalUnit::Header:
            break;
        default:
            return -1;  // closed by its trailer, or damage: nothing is open to write on
    }
    return rest >= 0 ? rest : NextRingPage(page);
}

}  // namespace

qint32 IntervalWritePoint(QByteArrayView image, const DecodedRing& ring, const RingRange& range) {
    if (range.start < 0 || range.mode == 0) return -1;
    if (range.newest >= 0) {
        // A ring with no blank page: the newest is open where its seam tells that it stopped without its
        // trailer (it ends in the page before the overwritten tail), or where it runs without one right
        // up to the oldest header at a page start (nothing of an overwritten log left between them).
        if (range.newestEnd == NewestEnd::Stopped && range.tail >= 0)
            return writePointIn(ring, PreviousRingPage(pageOf(range.tail)));
        if (range.newestEnd != NewestEnd::Trailer || range.start % kPageSize != 0) return -1;
        const auto& units = ring.units;
        const size_t n = units.size();
        size_t k = size_t(std::lower_bound(units.begin(), units.end(), range.newest,
                                           [](const RingUnit& u, qint32 at) { return u.at < at; }) -
                          units.begin());
        for (size_t step = 1; step < n; ++step) {
            const RingUnit& u = units[(k + step) % n];
            if (u.at == range.start) return writePointIn(ring, PreviousRingPage(range.start));
            if (u.unit != IntervalUnit::Record && u.unit != IntervalUnit::SectionMark &&
                u.unit != IntervalUnit::BlankRest)
                return -1;  // its trailer, or what the instrument does not write
        }
        return -1;
    }
    // A ring with a blank gap is written up to the gap: the page before its one blank stretch.
    qint32 newestPage = -1;
    for (qint32 page = kIntervalStart; page <= kIntervalLastPage; page += kPageSize) {
        const qint32 before = PreviousRingPage(page);
        if (!IsBlankPage(image, page) || IsBlankPage(image, before)) continue;
        if (newestPage >= 0) return -1;  // two gaps: where the writing stopped cannot be told
        newestPage = before;
    }
    return newestPage < 0 ? -1 : writePointIn(ring, newestPage);
}

std::vector<int> IntervalBlocksToReadAgain(QByteArrayView image, const DecodedRing& ring,
                                           const RingRange& range) {
    Blocks blocks;
    if (range.start < 0 || range.mode == 0) return {};
    const std::vector<RingUnit>& units = ring.units;
    for (size_t k = 0; k < units.size(); ++k) {
        const RingUnit& u = units[k];
        if (!decides(u.unit)) continue;
        blocks.add(u.at);
        if (u.unit != IntervalUnit::Header && u.unit != IntervalUnit::DamagedHeader) continue;
        // Where the log before it ends, its power lost or not: its last unit, round the ring.
        for (size_t step = 1; step < units.size(); ++step) {
            const RingUnit& before = units[(k + units.size() - step) % units.size()];
            if (before.unit == IntervalUnit::BlankRest) continue;
            blocks.add(before.at);
            break;
        }
    }
    if (range.mode == 3 && range.newest >= 0) {
        addStops(ring, blocks);
        blocks.add(range.newest);
        blocks.add(range.tail);
        for (qint32 at : range.disputed) blocks.add(at);
        // A newest log without its trailer may end on any page up to the oldest header: where, rests
        // on what each of them holds.
        if (range.newestEnd != NewestEnd::Trailer)
            for (qint32 page = range.newest - range.newest % kPageSize;
                 page != range.start - range.start % kPageSize; page = NextRingPage(page))
                blocks.add(page);
    }
    // Where the open newest writes on between the reads: its page and the page it would begin.
    if (const qint32 at = IntervalWritePoint(image, ring, range); at >= 0) {
        blocks.add(at);
        blocks.add(begunPageOf(at));
    }
    return blocks.take();
}

namespace {

// The gases of the log the instrument writes at `writePoint`: its header's, the last sound one before
// it round the ring (every gas where none is found).
unsigned newestGases(const DecodedRing& ring, qint32 writePoint) {
    const auto& units = ring.units;
    const size_t n = units.size();
    const size_t from = size_t(std::lower_bound(units.begin(), units.end(), writePoint,
                                                [](const RingUnit& u, qint32 at) { return u.at < at; }) -
                               units.begin());
    for (size_t step = 1; step <= n; ++step) {
        const RingUnit& u = units[(from + n - step) % n];
        if (u.unit == IntervalUnit::Header && ring.header(u).sound) return ring.header(u).gases;
    }
    return 0x1F;
}

// The units of `later`'s page from offset `from` on are what the open newest log writes: its records
// (samples of its gases, events), a data section's mark, its trailer (nothing after it), on the grid
// from `from`, up to the erased rest or the page's end. `firstSize`: the size of the first of them.
bool newestWrites(QByteArrayView later, qint32 page, qint32 from, unsigned gases, qint32* firstSize) {
    DecodedRing decoded;
    DecodeIntervalPage(later, page, decoded);
    bool first = true, closed = false;
    for (const RingUnit& u : decoded.units) {
        if (u.at < page + from) continue;
        if (first) {
            if (u.at != page + from || u.unit == IntervalUnit::BlankRest) return false;
            if (firstSize) *firstSize = u.size();
            first = false;
        }
        if (u.unit == IntervalUnit::BlankRest) return true;
        if (closed) return false;
        switch (u.unit) {
            case IntervalUnit::Record:
                if (u.isSample() ? u.slot() > 4 || !(gases >> u.slot() & 1u) : u.slot() > 4 && u.slot() != 15)
                    return false;
                break;
            case IntervalUnit::SectionMark:
                break;
            case IntervalUnit::Trailer: {
                const RingTrailerFields& t = decoded.trailer(u);
                if (!t.laidOut || t.badDate || GasesOfTrailer(t, gases) != TrailerGases::Within) return false;
                closed = true;
                break;
            }
            default:
                return false;  // a header, or what the instrument never writes
        }
    }
    return !first;
}

// The erased room left at the end of `page`: where the next unit must fit.
qint32 roomAtEnd(QByteArrayView image, qint32 page) {
    DecodedRing decoded;
    DecodeIntervalPage(image, page, decoded);
    if (decoded.units.empty() || decoded.units.back().unit != IntervalUnit::BlankRest) return 0;
    return page + kPageSize - decoded.units.back().at;
}

bool holdsHeader(const DecodedRing& ring, qint32 page) {
    const auto [first, last] = unitsOfPage(ring, page);
    for (size_t k = first; k < last; ++k)
        if (ring.units[k].unit == IntervalUnit::Header || ring.units[k].unit == IntervalUnit::DamagedHeader)
            return true;
    return false;
}

}  // namespace

SecondReadOfRing CompareSecondReads(QByteArrayView image, const DecodedRing& ring, const RingRange& range,
                                    const std::vector<int>& blocks, const std::vector<QByteArray>& second) {
    SecondReadOfRing out;
    std::vector<int> differing;
    QByteArray later;
    for (size_t i = 0; i < blocks.size(); ++i) {
        const qint32 address = qint32(blocks[i]) * kBlockSize;
        if (i >= second.size() || second[i].size() != kBlockSize || address + kBlockSize > image.size()) {
            out.changed.push_back(blocks[i]);
            continue;
        }
        if (image.sliced(address, kBlockSize) == QByteArrayView(second[i])) continue;
        if (later.isEmpty()) later = image.toByteArray();
        later.replace(address, kBlockSize, second[i]);
        differing.push_back(blocks[i]);
    }
    if (differing.empty()) return out;
    const qint32 at = IntervalWritePoint(image, ring, range);
    const qint32 restPage = at >= 0 && at % kPageSize != 0 ? pageOf(at) : -1;
    const qint32 begun = at >= 0 ? begunPageOf(at) : -1;
    const unsigned gases = at >= 0 ? newestGases(ring, at) : 0;
    const auto grownPage = [&](qint32 page) {
        if (page == restPage) {
            // Its page's units as they were up to the write point, the newest's own after it.
            return image.sliced(page, at - page) == QByteArrayView(later).sliced(page, at - page) &&
                   newestWrites(later, page, at - page, gases, nullptr);
        }
        if (page != begun) return false;
        // Erased, and begun from its start only where the next unit no longer fitted the page before.
        if (IsBlankPage(later, page)) return true;
        qint32 firstSize = 0;
        if (!newestWrites(later, page, 0, gases, &firstSize)) return false;
        return restPage < 0 || roomAtEnd(later, restPage) < firstSize;
    };
    for (int block : differing) {
        bool grown = true;
        for (qint32 page = block * kBlockSize; page < (block + 1) * kBlockSize && grown; page += kPageSize)
            grown = image.sliced(page, kPageSize) == QByteArrayView(later).sliced(page, kPageSize) ||
                    grownPage(page);
        (grown ? out.grown : out.changed).push_back(block);
    }
    if (!out.changed.empty()) {
        // One difference the instrument's writing cannot explain: the line's, and the reads prove nothing.
        out.changed.insert(out.changed.end(), out.grown.begin(), out.grown.end());
        std::sort(out.changed.begin(), out.changed.end());
        out.grown.clear();
        return out;
    }
    out.firstHoldsMore = begun >= 0 && !IsBlankPage(image, begun) &&
                         image.sliced(begun, kPageSize) != QByteArrayView(later).sliced(begun, kPageSize) &&
                         holdsHeader(ring, begun);
    out.laterRing = DecodeRing(later);
    out.later = std::move(later);
    return out;
}

}  // namespace modBinaryDump
