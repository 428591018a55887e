#include "core/IntervalRingReadAgain.h"

#include <algorithm>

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

}  // namespace

std::vector<int> IntervalBlocksToReadAgain(QByteArrayView image, const DecodedRing& ring) {
    const RingRange range = FindIntervalTrendRange(image, ring);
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
    return blocks.take();
}

std::vector<int> IntervalBlocksToReadAgain(QByteArrayView image) {
    return IntervalBlocksToReadAgain(image, DecodeRing(image));
}

SecondRead CompareSecondRead(QByteArrayView image, int block, QByteArrayView second) {
    const qint32 address = qint32(block) * kBlockSize;
    if (second.size() != kBlockSize || address + kBlockSize > image.size()) return SecondRead::Differs;
    const QByteArrayView first = image.sliced(address, kBlockSize);
    if (first == second) return SecondRead::Equal;
    for (qint32 page = 0; page < kBlockSize; page += kPageSize) {
        qint32 from = page;
        while (from < page + kPageSize && first[from] == second[from]) ++from;
        if (from == page + kPageSize) continue;
        // The instrument writes only into erased bytes, unit after unit: growth begins where the first
        // read's erased rest begins, and the first read holds FFh from there to the page's end.
        for (qint32 i = from; i < page + kPageSize; ++i)
            if (quint8(first[i]) != kErased) return SecondRead::Differs;
        DecodedRing decoded;
        DecodeIntervalPage(image, address + page, decoded);
        const bool restBegins = std::any_of(
            decoded.units.begin(), decoded.units.end(),
            [&](const RingUnit& u) { return u.unit == IntervalUnit::BlankRest && u.at == address + from; });
        if (!restBegins) return SecondRead::Differs;
    }
    return SecondRead::Grown;
}

}  // namespace modBinaryDump
