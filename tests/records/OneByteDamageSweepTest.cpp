// One bad byte anywhere in the log memory: every byte of every page in use of several memory layouts
// is changed in turn, the region that holds it is read as the import reads it, and whenever what the
// import would store then differs from what the unchanged image stores, damage must be named. A
// silent loss, invention or shift is the fault: the automatic download would erase the instrument
// after it. And no sound layout may name damage.
//
// What is compared, log by log (under the key the walk gives it): that it is stored, its samples per
// gas, how many of them read as no data (-101) and its trend file's length (trend logs), its events
// (the event rows of an interval log, the events of an event page, the dated rows of a history page)
// and whether a bar-hole measurement holds its summary, and an interval log's number (the layouts number
// their logs one by one, as the instrument does); and of every log each stored field that names a
// gas, a scale, a verdict or a kind: each gas slot's block, decimals and unit, the log's kind, each
// history cell's gas and judgement, and an interval log's summary per gas (average, maximum, minimum
// and their dates) with its last date, so a summary stored under another gas or lost shows. Such a
// field turned into another value the instrument writes (decimals and unit into written ones, a tag
// into another of its slot's or into one of a slot the header does not list, an entry into one of
// another listed gas, pass into fail, a summary value or date into another) is counted apart, class by
// class; of an interval log only where nothing else stored changes with it. So is the one gas tag of
// a one-gas log into its slot's tag of the other kind (no other byte tells an interval trend from a
// bar-hole measurement), and a trailer block's tag into that of a listed gas the trailer holds no
// summary for (nothing tells how many summaries a trailer holds); a trailer tag into that of a gas
// summarised already, or into a byte that is no tag, is named. A changed value inside a sample or an event is
// a change no reader can tell from a sound one. So is a data record turned into another that a sound
// instrument could write in its place, without a checksum to tell them: the four bytes read by the
// unit classifier as a sound record of their log, which moves a sample between gases, empties a run,
// turns a sample into an event or back, turns an event into one of every gas, or gives an event
// another status (any status is one the instrument may write: one outside the status table is stored
// as -101). So is an event list turned
// into a longer or shorter one: the end mark read as a gas byte with the erased byte after it as its
// status (an event of -101 more), or the gas byte of a last event of status FFh read as the end mark.
// Those are counted apart, class by class; any other change of a record that alters what is stored
// stays silent.
//
// The values tried: all 256 at every byte of a header, of the start of an interval unit (its mark and
// the first record, whose third byte tells the unit), of a trailer, and of every event or entry record:
// the fields that name something (a gas, a block, a status, a tag, an interval). Elsewhere FFh (the
// erased byte and every list's end mark), 00h (a stuck line) and the byte with its lowest bit flipped,
// the smallest change (a gas byte into its neighbour, a sample record into an event). The alarm-trend
// samples, read at fixed places whatever they hold, get one value each (FFh). So an alarm-trend
// header's gas tags get every value, as every header byte does: a tag moved to another slot, empty or
// listed already, writes as many samples as before, but the gas it left reads as no data (or another
// gas with its decimals), which the count of no-data samples shows.
//
// The layouts: an ordinary instrument (with a bar-hole measurement of one gas); one whose rings have wrapped
// (with a bar-hole measurement among the interval logs); one whose interval ring is full, no blank page left,
// the newest log (a bar-hole measurement) across the ring's end followed by the rest of the log it wrote
// over; the same full ring with its newest log stopped without a trailer inside a page, and with the clock
// set back before its last two logs; one whose events carry statuses outside the status table (trouble
// pages with body statuses 41 and 42, alarm pages ending in an event of status FFh, interval events
// of such statuses); and the ordinary one with an interval log's data section beginning a page. The
// full rings' headers share their layout with the others: there the naming fields alone (mark, log
// number, kind, interval, gas tags, decimals and units, end tag, date) and the trailers' tags get all
// 256 values, and a page of sample records alone, away from the ring's ends, the flipped bit alone.
//
// A read that names damage keeps the instrument's memory, and the next download reads it again: so each
// such read is stored, as the import stores it, into a data location of its own (a real database and
// data folder), and a read of the sound image is stored after it into the same location. The two must
// leave exactly what a single sound read stores, every table and every trend file: no wrong row
// survives a sound read and no log is stored twice. Nor does an interval read that names damage store
// any log other than a sound read stores it: a log whose end is in question is not stored at all. Two
// damaged reads that store logs of the same bytes store the same rows, so each such outcome is stored
// once. The interval ring's damaged reads make by far the most outcomes: the suite follows every fourth
// of them (in the order met) with a sound read, ZD_SWEEP_MEND_ALL=1 (scripts/sweep) every one.
//
// Each changed byte is written into the image file in place and put back after, and only the reader of
// the region holding it runs, as no reader looks outside its region. Each layout, region and part of a
// region is a test of its own, so ctest -j runs them side by side. Set ZD_SWEEP_LIST=1 to print every
// silent case, ZD_SWEEP_COUNT=1 to count the cases without reading.
//
// The sanitizer build (ZD_SWEEP_SAMPLE) reads many times slower: it sweeps a sample, every layout and
// region in one part each: a spread of the addresses worth about ZD_SWEEP_SAMPLE cases, each with
// every value it gets, and the first address of every kind of byte (an alarm-trend header's gas tag
// among them), so each case class is still met.

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/IntervalRing.h"
#include "core/modBinaryDump.h"
#include "core/modTrendFile.h"
#include "records/IntervalUnits.h"
#include "records/LogBatch.h"
#include "records/LogHeader.h"
#include "records/clsAlarmEvents.h"
#include "records/clsAlarms.h"
#include "records/clsHistorys.h"
#include "records/clsIntervals.h"
#include "records/clsPowerEvents.h"
#include "records/clsSnapShots.h"
#include "records/clsTroubleEvents.h"
#include "tests/download/DatabaseContent.h"
#include "tests/download/EveryKindImage.h"
#include "tests/download/TrendFiles.h"
#include "tests/records/RecordsTestBase.h"

using namespace testimage;
namespace bd = modBinaryDump;

