/*
 * Reads the calibration or bump-test entries of a log page into a table with a row per date and a
 * cell per gas, stores that table and loads it back. SetHeader comes before SetData, because an
 * entry's decimals, gas name and date are taken from m_header. Storing reuses the number of the
 * Log_Head row with the same identity and kind, and adds to cHistory or Bump, linked by RelNo, the
 * dates not there yet. ReLoad goes the other way, from the head numbered m_seqNo to its rows. Both
 * directions share m_rows, but m_dcount counts the rows parsed or added and m_dataCount the rows
 * loaded.
 */
#include "records/clsHistory.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "core/clsInstrument.h"
#include "core/modBinaryDump.h"
#include "core/modMain.h"
#include "platform/Database.h"
#include "platform/VbFormat.h"
#include "records/LogStore.h"
#include "records/LogType.h"

using platform::Database;
using platform::OleDate;
using platform::RecordSet;
using platform::SqlDate;
using platform::SqlParams;

namespace {

constexpr quint8 kCalibrationEntry = 0x60;  // + gas, 5 bytes
constexpr quint8 kBumpEntry = 0x70;         // + gas, 6 bytes with the result byte
constexpr int kCalibrationEntrySize = 5;
constexpr int kBumpEntrySize = 6;
constexpr qint16 kNoBlockPoint = -101;  // the decimals of a gas the header has no block for

// Gas indexes count from 0 and column names from 1: gas 0 with "Before" gives Gas1Before.
QString gasColumn(int gas, const char* name) {
    return QStringLiteral("Gas%1%2").arg(gas + 1).arg(QLatin1String(name));
}

// The detail insert of cHistory, or of Bump with each gas's Judge after its After.
QString detailInsertSql(bool bump) {
    // insertDetailRows binds its values by position, so a change to the order or number of names
    // here must be made there too.
    QStringList names{QStringLiteral("SeqNo"),     QStringLiteral("RelNo"),    QStringLiteral("UserID"),
                      QStringLiteral("StationID"), QStringLiteral("SerialNo"), QStringLiteral("WriteDates"),
                      QStringLiteral("Dates")};
    for (int g = 0; g < records::kVisibleGases; ++g) {
        for (const char* col : {"Name", "Desit", "Point", "Unit", "Enable", "Before", "After"})
            names << gasColumn(g, col);
        if (bump) names << gasColumn(g, "Judge");
    }
    QStringList marks;
    // One mark per name keeps the two lists equal in length: seven fixed columns, then seven for
    // each visible gas, or eight for a bump test.
    for (int i = 0; i < names.size(); ++i) marks << QStringLiteral("?");
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(QLatin1String(bump ? "Bump" : "cHistory"), names.join(QLatin1Char(',')),
             marks.join(QLatin1Char(',')));
}

}  // namespace

clsHistory::clsHistory() {
    ClearDatas();
}

// Puts the object back to its state after construction except for m_seqNo, which stays, so ReLoad
// can follow. The instrument is dropped as well and must be set again before a store, which throws
// without one.
void clsHistory::ClearDatas() {
    m_databasePath = modMain::DatabasePath;
    m_instrument.reset();
    m_error = false;
    m_header.Clear();
    // A reused object must not show the rows of the log loaded before, so every row and both counts go.
    m_rows.clear();
    m_dcount = 0;
    m_dataCount = 0;
}

// ---- Header and gas table

QVariant clsHistory::GasBaseInfo(int field) const {
    return records::GasBaseInfoValue(m_header, field, false);
}

void clsHistory::setGasBaseInfo(int field, const QVariant& value) {
    records::SetGasBaseInfoValue(m_header, field, value, false);
}

QVariant clsHistory::GasListInfo(int gasIndex, int field) const {
    return records::GasListInfoValue(m_header, gasIndex, field);
}

void clsHistory::setGasListInfo(int gasIndex, int field, const QVariant& value) {
    records::SetGasListInfoValue(m_header, gasIndex, field, value);
}

// ---- Entry table

int clsHistory::rowLimit() const {
    // Writes can extend the table to kTableRows rows; only ReLoad makes it longer. Past that size
    // the limit is the number of rows held, so loaded rows stay readable but a write cannot append
    // another.
    return std::max<int>(kTableRows, int(m_rows.size()));
}

