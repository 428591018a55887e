#pragma once
// Test support: sound interval rings (40000h to 4FFFFh) written as the instrument writes them, and
// what each log they hold must be stored as, worked out here from the log's own content and not by
// any reader of the program. A test lays a ring, lets the program read it and compares what was
// stored with the logs listed here.
//
// The instrument writes its logs one after the other round the ring, a page erased as the writing
// reaches it: a header (never two in one page), data sections each behind its record mark, 4-byte
// sample and event records that never straddle a page end, and a trailer with the summary per gas.
// It samples every listed gas each interval: before the trailer it writes out the runs that bring each
// to as many samples as the others, and the summary's maximum and minimum cover the readings.
// A ring is linear (from 40000h, blank pages after it), wrapped (begun anywhere after an erase, on
// past 4FFFFh at 40000h, a blank page still left) or full: written round, the page after the newest
// log's end holding the rest of a log whose header was written over, up to the oldest surviving
// header.
//
// Everything comes from one seed, so a failing ring is written again from its seed.

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QtGlobal>

#include <array>
#include <optional>
#include <random>
#include <vector>

namespace testimage {

// One gas channel a log's header lists.
struct RingGas {
    int slot = 0;  // 0..4
    QByteArray name;
    int point = 0;  // decimals
    int unit = 0;
    std::array<quint16, 6> words{};  // full, desit, warning, alarm, stel, twa
    quint16 ratio = 0;
};

// A data record as the instrument writes it.
struct RingRecord {
    bool sample = true;
    int gas = 0;               // slot 0..4; 15 for an event of every gas
    quint16 word = 0;          // sample: its value word; event: its seconds word
    quint8 countOrStatus = 1;  // sample: run length; event: instrument status number
    bool newSection = false;   // a record mark before this record
};

// One gas's summary in the trailer.
struct RingSummary {
    int slot = 0;
    quint16 avr = 0, max = 0, min = 0;
    std::optional<QDateTime> maxDate, minDate;  // none: DD DD
};

// The content of one log, before it is laid out.
struct RingLog {
    quint16 logNo = 0;
    bool barHole = false;
    QByteArray userId, stationId, serialNo;
    quint16 interval = 60;
    std::vector<RingGas> gases;  // ascending slots, at least one
    std::array<quint16, 6> ranges{};
    QDateTime start;
    quint8 lunchBreak = 0;
    std::vector<RingRecord> records;  // the first always opens a section
    quint8 trailerTagBase = 0x20;     // 20h or 60h
    quint8 trailerEndTag = 0x26;      // 26h or 66h
    std::vector<RingSummary> summary;
    std::optional<QDateTime> last;  // none: DD DD
    bool startOnNewPage = true;
    bool hasTrailer = true;  // false: the instrument lost its power while logging

    QByteArray headerBytes() const;
    QByteArray trailerBytes() const;
};

// What a log must be stored as. Dates are whole seconds from 1899-12-30 00:00:00; the bad-date
// marker (1900-01-01 00:00:00) is 2 days.
struct StoredInterval {
    QString names;   // "iv" ddhhnnss "_" serial number
    QString folder;  // "yy/mm" under the data folder
    bool barHole = false;
    bool stored = true;  // a bar hole with no real value in its summary is not stored
    // Its trend file under folder: a bar hole's takes "bh" for the "iv" of its name, as an interval
    // trend begun in the same second has that one.
    QString fileName() const { return (barHole ? QStringLiteral("bh") + names.mid(2) : names) + ".Dat"; }
    quint16 logNo = 0;
    int interval = 0;
    qint64 start = 0, last = 0;
    std::array<QByteArray, 5> gasNames;         // empty: the log has no such gas
    std::array<std::vector<float>, 5> samples;  // per gas slot, sample n at start + n x interval
    struct Event {
        qint64 at;  // seconds from 1899-12-30
        int gas;
        float code;
        bool operator<(const Event& o) const {
            return std::tie(at, gas, code) < std::tie(o.at, o.gas, o.code);
        }
        bool operator==(const Event&) const = default;
    };
    std::vector<Event> events;
    struct Summary {
        float avr = -101, max = -101, min = -101;
        qint64 maxDate = 0, minDate = 0;
    };
    std::array<std::optional<Summary>, 5> summary;
    qint32 header = -1;  // ring address of the header's mark

