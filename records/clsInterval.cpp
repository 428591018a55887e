/*
 * Gathers one interval-trend log from a memory image, stores it and loads it back. Parsing takes
 * the header first, then the data words, then the trailer, because the header gives the start
 * date, interval and decimals by which later words become dates and values. Parsed samples go
 * straight to the trend file under a counter per gas, while events collect in a table held here.
 * Storing compares this read with the row already held and either keeps that row or replaces it.
 * Loading fills the sample table from the trend file and the event table from the database, and
 * the cursor and search methods walk both as one time line.
 */
#include "records/clsInterval.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <stdexcept>
#include <utility>

#include "core/IntervalRingUnits.h"
#include "core/clsInstrument.h"
#include "core/modBinaryDump.h"
#include "core/modGasCommon.h"
#include "core/modMain.h"
#include "core/modTrendFile.h"
#include "platform/Database.h"
#include "platform/VbFormat.h"
#include "records/IntervalUnits.h"
#include "records/LogStore.h"
#include "records/LogType.h"
#include "records/OldTrendFileNames.h"

using platform::OleDate;
using namespace records;
namespace bd = modBinaryDump;

namespace {

constexpr OleDate kZeroDate = 0.0;
constexpr qint32 kFreeSlotCode = -101;

// These three values are small whole numbers that a float holds exactly, so the equality tests are
// reliable. SetTrailer uses this to tell a block that holds only markers from one with a real
// reading.
bool isMarkerValue(float v) {
    return v == -121.0f || v == -118.0f || v == -101.0f;
}

// Dates are compared as whole seconds where samples and events are merged, so a rounding
// difference in the fraction of a day does not decide which comes first.
qint64 secondsOf(OleDate date) {
    return SecondClock(date).seconds();
}

}  // namespace

clsInterval::clsInterval() {
    ClearDatas();
}

// Only the counts go back to zero. The sample and event tables keep their memory and their old
// rows, which are written over from row 0 as the next log arrives. A database path set on this
// object is lost, since the program's own path is taken afresh.
void clsInterval::ClearDatas() {
    m_duplicate = false;
    m_error = false;
    m_key.clear();
    m_seqNo = 0;
    m_dataCount = 0;
    m_eventCount = 0;
    m_sampleCounter = {};
    m_header.Clear();
    m_trailerValueFound = false;
    m_trailerRead = false;
    m_storedAgain = false;
    m_trendFileDamaged = false;
    m_eventCodesDamaged = false;
    m_trendFile = {};
    m_databasePath = modMain::DatabasePath;
}

// ---- Events and samples

void clsInterval::ensureSamples() {
    if (m_samples.empty()) m_samples.resize(size_t(kSampleRows));
}

void clsInterval::ensureEvents() {
    if (m_events.size() < size_t(kEventRows)) m_events.resize(size_t(kEventRows));
}

void clsInterval::setEventCount(qint32 count) {
    ensureEvents();
    m_eventCount = count;
}

// Gases with an event at exactly the same time share one row. A second event of the same gas at
// that time finds its slot taken and gets a new row, so neither is lost. For example, gas 0 and
// gas 2 at 10:00:00 fill row 0, and another event of gas 0 at 10:00:00 goes to row 1. Returns the
// row used. Both a bad gas and a full table throw std::out_of_range, and parseEvent relies on the
// latter.
qint16 clsInterval::AddEvents(int gas, OleDate when, qint32 code, OleDate baseDate) {
    if (gas < 0 || gas > 5) throw std::out_of_range("event gas out of range");
    qint32 target = -1;
    for (qint32 row = 0; row < m_eventCount; ++row) {
        const EventRow& e = m_events[size_t(row)];
        if (e.date == when && e.codes[size_t(gas)] == kFreeSlotCode) target = row;
    }
    if (target < 0) {
        if (m_eventCount >= kEventRows) throw std::out_of_range("event table full");
        target = m_eventCount;
        // Rows are made as events come: most logs hold a few, and a download reads many logs.
        if (size_t(target) >= m_events.size()) m_events.emplace_back();
        // The reference is taken only after the table may have grown, because growing a vector can
        // move its rows.
        EventRow& fresh = m_events[size_t(target)];
        for (int g = 0; g < 5; ++g) fresh.codes[size_t(g)] = kFreeSlotCode;
        ++m_eventCount;
    }
    EventRow& e = m_events[size_t(target)];
    e.date = when;
    e.codes[size_t(gas)] = float(code);
    e.baseDate = baseDate;
    return qint16(target);
}