void clsHistory::checkIndex(int gas, int row) const {
    if (gas < 0 || gas >= kEntryGases) throw std::out_of_range("history gas index out of range");
    if (row < 0 || row >= rowLimit()) throw std::out_of_range("history row index out of range");
}

// A row inside the limit but not held yet reads as a cleared cell, so reading does not grow
// m_rows.
const clsHistory::Cell& clsHistory::cellAt(int gas, int row) const {
    static const Cell kCleared;
    checkIndex(gas, row);
    return size_t(row) < m_rows.size() ? m_rows[size_t(row)].Cells[size_t(gas)] : kCleared;
}

// Growing m_rows may move its rows, so a Row or Cell reference taken earlier is valid only while
// later calls stay within the rows already held.
clsHistory::Row& clsHistory::rowForWrite(int row) {
    if (size_t(row) >= m_rows.size()) m_rows.resize(size_t(row) + 1);
    return m_rows[size_t(row)];
}

clsHistory::Cell& clsHistory::cellForWrite(int gas, int row) {
    checkIndex(gas, row);
    return rowForWrite(row).Cells[size_t(gas)];
}

OleDate clsHistory::Dates(int row) const {
    checkIndex(0, row);
    return size_t(row) < m_rows.size() ? m_rows[size_t(row)].Date : 0.0;
}

void clsHistory::setDates(int row, OleDate value) {
    checkIndex(0, row);
    rowForWrite(row).Date = value;
}

float clsHistory::Before(int gas, int row) const {
    return cellAt(gas, row).Before;
}

void clsHistory::setBefore(int gas, int row, float value) {
    cellForWrite(gas, row).Before = value;
}

float clsHistory::After(int gas, int row) const {
    return cellAt(gas, row).After;
}

void clsHistory::setAfter(int gas, int row, float value) {
    cellForWrite(gas, row).After = value;
}

float clsHistory::Judge(int gas, int row) const {
    return float(cellAt(gas, row).Judge);
}

void clsHistory::setJudge(int gas, int row, float value) {
    cellForWrite(gas, row).Judge = qint16(platform::toIntHalfEven(value));
}

QString clsHistory::GasName(int gas, int row) const {
    return cellAt(gas, row).GasName;
}

void clsHistory::setGasName(int gas, int row, const QString& value) {
    cellForWrite(gas, row).GasName = value;
}

// Point and Unit of a cell are filled by ReLoad; SetData and AddHistory leave them as they are.
qint16 clsHistory::GasPoint(int gas, int row) const {
    return cellAt(gas, row).Point;
}

QString clsHistory::GasUnit(int gas, int row) const {
    return cellAt(gas, row).Unit;
}

// Puts a reading in the row that has the same date, or in a new row after the last. Once m_dcount
// reaches kParsedRowLimit the call does nothing, even for a date already in the table.
void clsHistory::AddHistory(int gas, OleDate date, float before, float after, const QString& name,
                            int points) {
    Q_UNUSED(points);
    if (m_dcount >= kParsedRowLimit) return;
    int row = -1;
    // The search runs from the last row back and stops at the first match, so if two rows had the
    // same date the later one would be taken.
    for (int i = m_dcount - 1; i >= 0 && row < 0; --i)
        if (Dates(i) == date) row = i;
    if (row < 0) row = m_dcount;
    Cell& cell = cellForWrite(gas, row);
    cell.Before = before;
    cell.After = after;
    cell.GasName = name;
    // The date and the count change only for a new row. The row exists by now, as cellForWrite
    // made it, so rowForWrite does not move the cells.
    if (row == m_dcount) {
        rowForWrite(row).Date = date;
        m_dcount = qint16(row + 1);
    }
}

// ---- Parsing

bool clsHistory::SetHeader(const QByteArray& page, int& pos) {
    // ReadLogHeader gets pos by reference together with m_header, whose gas table and date SetData
    // uses for the entries that follow.
    return records::ReadLogHeader(page, pos, records::HeaderKind::History, m_header);
}

// The lead byte holds the kind and the gas together: 62h is a calibration of gas 2 (62h - 60h) and
// 71h a bump test of gas 1 (71h - 70h). A byte below 60h, such as 5Fh, gives a negative number and
// so -1.
int clsHistory::EntryGas(quint8 lead) {
    const int gas = int(lead) - int(lead >= kBumpEntry ? kBumpEntry : kCalibrationEntry);
    return gas >= 0 && gas < kEntryGases ? gas : -1;
}

