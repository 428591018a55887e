#include "navigator/LogDeletion.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <utility>
#include <vector>

#include "core/modTrendFile.h"
#include "platform/Database.h"
#include "platform/FileHandle.h"
#include "platform/RenameNoReplace.h"
#include "platform/SafeName.h"
#include "platform/Trace.h"
#include "records/LogType.h"
#include "records/OldTrendFileNames.h"
#include "records/ReplacedTrendFiles.h"

namespace {

// Every detail table tied to Log_head by RelNo (SensorHistory apart: it is not the program's).
const char* const kDetailTables[] = {"Interval_Data",  "Alarm_Data",  "cHistory",
                                     "Interval_Event", "Alarm_Event", "Trouble_Event",
                                     "Power_Event",    "Bump",        "SnapShot"};

// The detail tables of one log, by kind.
std::vector<const char*> detailTablesOf(qint32 kind) {
    switch (kind) {
        case records::kTypeInterval:
        case records::kTypeBarHole:
            return {"Interval_Data", "Interval_Event"};
        case records::kTypeAlarmTrend:
            return {"Alarm_Data"};
        case records::kTypeHistory:
            return {"cHistory"};
        case records::kTypeAlarmEvents:
            return {"Alarm_Event"};
        case records::kTypeTroubleEvents:
            return {"Trouble_Event"};
        case records::kTypePowerEvents:
            return {"Power_Event"};
        case records::kTypeSensorHistory:
            return {"SensorHistory"};
        case records::kTypeBump:
            return {"Bump"};
        case records::kTypeSnapShot:
            return {"SnapShot"};
    }
    return {};
}

const QString kAside = QStringLiteral(".deleting");

// Tells a deletion's progress: at its start and end and between steps at most every `ms` of work. The
// clock is read every few steps only, as one step may be one row.
class Pace {
public:
    Pace(const std::function<void(qint64, qint64)>& tell, int ms) : m_tell(tell), m_ms(ms) {
        m_clock.start();
    }

    void add(qint64 steps) { m_total += steps; }
    // What is left is exactly `steps` more: a walk has counted what an estimate stood for.
    void remaining(qint64 steps) { m_total = m_done + steps; }
    // A step of `weight` units of work; a step heavier than one (a statement over many rows) reads
    // the clock at once.
    void step(qint64 weight = 1) {
        m_done += weight;
        if (weight == 1)
            idle();
        else
            tellWhenDue();
    }
    // A step on the file system (a file or folder moved or removed): on a busy disk one may take tens
    // of milliseconds, so the clock is read after each.
    void fileStep() {
        ++m_done;
        tellWhenDue();
    }
    // An entry a walk found (read from the disk as well): a step while an estimate stands for it,
    // otherwise a moment to answer.
    void found() {
        if (m_total > m_done) ++m_done;
        tellWhenDue();
    }
    // A moment inside a long statement: told when due, the count unchanged.
    void answer() {
        if (m_clock.elapsed() >= std::max(m_ms, 1)) tell();
    }
    void tell() {
        if (m_tell) m_tell(m_done, std::max(m_total, m_done));
        m_clock.restart();
    }
    // The end, whatever the steps counted at the start came to.
    void finish() {
        m_total = m_done = std::max<qint64>({m_total, m_done, 1});
        tell();
    }

private:
    void idle() {
        if (m_ms > 0 && ++m_unchecked < kCheckEvery) return;
        tellWhenDue();
    }
    void tellWhenDue() {
        m_unchecked = 0;
        if (m_clock.elapsed() >= m_ms) tell();
    }