// Decides whether newCode outranks currentCode. An empty slot (-101 or 0) gives way to anything,
// and a new code outside -107..-102 wins without a look at the ranking. Within that range the
// cases below decide: -106 over -107 gives true, while -107 over -106 gives false.
bool clsInterval::priorityEvent(qint32 newCode, float currentCode) const {
    if (currentCode == -101.0f || currentCode == 0.0f) return true;
    if (newCode < -107 || newCode > -102) return true;
    const int current = int(currentCode);
    // A current value with a fraction is a reading and no code, so it has no place in the ranking
    // and gives way.
    if (float(current) != currentCode) return true;
    switch (current) {
        case -103:
            return newCode == -102;
        case -104:
            return newCode != -102 && newCode != -103;
        case -105:
            return false;
        case -106:
            return newCode == -105;
        case -107:
            return newCode == -105 || newCode == -106;
        default:
            return true;
    }
}

// Finds the row by exact date, so values of several gases at one time land side by side; an
// unknown date takes the next row. The search runs over every filled row, and the cost of each
// call grows with the table. Returns the row, or throws std::out_of_range for a bad gas or a full
// table.
qint32 clsInterval::AddValue(int gas, OleDate when, float value) {
    if (gas < 0 || gas > 4) throw std::out_of_range("sample gas out of range");
    ensureSamples();
    qint32 target = -1;
    for (qint32 row = 0; row < m_dataCount; ++row)
        if (m_samples[size_t(row)].date == when) target = row;
    if (target < 0) {
        if (m_dataCount >= kSampleRows) throw std::out_of_range("sample table full");
        target = m_dataCount;
        SampleRow& fresh = m_samples[size_t(target)];
        fresh.date = when;
        for (int g = 0; g < 4; ++g) fresh.values[size_t(g)] = kNoData;
        ++m_dataCount;
    }
    m_samples[size_t(target)].values[size_t(gas)] = value;
    return target;
}

// A count that is negative or reaches kCondenseAbove is ignored without an error and the old count
// stays.
void clsInterval::setDataCount(qint32 count) {
    if (count < 0 || count >= kCondenseAbove) return;
    ensureSamples();
    m_dataCount = count;
}

// The two indexes fail differently: a gas outside 0..5 throws, while a row outside the table gives
// an Empty value. The setter follows the same split and ignores such a row.
QVariant clsInterval::GasEvent(int gas, qint32 row) const {
    if (gas < 0 || gas > 5) throw std::out_of_range("event gas out of range");
    return inEvents(row) ? QVariant(m_events[size_t(row)].codes[size_t(gas)]) : EmptyValue();
}

void clsInterval::setGasEvent(int gas, qint32 row, float code) {
    if (gas < 0 || gas > 5) throw std::out_of_range("event gas out of range");
    if (inEvents(row)) m_events[size_t(row)].codes[size_t(gas)] = code;
}

QVariant clsInterval::GasValue(int gas, qint32 row) const {
    if (gas < 0 || gas > 4) throw std::out_of_range("sample gas out of range");
    return inSamples(row) ? QVariant(m_samples[size_t(row)].values[size_t(gas)]) : EmptyValue();
}

void clsInterval::setGasValue(int gas, qint32 row, float value) {
    if (gas < 0 || gas > 4) throw std::out_of_range("sample gas out of range");
    if (inSamples(row)) m_samples[size_t(row)].values[size_t(gas)] = value;
}

OleDate clsInterval::DateTimes(qint32 row) const {
    return inSamples(row) ? m_samples[size_t(row)].date : kZeroDate;
}

void clsInterval::setDateTimes(qint32 row, OleDate value) {
    if (inSamples(row)) m_samples[size_t(row)].date = value;
}

OleDate clsInterval::EventDateTimes(qint32 row) const {
    return inEvents(row) ? m_events[size_t(row)].date : kZeroDate;
}

void clsInterval::setEventDateTimes(qint32 row, OleDate value) {
    if (inEvents(row)) m_events[size_t(row)].date = value;
}

