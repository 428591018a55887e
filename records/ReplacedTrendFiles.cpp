/*
 * Brings trend files and Log_Head rows back into agreement at start. PutRightTrendFiles walks the
 * data folder once, passes the copies it found set aside to SettleReplacedTrendFiles, and returns
 * the deletions the walk collected. The settling reads the record counts of the trend rows into a
 * hash keyed by file path, then compares the file in each copy's place with that count. Depending
 * on the result the copy is removed or put back.
 */
#include "records/ReplacedTrendFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include "core/modTrendFile.h"
#include "platform/Database.h"
#include "platform/Trace.h"
#include "records/LogStore.h"
#include "records/LogType.h"
#include "records/OldTrendFileNames.h"

namespace records {

namespace {

// The records each stored trend log's row counts, by the path of its trend file.
QHash<QString, qint64> countedRecordsByPath(platform::Database& db, const QString& dataFolder) {
    // kCountedRecordColumns must stay in the select, as CountedRecords reads its columns from
    // these rows.
    static const QString kSql = QStringLiteral("SELECT Types, FolderID, Names, ") +
                                QLatin1String(kCountedRecordColumns) + QStringLiteral(" FROM Log_Head");
    const platform::RecordSet rows = db.query(kSql);
    QHash<QString, qint64> counted;
    for (int r = 0; r < rows.rowCount(); ++r) {
        const int types = int(rows.toInt(r, QStringLiteral("Types")));
        if (!IsTrendKind(types)) continue;
        const QString path = TrendFilePath(dataFolder, rows.toText(r, QStringLiteral("FolderID")),
                                           rows.toText(r, QStringLiteral("Names")), types);
        if (path.isEmpty()) continue;
        // Both this key and the later lookup go through cleanPath, so two spellings of one path
        // still meet. Where two rows give the same path, the later row's count replaces the
        // earlier one.
        counted.insert(QDir::cleanPath(path), CountedRecords(rows, r));
    }
    return counted;
}

}  // namespace

void SettleReplacedTrendFiles(const QString& dbPath, const QString& dataFolder,
                              const std::vector<platform::SetAside>& copies) {
    if (copies.empty()) return;
    platform::Database db = platform::Database::open(dbPath);
    const QHash<QString, qint64> counted = countedRecordsByPath(db, dataFolder);
    for (const platform::SetAside& copy : copies) {
        const auto row = counted.constFind(QDir::cleanPath(copy.target));
        // A replacement only ever changes what a row counts (a store again holds more records than
        // the short copy): the file in place is the committed one exactly when its length is what
        // its row counts.
        const QFileInfo placed(copy.target);
        // With a row counting 720 records, a file as long as 700 records need fails here and the
        // old copy goes back. A link or a missing file fails too.
        const bool newKept =
            row == counted.cend() || (placed.isFile() && !placed.isSymLink() &&
                                      placed.size() == modTrendFile::TrendFileLength(qint32(*row)));
        if (newKept) {
            // A failed removal or put-back is traced and the loop goes on, so one stuck file does
            // not hold up the rest.
            if (!QFile::remove(copy.copy))
                qCWarning(lcCaught) << "an old trend file set aside stays:" << copy.copy;
        } else if (const int error = platform::putBackSetAside(copy)) {
            qCWarning(lcCaught) << "an old trend file set aside not put back:" << copy.copy
                                << platform::errnoText(error);
        }
    }
}

QStringList PutRightTrendFiles(const QString& dbPath, const QString& dataFolder, const QString& asideSuffix,
                               std::function<void()> answer) {
    platform::LeftoverWalk walk;
    walk.sweep = platform::Sweep::UnderLock;
    walk.subfolders = true;
    walk.asideSuffix = asideSuffix;
    walk.answer = std::move(answer);
    platform::Leftovers left = platform::walkLeftovers(dataFolder, walk);
    // Catching here keeps the deletions already collected: they are returned even when settling
    // throws.
    try {
        SettleReplacedTrendFiles(dbPath, dataFolder, left.setAside);
    } catch (const std::exception&) {
        platform::traceCaught(QStringLiteral("start-up: settling the trend files replaced before a kill"));
    }
    return std::move(left.deletions);
}

}  // namespace records
