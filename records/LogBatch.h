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

#include "platform/Database.h"
#include "platform/Trace.h"
#include "records/LogStore.h"

class clsInstrument;

namespace records {

// One log stored inside the transaction open on db (the database of path), in a savepoint of its own.
// A failure undoes that log's rows and comes back as the exception it raised; nullptr when stored.
// Throws only when the failed log cannot be undone.
template <class Log, class Store>
std::exception_ptr StoreInSavepoint(platform::Database& db, PreparedStatements& prepared, const QString& path,
                                    Log& log, Store& store) {
    std::exception_ptr failure;
    db.execute(QStringLiteral("SAVEPOINT one_log"));
    try {
        if (log.DatabaseFile() != path)
            throw platform::DatabaseError("logs of one import name two databases");
        store(log, db);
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

// Gives every log the instrument and stores it through store. True when every log was stored (or had
// nothing to store); false when any failed, its rows undone. Throws when the database cannot be
// opened, committed, or a failed log cannot be undone, and TrendFileError when the trend files of a
// kind that writes them cannot be synced before the commit: then nothing of this call is kept. When a log
// failed because a table had no sequence number left, the logs that could be stored are committed and
// that SeqNumbersExhausted is thrown, so the import can say why.
template <class Collection, class Store>
bool StoreEachLog(Collection& logs, const std::shared_ptr<clsInstrument>& instrument, Store store) {
    if (logs.Count() < 1) return true;
    const QString path = logs.Item(1)->DatabaseFile();
    // The connection the collection's walk opened, where it keeps one; otherwise one of its own.
    std::optional<platform::Database> own;
    platform::Database* shared = nullptr;
    if constexpr (requires { logs.sharedDatabase(path); }) shared = logs.sharedDatabase(path);
    platform::Database& db = shared ? *shared : own.emplace(platform::Database::open(path));
    platform::Transaction tx = db.transaction();
    PreparedStatements prepared(db);
    bool ok = true;
    std::exception_ptr exhausted;
    for (int i = 1; i <= logs.Count(); ++i) {
        const auto log = logs.Item(i);
        log->setInstrument(instrument);
        if (const std::exception_ptr failure = StoreInSavepoint(db, prepared, path, *log, store)) {
            qCWarning(lcCaught) << "log" << i << "of the import not stored:" << platform::caughtText(failure);
            ok = false;
            if (!exhausted && NumbersExhausted(failure)) exhausted = failure;
        }
    }
    // A kind that writes trend files: its samples reach the disk before the rows that count them.
    if constexpr (requires { logs.Item(1)->MadeTrendFile(); }) TrendFilesOnDiskBeforeCommit();
    tx.commit();
    if (exhausted) std::rethrow_exception(exhausted);
    return ok;
}

}  // namespace records
