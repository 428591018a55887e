#include "records/clsSnapShots.h"

#include "core/modBinaryDump.h"
#include "records/Damage.h"
#include "records/EventPages.h"

namespace {

constexpr int kGapAfterHeader = 2;

}  // namespace

bool clsSnapShots::ReadBinaryLog(const QString& fpath) {
    return records::WalkEventPages(
        fpath, modBinaryDump::kSnapshotStart, [this](qint32 address, const QByteArray& page) {
            switch (records::ClassifyMarkedPage(page)) {
                case records::MarkedPage::Blank:
                    return;
                case records::MarkedPage::Damaged:
                    addDamage(records::kSnapshotPage, address, records::kNoRecordMark);
                    return;
                case records::MarkedPage::Log:
                    break;
            }
            clsSnapShot& snapshot = *itemOrAdd(records::ImageKey(address));
            int pos = 0;
            snapshot.SetHeader(page, pos);
            pos += kGapAfterHeader;
            snapshot.SetData(page, pos);
            if (records::IsBadDate(snapshot.Header().Dates))
                addDamage(records::kSnapshotPage, address, records::kBadDateStored);
        });
}
