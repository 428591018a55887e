#pragma once
// The process's own rename, renameat2 and unlink, seen and failed where a test says: defined in the
// test program, they stand in front of the C library's for every call the program's code makes (as
// FsyncProbe.h does for fsync), so a test can fail one rename of many with the system's error, or end a
// child process right before it. Include it in one source file of a test program only.

#include <QFile>
#include <QString>

#include <cerrno>
#include <cstdio>
#include <functional>

#include <sys/syscall.h>
#include <unistd.h>

namespace testsupport {

struct FileCall {
    enum class Op { Rename, Unlink } op = Op::Rename;
    QString from;  // the file renamed or removed
    QString to;    // where a rename puts it
};

// Called with each call before it reaches the system; an errno it returns fails that call instead.
inline std::function<int(const FileCall&)>& fileCallProbe() {
    static std::function<int(const FileCall&)> probe;
    return probe;
}

// The probe for the scope, none after it.
class FileCallProbe {
public:
    explicit FileCallProbe(std::function<int(const FileCall&)> probe) { fileCallProbe() = std::move(probe); }
    ~FileCallProbe() { fileCallProbe() = {}; }
    FileCallProbe(const FileCallProbe&) = delete;
    FileCallProbe& operator=(const FileCallProbe&) = delete;
};

inline int probeFileCall(FileCall::Op op, const char* from, const char* to) {
    const auto& probe = fileCallProbe();
    return probe ? probe(FileCall{op, QFile::decodeName(from), to ? QFile::decodeName(to) : QString()}) : 0;
}

}  // namespace testsupport

extern "C" int rename(const char* from, const char* to) noexcept {
    if (const int error = testsupport::probeFileCall(testsupport::FileCall::Op::Rename, from, to)) {
        errno = error;
        return -1;
    }
    return int(::syscall(SYS_rename, from, to));
}

extern "C" int renameat2(int fromFolder, const char* from, int toFolder, const char* to,
                         unsigned int flags) noexcept {
    if (const int error = testsupport::probeFileCall(testsupport::FileCall::Op::Rename, from, to)) {
        errno = error;
        return -1;
    }
    return int(::syscall(SYS_renameat2, fromFolder, from, toFolder, to, flags));
}

extern "C" int unlink(const char* path) noexcept {
    if (const int error = testsupport::probeFileCall(testsupport::FileCall::Op::Unlink, path, nullptr)) {
        errno = error;
        return -1;
    }
    return int(::syscall(SYS_unlink, path));
}
