// Preloaded into the real program (LD_PRELOAD): kills it with SIGKILL right after its n-th commit to
// the log database, n from ZD_KILL_AFTER_COMMIT, as a kill or the end of a desktop session would. The
// database commits by cutting its rollback journal to nothing: that cut, on "ZD4410.db-journal", is
// the commit counted. Everything else passes to the system unchanged.
#include <dlfcn.h>
#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int commitsLeft() {
    static int left = [] {
        const char* n = std::getenv("ZD_KILL_AFTER_COMMIT");
        return n ? std::atoi(n) : -1;
    }();
    return left;
}

bool isJournal(int fd) {
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char path[PATH_MAX];
    const ssize_t n = ::readlink(link, path, sizeof path - 1);
    if (n <= 0) return false;
    path[n] = '\0';
    static const char kJournal[] = "/ZD4410.db-journal";
    const size_t k = sizeof kJournal - 1;
    return size_t(n) >= k && std::strcmp(path + n - k, kJournal) == 0;
}

void counted(int fd, off_t length) {
    static int commits = 0;
    if (length == 0 && commitsLeft() > 0 && isJournal(fd) && ++commits == commitsLeft()) ::raise(SIGKILL);
}

template <class Fn>
Fn next(const char* name) {
    return reinterpret_cast<Fn>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int ftruncate(int fd, off_t length) noexcept {
    static auto real = next<int (*)(int, off_t)>("ftruncate");
    const int result = real(fd, length);
    if (result == 0) counted(fd, length);
    return result;
}

extern "C" int ftruncate64(int fd, off64_t length) noexcept {
    static auto real = next<int (*)(int, off64_t)>("ftruncate64");
    const int result = real(fd, length);
    if (result == 0) counted(fd, off_t(length));
    return result;
}
