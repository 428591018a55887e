#pragma once
// An event log's rows as the Data View's table and the text export both read them: the database table
// of the kind, the heads of its columns after No. and Date, and its rows for one log head.

#include <QString>
#include <QStringList>

#include "platform/Database.h"

struct EventTable {
    QString table;      // one of ours, never outside input
    QStringList heads;  // the columns after No. and Date

    // 5 alarm events, 6 trouble events, 7 power events, any other kind the sensor history.
    static EventTable Of(qint32 kind);

    // The rows of the log whose head row is relNo, the latest first.
    platform::RecordSet rows(platform::Database& db, platform::SeqNumber relNo) const;
    // A column's text, empty for a null.
    static QString field(const platform::RecordSet& rs, int row, const char* column);
};