    int records() const;  // of the trend file: the most samples of any gas
    // Record n (from 1) of the trend file: its date and the five values as stored (0 for a gas with
    // fewer samples, -100 for a measured 0).
    qint64 recordDate(int n) const { return start + qint64(n) * interval; }
    std::array<float, 5> recordValues(int n) const;
};

inline constexpr qint64 kBadDateSeconds = 2 * 86400;
qint64 secondsOf(const QDateTime& t);  // from 1899-12-30 00:00:00

enum class RingShape { Linear, Wrapped, Full };

// What a full ring must look like; the writer draws rings from its seed until one fits.
struct FullRingWish {
    // The ring address range in which the oldest surviving header's page lies; none: anywhere.
    std::optional<std::pair<qint32, qint32>> oldestPage;
    std::optional<bool> oldestAtPageStart;  // true: at a page start; false: inside its page
    bool crossingBarHole = false;           // the log across 4FFFFh -> 40000h is a bar hole
    bool newestEndsAtRingEnd = false;       // the newest log's last byte at 4FFFFh
    int minGapPages = 0;                    // whole pages between the newest log's end and the oldest header
    bool oldestCrossesRingEnd = false;      // the oldest surviving log runs on past 4FFFFh at 40000h
    // How the newest log ends: with its trailer, or stopped without one (the instrument's power lost
    // while logging) somewhere in its last page, the erased rest of that page room for the
    // overwritten log's unit that begins the next one (WithRoom) or not (NoRoom: its end cannot be
    // told from the ring).
    enum class Stop { Trailer, WithRoom, NoRoom };
    Stop newestStop = Stop::Trailer;
    // That unit a record of a gas the newest log lists (true) or does not list (false); with no room,
    // one it lists unless wished otherwise.
    std::optional<bool> tailGasListed;
    bool tailCrossesRingEnd = false;  // the overwritten tail runs on past 4FFFFh at 40000h
    // The log the newest one wrote over lost its power too: its tail holds records and no trailer.
    bool tailWithoutTrailer = false;
    // The newest header follows the trailer of the log before inside one page (not at a page start).
    bool newestSharesPage = false;
    // The newest log begins on its last page, a page start; with no gap pages wished, the oldest header
    // begins the next page (nothing of an overwritten log left).
    bool newestAlone = false;
    // The instrument's clock set back some years before the last logs were written: the newest logs
    // are dated before the others.
    bool clockSetBack = false;
};

struct Ring {
    RingShape shape = RingShape::Linear;
    QByteArray bytes;                  // 64 KiB: the ring's pages, 40000h first
    std::vector<StoredInterval> logs;  // the surviving logs, oldest first
    qint32 newestEnd = -1;             // ring address after the newest log's last byte (50000h at the end)
    qint32 oldestHeader = -1;
    qint32 crossingHeader = -1;  // header of the surviving log that runs on past 4FFFFh, -1: none
    qint32 powerLost = -1;       // header of the (first) log that lost its power (powerLost), -1: none
    qint32 powerLostToo = -1;    // header of the second of two in a row that lost it, -1: none
    bool crossingBarHole = false;
    quint32 seed = 0;
    // The same ring with the whole pages between the newest log's end and the oldest header erased,
    // as though the instrument had not yet written round (the full ring's reference).
    QByteArray gapErased() const;
    QString describe() const;
};

struct RingWriterOptions {
    // Sample words FF FF (no data) among the rest. A record that begins FFh reads as the erased rest
    // of its page, so no reader takes these for samples: off unless a test asks what becomes of them.
    bool ffSamples = false;
    // Now and then a run of EEh followed by a record whose word begins EEh, so that records read, off
    // their grid, as a record mark with a header kind or a trailer tag four bytes on.
    bool markShapes = false;
    int minLogs = 2, maxLogs = 9;  // linear and wrapped rings
    // The instrument's clock set back some years once a wrapped ring's writing has gone round the
    // ring's end: the logs written after are dated before the others.
    bool clockSetBack = false;
    // A ring filled to a page (linearFilled, gapped) whose newest log runs without its trailer (the
    // instrument still logging) after a log that lost its power while logging (no trailer either).
    bool newestWithoutTrailer = false;
    // A log of the ring lost its power while logging: no trailer, the next log's header written right
    // after its last sample, and the clock as the instrument came back: `clockBy` seconds from that
    // log's last sample (back where negative; that sample n - 1 intervals after its start, as an
    // interval its end cut may leave it), or reset to 2000-01-01 00:00:00. The log is the oldest
    // surviving one (Start), the first begun once the writing has gone half its way (Middle), the one
    // before the newest (End), or the middle one and the next (TwoInARow: the next lost its power too,
    // and the clock came back so again).
    struct PowerLost {
        qint64 clockBy = 0;
        bool clockReset = false;
        enum class At { Start, Middle, End, TwoInARow };
        At at = At::Middle;
    };
    std::optional<PowerLost> powerLost;
};

class IntervalRingWriter {
public:
    explicit IntervalRingWriter(quint32 seed, RingWriterOptions options = {});

