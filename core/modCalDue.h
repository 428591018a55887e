#pragma once
// Whether a gas's latest calibration is due, and the texts and colours that say so: one rule for
// every page and paper that shows a calibration's due state (the Last Calibration page and its
// printed list, the Instrument Information page). "now" comes from the platform clock so that tests
// can fix today.

#include <QString>

#include "platform/OleDate.h"

namespace modCalDue {

inline constexpr long kDueRed = 255;                 // RGB(255, 0, 0)
inline constexpr long kDueOrange = 255 + 128 * 256;  // RGB(255, 128, 0)

// What a calibration date says about the next calibration.
enum class Due {
    NoDate,   // no date to judge: none, or before the year 2000
    Current,  // not due
    Soon,     // fewer than LimitDays days left
    Now,      // overdue, dated after the computer's clock, or dated by a reset clock
};

// A date after the zero date in the year 2000 or later.
bool IsValidCalDate(platform::OleDate calDate);
// The first day of an instrument clock that was reset (a flat battery): the clock starts again at
// 2000-01-01 00:00, so a calibration dated that day tells nothing of when it was made.
bool IsResetClockDate(platform::OleDate calDate);
// Due date minus now in days, rounded halves to even.
int DaysLeft(platform::OleDate calDate, int calLimit, platform::OleDate now);

// The one due rule. A calibration dated after now, or by a reset clock, counts as no calibration:
// the gas is due now.
Due CalDue(platform::OleDate calDate, int calLimit, int limitDays, platform::OleDate now = platform::now());

// 2 due now, 1 due within limitDays, 0 not due (or no date to judge).
int GetCalDueState(platform::OleDate calDate, int calLimit, int limitDays,
                   platform::OleDate now = platform::now());
// Red when due now, orange when due soon, else 0 (no colour); 0 for a disabled gas.
long GetCalDueColor(platform::OleDate calDate, int calLimit, bool enabled, int limitDays,
                    platform::OleDate now = platform::now());
// The general date text of a valid date, the words of a reset clock for its date; empty otherwise.
QString FormatCalDate(platform::OleDate calDate);
// "Now" when due now, else "Remaining N Day"; empty without a date to judge.
QString GetCalDueText(platform::OleDate calDate, int calLimit, platform::OleDate now = platform::now());

}  // namespace modCalDue
