#pragma once
// A file system as a FAT or exFAT stick (through FUSE) or an NFS share shows itself to the program,
// without mounting one: a seccomp filter answers renameat2 with any flag by EINVAL, as they answer
// RENAME_NOREPLACE, and link and linkat by EPERM, as they refuse hard links. Everything else runs as
// on the disk underneath. The filter holds for the process that sets it and every process it starts,
// and is never lifted: a test sets it in a child, either a forked one that runs a part of the test
// (inFatLikeChild) or a program it starts (refuseRenameFlagsAndLinks as startTied's inChild).

#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <functional>

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "tests/support/SeccompArch.h"
#include "tests/support/TiedChild.h"

namespace testsupport {

// Sets the filter on the calling process; false when the system refused it. Only calls safe after a
// fork, so a program's child may set it before the program starts.
inline bool refuseRenameFlagsAndLinks() {
#ifdef __NR_link
    constexpr __u32 kLink = __NR_link;
#else
    constexpr __u32 kLink = __NR_linkat;  // this system has linkat alone
#endif
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    constexpr __u32 kFlagsWord = offsetof(seccomp_data, args[4]);
#else
    constexpr __u32 kFlagsWord = offsetof(seccomp_data, args[4]) + 4;
#endif
    sock_filter rules[] = {
        /* 0 */ BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        /* 1 */ BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kSeccompArch, 1, 0),
        /* 2 */ BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        /* 3 */ BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        /* 4 */ BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_renameat2, 4, 0),
        /* 5 */ BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_linkat, 2, 0),
        /* 6 */ BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kLink, 1, 0),
        /* 7 */ BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        /* 8 */ BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EPERM & SECCOMP_RET_DATA)),
        /* 9 */ BPF_STMT(BPF_LD | BPF_W | BPF_ABS, kFlagsWord),
        /* 10 */ BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, 0, 1, 0),
        /* 11 */ BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EINVAL & SECCOMP_RET_DATA)),
        /* 12 */ BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program{static_cast<unsigned short>(sizeof rules / sizeof rules[0]), rules};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// Runs body in a forked child under the filter, tied to the test (inTiedChild).
inline ::testing::AssertionResult inFatLikeChild(const std::function<void()>& body) {
    return inTiedChild(refuseRenameFlagsAndLinks, "the seccomp filter was refused", body);
}

}  // namespace testsupport
