/*
 * Looks for two causes of a failed open: one function opens the device briefly to see whether it
 * answers busy, the other compares its owner, group and mode bits with this process's ids. Both
 * answer false or empty when the path cannot be examined or is no character device.
 */
#include "platform/SerialDeviceAccess.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

bool inGroup(gid_t group) {
    // getgroups() need not list the effective group, so that one is compared separately.
    if (::getegid() == group) return true;
    const int count = ::getgroups(0, nullptr);
    if (count <= 0) return false;
    std::vector<gid_t> groups(static_cast<size_t>(count));
    const int got = ::getgroups(count, groups.data());
    return got > 0 && std::find(groups.begin(), groups.begin() + got, group) != groups.begin() + got;
}

QString groupName(gid_t group) {
    struct group entry {};
    struct group* found = nullptr;
    char buffer[4096];
    if (::getgrgid_r(group, &entry, buffer, sizeof buffer, &found) == 0 && found)
        return QString::fromLocal8Bit(found->gr_name);
    return QString::number(group);
}

}  // namespace

bool serialDeviceBusy(const QString& devicePath) {
    const QByteArray native = QFile::encodeName(devicePath);
    struct stat st {};
    if (::stat(native.constData(), &st) != 0 || !S_ISCHR(st.st_mode)) return false;
    // O_NONBLOCK keeps the open from waiting for a carrier, O_NOCTTY keeps the device from
    // becoming the controlling terminal.
    const int fd = ::open(native.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) ::close(fd);
    // errno is still the one from open(): close() ran only if that succeeded.
    return fd < 0 && errno == EBUSY;
}

QString serialGroupToJoin(const QString& devicePath) {
    struct stat st {};
    if (::geteuid() == 0 || ::stat(QFile::encodeName(devicePath).constData(), &st) != 0 ||
        !S_ISCHR(st.st_mode))
        return QString();
    constexpr mode_t kGroupUse = S_IRGRP | S_IWGRP, kOwnerUse = S_IRUSR | S_IWUSR,
                     kAllUse = S_IROTH | S_IWOTH;
    const bool groupMay = (st.st_mode & kGroupUse) == kGroupUse;
    const bool mayAlready = (st.st_mode & kAllUse) == kAllUse ||
                            (st.st_uid == ::geteuid() && (st.st_mode & kOwnerUse) == kOwnerUse);
    // With mode 0660 and another owner, the group is named unless this process is in it; with 0666
    // the answer is empty.
    if (!groupMay || mayAlready || inGroup(st.st_gid)) return QString();
    return groupName(st.st_gid);
}

}  // namespace platform