int clsHistory::EntrySize(quint8 lead) {
    return IsBumpEntry(lead) ? kBumpEntrySize : kCalibrationEntrySize;
}

// Tests only the lower bound, so a high byte that starts no entry also counts as a bump test here;
// EntryGas is what tells whether the byte names a gas.
bool clsHistory::IsBumpEntry(quint8 lead) {
    return lead >= kBumpEntry;
}

// Reads the entry at pos and moves pos past it. When it throws, pos has not moved.
bool clsHistory::SetData(const QByteArray& page, int& pos) {
    namespace bd = modBinaryDump;
    const quint8 lead = bd::ByteAt(page, pos);
    const bool bump = IsBumpEntry(lead);
    // Sampling follows the entry read last, and AsUnstored picks the log's kind from it.
    m_header.Sampling = bump ? 1 : 0;
    const int gas = EntryGas(lead);
    if (gas < 0) throw std::out_of_range("no history entry starts with this byte");

    const records::GasRecord& record = m_header.Gas[size_t(gas)];
    // Without a gas block the decimals are unknown and the readings cannot be scaled, so the entry
    // is passed over. pos still moves on by its size, which keeps the next entry aligned.
    if (record.Point != kNoBlockPoint) {
        // Every byte of the entry is read before anything changes: an entry cut by the page end
        // leaves the log as it was.
        const float before = bd::ValueWordAt(page, pos + 1, record.Point);
        // After the lead byte come the before word at +1 and the after word at +3, which makes 5
        // bytes; a bump test adds its result byte at +5.
        const float after = bd::ValueWordAt(page, pos + 3, record.Point);
        // The result byte is kept plus one, so 00h becomes 1 and 0 is left for calibration
        // entries.
        const qint16 judge = bump ? qint16(bd::ByteAt(page, pos + 5) + 1) : 0;

        // Every entry carries the header date, so the entries of one page share one row.
        const int row = (m_dcount > 0 && Dates(m_dcount - 1) == m_header.Dates) ? m_dcount - 1 : m_dcount;
        // A second entry for the same gas under the same date writes over the first, as both land
        // in one cell.
        Cell& cell = cellForWrite(gas, row);
        cell.Before = before;
        cell.After = after;
        cell.GasName = record.Name;
        cell.Judge = judge;
        rowForWrite(row).Date = m_header.Dates;
        // When the entry joined the last row this leaves the count as it was; for a new row it
        // adds one.
        m_dcount = qint16(row + 1);
    }
    pos += EntrySize(lead);
    return true;
}

// ---- Storage

platform::SeqNumber clsHistory::FindHistoryHead(Database& db) const {
    // Blank identity fields are turned into dashes just as insertDetailRows stores them, so a log
    // without a user or station still finds its head. Of several matching heads the one with the
    // lowest number is taken; -1 means there is none.
    const RecordSet rs = records::QueryPrepared(
        db,
        QStringLiteral("SELECT SeqNo FROM Log_Head WHERE UserID=? AND StationID=? AND SerialNo=? AND Types=? "
                       "ORDER BY SeqNo LIMIT 1"),
        {modMain::DashIfBlank(m_header.UserID, 0), modMain::DashIfBlank(m_header.StationID, 1),
         modMain::DashIfBlank(m_header.SerialNo, 2), isBump() ? records::kTypeBump : records::kTypeHistory});
    return rs.rowCount() > 0 ? rs.toInt(0, QStringLiteral("SeqNo")) : -1;
}

void clsHistory::HistoryUpdate() {
    // Checked before the database is opened; HistoryStoreInto checks again for callers that bring
    // their own connection.
    if (!m_instrument)
        throw std::logic_error("a calibration history is stored with its instrument's firmware number");
    Database db = Database::open(m_databasePath);
    platform::Transaction tx = db.transaction();
    HistoryStoreInto(db);
    tx.commit();
}

