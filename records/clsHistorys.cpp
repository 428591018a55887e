#include "records/clsHistorys.h"

#include <array>

#include "core/modBinaryDump.h"
#include "records/Damage.h"
#include "records/EventPages.h"
#include "records/LogType.h"

namespace {

constexpr quint8 kEndOfLog = 0xFF;
constexpr int kGapAfterHeader = 2;

// The end mark read as part of the entry at pos: the entry's bytes after its lead are erased (FFh),
// or the erased rest of the page begins inside its before word (a mark pair's first byte read as an
// entry's lead makes the second its before word's high byte and the end mark the low one). An after
// reading of FF FF is no data, which the instrument may write; a result byte is 00h or 01h.
bool endMarkInEntry(const QByteArray& page, int pos, int size) {
    return records::AllErased(page.sliced(pos + 1, size - 1)) || records::AllErased(page, pos + 2);
}

// The entries after the header and its two unread bytes, up to the end mark; a mark pair may stand
// before an entry. Nothing (nullptr) when the list is as the instrument writes it: the entries of
// one kind (a page holds one calibration or one bump test), each beginning with the byte of a gas the
// header lists and lying inside the page, one entry a gas, a bump test's result pass or fail, the end
// mark inside the page and only FFh after it. Otherwise the first thing wrong (a gas entered twice
// only where the list is whole otherwise). The entries are read as the reader reads them up to a byte
// that starts none (or starts one out of the end mark and erased bytes).
//
// The instrument writes one entry for each gas it calibrates or tests. A second entry of a gas would
// put its readings in that gas's cell over the first's; one changed byte makes it of another gas's
// entry, whose calibration would then be stored as this gas's and its own gas left without one.
const char* readEntryList(clsHistory& log, const QByteArray& page, int pos) {
    const char* damage = nullptr;
    auto found = [&damage](const char* what) {
        if (!damage) damage = what;
    };
    const char* gasTwice = nullptr;  // told where nothing else is wrong
    int firstSize = 0;               // the first entry's length tells the page's kind
    std::array<bool, clsHistory::kEntryGases> entered{};
    for (;;) {
        if (modBinaryDump::MarkAt(page, pos)) pos += 2;
        if (pos >= page.size()) break;
        const quint8 lead = quint8(page.at(pos));
        if (lead == kEndOfLog) {
            if (!records::AllErased(page, pos + 1)) found(records::kEntryListNotWellFormed);
            return damage ? damage : gasTwice;
        }
        const int gas = clsHistory::EntryGas(lead);
        const int size = clsHistory::EntrySize(lead);
        if (gas < 0 || pos + size > page.size() || endMarkInEntry(page, pos, size)) break;
        if (firstSize == 0) firstSize = size;
        if (size != firstSize || !log.Header().HasGasBlock(gas)) found(records::kEntryListNotWellFormed);
        if (entered[size_t(gas)]) gasTwice = records::kEntryGasTwice;
        entered[size_t(gas)] = true;
        if (clsHistory::IsBumpEntry(lead) && !clsHistory::BumpResultWritten(quint8(page.at(pos + size - 1))))
            found(records::kBumpResultNeverWritten);
        log.SetData(page, pos);
    }
    found(records::kEntryListNotWellFormed);
    return damage;
}

}  // namespace

bool clsHistorys::ReadBinaryLog(const QString& fpath) {
    // A page is one dated row: stored with a part of it, the rest could never follow (a row of a date
    // already stored is not added again). So a damaged page stores nothing and its whole row comes
    // with a later sound read.
    return walkMarkedPages(fpath, modBinaryDump::kHistoryStart, records::kHistoryPage,
                           [](clsHistory& log, const QByteArray& page) {
                               int pos = 0;
                               log.SetHeader(page, pos);
                               const records::HeaderDamage header =
                                   records::HeaderGasDamage(page, 0, records::HeaderKind::History);
                               const char* damage =
                                   header ? header.what : readEntryList(log, page, pos + kGapAfterHeader);
                               return records::LogPageRead(log.Header().Dates, damage);
                           });
}