OleDate clsInterval::StartTime(qint32 row) const {
    return inSamples(row) ? m_samples[size_t(row)].startTime : kZeroDate;
}

void clsInterval::setStartTime(qint32 row, OleDate value) {
    if (inSamples(row)) m_samples[size_t(row)].startTime = value;
}

// Puts both cursors on the same row number before a walk with getOrder. A negative start counts as
// nothing left in either table, so getOrder then returns 0 at once.
void clsInterval::setOrder(qint32 start) {
    m_sampleCursor = start;
    m_eventCursor = start;
}

// Merges the two tables by time, one step a call, and expects each to be in ascending order. The
// result is the sample's row + 1, the complement of the event's row, or 0 at the end. With samples
// at 10:00 and 10:02 and one event at 10:01, the calls return 1, -1, 2 and 0.
qint32 clsInterval::getOrder() {
    const bool samplesLeft = m_sampleCursor < m_dataCount && m_sampleCursor >= 0;
    const bool eventsLeft = m_eventCursor < m_eventCount && m_eventCursor >= 0;
    bool sampleFirst = samplesLeft;
    // With rows left in both tables the earlier one goes first, and in the same second the sample
    // goes before the event.
    if (samplesLeft && eventsLeft)
        sampleFirst = secondsOf(m_events[size_t(m_eventCursor)].date) -
                          secondsOf(m_samples[size_t(m_sampleCursor)].date) >=
                      0;
    if (sampleFirst) return ++m_sampleCursor;
    if (eventsLeft) return ~(m_eventCursor++);
    return 0;
}

// Finds the earliest sample later than when, or -1. All rows from startRow on are looked at, so
// the table need not be sorted; among equal dates the last row wins. A negative startRow counts as
// 0.
qint32 clsInterval::SerchDatas(OleDate when, qint32& startRow) const {
    qint32 found = -1;
    for (qint32 row = qMax(startRow, 0); row < m_dataCount; ++row) {
        const OleDate d = m_samples[size_t(row)].date;
        if (d > when && (found < 0 || d <= m_samples[size_t(found)].date)) found = row;
    }
    return found;
}

qint32 clsInterval::SerchEvent(OleDate when, qint32 startRow) const {
    qint32 found = -1;
    for (qint32 row = qMax(startRow, 0); row < m_eventCount; ++row) {
        const OleDate d = m_events[size_t(row)].date;
        if (d > when && (found < 0 || d <= m_events[size_t(found)].date)) found = row;
    }
    return found;
}

// Finds the first sample or event after a moment and returns it in getOrder's form: row + 1 for a
// sample, ~row for an event, 0 for none. Row 0 therefore gives 1 or -1, which leaves 0 free. A
// moment not strictly between the start of 1998 and the start of 2199 also gives 0.
qint32 clsInterval::SerchValue(OleDate when) const {
    const OleDate lower = platform::makeDate(1998, 1, 1);
    const OleDate upper = platform::makeDate(2199, 1, 1);
    if (!(when > lower && when < upper)) return 0;
    qint32 start = 0;
    qint32 sample = SerchDatas(when, start);
    qint32 event = SerchEvent(when, 0);
    if (sample >= 0 && !(m_samples[size_t(sample)].date > lower)) sample = -1;
    if (event >= 0 && !(m_events[size_t(event)].date > lower)) event = -1;
    if (sample < 0 && event < 0) return 0;
    if (sample < 0) return ~event;
    if (event < 0) return sample + 1;
    const OleDate sd = m_samples[size_t(sample)].date;
    const OleDate ed = m_events[size_t(event)].date;
    // Here a tie within one second goes to the event, whereas getOrder gives the sample first.
    if (secondsOf(sd) == secondsOf(ed)) return ~event;
    return ed < sd ? ~event : sample + 1;
}

// ---- Header and gas table

QVariant clsInterval::GasBaseInfo(int field) const {
    return GasBaseInfoValue(m_header, field, /*hasLast=*/true);
}

void clsInterval::setGasBaseInfo(int field, const QVariant& value) {
    SetGasBaseInfoValue(m_header, field, value, /*hasLast=*/true);
}

QVariant clsInterval::GasListInfo(int gas, int field) const {
    return GasListInfoValue(m_header, gas, field);
}

