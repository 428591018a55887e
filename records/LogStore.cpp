/*
 * Stores log headers as Log_Head rows, finds those rows again by date, identities and type, and
 * judges whether a log's trend file matches its row. InsertLogHead and StoredLogKey put the same
 * dashes in blank identities, which is what lets a later lookup hit the stored row. Queries go
 * through the innermost PreparedStatements scope when it belongs to the same database, and
 * otherwise run unprepared. When a row is read back, ReadCommonHeadColumns must run before
 * ReadGasColumns, because the first sets the damage flag ValuesUnread and the second only raises
 * it.
 */
#include "records/LogStore.h"

#include <QFile>
#include <QSet>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "core/modGasCommon.h"
#include "core/modMain.h"
#include "core/modTrendFile.h"
#include "platform/SafeName.h"
#include "platform/Trace.h"
#include "platform/VbFormat.h"
#include "records/OldTrendFileNames.h"

namespace records {

using platform::Database;
using platform::OleDate;
using platform::RecordSet;
using platform::SqlDate;
using platform::SqlParam;
using platform::SqlParams;

namespace {

// Empty texts of these columns are stored as one blank, as every stored database has them.
QString blankIfEmpty(const QString& text) {
    return text.isEmpty() ? QStringLiteral(" ") : text;
}

// Builds the four possible INSERT texts once and picks one by index: withLast counts 2, withLogNo
// 1, so a row with Last but no LogNo takes kSql[2]. Values are bound by position, so a column
// added or moved here needs the same change in InsertLogHead.
const QString& headInsertSql(HeadColumns columns) {
    auto build = [](HeadColumns c) {
        QStringList names{QStringLiteral("SeqNo"), QStringLiteral("Names"), QStringLiteral("Dates")};
        if (c.withLast) names << QStringLiteral("Last");
        if (c.withLogNo) names << QStringLiteral("LogNo");
        names << QStringLiteral("UserID") << QStringLiteral("StationID") << QStringLiteral("SerialNo")
              << QStringLiteral("Types") << QStringLiteral("RomNum") << QStringLiteral("Interval")
              << QStringLiteral("Sampling") << QStringLiteral("FolderID") << QStringLiteral("Dcount")
              << QStringLiteral("LunchBreak") << QStringLiteral("LEL_lo") << QStringLiteral("LEL_hi")
              << QStringLiteral("ppm_lo") << QStringLiteral("ppm_hi") << QStringLiteral("vol_lo")
              << QStringLiteral("vol_hi");
        // This order is neither that of GasField nor that of GasRecord: Enable comes before Point,
        // and Avr stands between Max and Min. InsertLogHead pushes its values in exactly this
        // order; two floats swapped would be stored without an error.
        static const char* const kGasColumns[] = {"Name",  "Full", "Desit", "Enable",  "Point",   "Unit",
                                                  "Max",   "Avr",  "Min",   "MaxDate", "MinDate", "Warning",
                                                  "Alarm", "Stel", "Twa",   "Ratio"};
        // Columns count gases from 1 and the header's slots count from 0: Gas1Name belongs to slot
        // 0, Gas5Name to slot 4.
        for (int n = 1; n <= kVisibleGases; ++n)
            for (const char* col : kGasColumns)
                names << QStringLiteral("Gas%1%2").arg(n).arg(QLatin1String(col));
        QStringList marks;
        for (int i = 0; i < names.size(); ++i) marks << QStringLiteral("?");
        return QStringLiteral("INSERT INTO Log_Head(%1) VALUES (%2)").arg(names.join(','), marks.join(','));
    };
    static const QString kSql[4] = {build({false, false}), build({false, true}), build({true, false}),
                                    build({true, true})};
    return kSql[(columns.withLast ? 2 : 0) + (columns.withLogNo ? 1 : 0)];
}

SqlParam single(float v) {
    return SqlParam(platform::singleAsStored(v));
}

// A query of the head row a stored log has, found by its key (StoredLogKey gives the values).
QString storedLogQuery(const QString& select, const char* after = "") {
    // The tail is joined directly to the key condition, so it has to bring its own leading blank,
    // as " LIMIT 1" does.
    return select + QStringLiteral(" FROM Log_Head WHERE ") + QLatin1String(kStoredLogKey) +
           QLatin1String(after);
}

}  // namespace

// ---- Prepared statements

namespace {
PreparedStatements* g_innermost = nullptr;  // the user-interface thread's innermost scope
}  // namespace

// Scopes form a stack through m_outer. They must end in the reverse order of their making, since
// the destructor simply puts the outer one back.
PreparedStatements::PreparedStatements(Database& db) : m_db(&db), m_outer(g_innermost) {
    g_innermost = this;
}

// Keeps the DatabaseOnce rather than a Database, so making the scope opens nothing; statementFor
// asks for the database at each use.
PreparedStatements::PreparedStatements(DatabaseOnce& db) : m_once(&db), m_outer(g_innermost) {
    g_innermost = this;
}

PreparedStatements::~PreparedStatements() {
    g_innermost = m_outer;
}

// Gives the scope's statement for this exact SQL text, preparing it at first use, or nullptr when
// there is no scope or the innermost one serves another database. Outer scopes are not searched,
// even if one of them serves db. The statement belongs to the scope, so the pointer must not be
// kept beyond it.
platform::Statement* PreparedStatements::statementFor(Database& db, const QString& sql) {
    PreparedStatements* scope = g_innermost;
    if (!scope || scope->database() != &db) return nullptr;
    for (auto& [text, stmt] : scope->m_statements)
        if (text == sql) return &stmt;
    scope->m_statements.emplace_back(sql, db.prepare(sql));
    return &scope->m_statements.back().second;
}

// Reaches the innermost scope only: when that one serves another database nothing is cleared, and
// an outer scope of the same database keeps its statements.
void PreparedStatements::ClearFor(Database& db) {
    if (g_innermost && g_innermost->database() == &db) g_innermost->clear();
}

RecordSet QueryPrepared(Database& db, const QString& sql, const SqlParams& params) {
    if (platform::Statement* stmt = PreparedStatements::statementFor(db, sql)) return stmt->query(params);
    return db.query(sql, params);
}

void ExecutePrepared(Database& db, const QString& sql, const SqlParams& params) {
    if (platform::Statement* stmt = PreparedStatements::statementFor(db, sql))
        stmt->execute(params);
    else
        db.execute(sql, params);
}

// The reference points either into the innermost scope or into own, so own must live as long as
// the reference is used. A second call with the same own may replace the statement an earlier
// reference points to.
platform::Statement& PreparedOrOwn(Database& db, const QString& sql,
                                   std::optional<platform::Statement>& own) {
    if (platform::Statement* stmt = PreparedStatements::statementFor(db, sql)) return *stmt;
    own.emplace(db.prepare(sql));
    return *own;
}

// ---- Log_Head rows

platform::Database* DatabaseOnce::get() {
    // As long as nothing is open, every call looks for the file again, so a database made after
    // the first call is still found. Once open, the connection is kept and the file is not looked
    // for again.
    if (!m_db && !m_path.isEmpty() && QFile::exists(m_path)) m_db.emplace(Database::open(m_path));
    return m_db ? &*m_db : nullptr;
}

bool LogHeadExists(const QString& dbPath, const LogHeader& h, int types) {
    DatabaseOnce db(dbPath);
    return LogHeadExists(db, h, types);
}

// A database that does not exist holds no logs, so the answer is false and not an error.
bool LogHeadExists(DatabaseOnce& db, const LogHeader& h, int types) {
    Database* open = db.get();
    return open && LogHeadExists(*open, h, types);
}

// The values stand in the order of the placeholders in kStoredLogKey. The dashes are the ones
// InsertLogHead stores; without them a header with a blank UserID would never match its own row.
// Names and LogNo take no part, so two headers that differ only there are the same log.
SqlParams StoredLogKey(const LogHeader& h, int types) {
    return {SqlDate{h.Dates}, modMain::DashIfBlank(h.UserID, 0), modMain::DashIfBlank(h.StationID, 1),
            modMain::DashIfBlank(h.SerialNo, 2), types};
}

// Leaves the comparison to the database engine, so that it follows the same key condition as a
// lookup in Log_Head. Log a becomes a one-row table named Log_Head and b supplies the key searched
// for.
bool SameStoredLog(const LogHeader& a, const LogHeader& b, int types) {
    // The row a would be stored as, its identity columns collated as Log_Head declares them.
    static const QString kSql =
        QStringLiteral(
            "SELECT 1 FROM (SELECT ? AS Dates, ? COLLATE NOCASE AS UserID, ? COLLATE NOCASE AS "
            "StationID, ? COLLATE NOCASE AS SerialNo, ? AS Types) AS Log_Head WHERE ") +
        QLatin1String(kStoredLogKey);
    // The query selects from its own parameters, so the in-memory database needs no tables. It is
    // kept for the thread's later calls instead of being opened for each comparison.
    thread_local Database engine = Database::inMemory();
    // Ten values are bound: the first five, from a, fill the inner SELECT, and the last five, from
    // b, fill the key condition. The order of the two matters.
    SqlParams params = StoredLogKey(a, types);
    const SqlParams other = StoredLogKey(b, types);
    params.insert(params.end(), other.begin(), other.end());
    return engine.query(kSql, params).rowCount() > 0;
}

bool LogHeadExists(Database& db, const LogHeader& h, int types) {
    static const QString kSql = storedLogQuery("SELECT SeqNo", " LIMIT 1");
    const RecordSet rs = QueryPrepared(db, kSql, StoredLogKey(h, types));
    return rs.rowCount() > 0;
}

std::optional<StoredTrendRow> FindStoredTrendRow(Database& db, const LogHeader& h, int types) {
    static const QString kSql = storedLogQuery(
        QStringLiteral("SELECT SeqNo, Interval, Last, ") + QLatin1String(kCountedRecordColumns), " LIMIT 1");
    const RecordSet rs = QueryPrepared(db, kSql, StoredLogKey(h, types));
    if (rs.rowCount() == 0) return std::nullopt;
    StoredTrendRow row;
    row.seqNo = rs.toInt(0, QStringLiteral("SeqNo"));
    row.events = qint32(rs.toInt(0, QStringLiteral("Events")));
    row.records = CountedRecords(rs, 0);
    row.interval = IntOr(rs, 0, QStringLiteral("Interval"), 0);
    // A log stored without its trailer has no last date: the store writes the bad date there.
    row.closed = DateOr(rs, 0, QStringLiteral("Last"), platform::kBadDate) != platform::kBadDate;
    return row;
}

// Dcount includes the events, which are not counted as records: Dcount 120 with 3 events gives
// 117. NULL counts as 0 and the result is not clamped, so a NULL Dcount with 3 events gives -3.
qint32 CountedRecords(const RecordSet& rs, int row) {
    return IntOr(rs, row, QStringLiteral("Dcount"), 0) - IntOr(rs, row, QStringLiteral("Events"), 0);
}

qint32 CountedRecordsOf(Database& db, platform::SeqNumber seqNo) {
    static const QString kSql = QStringLiteral("SELECT ") + QLatin1String(kCountedRecordColumns) +
                                QStringLiteral(" FROM Log_Head WHERE SeqNo=?");
    const RecordSet rs = QueryPrepared(db, kSql, {platform::SqlParam(seqNo)});
    // A row that does not exist also gives 0, so the result alone cannot tell a missing log from
    // one without records.
    return rs.rowCount() > 0 ? qMax(0, CountedRecords(rs, 0)) : 0;
}

bool StoredWhole(const StoredTrendRow& row, const QString& path, OleDate firstSample) {
    return TrendFileWhole(path, row.records, firstSample, row.interval);
}

bool TrendFileOfAnotherLog(const QString& dbPath, const LogHeader& h, int types) {
    DatabaseOnce db(dbPath);
    return TrendFileOfAnotherLog(db, h, types);
}

// Tells whether the file in question for h is claimed by a row other than h's own. That is the
// file under its present name if it exists, else the one under the old name. The checks on disk
// come first, so the database is opened only when there is a file to ask about.
bool TrendFileOfAnotherLog(DatabaseOnce& once, const LogHeader& h, int types) {
    if (once.path().isEmpty() || !QFile::exists(once.path())) return false;
    const QString path = TrendFilePath(modMain::DataFolder, h.FolderID, h.Names, types);
    const QString old = OldTrendFilePath(modMain::DataFolder, h.FolderID, h.Names, types);
    // Without its present file, h would make it: that takes nothing from another log, unless h is stored
    // already and another log claims h's old-named file too, which may hold h's readings. Once h's
    // present file is there, that file would count as the other log's alone.
    const bool present = QFile::exists(path);
    if (!present && (old == path || !QFile::exists(old))) return false;
    Database* open = once.get();
    if (!open) return false;
    Database& db = *open;
    // h's own row, when h is stored already: its file is h's to write again.
    static const QString kOwnSql = storedLogQuery("SELECT SeqNo");
    // Has no LIMIT, unlike the other lookups: if several rows share h's key, all of them count as
    // h's own and their claims are passed over.
    const RecordSet own = QueryPrepared(db, kOwnSql, StoredLogKey(h, types));
    if (!present && own.rowCount() == 0) return false;
    QSet<platform::SeqNumber> ownRows;
    for (int r = 0; r < own.rowCount(); ++r) ownRows.insert(own.toInt(r, QStringLiteral("SeqNo")));
    for (const TrendFileClaim& claim :
         TrendFileClaims(db, modMain::DataFolder, h.Dates, present ? path : old))
        if (!ownRows.contains(claim.seqNo)) return true;
    return false;
}

// Binds 99 values, or up to 101 with Last and LogNo: 19 for the head and 16 for each of five
// gases. They must follow headInsertSql column by column. The sequence number is taken before the
// insert because it is the row's first value, and it is returned to the caller.
platform::SeqNumber InsertLogHead(Database& db, const LogHeader& h, int types, qint32 romNum,
                                  HeadColumns columns) {
    const platform::SeqNumber seqNo = db.nextSeqNo("Log_Head");
    SqlParams p;
    p.reserve(110);
    p.emplace_back(seqNo);
    p.emplace_back(blankIfEmpty(h.Names));
    p.emplace_back(SqlDate{h.Dates});
    if (columns.withLast) p.emplace_back(SqlDate{h.Last});
    if (columns.withLogNo) p.emplace_back(h.LogNo);
    p.emplace_back(modMain::DashIfBlank(h.UserID, 0));
    p.emplace_back(modMain::DashIfBlank(h.StationID, 1));
    p.emplace_back(modMain::DashIfBlank(h.SerialNo, 2));
    p.emplace_back(types);
    p.emplace_back(romNum);
    p.emplace_back(h.Interval);
    p.emplace_back(int(h.Sampling));
    p.emplace_back(blankIfEmpty(h.FolderID));
    p.emplace_back(h.Dcount);
    p.emplace_back(int(h.LunchBreak));
    for (qint32 v : {h.LEL_lo, h.LEL_hi, h.ppm_lo, h.ppm_hi, h.vol_lo, h.vol_hi}) p.emplace_back(v);
    // Slots 0..4 only: slot 5 has no columns and is lost when a header is stored.
    for (int g = 0; g < kVisibleGases; ++g) {
        const GasRecord& r = h.Gas[size_t(g)];
        p.emplace_back(blankIfEmpty(r.Name));
        p.push_back(single(r.Full));
        p.push_back(single(r.Desit));
        p.emplace_back(r.Enable);
        p.emplace_back(int(r.Point));
        p.emplace_back(blankIfEmpty(r.Unit));
        p.push_back(single(r.Max));
        p.push_back(single(r.Avr));
        p.push_back(single(r.Min));
        p.emplace_back(SqlDate{r.MaxDate});
        p.emplace_back(SqlDate{r.MinDate});
        p.push_back(single(r.Warning));
        p.push_back(single(r.Alarm));
        p.push_back(single(r.Stel));
        p.push_back(single(r.Twa));
        p.push_back(single(r.Ratio));
    }
    ExecutePrepared(db, headInsertSql(columns), p);
    return seqNo;
}

// Seven significant digits hide the noise of widening a float to double: 0.1f prints as 0.1.
// Larger values turn to exponent form: 12345678 gives 1.234568e+07.
QString GeneralNumber(float value) {
    return QString::number(double(value), 'g', 7);
}

// ---- Trend files

qint32 TrendRecordCount(const QString& path) {
    // The count comes from the file's length alone; no record is read. A file that cannot be
    // opened throws here, whereas TrendFileWhole answers false.
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot open trend file " + path.toStdString());
    return modTrendFile::TrendRecordsOf(file.size());
}

// Whole means that the length is exactly that of the given number of records and that the first
// and last of them pass as written samples. Records in between are not read. Without a start the
// two dates are not compared with anything.
bool TrendFileWhole(const QString& path, qint32 records, std::optional<OleDate> start, qint32 interval) {
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) return false;
    if (file.size() != modTrendFile::TrendFileLength(records)) return false;
    // The length has already matched, and there is no record to look at.
    if (records <= 0) return true;
    try {
        const std::optional<SecondClock> clock =
            start ? std::optional<SecondClock>(SecondClock(*start)) : std::nullopt;
        // Widened before multiplying, since 100000 records at 30000 seconds exceed 32 bits. With
        // 10 records at 60 seconds the span is 600, so a record may lie 0 to 600 seconds after the
        // start. The min and max below keep the bounds in order for a negative interval too.
        const qint64 span = qint64(records) * interval;
        // Record n of the log is dated n intervals after its start: none lies outside its span.
        const auto written = [&](qint32 n) {
            const auto r = modTrendFile::ReadStoredRecord(file, n);
            if (!r || !modTrendFile::WrittenBySample(*r)) return false;
            if (!clock) return true;
            // Compared in whole seconds, so fractions in the stored doubles cannot matter. The
            // clock made from the record's own date can throw DamagedLogError as well, which also
            // ends in false.
            const qint64 after = SecondClock(r->date).seconds() - clock->seconds();
            return after >= std::min<qint64>(0, span) && after <= std::max<qint64>(0, span);
        };
        // Records are numbered from 1. With a single record the first is also the last and is read
        // once.
        return written(1) && (records == 1 || written(records));
    } catch (const DamagedLogError&) {
        return false;  // a start no sample can be dated from
    }
}

