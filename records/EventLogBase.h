#pragma once
// What alarm-event and trouble-event logs share: one page of the memory image holds a log header and
// a list of 2-byte events (gas, status), all dated with the header's date. The database keeps one head
// row per instrument identity and kind, and every event not stored yet becomes one row under it.
// clsAlarmEvent and clsTroubleEvent are this class with their kind's few differences.

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

#include "platform/OleDate.h"
#include "platform/SeqNumber.h"
#include "records/Damage.h"
#include "records/LogHeader.h"
#include "records/UnstoredLogs.h"

class clsInstrument;

namespace platform {
class Database;
}

namespace records {

// One event of a page: gas channel (15 the instrument body for trouble events), date, value code.
struct EventRow {
    qint16 GasNo = 0;
    platform::OleDate Dates = 0.0;
    qint16 Events = 0;
};

// The differences between the two event kinds.
struct EventKind {
    HeaderKind header;
    int types;               // Log_Head.Types of the head
    const char* headName;    // Log_Head.Names of the head
    const char* eventTable;  // the detail table
    bool headWithLogNo;      // the alarm head stores the first log's LogNo, the trouble head none
    // The trouble kind keeps equal events of one log as rows of their own, as many as the log holds,
    // under a head it just made or one stored before alike; the alarm kind keeps one row of them.
    bool keepsEqualEvents;
    bool bodyGas;          // gas number 15 is the instrument body ("Body")
    bool clearKeepsGasNo;  // trouble: clearing resets the status and the date (to now), keeps the gas
};

extern const EventKind kAlarmEventKind;
extern const EventKind kTroubleEventKind;

class EventLogBase {
public:
    static constexpr int kRowSlots = 1025;     // rows 0..1024 exist
    static constexpr int kIndexedRows = 1024;  // the indexed accessors reach 0..1023
    static constexpr qint16 kBodyGasNo = 15;

    virtual ~EventLogBase() = default;
    EventLogBase(const EventLogBase&) = default;
    EventLogBase& operator=(const EventLogBase&) = default;

    // Resets header, gas slots 0..4, the rows in use and SeqNo, and takes a fresh copy of the program's
    // database path. Key, Instrument, Error, LogNo and gas slot 5 keep their values.
    void ClearDatas();

    // Event rows by index 0..1023. Outside: Dates reads the current date-time, Events and GasNo 0;
    // the setters ignore such an index.
    platform::OleDate Dates(int index) const;
    void setDates(int index, platform::OleDate value);
    qint16 Events(int index) const;
    void setEvents(int index, qint16 value);
    qint16 GasNo(int index) const;
    void setGasNo(int index, qint16 value);
    qint16 DataCount() const { return qint16(m_dataCount); }

    // Gas record of slot 0..4 (Empty outside, Null for a field outside 0..15) and header field by number.
    QVariant GasListInfo(int gas, int field) const;
    void setGasListInfo(int gas, int field, const QVariant& value);
    QVariant GasBaseInfo(int field) const;
    void setGasBaseInfo(int field, const QVariant& value);

    std::shared_ptr<clsInstrument> Instrument() const { return m_instrument; }
    void setInstrument(std::shared_ptr<clsInstrument> instrument) { m_instrument = std::move(instrument); }
    QString Key() const { return m_key; }
    void setKey(const QString& key) { m_key = key; }
    bool Error() const { return m_error; }
    void setError(bool value) { m_error = value; }
    const EventKind& Kind() const { return *m_kind; }
    platform::SeqNumber SeqNo() const { return m_seqNo; }
    void setSeqNo(platform::SeqNumber value) { m_seqNo = value; }

    // Stores the log under its identity's head, adding only the events not stored yet; a log without
    // events, or marked Error (damage named in its page), stores nothing. Runs in one transaction: on any
    // error nothing of this log is kept, and the error (platform::DatabaseError, or std::logic_error when a
    // new head needs the missing Instrument) reaches the caller.
    void Update();
    // The store of Update inside a transaction the caller holds open on db (an import storing many logs
    // at once); nothing for a log without events. Throws as Update does; the caller rolls back.
    void StoreInto(platform::Database& db);
    // Fills the header and gas slots 0..3 from the Log_Head row numbered SeqNo; nothing happens when
    // there is no database file or no such row. Database errors reach the caller.
    void ReLoad();

    // Reads the page's header at pos and leaves pos just past it. Throws modBinaryDump::DumpRangeError
    // when the header does not fit in the page.
    bool SetHeader(const QByteArray& page, int& pos);
    // Adds the event record at pos as the next row and moves pos on by 2. Throws
    // modBinaryDump::DumpRangeError when the record leaves the page, std::out_of_range for a row past 1024.
    bool SetData(const QByteArray& page, int& pos);

    // The header and gas table as parsed or loaded.
    const LogHeader& Header() const { return m_header; }
    // This log, listed as not stored for why, at its place in the image (-1: unknown).
    UnstoredLog AsUnstored(UnstoredWhy why, qint64 place) const;
    // The database this log stores to and loads from.
    QString DatabaseFile() const { return m_databasePath; }

protected:
    explicit EventLogBase(const EventKind& kind);

    const EventKind* m_kind;
    qint32 m_dataCount = 0;
    std::vector<EventRow> m_rows;

private:
    static bool rowIndexOk(int index) { return index >= 0 && index < kIndexedRows; }
    platform::SeqNumber FindEventHead(platform::Database& db, const LogHeader& identity) const;
    void SaveToDatabase();
    void SaveEvents(platform::Database& db);
    QString GasCaptionOf(qint16 gasNo) const;

    QString m_key;
    platform::SeqNumber m_seqNo = 0;
    std::shared_ptr<clsInstrument> m_instrument;
    bool m_error = false;
    LogHeader m_header;
    QString m_databasePath;
};

// Reads the event log of one region page into the log: the header, then events from two bytes after
// it up to the end mark FFh, each read as it comes (any gas byte, a status outside the table as -101).
// Gives the log's date, and the damage of the page: a header whose gas blocks the instrument never
// writes so (HeaderGasDamage: each event's gas would be captioned as another gas or with a scale or
// unit it never had), or kEventListNotWellFormed unless the end mark lies inside the page and only FFh
// follows it. The walk marks a damaged log Error. Throws modBinaryDump::DumpRangeError when the header
// leaves the page.
LogPageRead ReadEventPage(EventLogBase& log, const QByteArray& page);

}  // namespace records
