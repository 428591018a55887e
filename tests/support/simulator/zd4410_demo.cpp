// Tries the program without an instrument at hand ("scripts/run --demo"): starts the instrument
// simulator on a pseudo-terminal as the demo instrument, with every log kind in its memory, then the
// program in a start folder of its own, zd4410-demo/ under the current folder, with ZD4410_PORTS
// naming the simulator's terminal. The folder is kept between runs, and with it the day of the first
// run, which the demo instrument's logs lead up to: a later run meets the same logs and a second
// download finds nothing new. However the program ends, the simulator ends with it; this launcher
// ends with the program's exit code.
//
// The demo instrument erases its small memory at once, so the folder's settings carry an erase-check
// pause ("Delay") that suits it; and after a power-off it stays off for 20 s, as in a person's hand,
// before it is switched on again.
//
//   zd4410_demo [--fast] [--power-on-after MS] [the program's switches: -DEBUG, -4410]
//   --fast: the simulator answers at once instead of at the pace of the instrument's serial line.
//   --power-on-after MS: the instrument is switched on again MS milliseconds after a power-off.

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSocketNotifier>

#include <QRegularExpression>

#include <csignal>
#include <cstdio>

#include <sys/prctl.h>
#include <unistd.h>

#include "tests/support/simulator/DemoInstrument.h"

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

// How long the launcher waits for the simulator or the program to start. A machine busy with other
// work can take many seconds to start a process and let it fill the demo memory, so the wait is long
// and says what it is waiting for.
constexpr int kStartWaitMs = 180000;
constexpr int kQuietMs = 3000;

// The first line the simulator writes, its terminal's path; empty when none came within the wait or
// the simulator ended first.
QString simulatorTerminal(QProcess& sim) {
    QElapsedTimer clock;
    clock.start();
    bool told = false;
    if (!sim.waitForStarted(kStartWaitMs)) return {};
    while (!sim.canReadLine() && sim.state() == QProcess::Running && clock.elapsed() < kStartWaitMs) {
        sim.waitForReadyRead(500);
        if (!told && clock.elapsed() >= kQuietMs && !sim.canReadLine()) {
            say(
                QStringLiteral("waiting for the instrument simulator to fill the demo memory and open its "
                               "terminal ..."));
            told = true;
        }
    }
    return sim.canReadLine() ? QString::fromLocal8Bit(sim.readLine()).trimmed() : QString();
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

// The erase-check pause of the demo instrument in the folder's settings file: written when the file
// holds no "Delay", or the 300 the program writes when it held none (30 s per check: a demo run with
// data removal would spend most of its time waiting). Any other value is the user's and stays.
bool setEraseCheckDelay(const QString& folder) {
    QFile file(QDir(folder).filePath(QStringLiteral("ZD4410.ini")));
    QByteArray text;
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly)) return false;
        text = file.readAll();
        file.close();
    }
    const QByteArray line = "Delay\t" + QByteArray::number(demoinstrument::kEraseCheckDelayTicks);
    static const QRegularExpression anyDelay(
        QStringLiteral("^[ \\t]*Delay[ \\t]"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption);
    static const QRegularExpression writersDelay(
        QStringLiteral("^([ \\t]*Delay[ \\t]+)300[ \\t]*(\\r?)$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption);
    QString s = QString::fromLatin1(text);
    if (!s.contains(anyDelay)) {
        if (!s.isEmpty() && !s.endsWith(QLatin1Char('\n'))) s += QStringLiteral("\r\n");
        s += QString::fromLatin1(line) + QStringLiteral("\r\n");
    } else if (s.contains(writersDelay)) {
        s.replace(writersDelay, QStringLiteral("\\1%1\\2").arg(demoinstrument::kEraseCheckDelayTicks));
    } else {
        return true;
    }
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    return file.write(s.toLatin1()) == s.toLatin1().size();
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    bool fast = false;
    QString powerOnAfter;
    QStringList switches;
    const QStringList args = app.arguments().mid(1);
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--fast"))
            fast = true;
        else if (args[i] == QLatin1String("--power-on-after") && i + 1 < args.size())
            powerOnAfter = args[++i];
        else
            switches << args[i];
    }
    const QString folder = QDir::current().absoluteFilePath(QStringLiteral("zd4410-demo"));
    if (!QDir().mkpath(folder)) {
        say(QStringLiteral("cannot make the start folder ") + folder);
        return 1;
    }
    if (!setEraseCheckDelay(folder)) say(QStringLiteral("cannot set the erase-check pause in ZD4410.ini"));
    if (!catchSignals()) {
        say(QStringLiteral("cannot catch signals"));
        return 1;
    }

    QProcess sim;
    sim.setChildProcessModifier(endWithLauncher);
    sim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList simArgs{QStringLiteral("--demo-day"), firstDay(folder), QStringLiteral("--demo")};
    if (fast) simArgs << QStringLiteral("--baud") << QStringLiteral("0");
    if (!powerOnAfter.isEmpty()) simArgs << QStringLiteral("--power-on-after") << powerOnAfter;
    sim.start(QStringLiteral(ZD_INSTRUMENT_SIM), simArgs);
    const QString port = simulatorTerminal(sim);
    if (port.isEmpty()) {
        say(QStringLiteral("the instrument simulator did not start: ") +
            (sim.state() == QProcess::NotRunning
                 ? sim.errorString()
                 : QStringLiteral("it named no terminal within %1 s").arg(kStartWaitMs / 1000)));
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
    if (!program.waitForStarted(kStartWaitMs)) {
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