void JudgeTrendFile(TrendFileReading& reading, const QString& path, std::optional<OleDate> firstSample,
                    qint32 interval) {
    // Leaves reading.whole as it was when the file was not read, or when the count would not fit
    // the 32-bit parameter of TrendFileWhole.
    if (!reading.read || reading.stored > std::numeric_limits<qint32>::max()) return;
    reading.whole = TrendFileWhole(path, qint32(reading.stored), firstSample, interval);
}

void TrendFilesOnDiskBeforeCommit() {
    // A failure is thrown rather than returned, so a caller that commits after this call does not
    // reach its commit.
    if (const auto failure = modTrendFile::SyncWrittenFiles()) throw modTrendFile::TrendFileError(*failure);
}

void TakeAwayTrendFile(const QString& path) {
    // The removal happens inside the condition, as its last part: the warning is reached only when
    // the file exists and could not be removed. The failure is not passed on to the caller.
    if (path.isEmpty() || !QFile::exists(path) || QFile::remove(path)) return;
    qCWarning(lcCaught) << "the trend file of a log not stored stays:" << path;
}

// An empty result means there is no path to use, either because the log has no name or because the
// joined path falls outside the program folder. Callers have to test for it.
QString RawExportPath(const QString& names) {
    if (names.isEmpty()) return QString();
    const QString path = platform::joinPath(modMain::ProgramFolder, platform::safeFileName(names) + ".csv");
    return platform::isInsideFolder(path, modMain::ProgramFolder) ? path : QString();
}

