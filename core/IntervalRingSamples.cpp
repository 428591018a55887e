#include "core/IntervalRingSamples.h"

#include <algorithm>
#include <array>
#include <limits>

namespace modBinaryDump {

namespace {

constexpr int kSlots = 6;  // gas slots a tag can name

bool isMarker(quint16 word) {
    return RawSpecialCode(word) != 0;
}

// One sample record: its gas slot, run and value word.
struct SampleRecord {
    int slot = -1;
    qint64 run = 0;
    quint16 word = 0;
    bool reading() const { return run > 0 && !isMarker(word); }
};

// Each sample record among the units after `header` up to `trailer`, in order, to `f`; events and
// other units are passed over.
template <class F>
void forEachSample(const std::vector<RingUnit>& units, size_t header, size_t trailer, F f) {
    const size_t n = units.size();
    for (size_t k = (header + 1) % n; k != trailer; k = (k + 1) % n) {
        const RingUnit& u = units[k];
        if (u.isSample()) f(SampleRecord{u.slot(), u.run, u.word});
    }
}

// The samples of each gas up to the trailer: how many, and the least and greatest reading among them.
struct GasSamples {
    qint64 count = 0;
    int least = std::numeric_limits<int>::max();
    int greatest = -1;
};
struct Tally {
    std::array<GasSamples, kSlots> gas{};
    bool unlisted = false;  // a sample of a gas the header does not list
    bool noRun = false;     // a sample record of a run of 0
};

Tally tallyOf(const std::vector<RingUnit>& units, size_t header, size_t trailer, unsigned listed) {
    Tally t;
    forEachSample(units, header, trailer, [&](const SampleRecord& r) {
        if (r.slot >= kSlots || !(listed & (1u << r.slot))) {
            t.unlisted = true;
            return;
        }
        GasSamples& g = t.gas[size_t(r.slot)];
        g.count += r.run;
        t.noRun = t.noRun || r.run == 0;
        if (!r.reading()) return;
        g.least = std::min(g.least, int(r.word));
        g.greatest = std::max(g.greatest, int(r.word));
    });
    return t;
}

// What a trailer bounds: per gas its summary's maximum and minimum (a marker word bounds nothing).
struct Summary {
    std::array<int, kSlots> max, min;
    Summary() {
        max.fill(std::numeric_limits<int>::max());
        min.fill(-1);
    }
    bool covers(int slot, int reading) const {
        return reading <= max[size_t(slot)] && reading >= min[size_t(slot)];
    }
};

Summary summaryOf(const RingTrailerFields& trailer) {
    Summary s;
    if (!trailer.laidOut) return s;  // nothing to bound by
    int slot = 0;  // a block whose tag names no gas is the previous block's gas, the first's gas 0
    for (const RingTrailerBlock& b : trailer.blocks) {
        if (IsIntervalTrailerTag(b.tag)) slot = b.tag & 0x0F;
        if (slot >= kSlots) continue;
        if (!isMarker(b.max)) s.max[size_t(slot)] = std::min(s.max[size_t(slot)], int(b.max));
        if (!isMarker(b.min)) s.min[size_t(slot)] = std::max(s.min[size_t(slot)], int(b.min));
    }
    return s;
}

// The count rule over a log's tally: the fewest and the most samples of any listed gas lie more than
// one apart.
bool countsApart(const Tally& t, unsigned listed) {
    qint64 fewest = std::numeric_limits<qint64>::max(), most = 0;
    for (int slot = 0; slot < kSlots; ++slot) {
        if (!(listed & (1u << slot))) continue;
        fewest = std::min(fewest, t.gas[size_t(slot)].count);
        most = std::max(most, t.gas[size_t(slot)].count);
    }
    return listed && most - fewest > 1;
}

}  // namespace

bool SamplesAgreeWithTrailer(const DecodedRing& ring, size_t header, size_t trailer, unsigned listed) {
    const std::vector<RingUnit>& units = ring.units;
    const size_t n = units.size();
    if (n == 0 || header >= n || trailer >= n) return false;
    const Tally t = tallyOf(units, header, trailer, listed);
    if (t.unlisted || countsApart(t, listed)) return false;
    const Summary s = summaryOf(ring.trailer(units[trailer]));
    for (int slot = 0; slot < kSlots; ++slot) {
        const GasSamples& g = t.gas[size_t(slot)];
        if (g.greatest >= 0 && (!s.covers(slot, g.greatest) || !s.covers(slot, g.least))) return false;
    }
    return true;
}

bool SampleCountsApart(const DecodedRing& ring, size_t header, size_t end, unsigned listed) {
    const std::vector<RingUnit>& units = ring.units;
    const size_t n = units.size();
    if (n == 0 || header >= n || end >= n) return false;
    const Tally t = tallyOf(units, header, end, listed);
    return !t.unlisted && !t.noRun && countsApart(t, listed);
}

}  // namespace modBinaryDump
