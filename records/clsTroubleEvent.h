#pragma once
// One page of trouble events from the memory image: as an alarm-event page, with gas number 15 for the
// instrument body ("Body"). Stored under the instrument's "Trouble Events" head (Log_Head.Types 6) with
// one Trouble_Event row per event not stored yet.

#include "records/EventLogBase.h"

class clsTroubleEvent : public records::EventLogBase {
public:
    clsTroubleEvent() : EventLogBase(records::kTroubleEventKind) {}

    // The event date by index 0..1023 again; outside it reads the zero date (1899-12-30) and writes nothing.
    platform::OleDate DateTimes(int index) const;
    void setDateTimes(int index, platform::OleDate value);
    // Sets the number of events in use, at most 1024.
    void setDataCount(qint32 value);
};
