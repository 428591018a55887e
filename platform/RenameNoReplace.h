#pragma once
// The one rename of the program's files: a file or folder takes its new name only where nothing holds
// that name (a file, a folder, a link, a dangling link too), and it is never copied. QFile::rename
// copies when the rename fails, which writes through a link that holds the new name.

#include <QString>

namespace platform {

// 0, or the errno: EEXIST when anything holds `to`; nothing is replaced, copied or left half-done.
int renameNoReplace(const QString& from, const QString& to);

}  // namespace platform
