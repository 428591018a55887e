#pragma once
// A store of a trend log killed at one of its steps, as a power cut or a kill ends the program: a
// child process runs the store and dies (SIGKILL) at the killAt-th file call, sync or commit that
// touches the log's trend file, no destructor run. The commit leaves a mark first, so the test knows
// whether the kill came before or after it.

#include <QFile>
#include <QString>

#include <csignal>
#include <functional>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/Database.h"
#include "tests/support/FsyncProbe.h"
#include "tests/support/RenameProbe.h"

namespace testsupport {

struct KilledStore {
    bool finished = false;   // every step passed: the store ran to its end
    bool committed = false;  // the commit was reached before the kill
};

// The trend file is filePath (named fileName) in folder; committedMark is a path the commit touches.
inline KilledStore storeKilledAt(int killAt, const QString& filePath, const QString& folder,
                                 const QString& committedMark, const std::function<void()>& store) {
    QFile::remove(committedMark);
    const QString fileName = filePath.section(QLatin1Char('/'), -1);
    const pid_t child = ::fork();
    if (child == 0) {
        int step = 0;
        const auto stepHere = [&] {
            if (++step == killAt) ::raise(SIGKILL);
        };
        fileCallProbe() = [&](const FileCall& call) {
            if (call.from.contains(fileName) || call.to.contains(fileName)) stepHere();
            return 0;
        };
        fsyncProbe() = [&](const FsyncCall& call) {
            if (call.path == filePath || call.path == folder) stepHere();
            return 0;
        };
        platform::SetCommitProbe([&](const QString&) {
            QFile mark(committedMark);
            (void)mark.open(QIODevice::WriteOnly);
            mark.close();
            stepHere();
        });
        try {
            store();
        } catch (...) {
        }
        ::_exit(0);  // every step passed
    }
    KilledStore result;
    int status = 0;
    EXPECT_GE(child, 0);
    EXPECT_EQ(child > 0 ? ::waitpid(child, &status, 0) : -1, child);
    result.finished = WIFEXITED(status);
    EXPECT_TRUE(result.finished || (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)) << status;
    result.committed = QFile::exists(committedMark);
    return result;
}

}  // namespace testsupport
