/*
 * Wraps one descriptor in m_fd, where -1 means none, and turns system calls into answers of 0 or
 * an errno. The opening calls all end in openNative, which closes what was held before, so one
 * handle can be reused for another file. Reads and writes at an offset share one loop and leave
 * the descriptor's own file position alone. Locking and the name check are handed to the FileLock
 * functions.
 */
#include "platform/FileHandle.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/FileLock.h"

namespace platform {

namespace {

// Calls transfer (a read or write of what is left after `done` bytes) until size bytes are through:
// 0, or the errno of a failed call; a call that moves nothing (the end of the file) is an EIO.
template <class Transfer>
int wholeTransfer(qint64 size, Transfer transfer) {
    // pread and pwrite may move fewer bytes than asked. With size 10 and a first call that moves
    // 6, done becomes 6 and the next call asks for the remaining 4. A size of 0 answers 0 without
    // any call.
    for (qint64 done = 0; done < size;) {
        const ssize_t n = transfer(done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return EIO;
        done += n;
    }
    return 0;
}

}  // namespace

FileHandle::~FileHandle() {
    close();
}

FileHandle::FileHandle(FileHandle&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
    // Without this check a self-assignment would close the very descriptor it is meant to keep.
    if (this != &other) {
        close();
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

int FileHandle::open(const QString& path, int flags) {
    return openNative(QFile::encodeName(path), flags);
}

int FileHandle::openNative(const QByteArray& native, int flags) {
    // The old file goes first, even when the new open then fails.
    close();
    if (native.isEmpty()) return ENOENT;
    do {
        m_fd = ::open(native.constData(), flags | O_CLOEXEC, 0666);
    } while (m_fd < 0 && errno == EINTR);
    return m_fd < 0 ? errno : 0;
}

FileHandle FileHandle::duplicate() const {
    FileHandle copy;
    // A failed fcntl gives -1, the same as no descriptor, so the copy then comes back not open;
    // isOpen tells.
    if (m_fd >= 0) copy.m_fd = ::fcntl(m_fd, F_DUPFD_CLOEXEC, 0);
    return copy;
}

int FileHandle::lockExclusive() {
    return lockOpenFile(m_fd, LockKind::Exclusive);
}

bool FileHandle::isNamedBy(const QByteArray& nativePath) const {
    return platform::isNamedBy(m_fd, nativePath.constData());
}

int FileHandle::createNew(const QString& path) {
    return createNew(QFile::encodeName(path));
}

int FileHandle::createNew(const QByteArray& nativePath) {
    return openNative(nativePath, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW);
}

int FileHandle::openOrCreate(const QString& path) {
    return open(path, O_RDWR | O_CREAT | O_NOFOLLOW);
}

int FileHandle::openExisting(const QString& path) {
    return open(path, O_RDWR | O_NOFOLLOW);
}

int FileHandle::openToSync(const QString& path) {
    return open(path, O_RDONLY);
}

int FileHandle::size(qint64* bytes) const {
    struct stat st {};
    if (::fstat(m_fd, &st) != 0) return errno;
    *bytes = st.st_size;
    return 0;
}

int FileHandle::readAt(qint64 offset, char* data, qint64 size) const {
    return wholeTransfer(size, [&](qint64 done) {
        return ::pread(m_fd, data + done, size_t(size - done), off_t(offset + done));
    });
}

int FileHandle::writeAt(qint64 offset, const char* data, qint64 size) {
    return wholeTransfer(size, [&](qint64 done) {
        return ::pwrite(m_fd, data + done, size_t(size - done), off_t(offset + done));
    });
}

int FileHandle::sync() {
    return syncDescriptor(m_fd);
}

int FileHandle::close() {
    // Closing twice, or closing a moved-from handle, is a plain success.
    if (m_fd < 0) return 0;
    // Not retried on EINTR: the descriptor is gone whatever close answers.
    const int result = ::close(std::exchange(m_fd, -1));
    return result == 0 || errno == EINTR ? 0 : errno;
}

int syncToDisk(const QString& path) {
    FileHandle handle;
    if (const int error = handle.openToSync(path)) return error;
    // The destructor closes the descriptor on this path, and the caller gets the error of the
    // sync.
    if (const int error = handle.sync()) return error;
    return handle.close();
}

int syncDescriptor(int fd) {
    return ::fsync(fd) == 0 ? 0 : errno;
}

QString errnoText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

}  // namespace platform
