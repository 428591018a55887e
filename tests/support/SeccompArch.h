#pragma once
// The architecture a seccomp filter of the tests checks before it reads a system call's number: the
// numbers below are those of this architecture alone.

#include <linux/audit.h>
#include <linux/types.h>

namespace testsupport {

#if defined(__x86_64__)
inline constexpr __u32 kSeccompArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
inline constexpr __u32 kSeccompArch = AUDIT_ARCH_AARCH64;
#else
#error "the filters know the system calls of x86-64 and AArch64 only"
#endif

}  // namespace testsupport