namespace {

// What the import would store of one log.
struct LogPrint {
    std::array<int, modTrendFile::kGasCount> samples{};  // written values per gas in the trend file
    // Of them, those that read as no data: a gas tag moved to another slot leaves its gas's samples so.
    std::array<int, modTrendFile::kGasCount> noData{};
    qint64 trendBytes = -1;  // -1: the log has no trend file
    int events = 0;
    bool summary = false;  // a bar-hole measurement's trailer holds a value
    // The fields that name a gas, a scale, a verdict or a kind, as stored: each gas slot's block,
    // decimals and unit; the kind; each history cell's gas and judgement.
    QString names;
    // An interval log's summary as stored, wherever its trailer put it: per visible gas slot its
    // average, maximum, maximum's date, minimum and minimum's date, then the log's last date. Kept as
    // numbers, as every read of the sweep makes one.
    std::vector<double> trailer;
    int logNo = -1;  // an interval log's number
    // An interval log whose listed gases' sample counts lie more than one apart: no instrument writes
    // it (it samples every listed gas each interval), so a read that stores one stores a gas short or
    // long for good.
    bool countsApart = false;
    friend bool operator==(const LogPrint&, const LogPrint&) = default;
    // Equal but for the naming fields and the summary (a bar-hole measurement's among them).
    bool sameBut(const LogPrint& o) const {
        LogPrint other = o;
        other.names = names;
        other.countsApart = countsApart;
        other.trailer = trailer;
        other.summary = summary;
        return *this == other;
    }
};

// The gas table of a header as stored: per slot its block, decimals and unit, and the kind.
QString namesOf(const records::LogHeader& h) {
    QString s = QStringLiteral("sampling %1, gases").arg(h.Sampling);
    for (int g = 0; g < records::kVisibleGases; ++g) {
        const records::GasRecord& r = h.Gas[size_t(g)];
        s += r.Enable ? QStringLiteral(" %1:%2:%3").arg(g).arg(r.Point).arg(r.Unit) : QStringLiteral(" -");
    }
    return s;
}

constexpr int kSummaryFields = 5;  // per gas: average, maximum and its date, minimum and its date

std::vector<double> summaryOf(const records::LogHeader& h) {
    std::vector<double> out;
    out.reserve(records::kVisibleGases * kSummaryFields + 1);
    for (int g = 0; g < records::kVisibleGases; ++g) {
        const records::GasRecord& r = h.Gas[size_t(g)];
        out.insert(out.end(), {double(r.Avr), double(r.Max), r.MaxDate, double(r.Min), r.MinDate});
    }
    out.push_back(h.Last);
    return out;
}

// The summary for the list of silent cases: "-" for a gas slot the trailer left as cleared.
QString describeSummary(const std::vector<double>& t) {
    if (t.empty()) return {};
    const records::GasRecord cleared;
    const std::vector<double> none{double(cleared.Avr), double(cleared.Max), cleared.MaxDate,
                                   double(cleared.Min), cleared.MinDate};
    QString s = QStringLiteral(", trailer");
    for (int g = 0; g < records::kVisibleGases; ++g) {
        const auto at = t.begin() + g * kSummaryFields;
        if (std::equal(none.begin(), none.end(), at)) {
            s += QStringLiteral(" -");
            continue;
        }
        s += QStringLiteral(" %1:%2/%3@%4/%5@%6")
                 .arg(g)
                 .arg(at[0], 0, 'g', 9)
                 .arg(at[1], 0, 'g', 9)
                 .arg(at[2], 0, 'f', 6)
                 .arg(at[3], 0, 'g', 9)
                 .arg(at[4], 0, 'f', 6);
    }
    return s + QStringLiteral(" last %1").arg(t.back(), 0, 'f', 6);
}

// What one read of a region would store, and whether it named damage.
struct Tally {
    std::map<QString, LogPrint> logs;
    QString failLine;
    bool named() const { return !failLine.isEmpty(); }
};

// Counts the values a trend file holds per gas (a value never written reads as zero bytes) and its
// length, then takes the file away so the next read starts from none.
LogPrint trendPrint(const QString& path) {
    LogPrint p;
    if (path.isEmpty()) return p;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return p;
    const QByteArray bytes = f.readAll();
    f.close();
    QFile::remove(path);
    p.trendBytes = bytes.size();
    for (qsizetype r = 0; r + modTrendFile::kRecordSize <= bytes.size(); r += modTrendFile::kRecordSize)
        for (int g = 0; g < modTrendFile::kGasCount; ++g) {
            float v = 0;
            std::memcpy(&v, bytes.constData() + r + 8 + 4 * g, 4);
            if (v != 0.0f) ++p.samples[size_t(g)];
            if (v == -101.0f) ++p.noData[size_t(g)];
        }
    return p;
}

int intervalEvents(const clsInterval& log) {
    int n = 0;
    for (qint32 row = 0; row < log.EventCount(); ++row)
        for (int g = 0; g < 5; ++g)
            if (log.GasEvent(g, row).toFloat() != -101.0f) ++n;
    return n;
}

template <class Log>
LogPrint printOf(const Log& log) {
    LogPrint p;
    if constexpr (std::is_same_v<Log, clsInterval>) {
        p = trendPrint(log.TrendFilePath());
        p.events = intervalEvents(log);
        p.summary = records::IsBarHole(log.Header()) && log.TrailerValueFound();
        p.names = namesOf(log.Header());
        p.trailer = summaryOf(log.Header());
        p.logNo = log.Header().LogNo;
        int fewest = std::numeric_limits<int>::max(), most = 0;
        for (int g = 0; g < records::kVisibleGases; ++g) {
            if (!log.Header().Gas[size_t(g)].Enable) continue;
            fewest = std::min(fewest, p.samples[size_t(g)]);
            most = std::max(most, p.samples[size_t(g)]);
        }
        p.countsApart = most - fewest > 1;
    } else if constexpr (std::is_same_v<Log, clsAlarm>) {
        p = trendPrint(log.TrendFilePath());
        p.names = namesOf(log.Header());
    } else if constexpr (std::is_base_of_v<records::EventLogBase, Log>) {
        p.events = int(log.DataCount());
        p.names = namesOf(log.Header());
    } else if constexpr (std::is_same_v<Log, clsHistory>) {
        p.events = log.Dcount();  // a history log stores a row per date its entries carry
        p.names = namesOf(log.Header()) + QStringLiteral(", cells");
        for (int row = 0; row < log.Dcount(); ++row)
            for (int g = 0; g < records::kVisibleGases; ++g)
                if (!log.GasName(g, row).isEmpty())
                    p.names += QStringLiteral(" %1:%2").arg(g).arg(log.Judge(g, row));
    } else if constexpr (std::is_same_v<Log, clsSnapShot>) {
        p.names = namesOf(log.Header());
    }
    return p;
}

// A log the import stores: not marked Error, an event page that holds an event, a bar-hole
// measurement that holds its summary.
template <class Log>
bool stored(const Log& log) {
    if (log.Error()) return false;
    if constexpr (std::is_base_of_v<records::EventLogBase, Log>) return log.DataCount() > 0;
    if constexpr (std::is_same_v<Log, clsInterval>)
        return !records::IsBarHole(log.Header()) || log.TrailerValueFound();
    return true;
}

// An interval log's key is the place of the read its header lies in, and the walk's first read
// begins at its start, inside a page: the same log is keyed by its header's page, whichever log the
// walk starts at.
template <class Collection>
QString pageKey(const QString& key) {
    if constexpr (std::is_same_v<Collection, clsIntervals>) {
        const qint64 at = key.section(QLatin1Char(' '), 0, 0).toLongLong();
        return records::ImageKey(qint32(at - at % 256));
    } else {
        return key;
    }
}

template <class Collection>
Tally tally(const QString& path) {
    Collection logs;
    Tally t;
    try {
        logs.ReadBinaryLog(path);
    } catch (...) {
        // The import catches it as a failed kind; what the walk made so far still counts.
    }
    for (const auto& [key, log] : logs) {
        const LogPrint p = printOf(*log);  // takes the trend file away, stored or not
        if (stored(*log)) t.logs[pageKey<Collection>(key)] = p;
    }
    t.failLine = logs.FailLine();
    return t;
}

// The import of a region as the download makes it: read, then every log found stored (also after a
// walk that ended early), into the data location modMain's paths name.
template <class Collection>
void importRegion(const QString& path, const std::shared_ptr<clsInstrument>& instrument) {
    Collection logs;
    try {
        logs.ReadBinaryLog(path);
    } catch (...) {
        // The import catches it as a failed kind and stores what the walk made.
    }
    if (logs.Count() < 1) return;
    if constexpr (std::is_same_v<Collection, clsPowerEvents> || std::is_same_v<Collection, clsAlarmEvents> ||
                  std::is_same_v<Collection, clsTroubleEvents>) {
        logs.UpdateAll(instrument);
    } else if constexpr (std::is_same_v<Collection, clsHistorys>) {
        records::StoreEachLog(logs, instrument,
                              [](clsHistory& l, platform::Database& db) { l.HistoryStoreInto(db); });
    } else {
        records::StoreEachLog(logs, instrument, [](auto& l, platform::Database& db) { l.StoreInto(db); });
    }
}

// The bytes of the image a log of the region at `address` is read from, so that two reads that store
// logs of the same bytes store the same rows: its page in the regions of one log per page, its header
// block and the block its header names for its samples in the alarm-trend ring. An interval log runs
// from its header's page on: there the ring from that page up to the page of the next log stored
// (`next`, round the ring; the whole ring for a log stored alone).
using LogSource = QByteArray (*)(const QByteArray& image, qint32 address, qint32 next);

QByteArray pageOfLog(const QByteArray& image, qint32 address, qint32) {
    return image.mid(address, bd::kPageSize);
}

QByteArray alarmTrendOfLog(const QByteArray& image, qint32 address, qint32) {
    const quint16 block = bd::WordAt(image, address + 2);
    const qint64 samples = bd::kAlarmTrendStart + qint64(block) * bd::kAlarmBlockSize;
    return image.mid(address, bd::kAlarmSampleOffset) + image.mid(samples, bd::kAlarmBlockSize);
}

QByteArray intervalLogSpan(const QByteArray& image, qint32 address, qint32 next) {
    if (next > address) return image.mid(address, next - address);
    return image.mid(address, bd::kIntervalStart + 0x10000 - address) +
           image.mid(bd::kIntervalStart, next - bd::kIntervalStart);
}

struct Region {
    const char* name;
    qint32 start, end;  // end: the region's last byte
    Tally (*read)(const QString&);
    void (*import)(const QString&, const std::shared_ptr<clsInstrument>&);
    LogSource source;
    // Whether every damaged read is followed by a sound one into the same data location (below).
    bool mendedBySoundRead;
};

enum RegionIndex { kPower, kAlarmTrends, kSnapshots, kIntervals, kAlarmEvents, kTroubleEvents, kHistory };

// Every region's damaged reads are followed by sound ones.
const std::vector<Region>& regions() {
    static const std::vector<Region> all{
        {"power events", bd::kPowerEventStart, bd::kAlarmTrendStart - 1, &tally<clsPowerEvents>,
         &importRegion<clsPowerEvents>, &pageOfLog, true},
        {"alarm trends", bd::kAlarmTrendStart, bd::kAlarmLastBlock + bd::kAlarmBlockSize - 1,
         &tally<clsAlarms>, &importRegion<clsAlarms>, &alarmTrendOfLog, true},
        {"snapshots", bd::kSnapshotStart, bd::kIntervalStart - 1, &tally<clsSnapShots>,
         &importRegion<clsSnapShots>, &pageOfLog, true},
        {"interval trends", bd::kIntervalStart, bd::kAlarmEventStart - 1, &tally<clsIntervals>,
         &importRegion<clsIntervals>, &intervalLogSpan, true},
        {"alarm events", bd::kAlarmEventStart, bd::kTroubleEventStart - 1, &tally<clsAlarmEvents>,
         &importRegion<clsAlarmEvents>, &pageOfLog, true},
        {"trouble events", bd::kTroubleEventStart, bd::kHistoryStart - 1, &tally<clsTroubleEvents>,
         &importRegion<clsTroubleEvents>, &pageOfLog, true},
        {"history", bd::kHistoryStart, bd::kImageSize - 1, &tally<clsHistorys>, &importRegion<clsHistorys>,
         &pageOfLog, true},
    };
    return all;
}

bool mendedBySoundRead(const Region& region) {
    return region.mendedBySoundRead || qEnvironmentVariableIntValue("ZD_SWEEP_MEND_ALL") != 0;
}

// Of the outcomes a region's damaged reads make, every how many are stored and followed by a sound read:
// a sample of the interval ring's in the suite, every one with ZD_SWEEP_MEND_ALL=1.
int mendEvery(const Region& region) {
    constexpr int kIntervalSample = 4;
    if (qEnvironmentVariableIntValue("ZD_SWEEP_MEND_ALL") != 0) return 1;
    return region.start == bd::kIntervalStart ? kIntervalSample : 1;
}

// The sanitizer build sweeps a sample of about this many cases a test, spread over the addresses,
// besides the first address of every kind of byte (0: the whole sweep).
#ifdef ZD_SWEEP_SAMPLE
constexpr qint64 kSampleCases = ZD_SWEEP_SAMPLE;
#else
constexpr qint64 kSampleCases = 0;
#endif

// ---- Which values a byte gets

enum class Role : quint8 {
    Plain,   // FFh, 00h, xor 01h
    Names,   // all 256 values: a header, a unit's start, a trailer, an event or entry record
    Sample,  // an alarm-trend sample byte: FFh alone
    Flip,    // a sample record inside a long run of them in the full ring: xor 01h alone
    Skip     // none: a layout that differs from another only in part sweeps that part alone
};

struct Layout {
    QByteArray image;
    std::vector<Role> roles;  // one per image byte
    // For each byte of an interval data record: where the record begins; -1 elsewhere.
    std::vector<qint32> recordAt;
    std::map<qint32, qint32> logOf;                // a data record's start: its log's header address
    std::map<qint32, records::LogHeader> headers;  // by address, as the walk reads them
    std::set<qint32> trailers;                     // the addresses of the trailers that still stand
};

// A data record turned into another that a sound instrument could write in its place. Sample to
// sample is another value, run or listed gas; the others are the classes a kind, run or gas byte
// makes of a record.
enum class RecordChange {
    None,  // not a record of a log into a sound one of the same log: silent when it alters the store
    SampleToSample,   // another value, a run of one or more, another gas the header lists
    SampleToEvent,    // kind 8xh read as 00h-0Fh: the value word as the seconds, the run as the status
    EmptySample,      // a run of 0: a sample record of no samples
    EventToSample,    // kind read as 8xh: the status as a run of a listed gas
    EventOfEveryGas,  // an event's gas read as 0Fh: one event of every gas
    StatusToStatus,   // an event's status read as another: -101 outside the status table
    EndMarkToEvent,   // an event page's end mark read as a gas byte, the FFh after it as the status
    EventToEndMark,   // the gas byte of a page's last event, of status FFh, read as the end mark
};
constexpr int kRecordChanges = 9;

const char* nameOf(RecordChange c) {
    switch (c) {
        case RecordChange::None:
            return "none";
        case RecordChange::SampleToSample:
            return "sample to another sample";
        case RecordChange::SampleToEvent:
            return "sample to event";
        case RecordChange::EmptySample:
            return "run to 0";
        case RecordChange::EventToSample:
            return "event to sample";
        case RecordChange::EventOfEveryGas:
            return "event to every gas";
        case RecordChange::StatusToStatus:
            return "status to another status";
        case RecordChange::EndMarkToEvent:
            return "end mark to an event";
        case RecordChange::EventToEndMark:
            return "event to the end mark";
    }
    return "?";
}

// True when the ring's decode takes the four bytes at `at` of a page as a data record and the walk
// takes it as one of the log's: read in the page as the walk reads it.
bool soundRecordOfLog(const QByteArray& page, int at, const records::LogHeader& log) {
    bd::DecodedRing ring;
    bd::DecodeIntervalPage(page, 0, ring);
    for (const bd::RingUnit& u : ring.units)
        if (u.at == at)
            return u.unit == bd::IntervalUnit::Record && !records::IntervalRecordDamage(u.kind, u.run, log);
    return false;
}

bool isSample(const QByteArray& r) {
    return (quint8(r[2]) & 0x80) != 0;
}

// The offset of the end mark of the event page at `page`; -1 outside the event regions, for a page
// without a log and where no end mark lies inside the page.
int eventListEnd(const QByteArray& image, qint32 page) {
    const bool alarms = page >= bd::kAlarmEventStart && page < bd::kTroubleEventStart;
    const bool troubles = page >= bd::kTroubleEventStart && page < bd::kHistoryStart;
    if (!alarms && !troubles) return -1;
    const QByteArray bytes = image.mid(page, bd::kPageSize);
    if (!bd::MarkAt(bytes, 0)) return -1;
    records::LogHeader header;
    int end = 0;
    records::ReadLogHeader(
        bytes, end, alarms ? records::HeaderKind::AlarmEvent : records::HeaderKind::TroubleEvent, header);
    for (end += 2; end < bd::kPageSize && quint8(bytes[end]) != 0xFF; end += 2) {
    }
    return end < bd::kPageSize ? end : -1;
}

// The event list of an event page changed into another that a sound instrument could write: one
// event more or less at its end. None for any other change.
RecordChange eventListChange(const Layout& l, qint32 address, quint8 value) {
    const qint32 page = address - address % bd::kPageSize;
    const int end = eventListEnd(l.image, page);
    if (end < 0 || end + 1 >= bd::kPageSize || quint8(l.image[page + end + 1]) != 0xFF)
        return RecordChange::None;
    const int at = address - page;
    if (at == end && value != 0xFF) return RecordChange::EndMarkToEvent;
    if (at == end - 2 && value == 0xFF && quint8(l.image[page + end - 1]) == 0xFF)
        return RecordChange::EventToEndMark;
    return RecordChange::None;
}

// Which record into record change the byte makes, where both the record and the changed one are
// sound records of the log, or which change of an event list; None anywhere else.
RecordChange recordChange(const Layout& l, qint32 address, quint8 value) {
    if (const RecordChange c = eventListChange(l, address, value); c != RecordChange::None) return c;
    const qint32 start = l.recordAt[size_t(address)];
    const auto of = l.logOf.find(start);
    if (start < 0 || of == l.logOf.end()) return RecordChange::None;
    const records::LogHeader& log = l.headers.at(of->second);
    const qint32 pageAt = start - start % bd::kPageSize;
    QByteArray page = l.image.mid(pageAt, bd::kPageSize);
    const int at = start - pageAt;
    if (!soundRecordOfLog(page, at, log)) return RecordChange::None;
    const QByteArray was = page.mid(at, 4);
    page[address - pageAt] = char(value);
    if (!soundRecordOfLog(page, at, log)) return RecordChange::None;
    const QByteArray now = page.mid(at, 4);
    if (isSample(was) && isSample(now))
        return quint8(now[3]) == 0 ? RecordChange::EmptySample : RecordChange::SampleToSample;
    if (isSample(was)) return RecordChange::SampleToEvent;
    if (isSample(now)) return RecordChange::EventToSample;
    if (now[2] == was[2] && now[3] != was[3]) return RecordChange::StatusToStatus;
    if ((quint8(now[2]) & 0x0F) == 0x0F && (quint8(was[2]) & 0x0F) != 0x0F)
        return RecordChange::EventOfEveryGas;
    return RecordChange::None;
}

// A field that names a gas, a scale, a verdict or an entry's kind turned into another value a sound
// instrument could write in its place: no reader can tell it from the value written.
enum class FieldChange {
    None,
    ScaleToScale,           // a gas block's decimals and unit into others the instrument writes
    TagOfItsSlot,           // a gas tag into another family's tag of the same slot
    TagToUnlistedSlot,      // a gas tag into one of a slot the header does not list: another sensor fitted
    EntryToEntry,           // a history entry of one listed gas into one of the same kind of another
    VerdictToVerdict,       // a bump test passed into failed, or back
    SummaryValue,           // an interval log's summary value word into another
    SummaryDate,            // a summary date or the last date into another date a calendar holds
    KindOfOneTag,           // a one-gas log's tag into its slot's of the other kind: the log's kind changed
    SummaryToUnsummarised,  // a trailer block's tag into that of a listed gas the trailer does not summarise
    NumberToZero,           // a log number into 0: the instrument's count started again there
};
constexpr int kFieldChanges = 11;

const char* nameOf(FieldChange c) {
    switch (c) {
        case FieldChange::None:
            return "none";
        case FieldChange::ScaleToScale:
            return "decimals or unit to others";
        case FieldChange::TagOfItsSlot:
            return "tag of its own slot";
        case FieldChange::TagToUnlistedSlot:
            return "tag to an unlisted slot";
        case FieldChange::EntryToEntry:
            return "entry to another gas's";
        case FieldChange::VerdictToVerdict:
            return "pass to fail or back";
        case FieldChange::SummaryValue:
            return "summary value to another";
        case FieldChange::SummaryDate:
            return "summary date to another";
        case FieldChange::KindOfOneTag:
            return "a one-gas log's tag to its slot's of the other kind";
        case FieldChange::SummaryToUnsummarised:
            return "summary tag to an unsummarised listed gas's";
        case FieldChange::NumberToZero:
            return "log number to 0, a count started again";
    }
    return "?";
}

// The kind a header's gas tags give its log: the last tag of a kind's family, an interval trend
// without one.
int kindOfTags(QByteArrayView bytes, const bd::HeaderLayout& layout) {
    int kind = 0;
    for (qsizetype k = 0; k < layout.gasBlocks; ++k)
        if (const int s = bd::SamplingOfTag(quint8(bytes[layout.gasBlock(k)])); s >= 0) kind = s;
    return kind;
}

// Which such change the byte makes of a standing interval log header's gas block: decimals and unit
// into written ones, a tag into one of a slot the header does not list, or into another family's tag
// of its own slot (where it changes the log's kind, only the tag of a one-gas log: with another tag
// telling the kind, the two are named as mixed).
FieldChange intervalHeaderChange(const Layout& l, qint32 address, quint8 value) {
    const auto after = l.headers.upper_bound(address);
    if (after == l.headers.begin()) return FieldChange::None;
    const qint32 head = std::prev(after)->first;
    QByteArray bytes = l.image.mid(head, bd::kPageSize);
    const auto layout = bd::HeaderLayoutAt(bytes, 0);
    const int at = address - head;
    if (!layout || at >= layout->end) return FieldChange::None;
    if (at == 2 || at == 3) {
        bytes[at] = char(value);
        return bd::WordAt(bytes, 2) == 0 ? FieldChange::NumberToZero : FieldChange::None;
    }
    std::array<bool, records::kGasSlots> listed{};
    for (qsizetype k = 0; k < layout->gasBlocks; ++k)
        listed[size_t(bd::GasSlotOfTag(quint8(bytes[layout->gasBlock(k)])))] = true;
    for (qsizetype k = 0; k < layout->gasBlocks; ++k) {
        const qsizetype tag = layout->gasBlock(k);
        if (at == tag) {
            const int was = bd::GasSlotOfTag(quint8(bytes[tag])), now = bd::GasSlotOfTag(value);
            if (now >= 0 && now != was)
                return listed[size_t(now)] ? FieldChange::None : FieldChange::TagToUnlistedSlot;
            if (now != was) return FieldChange::None;
            const int kind = kindOfTags(bytes, *layout);
            bytes[tag] = char(value);
            if (kindOfTags(bytes, *layout) == kind) return FieldChange::TagOfItsSlot;
            return layout->gasBlocks == 1 ? FieldChange::KindOfOneTag : FieldChange::None;
        }
        if (at == tag + 15)
            return (value & 0x0F) <= 4 && (value >> 4) <= 3 ? FieldChange::ScaleToScale : FieldChange::None;
    }
    return FieldChange::None;
}

// True when the log whose trailer stands at `start` lists gas `slot` and the trailer holds no block of
// it: the header before the trailer, round the ring.
bool unsummarisedListedGas(const Layout& l, qint32 start, const bd::TrailerLayout& t, int slot) {
    if (l.headers.empty()) return false;
    const auto after = l.headers.upper_bound(start);
    const records::LogHeader& h = std::prev(after == l.headers.begin() ? l.headers.end() : after)->second;
    if (!h.HasGasBlock(slot)) return false;
    const QByteArray bytes = l.image.mid(start, bd::kPageSize);
    for (int k = 0; k < t.blocks; ++k) {
        const quint8 tag = quint8(bytes[t.block(k)]);
        if (bd::IsIntervalTrailerTag(tag) && (tag & 0x0F) == slot) return false;
    }
    return true;
}

// Which such change the byte makes of a standing trailer: a block's tag or the end tag into the other
// family's of the same gas, or into that of a gas its log's header lists and the trailer does not
// summarise, a summary value word into another (every word is a value or a marker the instrument
// writes), a date into another a calendar holds. A tag into that of a gas summarised already, or into
// a byte that is no tag (a block of the gas before), is named.
FieldChange trailerChange(const Layout& l, qint32 address, quint8 value) {
    const auto after = l.trailers.upper_bound(address);
    if (after == l.trailers.begin()) return FieldChange::None;
    const qint32 start = *std::prev(after);
    QByteArray bytes = l.image.mid(start, bd::kPageSize);
    bd::TrailerLayout t;
    const int at = address - start;
    if (!bd::IntervalTrailerLayout(bytes, 0, t) || at >= t.end) return FieldChange::None;
    const quint8 was = quint8(bytes[at]);
    bytes[at] = char(value);
    auto dateAt = [&](int from) {
        return at >= from && at < from + 6 ? std::optional(bd::TrailerDateAt(bytes, from).sound)
                                           : std::nullopt;
    };
    if (at == t.endTag)
        return (value == 0x26 || value == 0x66) && (was == 0x26 || was == 0x66) ? FieldChange::TagOfItsSlot
                                                                                : FieldChange::None;
    if (const auto sound = dateAt(t.last)) return *sound ? FieldChange::SummaryDate : FieldChange::None;
    for (int k = 0; k < t.blocks; ++k) {
        const int p = t.block(k);
        if (at == p) {
            if (!bd::IsIntervalTrailerTag(was) || !bd::IsIntervalTrailerTag(value)) return FieldChange::None;
            if ((was & 0x0F) == (value & 0x0F)) return FieldChange::TagOfItsSlot;
            return unsummarisedListedGas(l, start, t, value & 0x0F) ? FieldChange::SummaryToUnsummarised
                                                                    : FieldChange::None;
        }
        if ((at >= p + 1 && at < p + 5) || (at >= p + 11 && at < p + 13)) return FieldChange::SummaryValue;
        for (int date : {p + 5, p + 13})
            if (const auto sound = dateAt(date)) return *sound ? FieldChange::SummaryDate : FieldChange::None;
    }
    return FieldChange::None;
}

// Which such change the byte makes of a header's gas block (a page region's page, an alarm-trend ring
// block, an interval log's header), of a history page's entry list or of an interval log's trailer;
// None anywhere else.
FieldChange fieldChange(const Layout& l, qint32 address, quint8 value) {
    if (address >= bd::kIntervalStart && address < bd::kAlarmEventStart) {
        const FieldChange c = intervalHeaderChange(l, address, value);
        return c != FieldChange::None ? c : trailerChange(l, address, value);
    }
    qint32 head = -1;
    bool snapshot = false, history = false;
    if (address >= bd::kAlarmTrendStart && address <= bd::kAlarmLastBlock + bd::kAlarmBlockSize - 1) {
        head = address - (address - bd::kAlarmTrendStart) % bd::kAlarmBlockSize;
    } else if ((address >= bd::kSnapshotStart && address < bd::kIntervalStart) ||
               (address >= bd::kAlarmEventStart && address < bd::kImageSize)) {
        head = address - address % bd::kPageSize;
        snapshot = address < bd::kIntervalStart;
        history = address >= bd::kHistoryStart;
    } else {
        return FieldChange::None;
    }
    const QByteArray bytes = l.image.mid(head, bd::kPageSize);
    const int at = address - head;
    if (!bd::MarkAt(bytes, 0)) return FieldChange::None;
    const auto layout = bd::HeaderLayoutAt(bytes, 0, snapshot);
    if (!layout) return FieldChange::None;
    std::array<bool, records::kGasSlots> listed{};
    for (qsizetype k = 0; k < layout->gasBlocks; ++k)
        listed[size_t(bd::GasSlotOfTag(quint8(bytes[layout->gasBlock(k)]), snapshot))] = true;
    for (qsizetype k = 0; k < layout->gasBlocks; ++k) {
        const qsizetype tag = layout->gasBlock(k);
        if (at == tag) {
            const int was = bd::GasSlotOfTag(quint8(bytes[tag]), snapshot);
            const int now = bd::GasSlotOfTag(value, snapshot);
            if (now == was) return FieldChange::TagOfItsSlot;
            return now >= 0 && !listed[size_t(now)] ? FieldChange::TagToUnlistedSlot : FieldChange::None;
        }
        // The instrument writes decimals 0 to 4 and the unit codes 0 to 3.
        if (at == tag + 15)
            return (value & 0x0F) <= 4 && (value >> 4) <= 3 ? FieldChange::ScaleToScale : FieldChange::None;
    }
    if (!history) return FieldChange::None;
    for (qsizetype pos = layout->end + 2; pos < bytes.size();) {
        if (bd::MarkAt(bytes, pos)) pos += 2;
        if (pos >= bytes.size()) break;
        const quint8 lead = quint8(bytes[pos]);
        if (lead == 0xFF || clsHistory::EntryGas(lead) < 0) break;
        const bool bump = clsHistory::IsBumpEntry(lead);
        if (at == pos) {
            const int gas = clsHistory::EntryGas(value);
            return gas >= 0 && listed[size_t(gas)] && clsHistory::IsBumpEntry(value) == bump
                       ? FieldChange::EntryToEntry
                       : FieldChange::None;
        }
        if (bump && at == pos + 5) return value <= 1 ? FieldChange::VerdictToVerdict : FieldChange::None;
        pos += clsHistory::EntrySize(lead);
    }
    return FieldChange::None;
}

// The data record a changed byte lies in, before and after, for the list of silent cases.
QString recordNote(const Layout& l, qint32 address, quint8 value) {
    const qint32 start = l.recordAt[size_t(address)];
    if (start < 0) return {};
    QByteArray record = l.image.mid(start, 4);
    const QString was = QString::fromLatin1(record.toHex(' ').toUpper());
    record[address - start] = char(value);
    return QStringLiteral(" (record %1h: %2 -> %3)")
        .arg(start, 5, 16, QLatin1Char('0'))
        .arg(was, QString::fromLatin1(record.toHex(' ').toUpper()));
}

void mark(Layout& l, qint32 from, qint32 count, Role role) {
    for (qint32 a = from; a < from + count && a < qint32(l.roles.size()); ++a) l.roles[size_t(a)] = role;
}

// The page regions hold one log per page from its start: every byte up to the page's last written
// byte and the one after it (the list's end mark) is a header or a record of the log. An event list
// whose last status is FFh ends at the end mark after that status.
void markPageRegion(Layout& l, qint32 regionStart) {
    for (qint32 page = regionStart; page < regionStart + 0x10000; page += bd::kPageSize) {
        qint32 last = -1;
        for (qint32 a = page; a < page + bd::kPageSize; ++a)
            if (quint8(l.image[a]) != 0xFF) last = a;
        if (const int end = eventListEnd(l.image, page); end > 0) last = std::max(last, page + end - 1);
        if (last >= 0) mark(l, page, std::min(last + 2, page + bd::kPageSize) - page, Role::Names);
    }
}

// An alarm-trend block: its header names, its samples are read at fixed places.
void markAlarmRing(Layout& l) {
    for (int k = 0; k < bd::kAlarmBlockCount; ++k) {
        const qint32 block = MemoryImageBuilder::alarmBlockAddress(k);
        mark(l, block + bd::kAlarmSampleOffset, bd::kAlarmSampleCount * bd::kAlarmSampleSize, Role::Sample);
        if (!bd::MarkAt(QByteArrayView(l.image).sliced(block, 2), 0)) continue;
        mark(l, block, everykind::alarmLog(0).header.size(), Role::Names);
    }
}

qint32 nextRingPage(qint32 at) {
    const qint32 next = at - at % bd::kPageSize + bd::kPageSize;
    return next > bd::kIntervalLastPage ? bd::kIntervalStart : next;
}

// The fields of a header that name something or order the logs: the mark, log number and kind, the
// interval, each gas block's tag and its decimals and unit, the end tag and the date. Its texts, scales
// and set points are values.
std::vector<int> headerNamingOffsets(const LogHeader& h) {
    std::vector<int> out{0, 1, 2, 3, 4, bd::kHeaderIntervalOffset, bd::kHeaderIntervalOffset + 1};
    int e = bd::kHeaderGasOffset;
    for (size_t g = 0; g < h.gases.size(); ++g, e += bd::kGasBlockSize) {
        out.push_back(e);
        out.push_back(e + 15);
    }
    out.push_back(e);
    const int date = bd::EndTagHasRanges(h.endTag) ? e + 14 : e + 1;
    for (int i = 0; i < 6; ++i) out.push_back(date + i);
    return out;
}

// A trailer's mark, gas tags and end tag.
std::vector<int> trailerNamingOffsets(const IntervalTrailer& t) {
    std::vector<int> out{0, 1};
    int at = 4;
    for (size_t g = 0; g < t.gases.size(); ++g, at += 19) out.push_back(at);
    out.push_back(at);
    return out;
}

// The bytes of an interval log placed at address as the image builder places it: the header, each
// section's mark with its first record (the walk tells a unit by the byte at mark + 4), every event
// record and the trailer name something; the sample records are plain. With naming fields only, the
// header and trailer name something in their naming fields alone.
void markIntervalLog(Layout& l, const IntervalLog& log, qint32 address, bool namingFieldsOnly = false) {
    qint32 at = address;
    auto reserve = [&at](qsizetype n) {
        if (at % bd::kPageSize + n > bd::kPageSize) at = nextRingPage(at);
    };
    auto write = [&](qsizetype n, Role role) {
        mark(l, at, qint32(n), role);
        for (qint32 a = at; a < at + n; ++a) l.recordAt[size_t(a)] = -1;
        at += qint32(n);
        if (at % bd::kPageSize == 0 && at > bd::kIntervalLastPage) at = bd::kIntervalStart;
    };
    auto writeUnit = [&](qsizetype n, const std::vector<int>& naming) {
        if (!namingFieldsOnly) return write(n, Role::Names);
        const qint32 from = at;
        write(n, Role::Plain);
        for (int i : naming) mark(l, from + i, 1, Role::Names);
    };
    if (log.startOnNewPage && at % bd::kPageSize != 0) at = nextRingPage(at);
    reserve(log.header.size());
    // The header as the walk reads it, where it still stands: the records of a log whose header a
    // newer log wrote over belong to no log.
    const qint32 header = at;
    const bool standing = l.image.mid(header, log.header.size()) == log.header.bytes();
    if (standing) {
        int pos = header;
        records::ReadLogHeader(l.image, pos, records::HeaderKind::IntervalTrend, l.headers[header]);
    }
    writeUnit(log.header.size(), headerNamingOffsets(log.header));
    for (const std::vector<IntervalRecord>& section : log.sections) {
        reserve(section.empty() ? 2 : 6);
        write(2, Role::Names);
        bool first = true;
        for (const IntervalRecord& r : section) {
            reserve(4);
            const bool event = (r.b2 & 0x80) == 0;
            const qint32 start = at;
            write(4, event || first ? Role::Names : Role::Plain);
            for (qint32 a = start; a < start + 4; ++a) l.recordAt[size_t(a)] = start;
            if (standing) l.logOf[start] = header;
            first = false;
        }
    }
    if (log.trailer) {
        const QByteArray bytes = log.trailer->bytes();
        const qsizetype n = bytes.size();
        reserve(n);
        if (l.image.mid(at, n) == bytes) l.trailers.insert(at);
        writeUnit(n, trailerNamingOffsets(*log.trailer));
    }
}

Layout withRoles(QByteArray image) {
    Layout l{std::move(image), {}, {}, {}, {}, {}};
    l.roles.assign(size_t(l.image.size()), Role::Plain);
    l.recordAt.assign(size_t(l.image.size()), -1);
    for (qint32 region : {bd::kPowerEventStart, bd::kSnapshotStart, bd::kAlarmEventStart,
                          bd::kTroubleEventStart, bd::kHistoryStart})
        markPageRegion(l, region);
    markAlarmRing(l);
    return l;
}

// ---- The layouts

// A bar-hole measurement of four gases.
IntervalLog barHoleLog(int n, int samples, bool balanced = true) {
    IntervalLog log = everykind::intervalLog(n, samples, balanced);
    log.header = LogHeader::withFourGases(0x42);
    log.header.serialNo = "SN-E2E";
    log.header.interval = 10;
    log.header.date = RawDate::of(2024, 2, 1 + n % 28, n % 24, 30, 0);
    IntervalTrailer trailer;
    for (int g = 0; g < 4; ++g) {
        TrailerGas t;
        t.tag = quint8(0x60 + g);
        t.avr = quint16(100 + g);
        t.max = quint16(106 + g);
        t.min = quint16(100 + g);
        t.maxDate = t.minDate = log.header.date;
        trailer.gases.push_back(t);
    }
    trailer.endTag = 0x66;
    trailer.last = log.header.date;
    log.trailer = trailer;
    return log;
}

// A bar-hole measurement of one gas: its kind is told by its one gas tag alone.
IntervalLog oneGasBarHoleLog(int n, int samples) {
    IntervalLog log = barHoleLog(n, samples);
    log.header.gases.resize(1);
    log.trailer->gases.resize(1);
    for (IntervalRecord& r : log.sections[0]) r.b2 &= 0xF0;
    return log;
}

// Turns the last sample records (of one sample) of the gases that lead into samples of a gas that lags,
// until every listed gas is within one sample of the others: the records and their places stay.
void evenCountsInPlace(IntervalLog& log) {
    for (;;) {
        std::array<int, 16> count{};
        for (const IntervalRecord& r : log.sections[0])
            if (r.b2 & 0x80) count[r.b2 & 0x0F] += r.b3;
        int most = -1, fewest = -1;
        for (const GasBlock& g : log.header.gases) {
            const int slot = (g.tag & 0x0F) - 2;
            if (most < 0 || count[size_t(slot)] > count[size_t(most)]) most = slot;
            if (fewest < 0 || count[size_t(slot)] < count[size_t(fewest)]) fewest = slot;
        }
        if (count[size_t(most)] - count[size_t(fewest)] <= 1) return;
        for (auto r = log.sections[0].rbegin(); r != log.sections[0].rend(); ++r)
            if ((r->b2 & 0x80) && (r->b2 & 0x0F) == most && r->b3 == 1) {
                r->b2 = quint8(0x80 | fewest);
                break;
            }
    }
}

// Numbers the logs one by one from `first`, as the instrument numbers its logs.
void numberOneByOne(std::vector<IntervalLog>& logs, quint16 first = 0) {
    for (size_t n = 0; n < logs.size(); ++n) logs[n].header.logNo = quint16(first + n);
}

// The ordinary instrument, its third interval log a bar-hole measurement of one gas.
Layout ordinaryLayout() {
    MemoryImageBuilder b;
    b.image() = everykind::image();
    b.fill(bd::kIntervalStart, 0x10000, 0xFF);
    std::vector<IntervalLog> intervals{everykind::intervalLog(0, 60), everykind::intervalLog(1, 60),
                                       oneGasBarHoleLog(2, 60)};
    numberOneByOne(intervals);
    b.placeIntervalLogs(intervals);
    Layout l = withRoles(b.image());
    qint32 at = bd::kIntervalStart;
    for (const IntervalLog& log : intervals) {
        markIntervalLog(l, log, at);
        at = MemoryImageBuilder().placeIntervalLog(log, at).next;
    }
    return l;
}

// A wrapped ring of each kind: interval logs (a bar-hole measurement the third) from the ring's last
// pages on across its end, the later headers sharing a page with the log before, as the instrument
// writes on; the alarm ring's newest log in block 0 after the oldest in block 9; the four page rings
// with their newest log on page 1 after pages 254 and 255.
Layout wrappedLayout() {
    MemoryImageBuilder b;
    b.image() = everykind::fullRingImage(1, 4);
    b.fill(bd::kIntervalStart, 0x10000, 0xFF);
    std::vector<IntervalLog> intervals;
    for (int n = 0; n < 4; ++n) {
        IntervalLog log = n == 2 ? barHoleLog(n, 60) : everykind::intervalLog(n, 60);
        log.startOnNewPage = n == 0;
        intervals.push_back(log);
    }
    numberOneByOne(intervals);
    const std::vector<IntervalPlacement> placed =
        b.placeIntervalLogs(intervals, bd::kIntervalLastPage - bd::kPageSize);
    b.fill(bd::kAlarmTrendStart, bd::kAlarmBlockCount * bd::kAlarmBlockSize, 0xFF);
    b.placeAlarmTrend(9, everykind::alarmLog(9));
    b.placeAlarmTrend(0, everykind::alarmLog(0));
    Layout l = withRoles(b.image());
    qint32 at = bd::kIntervalLastPage - bd::kPageSize;
    for (size_t n = 0; n < intervals.size(); ++n) {
        markIntervalLog(l, intervals[n], at);
        at = placed[n].next;
    }
    return l;
}

Layout fullLayoutOf(const std::function<void(std::vector<IntervalLog>&)>& change, size_t sweptFrom = 0);
Layout fullSeamUnseenRing();

// An interval ring the instrument has written round: three long interval logs, then a bar-hole
// measurement that runs across the ring's end over the first log's head, each page erased as the
// instrument reaches it; no blank page is left, and the newest log's end is followed by the rest of the
// log it wrote over. Few events, as every byte of one is tried with all 256 values.
Layout fullLayout() {
    return fullLayoutOf([](std::vector<IntervalLog>&) {});
}

// The full ring of fullLayout with its logs changed (the newest last, written round from the ring's
// start). Where only the logs from `sweptFrom` on differ from fullLayout's, the rest of the ring is
// swept there already: only every header's page and the ring from that log's header round to the
// oldest surviving header's page are swept here.
Layout fullLayoutOf(const std::function<void(std::vector<IntervalLog>&)>& change, size_t sweptFrom) {
    MemoryImageBuilder b;
    b.image() = everykind::image();
    b.fill(bd::kIntervalStart, 0x10000, 0xFF);
    std::vector<IntervalLog> logs;
    for (int n = 0; n < 4; ++n) {
        IntervalLog log = n == 3 ? barHoleLog(n, 1500, false) : everykind::intervalLog(n, 5200, false);
        log.startOnNewPage = n == 0;
        logs.push_back(log);
    }
    change(logs);
    numberOneByOne(logs, 101);
    for (IntervalLog& log : logs)
        for (size_t i = 0; i < log.sections[0].size(); ++i)
            if ((log.sections[0][i].b2 & 0x80) == 0 && i % 1700 != 15)
                log.sections[0][i] = IntervalRecord::sample(int(i % 4), quint16(100 + i % 7), 1);
    // The events left take the place of samples of gas 3: the last samples of the other gases are its
    // instead, so every gas keeps within one sample of the others, the ring laid out as before.
    for (IntervalLog& log : logs)
        if (log.trailer) evenCountsInPlace(log);
    // A log without its trailer holds as many samples of each gas as the instrument wrote them.
    for (IntervalLog& log : logs)
        if (!log.trailer) log.balanceSamples();
    for (IntervalLog& log : logs) log.dateTrailerAsWritten();
    std::vector<std::pair<IntervalLog, qint32>> written;
    qint32 address = bd::kIntervalStart + 0x20;
    for (const IntervalLog& log : logs) {
        const IntervalPlacement p = everykind::placeAsInstrument(b, log, address);
        written.emplace_back(log, address);
        address = p.next;
    }
    Layout l = withRoles(b.image());
    for (const auto& [log, at] : written) markIntervalLog(l, log, at, /*namingFieldsOnly=*/true);
    // A page of sample records alone, away from the ring's ends, is read as the ordinary layout's are;
    // its bytes get the smallest change alone.
    for (qint32 page = bd::kIntervalStart; page <= bd::kIntervalLastPage; page += bd::kPageSize) {
        if (page <= bd::kIntervalStart + bd::kPageSize || page >= bd::kIntervalLastPage - bd::kPageSize)
            continue;
        const auto first = l.roles.begin() + page;
        if (std::find(first, first + bd::kPageSize, Role::Names) == first + bd::kPageSize)
            std::fill(first, first + bd::kPageSize, Role::Flip);
    }
    if (sweptFrom == 0) return l;
    auto pageOf = [](qint32 a) { return a - a % bd::kPageSize; };
    const qint32 from = pageOf(written[sweptFrom].second), oldestPage = pageOf(written[1].second);
    for (qint32 page = bd::kIntervalStart; page <= bd::kIntervalLastPage; page += bd::kPageSize) {
        bool swept = page >= from || page <= oldestPage;
        for (const auto& [log, at] : written) swept = swept || page == pageOf(at);
        if (!swept) std::fill(l.roles.begin() + page, l.roles.begin() + page + bd::kPageSize, Role::Skip);
    }
    return l;
}

// The full ring, its newest log an interval trend that stopped without its trailer (the
// instrument's power lost while logging) inside a page, the overwritten log's records on the next:
// it ends where it stopped, and those records pass with the tail.
Layout fullStoppedLayout() {
    return fullLayoutOf(
        [](std::vector<IntervalLog>& logs) {
            IntervalLog& newest = logs.back();
            newest = everykind::intervalLog(3, 1, false);
            newest.trailer.reset();
            newest.startOnNewPage = false;
            // As many records as end it in the middle of the page before the first log's records: room
            // for the unit that begins the next page, which an instrument would have written there.
            qint32 address = bd::kIntervalStart + 0x20;
            for (size_t n = 0; n + 1 < logs.size(); ++n)
                address = MemoryImageBuilder().placeIntervalLog(logs[n], address).next;
            for (int samples = 1400;; ++samples) {
                const IntervalLog trial = everykind::intervalLog(3, samples, false);
                const qint32 end = MemoryImageBuilder().placeIntervalLog(trial, address).next;
                if (end < address && end % bd::kPageSize >= 0x40 && end % bd::kPageSize <= 0xC0) {
                    newest.sections = trial.sections;
                    return;
                }
            }
        },
        3);
}

// A full ring turned round by whole pages: the same logs, written from another place, so the seam and
// the ring's end meet them elsewhere. Every address, its role and what it marks moves with its byte.
Layout turned(Layout l, qint32 pages) {
    const qint32 shift = pages * bd::kPageSize, size = 0x10000;
    auto moved = [&](qint32 a) {
        return a >= bd::kIntervalStart && a < bd::kIntervalStart + size
                   ? bd::kIntervalStart + (a - bd::kIntervalStart + shift) % size
                   : a;
    };
    Layout t = l;
    for (qint32 a = bd::kIntervalStart; a < bd::kIntervalStart + size; ++a) {
        const qint32 to = moved(a);
        t.image[to] = l.image[a];
        t.roles[size_t(to)] = l.roles[size_t(a)];
        t.recordAt[size_t(to)] = l.recordAt[size_t(a)] < 0 ? -1 : moved(l.recordAt[size_t(a)]);
    }
    t.logOf.clear();
    for (const auto& [record, header] : l.logOf) t.logOf[moved(record)] = moved(header);
    t.headers.clear();
    for (const auto& [at, header] : l.headers) t.headers[moved(at)] = header;
    t.trailers.clear();
    for (qint32 at : l.trailers) t.trailers.insert(moved(at));
    return t;
}

// The stopped newest log's ring with its oldest surviving header in the middle of the ring, and near
// its end, the newest log's records across it.
Layout fullStoppedMiddleLayout() {
    return turned(fullStoppedLayout(), 0x60);
}
Layout fullStoppedNearEndLayout() {
    return turned(fullStoppedLayout(), 0xD8);
}

// The full ring whose newest log's trailer ends in the page before the oldest surviving header's,
// nothing of an overwritten log left: its structure cannot show the seam, the log numbers do, and the
// trailer's dates, within the newest log's span, say it is that log's own. Every byte of that trailer
// gets every value.
Layout fullSeamUnseenLayout() {
    Layout l = fullSeamUnseenRing();
    const qint32 oldest = bd::FindIntervalTrendRange(l.image).start;
    const qint32 page = oldest - oldest % bd::kPageSize - bd::kPageSize;
    for (qint32 at = page; at + 4 < page + bd::kPageSize; ++at) {
        bd::TrailerLayout t;
        if (bd::MarkAt(l.image, at) && bd::IsIntervalTrailerTag(quint8(l.image[at + 4])) &&
            bd::IntervalTrailerLayout(l.image, at, t))
            mark(l, at, t.end - at, Role::Names);
    }
    return l;
}

Layout fullSeamUnseenRing() {
    return fullLayoutOf(
        [](std::vector<IntervalLog>& logs) {
            logs[1].startOnNewPage = true;
            qint32 address = bd::kIntervalStart + 0x20, oldest = -1;
            for (size_t n = 0; n + 1 < logs.size(); ++n) {
                const IntervalPlacement p = MemoryImageBuilder().placeIntervalLog(logs[n], address);
                if (n == 1) oldest = p.header;
                address = p.next;
            }
            const int reach = int((oldest - address + 0x10000) % 0x10000) / 4;
            for (int samples = reach - 300;; ++samples) {
                const IntervalLog trial = barHoleLog(3, samples, false);
                const qint32 end = MemoryImageBuilder().placeIntervalLog(trial, address).next;
                if (end < address && end > oldest - bd::kPageSize && end <= oldest) {
                    logs.back().sections = trial.sections;
                    return;
                }
            }
        },
        3);
}

// The full ring, the instrument's clock set back three years before its last two logs were written:
// the newest logs are dated before the others, and the seam comes from the ring itself.
Layout clockSetBackLayout() {
    return fullLayoutOf(
        [](std::vector<IntervalLog>& logs) {
            for (size_t n = logs.size() - 2; n < logs.size(); ++n) {
                RawDate& d = logs[n].header.date;
                d.yy = quint8(d.yy - 3);
                for (TrailerGas& g : logs[n].trailer->gases) g.maxDate = g.minDate = d;
                logs[n].trailer->last = d;
            }
        },
        2);
}

// The ordinary instrument, its second interval log's header ending within a few bytes of its page's
// end, so its data section (the mark and its first record) begins the next page: that record's kind
// byte read as a header's makes a header that ends the log before it. Only those two pages are swept
// (the ordinary layout sweeps the rest), the headers' and trailers' naming fields with every value.
Layout pageStartLayout() {
    MemoryImageBuilder b;
    b.image() = everykind::image();
    std::vector<IntervalLog> intervals{everykind::intervalLog(0, 24), everykind::intervalLog(1, 60),
                                       oneGasBarHoleLog(2, 60)};
    intervals[1].startOnNewPage = false;
    numberOneByOne(intervals);
    // An event takes four bytes and no sample: events in the first log move the second's header on.
    std::vector<IntervalPlacement> placed;
    for (int events = 0;; ++events) {
        b.fill(bd::kIntervalStart, 0x10000, 0xFF);
        placed = b.placeIntervalLogs(intervals);
        const qint32 section = placed[1].sections.front();
        if (section % bd::kPageSize == 0 && placed[1].header / bd::kPageSize != section / bd::kPageSize)
            break;
        if (events == bd::kPageSize / 4) {
            ADD_FAILURE() << "no data section at a page start";
            break;
        }
        intervals[0].sections[0].insert(intervals[0].sections[0].begin() + 1, IntervalRecord::event(0, 5, 3));
    }
    Layout l = withRoles(b.image());
    qint32 at = bd::kIntervalStart;
    for (const IntervalLog& log : intervals) {
        markIntervalLog(l, log, at, /*namingFieldsOnly=*/true);
        at = MemoryImageBuilder().placeIntervalLog(log, at).next;
    }
    const qint32 section = placed[1].sections.front(), headerPage = section - bd::kPageSize;
    for (qint32 page = bd::kIntervalStart; page <= bd::kIntervalLastPage; page += bd::kPageSize)
        if (page != headerPage && page != section)
            std::fill(l.roles.begin() + page, l.roles.begin() + page + bd::kPageSize, Role::Skip);
    return l;
}

// Statuses outside the status table, which the instrument may write: the ordinary instrument with
// such statuses among its events. Its trouble pages hold the body statuses 41 and 42, its alarm pages
// end in an event of status FFh (the erased byte), and its interval logs' events carry them.
Layout statusesLayout() {
    MemoryImageBuilder b;
    b.image() = everykind::image();
    b.fill(bd::kIntervalStart, 0x10000, 0xFF);
    for (int p = 0; p < 3; ++p) {
        EventLog alarms = everykind::eventPage(p);
        alarms.events = {{0, 47}, {1, 59}, {3, 11}, {2, 0xFF}};
        b.placeAlarmEventPage(p, alarms);
        EventLog troubles = everykind::eventPage(p + 100);
        troubles.events = {{15, 41}, {15, 42}, {0, 24}, {15, 16}};
        b.placeTroubleEventPage(p, troubles);
    }
    const quint8 outside[] = {41, 42, 59, 0xFF, 11, 24, 200, 47};
    std::vector<IntervalLog> intervals;
    for (int n = 0; n < 3; ++n) {
        IntervalLog log = everykind::intervalLog(n, 60);
        int k = n;
        for (IntervalRecord& r : log.sections[0])
            if ((r.b2 & 0x80) == 0) r.b3 = outside[k++ % std::size(outside)];
        intervals.push_back(log);
    }
    numberOneByOne(intervals);
    b.placeIntervalLogs(intervals);
    Layout l = withRoles(b.image());
    qint32 at = bd::kIntervalStart;
    for (const IntervalLog& log : intervals) {
        markIntervalLog(l, log, at);
        at = MemoryImageBuilder().placeIntervalLog(log, at).next;
    }
    return l;
}

// ---- The sweep

struct Silent {
    qint32 address;
    quint8 was, value;
    QString what;  // what changed
};

struct SweepResult {
    int cases = 0;
    std::vector<Silent> silent;
    // Damaged reads that named damage, each followed by a sound read into the same data location;
    // the outcomes imported (one per set of logs stored, LogSource); those that left other than what
    // a single sound read stores.
    int mended = 0, mendImports = 0;
    std::vector<Silent> unmended;
    // Interval reads that name damage yet store a log other than a sound read stores it.
    std::vector<Silent> storedOther;
    std::array<int, kRecordChanges> recordChanges{};  // stored changes of a record into a sound one, by class
    std::array<int, kFieldChanges> fieldChanges{};    // stored changes of a naming field into a sound value
    // Reads, silent or counted in a class above, that store an interval log whose listed gases' sample
    // counts lie more than one apart: a gas stored short or long for good. Sound reads store none.
    int countsApart = 0;
    int soundCalledDamaged = 0;
};

std::vector<quint8> valuesAt(const Layout& l, qint32 address) {
    const quint8 b = quint8(l.image[address]);
    std::vector<quint8> out;
    switch (l.roles[size_t(address)]) {
        case Role::Names:
            for (int v = 0; v < 256; ++v)
                if (v != b) out.push_back(quint8(v));
            return out;
        case Role::Sample:
            return {b == 0xFF ? quint8(0xFE) : quint8(0xFF)};
        case Role::Flip:
            return {quint8(b ^ 0x01)};
        case Role::Skip:
            return {};
        case Role::Plain:
            break;
    }
    for (quint8 v : {quint8(0xFF), quint8(0x00), quint8(b ^ 0x01)})
        if (v != b && std::find(out.begin(), out.end(), v) == out.end()) out.push_back(v);
    return out;
}

QString describe(const LogPrint& p) {
    QString s = QStringLiteral("samples");
    for (int n : p.samples) s += QStringLiteral(" %1").arg(n);
    s += QStringLiteral(" (no data");
    for (int n : p.noData) s += QStringLiteral(" %1").arg(n);
    return s +
           QStringLiteral("), file %1, events %2%3%4%5")
               .arg(p.trendBytes)
               .arg(p.events)
               .arg(p.summary ? QStringLiteral(", summary") : QString())
               .arg(p.names.isEmpty() ? QString() : QStringLiteral(", ") + p.names)
               .arg(p.logNo < 0 ? QString() : QStringLiteral(", log number %1").arg(p.logNo)) +
           describeSummary(p.trailer);
}

// What differs between the two reads, briefly: the first log that differs.
QString difference(const Tally& sound, const Tally& changed) {
    for (const auto& [key, p] : sound.logs) {
        const auto it = changed.logs.find(key);
        if (it == changed.logs.end()) return key + QStringLiteral(" lost");
        if (!(it->second == p))
            return key + QStringLiteral(": ") + describe(p) + QStringLiteral(" -> ") + describe(it->second);
    }
    for (const auto& [key, p] : changed.logs)
        if (!sound.logs.count(key)) return key + QStringLiteral(" invented: ") + describe(p);
    return {};
}

// Of a read that names damage: the first log it stores other than the sound read stores it, or that the
// sound read does not store; empty when none.
QString storedOtherThanSound(const Tally& sound, const Tally& changed) {
    for (const auto& [key, p] : changed.logs) {
        const auto it = sound.logs.find(key);
        if (it == sound.logs.end()) return key + QStringLiteral(" invented: ") + describe(p);
        if (!(it->second == p))
            return key + QStringLiteral(": ") + describe(it->second) + QStringLiteral(" -> ") + describe(p);
    }
    return {};
}

// True when the two reads store the same logs, which differ in their naming fields alone.
bool namesAloneDiffer(const Tally& sound, const Tally& changed) {
    return std::ranges::equal(sound.logs, changed.logs, [](const auto& a, const auto& b) {
        return a.first == b.first && a.second.sameBut(b.second);
    });
}

struct LayoutKind {
    const char* name;
    Layout (*make)();
};

const std::vector<LayoutKind>& layouts() {
    static const std::vector<LayoutKind> all{{"Ordinary", &ordinaryLayout},
                                             {"Wrapped", &wrappedLayout},
                                             {"FullIntervalRing", &fullLayout},
                                             {"FullRingNewestStopped", &fullStoppedLayout},
                                             {"FullRingClockSetBack", &clockSetBackLayout},
                                             {"StatusesOutsideTable", &statusesLayout},
                                             {"FullRingNewestStoppedMiddle", &fullStoppedMiddleLayout},
                                             {"FullRingNewestStoppedNearEnd", &fullStoppedNearEndLayout},
                                             {"FullRingSeamUnseen", &fullSeamUnseenLayout},
                                             {"PageStartSection", &pageStartLayout}};
    return all;
}

// One sweep: part `part` of `parts` of one region of one layout, each a test of its own, so that
// they run side by side and each stays short.
struct SweepCase {
    int layout;
    int region;
    int part, parts;
};

void PrintTo(const SweepCase& c, std::ostream* os) {
    *os << layouts()[size_t(c.layout)].name << " layout, " << regions()[size_t(c.region)].name << ", part "
        << c.part + 1 << " of " << c.parts;
}

// How many parts each region of each layout is swept in: about 10 s each on a quiet machine.
int partsOf(int layout, int region) {
    static const int
        parts[10]
             [7] = {
                 // power, alarm trends, snapshots, intervals, alarm events, trouble events, history
                 {1, 4, 1, 10, 1, 1, 1}, {1, 4, 2, 12, 2, 2, 2},
                 {0, 0, 0, 20, 0, 0, 0},  // the full interval rings alone
                 {0, 0, 0, 10, 0, 0, 0}, {0, 0, 0, 15, 0, 0, 0},
                 {0, 0, 0, 12, 2, 2, 0},  // the regions whose events carry statuses
                 {0, 0, 0, 10, 0, 0, 0}, {0, 0, 0, 10, 0, 0, 0},
                 {0, 0, 0, 10, 0, 0, 0}, {0, 0, 0, 2, 0, 0, 0},
             };
    const int n = parts[layout][region];
    return kSampleCases > 0 ? std::min(n, 1) : n;  // a sample: one part
}

std::vector<SweepCase> sweepCases() {
    std::vector<SweepCase> out;
    for (int l = 0; l < int(layouts().size()); ++l)
        for (int r = 0; r < int(regions().size()); ++r)
            for (int p = 0; p < partsOf(l, r); ++p) out.push_back({l, r, p, partsOf(l, r)});
    return out;
}

// The layouts, made once per test program.
const Layout& layoutOf(int index) {
    static std::map<int, Layout> made;
    auto it = made.find(index);
    if (it == made.end()) it = made.emplace(index, layouts()[size_t(index)].make()).first;
    return it->second;
}

// What a data location holds: every table's rows (but the columns that number rows or stamp the
// import) and every trend file's bytes.
struct Stored {
    std::map<QString, QStringList> tables;
    std::map<QString, QByteArray> files;
    friend bool operator==(const Stored&, const Stored&) = default;
};

// What differs, briefly: each table's rows against those wanted, the trend files, and the first row
// left that a sound read does not store.
QString difference(const Stored& wanted, const Stored& got) {
    QStringList out;
    QString left;
    for (const auto& [table, rows] : got.tables) {
        const QStringList want = wanted.tables.count(table) ? wanted.tables.at(table) : QStringList();
        if (rows == want) continue;
        out << QStringLiteral("%1: %2 rows, %3 wanted").arg(table).arg(rows.size()).arg(want.size());
        for (const QString& row : rows)
            if (left.isEmpty() && !want.contains(row)) left = table + QStringLiteral(" row ") + row.left(160);
    }
    for (const auto& [path, bytes] : wanted.files)
        if (!got.files.count(path) || got.files.at(path) != bytes)
            out << QStringLiteral("trend file %1 other").arg(path);
    for (const auto& [path, bytes] : got.files)
        if (!wanted.files.count(path)) out << QStringLiteral("trend file %1 left").arg(path);
    if (!left.isEmpty()) out << QStringLiteral("left: ") + left;
    return out.join(QStringLiteral("; "));
}

class OneByteDamageSweep : public RecordsDbTest, public ::testing::WithParamInterface<SweepCase> {
protected:
    void SetUp() override {
        RecordsDbTest::SetUp();
        // The data location where a damaged read and a sound one are stored (MendLocation), its empty
        // database made once to be copied.
        m_mend = root + QStringLiteral("/mend");
        QDir().mkpath(m_mend);
        QFile::rename(modMain::DatabasePath, m_mend + QStringLiteral("/empty.db"));
        // Read as the import reads, without storing: no database, so no log's trend file is another's.
        QFile::remove(modMain::DatabasePath);
        // Every read writes and takes away its trend files: in memory where the system offers it.
        if (QFileInfo(QStringLiteral("/dev/shm")).isWritable() && m_memory.isValid()) {
            modMain::DataFolder = m_memory.filePath(QStringLiteral("Data"));
            QDir().mkpath(modMain::DataFolder);
            imagePath = m_memory.filePath(QStringLiteral("ZD4410.DAT"));
            m_mend = m_memory.filePath(QStringLiteral("mend"));
            QDir().mkpath(m_mend);
            QFile::copy(root + QStringLiteral("/mend/empty.db"), m_mend + QStringLiteral("/empty.db"));
        }
        m_soundImage = QFileInfo(imagePath).dir().filePath(QStringLiteral("sound.DAT"));
    }

