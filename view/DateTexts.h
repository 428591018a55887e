#pragma once
// Date texts of the tables and exports made fast for long logs: the day's part is formatted once per
// day and the time of day by hand, giving the same texts as platform::formatDate.

#include <QString>

#include "platform/OleDate.h"

class DateTexts {
public:
    // "General Date": yyyy/mm/dd h:nn:ss, the time left out at midnight.
    QString general(platform::OleDate date);
    // The export form yyyy/mm/dd hh:nn:ss.
    QString full(platform::OleDate date);

private:
    bool split(platform::OleDate date, qint64& secondsOfDay);

    qint64 m_day = -1;
    QString m_dayText;
};
