#include "platform/LockFile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <chrono>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/FileHandle.h"

namespace platform {

namespace {

constexpr int kTakeAttempts = 5;
constexpr int kFolderWaitMs = 2000;

// Open-file-description locks belong to the open file, not the process, and work over NFS;
// flock is the fallback where the kernel has no such locks. A write lock on a file open for
// writing, a read lock on one open only for reading (to learn that nobody holds it).
bool tryLock(int fd, short type, int* err) {
#ifdef F_OFD_SETLK
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 0;
    if (::fcntl(fd, F_OFD_SETLK, &fl) == 0) return true;
    if (errno != EINVAL) {
        *err = errno;
        return false;
    }
#endif
    if (::flock(fd, (type == F_WRLCK ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0) return true;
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
    if (::fstat(fd, &a) != 0 || ::lstat(path.constData(), &b) != 0) return false;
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

// One take at a time in the lock's folder: a copy replacing another account's leftover must not
// remove the file a copy beside it has just made and locked. Where the folder cannot be locked
// (a network share without flock on folders) the take goes on without it.
class FolderTakeLock {
public:
    explicit FolderTakeLock(const QString& lockPath) {
        m_fd = ::open(QFile::encodeName(QFileInfo(lockPath).absolutePath()).constData(),
                      O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (m_fd < 0) return;
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kFolderWaitMs);
        while (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() > until) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    ~FolderTakeLock() {
        if (m_fd >= 0) ::close(m_fd);  // drops the flock
    }
    FolderTakeLock(const FolderTakeLock&) = delete;
    FolderTakeLock& operator=(const FolderTakeLock&) = delete;

private:
    int m_fd = -1;
};

}  // namespace

LockFile::~LockFile() {
    release();
}

LockFile::Result LockFile::take(const QString& path, const QByteArray& content) {
    release();
    m_error.clear();
    const QByteArray native = QFile::encodeName(path);
    const FolderTakeLock oneTakeAtATime(path);
    for (int attempt = 0; attempt < kTakeAttempts; ++attempt) {
        // Never through a link: the lock's content is written, and would land in the link's target.
        // Nothing but a plain file is opened at all (a pipe would wait, a device answer).
        struct stat st {};
        const bool there = ::lstat(native.constData(), &st) == 0;
        if (there && !S_ISREG(st.st_mode)) {
            m_error = QString::fromLatin1(S_ISLNK(st.st_mode) ? "the lock file is a link: not written through"
                                                              : "the lock file is not a plain file");
            return Result::Refused;
        }
        // 0666: the umask and the folder's group give the sharing the person chose.
        const int fd =
            ::open(native.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
        if (fd < 0) {
            const int err = errno;
            if (err == ELOOP) {
                m_error = QStringLiteral("the lock file is a link: not written through");
                return Result::Refused;
            }
            if ((err == EACCES || err == EPERM) && there) {
                // Another account's file: held by a program, or left by one and made anew here.
                if (const std::optional<Result> r = removeUnwritableLeftover(native)) return *r;
                continue;
            }
            m_error = errnoText(err);
            return Result::Failed;
        }
        // The lines go only into a file of the lock's own: another name of the same file (a hard
        // link) would have them written into someone else's file, and a device or pipe is no file.
        if (const char* why = notOwnFile(fd)) {
            ::close(fd);
            m_error = QString::fromLatin1(why);
            return Result::Refused;
        }
        int err = 0;
        if (!tryLock(fd, F_WRLCK, &err)) {
            ::close(fd);
            m_error = errnoText(err);
            return isBusy(err) ? Result::HeldByOther : Result::Failed;
        }
        // The holder before us may have deleted the file between our open and our lock.
        if (!sameFile(fd, native)) {
            ::close(fd);
            continue;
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

// A lock file this account cannot open for writing. Read, it tells whether a program holds it:
// then that program holds the location. Held by none, it is a leftover and is removed, so that
// the next round makes the lock anew (no result: look again). A file that cannot even be read
// tells nothing of its holder: the location is not taken beside someone who may hold it.
std::optional<LockFile::Result> LockFile::removeUnwritableLeftover(const QByteArray& native) {
    const int fd = ::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        m_error = errnoText(errno);
        return Result::Refused;
    }
    const auto done = [&](std::optional<Result> r, const QString& why) {
        ::close(fd);
        m_error = why;
        return r;
    };
    if (const char* why = notOwnFile(fd)) return done(Result::Refused, QString::fromLatin1(why));
    int err = 0;
    if (!tryLock(fd, F_RDLCK, &err))
        return done(isBusy(err) ? Result::HeldByOther : Result::Refused, errnoText(err));
    if (!sameFile(fd, native)) return done(std::nullopt, QString());  // already replaced
    if (::unlink(native.constData()) != 0) return done(Result::Refused, errnoText(errno));
    return done(std::nullopt, QString());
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
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return {};
    struct stat st {};
    QFile f;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        !f.open(fd, QIODevice::ReadOnly, QFile::AutoCloseHandle)) {
        ::close(fd);
        return {};
    }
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
