#pragma once
// A process acting as another computer on a share whose locks are each client's own (sshfs, some NFS
// and SMB setups): its own host name and machine identity, and lock calls that lock nothing and are
// refused nothing, as one client's locks neither reach nor see another's. The files stay the same
// files. Needs root (namespaces, a bind mount); holds for the process and every process it starts.
// A test sets it in a child: a forked one that runs a part of the test (asAnotherComputer), or a
// program it starts (becomeAnotherComputer as startTied's inChild).

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <functional>

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/ProcessWait.h"

namespace testsupport {

// fcntl's lock commands and flock answer 0 without locking anything.
inline bool lockCallsLockNothing() {
#if defined(__x86_64__)
    constexpr __u32 kArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
    constexpr __u32 kArch = AUDIT_ARCH_AARCH64;
#else
#error "the filter knows the system calls of x86-64 and AArch64 only"
#endif
    sock_filter rules[] = {
        /* 0 */ BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        /* 1 */ BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArch, 1, 0),
        /* 2 */ BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        /* 3 */ BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        /* 4 */ BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_flock, 8, 0),
        /* 5 */ BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_fcntl, 1, 0),
        /* 6 */ BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        /* 7 */ BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[1])),
        /* 8 */ BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, F_SETLK, 4, 0),
        /* 9 */ BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, F_SETLKW, 3, 0),
        /* 10 */ BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, F_OFD_SETLK, 2, 0),
        /* 11 */ BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, F_OFD_SETLKW, 1, 0),
        /* 12 */ BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        /* 13 */ BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | 0),
    };
    sock_fprog program{static_cast<unsigned short>(sizeof rules / sizeof rules[0]), rules};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// The calling process becomes the other computer: host name `host`, the machine identity the file
// `machineId` holds, and its lock calls lock nothing. Only calls safe after a fork.
inline bool becomeAnotherComputer(const char* host, const char* machineId) {
    if (::unshare(CLONE_NEWUTS | CLONE_NEWNS) != 0) return false;
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
    if (::sethostname(host, std::strlen(host)) != 0) return false;
    for (const char* id : {"/etc/machine-id", "/var/lib/dbus/machine-id"})
        if (::access(id, F_OK) == 0 && ::mount(machineId, id, nullptr, MS_BIND, nullptr) != 0) return false;
    return lockCallsLockNothing();
}

// A machine identity file for becomeAnotherComputer, in `folder`.
inline QString anotherMachineId(const QString& folder) {
    const QString path = folder + QStringLiteral("/machine-id");
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write("0123456789abcdef0123456789abcdef\n");
    return path;
}

// Runs body in a forked child acting as the other computer, bounded by kProcessWaitMs and tied to the
// test. The child's failures are written to the test's output; the result says whether body ran to
// its end without one.
inline ::testing::AssertionResult asAnotherComputer(const QString& scratch,
                                                    const std::function<void()>& body) {
    const QByteArray id = QFile::encodeName(anotherMachineId(scratch));
    std::fflush(nullptr);
    const pid_t test = ::getpid();
    const pid_t child = ::fork();
    if (child < 0) return ::testing::AssertionFailure() << "no child: " << std::strerror(errno);
    if (child == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != test) ::_exit(127);
        if (!becomeAnotherComputer("other-computer", id.constData())) {
            std::fprintf(stderr, "cannot act as another computer: %s\n", std::strerror(errno));
            ::_exit(126);
        }
        body();
        std::fflush(nullptr);
        ::_exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    QElapsedTimer clock;
    clock.start();
    int status = 0;
    pid_t ended = 0;
    while ((ended = ::waitpid(child, &status, WNOHANG)) == 0 && clock.elapsed() < kProcessWaitMs)
        ::usleep(10000);
    if (ended != child) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        return ::testing::AssertionFailure() << "the child did not end within " << kProcessWaitMs << " ms";
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return ::testing::AssertionSuccess();
    if (WIFEXITED(status) && WEXITSTATUS(status) == 126)
        return ::testing::AssertionFailure() << "the system refused to act as another computer";
    return ::testing::AssertionFailure() << "the child failed (its failures above)";
}

}  // namespace testsupport