    static constexpr int kCheckEvery = 16;
    const std::function<void(qint64, qint64)>& m_tell;
    const int m_ms;
    QElapsedTimer m_clock;
    qint64 m_done = 0, m_total = 0;
    int m_unchecked = 0;
};

// What a folder holds, to remove it without following symbolic links: a link goes as the link, never
// its target. Files and links first, then the folders, each after what it held.
// A walk of a large folder is long: each entry found is a step of the pace, and once walked, what is
// left is their removal.
struct FolderEntries {
    QStringList files, folders;
    explicit FolderEntries(const QString& top, Pace* pace = nullptr) {
        QDirIterator it(top, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            const QFileInfo entry = it.fileInfo();
            (entry.isDir() && !entry.isSymLink() ? folders : files) << entry.filePath();
            if (pace) pace->found();
        }
        std::reverse(folders.begin(), folders.end());  // found before what they hold
        folders << top;
        if (pace) pace->remaining(count());
    }
    qint64 count() const { return files.size() + folders.size(); }
    // True when everything went.
    bool remove(Pace* pace) const {
        bool ok = true;
        for (const QString& f : files) {
            ok = QFile::remove(f) && ok;
            if (pace) pace->fileStep();
        }
        for (const QString& d : folders) {
            ok = QDir().rmdir(d) && ok;
            if (pace) pace->fileStep();
        }
        return ok;
    }
};

// Removes a file, a link or a folder with what it holds, a step each. True when everything went.
bool removeTree(const QString& path, Pace* pace = nullptr) {
    const QFileInfo top(path);
    if (top.isSymLink() || !top.isDir()) {
        const bool ok = QFile::remove(path);
        if (pace) pace->fileStep();
        return ok;
    }
    return FolderEntries(path, pace).remove(pace);
}

// Files and folders moved aside before the commit: put back when the deletion fails, removed
// once it has been committed.
class Staging {
public:
    Staging(const std::function<bool(const QString&, const QString&)>& move, Pace& pace)
        : m_move(move), m_pace(pace) {}
    ~Staging() { restore(); }

    void stage(const QString& path) {
        const QString aside = path + kAside;
        if (QFileInfo::exists(aside) || QFileInfo(aside).isSymLink())
            removeTree(aside);  // left by an earlier run
        errno = 0;
        if (!m_move(path, aside)) {
            const int error = errno;  // the system's cause, where the move gave one
            throw LogDeletionError(
                QStringLiteral("%1 cannot be removed%2")
                    .arg(QDir::toNativeSeparators(path),
                         error ? QStringLiteral(": ") + platform::errnoText(error) : QString())
                    .toStdString());
        }
        m_moved.emplace_back(path, aside);
        m_pace.fileStep();
    }
    // After the commit: the moved files go for good.
    void finish() {
        for (const auto& [_, aside] : m_moved)
            if (!removeTree(aside, &m_pace)) qCWarning(lcCaught) << "a deleted file stays aside:" << aside;
        m_moved.clear();
    }

private:
    void restore() {
        for (auto it = m_moved.rbegin(); it != m_moved.rend(); ++it)
            if (!m_move(it->second, it->first))
                qCWarning(lcCaught) << "a file of a failed deletion not moved back:" << it->second;
        m_moved.clear();
    }

