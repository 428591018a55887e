#pragma once
// One alarm-trend log: 720 samples of the five gas channels around an alarm, 360 before the alarm
// moment and 360 from it on. Parsed out of the memory image (header, then the samples straight into
// the log's trend file), stored as one Log_Head row of kind 2, and loaded back by its SeqNo.

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <array>
#include <memory>
#include <optional>

#include "platform/OleDate.h"
#include "platform/SeqNumber.h"
#include "records/LogHeader.h"
#include "records/TrendFileHeld.h"
#include "records/UnstoredLogs.h"

namespace records {
class DatabaseOnce;
}  // namespace records

class clsInstrument;

namespace modTrendFile {
class TrendFileWriter;
class FinishedTrendFile;
}  // namespace modTrendFile
namespace platform {
class Database;
}

class clsAlarm {
public:
    static constexpr int kSampleSlots = 721;   // rows 0..720
    static constexpr int kReadableRows = 720;  // rows 0..719 can be read
    static constexpr int kSamplesBefore = 360;

    clsAlarm();

    // Resets the log: header and gas table cleared, counters and flags reset, Key emptied, SeqNo and
    // DataCount 0, the database path taken anew. LogNo and Instrument keep their values.
    void ClearDatas();

    // ---- Accessors
    platform::OleDate DateTimes(int row) const;  // the zero date outside 0..719
    void setDateTimes(int row, platform::OleDate value);
    float value(int gas, int row) const;  // 0 outside gas 0..4 or row 0..719
    void setValue(int gas, int row, float v);
    qint16 DataCount() const { return m_dataCount; }
    void setDataCount(int count) { m_dataCount = qint16(count < kReadableRows ? count : kReadableRows); }

    QVariant GasBaseInfo(int field) const;  // field 3 (Last) is Null: an alarm trend has none
    void setGasBaseInfo(int field, const QVariant& value);
    QVariant GasListInfo(int gas, int field) const;
    void setGasListInfo(int gas, int field, const QVariant& value);
    const records::LogHeader& Header() const { return m_header; }
    // This log, listed as not stored for why, at its place in the image (-1: unknown).
    records::UnstoredLog AsUnstored(records::UnstoredWhy why, qint64 place) const;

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
    QString DatabasePath() const { return m_databasePath; }

    // ---- Parsing (the collection's scan)
    // Reads the header whose mark is at buf[pos]: header fields, gas table, Names, FolderID, the trend
    // folders. Throws on bytes outside buf or a folder that cannot be made.
    bool SetHeader(const QByteArray& buf, int& pos);
    // Reads the 16-byte sample record at buf[pos] into records of the trend file (one per gas counter);
    // relativeIndex is the distance from the alarm moment, -360..359. pos advances by 16.
    bool SetData(const QByteArray& buf, int& pos, modTrendFile::TrendFileWriter& trendFile,
                 int relativeIndex);
    // True when the 16-byte sample record at buf[pos] sets the mask bit of a gas slot the header read
    // has no block for and that slot's word is neither a marker nor 0: a value no decimals scale (Part
    // 3.202 ends the scan there). The instrument samples only the gases its header lists, so such a
    // sample is damage: a gas tag of the header, the mask or the word changed on the line. Throws
    // modBinaryDump::DumpRangeError outside buf.
    bool SampleOfUnlistedGas(const QByteArray& buf, int pos) const;
    // The trend file of this log, or empty when its FolderID or Names names none.
    QString TrendFilePath() const;
    // True when this log must not write its trend file, as it belongs to another stored log
    // (records::TrendFileOfAnotherLog). db: the walk's connection to the log's database.
    bool TrendFileOfAnotherLog(records::DatabaseOnce& db) const;
    // Set by the walk that brought the log's trend file into being (no other log of a walk writes into
    // it): a store of this log that fails takes that file away again, as nothing will ever read it.
    // ClearDatas leaves it, as it belongs to the walk, not to the log's data.
    bool MadeTrendFile() const { return m_madeTrendFile; }
    void setMadeTrendFile(bool made) { m_madeTrendFile = made; }
    // Whether a copy is stored (its head row) and, if so, whether it is stored whole (records::StoredWhole:
    // its trend file whole on the disk for that row), as an interval log's is judged. A log stored
    // whole is never written again; one whose file is not whole is written again by a sound read.
    // Throws on database errors.
    enum class StoredCopy { None, Whole, NotWhole };
    StoredCopy StoredSamples(records::DatabaseOnce& db) const;
    // Set by the walk that writes again the samples of a log stored before whose file was not whole;
    // cleared when its store is undone.
    bool SamplesWrittenAgain() const { return m_samplesWrittenAgain; }
    void setSamplesWrittenAgain(bool again) { m_samplesWrittenAgain = again; }
    // The samples written again for a stored copy whose file was not whole, beside that file: the
    // store puts them in its place in the log's savepoint, and the transaction's end settles them
    // (StoreSettled), as an interval log's are.
    void setReplacementFile(std::shared_ptr<modTrendFile::FinishedTrendFile> file) {
        m_replacementFile = std::move(file);
    }
    // The store of this log committed (true) or was undone (false): an undone store wrote nothing
    // again, and the old file is back.
    void StoreSettled(bool committed);

