#pragma once
// A folder that is an exFAT file system through FUSE for a test's scope, as a person's USB stick is:
// an image file made exFAT, on a loop device, mounted by exfat-fuse. Such a file system refuses
// renameat2's flags (EINVAL) and hard links (EPERM). Mounting takes root, /dev/fuse, a free loop device
// and the packages exfatprogs and exfat-fuse (scripts/setup); mounted() says whether it was, and
// whyNot() why not. The mount is made and kept by a child tied to the test that unmounts it and frees
// the loop device when its input ends: at the scope's end, or when the test's process dies however it
// dies, so no mount outlives its test.

#include <QDir>
#include <QString>
#include <QStringList>

#include <memory>

#include "tests/support/MountKeeper.h"

namespace testsupport {

class ExfatStick {
public:
    ExfatStick(const QString& folder, const QString& image, const QString& size = QStringLiteral("64M"))
        : m_folder(folder) {
        QDir().mkpath(folder);
        static const QString keep = QStringLiteral(
            "[ -c /dev/fuse ] || { echo 'no /dev/fuse here'; exit 1; }; "
            "command -v mkfs.exfat >/dev/null && command -v mount.exfat-fuse >/dev/null || "
            "{ echo 'mkfs.exfat or mount.exfat-fuse missing (exfatprogs, exfat-fuse)'; exit 1; }; "
            "truncate -s \"$3\" \"$2\" && mkfs.exfat \"$2\" >/dev/null 2>&1 || "
            "{ echo 'mkfs.exfat failed'; exit 1; }; "
            "dev=$(losetup -f --show \"$2\" 2>/dev/null) || { echo 'no loop device (losetup takes root)'; "
            "exit 1; "
            "}; "
            "mount.exfat-fuse \"$dev\" \"$1\" >/dev/null 2>&1 || "
            "{ losetup -d \"$dev\"; echo 'mount.exfat-fuse failed'; exit 1; }; "
            "echo mounted; cat >/dev/null; "
            "umount \"$1\" 2>/dev/null || umount -l \"$1\"; losetup -d \"$dev\"");
        m_keeper = std::make_unique<MountKeeper>(keep, QStringList{folder, image, size});
    }
    ExfatStick(const ExfatStick&) = delete;
    ExfatStick& operator=(const ExfatStick&) = delete;

    bool mounted() const { return m_keeper->mounted(); }
    const QString& whyNot() const { return m_keeper->whyNot(); }
    const QString& folder() const { return m_folder; }

private:
    QString m_folder;
    std::unique_ptr<MountKeeper> m_keeper;
};

}  // namespace testsupport