void clsInterval::setGasListInfo(int gas, int field, const QVariant& value) {
    SetGasListInfoValue(m_header, gas, field, value);
}

// ---- Parsing

void clsInterval::SetHeader(QByteArrayView page, int at, const bd::RingHeaderFields& header) {
    // The layout may be used only when the header was laid out, so this check has to come before
    // the read.
    if (!header.laidOut) throw bd::DumpRangeError(at, bd::kHeaderGasOffset, page.size());
    ReadLogHeader(page, at, header.layout, HeaderKind::IntervalTrend, m_header);
}

// Bit 80h of kind marks a run of samples and the low four bits name the gas. So 82h is a run for
// gas 2, with word as the reading and run as its length. For 0Fh, an event for gases 0..4, word is
// a time in seconds and run is the status byte.
bool clsInterval::SetData(quint16 word, quint8 kind, quint8 run, modTrendFile::TrendFileWriter& trendFile) {
    const int gas = kind & 0x0F;
    if (kind & 0x80) return parseSample(quint8(word >> 8), quint8(word), gas, run, trendFile);
    return parseEvent(word, gas, run);
}

bool clsInterval::parseSample(quint8 b0, quint8 b1, int gas, int run,
                              modTrendFile::TrendFileWriter& trendFile) {
    if (gas > 4) return false;
    // One word stands for the whole run, so every sample of the run gets this value. The decimals
    // come from the gas record, which is why the header must have been read first.
    const float v = bd::DecodeValueWord(quint16((b0 << 8) | b1), m_header.Gas[size_t(gas)].Point);
    const SecondClock clock(m_header.Dates);
    // The counter carries on from one run of the gas to the next. It is both the record number in
    // the trend file and the sample's place in time, so a run left out would shift all later
    // samples of that gas.
    qint32& counter = m_sampleCounter[size_t(gas)];
    // The run's last sample is its latest: when that one leaves the calendar, the log's own bytes are
    // damaged (a wild interval or run length), and none of it can be stored as a date.
    if (!clock.inCalendar((qint64(counter) + run) * m_header.Interval))
        throw DamagedLogError("interval trend sample dated past 9999-12-31");
    for (int i = 0; i < run; ++i) {
        // Counting up before writing makes record numbers start at 1 and dates the first sample
        // one interval after the start. With 5 samples read, an interval of 10 s and a run of 3,
        // this writes records 6, 7 and 8 at 60, 70 and 80 s.
        ++counter;
        if (!trendFile.writeValue(counter, gas + 1, v, clock.after(qint64(counter) * m_header.Interval)))
            throw trendFile.error();
    }
    return true;
}

bool clsInterval::parseEvent(quint16 seconds, int gas, quint8 status) {
    const qint32 code = EventStatusCode(status);
    // Gas 15 addresses slots 0..4 together, and each gets the event at a time worked out from its
    // own sample counter.
    const int first = gas == 15 ? 0 : gas;
    const int last = gas == 15 ? 4 : gas;
    const SecondClock clock(m_header.Dates);
    for (int l = first; l <= last; ++l) {
        // Numbers 6..14 name no slot and must be turned away before the gas table is indexed.
        if (l > 5) return false;
        const bool named = !m_header.Gas[size_t(l)].Name.isEmpty();
        // A slot without a gas name takes no event, except one that IsBodyStateEvent accepts for
        // that slot and code.
        if (!named && !m_header.IsBodyStateEvent(l, code)) continue;
        qint64 w = seconds;
        // Above 900 s only the remainder within one interval counts: with an interval of 60 s,
        // 1000 becomes 40. A zero interval is refused first, since the remainder would divide by
        // zero.
        if (w > 900) {
            if (m_header.Interval == 0) return false;
            w %= m_header.Interval;
        }
        // Slot 5 has no sample counter: its event cannot be timed.
        if (l == 5) return false;
        // The event is timed from the latest sample of its gas, so words must be parsed in the
        // order they were recorded. After 4 samples at 60 s, an event word of 20 lies 260 s after
        // the start.
        const qint64 offset = qint64(m_sampleCounter[size_t(l)]) * m_header.Interval + w;
        if (!clock.inCalendar(offset)) throw DamagedLogError("interval trend event dated past 9999-12-31");
        const OleDate when = clock.after(offset);
        try {
            AddEvents(l, when, code, m_header.Dates);
        } catch (const std::out_of_range&) {
            return false;  // the event table is full: this event is dropped
        }
    }
    return true;
}

