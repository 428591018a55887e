#pragma once
// The log database: its eleven tables and the routine that creates the file when it is missing.

#include <QString>

namespace modMain {

// Creates the database file with every table and index when no file exists at the path; an
// existing file, whatever it holds, is left as it is. The tables are built under a temporary name
// and renamed into place, so a failure never leaves a half-built file at the path. Returns once
// the file is visible; throws platform::DatabaseError on any failure (missing folder, unwritable
// file, a statement refused, the file not showing up in time).
void CreateLogDatabase(const QString& path);

}  // namespace modMain
