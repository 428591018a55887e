/*
 * Works out, for a stored trend log, the path its trend file has today and the one it had before,
 * and decides from those two and from what is on the disk whose readings a file may hold. filesOf
 * makes the pair of paths, and the lookups, deletion helpers and renaming pass all build on it.
 * Claims are worked out from head rows read in advance by TrendLogsByStart; the overloads taking a
 * database read the rows of a single start and hand over to the ones taking logs. The answers hold
 * only for the moment of asking, as the disk is looked at anew each time.
 */
#include "records/OldTrendFileNames.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStringList>

#include <cerrno>

#include "core/modMain.h"
#include "core/modTrendFile.h"
#include "platform/Database.h"
#include "platform/FileHandle.h"
#include "platform/RenameNoReplace.h"
#include "platform/Trace.h"
#include "records/LogType.h"

namespace records {

namespace {

// An old-named file that could not take its present name: ~1 the file, ~2 its present name, ~3 the cause.
constexpr int kNotRenamedText = 5952;

// Ends inside its WHERE clause so that callers can append further AND conditions; the three kinds
// are bound first, ahead of whatever an appended condition binds.
constexpr const char* kTrendHeads =
    "SELECT SeqNo, FolderID, Names, Types FROM Log_Head WHERE Types IN (?,?,?)";

platform::SqlParams trendKinds() {
    return {kTypeInterval, kTypeAlarmTrend, kTypeBarHole};
}

// Both paths are empty when the log has no present path, so callers test present before they use
// old.
struct Files {
    QString present;  // the path the log's file has today
    QString old;      // the path it had under the old naming

    // The old-named file may hold the log's readings: the naming changed its name, and no file has
    // taken the present name since.
    bool oldMayHoldReadings() const { return old != present && !QFileInfo::exists(present); }
};

// Looks at the disk for a bar-hole measurement, so its old path can differ between two calls when
// files are renamed or deleted in between.
Files filesOf(const QString& dataFolder, const QString& folderId, const QString& names, int types) {
    Files f;
    f.present = TrendFilePath(dataFolder, folderId, names, types);
    if (f.present.isEmpty()) return f;
    // The old naming changed the file name alone, so the old file is looked for in the present
    // file's folder.
    const QString oldNamed = QFileInfo(f.present).dir().filePath(OldTrendFileName(names));
    if (types != kTypeBarHole) {
        f.old = oldNamed;
        return f;
    }
    // A bar-hole measurement had its "iv" file, and before that that file's old-named one.
    f.old = modTrendFile::TrendFilePath(dataFolder, folderId, names);
    // The "iv" file wins when both exist; the still older name is taken only when the "iv" file is
    // missing and the older one is really there. With neither on the disk, old stays the "iv"
    // path.
    if (oldNamed != f.old && !QFileInfo::exists(f.old) && QFileInfo::exists(oldNamed)) f.old = oldNamed;
    return f;
}

Files filesOf(const QString& dataFolder, const platform::RecordSet& rs, int row) {
    return filesOf(dataFolder, rs.toText(row, QStringLiteral("FolderID")),
                   rs.toText(row, QStringLiteral("Names")), int(rs.toInt(row, QStringLiteral("Types"))));
}

}  // namespace

// A bar-hole log named "iv123" gets the file of "bh123". One whose name lacks the "iv" start keeps
// its name unchanged.
QString TrendFilePath(const QString& dataFolder, const QString& folderId, const QString& names, int types) {
    static const QString kShared = QStringLiteral("iv");
    const bool barHole = types == kTypeBarHole && names.startsWith(kShared);
    return modTrendFile::TrendFilePath(dataFolder, folderId,
                                       barHole ? QStringLiteral("bh") + names.mid(kShared.size()) : names);
}

QString OldTrendFileName(const QString& names) {
    QString out = modTrendFile::StarToUnderscore(names) + QStringLiteral(".Dat");
    for (QChar& c : out) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = QLatin1Char('_');
    }
    // Tested after the suffix is added, so a name with nothing before ".Dat" becomes "_Dat" rather
    // than a file name starting with a dot.
    if (out.startsWith(QLatin1Char('.'))) out[0] = QLatin1Char('_');
    return out;
}

QString OldTrendFilePath(const QString& dataFolder, const QString& folderId, const QString& names,
                         int types) {
    return filesOf(dataFolder, folderId, names, types).old;
}

