// The program on a desk as a person has it: a virtual X display with a window manager that frames,
// stacks and focuses windows, keys and clicks sent through the X server to wherever the keyboard
// focus is. Each test starts its own display (tests/support/VirtualDesk.h) and runs its part that
// needs the desk there: the keyboard in a box of the main window while a run starts and goes on,
// and the main window's size over several starts. Without Xvfb the tests are skipped; scripts/setup
// installs it.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "tests/app/ProgramProcess.h"
#include "tests/download/AutomaticRunsFixture.h"
#include "tests/support/VirtualDesk.h"

namespace {

bool onTheDesk() {
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// ---- the part that runs on the desk ---------------------------------------------------------

class OnTheDesk : public AutomaticRunsFixture {
protected:
    void SetUp() override {
        if (!onTheDesk()) GTEST_SKIP() << "runs on the virtual desk that Desk.* starts";
        AutomaticRunsFixture::SetUp();
    }

    // A person's click at the middle of the widget, through the X server.
    static bool click(QWidget& w) {
        const QPoint at = w.mapToGlobal(w.rect().center());
        return testsupport::VirtualDesk::xdotool({QStringLiteral("mousemove"), QString::number(at.x()),
                                                  QString::number(at.y()), QStringLiteral("click"),
                                                  QStringLiteral("1")});
    }
    // What a person types into the box while a run starts: text, Space, Esc and Enter, each of
    // which would press a focused Cancel or the window's cancel button.
    static bool typeIntoTheRun() {
        using testsupport::VirtualDesk;
        return VirtualDesk::xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"),
                                     QStringLiteral(" 2")}) &&
               VirtualDesk::xdotool({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("40"),
                                     QStringLiteral("space"), QStringLiteral("Escape"),
                                     QStringLiteral("Return")});
    }
};

// The person shows the Set page between two runs and clicks into the empty User ID box; the next
// run starts while the keyboard is there, and the person types into it as the run begins and while
// it reads the memory. The progress window stands above the main window but takes no key: nothing
// cancels the run, which ends with its erase and power-off, and the latest calibration stored holds
// the instrument's own user ID, one row for the instrument.
TEST_F(OnTheDesk, DISABLED_KeysTypedWhileARunStartsNeverReachItsCancel) {
    ASSERT_TRUE(startWindow());
    ASSERT_TRUE(runOver(1)) << infoText().toStdString();
    ASSERT_TRUE(betweenRuns());
    refillMemory();  // the next run reads every log again: a read long enough to type into

    ASSERT_TRUE(click(*window->cmdInst[4]));
    ASSERT_TRUE(waitFor([&] { return !window->setPage()->isHidden(); }, 10000));
    QLineEdit& user = userBox();
    ASSERT_TRUE(user.text().isEmpty());
    ASSERT_TRUE(click(user));
    ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == &user; }, 10000))
        << "the keyboard is in the User ID box";
    // The keys reach the box: typed and taken back again.
    ASSERT_TRUE(testsupport::VirtualDesk::xdotool({QStringLiteral("type"), QStringLiteral("ab")}));
    ASSERT_TRUE(waitFor([&] { return user.text() == QLatin1String("AB"); }, 10000))
        << user.text().toStdString();
    ASSERT_TRUE(testsupport::VirtualDesk::xdotool(
        {QStringLiteral("key"), QStringLiteral("BackSpace"), QStringLiteral("BackSpace")}));
    ASSERT_TRUE(waitFor([&] { return user.text().isEmpty(); }, 10000));

    // The run goes on inside the event loop's waits: the keys are typed from there.
    frmUpload& upload = window->downloadControl()->Upload();
    int typed = 0;  // 1: as the run began, 2: also while it read the memory
    bool allSent = true;
    QTimer person;
    person.setInterval(20);
    QObject::connect(&person, &QTimer::timeout, [&] {
        if (!runShowsItsCancel() || (typed == 1 && modMain::RunState != 1) || typed == 2) return;
        ++typed;
        allSent = typeIntoTheRun() && allSent;
    });
    person.start();
    ASSERT_TRUE(runOver(2)) << infoText().toStdString();

    person.stop();
    EXPECT_EQ(typed, 2) << "keys typed as the run began and while it read the memory";
    EXPECT_TRUE(allSent);
    EXPECT_FALSE(upload.Canceled());
    const QStringList log = serialLog();
    EXPECT_TRUE(log.filter(QStringLiteral("= User Cancel =")).isEmpty());
    EXPECT_EQ(log.filter(QStringLiteral("---Automatic Mode Camplate Finished---")).size(), 2)
        << infoText().toStdString();
    EXPECT_EQ(latestCalibrations().join(QLatin1String(" | ")).toStdString(),
              instrumentIdentity().toStdString());
}

