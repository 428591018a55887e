#include "records/clsTroubleEvents.h"

#include "core/modBinaryDump.h"
#include "records/Damage.h"
#include "records/EventBatch.h"
#include "records/EventPages.h"

bool clsTroubleEvents::ReadBinaryLog(const QString& fpath) {
    // A page met again (a second scan) keeps its log and appends its events once more.
    return walkMarkedPages(
        fpath, modBinaryDump::kTroubleEventStart, records::kTroubleEventPage,
        [](records::EventLogBase& log, const QByteArray& page) { return records::ReadEventPage(log, page); });
}

void clsTroubleEvents::UpdateAll(const std::shared_ptr<clsInstrument>& instrument) {
    records::StoreAllEventLogs(*this, instrument);
}