    std::function<bool(const QString&, const QString&)> m_move;
    Pace& m_pace;
    std::vector<std::pair<QString, QString>> m_moved;
};

template <typename Work>
auto guarded(Work&& work) {
    try {
        return work();
    } catch (const LogDeletionError&) {
        throw;
    } catch (const std::exception& e) {
        throw LogDeletionError(e.what());
    }
}

// The trend files of head row r (SeqNo, Types, Dates, FolderID, Names) that are there and are that log's: its
// own, and its old-named one when only it may hold its readings. Another log's old-named file keeps the
// readings it may hold. Found before any file moves, as a moved file would change whose the others are.
QStringList trendFilesOf(const records::TrendLogsByStart& started, const QString& dataFolder,
                         const platform::RecordSet& heads, int r) {
    const platform::SeqNumber seqNo = heads.toInt(r, QStringLiteral("SeqNo"));
    const records::TrendLogName log{
        heads.toDate(r, QStringLiteral("Dates")), heads.toText(r, QStringLiteral("FolderID")),
        heads.toText(r, QStringLiteral("Names")), int(heads.toInt(r, QStringLiteral("Types")))};
    QStringList files;
    const QString path = records::OwnTrendFile(started, dataFolder, seqNo, log);
    if (!path.isEmpty() && QFileInfo::exists(path)) files << path;
    const QString old = records::OldTrendFileToDelete(started, dataFolder, seqNo, log);
    if (!old.isEmpty()) files << old;
    return files;
}

// Empties a table a batch of rows at a time, inside the caller's transaction. A DELETE without a
// condition is the engine's one step over the whole table (where it deletes securely, a rewrite of
// every page) that no progress handler interrupts: on a disk the window would not answer for most
// of a second. A batch runs with the handler, and each is a step of the pace.
void emptyTable(platform::Database& db, const char* table, Pace& pace) {
    constexpr qint64 kBatchRows = 1000;
    const QString name = QLatin1String(table);
    platform::Statement batch =
        db.prepare(QStringLiteral("DELETE FROM %1 WHERE rowid IN (SELECT rowid FROM %1 LIMIT ?)").arg(name));
    for (;;) {
        const qint64 before = db.totalChanges();
        batch.execute({kBatchRows});
        const qint64 deleted = db.totalChanges() - before;
        if (deleted == 0) return;
        pace.step(deleted);
    }
}

}  // namespace

LogDeletion::LogDeletion(QString databasePath, QString dataLocation)
    : moveFile([](const QString& from, const QString& to) {
          errno = platform::renameNoReplace(from, to);
          return errno == 0;
      }),
      m_databasePath(std::move(databasePath)),
      m_dataLocation(std::move(dataLocation)) {}

bool LogDeletion::Deleted::contains(const LogKinds::LogRef& log) const {
    return everything || std::find(logs.begin(), logs.end(), log) != logs.end();
}

QString LogDeletion::dataFolder() const {
    return platform::joinPath(m_dataLocation, QStringLiteral("Data"));
}

LogDeletion::Deleted LogDeletion::DeleteAll() {
    Pace pace(progress, tellEveryMs);
    pace.tell();  // at once: the window answers before anything long
    return guarded([&] {
        // The trend-file folder must be a real folder directly below the data location.
        const QString location = QDir::cleanPath(m_dataLocation);
        if (m_dataLocation.trimmed().isEmpty() || location == QStringLiteral("/") || QDir(location).isRoot())
            throw LogDeletionError("the data location is not set");
        const QString folder = dataFolder();
        const QFileInfo info(folder);
        if (info.isSymLink()) throw LogDeletionError("the trend-file folder is a link");
        if (info.exists() && !info.isDir()) throw LogDeletionError("the trend-file folder is not a folder");

        platform::Database db = platform::Database::open(m_databasePath);
        db.setProgressHandler([&pace] { pace.answer(); });
        // Each row deleted is a step; the folder is moved aside, then after the commit walked and
        // removed: about a file per log, counted exactly once walked.
        std::vector<std::pair<const char*, qint64>> tables{{"Log_head", 0}};
        for (const char* table : kDetailTables) tables.emplace_back(table, 0);
        for (auto& [table, rows] : tables) {
            rows = db.query(QStringLiteral("SELECT COUNT(*) AS n FROM %1").arg(QLatin1String(table)))
                       .toInt(0, QStringLiteral("n"));
            pace.add(rows);
        }
        const qint64 logs = tables.front().second;
        if (info.exists()) pace.add(1 + 2 * (logs + 1));
        pace.tell();
        Staging staging(moveFile, pace);
        platform::Transaction tx = db.transaction();
        for (const auto& t : tables) emptyTable(db, t.first, pace);
        if (info.exists()) staging.stage(folder);
        tx.commit();
        staging.finish();
        QDir().mkpath(folder);
        pace.finish();
        return Deleted{true, {}};
    });
}

