#pragma once
// The snapshots of one memory image: one clsSnapShot per page of the snapshot region (30000h..3FFFFh)
// that begins with the record mark, keyed by the page address and " L".

#include "records/LogCollection.h"
#include "records/clsSnapShot.h"

class clsSnapShots : public records::LogCollection<clsSnapShot> {
public:
    // True when every page was scanned; false when the file cannot be read. A damaged page is named in
    // FailLine, one line; a snapshot in which damage is named (clsSnapShot::GasDamage: its header's gas
    // blocks, a reading of a gas its header has no block for; a date no calendar holds; a page its
    // fields run past) is marked Error, so it is not stored, and listed in Unstored.
    bool ReadBinaryLog(const QString& fpath) override;
};
