#pragma once
// A second view of a folder through FUSE for a test's scope, as a share mounted twice on one computer
// is (two sessions of a terminal server, each with its own mount): bindfs shows `source` at `folder`.
// A lock taken through one such mount is not seen through another, as with sshfs. Mounting takes
// root, /dev/fuse and the package bindfs (scripts/setup); mounted() says whether it was, and whyNot()
// why not. The mount is made and kept by a child tied to the test that unmounts it when its input
// ends: at the scope's end, or when the test's process dies however it dies.

#include <QDir>
#include <QString>
#include <QStringList>

#include <memory>

#include "tests/support/MountKeeper.h"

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
        m_keeper = std::make_unique<MountKeeper>(keep, QStringList{source, folder});
    }
    BindfsMount(const BindfsMount&) = delete;
    BindfsMount& operator=(const BindfsMount&) = delete;

    bool mounted() const { return m_keeper->mounted(); }
    const QString& whyNot() const { return m_keeper->whyNot(); }
    const QString& folder() const { return m_folder; }

private:
    QString m_folder;
    std::unique_ptr<MountKeeper> m_keeper;
};

}  // namespace testsupport