LogDeletion::Deleted LogDeletion::DeleteSelected(const LogWhere& where) {
    if (where.isEmpty()) return {};
    return guarded([&] {
        Pace pace(progress, tellEveryMs);
        pace.tell();  // at once: the window answers before the condition is read
        platform::Database db = platform::Database::open(m_databasePath);
        db.setProgressHandler([&pace] { pace.answer(); });
        Staging staging(moveFile, pace);
        platform::Transaction tx = db.transaction();
        // The condition is read once; the rows and files go by the logs it chose, each through an index,
        // so a deletion costs what it deletes, whatever else is stored.
        const platform::RecordSet heads =
            db.query(QStringLiteral("SELECT SeqNo, Types, Dates, FolderID, Names FROM Log_head WHERE %1")
                         .arg(where.sql),
                     where.params);
        Deleted deleted;
        std::vector<int> trendRows;
        std::vector<platform::OleDate> starts;
        for (int r = 0; r < heads.rowCount(); ++r) {
            const qint32 kind = qint32(heads.toInt(r, QStringLiteral("Types")));
            deleted.logs.push_back({kind, heads.toInt(r, QStringLiteral("SeqNo"))});
            if (!records::IsTrendKind(kind)) continue;
            trendRows.push_back(r);
            starts.push_back(heads.toDate(r, QStringLiteral("Dates")));
        }
        // Each trend log's start is read and its files found, each file is moved aside and then
        // removed (a file a trend log, counted again once they are found), and each log's rows go.
        const qint64 trendLogs = qint64(trendRows.size());
        pace.add(4 * trendLogs + heads.rowCount());
        pace.tell();
        const records::TrendLogsByStart started =
            records::TrendLogsByStart::Read(db, starts, [&pace] { pace.step(); });
        QStringList files;
        for (const int r : trendRows) {
            files << trendFilesOf(started, dataFolder(), heads, r);
            pace.fileStep();
        }
        files.removeDuplicates();
        pace.add(2 * (files.size() - trendLogs));
        for (const QString& file : files) staging.stage(file);
        std::vector<platform::Statement> rowsOf;
        for (const char* table : kDetailTables)
            rowsOf.push_back(
                db.prepare(QStringLiteral("DELETE FROM %1 WHERE RelNo=?").arg(QLatin1String(table))));
        rowsOf.push_back(db.prepare(QStringLiteral("DELETE FROM Log_head WHERE SeqNo=?")));
        for (const LogKinds::LogRef& log : deleted.logs) {
            for (platform::Statement& statement : rowsOf) statement.execute({log.seqNo});
            pace.step();
        }
        tx.commit();
        staging.finish();
        pace.finish();
        return deleted;
    });
}

LogDeletion::Deleted LogDeletion::DeleteOne(const LogKinds::LogRef& log) {
    return guarded([&] {
        Pace pace(progress, tellEveryMs);
        pace.tell();
        platform::Database db = platform::Database::open(m_databasePath);
        db.setProgressHandler([&pace] { pace.answer(); });
        Staging staging(moveFile, pace);
        platform::Transaction tx = db.transaction();
        const platform::SqlParams key{log.kind, log.seqNo};
        const platform::RecordSet head = db.query(
            QStringLiteral(
                "SELECT SeqNo, Types, Dates, FolderID, Names FROM Log_head WHERE Types=? AND SeqNo=?"),
            key);
        QStringList files;
        if (records::IsTrendKind(log.kind) && head.rowCount() > 0)
            files =
                trendFilesOf(records::TrendLogsByStart::Read(db, {head.toDate(0, QStringLiteral("Dates"))}),
                             dataFolder(), head, 0);
        pace.add(2 * files.size() + 1);
        pace.tell();
        for (const QString& file : files) staging.stage(file);
        db.execute(QStringLiteral("DELETE FROM Log_head WHERE Types=? AND SeqNo=?"), key);
        for (const char* table : detailTablesOf(log.kind)) {
            // Only databases made elsewhere hold SensorHistory; without it there is nothing to delete.
            if (log.kind == records::kTypeSensorHistory && !db.tableExists(QLatin1String(table))) continue;
            db.execute(QStringLiteral("DELETE FROM %1 WHERE RelNo=?").arg(QLatin1String(table)), {log.seqNo});
        }
        pace.step();
        tx.commit();
        staging.finish();
        pace.finish();
        return head.rowCount() > 0 ? Deleted{false, {log}} : Deleted{};
    });
}

