/*
 * Sorts a calibration date into one Due value, then turns that value into a number, a colour or a
 * text. CalDue makes the decision and the state, colour and remaining-days functions switch on its
 * result, so they agree on what is due now. FormatCalDate skips it and uses the two date tests
 * directly.
 */
#include "core/modCalDue.h"

#include "core/modMain.h"
#include "platform/VbFormat.h"

namespace modCalDue {

namespace {

constexpr int kResetClockText = 5970;

}  // namespace

bool IsValidCalDate(platform::OleDate calDate) {
    return calDate > 0 && platform::splitDate(calDate).year >= 2000;
}

bool IsResetClockDate(platform::OleDate calDate) {
    const platform::OleDate resetDay = platform::makeDate(2000, 1, 1);
    return calDate >= resetDay && calDate < resetDay + 1;
}

int DaysLeft(platform::OleDate calDate, int calLimit, platform::OleDate now) {
    return platform::toIntHalfEven(calDate + calLimit - now);
}

Due CalDue(platform::OleDate calDate, int calLimit, int limitDays, platform::OleDate now) {
    if (!IsValidCalDate(calDate)) return Due::NoDate;
    // The comparison is strict: with calLimit 180, a calibration exactly 180 days old is not yet
    // overdue.
    if (IsResetClockDate(calDate) || calDate > now || calDate + calLimit < now) return Due::Now;
    // Rounding decides the edge: with limitDays 30, 29.5 days left rounds to 30 and is not Soon,
    // while 29.4 is.
    if (DaysLeft(calDate, calLimit, now) < limitDays) return Due::Soon;
    return Due::Current;
}

int GetCalDueState(platform::OleDate calDate, int calLimit, int limitDays, platform::OleDate now) {
    switch (CalDue(calDate, calLimit, limitDays, now)) {
        case Due::Now:
            return 2;
        case Due::Soon:
            return 1;
        default:
            return 0;
    }
}

long GetCalDueColor(platform::OleDate calDate, int calLimit, bool enabled, int limitDays,
                    platform::OleDate now) {
    if (!enabled) return 0;
    switch (CalDue(calDate, calLimit, limitDays, now)) {
        case Due::Now:
            return kDueRed;
        case Due::Soon:
            return kDueOrange;
        default:
            return 0;
    }
}

QString FormatCalDate(platform::OleDate calDate) {
    if (!IsValidCalDate(calDate)) return QString();
    // A reset date passes the year 2000 test above, so it must be caught before formatting.
    if (IsResetClockDate(calDate)) return modMain::LoadResText(kResetClockText);
    return platform::formatDate(calDate, QStringLiteral("General Date"));
}

QString GetCalDueText(platform::OleDate calDate, int calLimit, platform::OleDate now) {
    // With limitDays 0, Soon cannot arise, because overdue dates return Now before the day count.
    switch (CalDue(calDate, calLimit, 0, now)) {
        case Due::NoDate:
            return QString();
        case Due::Now:
            return modMain::LoadResText(5637);
        default:
            return modMain::LoadResText(5638, QString::number(DaysLeft(calDate, calLimit, now)));
    }
}

}  // namespace modCalDue
