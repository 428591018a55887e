#pragma once
// A folder that is a small file system of its own (tmpfs) for a test's scope: a disk that fills, or
// that cannot be written. Mounting takes root; mounted() says whether it was. The mount is made and
// kept by a child tied to the test that unmounts it when its input ends: at the scope's end, or when
// the test's process dies however it dies (a kill, a time-out), so no mount outlives its test.

#include <QDir>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <sys/prctl.h>

#include "tests/support/ProcessWait.h"

namespace testsupport {

class SmallDisk {
public:
    SmallDisk(const QString& folder, const QString& size) : m_folder(folder) {
        QDir().mkpath(folder);
        // The keeper outlives the test's death long enough to unmount: its input's end tells it.
        static const QString keep = QStringLiteral(
            "mount -t tmpfs -o size=\"$2\" tmpfs \"$1\" || exit 1; echo mounted; cat >/dev/null; "
            "umount \"$1\" 2>/dev/null || umount -l \"$1\"");
        startTied(m_keeper, QStringLiteral("sh"),
                  {QStringLiteral("-c"), keep, QStringLiteral("sh"), folder, size},
                  [] { ::prctl(PR_SET_PDEATHSIG, 0); });
        m_mounted = firstLineOf(m_keeper) == QLatin1String("mounted");
    }
    ~SmallDisk() {
        m_keeper.closeWriteChannel();
        if (!m_keeper.waitForFinished(kProcessWaitMs)) m_keeper.kill();
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return m_mounted; }
    // Mounts it again with other options ("size=64m", "ro"); true when it was.
    bool remount(const QString& options) const {
        return m_mounted && runTied(QStringLiteral("mount"),
                                    {QStringLiteral("-o"), QStringLiteral("remount,") + options, m_folder})
                                .ok;
    }

private:
    QString m_folder;
    QProcess m_keeper;
    bool m_mounted = false;
};

}  // namespace testsupport
