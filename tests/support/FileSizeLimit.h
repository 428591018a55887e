#pragma once
// A disk that fills, without privileges: while the limit holds, no file the process writes may grow
// past it, and a write beyond fails with EFBIG (the signal SIGXFSZ ignored, so the write fails
// instead of ending the process), as a write to a full disk fails with ENOSPC.

#include <csignal>

#include <sys/resource.h>

namespace testsupport {

// For the child of a QProcess (setChildProcessModifier): only calls that are safe between fork and exec.
inline void limitFileSize(rlim_t bytes) {
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

// The limit on this process for the scope; the limit and the signal's handling before it come back.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &m_before);
        m_handler = ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_before;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &m_before);
        ::signal(SIGXFSZ, m_handler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_before{};
    sighandler_t m_handler = SIG_DFL;
};

}  // namespace testsupport
