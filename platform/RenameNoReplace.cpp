#include "platform/RenameNoReplace.h"

#include <QFile>

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// The file system does not know the flag (EINVAL from FUSE and NFS, ENOSYS or EOPNOTSUPP elsewhere).
bool flagUnknown(int error) {
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
}

// Under the lock no other writer of the program can take the name between the look and the rename.
int renameIntoFreeName(const char* from, const char* to) {
    struct stat st {};
    if (::lstat(to, &st) == 0) return EEXIST;
    if (errno != ENOENT) return errno;
    return ::rename(from, to) == 0 ? 0 : errno;
}

}  // namespace

int renameNoReplace(const char* from, const char* to) {
    if (!from || !to || !*from || !*to) return ENOENT;
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 0;
    const int error = errno;
    return flagUnknown(error) ? renameIntoFreeName(from, to) : error;
}

int renameNoReplace(const QString& from, const QString& to) {
    return renameNoReplace(QFile::encodeName(from).constData(), QFile::encodeName(to).constData());
}

}  // namespace platform
