#include "records/clsSnapShots.h"

#include "core/modBinaryDump.h"
#include "records/Damage.h"
#include "records/EventPages.h"
#include "records/LogType.h"

namespace {

constexpr int kGapAfterHeader = 2;

// A snapshot not stored, as the person is told of it.
records::UnstoredLog unstored(const clsSnapShot& snapshot, qint32 address) {
    return records::UnstoredLog::Of(records::kTypeSnapShot, snapshot.Header(), records::UnstoredWhy::Damaged,
                                    address);
}

}  // namespace

bool clsSnapShots::ReadBinaryLog(const QString& fpath) {
    return walkMarkedPages(fpath, modBinaryDump::kSnapshotStart, records::kSnapshotPage,
                           [this](qint32 address, const QByteArray& page) {
                               clsSnapShot& snapshot = *itemOrAdd(records::ImageKey(address));
                               int pos = 0;
                               snapshot.SetHeader(page, pos);
                               pos += kGapAfterHeader;
                               // A reading of a gas the header has no block for (a gas tag
                               // changed on the line leaves its gas so): named, not stored.
                               const bool unlisted = snapshot.ReadingOfUnlistedGas(page, pos);
                               snapshot.SetData(page, pos);
                               if (unlisted) snapshot.setError(true);
                               if (unlisted) leaveUnstored(unstored(snapshot, address));
                               return records::LogPageRead(
                                   snapshot.Header().Dates,
                                   unlisted ? records::kReadingOfUnlistedGas : nullptr);
                           });
}
