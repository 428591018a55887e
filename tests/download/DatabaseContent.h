#pragma once
// What a database holds, table by table, to compare two downloads of the same instrument.

#include <QDate>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <map>
#include <string>

#include "platform/Database.h"

// Every table's rows as texts, sorted, without the columns that number rows or stamp the import.
inline std::map<QString, QStringList> databaseContent(const QString& path) {
    std::map<QString, QStringList> out;
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    platform::Database db = platform::Database::open(path);
    const platform::RecordSet tables =
        db.query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"));
    for (int t = 0; t < tables.rowCount(); ++t) {
        const QString table = tables.toText(t, QStringLiteral("name"));
        const platform::RecordSet rows = db.query(QStringLiteral("SELECT * FROM \"%1\"").arg(table));
        QStringList texts;
        for (int r = 0; r < rows.rowCount(); ++r) {
            QStringList fields;
            for (const QString& c : rows.columns()) {
                if (c == QLatin1String("SeqNo") || c == QLatin1String("RelNo") ||
                    c == QLatin1String("WriteDates"))
                    continue;
                // The head rows of event logs carry the time of their first import.
                const QString v = rows.toText(r, c);
                fields << c + QLatin1Char('=') + (v.startsWith(today) ? QStringLiteral("today") : v);
            }
            texts << fields.join(QLatin1Char('|'));
        }
        texts.sort();
        out[table.toLower()] = texts;  // table names compare without regard to case
    }
    return out;
}

// The content without the rows that match the pattern.
inline std::map<QString, QStringList> without(const std::map<QString, QStringList>& content,
                                              const QRegularExpression& rows) {
    std::map<QString, QStringList> out;
    for (const auto& [table, texts] : content) {
        QStringList kept;
        for (const QString& t : texts)
            if (!rows.match(t).hasMatch()) kept << t;
        out[table] = kept;
    }
    return out;
}

// The first differences between two database contents, readable.
inline std::string difference(const std::map<QString, QStringList>& a,
                              const std::map<QString, QStringList>& b) {
    std::string out;
    for (const auto& [table, rows] : a) {
        const QStringList other = b.count(table) ? b.at(table) : QStringList();
        if (rows == other) continue;
        out += table.toStdString() + ": " + std::to_string(rows.size()) + " vs " +
               std::to_string(other.size()) + "\n";
        for (int i = 0; i < std::max(rows.size(), other.size()); ++i)
            if (rows.value(i) != other.value(i)) {
                out += "  " + rows.value(i).toStdString() + "\n  " + other.value(i).toStdString() + "\n";
                break;
            }
    }
    return out;
}
