#pragma once
// The one door to the SQLite database. Every value goes in as a bound parameter, never as SQL
// text; a missing file is never created by opening it; record sets are read whole into memory.

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/OleDate.h"
#include "platform/SeqNumber.h"

namespace SQLite {
class Database;
class Statement;
class Transaction;
}  // namespace SQLite

namespace platform {

class DatabaseError : public std::runtime_error {
public:
    // How the database failed, where the engine says: the statement refused (the default: a check, a
    // trigger or the SQL itself said no), or the database itself could not go on.
    enum class Cause { Statement, Busy, Storage };
    explicit DatabaseError(const std::string& what, Cause cause = Cause::Statement)
        : std::runtime_error(what), m_cause(cause) {}
    // Another connection holds the lock the statement needed.
    bool busy() const { return m_cause == Cause::Busy; }
    // The database itself failed, whatever the statement: held by another connection, its file gone,
    // unreadable, damaged or read-only, its disk full or failing. No statement after it can be trusted
    // to go through, and an open transaction may have been rolled back by the engine.
    bool ofTheDatabase() const { return m_cause != Cause::Statement; }

private:
    Cause m_cause = Cause::Statement;
};

// A table's largest SeqNo is the largest number there is: no row can be numbered after it.
class SeqNumbersExhausted : public DatabaseError {
public:
    using DatabaseError::DatabaseError;
};

// The numbers a store gives the rows it inserts into one table: the largest stored plus one, then one
// more per row. next() throws SeqNumbersExhausted instead of passing the largest 64-bit number, before
// any row has that number.
class SeqNumbers {
public:
    SeqNumbers(QString table, SeqNumber largest) : m_table(std::move(table)), m_last(largest) {}
    SeqNumber next();

private:
    QString m_table;
    SeqNumber m_last;
};

// A date-time parameter: stored as "YYYY-MM-DD HH:MM:SS" text.
struct SqlDate {
    OleDate value;
};

// One bound value. Booleans are stored 0/1, Dates as text, everything else as it is.
class SqlParam {
public:
    SqlParam(std::nullptr_t) {}
    SqlParam(bool v) : m_value(qint64(v ? 1 : 0)) {}
    SqlParam(int v) : m_value(qint64(v)) {}
    SqlParam(unsigned v) : m_value(qint64(v)) {}
    SqlParam(long v) : m_value(qint64(v)) {}
    SqlParam(long long v) : m_value(qint64(v)) {}
    SqlParam(double v) : m_value(v) {}
    SqlParam(float v) : m_value(double(v)) {}
    SqlParam(const QString& v) : m_value(v) {}
    SqlParam(const char* v) : m_value(QString::fromUtf8(v)) {}
    SqlParam(SqlDate v) : m_value(toSqlText(v.value)) {}

    using Value = std::variant<std::monostate, qint64, double, QString>;
    const Value& value() const { return m_value; }

private:
    Value m_value;
};

using SqlParams = std::vector<SqlParam>;

// The rows of one query, held in memory so the row count is known at once.
class RecordSet {
public:
    RecordSet() = default;
    RecordSet(QStringList columns, std::vector<std::vector<QVariant>> rows)
        : m_columns(std::move(columns)), m_rows(std::move(rows)) {}
    int rowCount() const { return int(m_rows.size()); }
    int columnCount() const { return int(m_columns.size()); }
    const QStringList& columns() const { return m_columns; }
    int columnIndex(const QString& name) const;  // -1 when absent; names compare without case

    bool isNull(int row, const QString& column) const;
    QVariant value(int row, const QString& column) const;
    QVariant value(int row, int column) const;
    qint64 toInt(int row, const QString& column) const;     // 0 for null
    double toDouble(int row, const QString& column) const;  // 0 for null
    QString toText(int row, const QString& column) const;   // empty for null
    bool toBool(int row, const QString& column) const;      // any non-zero is true
    OleDate toDate(int row, const QString& column) const;   // 0 for null, kBadDate for unreadable
    // True for a value that is not null and reads as no date.
    bool isUnreadableDate(int row, const QString& column) const;

private:
    QStringList m_columns;
    std::vector<std::vector<QVariant>> m_rows;
};

// A prepared statement for loops: bind, run, repeat.
class Statement {
public:
    Statement(Statement&&) noexcept;
    ~Statement();
    void execute(const SqlParams& params);
    RecordSet query(const SqlParams& params);

private:
    friend class Database;
    Statement(std::string path, std::unique_ptr<SQLite::Statement> stmt);
    void bind(const SqlParams& params);
    std::string m_path;  // the database's file
    std::unique_ptr<SQLite::Statement> m_stmt;
};

// Commits only when commit() is called; otherwise the destructor rolls everything back.
class Transaction {
public:
    Transaction(Transaction&&) noexcept;
    ~Transaction();
    void commit();

private:
    friend class Database;
    explicit Transaction(SQLite::Database& db);
    QString m_path;
    std::unique_ptr<SQLite::Transaction> m_tx;
};

class Database {
public:
    // How long a statement waits for a lock another connection holds, unless told otherwise.
    static constexpr int kBusyTimeoutMs = 5000;
    // Opens an existing database; throws DatabaseError when the file is missing or unusable.
    static Database open(const QString& path, int busyTimeoutMs = kBusyTimeoutMs);
    // Creates a new database file (or opens an existing one) for the schema routine.
    static Database create(const QString& path);
    // A private database in memory, never stored: for asking the engine how it compares values (a
    // column's collation) where no database file is at hand.
    static Database inMemory();

    Database(Database&&) noexcept;
    Database& operator=(Database&&) noexcept;
    ~Database();

    void execute(const QString& sql, const SqlParams& params = {});
    RecordSet query(const QString& sql, const SqlParams& params = {});
    Statement prepare(const QString& sql);
    Transaction transaction();

    // The numbers after the largest SeqNo of a table (from 1 for an empty table), and the first of them.
    // The table name is ours, never outside input. nextSeqNo throws SeqNumbersExhausted when the largest
    // is the last number there is.
    SeqNumbers seqNumbers(const char* table);
    SeqNumber nextSeqNo(const char* table);
    bool tableExists(const QString& name);
    // The rows this connection has inserted, changed or deleted since it opened.
    qint64 totalChanges() const;
    // Called again and again while a statement of this connection runs, so a long one may let the
    // window answer; it must not use this connection. An exception out of it stops the statement
    // (a DatabaseError). Empty: none.
    void setProgressHandler(std::function<void()> handler);

private:
    explicit Database(std::unique_ptr<SQLite::Database> db);
    std::unique_ptr<std::function<void()>> m_progress;  // before the connection, which goes first
    std::unique_ptr<SQLite::Database> m_db;
};

// While one lives (the imports of one download, one kind after the other), a database that failed of
// itself (DatabaseError::ofTheDatabase: held by another program, its disk full, damaged) is asked
// nothing more: every later open of its file throws that first failure again at once. Another program
// holding it would otherwise cost every later import its own wait, the window unanswered meanwhile.
// One at a time.
class DatabaseFailuresKept {
public:
    DatabaseFailuresKept();
    ~DatabaseFailuresKept();
    DatabaseFailuresKept(const DatabaseFailuresKept&) = delete;
    DatabaseFailuresKept& operator=(const DatabaseFailuresKept&) = delete;
};

// Test seam: called with the database file's path once a transaction's commit has returned (final on
// the disk); empty for none.
void SetCommitProbe(std::function<void(const QString& path)> probe);

}  // namespace platform
