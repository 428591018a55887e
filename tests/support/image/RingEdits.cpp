/*
 * Finds and overwrites fields in a ring held as plain bytes. Positions are passed as ring
 * addresses, and the ring's start is subtracted wherever a byte is touched. Searches decode the
 * whole ring and walk its units, while trailer and header fields are located inside the one page
 * that holds them. The clock edit builds on both: it finds a log's half from its header and sample
 * count, then shifts the later dates in place.
 */
#include "tests/support/image/RingEdits.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/IntervalRingUnits.h"
#include "core/modBinaryDump.h"
#include "tests/support/image/MemoryImageBuilder.h"

namespace testimage {

namespace bd = modBinaryDump;

namespace {

// The ring starts on a page boundary, so an address modulo kPage is also the offset within its
// page.
constexpr qint32 kRing = 0x40000, kPage = 0x100;

qint32 pageOf(qint32 at) {
    return at - at % kPage;
}

quint8 byteAt(const QByteArray& ring, qint32 at) {
    return quint8(ring[at - kRing]);
}

// The ring's units from the one at `from` on, round the ring, until `visit` says stop.
template <class Visit>
void unitsFrom(const QByteArray& ring, qint32 from, Visit visit) {
    const std::vector<bd::RingUnit> units = bd::DecodeRing(ImageOfRing(ring)).units;
    const auto start =
        std::find_if(units.begin(), units.end(), [&](const bd::RingUnit& u) { return u.at == from; });
    if (start == units.end()) return;
    const size_t k = size_t(start - units.begin());
    // Starting at step 1 leaves out the unit at `from` itself: with four units and k = 2 the order
    // is 3, 0, 1. When no unit begins at `from`, nothing is visited.
    for (size_t step = 1; step < units.size(); ++step)
        if (!visit(units[(k + step) % units.size()])) return;
}

}  // namespace

QByteArray ImageOfRing(const QByteArray& ring) {
    MemoryImageBuilder b;
    b.put(kRing, ring);
    return b.image();
}

qint32 TrailerAfter(const QByteArray& ring, qint32 header) {
    qint32 found = -1;
    unitsFrom(ring, header, [&](const bd::RingUnit& u) {
        if (u.unit == bd::IntervalUnit::Trailer) found = u.at;
        return found < 0 && u.unit != bd::IntervalUnit::Header;
    });
    return found;
}

TrailerDates TrailerDatesOf(const QByteArray& ring, qint32 trailer) {
    const QByteArray page = ring.mid(pageOf(trailer) - kRing, kPage);
    bd::TrailerLayout layout;
    TrailerDates d;
    // An unreadable layout gives an empty list and last = -1, so callers looping over `all` change
    // nothing.
    if (!bd::IntervalTrailerLayout(page, trailer % kPage, layout)) return d;
    for (int k = 0; k < layout.blocks; ++k) {
        // Layout offsets count from the page's start: a block at 20h in page 40100h gives the
        // dates 40125h and 4012Dh.
        d.all.push_back(pageOf(trailer) + layout.block(k) + 5);
        d.all.push_back(pageOf(trailer) + layout.block(k) + 13);
    }
    d.last = pageOf(trailer) + layout.last;
    d.all.push_back(d.last);
    return d;
}

qint32 HeaderDateAt(const QByteArray& ring, qint32 header) {
    const QByteArray page = ring.mid(pageOf(header) - kRing, kPage);
    const auto layout = bd::HeaderLayoutAt(page, header % kPage);
    return layout ? pageOf(header) + qint32(layout->date) : -1;
}

quint16 LogNoOf(const QByteArray& ring, qint32 header) {
    return quint16(byteAt(ring, header + 2) << 8 | byteAt(ring, header + 3));
}

quint16 IntervalOf(const QByteArray& ring, qint32 header) {
    const qint32 at = header + bd::kHeaderIntervalOffset;
    return quint16(byteAt(ring, at) << 8 | byteAt(ring, at + 1));
}

QDateTime DateAt(const QByteArray& ring, qint32 at) {
    const double days = bd::BytesToDate(ring, at - kRing);
    // Day 0 is 1899-12-30, so 1.5 is noon on the 31st. Rounding keeps a fraction just short of a
    // second from losing that second.
    return QDateTime(QDate(1899, 12, 30), QTime(0, 0)).addSecs(qint64(std::llround(days * 86400.0)));
}

void SetDate(QByteArray& ring, qint32 at, const QDateTime& t) {
    const QByteArray raw = RawDate::of(t.date().year(), t.date().month(), t.date().day(), t.time().hour(),
                                       t.time().minute(), t.time().second())
                               .bytes();
    // The raw date must be six bytes long too, or everything behind it would shift.
    ring.replace(at - kRing, 6, raw);
}

void SetWord(QByteArray& ring, qint32 at, quint16 word) {
    ring[at - kRing] = char(word >> 8);
    ring[at + 1 - kRing] = char(word & 0xFF);
}

void RetagTrailerTo(QByteArray& ring, qint32 trailer, qint32 header, bool listed) {
    const QByteArray headerPage = ring.mid(pageOf(header) - kRing, kPage);
    const auto h = bd::HeaderLayoutAt(headerPage, header % kPage);
    if (!h || h->gasBlocks == 0) return;
    const quint8 headerTag = quint8(headerPage[h->gasBlock(0)]);
    int slot = bd::GasSlotOfTag(headerTag);
    if (!listed) {
        std::array<bool, 8> has{};
        for (qsizetype k = 0; k < h->gasBlocks; ++k) {
            const int s = bd::GasSlotOfTag(quint8(headerPage[h->gasBlock(k)]));
            if (s >= 0 && s < 8) has[size_t(s)] = true;
        }
        // Looks for a free slot among the first five only: with 0, 1 and 4 listed it is 2.
        slot = int(std::find(has.begin(), has.begin() + 5, false) - has.begin());
    }
    // The header tag's 40h bit picks the base: slot 2 becomes 62h with it, 22h without.
    const quint8 tag = quint8((headerTag & 0x40 ? 0x60 : 0x20) + slot);
    const QByteArray page = ring.mid(pageOf(trailer) - kRing, kPage);
    bd::TrailerLayout layout;
    if (!bd::IntervalTrailerLayout(page, trailer % kPage, layout)) return;
    for (int k = 0; k < layout.blocks; ++k) ring[pageOf(trailer) + layout.block(k) - kRing] = char(tag);
}

qint64 SamplesBetween(const QByteArray& ring, qint32 header, qint32 to) {
    std::array<qint64, 16> perGas{};
    unitsFrom(ring, header, [&](const bd::RingUnit& u) {
        if (u.at == to) return false;
        // Only a record lies whole before the ring's end: another unit may be the page's last bytes.
        if (u.unit != bd::IntervalUnit::Record) return true;
        const quint8 b2 = byteAt(ring, u.at + 2);
        // The low four bits choose the gas and the next byte is its run length: 84h, 12h adds 18
        // to entry 4. Gases are summed apart because their runs cover the same samples.
        if (b2 & 0x80) perGas[b2 & 0x0F] += byteAt(ring, u.at + 3);
        return true;
    });
    return *std::max_element(perGas.begin(), perGas.end());
}

namespace {

// The date at the half of the log's samples by its own clock.
QDateTime halfOf(const QByteArray& ring, qint32 header) {
    const qint32 trailer = TrailerAfter(ring, header);
    const qint64 samples = trailer < 0 ? 0 : SamplesBetween(ring, header, trailer);
    // Halves before multiplying: 75 samples at 10 s give 37 * 10 = 370 s. Without a trailer this
    // is the header's date.
    return DateAt(ring, HeaderDateAt(ring, header)).addSecs(samples / 2 * IntervalOf(ring, header));
}

bool isDate(const QDateTime& t) {
    return t.date().year() >= 2000;
}

}  // namespace

void SetClockWhileLogging(QByteArray& ring, const std::vector<qint32>& logs, size_t k, qint64 by) {
    const QDateTime set = halfOf(ring, logs[k]);
    for (size_t j = k; j < logs.size(); ++j) {
        // Log k began by the old clock, so its header keeps its date.
        if (j > k)
            SetDate(ring, HeaderDateAt(ring, logs[j]), DateAt(ring, HeaderDateAt(ring, logs[j])).addSecs(by));
        const qint32 trailer = TrailerAfter(ring, logs[j]);
        if (trailer < 0) continue;
        const TrailerDates d = TrailerDatesOf(ring, trailer);
        for (qint32 at : d.all) {
            const QDateTime t = DateAt(ring, at);
            // With `set` at 09:08:20, log k's maximum at 09:05 stays and its minimum at 09:12
            // moves.
            if (isDate(t) && (j > k || at == d.last || t > set)) SetDate(ring, at, t.addSecs(by));
        }
    }
}

qint64 ClockResetBy(const QByteArray& ring, qint32 header) {
    // A half at 2000-01-02 00:00:00 gives -86400.
    return halfOf(ring, header).secsTo(QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
}

}  // namespace testimage