// Expects the caller to hold a transaction, as HistoryUpdate does: between the delete and the
// renumbering below, the detail rows have no head with their number. A log marked Error stores
// nothing.
void clsHistory::HistoryStoreInto(Database& db) {
    if (!m_instrument)
        throw std::logic_error("a calibration history is stored with its instrument's firmware number");
    if (m_error) return;

    const OleDate storedAt = platform::now();
    // The head is named and dated on a copy, so m_header keeps the log's own date.
    records::LogHeader head = m_header;
    head.Names = isBump() ? QStringLiteral("Bump Test") : QStringLiteral("Calibration Histories");
    head.Dates = storedAt;
    head.FolderID = QStringLiteral("-----");
    const int types = isBump() ? records::kTypeBump : records::kTypeHistory;

    // The head carries the newest log but keeps its number: the detail rows of earlier downloads hang on it.
    platform::SeqNumber seqNo = FindHistoryHead(db);
    if (seqNo >= 0)
        records::ExecutePrepared(db, QStringLiteral("DELETE FROM Log_Head WHERE SeqNo=?"), {seqNo});
    const platform::SeqNumber inserted =
        records::InsertLogHead(db, head, types, m_instrument->RomNumber(), records::HeadColumns{false, true});
    // For example, if head 12 is deleted and the new one is inserted as 40, it is set back to 12,
    // and the rows with RelNo 12 belong to it again. If the insert gave 12 anyway, no update is
    // needed.
    if (seqNo < 0)
        seqNo = inserted;
    else if (inserted != seqNo)
        records::ExecutePrepared(db, QStringLiteral("UPDATE Log_Head SET SeqNo=? WHERE SeqNo=?"),
                                 {seqNo, inserted});

    if (m_dcount > 0) insertDetailRows(db, seqNo, storedAt);
}

void clsHistory::insertDetailRows(Database& db, platform::SeqNumber relNo, OleDate storedAt) const {
    const bool bump = isBump();
    // Declared outside the loop because the statement references below may refer to what these
    // hold.
    std::optional<platform::Statement> ownStored, ownInsert;
    platform::Statement& stored = records::PreparedOrOwn(
        db,
        bump ? QStringLiteral("SELECT 1 FROM Bump WHERE RelNo=? AND Dates=? LIMIT 1")
             : QStringLiteral("SELECT 1 FROM cHistory WHERE RelNo=? AND Dates=? LIMIT 1"),
        ownStored);
    platform::Statement& insert = records::PreparedOrOwn(db, detailInsertSql(bump), ownInsert);
    platform::SeqNumbers seqNos = db.seqNumbers(bump ? "Bump" : "cHistory");
    for (int i = 0; i < m_dcount; ++i) {
        const OleDate date = Dates(i);
        // A date already stored under this head is skipped, so reading the same page again adds no
        // second row. It also means that readings changed under a stored date are not written. The
        // sequence number is taken after this test, so a skipped row uses none.
        if (stored.query({relNo, SqlDate{date}}).rowCount() > 0) continue;
        SqlParams p{seqNos.next(),
                    relNo,
                    modMain::DashIfBlank(m_header.UserID, 0),
                    modMain::DashIfBlank(m_header.StationID, 1),
                    modMain::DashIfBlank(m_header.SerialNo, 2),
                    SqlDate{storedAt},
                    SqlDate{date}};
        for (int g = 0; g < records::kVisibleGases; ++g) {
            // The gas columns come from the gas table; only the readings come from the row.
            const records::GasRecord& r = m_header.Gas[size_t(g)];
            // A gas with no entry in this row still supplies all its columns, with the cell's
            // cleared readings, so the number of values matches the marks.
            const Cell& cell = cellAt(g, i);
            p.emplace_back(r.Name);
            p.emplace_back(platform::singleAsStored(r.Desit));
            p.emplace_back(int(r.Point));
            p.emplace_back(r.Unit);
            p.emplace_back(r.Enable);
            p.emplace_back(platform::singleAsStored(cell.Before));
            p.emplace_back(platform::singleAsStored(cell.After));
            if (bump) p.emplace_back(int(cell.Judge));
        }
        insert.execute(p);
    }
}

// ---- Loading

