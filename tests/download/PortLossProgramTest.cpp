// The real program in the automatic mode, the simulator program on a pseudo-terminal: after a run,
// with the instrument switched off, the simulator ends and its end of the terminal closes (as when
// the demo's instrument ends; a pulled USB bridge is the same to the program). The loss is told
// once, nothing else of it is written, no connect attempt goes to the dead port; the port is found
// again when an instrument is there once more, and the program ends the ordinary way when asked.
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <fcntl.h>
#include <unistd.h>

#include "tests/app/ProgramProcess.h"
#include "tests/app/SerialLockFile.h"
#include "tests/download/ProgramRunFixture.h"

namespace {

class PortLossProgram : public ProgramRunFixture {
public:
    using ProgramRunFixture::newFolder;
    static bool waitFor(const std::function<bool()>& cond, int ms) {
        QElapsedTimer clock;
        clock.start();
        while (!cond() && clock.elapsed() < ms) QThread::msleep(50);
        return cond();
    }
    // The simulator program started on a terminal of its own; its terminal's path.
    QString startSimulator(QProcess& sim, const QStringList& faults) {
        return testsupport::startForFirstLine(
            sim, QStringLiteral(ZD_INSTRUMENT_SIM),
            QStringList{QStringLiteral("--baud"), QStringLiteral("0"), QStringLiteral("--image"), source} +
                faults);
    }
    // The program started in `folder` in the automatic mode without removal or termination (the
    // program stays up after a run), its port named `port`; true once it runs.
    static bool startProgram(QProcess& program, const QTemporaryDir& runtime, const QString& folder,
                             const QString& port) {
        QFile ini(QDir(folder).filePath(QStringLiteral("ZD4410.ini")));
        if (!ini.open(QIODevice::WriteOnly)) return false;
        ini.write("Auto Load Mode\tTrue\tFalse\tFalse\r\n");
        ini.close();
        QProcessEnvironment env = testsupport::programEnvironment(runtime.path());
        env.insert(QStringLiteral("ZD4410_PORTS"), port);
        program.setProcessEnvironment(env);
        program.setWorkingDirectory(folder);
        testsupport::startTied(program, QStringLiteral(ZD4410_EXE), {QStringLiteral("-4410")});
        return program.waitForStarted(testsupport::kProcessWaitMs);
    }
    // The serial log's lines after the first that holds `from`.
    static QStringList linesAfter(const QString& log, const QString& from) {
        const QStringList lines = log.split(QStringLiteral("\r\n"));
        for (qsizetype i = 0; i < lines.size(); ++i)
            if (lines[i].contains(from)) return lines.mid(i + 1);
        return {};
    }
};

// The program's port is a link to the terminal, as a bridge's device name that comes back when the
// bridge is plugged in again: after the loss it is pointed at a new instrument's terminal, and the
// program finds it there by itself. The terminal closes after a run, with the instrument off, or
// during a run's memory read (each block a little late, so that the read lasts).
void TheLossIsToldOnceAndThePortFoundAgain(PortLossProgram& t, bool duringARun) {
    const QString folder = t.newFolder(QStringLiteral("run"));
    QProcess first, second;
    const QString slave = t.startSimulator(
        first, duringARun ? QStringList{QStringLiteral("--fault"), QStringLiteral("late:EP,R,:-1:0:50")}
                          : QStringList{});
    ASSERT_TRUE(slave.startsWith(QStringLiteral("/dev/"))) << slave.toStdString();
    // Held by the test until the program has ended: the terminal's number is not given to another
    // test's simulator meanwhile.
    const int keep = ::open(slave.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(keep, 0);
    const QString port = QDir(folder).filePath(QStringLiteral("port"));
    ASSERT_TRUE(QFile::link(slave, port));

    QTemporaryDir runtime;
    QProcess program;
    ASSERT_TRUE(PortLossProgram::startProgram(program, runtime, folder, port));
    const QString logPath = QDir(folder).filePath(QStringLiteral("SerialLog.log"));
    const auto log = [&] { return testsupport::fileText(logPath); };
    const QLatin1String complete("---Automatic Mode Camplate Finished---"),
        failed("---Automatic Mode Failed Finished---");

    if (duringARun) {
        ASSERT_TRUE(PortLossProgram::waitFor([&] { return log().contains(QLatin1String("EP,R,")); },
                                             testsupport::kProgramRunMs))
            << log().toStdString();
    } else {
        // The run is over and the port open again after the power-off: the program looks for the
        // instrument, which stays off.
        const QString standby = modMain::LoadResText(5541).section(QLatin1Char('.'), 0, 0);
        const auto afterTheRun = [&] {
            const QStringList lines = log().split(QStringLiteral("\r\n"));
            if (lines.filter(standby).size() < 2) return QStringList();
            return lines.mid(lines.lastIndexOf(lines.filter(standby).last()) + 1);
        };
        ASSERT_TRUE(
            PortLossProgram::waitFor([&] { return !afterTheRun().filter(QLatin1String("RC,R,")).isEmpty(); },
                                     testsupport::kProgramRunMs))
            << log().toStdString();
        ASSERT_EQ(log().count(complete), 1);
    }

    // The instrument's end of the terminal closes.
    const QString gone = modMain::LoadResText(5870);
    first.kill();
    ASSERT_TRUE(first.waitForFinished(10000));
    const qsizetype before = log().size();
    EXPECT_TRUE(PortLossProgram::waitFor([&] { return log().contains(gone); }, 20000));
    QThread::msleep(15000);
    EXPECT_EQ(log().count(gone), 1);
    EXPECT_EQ(log().count(QLatin1String("Receive Buffer Over Flow")), 0);
    EXPECT_EQ(log().mid(before).count(QLatin1String("RC,R,")), 0) << "a connect attempt on the dead port";
    if (duringARun) {
        // The run ends as failed, and tells no more of the loss.
        EXPECT_EQ(log().count(failed), 1) << log().mid(before).toStdString();
        EXPECT_EQ(log().count(complete), 0);
    } else {
        // Nothing more of it.
        const QStringList after = PortLossProgram::linesAfter(log(), gone);
        EXPECT_TRUE(after.filter(QRegularExpression(QStringLiteral("\\S"))).isEmpty())
            << after.join(QLatin1Char('\n')).toStdString();
    }
    ASSERT_EQ(program.state(), QProcess::Running)
        << QString::fromLocal8Bit(program.readAllStandardError()).toStdString();

    // Plugged in again: the port's name leads to an instrument once more, and the program finds it
    // and runs its automatic download.
    const QString slave2 = t.startSimulator(second, {});
    ASSERT_TRUE(slave2.startsWith(QStringLiteral("/dev/"))) << slave2.toStdString();
    const QString link = port + QStringLiteral(".new");
    ASSERT_TRUE(QFile::link(slave2, link));
    ASSERT_EQ(::rename(link.toLocal8Bit().constData(), port.toLocal8Bit().constData()), 0);
    EXPECT_TRUE(PortLossProgram::waitFor([&] { return log().count(complete) == (duringARun ? 1 : 2); },
                                         testsupport::kProgramRunMs))
        << log().mid(before).toStdString();

    // Asked to end: the ordinary end (no instrument step holds it), its data lock file deleted; the
    // program ends before the instrument's terminal goes.
    const qint64 pid = program.processId();
    program.terminate();
    ASSERT_TRUE(program.waitForFinished(20000));
    ::close(keep);
    second.closeWriteChannel();
    if (!second.waitForFinished(10000)) second.kill();
    EXPECT_FALSE(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("ZD4410.LCK"))))
        << "the program ended the ordinary way";
    // The first terminal's number may since be another test's: a lock there must not be this program's.
    for (const QString& device : {slave, slave2})
        EXPECT_NE(testsupport::serialLockHolder(device), pid)
            << testsupport::serialLockFile(device).toStdString();
}

