/*
 * Fills the collection by giving each marked snapshot page to a lambda that reads the header, then
 * the data, and returns the page's verdict to the page walk.
 */
#include "records/clsSnapShots.h"

#include "core/modBinaryDump.h"
#include "records/Damage.h"
#include "records/EventPages.h"
#include "records/LogType.h"

namespace {

constexpr int kGapAfterHeader = 2;

}  // namespace

bool clsSnapShots::ReadBinaryLog(const QString& fpath) {
    return walkMarkedPages(fpath, modBinaryDump::kSnapshotStart, records::kSnapshotPage,
                           [](clsSnapShot& snapshot, const QByteArray& page) {
                               int pos = 0;
                               snapshot.SetHeader(page, pos);
                               pos += kGapAfterHeader;
                               // A gas block or a reading that reads a gas under another's slot, scale or
                               // unit.
                               const char* damage = snapshot.GasDamage(page, pos);
                               snapshot.SetData(page, pos);
                               return records::LogPageRead(snapshot.Header().Dates, damage);
                           });
}
