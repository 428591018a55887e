#pragma once
// Calibration dates around the due rule that every page and paper shares: dated after the
// computer's clock, by a reset clock, over leap days, year and month ends, with intervals of 0 and
// 999 days and warning periods of 0, below 0 and far beyond any interval. Each page test runs the
// whole table through what it shows.

#include <array>

#include "core/modCalDue.h"
#include "platform/OleDate.h"

namespace caldue {

using modCalDue::Due;
using platform::makeDate;

struct Case {
    const char* what;
    platform::OleDate cal;
    int calLimit;
    platform::OleDate now;
    int limitDays;
    Due due;
    int daysLeft;  // where a "Remaining" text shows it
};

inline std::array<Case, 19> cases() {
    const platform::OleDate june1 = makeDate(2024, 6, 1, 12, 0, 0);
    return {{
        {"calibrated an hour after now", makeDate(2024, 6, 1, 13, 0, 0), 30, june1, 0, Due::Now, 0},
        {"calibrated two years after now", makeDate(2026, 6, 1), 30, june1, 0, Due::Now, 0},
        {"a reset clock's date, long ago", makeDate(2000, 1, 1), 999, june1, 0, Due::Now, 0},
        {"a reset clock's date, the computer's clock reset too", makeDate(2000, 1, 1), 30,
         makeDate(2000, 1, 1, 6, 0, 0), 0, Due::Now, 0},
        {"a reset clock that ran on", makeDate(2000, 1, 1, 8, 30, 0), 30, makeDate(2000, 1, 2), 0, Due::Now,
         0},
        {"the day after a reset: a date", makeDate(2000, 1, 2), 30, makeDate(2000, 1, 10), 0, Due::Current,
         22},
        {"a leap day plus a year, an hour before", makeDate(2024, 2, 29, 10, 0, 0), 365,
         makeDate(2025, 2, 28, 9, 0, 0), 1, Due::Soon, 0},
        {"a leap day plus a year, an hour after", makeDate(2024, 2, 29, 10, 0, 0), 365,
         makeDate(2025, 2, 28, 11, 0, 0), 1, Due::Now, 0},
        {"due on the day after a leap day, half a day before", makeDate(2023, 3, 1), 366,
         makeDate(2024, 2, 29, 12, 0, 0), 0, Due::Current, 0},
        {"over the year end, a minute before", makeDate(2023, 12, 31, 23, 59, 0), 1,
         makeDate(2024, 1, 1, 23, 58, 0), 0, Due::Current, 0},
        {"over the year end, a minute after", makeDate(2023, 12, 31, 23, 59, 0), 1, makeDate(2024, 1, 2), 0,
         Due::Now, 0},
        {"from a month's last day over February", makeDate(2024, 1, 31, 12, 0, 0), 30,
         makeDate(2024, 2, 29, 12, 0, 0), 2, Due::Soon, 1},
        {"interval 0, calibrated this moment", june1, 0, june1, 0, Due::Current, 0},
        {"interval 0, calibrated this moment, warning 1", june1, 0, june1, 1, Due::Soon, 0},
        {"interval 0, an hour ago", makeDate(2024, 6, 1, 11, 0, 0), 0, june1, 0, Due::Now, 0},
        {"interval 999", makeDate(2022, 1, 1), 999, june1, 0, Due::Current, 116},
        {"warning period far beyond the interval", makeDate(2024, 5, 1), 90, june1, 32767, Due::Soon, 58},
        {"warning period below 0", makeDate(2024, 5, 1), 90, june1, -5, Due::Current, 58},
        {"the last moment of 1999: no date", makeDate(1999, 12, 31, 23, 59, 59), 30, june1, 0, Due::NoDate,
         0},
    }};
}

}  // namespace caldue
