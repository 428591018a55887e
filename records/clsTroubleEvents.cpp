#include "records/clsTroubleEvents.h"

#include "core/modBinaryDump.h"
#include "records/Damage.h"
#include "records/EventBatch.h"
#include "records/EventPages.h"

bool clsTroubleEvents::ReadBinaryLog(const QString& fpath) {
    return records::WalkEventPages(
        fpath, modBinaryDump::kTroubleEventStart, [this](qint32 address, const QByteArray& page) {
            switch (records::ClassifyMarkedPage(page)) {
                case records::MarkedPage::Blank:
                    return;
                case records::MarkedPage::Damaged:
                    addDamage(records::kTroubleEventPage, address, records::kNoRecordMark);
                    return;
                case records::MarkedPage::Log:
                    break;
            }
            // A page met again (a second scan) keeps its log and appends its events once more.
            const auto log = itemOrAdd(records::ImageKey(address));
            records::ReadEventPage(*log, page);
            if (records::IsBadDate(log->Header().Dates))
                addDamage(records::kTroubleEventPage, address, records::kBadDateStored);
        });
}

void clsTroubleEvents::UpdateAll(const std::shared_ptr<clsInstrument>& instrument) {
    records::StoreAllEventLogs(*this, instrument);
}
