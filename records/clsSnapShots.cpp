#include "records/clsSnapShots.h"

#include "core/modBinaryDump.h"
#include "records/EventPages.h"

namespace {

constexpr int kGapAfterHeader = 2;

}  // namespace

bool clsSnapShots::ReadBinaryLog(const QString& fpath) {
    return records::WalkEventPages(fpath, modBinaryDump::kSnapshotStart,
                                   [this](qint32 address, const QByteArray& page) {
                                       if (!records::PageStartsWithMark(page)) return;
                                       clsSnapShot& snapshot = *itemOrAdd(records::ImageKey(address));
                                       int pos = 0;
                                       snapshot.SetHeader(page, pos);
                                       pos += kGapAfterHeader;
                                       snapshot.SetData(page, pos);
                                   });
}
