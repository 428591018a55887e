#pragma once
// A process acting as another computer on a share whose locks are each client's own (sshfs, some NFS
// and SMB setups): its own host name, machine identity and boot identity, and lock calls that lock
// nothing and are refused nothing, as one client's locks neither reach nor see another's. A copy of
// this computer's system image keeps its host name and machine identity, and has a boot of its own. The files
// stay the same files. Needs root (namespaces, a bind mount); holds for the process and every process it
// starts. A test sets it in a child: a forked one that runs a part of the test (asAnotherComputer), or a
// program it starts (becomeAnotherComputer as startTied's inChild).

#include <gtest/gtest.h>

#include <QFile>

#include <cerrno>
#include <cstddef>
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
#include <unistd.h>

#include "tests/support/SeccompArch.h"
#include "tests/support/TiedChild.h"

namespace testsupport {

// fcntl's lock commands and flock answer 0 without locking anything.
inline bool lockCallsLockNothing() {
    sock_filter rules[] = {
        /* 0 */ BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        /* 1 */ BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kSeccompArch, 1, 0),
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

inline constexpr const char* kBootIdFile = "/proc/sys/kernel/random/boot_id";

// The calling process becomes the other computer: host name `host`, the machine identity the file
// `machineId` holds (nullptr: this computer's, as a copy of its system image has), the boot identity
// the file `bootId` holds, and its lock calls lock nothing. Only calls safe after a fork.
inline bool becomeAnotherComputer(const char* host, const char* machineId, const char* bootId) {
    if (::unshare(CLONE_NEWUTS | CLONE_NEWNS) != 0) return false;
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
    if (::sethostname(host, std::strlen(host)) != 0) return false;
    for (const char* id : {"/etc/machine-id", "/var/lib/dbus/machine-id"})
        if (machineId && ::access(id, F_OK) == 0 && ::mount(machineId, id, nullptr, MS_BIND, nullptr) != 0)
            return false;
    if (::mount(bootId, kBootIdFile, nullptr, MS_BIND, nullptr) != 0) return false;
    return lockCallsLockNothing();
}

// A machine identity file for becomeAnotherComputer, in `folder`.
inline QString anotherMachineId(const QString& folder) {
    const QString path = folder + QStringLiteral("/machine-id");
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write("0123456789abcdef0123456789abcdef\n");
    return path;
}

// A boot identity file for becomeAnotherComputer, in `folder`: another start than this computer's.
inline QString anotherBootId(const QString& folder) {
    const QString path = folder + QStringLiteral("/boot_id");
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write("0badb007-0000-4000-8000-0123456789ab\n");
    return path;
}

// This computer's host name, for a copy of its system image.
inline QByteArray thisHostName() {
    char name[256] = {};
    return ::gethostname(name, sizeof name - 1) == 0 ? QByteArray(name) : QByteArray("localhost");
}

// Runs body in a forked child acting as the other computer, tied to the test (inTiedChild).
inline ::testing::AssertionResult asAnotherComputer(const QString& scratch,
                                                    const std::function<void()>& body) {
    const QByteArray id = QFile::encodeName(anotherMachineId(scratch));
    const QByteArray boot = QFile::encodeName(anotherBootId(scratch));
    return inTiedChild(
        [&id, &boot] { return becomeAnotherComputer("other-computer", id.constData(), boot.constData()); },
        "the system refused to act as another computer", body);
}

// Runs body in a forked child acting as a copy of this computer's system image running beside it: the
// same host name and machine identity, a boot of its own, and locks that do not reach this one's.
inline ::testing::AssertionResult asThisComputersCopy(const QString& scratch,
                                                      const std::function<void()>& body) {
    const QByteArray host = thisHostName();
    const QByteArray boot = QFile::encodeName(anotherBootId(scratch));
    return inTiedChild(
        [&host, &boot] { return becomeAnotherComputer(host.constData(), nullptr, boot.constData()); },
        "the system refused to act as a copy of this computer", body);
}

}  // namespace testsupport
