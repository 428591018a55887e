#pragma once
// Stored logs renumbered in the test database, for the numbers beyond 32 bits: a log given another
// Log_Head.SeqNo together with the rows of its detail tables, every row of every table moved up at
// once, and a log copied under another number and serial number.

#include <QString>

#include "core/modMain.h"
#include "platform/Database.h"

namespace lognumbers {

inline constexpr qint64 k2To32 = qint64(1) << 32;
inline constexpr qint64 k2To40 = qint64(1) << 40;

// The tables whose RelNo names a Log_Head row.
inline constexpr const char* kDetailTables[] = {"Interval_Data", "Interval_Event", "Alarm_Data",
                                                "SnapShot",      "Bump",           "cHistory",
                                                "Alarm_Event",   "Trouble_Event",  "Power_Event"};

// Log `from` becomes log `to`, its detail rows with it.
inline void renumber(qint64 from, qint64 to) {
    platform::Database db = platform::Database::open(modMain::DatabasePath);
    platform::Transaction tx = db.transaction();
    db.execute(QStringLiteral("UPDATE Log_Head SET SeqNo = ? WHERE SeqNo = ?"), {to, from});
    for (const char* table : kDetailTables)
        db.execute(QStringLiteral("UPDATE %1 SET RelNo = ? WHERE RelNo = ?").arg(QLatin1String(table)),
                   {to, from});
    tx.commit();
}

// Every SeqNo and RelNo of every table, the latest calibrations' too, moved up by `by`.
inline void moveAll(qint64 by) {
    platform::Database db = platform::Database::open(modMain::DatabasePath);
    platform::Transaction tx = db.transaction();
    db.execute(QStringLiteral("UPDATE Log_Head SET SeqNo = SeqNo + ?"), {by});
    db.execute(QStringLiteral("UPDATE cLatestHist SET SeqNo = SeqNo + ?"), {by});
    for (const char* table : kDetailTables)
        db.execute(
            QStringLiteral("UPDATE %1 SET SeqNo = SeqNo + ?, RelNo = RelNo + ?").arg(QLatin1String(table)),
            {by, by});
    tx.commit();
}

// A copy of log `from` numbered `to` and holding the serial number `serial`, with copies of its detail
// rows (numbered after the table's last row).
inline void copyAs(qint64 from, qint64 to, const QString& serial) {
    platform::Database db = platform::Database::open(modMain::DatabasePath);
    platform::Transaction tx = db.transaction();
    db.execute(QStringLiteral("CREATE TEMP TABLE copied AS SELECT * FROM Log_Head WHERE SeqNo = ?"), {from});
    db.execute(QStringLiteral("UPDATE temp.copied SET SeqNo = ?, SerialNo = ?"), {to, serial});
    db.execute(QStringLiteral("INSERT INTO Log_Head SELECT * FROM temp.copied"));
    db.execute(QStringLiteral("DROP TABLE temp.copied"));
    for (const char* table : kDetailTables) {
        const QLatin1String t(table);
        const qint64 next = db.nextSeqNo(table);
        db.execute(QStringLiteral("CREATE TEMP TABLE copied AS SELECT * FROM %1 WHERE RelNo = ?").arg(t),
                   {from});
        db.execute(QStringLiteral("UPDATE temp.copied SET RelNo = ?, SeqNo = SeqNo - (SELECT MIN(SeqNo) FROM "
                                  "temp.copied) + ?"),
                   {to, next});
        db.execute(QStringLiteral("INSERT INTO %1 SELECT * FROM temp.copied").arg(t));
        db.execute(QStringLiteral("DROP TABLE temp.copied"));
    }
    tx.commit();
}

// Two logs of each of three kinds whose numbers agree in their low 32 bits: the numbers given to the
// logs of the view's test image by numberAsTwins.
namespace twins {
inline constexpr qint64 kInterval = k2To32 + 2;    // the interval trend with its events
inline constexpr qint64 kSteady = 2;               // the steady interval trend of four samples
inline constexpr qint64 kShortAlarm = k2To32 + 3;  // the alarm trend of three samples
inline constexpr qint64 kLongAlarm = 3;            // the alarm trend of 720 samples
inline constexpr qint64 kEvents = k2To32 + 5;      // the alarm events, serial number SN-VIEW
inline constexpr qint64 kOtherEvents = 5;          // their copy, serial number SN-OTHER
}  // namespace twins

// Numbers the logs so (every other log moved beyond them): the arguments are their numbers before.
inline void numberAsTwins(qint64 interval, qint64 steady, qint64 shortAlarm, qint64 longAlarm,
                          qint64 events) {
    moveAll(k2To40);
    renumber(interval + k2To40, twins::kInterval);
    renumber(steady + k2To40, twins::kSteady);
    renumber(shortAlarm + k2To40, twins::kShortAlarm);
    renumber(longAlarm + k2To40, twins::kLongAlarm);
    renumber(events + k2To40, twins::kEvents);
    copyAs(twins::kEvents, twins::kOtherEvents, QStringLiteral("SN-OTHER"));
}

}  // namespace lognumbers
