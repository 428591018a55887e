#include "platform/Database.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>
#include <QFileInfo>

#include <functional>
#include <limits>
#include <map>
#include <optional>

#include "platform/FileHandle.h"

namespace platform {

namespace {

// The data location may be a shared folder: wait a while for another writer instead of failing.
// A database file that is a link is refused, not opened through: its rollback journal would be made
// beside the link's target, outside the data location.
constexpr int kNoFollow = SQLITE_OPEN_NOFOLLOW;

std::function<void(const QString&)>& commitProbe() {
    static std::function<void(const QString&)> probe;
    return probe;
}

// A commit is on the disk when it returns: the rollback journal (the data location may be a network
// share, where a write-ahead log cannot live) is cut to nothing and that cut synced, where a deleted
// journal would come back after a power cut until its folder is synced, and roll the commit back.
// Every commit the erase of an instrument or the removal of a deleted log's files relies on is so final.
// A connection that cannot take that mode (another program holds the database, the file is no
// database) is no connection: its open fails as a statement failing for that cause would.
void finalCommits(SQLite::Database& db) {
    // The engine answers the mode the journal keeps: the one asked for, or the old one where it could
    // not change it.
    if (db.execAndGet("PRAGMA journal_mode=TRUNCATE").getString() != "truncate")
        throw DatabaseError("the database's journal cannot be cut at each commit",
                            DatabaseError::Cause::Storage);
    db.exec("PRAGMA synchronous=FULL");
}

DatabaseError::Cause causeOf(int sqliteCode) {
    switch (sqliteCode & 0xFF) {  // the primary code of an extended one
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return DatabaseError::Cause::Busy;
        case SQLITE_PERM:
        case SQLITE_READONLY:
        case SQLITE_IOERR:
        case SQLITE_CORRUPT:
        case SQLITE_FULL:
        case SQLITE_CANTOPEN:
        case SQLITE_PROTOCOL:
        case SQLITE_NOTADB:
            return DatabaseError::Cause::Storage;
        default:
            return DatabaseError::Cause::Statement;
    }
}

// The failures of databases themselves kept while a DatabaseFailuresKept lives, by file.
std::optional<std::map<std::string, DatabaseError>>& keptFailures() {
    static std::optional<std::map<std::string, DatabaseError>> kept;
    return kept;
}

// Runs fn on the database at path; an engine's error comes out as a DatabaseError of its cause, and a
// failure of the database itself is kept where failures are kept.
template <typename Fn>
auto guarded(const std::string& path, Fn&& fn) -> decltype(fn()) {
    try {
        return fn();
    } catch (const SQLite::Exception& e) {
        const DatabaseError failure(e.what(), causeOf(e.getErrorCode()));
        if (failure.ofTheDatabase() && keptFailures()) keptFailures()->try_emplace(path, failure);
        throw failure;
    } catch (const DatabaseError& e) {
        if (e.ofTheDatabase() && keptFailures()) keptFailures()->try_emplace(path, e);
        throw;
    }
}

QVariant readColumn(const SQLite::Column& col) {
    switch (col.getType()) {
        case SQLITE_INTEGER:
            return QVariant(qint64(col.getInt64()));
        case SQLITE_FLOAT:
            return QVariant(col.getDouble());
        case SQLITE_TEXT:
            return QVariant(QString::fromUtf8(col.getText(), col.getBytes()));
        case SQLITE_BLOB:
            return QVariant(QByteArray(static_cast<const char*>(col.getBlob()), col.getBytes()));
        default:
            return QVariant();
    }
}

RecordSet readAll(SQLite::Statement& stmt) {
    std::vector<std::vector<QVariant>> rows;
    QStringList columns;
    const int n = stmt.getColumnCount();
    for (int i = 0; i < n; ++i) columns << QString::fromUtf8(stmt.getColumnName(i));
    while (stmt.executeStep()) {
        std::vector<QVariant> row;
        row.reserve(n);
        for (int i = 0; i < n; ++i) row.push_back(readColumn(stmt.getColumn(i)));
        rows.push_back(std::move(row));
    }
    return RecordSet(std::move(columns), std::move(rows));
}

void bindAll(SQLite::Statement& stmt, const SqlParams& params) {
    stmt.reset();
    stmt.clearBindings();
    int index = 1;
    for (const SqlParam& p : params) {
        std::visit(
            [&](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, std::monostate>)
                    stmt.bind(index);
                else if constexpr (std::is_same_v<T, qint64>)
                    stmt.bind(index, static_cast<int64_t>(v));
                else if constexpr (std::is_same_v<T, double>)
                    stmt.bind(index, v);
                else
                    stmt.bind(index, v.toStdString());
            },
            p.value());
        ++index;
    }
}

}  // namespace

