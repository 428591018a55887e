#include "records/clsTroubleEvents.h"

#include "core/modBinaryDump.h"
#include "records/EventBatch.h"
#include "records/EventPages.h"

bool clsTroubleEvents::ReadBinaryLog(const QString& fpath) {
    return records::WalkEventPages(fpath, modBinaryDump::kTroubleEventStart,
                                   [this](qint32 address, const QByteArray& page) {
                                       if (!records::PageStartsWithMark(page)) return;
                                       // A page met again (a second scan) keeps its log and appends its
                                       // events once more.
                                       records::ReadEventPage(*itemOrAdd(records::ImageKey(address)), page);
                                   });
}

void clsTroubleEvents::UpdateAll(const std::shared_ptr<clsInstrument>& instrument) {
    records::StoreAllEventLogs(*this, instrument);
}
