/*
 * Maps an event kind to its table and column heads, and reads that table's rows for one log.
 */
#include "view/EventTable.h"

#include "records/LogType.h"

EventTable EventTable::Of(qint32 kind) {
    switch (kind) {
        case records::kTypeAlarmEvents:
            return {QStringLiteral("Alarm_Event"), {QStringLiteral("Gas"), QStringLiteral("Event")}};
        case records::kTypeTroubleEvents:
            return {QStringLiteral("Trouble_Event"), {QStringLiteral("Gas/Body"), QStringLiteral("Event")}};
        case records::kTypePowerEvents:
            return {QStringLiteral("Power_Event"), {QStringLiteral("Power")}};
        // The heads only name the columns: eventText in ExportText.cpp fills the cells by kind in
        // this same order, so a head added or moved here needs the same change there.
        default:
            return {QStringLiteral("SensorHistory"),
                    {QStringLiteral("SensorNO"), QStringLiteral("Gas"), QStringLiteral("FullScale")}};
    }
}

// SQL cannot bind a table name as a parameter, so arg puts it into the statement; table should
// therefore come from Of.
platform::RecordSet EventTable::rows(platform::Database& db, platform::SeqNumber relNo) const {
    // The relation number is bound; the table name is ours.
    return db.query(QStringLiteral("SELECT * FROM %1 WHERE RelNo = ? ORDER BY Dates DESC").arg(table),
                    {relNo});
}

QString EventTable::field(const platform::RecordSet& rs, int row, const char* column) {
    return rs.isNull(row, QString::fromLatin1(column)) ? QString()
                                                       : rs.toText(row, QString::fromLatin1(column));
}
