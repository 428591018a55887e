#include "records/OldTrendFileNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <vector>

#include "core/modTrendFile.h"
#include "platform/Database.h"
#include "records/LogStore.h"

namespace records {

namespace {

constexpr const char* kTrendHeads = "SELECT FolderID, Names FROM Log_Head WHERE Types IN (?,?,?)";

platform::SqlParams trendKinds() {
    return {kTypeInterval, kTypeAlarmTrend, kTypeBarHole};
}

struct Files {
    QString present;  // the path the log's file has today
    QString old;      // the path it had under the old naming
};

Files filesOf(const QString& dataFolder, const platform::RecordSet& rs, int row) {
    const QString names = rs.toText(row, QStringLiteral("Names"));
    Files f;
    f.present = modTrendFile::TrendFilePath(dataFolder, rs.toText(row, QStringLiteral("FolderID")), names);
    if (!f.present.isEmpty()) f.old = QFileInfo(f.present).dir().filePath(OldTrendFileName(names));
    return f;
}

}  // namespace

QString OldTrendFileName(const QString& names) {
    QString out = modTrendFile::StarToUnderscore(names) + QStringLiteral(".Dat");
    for (QChar& c : out) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = QLatin1Char('_');
    }
    if (out.startsWith(QLatin1Char('.'))) out[0] = QLatin1Char('_');
    return out;
}

int RenameOldTrendFiles(const QString& databasePath, const QString& dataFolder) {
    if (databasePath.isEmpty() || dataFolder.isEmpty()) return 0;
    platform::Database db = platform::Database::open(databasePath);

    // Only names holding a character the naming changed can have an old-named file.
    const QString changed = QStringLiteral("*[%*/\\") + QChar(0x01) + QLatin1Char('-') + QChar(0x1F) +
                            QChar(0x7F) + QStringLiteral("]*");
    platform::SqlParams params = trendKinds();
    params.emplace_back(changed);
    params.emplace_back(QStringLiteral(".*"));
    const platform::RecordSet candidates = db.query(
        QString::fromLatin1(kTrendHeads) + QStringLiteral(" AND (Names GLOB ? OR Names GLOB ?)"), params);
    std::vector<Files> pending;
    for (int r = 0; r < candidates.rowCount(); ++r) {
        const Files f = filesOf(dataFolder, candidates, r);
        if (f.present.isEmpty() || f.old == f.present) continue;
        if (!QFileInfo::exists(f.present) && QFileInfo::exists(f.old)) pending.push_back(f);
    }
    if (pending.empty()) return 0;

    // Who could claim an old-named file: the log it names today, and every log it was the old name of.
    const platform::RecordSet all = db.query(QString::fromLatin1(kTrendHeads), trendKinds());
    QSet<QString> presentPaths;
    QHash<QString, int> oldClaims;
    for (int r = 0; r < all.rowCount(); ++r) {
        const Files f = filesOf(dataFolder, all, r);
        presentPaths.insert(f.present);
        if (f.old != f.present) ++oldClaims[f.old];
    }
    int renamed = 0;
    for (const Files& f : pending) {
        if (presentPaths.contains(f.old) || oldClaims.value(f.old) != 1) continue;
        if (QFile::rename(f.old, f.present)) ++renamed;
    }
    return renamed;
}

}  // namespace records