// The readings are decoded with each gas's decimals, so the header must come first. The blocks are
// taken in order, because one without a gas tag belongs to the gas before it, or to gas 0 at the
// start.
void clsInterval::SetTrailer(const bd::RingTrailerFields& trailer) {
    int gas = 0;
    for (const bd::RingTrailerBlock& b : trailer.blocks) {
        // A block whose tag names no gas is the previous block's gas.
        if (bd::IsIntervalTrailerTag(b.tag)) gas = b.tag & 0x0F;
        GasRecord& r = m_header.Gas[size_t(gas)];
        r.Avr = bd::DecodeValueWord(b.avg, r.Point);
        r.Max = bd::DecodeValueWord(b.max, r.Point);
        r.MaxDate = b.maxDate.value;
        r.Min = bd::DecodeValueWord(b.min, r.Point);
        r.MinDate = b.minDate.value;
        // One reading that is not a marker, in any block, is enough to set the flag, and later
        // blocks do not take it back.
        if (IsBarHole(m_header) && (!isMarkerValue(r.Avr) || !isMarkerValue(r.Max) || !isMarkerValue(r.Min)))
            m_trailerValueFound = true;
    }
    m_header.Last = trailer.last.value;
    m_trailerRead = true;
}

QString clsInterval::TrendFilePath() const {
    return records::TrendFilePath(modMain::DataFolder, m_header.FolderID, m_header.Names, logType());
}

bool clsInterval::TrendFileOfAnotherLog() const {
    return records::TrendFileOfAnotherLog(m_databasePath, m_header, logType());
}

bool clsInterval::TrendFileOfAnotherLog(records::DatabaseOnce& db) const {
    return records::TrendFileOfAnotherLog(db, m_header, logType());
}

// ---- Storage

int clsInterval::logType() const {
    return IntervalRingKind(m_header);
}

bool clsInterval::CheckDuplicate() const {
    return LogHeadExists(m_databasePath, m_header, logType());
}

bool clsInterval::CheckDuplicate(records::DatabaseOnce& db) const {
    return LogHeadExists(db, m_header, logType());
}

std::optional<clsInterval::StoredRow> clsInterval::storedRow(platform::Database& db) const {
    return FindStoredTrendRow(db, m_header, logType());
}

// A database that cannot be had counts the same as a log without a row. The file is judged before
// the closed mark, so a closed row whose file is not whole still reports NotWhole.
clsInterval::StoredCopy clsInterval::StoredSamples(records::DatabaseOnce& once) const {
    platform::Database* db = once.get();
    const std::optional<StoredRow> row = db ? storedRow(*db) : std::nullopt;
    if (!row) return StoredCopy::None;
    if (!StoredWhole(*row, TrendFilePath(), m_header.Dates)) return StoredCopy::NotWhole;
    return row->closed ? StoredCopy::Whole : StoredCopy::Unclosed;
}

// Each gas numbers its records with its own counter, so the highest counter is the length of the
// file: counters of 40, 40, 38, 0 and 0 mean 40 records.
qint32 clsInterval::recordsRead() const {
    // A record of the trend file per sample of the most sampled gas.
    return *std::max_element(m_sampleCounter.begin(), m_sampleCounter.end());
}

// True for a log without a row. Otherwise the row must still be open and this read must bring more
// samples without losing events; more events alone do not count here, unlike in holdsLess.
bool clsInterval::SamplesOutgrowStoredCopy(records::DatabaseOnce& once) const {
    platform::Database* db = once.get();
    const std::optional<StoredRow> row = db ? storedRow(*db) : std::nullopt;
    if (!row) return true;
    return !row->closed && recordsRead() > row->records && m_eventCount >= row->events;
}

// True when this read may replace the row. It must not fall short in records or events, and must
// add to one of them or bring the trailer. Against an open row of 100 records and 3 events, a read
// of 120 and 3 replaces it, 120 and 2 does not, and 100 and 3 does only with a trailer.
bool clsInterval::holdsLess(const StoredRow& row) const {
    const qint32 records = recordsRead();
    if (row.closed || records < row.records || m_eventCount < row.events) return false;
    return records > row.records || m_eventCount > row.events || m_trailerRead;
}

