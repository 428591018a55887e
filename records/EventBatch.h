#pragma once
// Storing every log of one event import in one database transaction. Each log still lands whole or not
// at all (a savepoint of its own), and the outcome is that of calling each log's Update in position
// order: on the first failure that log is undone, the logs before it stay stored, and the error reaches
// the caller. A failure of the database itself keeps nothing of the transaction and lists the logs it
// kept from being stored (ListLogsTheDatabaseFailed). The gain is one commit (and its disk syncs) per
// import instead of one per page.

#include <QString>

#include <exception>
#include <memory>
#include <vector>

#include "platform/Database.h"
#include "records/LogBatch.h"
#include "records/LogStore.h"

class clsInstrument;

namespace records {

template <class Collection>
void StoreAllEventLogs(Collection& logs, const std::shared_ptr<clsInstrument>& instrument) {
    bool anyEvents = false;
    for (int i = 1; i <= logs.Count(); ++i) anyEvents = anyEvents || logs.Item(i)->DataCount() > 0;
    if (!anyEvents) {  // as the logs' own Update: nothing to store, the database is not opened
        for (int i = 1; i <= logs.Count(); ++i) logs.Item(i)->setInstrument(instrument);
        return;
    }
    const QString path = logs.Item(1)->DatabaseFile();
    std::vector<bool> held(size_t(logs.Count()) + 1);  // by position: the transaction holds rows of it
    int next = 1;                                      // the first log not through its savepoint
    try {
        platform::Database db = platform::Database::open(path);
        platform::Transaction tx = db.transaction();
        PreparedStatements prepared(db);
        const auto store = [](auto& log, platform::Database& into) { log.StoreInto(into); };
        for (; next <= logs.Count(); ++next) {
            const auto log = logs.Item(next);
            log->setInstrument(instrument);
            if (log->DataCount() <= 0) continue;
            const qint64 changes = db.totalChanges();
            if (const std::exception_ptr failure = StoreInSavepoint(db, prepared, path, *log, store)) {
                ListRefusedLog(logs, *log, failure);
                tx.commit();  // the logs before it stay stored
                std::rethrow_exception(failure);
            }
            held[size_t(next)] = db.totalChanges() != changes;
        }
        tx.commit();
    } catch (const platform::DatabaseError& e) {
        if (!e.ofTheDatabase()) throw;
        const auto hasEvents = [](const auto& log) { return log.DataCount() > 0; };
        ListLogsTheDatabaseFailed(logs, held, next, e, hasEvents);
        throw;
    }
}

}  // namespace records
