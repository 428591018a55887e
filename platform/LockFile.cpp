#include "platform/LockFile.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/FileHandle.h"

namespace platform {

namespace {

constexpr int kTakeAttempts = 5;

// Open-file-description locks belong to the open file, not the process, and work over NFS;
// flock is the fallback where the kernel has no such locks.
bool tryLock(int fd, int* err) {
#ifdef F_OFD_SETLK
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 0;
    if (::fcntl(fd, F_OFD_SETLK, &fl) == 0) return true;
    if (errno != EINVAL) {
        *err = errno;
        return false;
    }
#endif
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    *err = errno;
    return false;
}

bool isBusy(int err) {
    return err == EAGAIN || err == EACCES || err == EWOULDBLOCK;
}

// The path still names the very file behind fd (nobody deleted or replaced it meanwhile).
bool sameFile(int fd, const QByteArray& path) {
    struct stat a {
    }, b{};
    if (::fstat(fd, &a) != 0 || ::stat(path.constData(), &b) != 0) return false;
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Why the open file is not one the lock may write, or nullptr.
const char* notOwnFile(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return "the lock file cannot be examined";
    if (!S_ISREG(st.st_mode)) return "the lock file is not a plain file";
    if (st.st_nlink != 1) return "the lock file has another name (a hard link): not written";
    return nullptr;
}

}  // namespace

LockFile::~LockFile() {
    release();
}

LockFile::Result LockFile::take(const QString& path, const QByteArray& content) {
    release();
    m_error.clear();
    const QByteArray native = QFile::encodeName(path);
    for (int attempt = 0; attempt < kTakeAttempts; ++attempt) {
        // Never through a link: the lock's content is written, and would land in the link's target.
        const int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0) {
            m_error = errnoText(errno);
            return Result::Failed;
        }
        int err = 0;
        if (!tryLock(fd, &err)) {
            ::close(fd);
            m_error = errnoText(err);
            return isBusy(err) ? Result::HeldByOther : Result::Failed;
        }
        // The holder before us may have deleted the file between our open and our lock.
        if (!sameFile(fd, native)) {
            ::close(fd);
            continue;
        }
        // The lines go only into a file of the lock's own: another name of the same file (a hard
        // link) would have them written into someone else's file, and a device or pipe is no file.
        if (const char* why = notOwnFile(fd)) {
            ::close(fd);
            m_error = QString::fromLatin1(why);
            return Result::Failed;
        }
        if (::ftruncate(fd, 0) != 0 ||
            ::pwrite(fd, content.constData(), size_t(content.size()), 0) != content.size()) {
            m_error = errnoText(errno);
            ::close(fd);
            return Result::Failed;
        }
        m_fd = fd;
        m_path = path;
        return Result::Taken;
    }
    m_error = QStringLiteral("the lock file kept changing");
    return Result::Failed;
}

bool LockFile::removeAndRelease() {
    if (m_fd < 0) return false;
    const QByteArray native = QFile::encodeName(m_path);
    const bool removed = sameFile(m_fd, native) && ::unlink(native.constData()) == 0;
    release();
    return removed;
}

void LockFile::release() {
    if (m_fd >= 0) ::close(m_fd);  // closing the description drops its lock
    m_fd = -1;
}

QStringList LockFile::readLines(const QString& path, int count) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QStringList lines;
    while (lines.size() < count && !f.atEnd()) {
        QByteArray line = f.readLine(4096);
        while (line.endsWith('\n') || line.endsWith('\r')) line.chop(1);
        lines << QString::fromLocal8Bit(line);
    }
    while (lines.size() < count) lines << QString();
    return lines;
}

}  // namespace platform