// The program started before the instrument: the port's name leads nowhere yet. Plugged in later,
// the port is found within seconds, the instrument connected and its automatic download runs.
TEST_F(PortLossProgram, APortPluggedInAfterTheStartIsFoundAndARunWorks) {
    const QString folder = newFolder(QStringLiteral("later"));
    const QString port = QDir(folder).filePath(QStringLiteral("port"));
    QTemporaryDir runtime;
    QProcess program, sim;
    ASSERT_TRUE(startProgram(program, runtime, folder, port));
    const QString logPath = QDir(folder).filePath(QStringLiteral("SerialLog.log"));
    const auto log = [&] { return testsupport::fileText(logPath); };
    // Up, and looking for the port for a while.
    const QString standby = modMain::LoadResText(5541).section(QLatin1Char('.'), 0, 0);
    ASSERT_TRUE(waitFor([&] { return log().contains(standby); }, 30000));
    QThread::msleep(4000);
    EXPECT_FALSE(log().contains(QLatin1String("RC,R,")));

    const QString slave = startSimulator(sim, {});
    ASSERT_TRUE(slave.startsWith(QStringLiteral("/dev/"))) << slave.toStdString();
    const int keep = ::open(slave.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(keep, 0);
    ASSERT_TRUE(QFile::link(slave, port));
    EXPECT_TRUE(waitFor([&] { return log().contains(QLatin1String("RC,R,")); }, 5000))
        << "found within seconds";
    EXPECT_TRUE(
        waitFor([&] { return log().contains(QLatin1String("---Automatic Mode Camplate Finished---")); },
                testsupport::kProgramRunMs))
        << log().toStdString();

    program.terminate();
    ASSERT_TRUE(program.waitForFinished(20000));
    ::close(keep);
    sim.closeWriteChannel();
    if (!sim.waitForFinished(10000)) sim.kill();
}

TEST_F(PortLossProgram, AfterARunTheLossIsToldOnceAndThePortIsFoundAgain) {
    TheLossIsToldOnceAndThePortFoundAgain(*this, false);
}

TEST_F(PortLossProgram, DuringARunTheLossIsToldOnceTheRunFailsAndThePortIsFoundAgain) {
    TheLossIsToldOnceAndThePortFoundAgain(*this, true);
}

}  // namespace