// The result answers only for the starts given here: Claims finds nothing for any other start,
// which looks the same as a file nobody claims.
TrendLogsByStart TrendLogsByStart::Read(platform::Database& db, const std::vector<platform::OleDate>& starts,
                                        const std::function<void()>& eachStart) {
    TrendLogsByStart logs;
    if (starts.empty()) return logs;
    platform::Statement started =
        db.prepare(QString::fromLatin1(kTrendHeads) + QStringLiteral(" AND Dates=?"));
    platform::SqlParams params = trendKinds();
    // A slot for the date, filled anew for each start, so one prepared statement serves them all.
    params.emplace_back(nullptr);
    for (const platform::OleDate dates : starts) {
        if (eachStart) eachStart();
        // A start given twice is queried once, though eachStart has already been called for it, so
        // progress counts the dates given.
        if (logs.m_byStart.count(dates)) continue;
        params.back() = platform::SqlDate{dates};
        const platform::RecordSet rs = started.query(params);
        // Makes the entry even when no row came back, so a repeated start without logs is not
        // queried again.
        std::vector<Log>& at = logs.m_byStart[dates];
        for (int r = 0; r < rs.rowCount(); ++r)
            at.push_back({rs.toInt(r, QStringLiteral("SeqNo")), rs.toText(r, QStringLiteral("FolderID")),
                          rs.toText(r, QStringLiteral("Names")), int(rs.toInt(r, QStringLiteral("Types")))});
    }
    return logs;
}

std::vector<TrendFileClaim> TrendLogsByStart::Claims(const QString& dataFolder, platform::OleDate dates,
                                                     const QString& path) const {
    const auto started = m_byStart.find(dates);
    if (path.isEmpty() || started == m_byStart.end()) return {};
    std::vector<TrendFileClaim> claims;
    for (const Log& log : started->second) {
        const Files f = filesOf(dataFolder, log.folderId, log.names, log.types);
        // A log whose present path is this one claims it by that, never by its old name; the flag
        // therefore marks only logs whose readings may still lie under the old name.
        const bool byOldName = f.present != path && f.old == path && f.oldMayHoldReadings();
        if (f.present == path || byOldName) claims.push_back({log.seqNo, log.names, byOldName});
    }
    return claims;
}

namespace {

TrendLogsByStart startedAt(platform::Database& db, platform::OleDate dates) {
    return TrendLogsByStart::Read(db, {dates});
}

}  // namespace

std::vector<TrendFileClaim> TrendFileClaims(platform::Database& db, const QString& dataFolder,
                                            platform::OleDate dates, const QString& path) {
    if (path.isEmpty()) return {};
    return startedAt(db, dates).Claims(dataFolder, dates, path);
}

QString OwnTrendFile(const TrendLogsByStart& logs, const QString& dataFolder, platform::SeqNumber seqNo,
                     const TrendLogName& log) {
    const QString path = TrendFilePath(dataFolder, log.folderId, log.names, log.types);
    // A missing file holds nobody's readings, so its path is returned without asking for claims. A
    // path returned here is no promise that the file exists.
    if (path.isEmpty() || !QFileInfo::exists(path)) return path;
    for (const TrendFileClaim& claim : logs.Claims(dataFolder, log.dates, path)) {
        // Only another log's claim by old name withholds the file; a second log with the same
        // present path does not.
        if (claim.seqNo == seqNo || !claim.byOldName) continue;
        qCWarning(lcCaught).noquote() << "trend file" << path << "not taken as the file of log" << log.names
                                      << "- it is the old-named file of log" << claim.names;
        return QString();
    }
    return path;
}

QString OwnTrendFile(platform::Database& db, const QString& dataFolder, platform::SeqNumber seqNo,
                     const TrendLogName& log) {
    const QString path = TrendFilePath(dataFolder, log.folderId, log.names, log.types);
    // The same test as in the other overload, made first to spare the query when there is no file
    // to dispute.
    if (path.isEmpty() || !QFileInfo::exists(path)) return path;
    return OwnTrendFile(startedAt(db, log.dates), dataFolder, seqNo, log);
}

QString OldTrendFileToDelete(const TrendLogsByStart& logs, const QString& dataFolder,
                             platform::SeqNumber seqNo, const TrendLogName& log) {
    const Files f = filesOf(dataFolder, log.folderId, log.names, log.types);
    if (f.present.isEmpty() || !f.oldMayHoldReadings() || !QFileInfo::exists(f.old)) return QString();
    for (const TrendFileClaim& claim : logs.Claims(dataFolder, log.dates, f.old))
        if (claim.seqNo != seqNo && claim.byOldName) return QString();
    return f.old;
}