void clsInterval::Update() {
    SaveToDatabase();
}

void clsInterval::SaveToDatabase() {
    if (unfinishedBarHole()) {
        StoreSettled(false);
        return;  // nothing is opened
    }
    StoreTrendLogAloneAndSettle(
        *this, m_databasePath, m_madeTrendFile, [this] { return TrendFilePath(); },
        [this](platform::Database& db) { storeRows(db); });
}

// The replacement file is taken out of the member before it is settled, so a second call finds
// none and cannot settle it twice. Without a commit, the marks that say something was stored again
// are withdrawn.
void clsInterval::StoreSettled(bool committed) {
    if (!committed) m_storedAgain = m_samplesWrittenAgain = false;
    if (const auto file = std::exchange(m_replacementFile, nullptr)) file->settle(committed);
}

void clsInterval::StoreInto(platform::Database& db) {
    StoreOrTakeAwayTrendFile(
        m_madeTrendFile, [this] { return TrendFilePath(); }, [&] { storeRows(db); });
}

// Stores the head and its events, or nothing for a log marked Error, an unfinished bar hole or a
// row that is already as good. It opens no transaction itself, so a throw part-way leaves the
// undoing to the caller.
void clsInterval::storeRows(platform::Database& db) {
    m_storedAgain = false;
    if (unfinishedBarHole() || m_error) return;
    const std::optional<StoredRow> stored = storedRow(db);
    if (stored && !holdsLess(*stored)) {
        // The row stays; a stored file that was not whole takes this read's samples here, inside the
        // log's savepoint, so an undone store puts the old file back.
        if (m_replacementFile) m_replacementFile->putInPlace();
        return;
    }
    // This stands before the deletes, so a missing instrument stops the store while the old row is
    // still whole.
    if (!m_instrument) throw std::logic_error("interval trend stored without an instrument");
    if (stored) {
        // What a read left short is no stored log: this read's rows take its place, in the caller's
        // transaction with them.
        ExecutePrepared(db, QStringLiteral("DELETE FROM Interval_Event WHERE RelNo=?"), {stored->seqNo});
        // The events carry this head's SeqNo in RelNo. Both deletes are needed, or events would
        // stay behind with no head.
        ExecutePrepared(db, QStringLiteral("DELETE FROM Log_Head WHERE SeqNo=?"), {stored->seqNo});
        m_storedAgain = true;
        // This read's file takes the short copy's place here, inside the row's savepoint, so the
        // row counts it and an undone store puts the old file back.
        if (m_replacementFile) m_replacementFile->putInPlace();
    }

    // A header followed straight by its trailer never made a trend file: it counts its events alone.
    const QString trendPath = TrendFilePath();
    // Dcount has to be final before InsertLogHead writes the header. It adds both tables: 500 file
    // records and 4 events give 504.
    if (!m_header.Names.isEmpty() && QFile::exists(trendPath))
        m_header.Dcount = TrendRecordCount(trendPath) + m_eventCount;
    else
        m_header.Dcount = m_eventCount;

    const platform::SeqNumber head =
        InsertLogHead(db, m_header, logType(), m_instrument->RomNumber(), HeadColumns{true, true});
    // Each event takes its key in table order, and loadEvents sorts by that key when it reads them
    // back.
    platform::SeqNumbers eventKeys = db.seqNumbers("Interval_Event");
    // The statement has to live as long as the loop, because insert may refer to the one held
    // here.
    std::optional<platform::Statement> ownInsert;
    platform::Statement& insert = PreparedOrOwn(
        db,
        QStringLiteral(
            "INSERT INTO Interval_Event(SeqNo,RelNo,Datetimes,BaseDate,Gas1Event,Gas2Event,Gas3Event,"
            "Gas4Event,Gas5Event) VALUES (?,?,?,?,?,?,?,?,?)"),
        ownInsert);
    for (qint32 row = 0; row < m_eventCount; ++row) {
        const EventRow& e = m_events[size_t(row)];
        platform::SqlParams p{eventKeys.next(), head, platform::SqlDate{e.date},
                              platform::SqlDate{e.baseDate}};
        // The table has columns for gases 1 to 5, so slot 5 of a row is not stored.
        for (int g = 0; g < 5; ++g) p.emplace_back(platform::singleAsStored(e.codes[size_t(g)]));
        insert.execute(p);
    }
}

