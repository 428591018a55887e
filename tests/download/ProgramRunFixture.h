#pragma once
// The real program's automatic download out of process: the simulated instrument as its own program
// on a pseudo-terminal (found by the program through ZD4410_PORTS), the program started with
// "-4410" in a folder whose settings tick the automatic download, data removal and termination.
// Beside it, the same image downloaded in process gives the database a run must match.
// ZD4410_EXE and ZD_INSTRUMENT_SIM are the two programs' paths, defined by the test's target.

#include <QDate>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>
#include <functional>
#include <map>
#include <string>

#include <sys/stat.h>

#include "tests/app/ProgramProcess.h"
#include "tests/app/SerialLockFile.h"
#include "tests/download/DatabaseContent.h"
#include "tests/download/DownloadFixture.h"
#include "tests/support/ProcessWait.h"
#include "tests/support/ProgramErrors.h"

struct RunResult {
    bool ended = false;  // the program ended by itself
    int exitCode = -1;
    bool complete = false;  // "Automatic Mode Camplate Finished"
    bool failed = false;    // "Automatic Mode Failed Finished"
    bool erased = false;
    QString errors;             // the program's standard error
    bool portLockLeft = false;  // the serial port's lock file outlived the program
    QString serialLog;
};

class ProgramRunFixture : public DownloadFixture {
protected:
    void SetUp() override {
        DownloadFixture::SetUp();
        ASSERT_TRUE(work.isValid());
        image = everykind::image(2);
        source = QDir(work.path()).filePath(QStringLiteral("source.dat"));
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(image);
    }

    QString newFolder(const QString& name) {
        const QString folder = QDir(work.path()).filePath(name);
        QDir().mkpath(folder);
        return folder;
    }

    // The three automatic-mode boxes ticked; a pause of one tick between the erase checks.
    static void writeSettings(const QString& folder) {
        QFile ini(QDir(folder).filePath(QStringLiteral("ZD4410.ini")));
        if (ini.open(QIODevice::WriteOnly | QIODevice::Truncate))
            ini.write("Auto Load Mode\tTrue\tTrue\tTrue\r\nDelay\t1\r\n");
    }

    // One automatic run in folder, the simulator given simArgs beside the image; a run that neither
    // ends nor fails within limitMs is ended.
    RunResult run(const QString& folder, const QStringList& simArgs, int limitMs) {
        RunResult r;
        writeSettings(folder);
        QProcess sim;
        const QString slave = testsupport::startForFirstLine(
            sim, QStringLiteral(ZD_INSTRUMENT_SIM),
            QStringList{QStringLiteral("--baud"), QStringLiteral("0"), QStringLiteral("--image"), source} +
                simArgs);
        if (slave.isEmpty()) return r;
        // Another account reaches the terminal as it would its own serial device.
        if (!runAs.isEmpty()) ::chmod(QFile::encodeName(slave).constData(), 0666);

        QTemporaryDir runtime;
        QProcess program;
        QProcessEnvironment env = testsupport::programEnvironment(runtime.path());
        env.insert(QStringLiteral("ZD4410_PORTS"), slave);
        for (const auto& [name, value] : programVariables) env.insert(name, value);
        program.setProcessEnvironment(env);
        program.setWorkingDirectory(folder);
        if (runAs.isEmpty())
            testsupport::startTied(program, QStringLiteral(ZD4410_EXE), {QStringLiteral("-4410")},
                                   programSetup);
        else
            testsupport::startTied(program, QStringLiteral("setpriv"),
                                   runAs + QStringList{QStringLiteral("--"), QStringLiteral(ZD4410_EXE),
                                                       QStringLiteral("-4410")},
                                   programSetup);
        if (!program.waitForStarted(testsupport::kProcessWaitMs)) return r;

        const QString logPath = QDir(folder).filePath(QStringLiteral("SerialLog.log"));
        // Until the program ends by itself, or reports a failed run (after which it stays up).
        QElapsedTimer clock;
        clock.start();
        while (program.state() != QProcess::NotRunning && clock.elapsed() < limitMs) {
            program.waitForFinished(100);
            if (testsupport::fileText(logPath).contains(
                    QLatin1String("---Automatic Mode Failed Finished---")))
                break;
        }
        r.ended = program.state() == QProcess::NotRunning;
        const QString portLock = testsupport::serialLockFile(slave);
        r.portLockLeft = r.ended && !portLock.isEmpty() && QFileInfo::exists(portLock);
        if (r.ended) {
            r.exitCode = program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
        } else {
            // Ended as the system ends it, so its port's lock file goes with it.
            program.terminate();
            if (!program.waitForFinished(5000)) {
                program.kill();
                program.waitForFinished(5000);
            }
        }
        r.errors = testsupport::programErrors(program);
        sim.closeWriteChannel();
        if (!sim.waitForFinished(5000)) sim.kill();
        r.serialLog = testsupport::fileText(logPath);
        r.complete = r.serialLog.contains(QLatin1String("---Automatic Mode Camplate Finished---"));
        r.failed = r.serialLog.contains(QLatin1String("---Automatic Mode Failed Finished---"));
        r.erased = r.serialLog.contains(QLatin1String("--- Data Remove Start Sequence---"));
        return r;
    }

    // One automatic run in folder against the simulator holding `bytes`, its serial log its own (a
    // run's end is read from it, and a folder may see several runs).
    RunResult runOn(const QByteArray& bytes, const QString& folder) {
        QFile f(source);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) {
            ADD_FAILURE() << "cannot write " << source.toStdString();
            return {};
        }
        f.close();
        QFile::remove(QDir(folder).filePath(QStringLiteral("SerialLog.log")));
        return run(folder, {}, testsupport::kProgramRunMs);
    }

    // What the same image gives in process, through the same download (the reference).
    void referenceDownload() {
        sim.setImage(image);
        start();
        ASSERT_TRUE(plugIn());
        click(0);
        ASSERT_TRUE(window->CurrentInstrument().CommFlags());
    }

    QTemporaryDir work;
    QByteArray image;
    QString source;
    // Set in the program's environment over the fixed ones (another locale).
    std::map<QString, QString> programVariables;
    // Run in the program's process before it starts (a limit of its own): calls safe after a fork only.
    std::function<void()> programSetup;
    // setpriv's options when the program runs as another account (its uid and groups).
    QStringList runAs;
};