// ---- the tests that set up the desk ---------------------------------------------------------

// Runs the named test of this program on a new virtual desk; the result is that test's.
void runOnADesk(const QString& test) {
    testsupport::VirtualDesk desk;
    ASSERT_TRUE(desk.start()) << desk.why().toStdString();
    QProcess child;
    child.setProcessEnvironment(desk.environment());
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_also_run_disabled_tests"),
                                                          QStringLiteral("--gtest_filter=") + test});
    ASSERT_TRUE(child.waitForStarted(10000));
    const bool ended = desk.waitFor([&] { return child.state() == QProcess::NotRunning; }, 240000);
    if (!ended) {
        child.kill();
        child.waitForFinished(5000);
    }
    const QString output = QString::fromLocal8Bit(child.readAll());
    ASSERT_TRUE(ended) << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QLatin1String("[  PASSED  ] 1 test."))) << output.toStdString();
}

#define SKIP_WITHOUT_A_DESK()                                                                             \
    do {                                                                                                  \
        const QStringList missing = testsupport::VirtualDesk::missingPrograms();                          \
        if (missing.contains(QLatin1String("Xvfb")))                                                      \
            GTEST_SKIP() << "Xvfb is not installed (scripts/setup installs it with openbox and xdotool)"; \
        ASSERT_TRUE(missing.isEmpty()) << "scripts/setup installs " << missing.join(' ').toStdString();   \
    } while (false)

TEST(Desk, KeysTypedWhileARunStartsNeverReachItsCancel) {
    SKIP_WITHOUT_A_DESK();
    runOnADesk(QStringLiteral("OnTheDesk.DISABLED_KeysTypedWhileARunStartsNeverReachItsCancel"));
}

// The main window started three times on the desk and ended each time (its settings written): the
// size kept in the settings file stays what it was, though the window manager frames the window.
TEST(Desk, TheMainWindowKeepsItsSizeOverThreeStarts) {
    SKIP_WITHOUT_A_DESK();
    testsupport::VirtualDesk desk;
    ASSERT_TRUE(desk.start()) << desk.why().toStdString();
    QTemporaryDir folder;
    const QString ini = QDir(folder.path()).filePath(QStringLiteral("ZD4410.ini"));
    const QString stored = QStringLiteral("Size Values\t0\t12630\t9375");  // 842 x 625 pixels
    {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("Execute Count\t5\r\n%1\r\n").arg(stored).toUtf8());
    }
    const QRegularExpression sizeLine(QStringLiteral("Size Values\t[^\r\n]*"));
    const QRegularExpression widthLine(QStringLiteral("WIDTH=(\\d+)"));
    for (int start = 1; start <= 3; ++start) {
        SCOPED_TRACE(start);
        QProcess program;
        QProcessEnvironment env = desk.environment();
        env.insert(QStringLiteral("ZD4410_PORTS"), QDir(folder.path()).filePath(QStringLiteral("no-port")));
        env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        program.setProcessEnvironment(env);
        program.setWorkingDirectory(folder.path());
        program.start(QStringLiteral(ZD4410_EXE), QStringList{});
        ASSERT_TRUE(program.waitForStarted(10000));
        // Up and framed: the window's inside is narrower than the outer size it was given.
        int width = 0;
        const bool framed = desk.waitFor(
            [&] {
                QString found, geometry;
                if (!desk.xdotoolHere({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                       QStringLiteral("--name"), QStringLiteral("Data Logger Management")},
                                      &found))
                    return false;
                desk.xdotoolHere({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"),
                                  found.split(QLatin1Char('\n')).first().trimmed()},
                                 &geometry);
                width = widthLine.match(geometry).captured(1).toInt();
                return width > 0 && width < 842;
            },
            30000);
        program.terminate();  // the ordinary end: the settings file is written
        ASSERT_TRUE(program.waitForFinished(20000));
        ASSERT_TRUE(framed) << "the window's inside is not narrower than the outer size stored: " << width;
        EXPECT_EQ(sizeLine.match(testsupport::fileText(ini)).captured(0).toStdString(), stored.toStdString());
    }
}

}  // namespace
