#pragma once
// Storage helpers shared by the log classes: the Log_Head duplicate test and insert (about a hundred
// columns, every value bound), trend-file paths and record counts, and reading head columns back
// with their null defaults. Each log's Update opens the database, runs these inside one transaction
// and commits, so a log lands whole or not at all.

#include <QString>

#include <deque>
#include <optional>
#include <utility>

#include "platform/Database.h"
#include "records/LogHeader.h"
#include "records/LogType.h"
#include "records/TrendFileHeld.h"

namespace records {

// Program-wide switches of the loaders, set by the Data View page.
// "Export Raw Data" (shown with -DEBUG): the next load also writes <start folder>/<Names>.csv.
inline bool RawExport = false;
// Condensed interval view: keep only the samples where a reading changes. A load of a log with more
// samples than a record holds sets it.
inline bool CondensedView = false;

// One connection to the database file at a path, opened when first asked for and kept while this
// lives (an import: its walk's lookups and its storing), none while the file is missing. A
// PreparedStatements scope over it serves its lookups once it is open.
class DatabaseOnce {
public:
    explicit DatabaseOnce(QString path) : m_path(std::move(path)) {}
    const QString& path() const { return m_path; }
    // The connection; nullptr when no database file is there.
    platform::Database* get();
    // The connection if it was opened; nothing is opened here.
    platform::Database* opened() { return m_db ? &*m_db : nullptr; }

private:
    QString m_path;
    std::optional<platform::Database> m_db;
};

// The key a stored log is found by: a Log_Head row of its kind with its Dates and identity, the
// identities compared through their dash placeholders. The condition, and its values in its order.
inline constexpr const char* kStoredLogKey =
    "Dates=? AND UserID=? AND StationID=? AND SerialNo=? AND Types=?";
platform::SqlParams StoredLogKey(const LogHeader& h, int types);
// True when two logs of one kind would be found by one stored row's key: kStoredLogKey itself, asked of
// the database engine with a's key as the row, so the identities compare as their columns do (NOCASE
// folds ASCII letters only) and the dates to the whole second they are stored to.
bool SameStoredLog(const LogHeader& a, const LogHeader& b, int types);

// True when Log_Head holds a row of that kind with the same Dates and identity (the identities
// compared through their dash placeholders). False, without opening anything, when no database file
// is there.
bool LogHeadExists(const QString& dbPath, const LogHeader& h, int types);
bool LogHeadExists(DatabaseOnce& db, const LogHeader& h, int types);
bool LogHeadExists(platform::Database& db, const LogHeader& h, int types);
// True when h must not write its trend file: a stored trend log other than h's own (the row
// LogHeadExists finds for h) claims the file at h's trend-file path (records::TrendFileClaims: it is that
// log's present path, or its old-named file while its present file is missing), or, while that file is
// missing, claims h's own old-named file, whose readings h's new file would leave to that log alone.
// False, without opening anything, when no database file is there.
bool TrendFileOfAnotherLog(const QString& dbPath, const LogHeader& h, int types);
bool TrendFileOfAnotherLog(DatabaseOnce& db, const LogHeader& h, int types);

// While one lives, the storing statements of the logs (head rows, duplicate tests, detail inserts)
// run on db through statements prepared once, not once per log: an import storing many logs keeps
// one for its transaction, and a walk one for its lookups on a connection opened when first asked
// for (from then on). It must end before db does; scopes nest.
class PreparedStatements {
public:
    explicit PreparedStatements(platform::Database& db);
    explicit PreparedStatements(DatabaseOnce& db);
    ~PreparedStatements();
    PreparedStatements(const PreparedStatements&) = delete;
    PreparedStatements& operator=(const PreparedStatements&) = delete;

    // The scope's statement for that SQL when db is the scope's database; nullptr otherwise.
    static platform::Statement* statementFor(platform::Database& db, const QString& sql);
    // Drops the statements after a failed log: a statement whose step failed keeps that error and
    // would throw it again at its next use, costing the next log too.
    void clear() { m_statements.clear(); }
    // As clear(), for the innermost scope when it serves db: after a failed lookup the caller goes on
    // from, where the scope is not in reach.
    static void ClearFor(platform::Database& db);

private:
    platform::Database* database() { return m_db ? m_db : m_once->opened(); }