    // ---- A damaged read, then a sound one, into one data location
    // A read that named damage keeps the instrument's memory, so a later download reads it again; once
    // that read is sound, the data location must hold exactly what a single sound read stores: no row
    // or trend file of the damaged read left, no log stored twice. Two damaged reads that store logs of
    // the same bytes (the region's LogSource) store the same rows, so each such outcome is imported
    // once and its verdict kept for the others.

    // The data location of those reads in modMain's paths for its scope, emptied, and the clock pinned:
    // the rows that stamp the time of their import compare alike.
    class MendLocation {
    public:
        explicit MendLocation(const QString& root)
            : m_root(root), m_database(modMain::DatabasePath), m_data(modMain::DataFolder) {
            modMain::DatabasePath = root + QStringLiteral("/ZD4410.db");
            modMain::DataFolder = root + QStringLiteral("/Data");
            QFile::remove(modMain::DatabasePath);
            QFile::copy(root + QStringLiteral("/empty.db"), modMain::DatabasePath);
            QDir(modMain::DataFolder).removeRecursively();
            QDir().mkpath(modMain::DataFolder);
            platform::setNowForTesting(platform::makeDate(2030, 1, 2, 3, 4, 5));
        }
        ~MendLocation() {
            platform::setNowForTesting(-1);
            modMain::DatabasePath = m_database;
            modMain::DataFolder = m_data;
        }
        Stored stored() const {
            return {databaseContent(m_root + QStringLiteral("/ZD4410.db")),
                    trendFiles(m_root + QStringLiteral("/Data"))};
        }

