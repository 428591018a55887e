#pragma once
// How the tests wait for another process: the instrument simulator, the program, the demo
// launcher, a display server. A machine running other work can take many seconds to start a
// process or let it write, so every such wait is bounded generously and the test asserts what it
// waited for, never how soon it came.

#include <QByteArray>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>
#include <functional>

namespace testsupport {

// The bound of every wait for a process to start, to answer or to end.
inline constexpr int kProcessWaitMs = 120000;
// How long one automatic run of the program against the simulator may take before it is ended: a
// quiet machine takes seconds, a loaded one has been seen to take minutes to make its first link.
inline constexpr int kProgramRunMs = 240000;

// The first line `p` writes on its standard output, without its line end; empty when none came
// within `ms` or the process ended first.
inline QString firstLineOf(QProcess& p, int ms = kProcessWaitMs) {
    QElapsedTimer clock;
    clock.start();
    if (!p.waitForStarted(ms)) return {};
    while (!p.canReadLine() && p.state() == QProcess::Running && clock.elapsed() < ms)
        p.waitForReadyRead(int(qMax<qint64>(1, qMin<qint64>(1000, ms - clock.elapsed()))));
    return p.canReadLine() ? QString::fromLocal8Bit(p.readLine()).trimmed() : QString();
}

// The one way a test starts another process (the program, the simulator, a desk's display, a test's
// child on a desk): it ends with the test. A test a time-out, a kill or ctest's bound ends takes it
// along, as a program left polling its terminal's name would answer a later test's instrument on a
// reused terminal number. The signal is a kill: a program stuck in any state goes, and a process
// whose test ended before the signal was set ends at once. `inChild` runs in the child before the
// program starts: calls safe after a fork only.
inline void startTied(QProcess& p, const QString& program, const QStringList& args,
                      std::function<void()> inChild = {}) {
    const pid_t test = ::getpid();
    p.setChildProcessModifier([test, inChild = std::move(inChild)] {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != test) ::_exit(127);
        if (inChild) inChild();
    });
    p.start(program, args);
}

// What a process run to its end left: whether it ended by itself with exit code 0, and its output.
struct RunResult {
    bool ok = false;
    QByteArray out;
};

// Runs `program` with `args` to its end, tied to the test and bounded by kProcessWaitMs (killed past
// it), the event loop not running meanwhile: a tool the test reads back with (pdftotext, pdfinfo,
// pdftoppm), keys sent through the X server, a mount.
inline RunResult runTied(const QString& program, const QStringList& args,
                         const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
    QProcess p;
    p.setProcessEnvironment(env);
    startTied(p, program, args);
    if (!p.waitForFinished(kProcessWaitMs)) {
        p.kill();
        p.waitForFinished(kProcessWaitMs);
        return {false, p.readAllStandardOutput()};
    }
    return {p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0, p.readAllStandardOutput()};
}

// Starts `program` with `args`, tied to the test, and returns its first line: the instrument
// simulator's is the path of its terminal.
inline QString startForFirstLine(QProcess& p, const QString& program, const QStringList& args,
                                 int ms = kProcessWaitMs) {
    startTied(p, program, args);
    return firstLineOf(p, ms);
}

}  // namespace testsupport
