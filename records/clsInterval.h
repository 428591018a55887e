#pragma once
// One interval-trend log or bar-hole measurement (Sampling 1) of one instrument: header, gas table,
// samples and event rows. Parsed from the memory image (samples straight into the log's trend file),
// stored as one Log_Head row (kind 1 or 9) with its Interval_Event rows, loaded back by SeqNo.

#include <QByteArrayView>
#include <QString>
#include <QVariant>

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "platform/OleDate.h"
#include "platform/SeqNumber.h"
#include "records/LogHeader.h"
#include "records/TrendFileHeld.h"
#include "records/UnstoredLogs.h"

class clsInstrument;
namespace modBinaryDump {
struct RingHeaderFields;
struct RingTrailerFields;
}  // namespace modBinaryDump
namespace records {
class DatabaseOnce;
struct StoredTrendRow;
}  // namespace records

namespace platform {
class Database;
}
namespace modTrendFile {
class TrendFileWriter;
class FinishedTrendFile;
}  // namespace modTrendFile

class clsInterval {
public:
    static constexpr qint32 kSampleRows = 54001;  // rows 0..54000
    static constexpr qint32 kEventRows = 2049;    // rows 0..2048
    static constexpr qint32 kCondenseAbove = 54000;

    clsInterval();

    // Resets header, gas table, counts, counters, flags and Key; takes the database path anew. Leaves
    // Instrument, BaseDate, ValueCount, the getOrder cursors, gas slot 5 and the rows' contents.
    void ClearDatas();

    // ---- Events and samples
    // Adds one event of one gas: into the last row of exactly that date-time whose slot for the gas is
    // free, else into a new row. Throws std::out_of_range when a new row is needed and none is left.
    qint16 AddEvents(int gas, platform::OleDate when, qint32 code, platform::OleDate baseDate);
    bool priorityEvent(qint32 newCode, float currentCode) const;
    // Puts the value into the last sample row of exactly that date-time, or a new row.
    qint32 AddValue(int gas, platform::OleDate when, float value);

    qint32 EventCount() const { return m_eventCount; }
    void setEventCount(qint32 count);
    qint32 DataCount() const { return m_dataCount; }
    void setDataCount(qint32 count);  // taken only when 0 <= count < 54000
    qint32 ValueCount() const { return m_valueCount; }
    void setValueCount(qint32 count) { m_valueCount = count; }

    // Gas 0..5 (0..4 for GasValue); another gas throws std::out_of_range. Empty outside the rows in use;
    // writes outside them are ignored.
    QVariant GasEvent(int gas, qint32 row) const;
    void setGasEvent(int gas, qint32 row, float code);
    QVariant GasValue(int gas, qint32 row) const;
    void setGasValue(int gas, qint32 row, float value);
    // The zero date outside the rows in use; writes outside them are ignored.
    platform::OleDate DateTimes(qint32 row) const;
    void setDateTimes(qint32 row, platform::OleDate value);
    platform::OleDate EventDateTimes(qint32 row) const;
    void setEventDateTimes(qint32 row, platform::OleDate value);
    platform::OleDate StartTime(qint32 row) const;
    void setStartTime(qint32 row, platform::OleDate value);

    // Samples and events in time order (a sample first within the same second): write 0, then read until
    // 0; p > 0 is sample row p - 1, n < 0 is event row -n - 1.
    void setOrder(qint32 start);
    qint32 getOrder();

    qint32 SerchDatas(platform::OleDate when, qint32& startRow) const;
    qint32 SerchEvent(platform::OleDate when, qint32 startRow) const;
    qint32 SerchValue(platform::OleDate when) const;

    // ---- Header and gas table
    QVariant GasBaseInfo(int field) const;
    void setGasBaseInfo(int field, const QVariant& value);
    QVariant GasListInfo(int gas, int field) const;
    void setGasListInfo(int gas, int field, const QVariant& value);
    const records::LogHeader& Header() const { return m_header; }
    // This log, listed as not stored for why, at its place in the image (-1: unknown).
    records::UnstoredLog AsUnstored(records::UnstoredWhy why, qint64 place) const;
    bool TrailerValueFound() const { return m_trailerValueFound; }

