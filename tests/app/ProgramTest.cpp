// The real program, started as its own process in an empty folder on the offscreen platform:
// its files appear, a second copy and a second program on its data location are turned away,
// and a lock left by a killed run is taken over.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>

#include "app/ProgramEnd.h"
#include "app/frmMain.h"
#include "app/frmOpen.h"
#include "core/modMain.h"
#include "core/modMainSettings.h"
#include "device/modAddLib.h"
#include "platform/InstanceLock.h"
#include "platform/UiLanguage.h"
#include "platform/widgets/ScriptedDialogs.h"
#include "tests/app/ProgramProcess.h"
#include "tests/app/SerialLockFile.h"

namespace {

using testsupport::fileText;

// Polls for a condition on the files; bounded, the program needs its splash time first.
template <typename F>
bool waitFor(F&& condition, int timeoutMs = 30000) {
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > timeoutMs) return false;
        QThread::msleep(50);
    }
    return true;
}

}  // namespace

TEST(Program, StartsInAnEmptyFolderAndHoldsItsDataLocation) {
    QTemporaryDir folder, runtime;
    ASSERT_TRUE(folder.isValid() && runtime.isValid());
    const QDir dir(folder.path());

    QProcess program;
    QProcessEnvironment env = testsupport::programEnvironment(runtime.path());
    env.insert(QStringLiteral("COMPUTERNAME"), QStringLiteral("FIELD-PC"));
    env.insert(QStringLiteral("USERNAME"), QStringLiteral("officer"));
    env.remove(QStringLiteral("ZD4410_PORTS"));
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(folder.path());
    program.start(QStringLiteral(ZD4410_EXE), {});
    ASSERT_TRUE(program.waitForStarted());

    ASSERT_TRUE(waitFor([&] { return fileText(dir.filePath("SerialLog.log")).contains("Standby"); }));
    EXPECT_TRUE(QFileInfo(dir.filePath("Data")).isDir());
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("ZD4410.db")));
    EXPECT_EQ(fileText(dir.filePath("ZD4410.LCK")), QStringLiteral("FIELD-PC\r\nofficer\r\n"));
    const QString log = fileText(dir.filePath("SerialLog.log"));
    EXPECT_TRUE(log.section(QLatin1Char(' '), 1).startsWith(QStringLiteral("Serial Port Standby. Date = ")))
        << log.toStdString();
    EXPECT_EQ(program.state(), QProcess::Running);

    // In this process: the same user's second copy, then another program on the data location.
    platform::ScriptedDialogs dialogs;
    int ends = 0;
    ProgramEnd::setEndHandler([&](int) { ++ends; });
    modAddLib::SetPortLister([](const QString&) { return QStringList(); });
    platform::setUiLanguage(platform::UiLanguage::English);
    const QString oldCwd = QDir::currentPath();
    QDir::setCurrent(folder.path());

    platform::InstanceLock::setInstanceLockPathForTesting(QDir(runtime.path()).filePath("zd4410.instance"));
    {
        frmOpen splash;
        EXPECT_FALSE(splash.Form_Load({QStringLiteral("zd4410")}));
        EXPECT_EQ(dialogs.prompts.value(0), QStringLiteral("It has already started."));
    }
    platform::InstanceLock::setInstanceLockPathForTesting(QString());

    modMain::ClearSettingsValues();
    modMain::ProgramFolder = folder.path();
    qputenv("COMPUTERNAME", "OFFICE-PC");
    qputenv("USERNAME", "clerk");
    {
        frmMain second;
        second.Show();
        EXPECT_TRUE(second.programEnded());
        EXPECT_EQ(dialogs.prompts.value(1),
                  QStringLiteral("A data base is being used for officer on FIELD-PC."));
    }
    EXPECT_EQ(ends, 2);
    EXPECT_EQ(fileText(dir.filePath("ZD4410.LCK")), QStringLiteral("FIELD-PC\r\nofficer\r\n"));

    // A run that ends at once leaves its lock file, held by nobody: the next start takes it over.
    program.kill();
    program.waitForFinished();
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("ZD4410.LCK")));
    modMain::ClearSettingsValues();
    {
        frmMain third;
        third.Show();
        EXPECT_FALSE(third.programEnded());
        EXPECT_EQ(fileText(dir.filePath("ZD4410.LCK")), QStringLiteral("OFFICE-PC\r\nclerk\r\n"));
    }
    EXPECT_EQ(dialogs.prompts.size(), 2);

    qunsetenv("COMPUTERNAME");
    qunsetenv("USERNAME");
    QDir::setCurrent(oldCwd);
    ProgramEnd::setEndHandler({});
    modAddLib::SetPortLister({});
    platform::setUiLanguage(platform::UiLanguage::System);
}

// Logout or shutdown sends SIGTERM: the program ends through its own steps, so the instrument
// port's lock file does not stay behind with a dead process id, the lock file of the data
// location goes and the settings are saved.
TEST(Program, TerminationSignalClosesThePortAndEndsInOrder) {
    QTemporaryDir folder, runtime;
    ASSERT_TRUE(folder.isValid() && runtime.isValid());
    const QDir dir(folder.path());
    testsupport::PseudoTerminal terminal;
    ASSERT_FALSE(terminal.slavePath().isEmpty());
    const QString portLock = testsupport::serialLockFile(terminal.slavePath());
    if (portLock.isEmpty()) GTEST_SKIP() << "no writable lock folder";

    QProcess program;
    QProcessEnvironment env = testsupport::programEnvironment(runtime.path());
    env.insert(QStringLiteral("ZD4410_PORTS"), terminal.slavePath());
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(folder.path());
    program.start(QStringLiteral(ZD4410_EXE), {});
    ASSERT_TRUE(program.waitForStarted());

    ASSERT_TRUE(waitFor([&] { return fileText(dir.filePath("SerialLog.log")).contains("Standby"); }));
    ASSERT_TRUE(QFileInfo::exists(portLock)) << portLock.toStdString();
    EXPECT_TRUE(fileText(portLock).contains(QString::number(program.processId())));
    ASSERT_EQ(::kill(pid_t(program.processId()), SIGTERM), 0);
    ASSERT_TRUE(program.waitForFinished(10000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 128 + SIGTERM);
    EXPECT_FALSE(QFileInfo::exists(portLock));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("ZD4410.LCK")));
    EXPECT_TRUE(fileText(dir.filePath("ZD4410.ini")).contains(QStringLiteral("Execute Count\t1")));
}
