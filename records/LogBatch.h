#pragma once
// Storing every log of one import in one database transaction, with a savepoint per log. The rows are
// those of storing each log in a transaction of its own, one after the other: a log that fails is
// undone whole and the next one is still stored. The gain is one commit (and its disk syncs) per
// import instead of one per log.
//
// Collection: Count(), Item(i) -> pointer to a log with setInstrument() and DatabaseFile().
// Store: callable (Log&, platform::Database&) that stores one log inside the caller's transaction.

#include <QString>

#include <exception>
#include <memory>
#include <optional>
#include <vector>

#include "core/modTrendFile.h"
#include "platform/Database.h"
#include "platform/Trace.h"
#include "records/LogStore.h"

class clsInstrument;

namespace records {

// One log stored inside the transaction open on db (the database of path), in a savepoint of its own.
// A failure undoes that log's rows and comes back as the exception it raised; nullptr when stored.
// Throws when the failed log cannot be undone, the DatabaseError of a failure of the database itself
// (platform::DatabaseError::ofTheDatabase), after which the transaction is given up whole, and the
// TrendFileError of a trend file that could not take its place, which gives up the kind's commit.
template <class Log, class Store>
std::exception_ptr StoreInSavepoint(platform::Database& db, PreparedStatements& prepared, const QString& path,
                                    Log& log, Store& store) {
    std::exception_ptr failure;
    db.execute(QStringLiteral("SAVEPOINT one_log"));
    try {
        if (log.DatabaseFile() != path)
            throw platform::DatabaseError("logs of one import name two databases");
        store(log, db);
    } catch (const platform::DatabaseError& e) {
        prepared.clear();
        // The engine may have rolled the whole transaction back: there is no savepoint to go back to.
        if (e.ofTheDatabase()) throw;
        failure = std::current_exception();
        db.execute(QStringLiteral("ROLLBACK TO one_log"));
    } catch (const modTrendFile::TrendFileError&) {
        // A trend file that cannot take its place fails the kind's commit, as one that cannot be
        // synced before it does: the import names the file.
        prepared.clear();
        db.execute(QStringLiteral("ROLLBACK TO one_log"));
        db.execute(QStringLiteral("RELEASE one_log"));
        throw;
    } catch (...) {
        failure = std::current_exception();
        prepared.clear();
        db.execute(QStringLiteral("ROLLBACK TO one_log"));
    }
    db.execute(QStringLiteral("RELEASE one_log"));
    return failure;
}

// True when the failure is a table out of sequence numbers, which the user must be told of.
inline bool NumbersExhausted(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const platform::SeqNumbersExhausted&) {
        return true;
    } catch (...) {
        return false;
    }
}

// A log whose statement the database refused (a table out of numbers is told apart): listed as not
// stored for the database, with the refusal as its cause.
template <class Collection, class Log>
void ListRefusedLog(Collection& logs, const Log& log, const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const platform::SeqNumbersExhausted&) {
    } catch (const platform::DatabaseError& e) {
        logs.leaveUnstoredForDatabase(log, QString::fromUtf8(e.what()));
    } catch (...) {
    }
}

// The rule for a database that fails under an import's transaction (its disk full, a read or write
// error, its file gone or damaged, held by another program): the engine may have rolled the
// transaction back already, so nothing of it is kept. Every log whose rows it held (held, by position)
// and every log from position `from` on that had rows to store (wouldStore) is listed as not stored
// for the database, never as damage in the memory, and the trend file its walk made taken away. The
// logs already listed stay as they are.
template <class Collection, class WouldStore>
void ListLogsTheDatabaseFailed(Collection& logs, const std::vector<bool>& held, int from,
                               const platform::DatabaseError& failure, WouldStore wouldStore) {
    for (int i = 1; i <= logs.Count(); ++i) {
        const auto log = logs.Item(i);
        if (log->Error() || !(held[size_t(i)] || (i >= from && wouldStore(*log)))) continue;
        if constexpr (requires { log->MadeTrendFile(); }) {
            if (log->MadeTrendFile()) TakeAwayTrendFile(log->TrendFilePath());
            log->setMadeTrendFile(false);
        }
        logs.leaveUnstoredForDatabase(*log, QString::fromUtf8(failure.what()));
    }
}

// A log told how its store ended (clsInterval::StoreSettled): committed, or undone with its savepoint
// or its transaction, as a trend file that waits beside its place for it must be.
template <class Log>
void SettleStore(Log& log, bool committed) {
    if constexpr (requires { log.StoreSettled(committed); }) log.StoreSettled(committed);
}
template <class Collection>
void SettleStores(Collection& logs, bool committed) {
    for (int i = 1; i <= logs.Count(); ++i) SettleStore(*logs.Item(i), committed);
}

// Gives every log the instrument and stores it through store. True when every log was stored (or had
// nothing to store); false when any failed, its rows undone. Throws when the database cannot be
// opened, committed, or a failed log cannot be undone, and TrendFileError when the trend files of a
// kind that writes them cannot be synced before the commit, or one cannot take its place: then nothing
// of this call is kept, and every log is told its store was undone (SettleStores). A log
// whose statement the database refused is listed (ListRefusedLog); a failure of the database itself
// lists every log it kept from being stored (ListLogsTheDatabaseFailed) and is thrown. When a log
// failed because a table had no sequence number left, the logs that could be stored are committed and
// that SeqNumbersExhausted is thrown, so the import can say why.
template <class Collection, class Store>
bool StoreEachLog(Collection& logs, const std::shared_ptr<clsInstrument>& instrument, Store store) {
    if (logs.Count() < 1) return true;
    const QString path = logs.Item(1)->DatabaseFile();
    std::vector<bool> held(size_t(logs.Count()) + 1);  // by position: the transaction holds rows of it
    int next = 1;                                      // the first log not through its savepoint
    bool ok = true;
    std::exception_ptr exhausted;
    try {
        // The connection the collection's walk opened, where it keeps one; otherwise one of its own.
        std::optional<platform::Database> own;
        platform::Database* shared = nullptr;
        if constexpr (requires { logs.sharedDatabase(path); }) shared = logs.sharedDatabase(path);
        platform::Database& db = shared ? *shared : own.emplace(platform::Database::open(path));
        platform::Transaction tx = db.transaction();
        PreparedStatements prepared(db);
        for (; next <= logs.Count(); ++next) {
            const auto log = logs.Item(next);
            log->setInstrument(instrument);
            const qint64 changes = db.totalChanges();
            if (const std::exception_ptr failure = StoreInSavepoint(db, prepared, path, *log, store)) {
                SettleStore(*log, false);
                qCWarning(lcCaught) << "log" << next
                                    << "of the import not stored:" << platform::caughtText(failure);
                ok = false;
                if (!exhausted && NumbersExhausted(failure)) exhausted = failure;
                ListRefusedLog(logs, *log, failure);
            } else {
                held[size_t(next)] = db.totalChanges() != changes;
            }
        }
        // A kind that writes trend files: its samples reach the disk before the rows that count them.
        if constexpr (requires { logs.Item(1)->MadeTrendFile(); }) TrendFilesOnDiskBeforeCommit();
        tx.commit();
    } catch (const platform::DatabaseError& e) {
        SettleStores(logs, false);
        if (!e.ofTheDatabase()) throw;
        ListLogsTheDatabaseFailed(logs, held, next, e, [](const auto&) { return true; });
        throw;
    } catch (...) {
        SettleStores(logs, false);
        throw;
    }
    SettleStores(logs, true);
    if (exhausted) std::rethrow_exception(exhausted);
    return ok;
}

}  // namespace records