    std::shared_ptr<clsInstrument> Instrument() const { return m_instrument; }
    void setInstrument(std::shared_ptr<clsInstrument> instrument) { m_instrument = std::move(instrument); }
    bool Duplicate() const { return m_duplicate; }
    void setDuplicate(bool v) { m_duplicate = v; }
    bool Error() const { return m_error; }
    void setError(bool v) { m_error = v; }
    QString Key() const { return m_key; }
    void setKey(const QString& key) { m_key = key; }
    platform::SeqNumber SeqNo() const { return m_seqNo; }
    void setSeqNo(platform::SeqNumber seqNo) { m_seqNo = seqNo; }
    platform::OleDate BaseDate() const { return m_baseDate; }
    void setBaseDate(platform::OleDate date) { m_baseDate = date; }
    QString DatabasePath() const { return m_databasePath; }
    QString DatabaseFile() const { return m_databasePath; }

    // ---- Parsing (the collection's walk, over the ring's decode: core/IntervalRingUnits.h)
    // The header the decode laid out at `at` of `page` (the bytes of its page), read from its fields;
    // throws modBinaryDump::DumpRangeError for a header not laid out whole, and on a folder that cannot
    // be made.
    void SetHeader(QByteArrayView page, int at, const modBinaryDump::RingHeaderFields& header);
    // One data record as the decode read it: its value or seconds word, its kind byte (b2) and its run
    // or status byte (b3). Samples go into the trend file, events into the event rows. A record it
    // cannot take (a gas out of range, a full event table) is skipped: false. A sample or event dated
    // past the calendar throws records::DamagedLogError: the log is damaged.
    bool SetData(quint16 word, quint8 kind, quint8 run, modTrendFile::TrendFileWriter& trendFile);
    // The per-gas averages, maxima, minima and the log's end, from a trailer's fields as the decode
    // read them (laid out whole).
    void SetTrailer(const modBinaryDump::RingTrailerFields& trailer);
    // The kind its head row is stored as: records::kTypeBarHole for a bar-hole measurement, else
    // records::kTypeInterval.
    int logType() const;
    QString TrendFilePath() const;
    // True when this log must not write its trend file, as it belongs to another stored log
    // (records::TrendFileOfAnotherLog).
    bool TrendFileOfAnotherLog() const;
    // The same on the import's one connection.
    bool TrendFileOfAnotherLog(records::DatabaseOnce& db) const;
    // Set by the walk that brought the log's trend file into being: a store of this log that fails takes that
    // file away again, as nothing will ever read it. ClearDatas leaves it, as it belongs to the walk, not to
    // the log's data.
    bool MadeTrendFile() const { return m_madeTrendFile; }
    void setMadeTrendFile(bool made) { m_madeTrendFile = made; }
    // Whether a copy is stored (CheckDuplicate's question) and, if so, whether its trend file is whole
    // on the disk (records::TrendFileWhole): exactly as long as the records its row counts (Dcount less
    // its events), its first and last records this log's samples. A power cut before the file reached
    // the disk, or a disk that lost writes, leaves it short, empty or zeros while the row stays. One
    // look-up and two record reads. Unclosed: whole on the disk, but stored without its summary (its
    // log still open then, or cut short by a read), so it may hold less than this read finds: this read
    // writes its samples again, and its store replaces the row where it holds more (StoreInto).
    enum class StoredCopy { None, Whole, NotWhole, Unclosed };
    StoredCopy StoredSamples(records::DatabaseOnce& db) const;
    // Whether the samples this read wrote take the place of an Unclosed copy's file: more records than
    // its row counts, and no fewer events (as its store then replaces the row too). Otherwise the
    // stored file stays as it is: a read holding fewer samples (the ring has begun to overwrite the
    // log) never cuts it, and one holding as many leaves it equal.
    bool SamplesOutgrowStoredCopy(records::DatabaseOnce& db) const;
    // Set by the walk that writes again the samples of a log stored before whose file was not whole;
    // ClearDatas leaves it, as MadeTrendFile.
    bool SamplesWrittenAgain() const { return m_samplesWrittenAgain; }
    void setSamplesWrittenAgain(bool again) { m_samplesWrittenAgain = again; }
    // Set by the store that replaced a stored row holding less of the log than this read (StoreInto).
    bool StoredAgain() const { return m_storedAgain; }
    // The samples this read wrote for a copy stored without its summary, or whose file is not whole,
    // beside that copy's file: the log's store puts them in its place, in the row's savepoint, and the
    // transaction's end settles them (StoreSettled): kept when it committed, the old file put back when
    // not.
    void setReplacementFile(std::shared_ptr<modTrendFile::FinishedTrendFile> file) {
        m_replacementFile = std::move(file);
    }
    // The store of this log committed (true) or was undone (false), its savepoint or the whole
    // transaction: an undone store stored nothing again. A replacement file not put in place is taken
    // away either way.
    void StoreSettled(bool committed);

