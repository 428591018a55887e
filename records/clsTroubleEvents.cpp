#include "records/clsTroubleEvents.h"

#include "core/modBinaryDump.h"
#include "records/Damage.h"
#include "records/EventBatch.h"
#include "records/EventPages.h"

bool clsTroubleEvents::ReadBinaryLog(const QString& fpath) {
    return walkMarkedPages(fpath, modBinaryDump::kTroubleEventStart, records::kTroubleEventPage,
                           [this](qint32 address, const QByteArray& page) {
                               // A page met again (a second scan) keeps its log and appends its events
                               // once more.
                               const auto log = itemOrAdd(records::ImageKey(address));
                               const records::LogPageRead read = records::ReadEventPage(*log, page);
                               leaveIfDamaged(*log, log->Kind().types, address);
                               return read;
                           });
}

void clsTroubleEvents::UpdateAll(const std::shared_ptr<clsInstrument>& instrument) {
    records::StoreAllEventLogs(*this, instrument);
}
