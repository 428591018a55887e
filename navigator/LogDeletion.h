#pragma once
// Deleting stored logs: everything, the logs a tree node selects, or one log. Each deletion runs
// its statements in one transaction; trend files are first moved aside, removed only after the
// commit, and moved back when anything fails, so a failed deletion leaves the database and the
// files as they were. cLatestHist is never touched.

#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>
#include <vector>

#include "navigator/LogKinds.h"
#include "navigator/LogWhere.h"

class LogDeletionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class LogDeletion {
public:
    // The logs a deletion took, so the caller knows whether a log it holds went without reading the
    // database again.
    struct Deleted {
        bool everything = false;             // every stored log
        std::vector<LogKinds::LogRef> logs;  // otherwise these, by their head rows
        bool contains(const LogKinds::LogRef& log) const;
    };

    // dataLocation holds the database's trend-file folder "Data".
    LogDeletion(QString databasePath, QString dataLocation);

    // Every stored log with its detail rows, and the whole trend-file folder, which is made again
    // empty. SensorHistory and cLatestHist keep their rows.
    Deleted DeleteAll();
    // Every log the condition selects, its detail rows and its trend file. SensorHistory keeps
    // its rows. An empty condition deletes nothing.
    Deleted DeleteSelected(const LogWhere& where);
    // One log: its head row, the detail rows of its kind and its trend file. Names no log when no
    // head row of that kind and number was found (the detail rows are deleted all the same).
    Deleted DeleteOne(const LogKinds::LogRef& log);

    // The start's one walk of the data folder (records::PutRightTrendFiles: what killed writes left there
    // is put right), then the deletion a kill or a power cut interrupted, finished or undone as its
    // commit decided: what it moved aside (`*.Dat.deleting`, as the walk finds them, byte for byte) comes
    // back where the rows that own it remain, and goes where they are gone. Run where the data location
    // is ours alone, before any log is read or stored. Failures are traced. answer is called as the walk
    // goes; the deletion's progress is told once it has found something to finish, and only then.
    void PutRightWhatAKillLeft(std::function<void()> answer = {});
    static const QString kFileAside;

    // Moves a file or folder; false with the system's cause in errno. A test may replace it to make one
    // move fail.
    std::function<bool(const QString& from, const QString& to)> moveFile;

    // How far a deletion has come: `done` of `total` steps (a log's rows, a table emptied, a trend file
    // found, moved aside or removed; a statement over many rows weighs their share; the total follows
    // what a walk finds). Told as the deletion begins, before anything long, as it ends, and between its
    // steps at most every tellEveryMs of work (0: after every step), so a caller may yield to its window
    // there. The commit stays one transaction.
    std::function<void(qint64 done, qint64 total)> progress;
    static constexpr int kTellEveryMs = 40;
    int tellEveryMs = kTellEveryMs;

private:
    QString dataFolder() const;
    void FinishInterrupted(const QStringList& filesAside);
    void finishInterruptedAll();
    void finishInterruptedFiles(const QStringList& asides);

    QString m_databasePath;
    QString m_dataLocation;
};
