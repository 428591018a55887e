#pragma once
// The snapshots of one memory image: one clsSnapShot per page of the snapshot region (30000h..3FFFFh)
// that begins with the record mark, keyed by the page address and " L".

#include "records/LogCollection.h"
#include "records/clsSnapShot.h"

class clsSnapShots : public records::LogCollection<clsSnapShot> {
public:
    // True when every page was scanned; false when the file cannot be read or a damaged page stopped the
    // scan (the snapshots before it, the damaged one with the fields read so far, stay in the collection).
    // A snapshot whose gases are not as the instrument writes them (clsSnapShot::GasDamage: its
    // header's gas blocks, a reading of a gas its header has no block for) is named in FailLine and
    // marked Error, so it is not stored.
    bool ReadBinaryLog(const QString& fpath) override;
};