// ---- Reading a head row back

QString TextOr(const RecordSet& rs, int row, const QString& column, const QString& fallback) {
    // Only NULL gives the fallback. InsertLogHead stores an empty text as one blank, which is not
    // NULL, so that blank does not bring the fallback in.
    return rs.isNull(row, column) ? fallback : rs.toText(row, column);
}

qint32 IntOr(const RecordSet& rs, int row, const QString& column, qint32 fallback) {
    if (rs.isNull(row, column)) return fallback;
    const QVariant v = rs.value(row, column);
    // Stored integers are narrowed directly; other types go through double first. A text that is
    // no number becomes 0 on that way, unlike in SingleOr, which gives NaN.
    return v.typeId() == QMetaType::LongLong ? qint32(v.toLongLong()) : platform::toIntHalfEven(v.toDouble());
}

float SingleOr(const RecordSet& rs, int row, const QString& column, float fallback) {
    if (rs.isNull(row, column)) return fallback;
    // A text where a number is stored reads as no number, never as 0: a full scale of 0 would make
    // every reading OVER.
    const QVariant v = rs.value(row, column);
    if (v.typeId() == QMetaType::QString && !platform::isNumeric(v.toString()))
        return std::numeric_limits<float>::quiet_NaN();
    return float(rs.toDouble(row, column));
}

