#pragma once
// A mount kept for a test's scope by a tied child: the child's script mounts, prints "mounted" (or why
// not) as its first line, then waits for its input to end and unmounts. The input ends at the scope's
// end, or when the test's process dies however it dies, so no mount outlives its test.

#include <QProcess>
#include <QString>
#include <QStringList>

#include <sys/prctl.h>

#include "tests/support/ProcessWait.h"

namespace testsupport {

class MountKeeper {
public:
    // script: an sh script whose positional parameters are args.
    MountKeeper(const QString& script, const QStringList& args) {
        // The keeper outlives the test's death long enough to unmount: its input's end tells it.
        startTied(m_keeper, QStringLiteral("sh"), QStringList{QStringLiteral("-c"), script, QStringLiteral("sh")} + args,
                  [] { ::prctl(PR_SET_PDEATHSIG, 0); });
        const QString first = firstLineOf(m_keeper);
        m_mounted = first == QLatin1String("mounted");
        if (!m_mounted)
            m_whyNot = first.isEmpty() ? QStringLiteral("the mount's keeper said nothing") : first;
    }
    ~MountKeeper() {
        m_keeper.closeWriteChannel();
        if (!m_keeper.waitForFinished(kProcessWaitMs)) m_keeper.kill();
    }
    MountKeeper(const MountKeeper&) = delete;
    MountKeeper& operator=(const MountKeeper&) = delete;

    bool mounted() const { return m_mounted; }
    const QString& whyNot() const { return m_whyNot; }

private:
    QString m_whyNot;
    QProcess m_keeper;
    bool m_mounted = false;
};

}  // namespace testsupport
