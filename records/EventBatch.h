#pragma once
// Storing every log of one event import in one database transaction. Each log still lands whole or not
// at all (a savepoint of its own), and the outcome is that of calling each log's Update in position
// order: on the first failure that log is undone, the logs before it stay stored, and the error reaches
// the caller. The gain is one commit (and its disk syncs) per import instead of one per page.

#include <QString>

#include <exception>
#include <memory>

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
    platform::Database db = platform::Database::open(path);
    platform::Transaction tx = db.transaction();
    PreparedStatements prepared(db);
    const auto store = [](auto& log, platform::Database& into) { log.StoreInto(into); };
    for (int i = 1; i <= logs.Count(); ++i) {
        const auto log = logs.Item(i);
        log->setInstrument(instrument);
        if (log->DataCount() <= 0) continue;
        if (const std::exception_ptr failure = StoreInSavepoint(db, prepared, path, *log, store)) {
            tx.commit();  // the logs before it stay stored
            std::rethrow_exception(failure);
        }
    }
    tx.commit();
}

}  // namespace records
