#pragma once
// A second view of a folder through FUSE for a test's scope, as a share mounted twice on one computer
// is (two sessions of a terminal server, each with its own mount): bindfs shows `source` at `folder`.
// A lock taken through one such mount is not seen through another, as with sshfs. Mounting takes
// root, /dev/fuse and the package bindfs (scripts/setup); mounted() says whether it was, and whyNot()
// why not. The mount is made and kept by a child tied to the test that unmounts it when its input
// ends: at the scope's end, or when the test's process dies however it dies.

#include <QDir>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <sys/prctl.h>

#include "tests/support/ProcessWait.h"

namespace testsupport {

class BindfsMount {
public:
    BindfsMount(const QString& source, const QString& folder) : m_folder(folder) {
        QDir().mkpath(folder);
        // Other accounts reach it too (allow_other), as they reach a share the system mounted.
        static const QString keep = QStringLiteral(
            "[ -c /dev/fuse ] || { echo 'no /dev/fuse here'; exit 1; }; "
            "command -v bindfs >/dev/null || { echo 'bindfs missing (bindfs)'; exit 1; }; "
            "bindfs -o allow_other \"$1\" \"$2\" >/dev/null 2>&1 || { echo 'bindfs failed'; exit 1; }; "
            "echo mounted; cat >/dev/null; "
            "fusermount -u \"$2\" 2>/dev/null || umount \"$2\" 2>/dev/null || umount -l \"$2\"");
        startTied(m_keeper, QStringLiteral("sh"),
                  {QStringLiteral("-c"), keep, QStringLiteral("sh"), source, folder},
                  [] { ::prctl(PR_SET_PDEATHSIG, 0); });
        const QString first = firstLineOf(m_keeper);
        m_mounted = first == QLatin1String("mounted");
        if (!m_mounted)
            m_whyNot = first.isEmpty() ? QStringLiteral("the mount's keeper said nothing") : first;
    }
    ~BindfsMount() {
        m_keeper.closeWriteChannel();
        if (!m_keeper.waitForFinished(kProcessWaitMs)) m_keeper.kill();
    }
    BindfsMount(const BindfsMount&) = delete;
    BindfsMount& operator=(const BindfsMount&) = delete;

    bool mounted() const { return m_mounted; }
    const QString& whyNot() const { return m_whyNot; }
    const QString& folder() const { return m_folder; }

private:
    QString m_folder;
    QString m_whyNot;
    QProcess m_keeper;
    bool m_mounted = false;
};

}  // namespace testsupport
