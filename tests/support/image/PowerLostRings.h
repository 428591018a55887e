#pragma once
// Test support: interval rings of every shape in which a log lost its power while logging (no trailer,
// the next log's header written right after its last sample) and the next log was begun with the clock
// the instrument came back with: reset to 2000-01-01 after a flat battery, set back years, days or a
// minute before that log's last sample, or at it and after it. The log is the oldest, one in the
// middle, the one before the newest (in a ring written round: the two beside its seam), or two in a
// row. The log numbers count on from the one to the next, the one header right after the other: the
// ring tells where the log ended, whatever the clock says. With each of the witnesses of that end
// changed on the line (the next header's mark, its log number), the change is the ring's to name.

#include <functional>
#include <optional>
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

using At = RingWriterOptions::PowerLost::At;
struct Place {
    const char* name;
    At at;
};

inline const std::vector<Place>& places() {
    static const std::vector<Place> all{
        {"the oldest log lost its power", At::Start},
        {"a middle log lost its power", At::Middle},
        {"the log before the newest lost its power", At::End},
        {"two logs in a row lost their power", At::TwoInARow},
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
    bool overwritten = false;  // written round over older logs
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
        {.name = "a full ring, nothing written over, the newest open up to its last page",
         .make = [](IntervalRingWriter& w) { return w.linearFilled(256); },
         .full = true,
         .newestOpen = true,
         .seamByNumbers = true,
         .newestKept = true},
        {.name = "a ring written round, the newest closed",
         .make = [](IntervalRingWriter& w) { return w.full({.minGapPages = 1}); },
         .full = true,
         .overwritten = true},
        {.name = "a ring written round, the newest open",
         .make =
             [](IntervalRingWriter& w) {
                 return w.full({.minGapPages = 1, .newestStop = Stop::WithRoom, .tailGasListed = true});
             },
         .full = true,
         .overwritten = true},
        {.name = "a ring written round, the newest stopped at its page's last byte",
         .make =
             [](IntervalRingWriter& w) {
                 return w.full({.oldestPage = std::pair{0x4B100, 0x4B100},
                                .oldestAtPageStart = true,
                                .newestStop = Stop::NoRoom});
             },
         .full = true,
         .seamByNumbers = true,
         .newestKept = true,
         .overwritten = true},
    };
    return all;
}

// The ring of a shape whose log at the place lost its power as the clock says, drawn from `seed`.
inline Ring ringOf(const Shape& shape, const Place& place, const Clock& clock, quint32 seed) {
    RingWriterOptions options;
    options.powerLost = clock.set;
    options.powerLost->at = place.at;
    options.newestWithoutTrailer = shape.newestOpen;
    IntervalRingWriter writer(seed, options);
    return shape.make(writer);
}

// Each shape with each place and each clock: a ring of each, from the seed `seed` on.
inline void forEachRing(
    quint32 seed, const std::function<void(const Shape&, const Place&, const Clock&, const Ring&)>& check) {
    for (const Shape& shape : shapes())
        for (const Place& place : places())
            for (const Clock& clock : clocks())
                check(shape, place, clock, ringOf(shape, place, clock, seed++));
}

// The header of the log after the (first) one that lost its power, or -1.
inline qint32 nextHeader(const Ring& r) {
    for (size_t k = 0; k + 1 < r.logs.size(); ++k)
        if (r.logs[k].header == r.powerLost) return r.logs[k + 1].header;
    return -1;
}

// Whether a lost log beside the seam of a ring whose numbers alone place it could be the newest, one
// changed byte of a number beside the seam granted: its next header begins a page (no room for it
// after the lost log's last sample) and the oldest log was begun after the newest's last sample, the
// clock set back so far that the dates side with such a byte. Read twice alike, it is stored as written.
inline bool couldBeTheNewest(const Shape& shape, const Place& place, const Ring& r) {
    if (!shape.seamByNumbers || (place.at != At::Start && place.at != At::End)) return false;
    const StoredInterval& newest = r.logs.back();
    const qint64 lastSample = newest.start + qint64(std::max(newest.records(), 1) - 1) * newest.interval;
    return nextHeader(r) % 0x100 == 0 && r.logs.front().start > lastSample;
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

namespace testimage::powerlost {

// A one-byte change of a log number beside the seam of a ring written round, so that the numbers count
// on across the seam and break a log further on: the oldest's number read as the one after the
// newest's, or the newest's as the one before the oldest's. None where that takes more than one byte.
enum class SeamMove { OldestCountsOn, NewestCountsInto };
inline const char* seamMoveName(SeamMove m) {
    return m == SeamMove::OldestCountsOn ? "the oldest's number read as the one after the newest's"
                                         : "the newest's number read as the one before the oldest's";
}
inline std::optional<QByteArray> seamMoved(const Ring& r, SeamMove m) {
    const qint32 at = m == SeamMove::OldestCountsOn ? r.oldestHeader : r.logs.back().header;
    const quint16 was = LogNoOf(r.bytes, at);
    const quint16 read = m == SeamMove::OldestCountsOn ? quint16(r.logs.back().logNo + 1)
                                                       : quint16(LogNoOf(r.bytes, r.oldestHeader) - 1);
    const quint16 d = was ^ read;
    if (d == 0 || ((d & 0xFF00) != 0 && (d & 0x00FF) != 0)) return std::nullopt;
    QByteArray bytes = r.bytes;
    SetWord(bytes, at + 2, read);
    return bytes;
}

}  // namespace testimage::powerlost
