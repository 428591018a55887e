#include "core/IntervalRingSamples.h"

#include <QByteArray>

#include <algorithm>
#include <array>
#include <limits>

namespace modBinaryDump {

namespace {

constexpr int kSlots = 6;  // gas slots a tag can name

bool isMarker(quint16 word) {
    return RawSpecialCode(word) != 0;
}

// The samples of one gas up to the trailer: how many, and the least and greatest reading among them.
struct GasSamples {
    qint64 count = 0;
    int least = std::numeric_limits<int>::max();
    int greatest = -1;
};

}  // namespace

bool SamplesAgreeWithTrailer(QByteArrayView image, const std::vector<RingUnit>& units, size_t header,
                             size_t trailer, unsigned listed) {
    const size_t n = units.size();
    if (n == 0 || header >= n || trailer >= n) return false;
    std::array<GasSamples, kSlots> gas{};
    for (size_t k = (header + 1) % n; k != trailer; k = (k + 1) % n) {
        const RingUnit& u = units[k];
        if (u.unit != IntervalUnit::Record) continue;
        const quint8 b2 = DumpByte(image, u.at + 2);
        if (!(b2 & 0x80)) continue;  // an event
        const int slot = b2 & 0x0F;
        if (slot >= kSlots || !(listed & (1u << slot))) return false;
        GasSamples& g = gas[size_t(slot)];
        const quint8 run = DumpByte(image, u.at + 3);
        g.count += run;
        const quint16 word = quint16(DumpByte(image, u.at) << 8 | DumpByte(image, u.at + 1));
        if (run == 0 || isMarker(word)) continue;
        g.least = std::min(g.least, int(word));
        g.greatest = std::max(g.greatest, int(word));
    }
    qint64 fewest = std::numeric_limits<qint64>::max(), most = 0;
    for (int slot = 0; slot < kSlots; ++slot) {
        if (!(listed & (1u << slot))) continue;
        fewest = std::min(fewest, gas[size_t(slot)].count);
        most = std::max(most, gas[size_t(slot)].count);
    }
    if (listed && most - fewest > 1) return false;

    const RingUnit& t = units[trailer];
    const qint32 pageStart = t.at - t.at % kPageSize;
    const QByteArray page = ReadDumpBytes(image, pageStart, kPageSize);
    TrailerLayout layout;
    if (!IntervalTrailerLayout(page, t.at - pageStart, layout)) return true;  // nothing to bound by
    int slot = 0;  // a block whose tag names no gas is the previous block's gas, the first's gas 0
    for (int k = 0; k < layout.blocks; ++k) {
        const quint8 tag = quint8(page[layout.block(k)]);
        if (IsIntervalTrailerTag(tag)) slot = tag & 0x0F;
        if (slot >= kSlots) continue;
        const GasSamples& g = gas[size_t(slot)];
        const quint16 max = WordAt(page, layout.block(k) + 3), min = WordAt(page, layout.block(k) + 11);
        if (!isMarker(max) && g.greatest > int(max)) return false;
        if (!isMarker(min) && g.least < int(min)) return false;
    }
    return true;
}

}  // namespace modBinaryDump