// A named gas without a full scale is damage and gives NaN, which GasValuesUnread then reports.
// For an unnamed gas NULL is ordinary and gives -101. The gas name therefore has to be read before
// this call.
float FullScaleOr(const RecordSet& rs, int row, const QString& column, const QString& gasName) {
    if (rs.isNull(row, column) && !modGasCommon::IsBlankName(gasName))
        return std::numeric_limits<float>::quiet_NaN();
    return SingleOr(rs, row, column, kNoData);
}

OleDate DateOr(const RecordSet& rs, int row, const QString& column, OleDate fallback) {
    return rs.isNull(row, column) ? fallback : rs.toDate(row, column);
}

bool BoolOr(const RecordSet& rs, int row, const QString& column, bool fallback) {
    return rs.isNull(row, column) ? fallback : rs.toBool(row, column);
}

// Fills slots 0..4 from columns Gas1 to Gas5 and leaves slot 5 alone. ValuesUnread is only ever
// set to true here, so damage already found in the head columns stays recorded.
void ReadGasColumns(const RecordSet& rs, int row, LogHeader& h) {
    // As a count of days from 1899-12-30 this is 1899-09-20, so a NULL gas date does not compare
    // equal to kBadDate.
    constexpr OleDate kNullGasDate = -101.0;
    for (int n = 1; n <= kVisibleGases; ++n) {
        GasRecord& r = h.Gas[size_t(n - 1)];
        auto col = [n](const char* name) {
            return QStringLiteral("Gas%1%2").arg(n).arg(QLatin1String(name));
        };
        r.Name = TextOr(rs, row, col("Name"), QString());
        r.Full = FullScaleOr(rs, row, col("Full"), r.Name);
        r.Desit = SingleOr(rs, row, col("Desit"), kNoData);
        r.Point = qint16(IntOr(rs, row, col("Point"), -101));
        r.Unit = TextOr(rs, row, col("Unit"), QString());
        r.Avr = SingleOr(rs, row, col("Avr"), kNoData);
        r.Max = SingleOr(rs, row, col("Max"), kNoData);
        r.Min = SingleOr(rs, row, col("Min"), kNoData);
        r.MaxDate = DateOr(rs, row, col("MaxDate"), kNullGasDate);
        r.MinDate = DateOr(rs, row, col("MinDate"), kNullGasDate);
        // NULL reads as enabled, although a cleared GasRecord is disabled.
        r.Enable = BoolOr(rs, row, col("Enable"), true);
        r.Warning = SingleOr(rs, row, col("Warning"), kNoData);
        r.Alarm = SingleOr(rs, row, col("Alarm"), kNoData);
        r.Stel = SingleOr(rs, row, col("Stel"), kNoData);
        r.Twa = SingleOr(rs, row, col("Twa"), kNoData);
        r.Ratio = SingleOr(rs, row, col("Ratio"), kNoData);
        if (GasValuesUnread(r) || GasDatesUnread(rs, row, QStringLiteral("Gas%1").arg(n)))
            h.ValuesUnread = true;
    }
}

