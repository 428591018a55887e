#include "records/clsAlarmEvents.h"

#include "core/modBinaryDump.h"
#include "records/Damage.h"
#include "records/EventBatch.h"
#include "records/EventPages.h"

bool clsAlarmEvents::ReadBinaryLog(const QString& fpath) {
    // A page met again (a second scan) keeps its log and appends its events once more.
    return walkMarkedPages(
        fpath, modBinaryDump::kAlarmEventStart, records::kAlarmEventPage,
        [](records::EventLogBase& log, const QByteArray& page) { return records::ReadEventPage(log, page); });
}

void clsAlarmEvents::UpdateAll(const std::shared_ptr<clsInstrument>& instrument) {
    records::StoreAllEventLogs(*this, instrument);
}
