#pragma once
// Whether a gas's latest calibration is due, and the texts and colours that say so. The Last
// Calibration page and the Instrument Information page share these rules; "now" comes from the
// platform clock so that tests can fix today.

#include <QString>

#include "platform/OleDate.h"

namespace modCalDue {

inline constexpr long kDueRed = 255;                 // RGB(255, 0, 0)
inline constexpr long kDueOrange = 255 + 128 * 256;  // RGB(255, 128, 0)

// A date after the zero date in the year 2000 or later.
bool IsValidCalDate(platform::OleDate calDate);
// Due date minus now in days, rounded halves to even.
int DaysLeft(platform::OleDate calDate, int calLimit, platform::OleDate now);

// 2 expired, 1 due within limitDays, 0 not due. No validity test: callers pass valid dates.
int GetCalDueState(platform::OleDate calDate, int calLimit, int limitDays,
                   platform::OleDate now = platform::now());
// Red when expired or calibrated in the future, orange when due soon, else 0 (no colour).
long GetCalDueColor(platform::OleDate calDate, int calLimit, bool enabled, int limitDays,
                    platform::OleDate now = platform::now());
// The general date text of a valid date; empty otherwise.
QString FormatCalDate(platform::OleDate calDate);
// "Now" when expired or calibrated in the future, else "Remaining N Day"; empty for an invalid date.
QString GetCalDueText(platform::OleDate calDate, int calLimit, platform::OleDate now = platform::now());

}  // namespace modCalDue
