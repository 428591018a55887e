/*
 * Reads one snapshot of gas values and states from a memory page, stores it as a linked pair of
 * Log_Head and SnapShot rows, and loads it back. Parsing runs SetHeader first and SetData second,
 * since the header supplies both the position of the readings and the decimals that scale them.
 * Update wraps StoreInto in a transaction of its own, while an import calls StoreInto within one
 * it already holds. ReLoad looks up both rows through m_seqNo: the head by its SeqNo, the readings
 * by their RelNo. Parsing, storing and loading all use reading block 0.
 */
#include "records/clsSnapShot.h"

#include <QFileInfo>
#include <QStringList>

#include <cmath>
#include <stdexcept>

#include "core/clsInstrument.h"
#include "core/modBinaryDump.h"
#include "core/modGasCommon.h"
#include "core/modMain.h"
#include "platform/Database.h"
#include "platform/VbFormat.h"
#include "records/Damage.h"
#include "records/LogStore.h"
#include "records/LogType.h"

using platform::Database;
using platform::OleDate;
using platform::RecordSet;
using platform::SqlDate;
using platform::SqlParams;

namespace {

constexpr int kReadingSize = 3;        // value word and status byte per gas
constexpr int kReadingBlockSize = 17;  // five readings and two unread bytes

// Turns a slot counted from 0 into a column name counted from 1: slot 0 with "val" gives Gas1val,
// slot 4 gives Gas5val.
QString gasColumn(int gas, const char* name) {
    return QStringLiteral("Gas%1%2").arg(gas + 1).arg(QLatin1String(name));
}

QString blankIfEmpty(const QString& text) {
    return text.isEmpty() ? QStringLiteral(" ") : text;
}

const QString& detailInsertSql() {
    // Built once, on the first call, and reused. The column order here is a contract with
    // insertDetailRow, which binds its values by position: a column added or moved here needs the
    // same change there. Five gases give 7 + 5 * 8 = 47 columns and as many marks.
    static const QString kSql = [] {
        QStringList names{QStringLiteral("SeqNo"),    QStringLiteral("RelNo"),
                          QStringLiteral("UserID"),   QStringLiteral("StationID"),
                          QStringLiteral("SerialNo"), QStringLiteral("WriteDates"),
                          QStringLiteral("Dates")};
        for (int g = 0; g < records::kVisibleGases; ++g)
            for (const char* col : {"Name", "Full", "Desit", "Point", "Unit", "Enable", "val", "sts"})
                names << gasColumn(g, col);
        QStringList marks;
        for (int i = 0; i < names.size(); ++i) marks << QStringLiteral("?");
        return QStringLiteral("INSERT INTO SnapShot (%1) VALUES (%2)")
            .arg(names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    }();
    return kSql;
}

}  // namespace

clsSnapShot::clsSnapShot() {
    ClearDatas();
}

void clsSnapShot::ClearDatas() {
    m_key.clear();
    m_seqNo = 0;
    m_duplicate = false;
    m_error = false;
    m_statesDamaged = false;
    m_header.Clear();
    // A reused object must not show the readings of the snapshot loaded before when the next one has
    // no SnapShot row: the used slots read as no data.
    ReadingBlock& used = m_blocks[0];
    used.SeqNo = 0;
    // Only the slots that parsing and loading fill are reset; slot 5 of the block keeps its value.
    for (int g = 0; g < records::kVisibleGases; ++g) {
        used.Value[size_t(g)] = records::kNoData;
        used.Status[size_t(g)] = kNoStatus;
    }
    m_databasePath = modMain::DatabasePath;
}

// ---- Header, gas table and readings

QVariant clsSnapShot::GasBaseInfo(int field) const {
    // A snapshot holds no count of its own.
    if (field == records::kBaseDcount) return records::NullValue();
    return records::GasBaseInfoValue(m_header, field, true);
}

void clsSnapShot::setGasBaseInfo(int field, const QVariant& value) {
    // Last can be read through GasBaseInfo but not set here; ReLoad takes it from the head row.
    // The count is fixed too: StoreInto writes it as 1.
    if (field == records::kBaseDcount || field == records::kBaseLast) return;
    records::SetGasBaseInfoValue(m_header, field, value, true);
}

QVariant clsSnapShot::GasListInfo(int gasIndex, int field) const {
    return records::GasListInfoValue(m_header, gasIndex, field);
}

void clsSnapShot::setGasListInfo(int gasIndex, int field, const QVariant& value) {
    records::SetGasListInfoValue(m_header, gasIndex, field, value);
}

void clsSnapShot::checkSlot(int gas, int block) {
    // The arrays are indexed without a check of their own, so each accessor calls this first.
    // Accessors without a block argument pass block 0, and DetailSeqNo passes gas 0.
    if (gas < 0 || gas >= kReadingSlots || block < 0 || block >= kBlocks)
        throw std::out_of_range("snapshot reading index out of range");
}

QVariant clsSnapShot::GasValue(int gas) const {
    checkSlot(gas, 0);
    return m_blocks[0].Value[size_t(gas)];
}

void clsSnapShot::setGasValue(int gas, float value) {
    checkSlot(gas, 0);
    m_blocks[0].Value[size_t(gas)] = value;
}

QVariant clsSnapShot::GasEvent(int gas, int block) const {
    checkSlot(gas, block);
    return m_blocks[size_t(block)].Status[size_t(gas)];
}

void clsSnapShot::setGasEvent(int gas, int block, float value) {
    checkSlot(gas, block);
    m_blocks[size_t(block)].Status[size_t(gas)] = value;
}

platform::SeqNumber clsSnapShot::DetailSeqNo(int block) const {
    checkSlot(0, block);
    return m_blocks[size_t(block)].SeqNo;
}

// ---- Parsing

bool clsSnapShot::SetHeader(const QByteArray& page, int& pos) {
    return records::ReadLogHeader(page, pos, records::HeaderKind::SnapShot, m_header);
}

bool clsSnapShot::SetData(const QByteArray& page, int& pos) {
    namespace bd = modBinaryDump;
    // All five readings are read before any is kept: a block cut by the page end changes nothing.
    std::array<float, records::kVisibleGases> values{};
    // Statuses are buffered along with the values, so value and status of a gas always come from
    // the same block of the page.
    std::array<float, records::kVisibleGases> statuses{};
    for (int g = 0; g < records::kVisibleGases; ++g) {
        const int at = pos + kReadingSize * g;
        // A gas without a header block has no decimals: its word reads as no data.
        values[size_t(g)] = bd::ValueWordAt(page, at, m_header.Gas[size_t(g)].Point);
        statuses[size_t(g)] = float(bd::ByteAt(page, at + 2));
    }
    for (int g = 0; g < records::kVisibleGases; ++g) {
        m_blocks[0].Value[size_t(g)] = values[size_t(g)];
        m_blocks[0].Status[size_t(g)] = statuses[size_t(g)];
    }
    // Five readings start at pos + 0, 3, 6, 9 and 12 and end with byte pos + 14; the step also
    // passes the two unread bytes. From pos 40 the next position is 57. A read that throws leaves
    // pos where it was.
    pos += kReadingBlockSize;
    return true;
}

bool clsSnapShot::ReadingOfUnlistedGas(const QByteArray& page, int pos) const {
    namespace bd = modBinaryDump;
    for (int g = 0; g < records::kVisibleGases; ++g) {
        const quint16 word = bd::WordAt(page, pos + kReadingSize * g);
        // Three things must hold together: the header lists no such gas, the word is not 0, and it
        // is no special code. A listed gas is never reported here, whatever its word. The header
        // must have been read into m_header before this call.
        if (!m_header.HasGasBlock(g) && word != 0 && bd::RawSpecialCode(word) == 0) return true;
    }
    return false;
}

const char* clsSnapShot::GasDamage(const QByteArray& page, int pos) const {
    // The header check reads from the start of the page, the readings check from pos, and header
    // damage wins when both are present. SetData moves its pos on, so a caller that has already
    // run it must pass the position from before.
    if (const records::HeaderDamage header = records::HeaderGasDamage(page, 0, records::HeaderKind::SnapShot))
        return header.what;
    return ReadingOfUnlistedGas(page, pos) ? records::kReadingOfUnlistedGas : nullptr;
}

// ---- Storage

void clsSnapShot::Update() {
    SaveToDatabase();
}

bool clsSnapShot::CheckDuplicate(Database& db) const {
    // The same moment and identity: the values play no part.
    return records::LogHeadExists(db, m_header, records::kTypeSnapShot);
}

void clsSnapShot::SaveToDatabase() {
    Database db = Database::open(m_databasePath);
    platform::Transaction tx = db.transaction();
    // StoreInto decides whether there is anything to store, so a damaged or duplicate snapshot
    // still opens the database and commits an empty transaction. A throw skips the commit.
    StoreInto(db);
    tx.commit();
}

void clsSnapShot::StoreInto(Database& db) {
    // A damaged snapshot returns before the duplicate query is run. Both cases end quietly ahead
    // of the instrument check, so they do not throw even without an instrument. The result of the
    // query is not recorded in m_duplicate.
    if (m_error || CheckDuplicate(db)) return;
    if (!m_instrument) throw std::logic_error("a snapshot is stored with its instrument's firmware number");

    // Works on a copy, so the count of 1 goes into the stored row while m_header keeps what was
    // parsed.
    records::LogHeader head = m_header;
    head.Dcount = 1;
    const platform::SeqNumber relNo = records::InsertLogHead(
        db, head, records::kTypeSnapShot, m_instrument->RomNumber(), records::HeadColumns{true, true});
    // The head goes in first because its number becomes RelNo of the detail row, the link by which
    // ReLoad finds the readings.
    insertDetailRow(db, relNo);
}

void clsSnapShot::insertDetailRow(Database& db, platform::SeqNumber relNo) const {
    // Values follow the column order of detailInsertSql. The two dates differ: WriteDates is the
    // moment of storing, Dates the moment of the snapshot.
    SqlParams p{db.nextSeqNo("SnapShot"),
                relNo,
                modMain::DashIfBlank(m_header.UserID, 0),
                modMain::DashIfBlank(m_header.StationID, 1),
                modMain::DashIfBlank(m_header.SerialNo, 2),
                SqlDate{platform::now()},
                SqlDate{m_header.Dates}};
    // Eight values per gas, in the order of the inner column list of detailInsertSql; a swap would
    // put a value under another column's name without any mismatch in the count.
    for (int g = 0; g < records::kVisibleGases; ++g) {
        const records::GasRecord& r = m_header.Gas[size_t(g)];
        p.emplace_back(blankIfEmpty(r.Name));
        p.emplace_back(platform::singleAsStored(r.Full));
        p.emplace_back(platform::singleAsStored(r.Desit));
        p.emplace_back(int(r.Point));
        p.emplace_back(blankIfEmpty(r.Unit));
        p.emplace_back(r.Enable);
        p.emplace_back(platform::singleAsStored(m_blocks[0].Value[size_t(g)]));
        p.emplace_back(platform::singleAsStored(m_blocks[0].Status[size_t(g)]));
    }
    records::ExecutePrepared(db, detailInsertSql(), p);
}

// ---- Loading

void clsSnapShot::ReLoad() {
    if (m_databasePath.isEmpty() || !QFileInfo(m_databasePath).isFile()) return;
    Database db = Database::open(m_databasePath);

    const RecordSet head = db.query(QStringLiteral("SELECT * FROM Log_Head WHERE SeqNo=?"), {m_seqNo});
    // A missing head does not end the load: the readings are looked up all the same, and m_header
    // stays as it was.
    if (head.rowCount() > 0) {
        records::ReadCommonHeadColumns(head, 0, m_header);
        m_header.Last = records::DateOr(head, 0, QStringLiteral("Last"), platform::kBadDate);
        m_header.LunchBreak = qint16(records::IntOr(head, 0, QStringLiteral("LunchBreak"), 0));
        // The two arrays are paired by position: entry 2 reads ppm_lo into m_header.ppm_lo. They
        // must keep the same order and length, and the loop's 6 must match.
        const char* const kRanges[] = {"LEL_lo", "LEL_hi", "ppm_lo", "ppm_hi", "vol_lo", "vol_hi"};
        qint32* ranges[] = {&m_header.LEL_lo, &m_header.LEL_hi, &m_header.ppm_lo,
                            &m_header.ppm_hi, &m_header.vol_lo, &m_header.vol_hi};
        for (int i = 0; i < 6; ++i) *ranges[i] = records::IntOr(head, 0, QLatin1String(kRanges[i]), -101);
        records::ReadGasColumns(head, 0, m_header);
    }

    // If several detail rows point to the head, the one with the lowest SeqNo is loaded.
    const RecordSet row =
        db.query(QStringLiteral("SELECT * FROM SnapShot WHERE RelNo=? ORDER BY SeqNo LIMIT 1"), {m_seqNo});
    if (row.rowCount() == 0) return;
    ReadingBlock& block = m_blocks[0];
    block.SeqNo = row.toInt(0, QStringLiteral("SeqNo"));
    for (int g = 0; g < records::kVisibleGases; ++g) {
        block.Value[size_t(g)] = records::SingleOr(row, 0, gasColumn(g, "val"), records::kNoData);
        block.Status[size_t(g)] = records::SingleOr(row, 0, gasColumn(g, "sts"), records::kNoData);
        // Both flags are only raised in this loop, so one bad gas marks the whole snapshot and
        // later good ones do not undo it. The reading itself stays in the block unchanged.
        if (!modGasCommon::StoredCode(block.Status[size_t(g)])) m_statesDamaged = true;
        // Catches NaN and infinity. The -101 for no data is finite, so an absent value alone does
        // not raise the flag here.
        if (!std::isfinite(block.Value[size_t(g)])) m_header.ValuesUnread = true;
    }
}

records::UnstoredLog clsSnapShot::AsUnstored(records::UnstoredWhy why, qint64 place) const {
    // A snapshot carries its own identity and date, so the parsed header is passed on whole.
    return records::UnstoredLog::Of(records::kTypeSnapShot, m_header, why, place);
}