    // ---- Storage and loading
    // Stores the log once: one Log_Head row of kind 2 with Dcount = the records of its trend file, in
    // one transaction. Nothing when it is stored already or Error is set. Throws on database or file
    // errors (a table without a sequence number left among them) and when no Instrument is attached;
    // a failed store takes away the trend file the walk made for it (MadeTrendFile).
    void Update();
    // The store of Update inside a transaction the caller holds open on db (an import storing many
    // logs at once). Throws as Update does; the caller undoes this log's rows.
    void StoreInto(platform::Database& db);
    QString DatabaseFile() const { return m_databasePath; }
    // True when the database holds this log already (same Dates, identity, kind 2); false without a file.
    bool CheckDuplicate() const;
    // Loads the log SeqNo: header and gas table from its Log_Head row, the samples from its trend file
    // (at most 720; a missing or short file gives the records it has, a damaged one those before its first
    // damaged record, another log's old-named file none: records::OwnTrendFile). Nothing without a
    // database file. Writes the raw CSV when records::RawExport is on.
    // Returns the kind (Log_Head.Types, kTypeNone when Null) of the head row read; none when there was
    // no row or no database file, the samples then loaded by the header as it was. Throws on database
    // errors.
    std::optional<qint32> ReLoad();
    // What the last load read of the trend file against the records the row counts (Dcount);
    // ClearDatas clears it.
    const records::TrendFileReading& TrendFile() const { return m_trendFile; }

private:
    struct Sample {
        qint32 index = 0;
        platform::OleDate date = 0;
        std::array<float, 6> values{};
    };

    void SaveToDatabase();
    void storeRows(platform::Database& db);
    bool loadSamples(const QString& path);
    void writeRawExport() const;
    // The date of its first record, kSamplesBefore intervals before the alarm moment; none where its
    // start dates no sample.
    std::optional<platform::OleDate> FirstSampleDate() const;

    QString m_key;
    platform::SeqNumber m_seqNo = 0;
    qint16 m_dataCount = 0;
    QString m_databasePath;
    std::shared_ptr<clsInstrument> m_instrument;
    bool m_duplicate = false;
    bool m_error = false;
    bool m_trendFileDamaged = false;
    bool m_trendFileRead = false;
    records::TrendFileReading m_trendFile;
    bool m_madeTrendFile = false;
    bool m_samplesWrittenAgain = false;
    std::shared_ptr<modTrendFile::FinishedTrendFile> m_replacementFile;
    std::array<qint16, 6> m_sampleCounter{};
    records::LogHeader m_header;
    std::array<Sample, kSampleSlots> m_samples{};
};