void clsHistory::ReLoad() {
    // Loads over what the object holds without clearing it first. If no detail rows are found,
    // m_rows and m_dataCount stay as they were, so a reused object needs ClearDatas before this.
    if (m_databasePath.isEmpty() || !QFileInfo(m_databasePath).isFile()) return;
    Database db = Database::open(m_databasePath);

    const RecordSet head = db.query(QStringLiteral("SELECT * FROM Log_Head WHERE SeqNo=?"), {m_seqNo});
    qint64 types = 0;
    if (head.rowCount() > 0) {
        // Thrown before any header field changes, since the kind decides which table is read.
        if (head.isNull(0, QStringLiteral("Types")))
            throw platform::DatabaseError("log head without its kind");
        types = head.toInt(0, QStringLiteral("Types"));
        const QString blank = QStringLiteral(" ");
        m_header.UserID = modMain::DashIfBlank(records::TextOr(head, 0, QStringLiteral("UserID"), blank), 0);
        m_header.StationID =
            modMain::DashIfBlank(records::TextOr(head, 0, QStringLiteral("StationID"), blank), 1);
        m_header.SerialNo =
            modMain::DashIfBlank(records::TextOr(head, 0, QStringLiteral("SerialNo"), blank), 2);
        m_header.FolderID = records::TextOr(head, 0, QStringLiteral("FolderID"), QStringLiteral("00/00"));
        m_header.Dates = records::DateOr(head, 0, QStringLiteral("Dates"), platform::now());
        // Assigned here, which drops an earlier mark; the checks further down only ever set it to
        // true.
        m_header.ValuesUnread = head.isUnreadableDate(0, QStringLiteral("Dates"));
        for (int g = 0; g < records::kVisibleGases; ++g) {
            records::GasRecord& r = m_header.Gas[size_t(g)];
            r.Name = records::TextOr(head, 0, gasColumn(g, "Name"), QString());
            r.Full = records::FullScaleOr(head, 0, gasColumn(g, "Full"), r.Name);
            r.Desit = records::SingleOr(head, 0, gasColumn(g, "Desit"), records::kNoData);
            // The fallback -101 equals kNoBlockPoint, so a gas without stored decimals counts as
            // one without a block.
            r.Point = qint16(records::IntOr(head, 0, gasColumn(g, "Point"), -101));
            r.Enable = records::BoolOr(head, 0, gasColumn(g, "Enable"), true);
            r.Unit = records::TextOr(head, 0, gasColumn(g, "Unit"), QString());
            if (records::GasValuesUnread(r)) m_header.ValuesUnread = true;
        }
    }

    // A head that is no calibration history, or none at all, reads the bump-test rows.
    const bool calibration = types == records::kTypeHistory;
    // Newest first: row 0 holds the latest date, and of equal dates the row stored last comes
    // first. Parsed rows instead stand in the order they were read.
    const RecordSet rows = db.query(
        calibration ? QStringLiteral("SELECT * FROM cHistory WHERE RelNo=? ORDER BY Dates DESC, SeqNo DESC")
                    : QStringLiteral("SELECT * FROM Bump WHERE RelNo=? ORDER BY Dates DESC, SeqNo DESC"),
        {m_seqNo});
    const int count = rows.rowCount();
    if (count == 0) return;
    // Every stored row is loaded, however long the history has grown.
    if (m_rows.size() < size_t(count)) m_rows.resize(size_t(count));
    m_dataCount = count;
    for (int i = 0; i < count; ++i) {
        Row& row = m_rows[size_t(i)];
        row.Date = records::DateOr(rows, i, QStringLiteral("Dates"), platform::now());
        if (rows.isUnreadableDate(i, QStringLiteral("Dates"))) m_header.ValuesUnread = true;
        for (int g = 0; g < records::kVisibleGases; ++g) {
            Cell& cell = row.Cells[size_t(g)];
            cell.Before = records::SingleOr(rows, i, gasColumn(g, "Before"), records::kNoData);
            cell.After = records::SingleOr(rows, i, gasColumn(g, "After"), records::kNoData);
            // One reading that is infinite or not a number marks the whole log as having unread
            // values.
            if (!std::isfinite(cell.Before) || !std::isfinite(cell.After)) m_header.ValuesUnread = true;
            // Only Bump has Judge columns, so they are not asked for in calibration rows.
            if (!calibration) cell.Judge = qint16(records::IntOr(rows, i, gasColumn(g, "Judge"), -101));
            cell.GasName = records::TextOr(rows, i, gasColumn(g, "Name"), QString());
            cell.Point = qint16(records::IntOr(rows, i, gasColumn(g, "Point"), -101));
            cell.Unit = records::TextOr(rows, i, gasColumn(g, "Unit"), QString());
        }
    }
}

records::UnstoredLog clsHistory::AsUnstored(records::UnstoredWhy why, qint64 place) const {
    return records::UnstoredLog::Of(m_header.Sampling ? records::kTypeBump : records::kTypeHistory, m_header,
                                    why, place);
}