    private:
        QString m_root, m_database, m_data;
    };

    // What a single sound read of the region stores.
    const Stored& soundStored(const Region& region) {
        if (!m_sound) {
            MendLocation location(m_mend);
            region.import(m_soundImage, instrument);
            m_sound = location.stored();
        }
        return *m_sound;
    }

    // Empty when the damaged image read, then the sound one, leave what a single sound read stores;
    // otherwise what differs.
    QString mend(const Region& region) {
        const Stored& wanted = soundStored(region);
        MendLocation location(m_mend);
        region.import(imagePath, instrument);
        region.import(m_soundImage, instrument);
        const Stored got = location.stored();
        return got == wanted ? QString() : difference(wanted, got);
    }

    // The outcome of a damaged read: the logs it stores, by key, with the bytes each is read from.
    static QByteArray outcomeOf(const Region& region, const QByteArray& image, const Tally& read) {
        std::vector<qint32> places;
        for (const auto& [key, print] : read.logs)
            places.push_back(key.section(QLatin1Char(' '), 0, 0).toInt());
        std::sort(places.begin(), places.end());
        QCryptographicHash hash(QCryptographicHash::Sha1);
        for (size_t i = 0; i < places.size(); ++i) {
            hash.addData(QByteArray::number(places[i]));
            hash.addData(region.source(image, places[i], places[(i + 1) % places.size()]));
        }
        return hash.result();
    }

