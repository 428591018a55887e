#pragma once
// Test support: interval rings of every shape in which a log in the middle lost its power while
// logging (no trailer, the next log's header written right after its last sample) and the next log was
// begun with the clock the instrument came back with: reset to 2000-01-01 after a flat battery, set
// back years, days or a minute before that log's last sample, or at it and after it. The log numbers
// count on from the one to the next, the one header right after the other: the ring tells where the log
// ended, whatever the clock says. With each of the witnesses of that end changed on the line (the next
// header's mark, its log number), the change is the ring's to name.

#include <functional>
#include <vector>

#include "tests/support/image/IntervalRingWriter.h"
#include "tests/support/image/RingEdits.h"

namespace testimage::powerlost {

struct Clock {
    const char* name;
    RingWriterOptions::PowerLost set;
    bool back;  // the next log dated before the lost log's last sample
};

inline const std::vector<Clock>& clocks() {
    static const std::vector<Clock> all{
        {"the clock reset to 2000-01-01", {0, true}, true},
        {"the clock set back 3 years", {-1096 * 86400, false}, true},
        {"the clock set back 3 days", {-3 * 86400, false}, true},
        {"the clock set back 1 minute", {-60, false}, true},
        {"the next log begun at its last sample", {0, false}, false},
        {"the next log begun an hour after", {3600, false}, false},
    };
    return all;
}

struct Shape {
    const char* name;
    std::function<Ring(IntervalRingWriter&)> make;
    bool full = false;        // written round: no blank page
    bool newestOpen = false;  // the newest still logging (the log before it without trailer too)
    // No stop shows where the newest ends: the numbers alone place the seam (and where they leave the
    // newest's end untold, it is kept whatever the lost log's).
    bool seamByNumbers = false;
    bool newestKept = false;
};

inline const std::vector<Shape>& shapes() {
    using Stop = FullRingWish::Stop;
    static const std::vector<Shape> all{
        {.name = "a linear ring", .make = [](IntervalRingWriter& w) { return w.linear(); }},
        {.name = "a linear ring, the newest still logging",
         .make = [](IntervalRingWriter& w) { return w.linearFilled(200); },
         .newestOpen = true},
        {.name = "a ring with a blank gap",
         .make = [](IntervalRingWriter& w) { return w.gapped(0x4B100, 6); }},
        {.name = "a wrapped ring", .make = [](IntervalRingWriter& w) { return w.wrapped(); }},
        {.name = "a full ring, nothing written over",
         .make = [](IntervalRingWriter& w) { return w.linearFilled(256); },
         .full = true,
         .seamByNumbers = true},
        {.name = "a ring written round, the newest closed",
         .make = [](IntervalRingWriter& w) { return w.full({.minGapPages = 1}); },
         .full = true},
        {.name = "a ring written round, the newest open",
         .make =
             [](IntervalRingWriter& w) {
                 return w.full({.minGapPages = 1, .newestStop = Stop::WithRoom, .tailGasListed = true});
             },
         .full = true},
        {.name = "a ring written round, the newest stopped at its page's last byte",
         .make =
             [](IntervalRingWriter& w) {
                 return w.full({.oldestPage = std::pair{0x4B100, 0x4B100},
                                .oldestAtPageStart = true,
                                .newestStop = Stop::NoRoom});
             },
         .full = true,
         .seamByNumbers = true,
         .newestKept = true},
    };
    return all;
}

// The ring of a shape whose log `seed` draws lost its power as the clock says.
inline Ring ringOf(const Shape& shape, const Clock& clock, quint32 seed) {
    RingWriterOptions options;
    options.powerLost = clock.set;
    options.newestWithoutTrailer = shape.newestOpen;
    IntervalRingWriter writer(seed, options);
    return shape.make(writer);
}

// Each shape with each clock: a ring of each, from the seed `seed` on.
inline void forEachRing(quint32 seed,
                        const std::function<void(const Shape&, const Clock&, const Ring&)>& check) {
    for (const Shape& shape : shapes())
        for (const Clock& clock : clocks()) check(shape, clock, ringOf(shape, clock, seed++));
}

// The header of the log after the one that lost its power, or -1.
inline qint32 nextHeader(const Ring& r) {
    for (size_t k = 0; k + 1 < r.logs.size(); ++k)
        if (r.logs[k].header == r.powerLost) return r.logs[k + 1].header;
    return -1;
}

// How the next header's witness of the lost log's end is changed on the line.
enum class Witness { Sound, Mark, LogNumber };
inline const char* witnessName(Witness w) {
    switch (w) {
        case Witness::Sound:
            return "sound";
        case Witness::Mark:
            return "the next header's mark EE EF";
        default:
            return "the next header's log number, its high byte changed";
    }
}

// The ring's bytes with the witness changed (ring addresses from 40000h).
inline QByteArray changed(const Ring& r, Witness w) {
    QByteArray bytes = r.bytes;
    const qint32 next = nextHeader(r);
    if (w == Witness::Mark) bytes[next - 0x40000 + 1] = char(0xEF);
    if (w == Witness::LogNumber) SetWord(bytes, next + 2, quint16(LogNoOf(bytes, next) + 0x100));
    return bytes;
}

}  // namespace testimage::powerlost
