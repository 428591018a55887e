#include "platform/RenameNoReplace.h"

#include <QFile>

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Where the file system cannot rename without replacing (some network ones): a file gets its second
// name only where none is, then loses its first; a folder, which cannot be linked, is renamed once
// nothing holds the name (the data location's lock keeps other writers of the program out).
int renameByLink(const QByteArray& from, const QByteArray& to) {
    struct stat st {};
    if (::lstat(from.constData(), &st) != 0) return errno;
    if (S_ISDIR(st.st_mode)) {
        if (::lstat(to.constData(), &st) == 0) return EEXIST;
        return ::rename(from.constData(), to.constData()) == 0 ? 0 : errno;
    }
    if (::link(from.constData(), to.constData()) != 0) return errno;
    if (::unlink(from.constData()) == 0) return 0;
    const int error = errno;
    ::unlink(to.constData());
    return error;
}

}  // namespace

int renameNoReplace(const QString& from, const QString& to) {
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (source.isEmpty() || target.isEmpty()) return ENOENT;
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    return renameByLink(source, target);
}

}  // namespace platform
