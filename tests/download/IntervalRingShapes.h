#pragma once
// Interval rings of each shape the walk must read alike, written as the instrument writes them: a
// linear ring whose one log uses every page but the last, logs whose trailers carry a summary block per
// listed gas, and a ring wrapped past its end whose oldest log's header stands behind the records of
// the log it wrote over. The rest of the memory holds every other log kind.

#include <QByteArray>

#include <vector>

#include "tests/download/EveryKindImage.h"

namespace ringshapes {

using namespace testimage;

constexpr qint32 kRing = 0x40000, kPage = 0x100;

// A log whose trailer holds one summary block per listed gas (tags 20h-23h, or 60h-63h for a
// bar-hole measurement), dated as the instrument dates it and numbered n.
inline IntervalLog summarisedLog(int n, int samples, bool barHole = false) {
    IntervalLog log = everykind::intervalLog(n, samples);
    if (barHole) log.header = LogHeader::withFourGases(0x42);
    log.header.logNo = quint16(n);
    log.header.serialNo = "SN-E2E";
    log.header.interval = 10;
    log.header.date = RawDate::of(2024, 1 + n / 28 % 12, 1 + n % 28, n % 24, 0, 0);
    IntervalTrailer trailer;
    for (int g = 0; g < 4; ++g) {
        TrailerGas t;
        t.tag = quint8((barHole ? 0x60 : 0x20) + g);
        t.avr = quint16(100 + g);
        t.max = quint16(106 + g);
        t.min = quint16(100 + g);
        trailer.gases.push_back(t);
    }
    log.trailer = trailer;
    log.dateTrailerAsWritten();
    return log;
}

// The usual memory with its interval ring emptied.
inline MemoryImageBuilder withBlankRing() {
    MemoryImageBuilder b;
    b.image() = everykind::image(2);
    b.fill(kRing, 0x10000, 0xFF);
    return b;
}

// One log from 40000h that uses every page but the last: its trailer in page 4FE00h, page 4FF00h blank.
inline QByteArray nearlyFullLinearRing(IntervalPlacement* placed = nullptr) {
    MemoryImageBuilder b = withBlankRing();
    for (int records = 16100;; ++records) {
        MemoryImageBuilder scratch;
        const IntervalLog log = summarisedLog(0, records);
        const IntervalPlacement p = scratch.placeIntervalLog(log, kRing);
        if (p.trailer - p.trailer % kPage != 0x4FE00 || p.next > 0x4FF00) continue;
        b.placeIntervalLog(log, kRing);
        if (placed) *placed = p;
        return b.image();
    }
}

// Three logs from 40000h, each trailer with a summary block per listed gas, the second a bar-hole
// measurement.
inline QByteArray summarisedRing(std::vector<IntervalPlacement>* placed = nullptr) {
    MemoryImageBuilder b = withBlankRing();
    std::vector<IntervalLog> logs;
    for (int n = 0; n < 3; ++n) logs.push_back(summarisedLog(n, 60, n == 1));
    const std::vector<IntervalPlacement> at = b.placeIntervalLogs(logs);
    if (placed) *placed = at;
    return b.image();
}

// A ring written past its end, a blank gap after its newest log: records of an overwritten log from
// 4FD00h, log A's header at 4FD40h behind them, log B from 40000h.
struct WrappedRing {
    QByteArray image;
    qint32 tail = 0x4FD00, a = 0x4FD40, b = kRing;
};
inline WrappedRing wrappedBehindTail() {
    WrappedRing r;
    MemoryImageBuilder b = withBlankRing();
    for (qint32 at = r.tail; at < r.a; at += 4) b.put(at, QByteArray::fromHex("00658001"));
    IntervalLog a = summarisedLog(5, 60);
    a.startOnNewPage = false;
    const IntervalPlacement placedA = b.placeIntervalLog(a, r.a);
    if (placedA.header != r.a || placedA.next <= r.a) return {};
    b.placeIntervalLog(summarisedLog(6, 120), r.b);
    r.image = b.image();
    return r;
}

}  // namespace ringshapes