// ---- Loading

void clsInterval::ReLoad() {
    // Without a database file the fields keep what they hold, and a raw export is still tried from
    // them.
    if (m_databasePath.isEmpty() || !QFile::exists(m_databasePath)) {
        if (RawExport) writeRawExport();
        return;
    }
    platform::Database db = platform::Database::open(m_databasePath);
    // The row is picked by SeqNo alone, so that has to be set before the call. When no row
    // matches, the header stays as it was and the steps below work from it.
    const platform::RecordSet rs =
        db.query(QStringLiteral("SELECT * FROM Log_Head WHERE SeqNo=?"), {platform::SqlParam(m_seqNo)});
    if (rs.rowCount() > 0) {
        ReadCommonHeadColumns(rs, 0, m_header);
        m_header.Last = DateOr(rs, 0, QStringLiteral("Last"), platform::kBadDate);
        m_header.Dcount = IntOr(rs, 0, QStringLiteral("Dcount"), 0);
        m_header.LunchBreak = qint16(IntOr(rs, 0, QStringLiteral("LunchBreak"), 0));
        qint32* ranges[] = {&m_header.LEL_lo, &m_header.LEL_hi, &m_header.ppm_lo,
                            &m_header.ppm_hi, &m_header.vol_lo, &m_header.vol_hi};
        const char* const names[] = {"LEL_lo", "LEL_hi", "ppm_lo", "ppm_hi", "vol_lo", "vol_hi"};
        for (int i = 0; i < 6; ++i) *ranges[i] = IntOr(rs, 0, QLatin1String(names[i]), -101);
        ReadGasColumns(rs, 0, m_header);
    }
    // A log longer than the sample table can only be shown condensed.
    if (m_header.Dcount > kCondenseAbove) CondensedView = true;
    QString path;
    if (m_header.Names.isEmpty()) {
        m_dataCount = m_valueCount = 0;
    } else {
        path = OwnTrendFile(db, modMain::DataFolder, m_seqNo,
                            {m_header.Dates, m_header.FolderID, m_header.Names, logType()});
        loadSamples(path);
    }
    // A start that cannot be read (or none) matches no event's stored start: its events are the head's own.
    const bool startUnread = rs.rowCount() > 0 && (rs.isNull(0, QStringLiteral("Dates")) ||
                                                   rs.isUnreadableDate(0, QStringLiteral("Dates")));
    loadEvents(db, !startUnread);
    // The stored count joins what loadSamples noted about the file, so the judgement comes after
    // both loads.
    m_trendFile.stored = CountedRecordsOf(db, m_seqNo);
    JudgeTrendFile(m_trendFile, path, startUnread ? std::nullopt : std::optional<OleDate>(m_header.Dates),
                   m_header.Interval);
    if (RawExport) writeRawExport();
}

// Adds a row at the end without looking for an equal date, so records show in file order.
void clsInterval::appendSample(OleDate date, const std::array<float, 5>& values) {
    if (m_dataCount >= kSampleRows) return;  // the table is full: the rest cannot be shown
    SampleRow& s = m_samples[size_t(m_dataCount)];
    s.index = m_dataCount;
    s.date = date;
    s.values = values;
    ++m_dataCount;
}

