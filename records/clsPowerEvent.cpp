/*
 * Collects power on/off events from memory pages into a row table and stores them in Power_Event
 * under one shared Log_Head row. SetData appends one row per call and moves m_dataCount on, which
 * then bounds the rows that SaveEvents writes. Update opens its own transaction while StoreInto
 * works inside the caller's, and both end in SaveEvents, which needs the instrument set beforehand
 * for the head's identity. ReLoad goes the other way but fills only m_header, from the head row
 * that m_seqNo names, so setSeqNo comes first.
 */
#include "records/clsPowerEvent.h"

#include <QFileInfo>

#include <stdexcept>

#include "core/clsInstrument.h"
#include "core/modBinaryDump.h"
#include "core/modMain.h"
#include "platform/Database.h"
#include "records/LogStore.h"
#include "records/LogType.h"

using platform::OleDate;
using platform::SqlDate;
using records::LogHeader;

namespace {

// The flag byte must equal this value exactly: 0x01 reads as on, while 0x00 or 0x03 reads as off.
constexpr quint8 kPowerOn = 0x01;
constexpr int kDateOffset = 2;
constexpr int kFlagOffset = 8;

}  // namespace

// The table gets its full size before ClearDatas runs, because ClearDatas assigns to rows by index
// and never grows the vector.
clsPowerEvent::clsPowerEvent() : m_rows(kRowSlots) {
    ClearDatas();
}

void clsPowerEvent::ClearDatas() {
    m_error = false;
    m_seqNo = 0;
    m_dataCount = 0;
    m_header.Clear();
    for (int i = 0; i < kIndexedRows; ++i) m_rows[size_t(i)] = PowerEventRow();
    // The path is copied here, so a later change of modMain::DatabasePath reaches this object only
    // at the next ClearDatas.
    m_databasePath = modMain::DatabasePath;
}

// ---- Events

qint32 clsPowerEvent::LogCnt(int index) const {
    return indexOk(index) ? m_rows[size_t(index)].LogCnt : 0;
}

void clsPowerEvent::setLogCnt(int index, qint32 value) {
    if (indexOk(index)) m_rows[size_t(index)].LogCnt = value;
}

bool clsPowerEvent::Flags(int index) const {
    return indexOk(index) && m_rows[size_t(index)].Flags;
}

void clsPowerEvent::setFlags(int index, bool value) {
    if (indexOk(index)) m_rows[size_t(index)].Flags = value;
}

OleDate clsPowerEvent::Dates(int index) const {
    return indexOk(index) ? m_rows[size_t(index)].Dates : 0.0;
}

void clsPowerEvent::setDates(int index, OleDate value) {
    if (indexOk(index)) m_rows[size_t(index)].Dates = value;
}

void clsPowerEvent::setDataCount(qint32 value) {
    // Limits the count to the rows the indexed accessors reach: 5000 becomes 1024, 12 stays 12.
    m_dataCount = value < kIndexedRows ? value : kIndexedRows;
}

// ---- Header and gas table (a parsed record keeps them cleared)

QVariant clsPowerEvent::GasListInfo(int gas, int field) const {
    return records::GasListInfoValue(m_header, gas, field);
}

void clsPowerEvent::setGasListInfo(int gas, int field, const QVariant& value) {
    records::SetGasListInfoValue(m_header, gas, field, value);
}

QVariant clsPowerEvent::GasBaseInfo(int field) const {
    return records::GasBaseInfoValue(m_header, field, /*hasLast=*/false);
}

void clsPowerEvent::setGasBaseInfo(int field, const QVariant& value) {
    records::SetGasBaseInfoValue(m_header, field, value, /*hasLast=*/false);
}

// ---- Parsing

bool clsPowerEvent::SetData(const QByteArray& page) {
    namespace bd = modBinaryDump;
    // The count doubles as the index of the next free row. With 1024 events held, the next one
    // still fits in slot 1024; with 1025 held, the call throws before it reads the page.
    const int i = m_dataCount;
    if (i < 0 || i >= kRowSlots) throw std::out_of_range("power event table full");
    // The event is built in a local row, so a read that throws on a short page leaves both the
    // table and the count as they were.
    PowerEventRow row;
    row.LogCnt = bd::WordAt(page, 0);
    row.Dates = bd::BytesToDate(page, kDateOffset);
    row.Flags = bd::ByteAt(page, kFlagOffset) == kPowerOn;
    m_rows[size_t(i)] = row;
    m_dataCount = i + 1;
    return true;
}

// ---- Storage

