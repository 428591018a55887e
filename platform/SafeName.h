#pragma once
// Names from outside (instrument data, memory image, database, files) that become part of a
// path go through here, so no name can step out of the folder it is meant for.

#include <QString>

namespace platform {

// Writes '/', '\', '*', control characters, a leading '.' and the escape character '%' itself as '%'
// and two upper-case hex digits ("AB/1" -> "AB%2F1"); every other character passes unchanged. One
// name gives one file name and two names never give the same one, so two logs never share a file.
QString safeFileName(const QString& name);

// True when path, once resolved, lies inside folder (or is the folder itself when allowSame).
bool isInsideFolder(const QString& path, const QString& folder, bool allowSame = false);

// Joins folder and name with exactly one '/'.
QString joinPath(const QString& folder, const QString& name);

}  // namespace platform
