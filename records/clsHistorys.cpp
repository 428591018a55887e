#include "records/clsHistorys.h"

#include "core/modBinaryDump.h"
#include "records/Damage.h"
#include "records/EventPages.h"

namespace {

constexpr quint8 kEndOfLog = 0xFF;
constexpr int kGapAfterHeader = 2;

bool markPairAt(const QByteArray& page, int pos) {
    namespace bd = modBinaryDump;
    // The second byte is looked at only after a first mark byte, so an end mark in the page's last
    // byte closes the log instead of reading past the page.
    return bd::ByteAt(page, pos) == bd::kMarkByte && bd::ByteAt(page, pos + 1) == bd::kMarkByte;
}

// The header at the page start, two unread bytes, then entries up to the end mark; a mark pair may
// stand before an entry.
void readHistoryPage(clsHistory& log, const QByteArray& page) {
    int pos = 0;
    log.SetHeader(page, pos);
    pos += kGapAfterHeader;
    for (;;) {
        if (markPairAt(page, pos)) pos += 2;
        if (modBinaryDump::ByteAt(page, pos) == kEndOfLog) return;
        log.SetData(page, pos);
    }
}

}  // namespace

bool clsHistorys::ReadBinaryLog(const QString& fpath) {
    return walkMarkedPages(fpath, modBinaryDump::kHistoryStart, records::kHistoryPage,
                           [this](qint32 address, const QByteArray& page) {
                               clsHistory& log = *itemOrAdd(records::ImageKey(address));
                               readHistoryPage(log, page);
                               return log.Header().Dates;
                           });
}
