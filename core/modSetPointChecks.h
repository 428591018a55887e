#pragma once
// Whether an instrument's gas set points are acceptable: the ranges per gas slot and column, the
// order of warning and alarm, and the auto-calibration concentration. The Set page marks the cells
// these refuse; "Update" writes nothing while any of them fails.

#include "core/clsInstrument.h"

namespace modSetPointChecks {

// Grid columns of the set points.
enum SetPointColumn { kWarning = 1, kAlarm = 2, kStel = 3, kTwa = 4, kAutoCal = 5 };

// The value is acceptable for the slot (0 combustible, 1 oxygen, 2 H2S, 3 CO) and column 1 to 4.
bool IsSettingInRange(const clsInstrument& ins, int slot, float value, int column);
// The slot's stored warning and alarm are in an acceptable order (either unset counts as valid).
bool IsAlarmOrderValid(const clsInstrument& ins, int slot);
// The concentration is acceptable for the slot's auto calibration (a negative one is unset).
bool CheckAutoCalRange(const clsInstrument& ins, int slot, float concentration);

}  // namespace modSetPointChecks
