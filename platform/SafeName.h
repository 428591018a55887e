#pragma once
// Names from outside (instrument data, memory image, database, files) that become part of a
// path go through here, so no name can step out of the folder it is meant for.

#include <QString>

namespace platform {

// Maps '/', '\', '*', control characters and a leading '.' to '_'; ordinary names pass unchanged.
QString safeFileName(const QString& name);

// True when path, once resolved, lies inside folder (or is the folder itself when allowSame).
bool isInsideFolder(const QString& path, const QString& folder, bool allowSame = false);

// Joins folder and name with exactly one '/'.
QString joinPath(const QString& folder, const QString& name);

}  // namespace platform
