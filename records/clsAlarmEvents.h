#pragma once
// The alarm-event logs of one memory image: one clsAlarmEvent per page of the alarm-event region
// (50000h..5FFFFh) that begins with the record mark, keyed by the page address and " L".

#include <memory>

#include "records/LogCollection.h"
#include "records/clsAlarmEvent.h"

class clsAlarmEvents : public records::LogCollection<clsAlarmEvent> {
public:
    // True when every page was scanned; false when the file cannot be read. A damaged page is named in
    // FailLine, one line; the log of a page in which damage is named (records::ReadEventPage, a date no
    // calendar holds) is marked Error, stores none of its events and is listed in Unstored. The scan
    // goes on with the next page.
    bool ReadBinaryLog(const QString& fpath) override;
    // Gives every log the instrument and stores them all, in position order, in one transaction: the
    // same rows as calling each log's Update in turn, with one commit for the whole import.
    void UpdateAll(const std::shared_ptr<clsInstrument>& instrument);
};