// ---- RecordSet

int RecordSet::columnIndex(const QString& name) const {
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

QVariant RecordSet::value(int row, int column) const {
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount()) return QVariant();
    return m_rows[size_t(row)][size_t(column)];
}

QVariant RecordSet::value(int row, const QString& column) const {
    return value(row, columnIndex(column));
}

bool RecordSet::isNull(int row, const QString& column) const {
    return value(row, column).isNull();
}

qint64 RecordSet::toInt(int row, const QString& column) const {
    const QVariant v = value(row, column);
    if (v.typeId() == QMetaType::Double) return qint64(std::llround(v.toDouble()));
    return v.toLongLong();
}

double RecordSet::toDouble(int row, const QString& column) const {
    return value(row, column).toDouble();
}

QString RecordSet::toText(int row, const QString& column) const {
    return value(row, column).toString();
}

bool RecordSet::toBool(int row, const QString& column) const {
    return value(row, column).toDouble() != 0.0;
}

OleDate RecordSet::toDate(int row, const QString& column) const {
    const QVariant v = value(row, column);
    if (v.isNull()) return 0.0;
    // Every date is written as text that reads back: anything else is damage, read as the marker of
    // a date that is no date, which every display shows as such.
    OleDate d = kBadDate;
    if (v.typeId() == QMetaType::QString) fromSqlText(v.toString(), &d);  // writes only a date it read
    return d;
}

bool RecordSet::isUnreadableDate(int row, const QString& column) const {
    const QVariant v = value(row, column);
    OleDate d = 0.0;
    return !v.isNull() && (v.typeId() != QMetaType::QString || !fromSqlText(v.toString(), &d));
}

// ---- Statement

Statement::Statement(std::string path, std::unique_ptr<SQLite::Statement> stmt)
    : m_path(std::move(path)), m_stmt(std::move(stmt)) {}
Statement::Statement(Statement&&) noexcept = default;
Statement::~Statement() = default;

void Statement::bind(const SqlParams& params) {
    guarded(m_path, [&] { bindAll(*m_stmt, params); });
}

void Statement::execute(const SqlParams& params) {
    guarded(m_path, [&] {
        bindAll(*m_stmt, params);
        m_stmt->exec();
    });
}

RecordSet Statement::query(const SqlParams& params) {
    return guarded(m_path, [&] {
        bindAll(*m_stmt, params);
        return readAll(*m_stmt);
    });
}

// ---- Transaction

Transaction::Transaction(SQLite::Database& db)
    : m_path(QString::fromStdString(db.getFilename())), m_tx(std::make_unique<SQLite::Transaction>(db)) {}
Transaction::Transaction(Transaction&&) noexcept = default;
Transaction::~Transaction() = default;

void Transaction::commit() {
    guarded(m_path.toStdString(), [&] { m_tx->commit(); });
    if (commitProbe()) commitProbe()(m_path);
}

// ---- Database

Database::Database(std::unique_ptr<SQLite::Database> db) : m_db(std::move(db)) {}
Database::Database(Database&&) noexcept = default;
Database& Database::operator=(Database&&) noexcept = default;
Database::~Database() = default;

void Database::setProgressHandler(std::function<void()> handler) {
    constexpr int kEveryInstructions = 1000;
    if (!handler) {
        sqlite3_progress_handler(m_db->getHandle(), 0, nullptr, nullptr);
        m_progress.reset();
        return;
    }
    m_progress = std::make_unique<std::function<void()>>(std::move(handler));
    sqlite3_progress_handler(
        m_db->getHandle(), kEveryInstructions,
        [](void* handler) -> int {
            try {
                (*static_cast<std::function<void()>*>(handler))();
                return 0;
            } catch (...) {
                return 1;  // nothing may cross SQLite's C frames: the statement is interrupted instead
            }
        },
        m_progress.get());
}

