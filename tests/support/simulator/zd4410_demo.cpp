// Tries the program without an instrument at hand ("scripts/run --demo"): starts the instrument
// simulator on a pseudo-terminal as the demo instrument, with every log kind in its memory, then the
// program in a start folder of its own, zd4410-demo/ under the current folder, with ZD4410_PORTS
// naming the simulator's terminal. The folder is kept between runs, and with it the day of the first
// run, which the demo instrument's logs lead up to: a later run meets the same logs and a second
// download finds nothing new. However the program ends, the simulator ends with it; this launcher
// ends with the program's exit code.
//
//   zd4410_demo [--fast] [the program's switches: -DEBUG, -4410]
//   --fast: the simulator answers at once instead of at the pace of the instrument's serial line.

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>

#include <sys/prctl.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};

void onSignal(int sig) {
    const char c = char(sig);
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &c, 1);
}

// Interrupt, termination and hang-up reach the event loop through a pipe.
bool catchSignals() {
    if (::pipe(signalPipe) != 0) return false;
    struct sigaction sa = {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int sig : {SIGINT, SIGTERM, SIGHUP})
        if (::sigaction(sig, &sa, nullptr) != 0) return false;
    return true;
}

// A child is ended with this launcher, even when the launcher itself is killed.
void endWithLauncher() {
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
}

void say(const QString& text) {
    std::fprintf(stderr, "zd4410-demo: %s\n", text.toLocal8Bit().constData());
}

// Closing its input ends the simulator; one that does not end is ended.
void endSimulator(QProcess& sim) {
    sim.closeWriteChannel();
    if (sim.waitForFinished(5000)) return;
    sim.terminate();
    if (sim.waitForFinished(5000)) return;
    sim.kill();
    sim.waitForFinished(5000);
}

// The day of the first demo run in this folder, kept in a file of its own.
QString firstDay(const QString& folder) {
    QFile file(QDir(folder).filePath(QStringLiteral("DemoInstrument.day")));
    if (file.open(QIODevice::ReadOnly)) {
        const QDate kept = QDate::fromString(QString::fromLatin1(file.readAll().trimmed()), Qt::ISODate);
        if (kept.isValid()) return kept.toString(Qt::ISODate);
        file.close();
    }
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(today.toLatin1() + '\n');
    return today;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    bool fast = false;
    QStringList switches;
    for (const QString& a : app.arguments().mid(1)) {
        if (a == QLatin1String("--fast"))
            fast = true;
        else
            switches << a;
    }
    const QString folder = QDir::current().absoluteFilePath(QStringLiteral("zd4410-demo"));
    if (!QDir().mkpath(folder)) {
        say(QStringLiteral("cannot make the start folder ") + folder);
        return 1;
    }
    if (!catchSignals()) {
        say(QStringLiteral("cannot catch signals"));
        return 1;
    }

    QProcess sim;
    sim.setChildProcessModifier(endWithLauncher);
    sim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList simArgs{QStringLiteral("--demo-day"), firstDay(folder), QStringLiteral("--demo")};
    if (fast) simArgs << QStringLiteral("--baud") << QStringLiteral("0");
    sim.start(QStringLiteral(ZD_INSTRUMENT_SIM), simArgs);
    // The first line the simulator writes is its terminal's path.
    if (sim.waitForStarted(10000)) {
        while (!sim.canReadLine() && sim.waitForReadyRead(10000)) {
        }
    }
    const QString port = QString::fromLocal8Bit(sim.readLine()).trimmed();
    if (port.isEmpty()) {
        say(QStringLiteral("the instrument simulator did not start: ") + sim.errorString());
        endSimulator(sim);
        return 1;
    }

    QProcess program;
    program.setChildProcessModifier(endWithLauncher);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZD4410_PORTS"), port);
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(folder);

    // A first signal asks the program to end, a second one ends it.
    int requests = 0;
    QSocketNotifier notifier(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, [&] {
        char c;
        if (::read(signalPipe[0], &c, 1) != 1) return;
        if (++requests == 1)
            program.terminate();
        else
            program.kill();
    });
    QObject::connect(&program, &QProcess::finished, &app, &QCoreApplication::quit);

    program.start(QStringLiteral(ZD4410_EXE), switches);
    if (!program.waitForStarted(10000)) {
        say(QStringLiteral("the program did not start: ") + program.errorString());
        endSimulator(sim);
        return 1;
    }
    say(QStringLiteral("instrument simulator (process %1) on %2; program (process %3) in %4")
            .arg(QString::number(sim.processId()), port, QString::number(program.processId()), folder));
    if (program.state() != QProcess::NotRunning) app.exec();
    program.waitForFinished(-1);

    endSimulator(sim);
    if (program.exitStatus() != QProcess::NormalExit) {
        say(QStringLiteral("the program ended abnormally"));
        return 1;
    }
    return program.exitCode();
}
