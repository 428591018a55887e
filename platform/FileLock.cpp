/*
 * Takes locks without waiting, through fcntl or flock, and tells by device, inode and file system
 * type how far such a lock can be relied on.
 */
#include "platform/FileLock.h"

#include <cerrno>

#include <sys/file.h>
#include <sys/stat.h>
#include <sys/vfs.h>

namespace platform {

int lockOpenFile(int fd, LockKind kind) {
    if (fd < 0) return EBADF;
#ifdef F_OFD_SETLK
    struct flock lock {};
    lock.l_type = kind == LockKind::Exclusive ? F_WRLCK : F_RDLCK;
    // l_start and l_len stay 0 from the initializer; a length of 0 reaches to the end of the file,
    // however far it grows.
    lock.l_whence = SEEK_SET;
    if (::fcntl(fd, F_OFD_SETLK, &lock) == 0) return 0;
    // Only EINVAL, a kernel without these locks, goes on to flock. A lock held by another must
    // return here, since flock might not see it and grant a second one.
    if (errno != EINVAL) return errno;
#endif
    return ::flock(fd, (kind == LockKind::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0 ? 0 : errno;
}

int lockOpenFolder(int fd) {
    if (fd < 0) return EBADF;
    return ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : errno;
}

bool lockIsBusy(int error) {
    return error == EAGAIN || error == EACCES || error == EWOULDBLOCK;
}

bool isNamedBy(int fd, const char* path, int folderFd) {
    struct stat own {};
    struct stat named {};
    // Inode numbers are unique only within one device, so both must match.
    return fd >= 0 && ::fstat(fd, &own) == 0 && ::fstatat(folderFd, path, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           own.st_dev == named.st_dev && own.st_ino == named.st_ino;
}

bool locksMayStopAtThisComputer(int fd) {
    struct statfs fs {};
    // When the file system cannot be told, the cautious answer is given.
    if (::fstatfs(fd, &fs) != 0) return true;
    switch (static_cast<unsigned long>(fs.f_type)) {
        case 0x6969:      // NFS
        case 0x517B:      // SMB
        case 0xFF534D42:  // CIFS
        case 0xFE534D42:  // SMB2
        case 0x65735546:  // FUSE: sshfs and bindfs among others
        case 0x01021997:  // 9P
        case 0x00C36400:  // Ceph
        case 0x5346414F:  // AFS
        case 0x73757245:  // Coda
            return true;
        default:
            return false;
    }
}

}  // namespace platform