    // The addresses of this part: the bytes of the region's pages in use, cut into parts of about
    // the same number of cases.
    static std::vector<qint32> addressesOf(const Layout& l, const Region& region, int part, int parts) {
        std::vector<qint32> all;
        std::vector<qint64> weight;
        qint64 total = 0;
        for (qint32 page = region.start; page < region.end; page += bd::kPageSize) {
            if (records::AllErased(l.image.mid(page, bd::kPageSize))) continue;
            for (qint32 a = page; a < page + bd::kPageSize; ++a) {
                all.push_back(a);
                total += qint64(valuesAt(l, a).size());
                weight.push_back(total);
            }
        }
        std::vector<qint32> out;
        std::set<int> kinds;
        const size_t every = size_t(std::max<qint64>(1, total / std::max<qint64>(1, kSampleCases)));
        for (size_t i = 0; i < all.size(); ++i) {
            if (weight[i] * parts / (total + 1) != part) continue;
            // A sample: a spread of the addresses, and the first of every kind of byte.
            const bool firstOfKind = kSampleCases > 0 && kinds.insert(kindOf(l, all[i])).second;
            if (kSampleCases == 0 || i % every == 0 || firstOfKind) out.push_back(all[i]);
        }
        return out;
    }

    // The kind of a byte, as far as the case classes it meets differ: its role, and where it tells a
    // data record's kind, gas or run or status (its third or fourth byte, of a sample or an event),
    // lies at an event list's end, or is an alarm-trend header's gas tag.
    static int kindOf(const Layout& l, qint32 address) {
        const int kind = int(l.roles[size_t(address)]) * 100;
        if (const qint32 start = l.recordAt[size_t(address)]; start >= 0 && address - start >= 2)
            return kind + 10 * (isSample(l.image.mid(start, 4)) ? 1 : 2) + (address - start);
        if (alarmHeaderTag(l, address)) return kind + 40;
        const qint32 page = address - address % bd::kPageSize;
        const int end = eventListEnd(l.image, page);
        if (end >= 0 && address - page >= end - 2 && address - page <= end)
            return kind + 30 + (address - page - end + 2);
        return kind;
    }

