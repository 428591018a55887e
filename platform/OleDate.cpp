/*
 * Converts between the day count, its calendar parts, Qt date-times and database text. Conversions
 * out of a day count go through splitDate and those into one through makeDate, so all share one
 * rule for dates before the epoch. splitDate casts its whole days to an integer unchecked, so a
 * value of unknown origin must pass isCalendarDate first. The pinned clock value is plain shared
 * state without a lock.
 */
#include "platform/OleDate.h"

#include <cmath>
#include <cstdio>

namespace platform {

namespace {

constexpr qint64 kSecondsPerDay = 86400;
// A function, not a global: dates may be made during other files' static initialisation.
QDate epoch() {
    return QDate::fromJulianDay(2415019);
}  // 1899-12-30
OleDate g_fixedNow = -1.0;

}  // namespace

bool isValidDate(int year, int month, int day) {
    return year >= 100 && year <= 9999 && QDate::isValid(year, month, day);
}

bool isCalendarDate(OleDate date) {
    // Far outside the calendar (and for NaN, which fails every comparison) the split's whole days would
    // not fit an integer; near it, the parts decide by isValidDate's rule.
    if (!(date > double(kFirstCalendarDay - 2) && date < double(kLastCalendarDay + 2))) return false;
    // The margin lets the rounding decide at the edge: 2958465.999999 rounds up to day 2958466,
    // year 10000, which isValidDate refuses.
    const DateParts p = splitDate(date);
    return isValidDate(p.year, p.month, p.day);
}

bool isValidTime(int hour, int minute, int second) {
    return hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 && second < 60;
}

OleDate makeDate(int year, int month, int day, int hour, int minute, int second) {
    // An invalid QDate makes daysTo return 0, so unchecked parts would quietly land on the epoch
    // day. 1899-12-29 06:00 gives days -1 and fraction 0.25, hence -1.25.
    const double days = static_cast<double>(epoch().daysTo(QDate(year, month, day)));
    const double frac = (hour * 3600.0 + minute * 60.0 + second) / kSecondsPerDay;
    // Before the epoch the fraction counts away from zero, as the original date type does.
    return days >= 0 ? days + frac : days - frac;
}

OleDate makeDate(const DateParts& p) {
    return makeDate(p.year, p.month, p.day, p.hour, p.minute, p.second);
}

DateParts splitDate(OleDate date) {
    double whole = std::trunc(date);
    double frac = std::fabs(date - whole);
    qint64 secs = std::llround(frac * kSecondsPerDay);
    // 2.999999 rounds to 86400 seconds; the carry makes it 1900-01-02 00:00:00 instead of hour 24.
    if (secs >= kSecondsPerDay) {
        secs -= kSecondsPerDay;
        whole += date >= 0 ? 1 : -1;
    }
    const QDate d = epoch().addDays(static_cast<qint64>(whole));
    DateParts p;
    p.year = d.year();
    p.month = d.month();
    p.day = d.day();
    p.hour = static_cast<int>(secs / 3600);
    p.minute = static_cast<int>(secs / 60 % 60);
    p.second = static_cast<int>(secs % 60);
    return p;
}

OleDate fromQDateTime(const QDateTime& dt) {
    const QDate d = dt.date();
    const QTime t = dt.time();
    // Milliseconds are dropped here, not rounded.
    return makeDate(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second());
}

QDateTime toQDateTime(OleDate date) {
    const DateParts p = splitDate(date);
    return QDateTime(QDate(p.year, p.month, p.day), QTime(p.hour, p.minute, p.second));
}

OleDate addSeconds(OleDate date, double seconds) {
    const DateParts p = splitDate(date);
    // UTC has no daylight saving jumps, so 3600 seconds always move the clock by one hour. Adding
    // to the double itself would go wrong before the epoch, where a larger fraction means a lower
    // number.
    const QDateTime moved =
        QDateTime(QDate(p.year, p.month, p.day), QTime(p.hour, p.minute, p.second), Qt::UTC)
            .addSecs(static_cast<qint64>(std::llround(seconds)));
    return fromQDateTime(moved);
}

double secondsBetween(OleDate from, OleDate to) {
    const DateParts a = splitDate(from);
    const DateParts b = splitDate(to);
    const QDateTime qa(QDate(a.year, a.month, a.day), QTime(a.hour, a.minute, a.second), Qt::UTC);
    const QDateTime qb(QDate(b.year, b.month, b.day), QTime(b.hour, b.minute, b.second), Qt::UTC);
    // Negative when to lies before from; both ends were already rounded to whole seconds.
    return static_cast<double>(qa.secsTo(qb));
}

QString toSqlText(OleDate date) {
    const DateParts p = splitDate(date);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", p.year, p.month, p.day, p.hour, p.minute,
                  p.second);
    return QString::fromLatin1(buf);
}

bool fromSqlText(const QString& text, OleDate* date) {
    int y, mo, d, h, mi, s;
    char tail;
    const QByteArray bytes = text.toLatin1();
    // The trailing %c catches leftover text: any character after the seconds makes the count 7, so
    // only 6 passes.
    if (std::sscanf(bytes.constData(), "%4d-%2d-%2d %2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &s, &tail) != 6)
        return false;
    // *date is written only after both checks, so a refused text leaves it untouched.
    if (!isValidDate(y, mo, d) || !isValidTime(h, mi, s)) return false;
    *date = makeDate(y, mo, d, h, mi, s);
    return true;
}

OleDate now() {
    // Zero counts as pinned.
    if (g_fixedNow >= 0) return g_fixedNow;
    return fromQDateTime(QDateTime::currentDateTime());
}

void setNowForTesting(OleDate fixed) {
    g_fixedNow = fixed;
}

}  // namespace platform