QString OldTrendFileToDelete(platform::Database& db, const QString& dataFolder, platform::SeqNumber seqNo,
                             const TrendLogName& log) {
    // These disk tests are repeated in the other overload; here they avoid a query for the many
    // logs without an old file.
    const Files f = filesOf(dataFolder, log.folderId, log.names, log.types);
    if (f.present.isEmpty() || !f.oldMayHoldReadings() || !QFileInfo::exists(f.old)) return QString();
    return OldTrendFileToDelete(startedAt(db, log.dates), dataFolder, seqNo, log);
}

int RenameOldTrendFiles(const QString& databasePath, const QString& dataFolder, QStringList* notRenamed) {
    if (databasePath.isEmpty() || dataFolder.isEmpty()) return 0;
    platform::Database db = platform::Database::open(databasePath);

    // Only names holding a character the naming changed, and bar-hole measurements, can have an
    // old-named file.
    const QString changed = QStringLiteral("*[%*/\\") + QChar(0x01) + QLatin1Char('-') + QChar(0x1F) +
                            QChar(0x7F) + QStringLiteral("]*");
    // Values in the order of the placeholders: the three kinds, the two GLOB patterns, then the
    // bar-hole kind. Inside the brackets "*" stands for itself, and the second pattern finds names
    // with a leading dot.
    platform::SqlParams params = trendKinds();
    params.emplace_back(changed);
    params.emplace_back(QStringLiteral(".*"));
    params.emplace_back(kTypeBarHole);
    const platform::RecordSet candidates = db.query(
        QString::fromLatin1(kTrendHeads) + QStringLiteral(" AND (Names GLOB ? OR Names GLOB ? OR Types=?)"),
        params);
    std::vector<Files> pending;
    for (int r = 0; r < candidates.rowCount(); ++r) {
        const Files f = filesOf(dataFolder, candidates, r);
        if (!f.present.isEmpty() && f.oldMayHoldReadings() && QFileInfo::exists(f.old)) pending.push_back(f);
    }
    if (pending.empty()) return 0;

    // Who could claim an old-named file: the logs it names today, and every log it was the old name of.
    const platform::RecordSet all = db.query(QString::fromLatin1(kTrendHeads), trendKinds());
    // Built in full before the first rename, so the outcome does not depend on the order of the
    // loop below. A log counts as claimant of its old path even when its present file exists,
    // which is stricter than Claims. Logs "A/1" and "A*1" in one folder both had "A_1.Dat": two
    // claimants, so it stays.
    QHash<QString, QStringList> claimants;
    for (int r = 0; r < all.rowCount(); ++r) {
        const Files f = filesOf(dataFolder, all, r);
        const QString names = all.toText(r, QStringLiteral("Names"));
        claimants[f.present] << names;
        // Skipped when both paths are equal, or a log would count twice and seem to dispute its
        // own file.
        if (f.old != f.present) claimants[f.old] << names;
    }
    int renamed = 0;
    // Several pending logs can share one old file; this keeps it to one trace line.
    QSet<QString> reported;
    for (const Files& f : pending) {
        const QStringList owners = claimants.value(f.old);  // the pending log among them
        if (owners.size() != 1) {
            if (!reported.contains(f.old))
                qCWarning(lcCaught).noquote() << "old-named trend file" << f.old
                                              << "left as it is: it may hold the readings of any of the logs"
                                              << owners.join(QStringLiteral(", "));
            reported.insert(f.old);
        } else if (const int error = platform::renameNoReplace(f.old, f.present)) {
            // Whatever holds the present name (a link, a dangling one too) stays, and nothing is copied.
            qCWarning(lcCaught).noquote() << "old-named trend file" << f.old << "not renamed to" << f.present
                                          << "-" << platform::errnoText(error);
            // The present name looked free when the log became pending, so EEXIST means a dangling
            // link, which QFileInfo::exists reports as missing, or a file made since. That is
            // traced but not told to the caller; other causes are. Either way the loop goes on to
            // the next file.
            if (notRenamed && error != EEXIST)
                *notRenamed << modMain::LoadResText(kNotRenamedText, QDir::toNativeSeparators(f.old),
                                                    QDir::toNativeSeparators(f.present),
                                                    platform::errnoText(error));
        } else {
            ++renamed;
        }
    }
    return renamed;
}

}  // namespace records