// Catches NaN and infinities. The no-data mark -101 is finite and passes, so a gas without values
// is not taken for a damaged one.
bool GasValuesUnread(const GasRecord& r) {
    const float values[] = {r.Full, r.Desit, r.Avr, r.Max, r.Min, r.Warning, r.Alarm, r.Stel, r.Twa, r.Ratio};
    return !std::all_of(std::begin(values), std::end(values), [](float v) { return std::isfinite(v); });
}

bool GasDatesUnread(const RecordSet& rs, int row, const QString& prefix) {
    return rs.isUnreadableDate(row, prefix + QStringLiteral("MaxDate")) ||
           rs.isUnreadableDate(row, prefix + QStringLiteral("MinDate"));
}

// Assigns ValuesUnread outright, wiping what an earlier read left in h. Last is only tested for
// damage here: h.Last, LogNo, Dcount, LunchBreak and the range limits are not filled in.
void ReadCommonHeadColumns(const RecordSet& rs, int row, LogHeader& h) {
    h.Names = TextOr(rs, row, QStringLiteral("Names"), QStringLiteral("Name None"));
    // A row without its start is damaged as one whose start cannot be read: shown as such, never as
    // the moment it was opened, and never blamed on its trend file.
    const bool noStart = rs.isNull(row, QStringLiteral("Dates"));
    h.Dates = noStart ? platform::kBadDate : rs.toDate(row, QStringLiteral("Dates"));
    h.ValuesUnread = noStart || rs.isUnreadableDate(row, QStringLiteral("Dates")) ||
                     rs.isUnreadableDate(row, QStringLiteral("Last"));
    // NULL becomes a blank and then the dashes, the same replacement InsertLogHead and
    // StoredLogKey make, so a header read back still yields the key of its row.
    h.UserID = modMain::DashIfBlank(TextOr(rs, row, QStringLiteral("UserID"), QStringLiteral(" ")), 0);
    h.StationID = modMain::DashIfBlank(TextOr(rs, row, QStringLiteral("StationID"), QStringLiteral(" ")), 1);
    h.SerialNo = modMain::DashIfBlank(TextOr(rs, row, QStringLiteral("SerialNo"), QStringLiteral(" ")), 2);
    h.Interval = IntOr(rs, row, QStringLiteral("Interval"), 0);
    h.Sampling = qint16(IntOr(rs, row, QStringLiteral("Sampling"), 0));
    h.FolderID = TextOr(rs, row, QStringLiteral("FolderID"), QStringLiteral("00/00"));
}

}  // namespace records