Database Database::open(const QString& path, int busyTimeoutMs) {
    // Without the create flag SQLite fails on a missing file instead of making an empty one.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        throw DatabaseError("database file not found: " + path.toStdString(), DatabaseError::Cause::Storage);
    if (keptFailures()) {
        const auto kept = keptFailures()->find(path.toStdString());
        if (kept != keptFailures()->end()) throw kept->second;
    }
    return guarded(path.toStdString(), [&] {
        auto db = std::make_unique<SQLite::Database>(path.toStdString(), SQLite::OPEN_READWRITE | kNoFollow,
                                                     busyTimeoutMs);
        finalCommits(*db);
        return Database(std::move(db));
    });
}

Database Database::create(const QString& path) {
    if (path.isEmpty()) throw DatabaseError("no database path");
    // Made here 0666 less the umask (SQLite would make it 0644), so accounts that share the location
    // through a group write it too; its journal takes the file's mode. An empty file opens as an empty
    // database.
    FileHandle made;
    if (made.openOrCreate(path) == 0) made.close();
    return guarded(path.toStdString(), [&] {
        auto db = std::make_unique<SQLite::Database>(
            path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE | kNoFollow, kBusyTimeoutMs);
        finalCommits(*db);
        return Database(std::move(db));
    });
}

Database Database::inMemory() {
    return guarded(":memory:", [] {
        return Database(std::make_unique<SQLite::Database>(":memory:", SQLite::OPEN_READWRITE));
    });
}

void Database::execute(const QString& sql, const SqlParams& params) {
    guarded(m_db->getFilename(), [&] {
        SQLite::Statement stmt(*m_db, sql.toStdString());
        bindAll(stmt, params);
        stmt.exec();
    });
}

RecordSet Database::query(const QString& sql, const SqlParams& params) {
    return guarded(m_db->getFilename(), [&] {
        SQLite::Statement stmt(*m_db, sql.toStdString());
        bindAll(stmt, params);
        return readAll(stmt);
    });
}

Statement Database::prepare(const QString& sql) {
    return guarded(m_db->getFilename(), [&] {
        return Statement(m_db->getFilename(), std::make_unique<SQLite::Statement>(*m_db, sql.toStdString()));
    });
}

Transaction Database::transaction() {
    return guarded(m_db->getFilename(), [&] { return Transaction(*m_db); });
}

DatabaseFailuresKept::DatabaseFailuresKept() {
    keptFailures().emplace();
}

DatabaseFailuresKept::~DatabaseFailuresKept() {
    keptFailures().reset();
}

void SetCommitProbe(std::function<void(const QString& path)> probe) {
    commitProbe() = std::move(probe);
}

SeqNumber SeqNumbers::next() {
    if (m_last == std::numeric_limits<SeqNumber>::max()) {
        const QString what = QStringLiteral("%1 holds SeqNo %2, the largest there is: no row can follow it");
        throw SeqNumbersExhausted(what.arg(m_table).arg(m_last).toStdString());
    }
    return ++m_last;
}

SeqNumbers Database::seqNumbers(const char* table) {
    const QString column = QStringLiteral("MaxSeq");
    const RecordSet rs =
        query(QStringLiteral("SELECT MAX(SeqNo) AS %1 FROM %2").arg(column, QLatin1String(table)));
    if (rs.isNull(0, column)) return SeqNumbers(QLatin1String(table), 0);
    // A table whose SeqNo is no integer key may hold a real beyond the 64-bit numbers: none follows it.
    const QVariant largest = rs.value(0, column);
    if (largest.typeId() == QMetaType::Double && !(largest.toDouble() < 0x1p63))
        return SeqNumbers(QLatin1String(table), std::numeric_limits<SeqNumber>::max());
    return SeqNumbers(QLatin1String(table), rs.toInt(0, column));
}

SeqNumber Database::nextSeqNo(const char* table) {
    return seqNumbers(table).next();
}

qint64 Database::totalChanges() const {
    return m_db->getTotalChanges();
}

bool Database::tableExists(const QString& name) {
    const RecordSet rs = query(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name=? "
                                              "COLLATE NOCASE"),
                               {name});
    return rs.rowCount() > 0;
}

}  // namespace platform