    // True for the gas tag of a block of an alarm-trend header (at +3Ch, +56h, ... of a ring block that
    // begins with the record mark).
    static bool alarmHeaderTag(const Layout& l, qint32 address) {
        const qint32 ring = address - bd::kAlarmTrendStart;
        if (ring < 0 || ring >= bd::kAlarmBlockCount * bd::kAlarmBlockSize) return false;
        const qint32 block = address - ring % bd::kAlarmBlockSize, at = ring % bd::kAlarmBlockSize;
        const qint32 gases = qint32(everykind::alarmLog(0).header.gases.size());
        return bd::MarkAt(l.image, block) && at >= bd::kHeaderGasOffset &&
               at < bd::kHeaderGasOffset + gases * bd::kGasBlockSize &&
               (at - bd::kHeaderGasOffset) % bd::kGasBlockSize == 0;
    }

    SweepResult sweep(const Layout& l, const Region& region, int part, int parts) {
        if (qEnvironmentVariableIntValue("ZD_SWEEP_COUNT")) {
            SweepResult r;
            for (qint32 a : addressesOf(l, region, part, parts)) r.cases += int(valuesAt(l, a).size());
            return r;
        }
        image.image() = l.image;
        saveImage();
        EXPECT_TRUE(image.saveTo(m_soundImage));
        QFile file(imagePath);
        EXPECT_TRUE(file.open(QIODevice::ReadWrite));
        SweepResult r;
        const Tally sound = region.read(imagePath);
        const bool mending = mendedBySoundRead(region);
        QByteArray current = l.image;  // the image as the file holds it
        // Each damaged outcome, whether it was stored and followed by a sound read, and what that left wrong.
        std::map<QByteArray, std::pair<bool, QString>> outcomes;
        const int every = mendEvery(region);
        r.soundCalledDamaged = sound.named() ? 1 : 0;
        EXPECT_FALSE(sound.named()) << region.name
                                    << " names damage in the sound image: " << sound.failLine.toStdString();
        EXPECT_FALSE(sound.logs.empty()) << region.name << " holds no log in the sound image";
        EXPECT_FALSE(std::ranges::any_of(sound.logs, [](const auto& log) { return log.second.countsApart; }))
            << region.name << " holds a log whose gases lie more than one sample apart in the sound image";
        // An interval log's naming field changed counts apart only where nothing else of what is
        // stored changes with it.
        const bool interval = region.start == bd::kIntervalStart;
        for (qint32 a : addressesOf(l, region, part, parts)) {
            const quint8 was = quint8(l.image[a]);
            for (quint8 v : valuesAt(l, a)) {
                putByte(file, a, v);
                current[a] = char(v);
                const Tally changed = region.read(imagePath);
                ++r.cases;
                if (changed.named() && mending) {
                    const auto [it, first] = outcomes.try_emplace(outcomeOf(region, current, changed));
                    if (first && int(outcomes.size() - 1) % every == 0) {
                        ++r.mendImports;
                        it->second = {true, mend(region)};
                    }
                    if (it->second.first) ++r.mended;
                    if (!it->second.second.isEmpty()) r.unmended.push_back({a, was, v, it->second.second});
                }
                if (interval && changed.named())
                    if (const QString other = storedOtherThanSound(sound, changed); !other.isEmpty())
                        r.storedOther.push_back({a, was, v, other});
                if (changed.named() || changed.logs == sound.logs) continue;
                if (std::ranges::any_of(changed.logs, [](const auto& log) { return log.second.countsApart; }))
                    ++r.countsApart;
                if (const RecordChange c = recordChange(l, a, v); c != RecordChange::None)
                    ++r.recordChanges[size_t(c)];
                else if (const FieldChange f = fieldChange(l, a, v);
                         f != FieldChange::None &&
                         (!interval || f == FieldChange::NumberToZero || namesAloneDiffer(sound, changed)))
                    ++r.fieldChanges[size_t(f)];
                else
                    r.silent.push_back({a, was, v, difference(sound, changed) + recordNote(l, a, v)});
            }
            putByte(file, a, was);
            current[a] = char(was);
        }
        return r;
    }

