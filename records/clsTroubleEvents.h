#pragma once
// The trouble-event logs of one memory image: one clsTroubleEvent per page of the trouble-event region
// (60000h..6FFFFh) that begins with the record mark, keyed by the page address and " L".

#include <memory>

#include "records/LogCollection.h"
#include "records/clsTroubleEvent.h"

class clsTroubleEvents : public records::LogCollection<clsTroubleEvent> {
public:
    // As clsAlarmEvents::ReadBinaryLog over the trouble-event region.
    bool ReadBinaryLog(const QString& fpath) override;
    // Gives every log the instrument and stores them all, in position order, in one transaction: the
    // same rows as calling each log's Update in turn, with one commit for the whole import.
    void UpdateAll(const std::shared_ptr<clsInstrument>& instrument);
};
