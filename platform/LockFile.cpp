#include "platform/LockFile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/FileHandle.h"
#include "platform/FileLock.h"

namespace platform {

namespace {

constexpr int kTakeAttempts = 6;
constexpr int kLookAgainMs = 200;  // for a holder still writing its names
constexpr int kLockWaitMs = 1000;  // a new file's lock, while a look at it holds it shared
constexpr int kFolderWaitMs = 2000;
constexpr qint64 kMostRead = 4096;  // a lock file's names, and never more

void pause(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// One take at a time in the lock's folder: a copy replacing a leftover must not remove the file a
// copy beside it has just made and locked. Where the folder cannot be locked (a network share without
// flock on folders) the take goes on without it. Two mounts of one share on this computer do not see
// each other's folder lock: there the file made exclusively keeps the two apart, and each holder's
// check that its file is still its own (stillHeld) before it stores.
class FolderTakeLock {
public:
    explicit FolderTakeLock(const QString& lockPath) {
        m_fd = ::open(QFile::encodeName(QFileInfo(lockPath).absolutePath()).constData(),
                      O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (m_fd < 0) return;
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kFolderWaitMs);
        for (int error = lockOpenFolder(m_fd); error != 0; error = lockOpenFolder(m_fd)) {
            if ((!lockIsBusy(error) && error != EINTR) || std::chrono::steady_clock::now() > until) break;
            pause(5);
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

LockFile::Shape shapeOf(const struct stat& st) {
    if (S_ISLNK(st.st_mode)) return LockFile::Shape::Link;
    if (S_ISDIR(st.st_mode)) return LockFile::Shape::Folder;
    if (!S_ISREG(st.st_mode)) return LockFile::Shape::Special;
    return st.st_nlink == 1 ? LockFile::Shape::LockFile : LockFile::Shape::SecondName;
}

// Whether a program of this computer holds a lock on the file of this inode, for a file this account
// may not open: the system's table of locks. A number alone is enough to keep out; a file not listed
// is held by no program here.
bool listedAsLocked(ino_t inode) {
    const std::unique_ptr<FILE, int (*)(FILE*)> table(std::fopen("/proc/locks", "re"), &std::fclose);
    if (!table) return true;  // cannot be told: as held
    char line[256];
    bool listed = false;
    while (!listed && std::fgets(line, sizeof line, table.get())) {
        unsigned major = 0, minor = 0;
        unsigned long long number = 0;
        // "1: OFDLCK ADVISORY WRITE -1 08:02:131073 0 EOF", a waiter's line with "->" after "1:"
        const char* at = line;
        for (int field = 0; field < 5 && at; ++field) {
            at = std::strchr(at, ' ');
            while (at && *at == ' ') ++at;
            if (at && std::strncmp(at, "->", 2) == 0) --field;
        }
        if (at && std::sscanf(at, "%x:%x:%llu", &major, &minor, &number) == 3 && number == inode)
            listed = true;
    }
    return listed;
}

// The names written over whatever the file held, and on the disk (kept as well as it can be where
// the file system cannot sync a file): 0, or the errno.
int writeNames(int fd, const QByteArray& content) {
    if (::ftruncate(fd, 0) != 0) return errno;
    const ssize_t n = ::pwrite(fd, content.constData(), size_t(content.size()), 0);
    if (n != content.size()) return n < 0 ? errno : EIO;
    return ::fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
}

}  // namespace

LockFile::~LockFile() {
    release();
}

LockFile::Result LockFile::failed(int error) {
    m_error = errnoText(error);
    return Result::Failed;
}

LockFile::Result LockFile::take(const QString& path, const LockHolder& self) {
    release();
    m_error.clear();
    m_found = {};
    const QByteArray native = QFile::encodeName(path);
    const QByteArray content = self.toFile();
    const FolderTakeLock oneTakeAtATime(path);
    for (int attempt = 0; attempt < kTakeAttempts; ++attempt) {
        if (attempt > 0) pause(kLookAgainMs);
        struct stat st {};
        std::optional<Result> result;
        if (::lstat(native.constData(), &st) != 0) {
            if (errno != ENOENT) return failed(errno);
            result = makeNew(native, content);
        } else {
            result = examine(native, st, attempt + 1 == kTakeAttempts, content);
        }
        if (result) {
            if (*result == Result::Taken) m_path = path;
            return *result;
        }
    }
    m_error = QStringLiteral("the lock file kept changing");
    return Result::Failed;
}

LockFile::Result LockFile::takeOver(const QString& path, const LockHolder& self) {
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(native.constData(), &st) == 0 && st.st_dev == m_found.device && st.st_ino == m_found.inode &&
        st.st_ctim.tv_sec == m_found.changed.tv_sec && st.st_ctim.tv_nsec == m_found.changed.tv_nsec &&
        shapeOf(st) == Shape::LockFile && ::unlink(native.constData()) != 0 && errno != ENOENT) {
        if (errno != EACCES && errno != EPERM) return failed(errno);
        m_error = errnoText(errno);
        return Result::LeftNotRemovable;
    }
    // Gone, or another file made since in its place: looked at anew.
    return take(path, self);
}

// The name is free: the file is made there and nowhere else (made exclusively, across computers too),
// locked before a name is written, and its names are on the disk before anyone is told it is held.
std::optional<LockFile::Result> LockFile::makeNew(const QByteArray& native, const QByteArray& content) {
    // 0666: the umask and the folder's group give the sharing the person chose.
    const int fd =
        ::open(native.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) return errno == EEXIST ? std::nullopt : std::optional(failed(errno));
    // A look at the new file holds it shared for a moment; a file system without locks leaves it to
    // the file alone.
    int error = lockOpenFile(fd, LockKind::Exclusive);
    for (int waited = 0; lockIsBusy(error) && waited < kLockWaitMs; waited += 5) {
        pause(5);
        error = lockOpenFile(fd, LockKind::Exclusive);
    }
    const bool named = isNamedBy(fd, native.constData());
    const bool locked = !lockIsBusy(error);
    const int cause = !locked ? EAGAIN : named ? writeNames(fd, content) : 0;
    if (named && cause == 0) {
        m_fd = fd;
        m_written = content;
        return Result::Taken;
    }
    if (named) ::unlink(native.constData());  // made here and named by nobody yet: it goes
    ::close(fd);
    if (!named) return std::nullopt;  // removed by a take beside this one: looked at again
    return failed(cause);
}

// A plain file of one name is at the lock's name: held, a leftover of this computer (taken over),
// or another computer's or one no name tells (the person decides). No result: look again.
std::optional<LockFile::Result> LockFile::examine(const QByteArray& native, const struct stat& st,
                                                  bool lastLook, const QByteArray& content) {
    m_found = {};
    m_found.shape = shapeOf(st);
    m_found.owner = accountName(st.st_uid);
    m_found.modified = QDateTime::fromSecsSinceEpoch(st.st_mtim.tv_sec);
    m_found.device = st.st_dev;
    m_found.inode = st.st_ino;
    m_found.changed = st.st_ctim;
    if (m_found.shape != Shape::LockFile) {
        m_error = QStringLiteral("not a lock file of its own");
        return Result::NotALockFile;
    }
    const int fd = ::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return std::nullopt;
        if (errno != EACCES && errno != EPERM) return failed(errno);
        // Another account's file it keeps from this one: the names are unknown, the lock table tells.
        m_error = errnoText(errno);
        return listedAsLocked(st.st_ino) ? Result::HeldByOther : Result::LeftByOther;
    }
    const auto done = [fd](std::optional<Result> r) {
        ::close(fd);
        return r;
    };
    struct stat now {};
    if (::fstat(fd, &now) != 0 || !isNamedBy(fd, native.constData())) return done(std::nullopt);
    if (shapeOf(now) != Shape::LockFile) return done(std::nullopt);
    QByteArray bytes(kMostRead, '\0');
    const ssize_t n = ::pread(fd, bytes.data(), size_t(bytes.size()), 0);
    bytes.truncate(n > 0 ? n : 0);
    m_found.holder = LockHolder::fromFile(bytes);
    const int error = lockOpenFile(fd, LockKind::Shared);
    if (lockIsBusy(error)) {
        m_error = errnoText(error);
        return done(Result::HeldByOther);
    }
    // A holder may be between making the file and writing its names: looked at again before the file
    // is judged to name nobody.
    if (!m_found.holder.named() && !lastLook) return done(std::nullopt);
    // Only a holder of this computer can be known to have ended, and only by every sign it leaves.
    if (!m_found.holder.onThisComputer()) return done(Result::LeftByOther);
    // Its own process, where this boot of this system can look at it: running, it holds the location
    // whatever the lock table says, as a mount of a share keeps its locks to itself.
    const HolderProcess process = m_found.holder.process();
    if (process == HolderProcess::Runs) {
        m_error = QStringLiteral("its holder's process runs");
        return done(Result::HeldByOther);
    }
    // The lock table: a file system that refuses locks keeps none to tell, and one whose locks stop
    // at this mount tells nothing of a holder behind another mount, or on a copy of this system,
    // which only its process could have told.
    const bool mayStop = locksMayStopAtThisComputer(fd);
    if (error != 0 || (process == HolderProcess::Unknown && mayStop)) return done(Result::LeftByOther);
    ::close(fd);  // its shared lock would keep the take's own write lock out
    return takeOverOwnComputers(native, content, mayStop);
}

// A file an ended program of this computer left: rewritten in place where this account may write it
// and locks reach every mount, else removed and made anew in the next round. Each step holds a lock on the
// very file the name gives, and takes beside it on this computer wait for the folder's take lock.
std::optional<LockFile::Result> LockFile::takeOverOwnComputers(const QByteArray& native,
                                                               const QByteArray& content, bool locksMayStop) {
    constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    int fd = ::open(native.constData(), O_RDWR | kFlags);
    const bool writable = fd >= 0;
    if (!writable && (errno == EACCES || errno == EPERM)) fd = ::open(native.constData(), O_RDONLY | kFlags);
    if (fd < 0) return errno == ENOENT ? std::nullopt : std::optional(failed(errno));
    const auto done = [fd](std::optional<Result> r) {
        ::close(fd);
        return r;
    };
    struct stat st {};
    // Taken meanwhile, or no longer the file that was looked at: looked at again.
    if (lockOpenFile(fd, writable ? LockKind::Exclusive : LockKind::Shared) != 0 || ::fstat(fd, &st) != 0 ||
        shapeOf(st) != Shape::LockFile || !isNamedBy(fd, native.constData()))
        return done(std::nullopt);
    // Where locks stop at this mount, a take through another mount of this computer would rewrite it
    // beside this one unseen: removed and made anew exclusively, one take alone makes it.
    if (!writable || locksMayStop) {
        if (::unlink(native.constData()) == 0 || errno == ENOENT) return done(std::nullopt);
        if (writable && (errno == EACCES || errno == EPERM)) return rewrite(fd, content);
        if (errno != EACCES && errno != EPERM) return done(failed(errno));
        m_error = errnoText(errno);
        return done(Result::LeftNotRemovable);
    }
    return rewrite(fd, content);
}

// The leftover this object has opened for writing and locked becomes its own, its names written.
LockFile::Result LockFile::rewrite(int fd, const QByteArray& content) {
    if (const int error = writeNames(fd, content)) {
        ::close(fd);
        return failed(error);
    }
    m_fd = fd;
    m_written = content;
    return Result::Taken;
}

bool LockFile::stillHeld() {
    if (m_fd < 0 || m_lost) return false;
    const QByteArray native = QFile::encodeName(m_path);
    // Read through the name anew: a share's client may give a file made since on another computer the
    // inode number it gave the one this object holds, but never the names this holder wrote.
    const int fd = ::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    // Out of reach for now (a share that does not answer): not this holder's to write to, but not
    // known to be another's either, so asked again at the next store.
    const bool outOfReach = fd < 0 && errno != ENOENT && errno != ELOOP;
    struct stat st {};
    struct stat own {};
    QByteArray bytes(kMostRead, '\0');
    const ssize_t n = fd < 0 ? -1 : ::pread(fd, bytes.data(), size_t(bytes.size()), 0);
    bytes.truncate(n > 0 ? n : 0);
    const bool same = fd >= 0 && ::fstat(fd, &st) == 0 && ::fstat(m_fd, &own) == 0 &&
                      st.st_dev == own.st_dev && st.st_ino == own.st_ino &&
                      isNamedBy(m_fd, native.constData()) && n >= 0 && bytes == m_written;
    if (!same) {
        m_lost = !outOfReach;
        m_found = {};
        m_found.holder = LockHolder::fromFile(bytes);
        if (fd >= 0 && ::fstat(fd, &st) == 0) {
            m_found.shape = shapeOf(st);
            m_found.owner = accountName(st.st_uid);
            m_found.modified = QDateTime::fromSecsSinceEpoch(st.st_mtim.tv_sec);
        }
    }
    if (fd >= 0) ::close(fd);
    return same;
}

bool LockFile::removeAndRelease() {
    if (m_fd < 0) return false;
    const bool removed = stillHeld() && ::unlink(QFile::encodeName(m_path).constData()) == 0;
    release();
    return removed;
}

void LockFile::release() {
    if (m_fd >= 0) ::close(m_fd);  // closing the description drops its lock
    m_fd = -1;
    m_lost = false;
    m_written.clear();
}

namespace {
LockFile* g_location = nullptr;
}  // namespace

void holdLocationWith(LockFile* lock) {
    g_location = lock;
}

void letGoOfLocation(const LockFile* lock) {
    if (g_location == lock) g_location = nullptr;
}

std::optional<LocationTaken> locationTaken() {
    if (!g_location || g_location->path().isEmpty()) return std::nullopt;
    if (g_location->held() && g_location->stillHeld()) return std::nullopt;
    return LocationTaken{g_location->path(), g_location->found()};
}

}  // namespace platform