void clsInterval::loadSamples(const QString& path) {
    ensureSamples();
    m_dataCount = 0;
    // Whole records only: a missing or short file gives the records it has, never a read past its end.
    const auto records =
        path.isEmpty() ? std::nullopt : modTrendFile::ReadTrendRecords(path, -1, &m_trendFileDamaged);
    m_trendFile.read = records.has_value();
    m_trendFile.damaged = m_trendFileDamaged;
    // The whole-number division leaves out an unfinished record at the end of the file: ten
    // records and a half count as 10.
    m_trendFile.records = records ? QFileInfo(path).size() / modTrendFile::kRecordSize : 0;
    if (records) {
        const bool condensed = CondensedView;
        const qsizetype count = qsizetype(records->size());
        const modTrendFile::TrendRecord* prev = nullptr;
        bool prevChanged = false;
        for (qsizetype i = 0; i < count; ++i) {
            const modTrendFile::TrendRecord& r = (*records)[size_t(i)];
            // In the condensed view a record is kept when it is the first, the last or differs
            // from the one before. Values A A A B B keep records 0, 2, 3 and 4: record 2 closes
            // the flat stretch and record 3 opens the next.
            const bool changed = i == count - 1 || m_dataCount == 0 || (prev && r.values != prev->values);
            // A flat stretch keeps its last record too, so a step shows where it happened.
            if (condensed && changed && prev && !prevChanged) appendSample(prev->date, prev->values);
            if (changed || !condensed) appendSample(r.date, r.values);
            prev = &r;
            // Remembering whether the previous record was kept stops it from being added twice
            // when two changes follow each other.
            prevChanged = changed;
        }
    }
    m_valueCount = m_dataCount;
}

void clsInterval::loadEvents(platform::Database& db, bool byStart) {
    const platform::RecordSet rs =
        byStart
            ? db.query(
                  QStringLiteral("SELECT * FROM Interval_Event WHERE RelNo=? AND BaseDate=? ORDER BY SeqNo"),
                  {platform::SqlParam(m_seqNo), platform::SqlDate{m_header.Dates}})
            : db.query(QStringLiteral("SELECT * FROM Interval_Event WHERE RelNo=? ORDER BY SeqNo"),
                       {platform::SqlParam(m_seqNo)});
    if (rs.rowCount() == 0) return;
    ensureEvents();
    // Rows beyond the table are left out, and sorting by SeqNo makes those the ones with the
    // highest keys.
    m_eventCount = qMin(rs.rowCount(), kEventRows);
    for (int row = 0; row < m_eventCount; ++row) {
        EventRow& e = m_events[size_t(row)];
        e.seqNo = rs.toInt(row, QStringLiteral("SeqNo"));
        // The fallback to the current time gives the row some date to show; the next check marks
        // the log when the stored date was unreadable.
        e.date = DateOr(rs, row, QStringLiteral("Datetimes"), platform::now());
        if (rs.isUnreadableDate(row, QStringLiteral("Datetimes"))) m_eventCodesDamaged = true;
        for (int g = 0; g < 5; ++g) {
            e.codes[size_t(g)] = SingleOr(rs, row, QStringLiteral("Gas%1Event").arg(g + 1), kNoData);
            // One code that is no valid stored code marks the whole log, but the code stays in its
            // cell as read.
            if (!modGasCommon::StoredCode(e.codes[size_t(g)])) m_eventCodesDamaged = true;
        }
    }
}

// Writes the loaded rows as comma-separated text, all samples first and then all events, each line
// a date and five values. A condensed load exports only the rows it kept.
void clsInterval::writeRawExport() const {
    // Nothing was loaded (no database file, no head row): there is no log to name the file after, and
    // the load ends quietly as it does without the export.
    if (m_header.Names.isEmpty()) return;
    const QString path = RawExportPath(m_header.Names);
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write raw export " + path.toStdString());
    // The text is gathered first and written in one go, so a single size check finds a short
    // write.
    QByteArray out;
    for (qint32 i = 0; i < m_dataCount; ++i) {
        const SampleRow& s = m_samples[size_t(i)];
        QString line = platform::formatDate(s.date, QStringLiteral("General Date"));
        for (float v : s.values) line += QLatin1Char(',') + GeneralNumber(v);
        out += line.toUtf8() + "\r\n";
    }
    for (qint32 i = 0; i < m_eventCount; ++i) {
        const EventRow& e = m_events[size_t(i)];
        QString line = platform::formatDate(e.date, QStringLiteral("General Date"));
        for (int g = 0; g < 5; ++g)
            line += QLatin1Char(',') + modGasCommon::GasValueText(e.codes[size_t(g)], 0);
        out += line.toUtf8() + "\r\n";
    }
    if (file.write(out) != out.size())
        throw std::runtime_error("cannot write raw export " + path.toStdString());
}

records::UnstoredLog clsInterval::AsUnstored(records::UnstoredWhy why, qint64 place) const {
    return records::UnstoredLog::Of(logType(), m_header, why, place);
}
