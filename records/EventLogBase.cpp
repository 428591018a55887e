#include "records/EventLogBase.h"

#include <QFileInfo>

#include <map>
#include <stdexcept>
#include <tuple>

#include "core/clsInstrument.h"
#include "core/modBinaryDump.h"
#include "core/modGasCommon.h"
#include "core/modMain.h"
#include "platform/Database.h"
#include "records/Damage.h"
#include "records/LogStore.h"

namespace records {

using platform::OleDate;
using platform::SqlDate;

const EventKind kAlarmEventKind{HeaderKind::AlarmEvent, kTypeAlarmEvents,
                                "Alarm Events",         "Alarm_Event",
                                /*headWithLogNo=*/true, /*keepsEqualEvents=*/false,
                                /*bodyGas=*/false,      /*clearKeepsGasNo=*/false};
const EventKind kTroubleEventKind{HeaderKind::TroubleEvent, kTypeTroubleEvents,
                                  "Trouble Events",         "Trouble_Event",
                                  /*headWithLogNo=*/false,  /*keepsEqualEvents=*/true,
                                  /*bodyGas=*/true,         /*clearKeepsGasNo=*/true};

namespace {

constexpr quint8 kGasByteBase = 0x70;
constexpr quint8 kListEnd = 0xFF;
const QString kEventFolder = QStringLiteral("-----");

}  // namespace

EventLogBase::EventLogBase(const EventKind& kind) : m_kind(&kind), m_rows(kRowSlots) {
    ClearDatas();
}

void EventLogBase::ClearDatas() {
    m_seqNo = 0;
    m_dataCount = 0;
    m_header.Clear();
    if (m_kind->clearKeepsGasNo) {
        const OleDate now = platform::now();
        for (int i = 0; i < kIndexedRows; ++i) {
            m_rows[size_t(i)].Events = 0;
            m_rows[size_t(i)].Dates = now;
        }
    } else {
        for (int i = 0; i < kIndexedRows; ++i) {
            m_rows[size_t(i)].GasNo = 0;
            m_rows[size_t(i)].Events = 0;
        }
    }
    m_databasePath = modMain::DatabasePath;
}

// ---- Rows

OleDate EventLogBase::Dates(int index) const {
    return rowIndexOk(index) ? m_rows[size_t(index)].Dates : platform::now();
}

void EventLogBase::setDates(int index, OleDate value) {
    if (rowIndexOk(index)) m_rows[size_t(index)].Dates = value;
}

qint16 EventLogBase::Events(int index) const {
    return rowIndexOk(index) ? m_rows[size_t(index)].Events : qint16(0);
}

void EventLogBase::setEvents(int index, qint16 value) {
    if (rowIndexOk(index)) m_rows[size_t(index)].Events = value;
}

qint16 EventLogBase::GasNo(int index) const {
    return rowIndexOk(index) ? m_rows[size_t(index)].GasNo : qint16(0);
}

void EventLogBase::setGasNo(int index, qint16 value) {
    if (rowIndexOk(index)) m_rows[size_t(index)].GasNo = value;
}

// ---- Header and gas table

QVariant EventLogBase::GasListInfo(int gas, int field) const {
    return GasListInfoValue(m_header, gas, field);
}

void EventLogBase::setGasListInfo(int gas, int field, const QVariant& value) {
    SetGasListInfoValue(m_header, gas, field, value);
}

QVariant EventLogBase::GasBaseInfo(int field) const {
    return GasBaseInfoValue(m_header, field, /*hasLast=*/false);
}

void EventLogBase::setGasBaseInfo(int field, const QVariant& value) {
    SetGasBaseInfoValue(m_header, field, value, /*hasLast=*/false);
}

// ---- Parsing

bool EventLogBase::SetHeader(const QByteArray& page, int& pos) {
    return ReadLogHeader(page, pos, m_kind->header, m_header);
}

bool EventLogBase::SetData(const QByteArray& page, int& pos) {
    const int row = m_dataCount;
    if (row < 0 || row >= kRowSlots) throw std::out_of_range("event table full");
    const quint8 gasByte = modBinaryDump::ByteAt(page, pos);
    const quint8 status = modBinaryDump::ByteAt(page, pos + 1);
    EventRow& r = m_rows[size_t(row)];
    r.GasNo = qint16(int(gasByte) - kGasByteBase);
    r.Events = modGasCommon::StatusCodeToValue(QString::number(status));
    r.Dates = m_header.Dates;
    ++m_dataCount;
    pos += 2;
    return true;
}

namespace {

// The list after the header: true when it is as the instrument writes it. Every first byte but FFh
// is an event, whatever gas it names and whatever status follows it (an odd one is stored as read,
// a status outside the table as -101, and neither is damage); the list must end with FFh inside the
// page, and only FFh follows that end mark.
bool ReadEventList(EventLogBase& log, const QByteArray& page, int pos) {
    while (pos < page.size()) {
        if (quint8(page.at(pos)) == kListEnd) return AllErased(page, pos + 1);
        if (pos + 1 >= page.size()) break;
        log.SetData(page, pos);
    }
    return false;  // no end mark inside the page
}

}  // namespace

LogPageRead ReadEventPage(EventLogBase& log, const QByteArray& page) {
    int pos = 0;
    log.SetHeader(page, pos);
    pos += 2;  // two bytes between header and events are not read
    const bool wellFormed = ReadEventList(log, page, pos);
    if (const HeaderDamage header = HeaderGasDamage(page, 0, log.Kind().header))
        return {log.Header().Dates, header.what};
    return {log.Header().Dates, wellFormed ? nullptr : kEventListNotWellFormed};
}

// ---- Storage

QString EventLogBase::GasCaptionOf(qint16 gasNo) const {
    if (m_kind->bodyGas && gasNo == kBodyGasNo) return QStringLiteral("Body");
    // A gas number without a slot in the page's gas table gets the caption of an unnamed gas, so one
    // odd event does not cost the rest of the log.
    if (gasNo < 0 || gasNo >= kGasSlots)
        return modGasCommon::GasCaptionText(QString(), QString(), kNoData, 0);
    const GasRecord& g = m_header.Gas[size_t(gasNo)];
    return modGasCommon::GasCaptionText(g.Name, g.Unit, g.Full, g.Point);
}

platform::SeqNumber EventLogBase::FindEventHead(platform::Database& db, const LogHeader& identity) const {
    const platform::RecordSet rs = QueryPrepared(
        db,
        QStringLiteral("SELECT SeqNo FROM Log_Head WHERE UserID=? AND SerialNo=? AND StationID=? "
                       "AND Types=? ORDER BY SeqNo LIMIT 1"),
        {identity.UserID, identity.SerialNo, identity.StationID, m_kind->types});
    return rs.rowCount() > 0 ? rs.toInt(0, QStringLiteral("SeqNo")) : -1;
}

void EventLogBase::Update() {
    if (m_dataCount > 0 && !m_error) SaveToDatabase();
}

void EventLogBase::SaveToDatabase() {
    platform::Database db = platform::Database::open(m_databasePath);
    platform::Transaction tx = db.transaction();
    SaveEvents(db);
    tx.commit();
}

void EventLogBase::StoreInto(platform::Database& db) {
    if (m_dataCount > 0 && !m_error) SaveEvents(db);
}

void EventLogBase::SaveEvents(platform::Database& db) {
    LogHeader head = m_header;
    head.UserID = modMain::DashIfBlank(m_header.UserID, 0);
    head.StationID = modMain::DashIfBlank(m_header.StationID, 1);
    head.SerialNo = modMain::DashIfBlank(m_header.SerialNo, 2);
    const OleDate storedAt = platform::now();

    platform::SeqNumber relNo = FindEventHead(db, head);
    const bool newHead = relNo < 0;
    if (!newHead) {
        ExecutePrepared(
            db,
            QStringLiteral("UPDATE Log_Head SET Dates=? WHERE UserID=? AND StationID=? AND SerialNo=? "
                           "AND Types=?"),
            {SqlDate{storedAt}, head.UserID, head.StationID, head.SerialNo, m_kind->types});
    } else {
        if (!m_instrument) throw std::logic_error("an event head needs the instrument's firmware number");
        head.Names = QString::fromLatin1(m_kind->headName);
        head.Dates = storedAt;
        head.FolderID = kEventFolder;
        HeadColumns columns;
        columns.withLast = false;
        columns.withLogNo = m_kind->headWithLogNo;
        relNo = InsertLogHead(db, head, m_kind->types, m_instrument->RomNumber(), columns);
    }

    const QString table = QString::fromLatin1(m_kind->eventTable);
    std::optional<platform::Statement> ownStored, ownInsert;
    platform::Statement& stored = PreparedOrOwn(
        db,
        QStringLiteral("SELECT COUNT(*) AS n FROM %1 WHERE RelNo=? AND GasNo=? AND Dates=? AND Alarm_Type=?")
            .arg(table),
        ownStored);
    platform::Statement& insert = PreparedOrOwn(
        db,
        QStringLiteral("INSERT INTO %1(SeqNo,RelNo,GasNo,GasName,Alarm_Type,Dates) VALUES (?,?,?,?,?,?)")
            .arg(table),
        ownInsert);
    // An event is stored unless the head holds it already: the alarm kind once, the trouble kind as
    // often as the log holds it up to here. So a log stored before adds nothing, and what a log stores
    // does not hang on whether its head was made by it or by an earlier log.
    std::map<std::tuple<qint16, OleDate, qint16>, qint64> met;
    platform::SeqNumbers seqNos = db.seqNumbers(m_kind->eventTable);
    for (int i = 0; i < m_dataCount; ++i) {
        const EventRow& e = m_rows[size_t(i)];
        const qint64 occurrence = ++met[{e.GasNo, e.Dates, e.Events}];
        const qint64 wanted = m_kind->keepsEqualEvents ? occurrence : 1;
        if (!newHead || occurrence > 1) {  // a head just made holds only what this log stored
            const platform::RecordSet rs =
                stored.query({relNo, int(e.GasNo), SqlDate{e.Dates}, int(e.Events)});
            if (rs.toInt(0, QStringLiteral("n")) >= wanted) continue;
        }
        insert.execute(
            {seqNos.next(), relNo, int(e.GasNo), GasCaptionOf(e.GasNo), int(e.Events), SqlDate{e.Dates}});
    }
}

// ---- Loading

void EventLogBase::ReLoad() {
    if (!QFileInfo(m_databasePath).isFile()) return;
    platform::Database db = platform::Database::open(m_databasePath);
    const platform::RecordSet rs =
        db.query(QStringLiteral("SELECT * FROM Log_Head WHERE SeqNo=?"), {m_seqNo});
    if (rs.rowCount() == 0) return;

    LogHeader& h = m_header;
    h.Names = TextOr(rs, 0, QStringLiteral("Names"), QStringLiteral("Name None"));
    h.Dates = DateOr(rs, 0, QStringLiteral("Dates"), platform::now());
    h.ValuesUnread = rs.isUnreadableDate(0, QStringLiteral("Dates"));
    h.UserID = modMain::DashIfBlank(TextOr(rs, 0, QStringLiteral("UserID"), QStringLiteral(" ")), 0);
    h.StationID = modMain::DashIfBlank(TextOr(rs, 0, QStringLiteral("StationID"), QStringLiteral(" ")), 1);
    h.SerialNo = modMain::DashIfBlank(TextOr(rs, 0, QStringLiteral("SerialNo"), QStringLiteral(" ")), 2);
    h.Interval = IntOr(rs, 0, QStringLiteral("Interval"), 0);
    h.FolderID = TextOr(rs, 0, QStringLiteral("FolderID"), QStringLiteral("00/00"));

    // Gases 1..4 only, and of them not the unit, STEL, TWA and ratio: the event views show no more.
    constexpr OleDate kNullGasDate = -101.0;
    for (int g = 0; g < 4; ++g) {
        const QString n = QStringLiteral("Gas%1").arg(g + 1);
        GasRecord& r = h.Gas[size_t(g)];
        r.Name = TextOr(rs, 0, n + QStringLiteral("Name"), QString());
        r.Full = FullScaleOr(rs, 0, n + QStringLiteral("Full"), r.Name);
        r.Desit = SingleOr(rs, 0, n + QStringLiteral("Desit"), kNoData);
        r.Point = qint16(IntOr(rs, 0, n + QStringLiteral("Point"), -101));
        r.Warning = SingleOr(rs, 0, n + QStringLiteral("Warning"), kNoData);
        r.Alarm = SingleOr(rs, 0, n + QStringLiteral("Alarm"), kNoData);
        r.Avr = SingleOr(rs, 0, n + QStringLiteral("Avr"), kNoData);
        r.Max = SingleOr(rs, 0, n + QStringLiteral("Max"), kNoData);
        r.Min = SingleOr(rs, 0, n + QStringLiteral("Min"), kNoData);
        r.MaxDate = DateOr(rs, 0, n + QStringLiteral("MaxDate"), kNullGasDate);
        r.MinDate = DateOr(rs, 0, n + QStringLiteral("MinDate"), kNullGasDate);
        r.Enable = BoolOr(rs, 0, n + QStringLiteral("Enable"), true);
        if (GasValuesUnread(r) || GasDatesUnread(rs, 0, n)) h.ValuesUnread = true;
    }
}

UnstoredLog EventLogBase::AsUnstored(UnstoredWhy why, qint64 place) const {
    return UnstoredLog::Of(Kind().types, m_header, why, place);
}

}  // namespace records
