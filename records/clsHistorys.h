#pragma once
// The calibration-history and bump-test logs of one memory image: one clsHistory per page of the
// history region (70000h..7FFFFh) that begins with the record mark, keyed by the page address and " L".

#include "records/LogCollection.h"
#include "records/clsHistory.h"

class clsHistorys : public records::LogCollection<clsHistory> {
public:
    // True when every page was scanned, also when the region holds no log; false when the file cannot
    // be read or a damaged page stopped the scan (the logs before it, the damaged one with the entries
    // read so far, stay in the collection).
    bool ReadBinaryLog(const QString& fpath) override;
};
