#pragma once
// A part of a test run in a forked child that first becomes something the test process must not (a
// file system's answers, another computer): bounded by kProcessWaitMs and tied to the test (a kill of
// the test ends it). The child's failures are written to the test's output as they come; the result
// says whether body ran to its end without one. What body leaves on the disk stays for the test to
// read; what it leaves in memory goes with the child.

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/ProcessWait.h"

namespace testsupport {

// become: calls safe after a fork only; false, with errno, when the system refused. refused names
// what it refused.
inline ::testing::AssertionResult inTiedChild(const std::function<bool()>& become, const char* refused,
                                              const std::function<void()>& body) {
    std::fflush(nullptr);
    const pid_t test = ::getpid();
    const pid_t child = ::fork();
    if (child < 0) return ::testing::AssertionFailure() << "no child: " << std::strerror(errno);
    if (child == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != test) ::_exit(127);
        if (!become()) {
            std::fprintf(stderr, "%s: %s\n", refused, std::strerror(errno));
            ::_exit(126);
        }
        body();
        std::fflush(nullptr);
        // Never the test's own end: its teardown and files belong to the test.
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
    if (WIFEXITED(status) && WEXITSTATUS(status) == 126) return ::testing::AssertionFailure() << refused;
    if (WIFSIGNALED(status))
        return ::testing::AssertionFailure() << "the child ended by signal " << WTERMSIG(status);
    return ::testing::AssertionFailure() << "the child failed (its failures above)";
}

}  // namespace testsupport
