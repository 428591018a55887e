#pragma once
// Deleting stored logs: everything, the logs a tree node selects, or one log. Each deletion runs
// its statements in one transaction; trend files are first moved aside, removed only after the
// commit, and moved back when anything fails, so a failed deletion leaves the database and the
// files as they were. cLatestHist is never touched.

#include <QString>

#include <functional>
#include <stdexcept>

#include "navigator/LogKinds.h"
#include "navigator/LogWhere.h"

class LogDeletionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class LogDeletion {
public:
    // dataLocation holds the database's trend-file folder "Data".
    LogDeletion(QString databasePath, QString dataLocation);

    // Every stored log with its detail rows, and the whole trend-file folder, which is made again
    // empty. SensorHistory and cLatestHist keep their rows.
    void DeleteAll();
    // Every log the condition selects, its detail rows and its trend file. SensorHistory keeps
    // its rows. Returns the number of logs deleted; an empty condition deletes nothing.
    int DeleteSelected(const LogWhere& where);
    // One log: its head row, the detail rows of its kind and its trend file. False when no head
    // row of that kind and number was found (the detail rows are deleted all the same).
    bool DeleteOne(const LogKinds::LogRef& log);

    // Moves a file or folder; a test may replace it to make one move fail.
    std::function<bool(const QString& from, const QString& to)> moveFile;

private:
    QString dataFolder() const;

    QString m_databasePath;
    QString m_dataLocation;
};
