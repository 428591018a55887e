/*
 * Builds date texts by splitting a date into a whole day and the second within it. Both public
 * methods go through split, which reformats m_dayText only when the day changes, and then add the
 * time digits themselves. Dates that split refuses go to modMain::DateText instead.
 */
#include "view/DateTexts.h"

#include <cmath>

#include "core/modMain.h"
#include "platform/VbFormat.h"

namespace {

// v must lie in 0 to 99, as each digit is added to '0' as a single character: 7 gives 07.
void appendTwo(QString& out, qint64 v) {
    out += QLatin1Char(char('0' + v / 10));
    out += QLatin1Char(char('0' + v % 10));
}

// The day's text, a blank and h:nn:ss (hh:nn:ss with twoDigitHours).
QString dayAndTime(const QString& day, qint64 secondsOfDay, bool twoDigitHours) {
    QString out;
    out.reserve(20);
    out += day;
    out += QLatin1Char(' ');
    if (twoDigitHours)
        appendTwo(out, secondsOfDay / 3600);
    else
        out += QString::number(secondsOfDay / 3600);
    out += QLatin1Char(':');
    appendTwo(out, secondsOfDay / 60 % 60);
    out += QLatin1Char(':');
    appendTwo(out, secondsOfDay % 60);
    return out;
}

}  // namespace

// The test is written as !(date >= 1.0) so that a NaN is refused too.
bool DateTexts::split(platform::OleDate date, qint64& secondsOfDay) {
    // Days before 1899-12-31 count their fraction backwards: left to the general formatter.
    if (!(date >= 1.0) || date > 2958465.0) return false;
    // Rounding before the division lets a late fraction carry into the next day: 23:59:59.6
    // becomes midnight of the following day, not 23:59:60. A date of 2.75 gives 237600 s, so day 2
    // and 64800 s, which is 18:00:00.
    const qint64 seconds = std::llround(date * 86400.0);
    const qint64 day = seconds / 86400;
    secondsOfDay = seconds % 86400;
    if (day != m_day) {
        m_day = day;
        m_dayText = platform::formatDate(double(day), QStringLiteral("yyyy/mm/dd"));
    }
    return true;
}

QString DateTexts::general(platform::OleDate date) {
    qint64 s = 0;
    if (date == platform::kBadDate || !split(date, s))
        return modMain::DateText(date, QStringLiteral("General Date"));
    if (s == 0) return m_dayText;
    return dayAndTime(m_dayText, s, false);
}

QString DateTexts::full(platform::OleDate date) {
    qint64 s = 0;
    if (date == platform::kBadDate || !split(date, s))
        return modMain::DateText(date, QStringLiteral("yyyy/mm/dd hh:nn:ss"));
    return dayAndTime(m_dayText, s, true);
}
