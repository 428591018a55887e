#pragma once
// The process's own fsync, seen and failed where a test says: defined in the test program, it stands
// in front of the C library's for every call the program's code makes, so a test sees the syncs that
// reach the system, not a hook that a dropped sync would still call. Include it in one source file of
// a test program only.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <functional>

#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace testsupport {

struct FsyncCall {
    int fd = -1;
    QString path;  // what the descriptor names, as the system tells it (a file not yet linked
                   // into its folder reads "<folder>/#<number> (deleted)")
    bool folder = false;
    // The bytes of the file, read through its descriptor.
    QByteArray contents() const {
        QFile file(QStringLiteral("/proc/self/fd/%1").arg(fd));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }
};

// Called with each fsync before it reaches the system; an errno it returns fails that call instead.
inline std::function<int(const FsyncCall&)>& fsyncProbe() {
    static std::function<int(const FsyncCall&)> probe;
    return probe;
}

// The probe for the scope, none after it.
class FsyncProbe {
public:
    explicit FsyncProbe(std::function<int(const FsyncCall&)> probe) { fsyncProbe() = std::move(probe); }
    ~FsyncProbe() { fsyncProbe() = {}; }
    FsyncProbe(const FsyncProbe&) = delete;
    FsyncProbe& operator=(const FsyncProbe&) = delete;
};

inline FsyncCall describeDescriptor(int fd) {
    FsyncCall call;
    call.fd = fd;
    char target[4096];
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
    const ssize_t n = ::readlink(link.constData(), target, sizeof target);
    if (n > 0) call.path = QString::fromLocal8Bit(target, int(n));
    struct stat st {};
    call.folder = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
    return call;
}

}  // namespace testsupport

extern "C" int fsync(int fd) {
    if (const auto& probe = testsupport::fsyncProbe()) {
        if (const int error = probe(testsupport::describeDescriptor(fd))) {
            errno = error;
            return -1;
        }
    }
    return int(::syscall(SYS_fsync, fd));
}