    static void putByte(QFile& file, qint32 address, quint8 value) {
        const char c = char(value);
        ASSERT_TRUE(file.seek(address));
        ASSERT_EQ(file.write(&c, 1), 1);
        ASSERT_TRUE(file.flush());
    }

    QTemporaryDir m_memory{QStringLiteral("/dev/shm/zd-sweep-XXXXXX")};
    QString m_mend;        // the data location of the reads that store
    QString m_soundImage;  // the sound image, beside the one changed byte by byte
    std::optional<Stored> m_sound;

    static void print(const SweepCase& c, const SweepResult& r) {
        std::printf(
            "%s layout, %s, part %d of %d: %d cases, %d silent, %d sound images called damaged; "
            "a record into another sound record:",
            layouts()[size_t(c.layout)].name, regions()[size_t(c.region)].name, c.part + 1, c.parts, r.cases,
            int(r.silent.size()), r.soundCalledDamaged);
        for (int k = 1; k < kRecordChanges; ++k)
            std::printf("%s %d %s", k == 1 ? "" : ",", r.recordChanges[size_t(k)], nameOf(RecordChange(k)));
        std::printf("; a naming field into another sound value:");
        for (int k = 1; k < kFieldChanges; ++k)
            std::printf("%s %d %s", k == 1 ? "" : ",", r.fieldChanges[size_t(k)], nameOf(FieldChange(k)));
        std::printf("; a log's gases more than one sample apart: %d\n", r.countsApart);
        if (r.mended > 0)
            std::printf(
                "  %d damaged reads followed by a sound one (%d outcomes stored), %d left other than "
                "a sound read stores\n",
                r.mended, r.mendImports, int(r.unmended.size()));
        const bool all = qEnvironmentVariableIntValue("ZD_SWEEP_LIST") != 0;
        if (!r.storedOther.empty())
            std::printf("  %d damaged reads stored a log other than a sound read stores it\n",
                        int(r.storedOther.size()));
        for (const auto* list : {&r.silent, &r.unmended, &r.storedOther}) {
            int shown = 0;
            for (const Silent& s : *list) {
                if (!all && ++shown > 20) {
                    std::printf("    ... (ZD_SWEEP_LIST=1 lists them all)\n");
                    break;
                }
                std::printf("    %s%05Xh %02X -> %02X: %s\n",
                            list == &r.unmended      ? "then sound: "
                            : list == &r.storedOther ? "damaged: "
                                                     : "",
                            unsigned(s.address), s.was, s.value, s.what.toUtf8().constData());
            }
        }
        std::fflush(stdout);
    }
};

TEST_P(OneByteDamageSweep, LosesOrInventsNothingSilently) {
    const SweepCase& c = GetParam();
    const std::string name = layouts()[size_t(c.layout)].name;
    if (name.starts_with("Full")) {
        for (qint32 page = bd::kIntervalStart; page <= bd::kIntervalLastPage; page += bd::kPageSize)
            ASSERT_FALSE(bd::IsBlankPage(layoutOf(c.layout).image, page)) << page;
    }
    if (name == "FullRingSeamUnseen") {
        // Only the log numbers tell its seam: nothing kept, nothing disputed.
        const bd::RingRange range = bd::FindIntervalTrendRange(layoutOf(c.layout).image);
        ASSERT_EQ(range.newestEnd, bd::NewestEnd::Trailer);
        ASSERT_TRUE(range.kept.empty() && range.disputed.empty());
        ASSERT_EQ(range.start % bd::kPageSize, 0);
    }
    if (name.starts_with("FullRingNewestStopped"))
        ASSERT_EQ(bd::FindIntervalTrendRange(layoutOf(c.layout).image).newestEnd, bd::NewestEnd::Stopped);
    const SweepResult r = sweep(layoutOf(c.layout), regions()[size_t(c.region)], c.part, c.parts);
    print(c, r);
    EXPECT_GT(r.cases, 0);
    EXPECT_EQ(r.silent.size(), 0u);
    EXPECT_EQ(r.unmended.size(), 0u);
    EXPECT_EQ(r.storedOther.size(), 0u);
    EXPECT_EQ(r.countsApart, 0);
}

INSTANTIATE_TEST_SUITE_P(EveryRegion, OneByteDamageSweep, ::testing::ValuesIn(sweepCases()),
                         [](const ::testing::TestParamInfo<SweepCase>& info) {
                             std::string name = std::string(layouts()[size_t(info.param.layout)].name) + "_" +
                                                regions()[size_t(info.param.region)].name;
                             if (info.param.parts > 1) name += "_" + std::to_string(info.param.part + 1);
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

}  // namespace

// Every page-final data record of the full rings read as erased: FF FF FF FF (the shape of a log
// that stopped there, which the ring's other witnesses must deny) and FF FF 80 FF. Named, or nothing
// stored differs.
class PageFinalRecordErased : public OneByteDamageSweep {};

TEST_P(PageFinalRecordErased, IsNamedOrChangesNothing) {
    const Layout& l = layoutOf(GetParam().layout);
    const Region& region = regions()[kIntervals];
    image.image() = l.image;
    saveImage();
    QFile file(imagePath);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const Tally sound = region.read(imagePath);
    ASSERT_FALSE(sound.named()) << sound.failLine.toStdString();
    int cases = 0;
    std::vector<std::string> silent;
    for (qint32 page = bd::kIntervalStart; page <= bd::kIntervalLastPage; page += bd::kPageSize) {
        const qint32 last = page + bd::kPageSize - 4;
        if (l.recordAt[size_t(last)] != last) continue;
        for (const QByteArray& erased : {QByteArray::fromHex("FFFFFFFF"), QByteArray::fromHex("FFFF80FF")}) {
            for (int k = 0; k < 4; ++k) putByte(file, last + k, quint8(erased[k]));
            const Tally changed = region.read(imagePath);
            ++cases;
            if (!changed.named() && !(changed.logs == sound.logs))
                silent.push_back(QString::number(last, 16).toStdString() + " " +
                                 erased.toHex().toStdString() + ": " +
                                 difference(sound, changed).toStdString());
            for (int k = 0; k < 4; ++k) putByte(file, last + k, quint8(l.image[last + k]));
        }
    }
    std::printf("%s layout: %d page-final records erased, %d silent\n",
                layouts()[size_t(GetParam().layout)].name, cases, int(silent.size()));
    for (const std::string& line : silent) std::printf("    %s\n", line.c_str());
    EXPECT_GT(cases, 0);
    EXPECT_TRUE(silent.empty());
}

std::vector<SweepCase> fullRingLayouts() {
    std::vector<SweepCase> out;
    for (int l = 0; l < int(layouts().size()); ++l)
        if (std::string(layouts()[size_t(l)].name).starts_with("Full")) out.push_back({l, kIntervals, 0, 1});
    return out;
}

INSTANTIATE_TEST_SUITE_P(FullRings, PageFinalRecordErased, ::testing::ValuesIn(fullRingLayouts()),
                         [](const ::testing::TestParamInfo<SweepCase>& info) {
                             return std::string(layouts()[size_t(info.param.layout)].name);
                         });
