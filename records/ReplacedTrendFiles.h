#pragma once
// What a kill left of a stored log's trend file replaced inside its row's savepoint: the old file
// set aside under its own mark, the new one in its place or still beside it. The start, under the
// data location's lock, makes the file agree with the row the database kept: the new file stays where
// the row counts its records (the store committed), the old copy goes back everywhere else (the
// store undone, or killed between the two renames), byte for byte.

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

#include "platform/ReplacementFile.h"

namespace records {

// Settles each old copy against the stored rows of the database at dbPath; a copy whose place no
// stored row names goes. Throws platform::DatabaseError when the rows cannot be read (the copies stay
// for the next start).
void SettleReplacedTrendFiles(const QString& dbPath, const QString& dataFolder,
                              const std::vector<platform::SetAside>& copies);

// The start's one walk of the data folder, under the location's lock: the new files killed writes
// left go, the old copies are settled, and the files whose names end in asideSuffix (a deletion's) are
// returned for the deletion to finish. answer is called as the walk goes, to keep a window answering.
// A database that cannot be read leaves the old copies for the next start (traced).
QStringList PutRightTrendFiles(const QString& dbPath, const QString& dataFolder, const QString& asideSuffix,
                               std::function<void()> answer = {});

}  // namespace records
