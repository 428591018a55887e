#pragma once
// One running copy of the program per user: the first copy holds a lock file in the user's
// runtime folder for its whole run; a second copy finds it held and stops. Without a runtime folder
// the per-user folder in the temporary folder serves, but only while it is this user's alone (0700).

#include <QString>

#include "platform/LockFile.h"

namespace platform {

class InstanceLock {
public:
    // Takes the lock at path (default: instanceLockPath()). False when another running copy
    // holds it. A lock that cannot be set up at all (no writable runtime folder) does not keep
    // the program from starting.
    bool acquire(const QString& path = QString());
    bool held() const { return m_lock.held(); }
    void release() { m_lock.release(); }

    // "<runtime folder>/zd4410.instance": $XDG_RUNTIME_DIR, else a per-user folder in the
    // temporary folder; a path set for tests takes its place.
    static QString instanceLockPath();
    static void setInstanceLockPathForTesting(const QString& path);  // empty: back to the default

private:
    LockFile m_lock;
};

}  // namespace platform
