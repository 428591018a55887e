#pragma once
// One calibration-history or bump-test log: the common header with its gas table, and an entry table
// of dated rows holding, per gas, the readings before and after the calibration or bump test and, for
// a bump test, the judgement. The database keeps one head per instrument and kind; every download
// replaces that head and adds the dated rows not stored yet, so a loaded log shows the instrument's
// whole stored history, newest first.

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <array>
#include <memory>
#include <vector>

#include "core/IGasListInfo.h"
#include "platform/OleDate.h"
#include "platform/SeqNumber.h"
#include "records/LogHeader.h"
#include "records/UnstoredLogs.h"

class clsInstrument;

namespace platform {
class Database;
}

class clsHistory : public IGasListInfo {
public:
    static constexpr int kEntryGases = 6;        // entry columns 0..5; 0..4 are stored
    static constexpr int kTableRows = 301;       // rows 0..300 always exist
    static constexpr int kParsedRowLimit = 300;  // AddHistory adds no row beyond this
    static constexpr qint16 kJudgeFail = 1;      // a bump test's result byte + 1
    static constexpr qint16 kJudgePass = 2;

    // A new log is cleared (ClearDatas).
    clsHistory();

    // Back to the empty log: header and gas slots 0..4 cleared, every entry row and both row counts
    // gone, Instrument none, Error false, and a fresh copy of the program's database path. Key, SeqNo,
    // LogNo and gas slot 5 keep their values.
    void ClearDatas();

    // The database ReLoad reads; ClearDatas sets it back to the program's.
    void setDatabasePath(const QString& path) { m_databasePath = path; }

    QString Key() const { return m_key; }
    void setKey(const QString& key) { m_key = key; }
    platform::SeqNumber SeqNo() const { return m_seqNo; }
    void setSeqNo(platform::SeqNumber value) { m_seqNo = value; }
    std::shared_ptr<clsInstrument> Instrument() const { return m_instrument; }
    void setInstrument(std::shared_ptr<clsInstrument> instrument) { m_instrument = std::move(instrument); }
    bool Error() const { return m_error; }
    void setError(bool value) { m_error = value; }

    // Rows filled by loading (ReLoad); the setter is ignored.
    qint32 DataCount() const { return m_dataCount; }
    void setDataCount(qint32) {}
    // Rows filled by parsing (SetData, AddHistory).
    qint16 Dcount() const { return m_dcount; }
    void setDcount(qint16 value) { m_dcount = value; }

    // Header field by number (no Last: 3 gives Null, as does any number outside 0..17); identities
    // through their dash placeholders. Sampling (9) tells the kind: 0 calibration, else bump test.
    QVariant GasBaseInfo(int field) const;
    void setGasBaseInfo(int field, const QVariant& value);
    // Gas record of slot 0..4: Empty outside, Null for a field outside 0..15.
    QVariant GasListInfo(int gasIndex, int field) const override;
    void setGasListInfo(int gasIndex, int field, const QVariant& value);

    // Entry table. Rows 0..300 always exist, beyond them the rows loading filled; gas 0..5. Any other
    // index throws std::out_of_range. A cell no entry reached reads Before/After -101, an empty
    // GasName and Judge 0; a row's date reads day 0.
    platform::OleDate Dates(int row) const;
    void setDates(int row, platform::OleDate value);
    float Before(int gas, int row) const;
    void setBefore(int gas, int row, float value);
    float After(int gas, int row) const;
    void setAfter(int gas, int row, float value);
    float Judge(int gas, int row) const;
    void setJudge(int gas, int row, float value);  // held as a 16-bit whole number, halves to even
    QString GasName(int gas, int row) const;
    void setGasName(int gas, int row, const QString& value);
    // The decimals and unit an entry was stored with (its own gas's, which a changed sensor may make
    // differ from the head's); -101 and empty where loading found none.
    qint16 GasPoint(int gas, int row) const;
    QString GasUnit(int gas, int row) const;

    // Puts the readings into the gas's cell of the last row dated `date`, or of a new row with that
    // date while fewer than 300 rows are filled. The decimals are not used.
    void AddHistory(int gas, platform::OleDate date, float before, float after, const QString& name,
                    int points);

    // Reads the page's header at pos and leaves pos just past it. Throws modBinaryDump::DumpRangeError
    // when the header does not fit in the page.
    bool SetHeader(const QByteArray& page, int& pos);
    // One calibration (60h + gas, 5 bytes) or bump-test entry (70h + gas, 6 bytes) at pos; moves pos
    // past it. The last entry read sets the kind. Throws std::out_of_range for a byte that starts no
    // entry and modBinaryDump::DumpRangeError for an entry that leaves the page.
    bool SetData(const QByteArray& page, int& pos);

    // The gas (0..5) of the entry that begins with lead, 60h + gas for a calibration and 70h + gas for
    // a bump test, or -1 for a byte that starts no entry; and the entry's length in bytes.
    static int EntryGas(quint8 lead);
    static int EntrySize(quint8 lead);
    // True for the lead of a bump-test entry, whose last byte is its result.
    static bool IsBumpEntry(quint8 lead);
    // A bump test's result byte as the instrument writes it: 00h fail, 01h pass (Judge 1 and 2).
    static bool BumpResultWritten(quint8 result) { return result <= 0x01; }

    // Replaces the head of this log's instrument and kind (keeping its SeqNo, or making one) and adds
    // the parsed rows whose date that head does not hold yet, all in one transaction. Errors
    // (platform::DatabaseError; std::logic_error without an Instrument) reach the caller with nothing
    // of this log stored.
    void HistoryUpdate();
    // The store of HistoryUpdate inside a transaction the caller holds open on db (an import storing
    // many logs at once). Throws as HistoryUpdate does; the caller undoes this log's rows. A log
    // marked Error (a damaged page) stores nothing.
    void HistoryStoreInto(platform::Database& db);
    // Fills identity, folder, date and gas table from the Log_Head row numbered SeqNo and every detail
    // row of that head (cHistory for kind 3, Bump otherwise), newest first. Nothing happens without a
    // database file; a missing row leaves its fields as they were. Database errors reach the caller.
    void ReLoad();

    const records::LogHeader& Header() const { return m_header; }
    // This log, listed as not stored for why, at its place in the image (-1: unknown).
    records::UnstoredLog AsUnstored(records::UnstoredWhy why, qint64 place) const;
    QString DatabaseFile() const { return m_databasePath; }

private:
    struct Cell {
        float Before = records::kNoData;
        float After = records::kNoData;
        QString GasName;
        qint16 Judge = 0;
        qint16 Point = -101;
        QString Unit;
    };
    struct Row {
        platform::OleDate Date = 0.0;
        std::array<Cell, kEntryGases> Cells;
    };

    bool isBump() const { return m_header.Sampling != 0; }
    int rowLimit() const;
    void checkIndex(int gas, int row) const;
    const Cell& cellAt(int gas, int row) const;
    Row& rowForWrite(int row);
    Cell& cellForWrite(int gas, int row);

    platform::SeqNumber FindHistoryHead(platform::Database& db) const;
    void insertDetailRows(platform::Database& db, platform::SeqNumber relNo,
                          platform::OleDate storedAt) const;

    QString m_key;
    platform::SeqNumber m_seqNo = 0;
    std::shared_ptr<clsInstrument> m_instrument;
    bool m_error = false;
    records::LogHeader m_header;
    std::vector<Row> m_rows;  // rows beyond the end read as cleared
    qint16 m_dcount = 0;
    qint32 m_dataCount = 0;
    QString m_databasePath;
};
