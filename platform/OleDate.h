#pragma once
// The in-memory date-time of the system: days since 1899-12-30 as a double, the time of
// day as the fraction (OLE Automation date). Dates are naive: no time zone, no daylight saving.

#include <QDateTime>
#include <QString>

namespace platform {

using OleDate = double;

// 1900-01-01 00:00:00: what the memory-image readers give a missing or invalid date.
inline constexpr OleDate kBadDate = 2.0;

// Whole-second date-time parts; the form every conversion goes through.
struct DateParts {
    int year = 1899, month = 12, day = 30, hour = 0, minute = 0, second = 0;
    friend bool operator==(const DateParts&, const DateParts&) = default;
};

// The calendar the program stores and reads back: 0100-01-01 to 9999-12-31, the years isValidDate
// takes. Its first and last day as days from 1899-12-30:
inline constexpr qint64 kFirstCalendarDay = -657434;
inline constexpr qint64 kLastCalendarDay = 2958465;

bool isValidDate(int year, int month, int day);
// True for a date of that calendar to the nearest second. Not a number, infinities, 1e300, a day
// before 0100-01-01 or after 9999-12-31 are no dates but damage; only calendar dates may be split.
bool isCalendarDate(OleDate date);
bool isValidTime(int hour, int minute, int second);

// DateSerial + TimeSerial for valid parts; the caller checks validity first.
OleDate makeDate(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
OleDate makeDate(const DateParts& parts);

// Splits a date into parts, rounding to the nearest second as the original engine did.
DateParts splitDate(OleDate date);

OleDate fromQDateTime(const QDateTime& dt);
QDateTime toQDateTime(OleDate date);

// Whole days and seconds-of-day arithmetic helpers.
OleDate addSeconds(OleDate date, double seconds);
double secondsBetween(OleDate from, OleDate to);

// Text form of the database: "YYYY-MM-DD HH:MM:SS" (sorts and compares as dates do).
QString toSqlText(OleDate date);
// Reads the database form back; false on anything else.
bool fromSqlText(const QString& text, OleDate* date);

// The clock seam: "now" for the clock and due-date logic; tests may pin it.
OleDate now();
void setNowForTesting(OleDate fixed);  // a negative value returns to the real clock

}  // namespace platform
