#pragma once
// Trend files written before log names were escaped in file names carry their old name, in which
// "/", "\", "*" and control characters all became "_" (a leading "." too) and "%" stayed as it was:
// two logs could share one file that way. When the data location opens, each such file takes its
// log's present name, so the log finds its samples again. A file stays where it is when another
// stored log owns that name today or when more than one stored log could claim it: its readings
// cannot be told apart, and giving them to either log would show one instrument's readings as
// another's.

#include <QString>

namespace records {

// The file name (with ".Dat") a log's trend file had under the old naming.
QString OldTrendFileName(const QString& names);

// Renames the old-named trend files of the trend logs stored in the database to their present names;
// a file whose present name is there already is left alone. Returns how many were renamed. Throws on
// database errors.
int RenameOldTrendFiles(const QString& databasePath, const QString& dataFolder);

}  // namespace records
