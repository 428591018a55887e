#pragma once
// A small file system mounted on a folder for a test (a disk with little room, or one that cannot be
// written). A helper process started through startTied holds the mount: it unmounts when this goes
// and when the test's process ends however it ends (a kill, a time-out), as its input closes then.
// Mounting takes root: mounted() tells whether it could be made here.

#include <QDir>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <sys/prctl.h>

#include "tests/support/ProcessWait.h"

namespace testsupport {

class TiedMount {
public:
    // A tmpfs with these options ("size=24k") on folder, which is made where missing.
    TiedMount(const QString& folder, const QString& options) : m_folder(folder) {
        QDir().mkpath(folder);
        static const QString kHold = QStringLiteral(
            "mount -t tmpfs -o \"$1\" tmpfs \"$2\" || exit 1; echo mounted; cat >/dev/null; "
            "umount \"$2\" 2>/dev/null || umount -l \"$2\"");
        // The helper outlives a killed test just long enough to unmount: its input closes with the test.
        startTied(m_holder, QStringLiteral("sh"),
                  {QStringLiteral("-c"), kHold, QStringLiteral("sh"), options, folder},
                  [] { ::prctl(PR_SET_PDEATHSIG, 0); });
        m_mounted = firstLineOf(m_holder) == QLatin1String("mounted");
    }
    ~TiedMount() {
        m_holder.closeWriteChannel();
        m_holder.waitForFinished(kProcessWaitMs);
    }
    TiedMount(const TiedMount&) = delete;
    TiedMount& operator=(const TiedMount&) = delete;

    bool mounted() const { return m_mounted; }
    // The mount's options changed in place ("size=64m", "ro"): true when the system took them.
    bool remount(const QString& options) const {
        QProcess p;
        startTied(p, QStringLiteral("mount"),
                  {QStringLiteral("-o"), QStringLiteral("remount,") + options, m_folder});
        return p.waitForFinished(kProcessWaitMs) && p.exitStatus() == QProcess::NormalExit &&
               p.exitCode() == 0;
    }

private:
    QString m_folder;
    QProcess m_holder;
    bool m_mounted = false;
};

}  // namespace testsupport
