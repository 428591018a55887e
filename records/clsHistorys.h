#pragma once
// The calibration-history and bump-test logs of one memory image: one clsHistory per page of the
// history region (70000h..7FFFFh) that begins with the record mark, keyed by the page address and " L".

#include "records/LogCollection.h"
#include "records/clsHistory.h"

class clsHistorys : public records::LogCollection<clsHistory> {
public:
    // True when every page was scanned, also when the region holds no log; false when the file cannot
    // be read. A damaged page (its header's gas blocks, its entry list or its date not as the
    // instrument writes them, or fields past its end) is named in FailLine, one line; its log is marked
    // Error, so nothing of it is stored, and is listed in Unstored. The scan goes on with the next page.
    bool ReadBinaryLog(const QString& fpath) override;
};