platform::SeqNumber clsPowerEvent::FindEventHead(platform::Database& db, const LogHeader& identity) const {
    // ORDER BY with LIMIT 1 gives the lowest SeqNo if several heads share the identity, so
    // repeated stores attach to the same head. The -1 returned for no match is what SaveEvents
    // tests with relNo >= 0.
    const platform::RecordSet rs = records::QueryPrepared(
        db,
        QStringLiteral("SELECT SeqNo FROM Log_Head WHERE UserID=? AND StationID=? AND SerialNo=? "
                       "AND Types=? ORDER BY SeqNo LIMIT 1"),
        {identity.UserID, identity.StationID, identity.SerialNo, int(records::kTypePowerEvents)});
    return rs.rowCount() > 0 ? rs.toInt(0, QStringLiteral("SeqNo")) : -1;
}

void clsPowerEvent::Update() {
    if (m_dataCount > 0 && !m_error) SaveToDatabase();
}

void clsPowerEvent::SaveToDatabase() {
    // Checked before the database is opened, so a missing instrument costs no connection or
    // transaction. SaveEvents tests again because StoreInto reaches it without passing here.
    if (!m_instrument) throw std::logic_error("power events need the instrument they came from");
    platform::Database db = platform::Database::open(m_databasePath);
    platform::Transaction tx = db.transaction();
    SaveEvents(db);
    tx.commit();
}

void clsPowerEvent::StoreInto(platform::Database& db) {
    // Same condition as in Update. It matters here because SaveEvents would otherwise refresh or
    // create a head even with no event to put under it.
    if (m_dataCount > 0 && !m_error) SaveEvents(db);
}

void clsPowerEvent::SaveEvents(platform::Database& db) {
    // A power page carries no identity: the head is the attached instrument's.
    if (!m_instrument) throw std::logic_error("power events need the instrument they came from");
    LogHeader head;
    head.LogNo = 0;
    // The lookup, the UPDATE and the INSERT below all use these same substituted texts, so an
    // instrument with a blank field finds its own head again on the next store.
    head.UserID = modMain::DashIfBlank(m_instrument->UserID(), 0);
    head.StationID = modMain::DashIfBlank(m_instrument->StationID(), 1);
    head.SerialNo = modMain::DashIfBlank(m_instrument->SerialNo(), 2);
    // The head is dated with the moment of storing, not with the date of an event; each event
    // keeps its own date in Power_Event.
    const OleDate storedAt = platform::now();

    platform::SeqNumber relNo = FindEventHead(db, head);
    if (relNo >= 0) {
        // An existing head only gets a new date. The WHERE clause names the identity, not relNo,
        // so every power-event head of that identity is redated.
        records::ExecutePrepared(
            db,
            QStringLiteral("UPDATE Log_Head SET Dates=? WHERE UserID=? AND StationID=? AND SerialNo=? "
                           "AND Types=?"),
            {SqlDate{storedAt}, head.UserID, head.StationID, head.SerialNo, int(records::kTypePowerEvents)});
    } else {
        head.Names = QStringLiteral("Power Events");
        head.Dates = storedAt;
        head.FolderID = QStringLiteral("-----");
        // The gas slots come from m_header while the identity comes from the instrument, so head
        // is a mix of both and m_header itself is not changed.
        for (int g = 0; g < records::kVisibleGases; ++g) head.Gas[size_t(g)] = m_header.Gas[size_t(g)];
        records::HeadColumns columns;
        columns.withLast = false;
        columns.withLogNo = false;
        relNo =
            records::InsertLogHead(db, head, records::kTypePowerEvents, m_instrument->RomNumber(), columns);
    }

    // Power events are told apart by their date-time alone, within the head.
    std::optional<platform::Statement> ownDuplicate, ownInsert;
    platform::Statement& duplicate = records::PreparedOrOwn(
        db, QStringLiteral("SELECT 1 FROM Power_Event WHERE RelNo=? AND Dates=? LIMIT 1"), ownDuplicate);
    platform::Statement& insert = records::PreparedOrOwn(
        db, QStringLiteral("INSERT INTO Power_Event(SeqNo,RelNo,LogCnt,Dates,Power_Type) VALUES (?,?,?,?,?)"),
        ownInsert);
    platform::SeqNumbers seqNos = db.seqNumbers("Power_Event");
    for (int i = 0; i < m_dataCount; ++i) {
        const PowerEventRow& e = m_rows[size_t(i)];
        // The query also sees rows inserted earlier in this loop, since they belong to the same
        // transaction. With events dated A, B, A, the third is skipped even when the head was new.
        // LogCnt and Flags play no part in the comparison.
        if (duplicate.query({relNo, SqlDate{e.Dates}}).rowCount() > 0) continue;
        // The sequence number is taken only after the duplicate test, so a skipped event uses none
        // up.
        insert.execute({seqNos.next(), relNo, e.LogCnt, SqlDate{e.Dates}, e.Flags});
    }
}

