#include "view/DateTexts.h"

#include <cmath>

#include "platform/VbFormat.h"

namespace {

void appendTwo(QString& out, qint64 v) {
    out += QLatin1Char(char('0' + v / 10));
    out += QLatin1Char(char('0' + v % 10));
}

}  // namespace

bool DateTexts::split(platform::OleDate date, qint64& secondsOfDay) {
    // Days before 1899-12-31 count their fraction backwards: left to the general formatter.
    if (!(date >= 1.0) || date > 2958465.0) return false;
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
    if (!split(date, s)) return platform::formatDate(date, QStringLiteral("General Date"));
    if (s == 0) return m_dayText;
    QString out;
    out.reserve(20);
    out += m_dayText;
    out += QLatin1Char(' ');
    out += QString::number(s / 3600);
    out += QLatin1Char(':');
    appendTwo(out, s / 60 % 60);
    out += QLatin1Char(':');
    appendTwo(out, s % 60);
    return out;
}

QString DateTexts::full(platform::OleDate date) {
    qint64 s = 0;
    if (!split(date, s)) return platform::formatDate(date, QStringLiteral("yyyy/mm/dd hh:nn:ss"));
    QString out;
    out.reserve(20);
    out += m_dayText;
    out += QLatin1Char(' ');
    appendTwo(out, s / 3600);
    out += QLatin1Char(':');
    appendTwo(out, s / 60 % 60);
    out += QLatin1Char(':');
    appendTwo(out, s % 60);
    return out;
}
