#include "records/clsHistorys.h"

#include "core/modBinaryDump.h"
#include "records/Damage.h"
#include "records/EventPages.h"

namespace {

constexpr quint8 kEndOfLog = 0xFF;
constexpr int kGapAfterHeader = 2;

// The entry of `size` bytes at pos lies in erased memory after its first byte: it is the end mark
// read as another byte, no calibration or bump test.
bool erasedEntry(const QByteArray& page, int pos, int size) {
    return records::AllErased(page.sliced(pos + 1, size - 1));
}

// The entries after the header and its two unread bytes, up to the end mark; a mark pair may stand
// before an entry. True when the list is as the instrument writes it: the entries of one kind (a page
// holds one calibration or one bump test), each beginning with the byte of a gas the header lists and
// lying inside the page, the end mark too, and only FFh after it. Otherwise false, the log holding
// the entries before the first byte that starts none (or starts an entry of erased bytes).
bool readEntryList(clsHistory& log, const QByteArray& page, int pos) {
    bool wellFormed = true;
    int firstSize = 0;  // the first entry's length tells the page's kind
    for (;;) {
        if (modBinaryDump::MarkAt(page, pos)) pos += 2;
        if (pos >= page.size()) return false;
        const quint8 lead = quint8(page.at(pos));
        if (lead == kEndOfLog) return wellFormed && records::AllErased(page, pos + 1);
        const int gas = clsHistory::EntryGas(lead);
        const int size = clsHistory::EntrySize(lead);
        if (gas < 0 || pos + size > page.size() || erasedEntry(page, pos, size)) return false;
        if (firstSize == 0) firstSize = size;
        if (size != firstSize || !log.Header().HasGasBlock(gas)) wellFormed = false;
        log.SetData(page, pos);
    }
}

}  // namespace

bool clsHistorys::ReadBinaryLog(const QString& fpath) {
    return walkMarkedPages(fpath, modBinaryDump::kHistoryStart, records::kHistoryPage,
                           [this](qint32 address, const QByteArray& page) {
                               clsHistory& log = *itemOrAdd(records::ImageKey(address));
                               int pos = 0;
                               log.SetHeader(page, pos);
                               const bool wellFormed = readEntryList(log, page, pos + kGapAfterHeader);
                               return records::LogPageRead(
                                   log.Header().Dates,
                                   wellFormed ? nullptr : records::kEntryListNotWellFormed);
                           });
}
