#include "core/modCalDue.h"

#include "core/modMain.h"
#include "platform/VbFormat.h"

namespace modCalDue {

bool IsValidCalDate(platform::OleDate calDate) {
    return calDate > 0 && platform::splitDate(calDate).year >= 2000;
}

int DaysLeft(platform::OleDate calDate, int calLimit, platform::OleDate now) {
    return platform::toIntHalfEven(calDate + calLimit - now);
}

int GetCalDueState(platform::OleDate calDate, int calLimit, int limitDays, platform::OleDate now) {
    if (calDate + calLimit < now) return 2;
    if (DaysLeft(calDate, calLimit, now) < limitDays) return 1;
    return 0;
}

long GetCalDueColor(platform::OleDate calDate, int calLimit, bool enabled, int limitDays,
                    platform::OleDate now) {
    if (!enabled || !IsValidCalDate(calDate)) return 0;
    if (calDate + calLimit < now || calDate > now) return kDueRed;
    if (DaysLeft(calDate, calLimit, now) < limitDays) return kDueOrange;
    return 0;
}

QString FormatCalDate(platform::OleDate calDate) {
    if (!IsValidCalDate(calDate)) return QString();
    return platform::formatDate(calDate, QStringLiteral("General Date"));
}

QString GetCalDueText(platform::OleDate calDate, int calLimit, platform::OleDate now) {
    if (!IsValidCalDate(calDate)) return QString();
    if (calDate + calLimit < now || calDate > now) return modMain::LoadResText(5637);
    return modMain::LoadResText(5638, QString::number(DaysLeft(calDate, calLimit, now)));
}

}  // namespace modCalDue