// ---- Loading

void clsPowerEvent::ReLoad() {
    using records::BoolOr;
    using records::DateOr;
    using records::IntOr;
    using records::SingleOr;
    using records::TextOr;
    if (!QFileInfo(m_databasePath).isFile()) return;
    platform::Database db = platform::Database::open(m_databasePath);
    const platform::RecordSet rs =
        db.query(QStringLiteral("SELECT * FROM Log_Head WHERE SeqNo=?"), {m_seqNo});
    // Without a matching row the method returns before touching m_header, so a reused object still
    // shows its earlier header unless ClearDatas ran first.
    if (rs.rowCount() == 0) return;

    LogHeader& h = m_header;
    records::ReadCommonHeadColumns(rs, 0, h);
    h.Dcount = IntOr(rs, 0, QStringLiteral("Dcount"), 0);
    h.LunchBreak = qint16(IntOr(rs, 0, QStringLiteral("LunchBreak"), 0));
    // -101 stands in for a range limit that cannot be read from the row, which keeps it apart from
    // a stored limit of 0.
    h.LEL_lo = IntOr(rs, 0, QStringLiteral("LEL_lo"), -101);
    h.LEL_hi = IntOr(rs, 0, QStringLiteral("LEL_hi"), -101);
    h.ppm_lo = IntOr(rs, 0, QStringLiteral("ppm_lo"), -101);
    h.ppm_hi = IntOr(rs, 0, QStringLiteral("ppm_hi"), -101);
    h.vol_lo = IntOr(rs, 0, QStringLiteral("vol_lo"), -101);
    h.vol_hi = IntOr(rs, 0, QStringLiteral("vol_hi"), -101);

    // Gases 1..4 into slots 0..3; the Gas5 columns are not read and slot 4 keeps what it held.
    constexpr OleDate kNullGasDate = -101.0;
    const float noData = records::kNoData;
    for (int g = 0; g < 4; ++g) {
        // Columns count from 1 and slots from 0: g = 0 reads Gas1Name, Gas1Full and so on into
        // slot 0.
        const QString n = QStringLiteral("Gas%1").arg(g + 1);
        records::GasRecord& r = h.Gas[size_t(g)];
        r.Name = TextOr(rs, 0, n + QStringLiteral("Name"), QString());
        // The name must be read first, because FullScaleOr takes r.Name as an argument; in the
        // other order it would work with the name from before this load.
        r.Full = records::FullScaleOr(rs, 0, n + QStringLiteral("Full"), r.Name);
        r.Desit = SingleOr(rs, 0, n + QStringLiteral("Desit"), noData);
        r.Point = qint16(IntOr(rs, 0, n + QStringLiteral("Point"), -101));
        r.Unit = TextOr(rs, 0, n + QStringLiteral("Unit"), QString());
        r.Avr = SingleOr(rs, 0, n + QStringLiteral("Avr"), noData);
        r.Max = SingleOr(rs, 0, n + QStringLiteral("Max"), noData);
        r.Min = SingleOr(rs, 0, n + QStringLiteral("Min"), noData);
        r.MaxDate = DateOr(rs, 0, n + QStringLiteral("MaxDate"), kNullGasDate);
        r.MinDate = DateOr(rs, 0, n + QStringLiteral("MinDate"), kNullGasDate);
        r.Enable = BoolOr(rs, 0, n + QStringLiteral("Enable"), true);
        r.Warning = SingleOr(rs, 0, n + QStringLiteral("Warning"), noData);
        r.Alarm = SingleOr(rs, 0, n + QStringLiteral("Alarm"), noData);
        r.Stel = SingleOr(rs, 0, n + QStringLiteral("Stel"), noData);
        r.Twa = SingleOr(rs, 0, n + QStringLiteral("Twa"), noData);
        r.Ratio = SingleOr(rs, 0, n + QStringLiteral("Ratio"), noData);
        // The loop only ever sets this flag, so a single gas with unread values or dates marks the
        // whole header, whatever the gases after it hold.
        if (records::GasValuesUnread(r) || records::GasDatesUnread(rs, 0, n)) h.ValuesUnread = true;
    }
}

records::UnstoredLog clsPowerEvent::AsUnstored(records::UnstoredWhy why, qint64 place) const {
    records::LogHeader event;
    // Takes the date of the last event added: with one event, index 0. With no events the index is
    // -1 and Dates returns the zero date. The identity fields keep the defaults of a new
    // LogHeader.
    event.Dates = Dates(DataCount() - 1);
    return records::UnstoredLog::Of(records::kTypePowerEvents, event, why, place);
}
