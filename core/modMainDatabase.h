#pragma once
// The log database: its eleven tables and the routine that creates the file when it is missing.

#include <QString>

#include <functional>
#include <optional>

namespace modMain {

// Creates the database file with every table and index when no file exists at the path; an
// existing file, whatever it holds, is left as it is. The tables are built under a temporary name
// and renamed into place, so a failure never leaves a half-built file at the path. Only while the
// data location's lock is held: no other build or writer can be at work there. Returns once
// the file is visible; throws platform::DatabaseError on any failure (missing folder, unwritable
// file, a statement refused, the file not showing up in time).
void CreateLogDatabase(const QString& path);

// What a start killed while it built the database left beside it (<name>.<pid>.new and its journal):
// removed. Only while the data location's lock is held, as every build runs under it: no build of
// another program, of this computer or another, can be at work then.
void RemoveInterruptedBuilds(const QString& path);

// Why the log database at path cannot take an import's logs.
struct DatabaseUnusable {
    QString cause;      // the system's or the database engine's words, or the layout's lack
    bool busy = false;  // another program holds the database for its writing
};

// Whether the log database at path can take an import's logs: a file, a database of this layout
// (every table with every column), that reads whole and lets a write begin. A write another program
// holds is tried again while keepWaiting (called between tries, and free to yield) answers true.
std::optional<DatabaseUnusable> CheckLogDatabase(const QString& path,
                                                 const std::function<bool()>& keepWaiting);

}  // namespace modMain
