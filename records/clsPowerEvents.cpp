#include "records/clsPowerEvents.h"

#include "core/modBinaryDump.h"
#include "records/Damage.h"
#include "records/EventBatch.h"
#include "records/EventPages.h"
#include "records/LogType.h"

bool clsPowerEvents::ReadBinaryLog(const QString& fpath) {
    namespace bd = modBinaryDump;
    return records::WalkEventPages(
        fpath, bd::kPowerEventStart, [this](qint32 address, const QByteArray& page) {
            if (page.isEmpty()) return;  // past the file's end: no bytes, no event
            if (bd::ByteAt(page, 0) == bd::kErased && bd::ByteAt(page, 1) == bd::kErased) {
                // One event per page: an erased start with other bytes behind it is a damaged event.
                if (!records::AllErased(page))
                    addDamage(records::kPowerEventPage, address, records::kBlankStartNotBlank);
                return;
            }
            clsPowerEvent& log = *itemOrAdd(records::ImageKey(address));
            log.SetData(page);
            // Told apart by their date alone, an event stored with a date it never had would stay for
            // good beside its own: named, not stored, its row comes with a later sound read.
            const platform::OleDate date = log.Dates(log.DataCount() - 1);
            if (records::IsBadDate(date)) {
                addDamage(records::kPowerEventPage, address, records::kBadDate);
                log.setError(true);
                records::LogHeader event;  // a power page holds no identity: the instrument's is told
                event.Dates = date;
                leaveUnstored(records::UnstoredLog::Of(records::kTypePowerEvents, event,
                                                       records::UnstoredWhy::Damaged, address));
            }
        });
}

void clsPowerEvents::UpdateAll(const std::shared_ptr<clsInstrument>& instrument) {
    records::StoreAllEventLogs(*this, instrument);
}
