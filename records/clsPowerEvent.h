#pragma once
// Power on/off events: a page of the power region holds one event (count number, date-time, on/off
// flag) and no header, so the head row under which the events are stored takes its identity and
// firmware number from the attached instrument ("Power Events", Log_Head.Types 7). An event is stored
// once per head and date-time.

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

#include "platform/OleDate.h"
#include "platform/SeqNumber.h"
#include "records/LogHeader.h"
#include "records/UnstoredLogs.h"

class clsInstrument;

namespace platform {
class Database;
}

struct PowerEventRow {
    qint32 LogCnt = 0;
    platform::OleDate Dates = platform::kBadDate;
    bool Flags = false;  // true: power on
};

class clsPowerEvent {
public:
    static constexpr int kRowSlots = 1025;     // entries 0..1024 exist
    static constexpr int kIndexedRows = 1024;  // the indexed accessors reach 0..1023

    clsPowerEvent();

    // Events by index 0..1023; outside, reads give 0, false and the zero date (1899-12-30) and writes
    // change nothing.
    qint32 LogCnt(int index) const;
    void setLogCnt(int index, qint32 value);
    bool Flags(int index) const;
    void setFlags(int index, bool value);
    platform::OleDate Dates(int index) const;
    void setDates(int index, platform::OleDate value);

    QString Key() const { return m_key; }
    void setKey(const QString& key) { m_key = key; }
    bool Error() const { return m_error; }
    void setError(bool value) { m_error = value; }

    // The cleared state: header, gas slots and events 0..1023 reset, SeqNo and DataCount 0, Error
    // false, and a fresh copy of the program's database path. Key, Instrument and LogNo stay.
    void ClearDatas();

    QVariant GasListInfo(int gas, int field) const;
    void setGasListInfo(int gas, int field, const QVariant& value);
    qint16 DataCount() const { return qint16(m_dataCount); }
    void setDataCount(qint32 value);  // at most 1024
    QVariant GasBaseInfo(int field) const;
    void setGasBaseInfo(int field, const QVariant& value);

    std::shared_ptr<clsInstrument> Instrument() const { return m_instrument; }
    void setInstrument(std::shared_ptr<clsInstrument> instrument) { m_instrument = std::move(instrument); }
    platform::SeqNumber SeqNo() const { return m_seqNo; }
    void setSeqNo(platform::SeqNumber value) { m_seqNo = value; }

    // Stores the events under the attached instrument's power-event head, skipping any whose date-time
    // that head already holds; nothing without events or when Error is set (a damaged page). One transaction:
    // on any error nothing of this record is kept; platform::DatabaseError, or std::logic_error without an
    // Instrument, reaches the caller.
    void Update();
    // The store of Update inside a transaction the caller holds open on db (an import storing many
    // records at once); nothing without events or when Error is set. Throws as Update does; the caller
    // rolls back.
    void StoreInto(platform::Database& db);
    // Fills the header and gas slots 0..3 from the Log_Head row numbered SeqNo; nothing happens without
    // a database file or such a row. Database errors reach the caller.
    void ReLoad();

    // Adds the event at the start of a power page (9 bytes). Throws modBinaryDump::DumpRangeError when
    // the page is cut before the record's end, std::out_of_range past entry 1024.
    bool SetData(const QByteArray& page);

    const records::LogHeader& Header() const { return m_header; }
    // This event, listed as not stored for why, at its place in the image (-1: unknown): a power page holds
    // no identity, only its date.
    records::UnstoredLog AsUnstored(records::UnstoredWhy why, qint64 place) const;
    QString DatabaseFile() const { return m_databasePath; }

private:
    static bool indexOk(int index) { return index >= 0 && index < kIndexedRows; }
    platform::SeqNumber FindEventHead(platform::Database& db, const records::LogHeader& identity) const;
    void SaveToDatabase();
    void SaveEvents(platform::Database& db);

    QString m_key;
    platform::SeqNumber m_seqNo = 0;
    qint32 m_dataCount = 0;
    std::shared_ptr<clsInstrument> m_instrument;
    bool m_error = false;
    records::LogHeader m_header;
    std::vector<PowerEventRow> m_rows;
    QString m_databasePath;
};