    // ---- Storage and loading
    // Stores the log once in one transaction: its Log_Head row and its event rows. Nothing for a
    // bar-hole log without a real summary value, a log stored already or one marked Error. A stored row
    // that holds less than this read found (stored without its summary, with fewer samples or events,
    // or without the trailer this read closed the log with) is not the log stored: its row and event
    // rows are replaced by this read's, never by fewer samples or events than they hold. Throws on
    // database errors (a table without a sequence number left among them) and when no Instrument is
    // attached; a failed store takes away the trend file the walk made for it (MadeTrendFile).
    void Update();
    // The store of Update inside a transaction the caller holds open on db (an import storing many
    // logs at once). Throws as Update does; the caller undoes this log's rows.
    void StoreInto(platform::Database& db);
    bool CheckDuplicate() const;
    bool CheckDuplicate(records::DatabaseOnce& db) const;
    // Loads the log SeqNo: head row, samples from the trend file (condensed when records::CondensedView),
    // its event rows; writes the raw CSV when records::RawExport. Nothing without a database file. A
    // damaged trend file gives the samples before its first damaged record (modTrendFile::ReadTrendRecords);
    // a file that is another log's old-named one gives none (records::OwnTrendFile).
    void ReLoad();
    // What the last load read of the trend file against the records the row counts (Dcount less its
    // stored events); ClearDatas clears it.
    const records::TrendFileReading& TrendFile() const { return m_trendFile; }
    // True when the last load met a stored event code that no 16-bit code holds (modGasCommon::StoredCode),
    // or an event date that reads as none; the row keeps it, and it shows as damaged. ClearDatas clears it.
    bool EventCodesDamaged() const { return m_eventCodesDamaged; }

private:
    struct SampleRow {
        qint32 index = 0;
        platform::OleDate date = 0;
        std::array<float, 5> values{};
        platform::OleDate startTime = 0;
    };
    struct EventRow {
        platform::SeqNumber seqNo = 0;
        platform::OleDate date = 0;
        std::array<float, 6> codes{};
        platform::OleDate baseDate = 0;
    };

    // A stored row of this log: its key, what it counts and whether it holds the log's summary.
    using StoredRow = records::StoredTrendRow;
    std::optional<StoredRow> storedRow(platform::Database& db) const;
    // Whether the stored row holds less of the log than this read found, and never more.
    bool holdsLess(const StoredRow& row) const;
    qint32 recordsRead() const;
    void SaveToDatabase();
    void storeRows(platform::Database& db);
    // A bar-hole measurement whose trailer holds no real value was never completed: never stored.
    bool unfinishedBarHole() const { return records::IsBarHole(m_header) && !m_trailerValueFound; }
    // The tables are made at their first use: a download makes many records that never hold samples.
    void ensureSamples();
    void ensureEvents();
    bool inSamples(qint32 row) const {
        return row >= 0 && row < m_dataCount && row < qint32(m_samples.size());
    }
    bool inEvents(qint32 row) const {
        return row >= 0 && row < m_eventCount && row < qint32(m_events.size());
    }
    bool parseSample(quint8 b0, quint8 b1, int gas, int run, modTrendFile::TrendFileWriter& trendFile);
    bool parseEvent(quint16 seconds, int gas, quint8 status);
    void loadSamples(const QString& path);
    void appendSample(platform::OleDate date, const std::array<float, 5>& values);
    // The log's event rows: those of its number and start, or of its number alone where its start
    // cannot be read (the table holds kEventRows at most).
    void loadEvents(platform::Database& db, bool byStart);
    void writeRawExport() const;

    QString m_key;
    platform::SeqNumber m_seqNo = 0;
    platform::OleDate m_baseDate = 0;
    qint32 m_dataCount = 0;
    qint32 m_valueCount = 0;
    qint32 m_eventCount = 0;
    QString m_databasePath;
    std::shared_ptr<clsInstrument> m_instrument;
    qint32 m_sampleCursor = 0;
    qint32 m_eventCursor = 0;
    std::array<qint32, 5> m_sampleCounter{};
    bool m_duplicate = false;
    bool m_error = false;
    bool m_trailerValueFound = false;
    bool m_trendFileDamaged = false;
    bool m_eventCodesDamaged = false;
    bool m_madeTrendFile = false;
    bool m_samplesWrittenAgain = false;
    bool m_storedAgain = false;
    bool m_trailerRead = false;  // this read closed the log with its trailer
    records::TrendFileReading m_trendFile;
    std::shared_ptr<modTrendFile::FinishedTrendFile> m_replacementFile;
    records::LogHeader m_header;
    std::vector<SampleRow> m_samples;
    std::vector<EventRow> m_events;
};