    Ring linear();   // from 40000h, or from a page further on after an erase (three logs at least
                     // with powerLost)
    Ring wrapped();  // begun on a page after an erase, on past 4FFFFh at 40000h
    Ring full(const FullRingWish& wish = {});
    Ring any();  // one of the three shapes
    // Written from 40000h after an erase up to the ring's `pages`-th page (1 to 256), its newest log
    // ending there: with 256, every page is used and nothing was written over (a ring written round).
    Ring linearFilled(int pages);
    // Written after an erase from the page start `firstHeader` on, round 4FFFFh to 40000h, its newest log
    // ending in the page before the last `gapPages` pages of the ring before `firstHeader`: those stay
    // blank, the gap.
    Ring gapped(qint32 firstHeader, int gapPages);

    // A log's random content; `start` its first date.
    RingLog randomLog(const QDateTime& start, bool barHole, int records);

private:
    quint32 draw(quint32 below);
    bool chance(int percent);
    RingGas randomGas(int slot);
    RingRecord randomRecord(const RingLog& log, bool first);
    void plantMarkShape(const RingLog& log, RingRecord& sample);
    quint16 sampleWord();
    quint16 eventSeconds(int interval);
    void balance(RingLog& log);  // the runs that bring every listed gas to as many samples
    void finish(RingLog& log);   // summary and last date from the records
    RingLog nextLog(bool barHole, int records);
    std::optional<Ring> tryFull(const FullRingWish& wish);
    // Logs laid from ring offset `start` (from the writer's base) until the newest ends in the page
    // before `limit`.
    Ring filled(RingShape shape, qint64 start, qint64 limit);
    void setClockBack();
    // With powerLost at `at`: where `due`, the next log drawn loses its power (once a ring; with
    // TwoInARow the one after it too).
    using LossAt = RingWriterOptions::PowerLost::At;
    void powerLossDue(LossAt at, bool due);
    void powerLossAhead();
    // The log loses its power: no trailer, and the clock the instrument came back with dates the next.
    void losePower(RingLog& log);
    bool lossAt(LossAt at) const;
    // With powerLost at End, after the ring's logs were drawn: `before` lost its power and `newest`
    // began right after it, dated by the clock the instrument came back with.
    void newestAfterALoss(RingLog& before, RingLog& newest);
    Ring powerLossNoted(Ring ring) const;

    quint32 m_seed;
    RingWriterOptions m_options;
    std::mt19937 m_random;
    quint16 m_logNo = 0;
    QDateTime m_clock;
    QByteArray m_serial;
    std::optional<RingRecord> m_planted;  // the record that completes a planted mark shape
    enum class PowerLoss { Ahead, Due, Lost, NextDrawn };
    PowerLoss m_powerLoss = PowerLoss::Ahead;
    std::vector<quint16> m_powerLostNos;  // the log numbers of the logs that lost their power
    int m_lossesLeft = 0;                 // once due, how many logs in a row still lose it
};

// What the program must store for a log of the given content (the reader's rules, written down
// again here from the format, not taken from the program).
StoredInterval expectedStore(const RingLog& log);

}  // namespace testimage