    platform::Database* m_db = nullptr;
    DatabaseOnce* m_once = nullptr;
    std::deque<std::pair<QString, platform::Statement>> m_statements;  // stable addresses as it grows
    PreparedStatements* m_outer;
};

// One run of sql on db, through the scope's prepared statement when there is one.
platform::RecordSet QueryPrepared(platform::Database& db, const QString& sql,
                                  const platform::SqlParams& params);
void ExecutePrepared(platform::Database& db, const QString& sql, const platform::SqlParams& params);
// A statement for a loop: the scope's, or one prepared into own, which the caller keeps meanwhile.
platform::Statement& PreparedOrOwn(platform::Database& db, const QString& sql,
                                   std::optional<platform::Statement>& own);

// Which optional columns a kind's head row carries.
struct HeadColumns {
    bool withLast = false;  // interval trends and snapshots write Last; alarm trends leave it Null
    bool withLogNo = true;  // the trouble-event head has no LogNo
};

// Inserts one Log_Head row with SeqNo = largest + 1 (1 for an empty table) and returns that SeqNo.
// Empty Names, FolderID, gas names and units are stored as one blank; the identities as their dash
// placeholders; singles in their shortest decimal form.
platform::SeqNumber InsertLogHead(platform::Database& db, const LogHeader& h, int types, qint32 romNum,
                                  HeadColumns columns = {});

// A single in general number form: up to seven significant digits, no trailing zeros (-101, 0.5, 29.1).
QString GeneralNumber(float value);

// ---- Trend files
// The records the head row counts for the file: modTrendFile::TrendRecordsOf its length. Throws
// std::runtime_error when the file cannot be opened.
qint32 TrendRecordCount(const QString& path);
// True when the trend file at path is whole for a log stored with `records` records that started at
// `start` with samples `interval` seconds apart: exactly modTrendFile::TrendFileLength(records) long,
// and its first and last records written by samples of that log (modTrendFile::WrittenBySample), dated
// within its span, from its start through `records` intervals. What a power cut or a disk that lost
// writes it reported done leaves (a file missing, short, or of zeros at its length, throughout or in
// its last page) is not whole; the length alone cannot tell the zeros. Two reads of one record each.
// Without a start (a stored row whose start cannot be read), the records' dates are not judged: the
// file is not blamed for its row's damage. The download and every view judge a file by this alone.
bool TrendFileWhole(const QString& path, qint32 records, std::optional<platform::OleDate> start,
                    qint32 interval);
// Marks what a view read of a trend file (reading: read, stored) with the download's judgement of the
// file (TrendFileWhole over the records its row counts), so every view names a file the download would
// write again. firstSample: none where the row's start cannot be read.
void JudgeTrendFile(TrendFileReading& reading, const QString& path,
                    std::optional<platform::OleDate> firstSample, qint32 interval);
// The head row a trend log is stored under (the row LogHeadExists finds), with what its trend file is
// judged by.
// What a trend log's head row counts of its trend file: its Dcount less its interval events (an
// interval log's Dcount counts both). Every reader of a row's records selects kCountedRecordColumns and
// reads them with CountedRecords.
inline constexpr const char* kCountedRecordColumns =
    "Dcount, (SELECT COUNT(*) FROM Interval_Event WHERE RelNo=Log_Head.SeqNo) AS Events";
qint32 CountedRecords(const platform::RecordSet& rs, int row);
// CountedRecords of the head row seqNo; 0 where there is none. What a view loaded of a log's events
// plays no part: the view judges a trend file by the count the download judges it by.
qint32 CountedRecordsOf(platform::Database& db, platform::SeqNumber seqNo);

struct StoredTrendRow {
    platform::SeqNumber seqNo = 0;
    qint32 records = 0;  // the records of its trend file: Dcount less its events
    qint32 events = 0;   // its interval events
    qint32 interval = 0;
    bool closed = false;  // stored with a trailer's last date (an interval trend's summary)
};
std::optional<StoredTrendRow> FindStoredTrendRow(platform::Database& db, const LogHeader& h, int types);
// Stored whole: a log whose row is there counts as stored only with its trend file whole on the disk
// for that row (TrendFileWhole of the records the row counts, from its first sample, dated firstSample,
// the row's interval apart). A log stored whole is never written again; one whose file is not whole is
// written again by the next sound read, as though it had none.
bool StoredWhole(const StoredTrendRow& row, const QString& path, platform::OleDate firstSample);
// Every trend file written so far, and every folder whose entries changed with them, on the disk: a log
// counts as stored only with its samples there, so this comes before the commit that stores it (a power
// cut after the commit would otherwise leave rows whose samples never reached the disk). Throws
// modTrendFile::TrendFileError, the commit not made.
void TrendFilesOnDiskBeforeCommit();
// Removes the trend file a walk made for a log that then failed to store: nothing will ever read it.
// A file that stays is traced.
void TakeAwayTrendFile(const QString& path);
// Runs store, which stores one trend log; when it throws, the trend file the log's walk made (made,
// then cleared; its path from pathOf) is taken away and the failure goes on.
template <class PathOf, class Store>
void StoreOrTakeAwayTrendFile(bool& made, PathOf&& pathOf, Store&& store) {
    try {
        store();
    } catch (...) {
        if (std::exchange(made, false)) TakeAwayTrendFile(pathOf());
        throw;
    }
}
// Stores one trend log through rows in a transaction of its own on the database at dbPath; a failure,
// the commit's too, takes away the file as StoreOrTakeAwayTrendFile does.
template <class PathOf, class Rows>
void StoreTrendLogAlone(const QString& dbPath, bool& made, PathOf&& pathOf, Rows&& rows) {
    StoreOrTakeAwayTrendFile(made, pathOf, [&] {
        platform::Database db = platform::Database::open(dbPath);
        platform::Transaction tx = db.transaction();
        rows(db);
        TrendFilesOnDiskBeforeCommit();
        tx.commit();
    });
}
// StoreTrendLogAlone for a log whose replacing trend file waits beside its place: the log is told how
// its store ended (StoreSettled), committed or undone, whatever ended it.
template <class Log, class PathOf, class Rows>
void StoreTrendLogAloneAndSettle(Log& log, const QString& dbPath, bool& made, PathOf&& pathOf, Rows&& rows) {
    try {
        StoreTrendLogAlone(dbPath, made, pathOf, rows);
    } catch (...) {
        log.StoreSettled(false);
        throw;
    }
    log.StoreSettled(true);
}
// ProgramFolder/<Names>.csv for the raw export, the name made safe; empty for an empty name.
QString RawExportPath(const QString& names);

// ---- Reading a head row back (each column tested for Null on itself)
QString TextOr(const platform::RecordSet& rs, int row, const QString& column, const QString& fallback);
qint32 IntOr(const platform::RecordSet& rs, int row, const QString& column, qint32 fallback);
// A text that reads as no number gives NaN, which every display shows as damaged.
float SingleOr(const platform::RecordSet& rs, int row, const QString& column, float fallback);
// A named gas's full scale: Null is one that cannot be read (NaN), shown as damaged like any other,
// never as -101, which would read as no full scale and hide the gas's readings. A gas without a name
// has none (-101).
float FullScaleOr(const platform::RecordSet& rs, int row, const QString& column, const QString& gasName);
platform::OleDate DateOr(const platform::RecordSet& rs, int row, const QString& column,
                         platform::OleDate fallback);
bool BoolOr(const platform::RecordSet& rs, int row, const QString& column, bool fallback);

// Whether a gas read back holds a value no single holds as a number (damage, or a text where a number
// is stored), or its stored columns <prefix>MaxDate and <prefix>MinDate a date that cannot be read: a
// loader marks its header (LogHeader::ValuesUnread), so the view says so.
bool GasValuesUnread(const GasRecord& r);
bool GasDatesUnread(const platform::RecordSet& rs, int row, const QString& prefix);
// The sixteen columns of gases 1..5 into gas slots 0..4, with the loaders' null defaults: empty texts,
// -101 values and decimals, day -101 for both dates, Enable True.
void ReadGasColumns(const platform::RecordSet& rs, int row, LogHeader& h);
// Names ("Name None"), Dates (the unreadable-date marker when Null, as damage), UserID/StationID/SerialNo
// (dash placeholders), Interval (0), Sampling (0), FolderID ("00/00"): the head columns every trend loader
// reads.
void ReadCommonHeadColumns(const platform::RecordSet& rs, int row, LogHeader& h);

}  // namespace records
