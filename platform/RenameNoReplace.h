#pragma once
// The one rename of the program's files: a file or folder takes its new name only where nothing holds
// that name (a file, a folder, a link, a dangling link too), and it is never copied. QFile::rename
// copies when the rename fails, which writes through a link that holds the new name.
//
// Where the file system cannot rename without replacing (FAT and exFAT through FUSE, NFS answer the
// flag with EINVAL) the name is looked at and the file renamed plainly: the data location's lock (and
// the program's instance lock for its own folder) keeps every other writer of the program out, so a
// name found free stays free. Hard links are never asked for: those file systems refuse them.

#include <QString>

namespace platform {

// 0, or the errno: EEXIST when anything holds `to`; nothing is replaced, copied or left half-done.
int renameNoReplace(const QString& from, const QString& to);
// The same for paths in the system's bytes.
int renameNoReplace(const char* from, const char* to);

}  // namespace platform
