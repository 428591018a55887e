#include "records/clsPowerEvents.h"

#include "core/modBinaryDump.h"
#include "records/EventBatch.h"
#include "records/EventPages.h"

bool clsPowerEvents::ReadBinaryLog(const QString& fpath) {
    namespace bd = modBinaryDump;
    return records::WalkEventPages(
        fpath, bd::kPowerEventStart, [this](qint32 address, const QByteArray& page) {
            if (page.isEmpty()) return;  // past the file's end: no bytes, no event
            if (bd::ByteAt(page, 0) == bd::kErased && bd::ByteAt(page, 1) == bd::kErased) return;
            itemOrAdd(records::ImageKey(address))->SetData(page);
        });
}

void clsPowerEvents::UpdateAll(const std::shared_ptr<clsInstrument>& instrument) {
    records::StoreAllEventLogs(*this, instrument);
}
