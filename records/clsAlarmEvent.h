#pragma once
// One page of alarm events from the memory image: the log header, its gas table and the events, each
// a gas channel and a value code dated with the header's date. Stored under the instrument's
// "Alarm Events" head (Log_Head.Types 5) with one Alarm_Event row per event not stored yet.

#include "records/EventLogBase.h"

class clsAlarmEvent : public records::EventLogBase {
public:
    clsAlarmEvent() : EventLogBase(records::kAlarmEventKind) {}
};
