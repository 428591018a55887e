#pragma once
// Whether an instrument's gas set points are acceptable: the ranges per gas slot and column, the
// order of warning and alarm, and the auto-calibration concentration. The Set page marks the cells
// these refuse; "Update" writes nothing while any of them fails. Also the one reader of a set
// point as the user types it.

#include <QLocale>
#include <QString>

#include <optional>

#include "core/clsInstrument.h"

namespace modSetPointChecks {

// Grid columns of the set points.
enum SetPointColumn { kWarning = 1, kAlarm = 2, kStel = 3, kTwa = 4, kAutoCal = 5 };

// A set point as typed: blanks around it, an optional sign, digits with at most one decimal
// separator, which may be the locale's own or a point. Anything else is no number: a group
// separator ("1,500" in English is refused rather than read as 1500), a blank inside, an exponent,
// a second separator, or a value beyond single precision. Where the point is the locale's group
// separator, a point followed by exactly three digits ("1.500" in German) is refused as ambiguous.
std::optional<float> ReadSetPoint(const QString& text, const QLocale& locale = QLocale());

// The value is acceptable for the slot (0 combustible, 1 oxygen, 2 H2S, 3 CO) and column 1 to 4.
bool IsSettingInRange(const clsInstrument& ins, int slot, float value, int column);
// The slot's stored warning and alarm are in an acceptable order (either unset counts as valid).
bool IsAlarmOrderValid(const clsInstrument& ins, int slot);
// The concentration is acceptable for the slot's auto calibration (a negative one is unset).
bool CheckAutoCalRange(const clsInstrument& ins, int slot, float concentration);

}  // namespace modSetPointChecks
