/*
 * Finds the alarm trend nearest to an event and tells which texts may open one. The query narrows
 * Log_Head to the time window, and the loop then picks the closest row.
 */
#include "view/DrillDown.h"

#include <cmath>

#include "platform/Database.h"
#include "records/LogType.h"

namespace DrillDown {

platform::SeqNumber FindNearAlarmTrend(const QString& databasePath, platform::SeqNumber currentSeqNo,
                                       const QString& serialNo, platform::OleDate eventTime, int before,
                                       int after) {
    // before is added, not subtracted, so it has to be negative for the window to reach back
    // before the event.
    const platform::OleDate lower = platform::addSeconds(eventTime, before);
    const platform::OleDate upper = platform::addSeconds(eventTime, after);
    platform::Database db = platform::Database::open(databasePath);
    // Dates are stored as sortable "YYYY-MM-DD HH:MM:SS" texts, so the window is a text range.
    const platform::RecordSet rs = db.query(
        QStringLiteral("SELECT SeqNo, Dates FROM Log_Head WHERE Types = ? AND SerialNo = ? AND SeqNo <> ? "
                       "AND Dates >= ? AND Dates <= ? ORDER BY Dates"),
        {int(records::kTypeAlarmTrend), serialNo, currentSeqNo, platform::SqlDate{lower},
         platform::SqlDate{upper}});
    double best = 600;
    qint64 result = -1;
    for (int row = 0; row < rs.rowCount(); ++row) {
        // Whole seconds without a sign, so fractions do not decide between rows: 29.6 s before and
        // 30.2 s after both count as 30.
        const double distance =
            std::fabs(std::round(platform::secondsBetween(eventTime, rs.toDate(row, "Dates"))));
        // Strictly less, with the rows sorted by Dates, keeps the earlier of two equal distances
        // and turns away a distance of exactly 600.
        if (distance < best) {
            best = distance;
            result = rs.toInt(row, "SeqNo");
        }
    }
    return result;
}

bool IsDrillFlag(const QString& flag) {
    return flag == QLatin1String("WARNING") || flag == QLatin1String("ALARM") ||
           flag == QLatin1String("OVER");
}

bool IsDrillCellText(const QString& text) {
    const QString head = text.left(4);
    return head == QLatin1String("WARN") || head == QLatin1String("ALAR") || head == QLatin1String("OVER");
}

}  // namespace DrillDown
