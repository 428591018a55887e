#pragma once
// Bounded waits for the file system to show a change, yielding to the event loop meanwhile.

#include <QString>

namespace platform {

inline constexpr int kFileWaitMs = 3000;

// Returns true once the file exists (or no longer exists); false when the time is up.
bool waitForFileExists(const QString& path, int timeoutMs = kFileWaitMs);
bool waitForFileGone(const QString& path, int timeoutMs = kFileWaitMs);

}  // namespace platform
