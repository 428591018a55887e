#include "records/clsSnapShots.h"

#include "core/modBinaryDump.h"
#include "records/Damage.h"
#include "records/EventPages.h"

namespace {

constexpr int kGapAfterHeader = 2;

}  // namespace

bool clsSnapShots::ReadBinaryLog(const QString& fpath) {
    return walkMarkedPages(fpath, modBinaryDump::kSnapshotStart, records::kSnapshotPage,
                           [this](qint32 address, const QByteArray& page) {
                               clsSnapShot& snapshot = *itemOrAdd(records::ImageKey(address));
                               int pos = 0;
                               snapshot.SetHeader(page, pos);
                               pos += kGapAfterHeader;
                               snapshot.SetData(page, pos);
                               return snapshot.Header().Dates;
                           });
}
