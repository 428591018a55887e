#pragma once
// The power events of one memory image: one clsPowerEvent per page of the power region (0..FFFFh)
// whose first two bytes are not both FFh, keyed by the page address and " L".

#include <memory>

#include "records/LogCollection.h"
#include "records/clsPowerEvent.h"

class clsPowerEvents : public records::LogCollection<clsPowerEvent> {
public:
    // True when all 256 pages were scanned; false when the file cannot be read or a page cut by the
    // file's end stopped the scan (the records before it stay). Pages past the file's end hold nothing.
    // A page that reads blank at its start but holds other bytes is named in FailLine; an event dated
    // with bytes that form no date is named, marked Error (not stored) and listed in Unstored.
    bool ReadBinaryLog(const QString& fpath) override;
    // Gives every log the instrument and stores them all, in position order, in one transaction: the
    // same rows as calling each log's Update in turn, with one commit for the whole import.
    void UpdateAll(const std::shared_ptr<clsInstrument>& instrument);
};