const QString LogDeletion::kFileAside = QStringLiteral(".Dat") + kAside;

void LogDeletion::PutRightWhatAKillLeft(std::function<void()> answer) {
    FinishInterrupted(
        records::PutRightTrendFiles(m_databasePath, dataFolder(), kFileAside, std::move(answer)));
}

void LogDeletion::FinishInterrupted(const QStringList& filesAside) {
    try {
        finishInterruptedAll();
        finishInterruptedFiles(filesAside);
    } catch (const std::exception&) {
        platform::traceCaught(QStringLiteral("start-up: finishing an interrupted deletion"));
    }
}

// "All stored data" deletes every head row with the folder moved aside: rows left mean it was not
// committed. The start has made an empty folder in its place meanwhile.
void LogDeletion::finishInterruptedAll() {
    const QString folder = dataFolder();
    const QString aside = folder + kAside;
    const QFileInfo info(aside);
    if (info.isSymLink() || !info.isDir()) return;
    // Told from here on, so a start says what holds it; the walk and the removal are its steps.
    Pace pace(progress, tellEveryMs);
    pace.tell();
    platform::Database db = platform::Database::open(m_databasePath);
    const bool rowsLeft = db.query(QStringLiteral("SELECT 1 FROM Log_head LIMIT 1")).rowCount() > 0;
    if (!rowsLeft) {
        if (!removeTree(aside, &pace)) qCWarning(lcCaught) << "a deleted folder stays aside:" << aside;
        pace.finish();
        return;
    }
    const QDir made(folder);
    if (made.exists() &&
        !made.isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        qCWarning(lcCaught) << "a folder of an undone deletion not moved back, as another took its place:"
                            << aside;
        pace.finish();
        return;
    }
    if ((made.exists() && !QDir().rmdir(folder)) || !moveFile(aside, folder))
        qCWarning(lcCaught) << "a folder of an undone deletion not moved back:" << aside;
    pace.finish();
}

// One log or a selection moves each trend file to <file>.deleting: a file that a stored log still
// names (its present or old name) comes back, any other goes.
void LogDeletion::finishInterruptedFiles(const QStringList& asides) {
    const QString folder = dataFolder();
    if (!QFileInfo(folder).isDir() || asides.isEmpty()) return;

    Pace pace(progress, tellEveryMs);
    pace.add(asides.size());  // each file put back or removed
    pace.tell();
    platform::Database db = platform::Database::open(m_databasePath);
    const platform::RecordSet heads = db.query(QStringLiteral("SELECT Types, FolderID, Names FROM Log_head"));
    QSet<QString> owned;
    for (int r = 0; r < heads.rowCount(); ++r) {
        if (!records::IsTrendKind(qint32(heads.toInt(r, QStringLiteral("Types"))))) continue;
        const QString folderId = heads.toText(r, QStringLiteral("FolderID"));
        const QString names = heads.toText(r, QStringLiteral("Names"));
        const int types = int(heads.toInt(r, QStringLiteral("Types")));
        owned.insert(QDir::cleanPath(records::TrendFilePath(folder, folderId, names, types)));
        owned.insert(QDir::cleanPath(records::OldTrendFilePath(folder, folderId, names, types)));
    }
    for (const QString& aside : asides) {
        const QString path = aside.chopped(kAside.size());
        if (!owned.contains(QDir::cleanPath(path))) {
            if (!QFile::remove(aside)) qCWarning(lcCaught) << "a deleted file stays aside:" << aside;
        } else if (QFileInfo::exists(path) || !moveFile(aside, path)) {
            qCWarning(lcCaught) << "a file of an undone deletion not moved back:" << aside;
        }
        pace.fileStep();
    }
    pace.finish();
}
