// The instrument port as the user meets it: the "Serial Port" lamp and the information log when
// no port can be found or opened, in both languages; and the port closed, its lock file gone,
// on every way the program ends.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>

#include <functional>

#include "app/ProgramEnd.h"
#include "app/frmMain.h"
#include "core/modMain.h"
#include "core/modMainSettings.h"
#include "device/modAddLib.h"
#include "device/uclLmif.h"
#include "download/DownloadControl.h"
#include "download/DownloadPage.h"
#include "platform/UiLanguage.h"
#include "platform/widgets/RichLog.h"
#include "platform/widgets/ScriptedDialogs.h"
#include "platform/widgets/Shape.h"
#include "tests/app/SerialLockFile.h"
#include "tests/app/StartFolderFixture.h"
#include "tests/support/ProcessWait.h"

namespace {

const QColor kLampGreen(0, 255, 0), kLampGrey(160, 160, 160);

class InstrumentPortTest : public StartFolderFixture {
protected:
    void SetUp() override {
        StartFolderFixture::SetUp();
        ProgramEnd::setEndHandler([this](int) { ++ends; });
        m_oldPorts = qgetenv("ZD4410_PORTS");
        qunsetenv("ZD4410_PORTS");
    }
    void TearDown() override {
        window.reset();
        ProgramEnd::setEndHandler({});
        modAddLib::SetPortLister({});
        if (m_oldPorts.isNull())
            qunsetenv("ZD4410_PORTS");
        else
            qputenv("ZD4410_PORTS", m_oldPorts);
        StartFolderFixture::TearDown();
    }

    void start() {
        window = std::make_unique<frmMain>();
        window->Show();
    }
    QColor lamp() const { return window->downloadPage()->shpStatus[0]->backColor(); }
    std::string infoLines() const {
        return window->downloadPage()->rtbLog->logText().trimmed().toStdString();
    }
    bool closeWith(int answer) {
        dialogs.msgBoxAnswers.push_back(answer);
        return window->close();
    }

    platform::ScriptedDialogs dialogs;
    std::unique_ptr<frmMain> window;
    int ends = 0;

private:
    QByteArray m_oldPorts;
};

QString noPortLine() {
    return modMain::LoadResText(5780, QStringLiteral("10C4:EA60"), QStringLiteral("ZD4410_PORTS"));
}

// No bridge and no ZD4410_PORTS; a path that names nothing; a device that is there but will not
// open as a serial port. The lamp is grey and the log says so, once, after start-up and again
// after the power-off reset, which empties the log.
TEST_F(InstrumentPortTest, NoUsablePortGreysTheLampAndSaysWhyInEitherLanguage) {
    const QString notATerminal = dir.filePath(QStringLiteral("ttyUSB9"));
    {
        QFile f(notATerminal);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    struct Case {
        const char* name;
        QString ports;  // ZD4410_PORTS; empty: unset
        bool deviceThere;
    };
    const Case cases[] = {
        {"no port at all", QString(), false},
        {"a path that names nothing", dir.filePath(QStringLiteral("ttyACM7")), false},
        {"a device that will not open", notATerminal, true},
    };
    for (auto language : {platform::UiLanguage::English, platform::UiLanguage::Japanese}) {
        platform::setUiLanguage(language);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            if (c.ports.isEmpty())
                qunsetenv("ZD4410_PORTS");
            else
                qputenv("ZD4410_PORTS", c.ports.toLocal8Bit());
            QString lines = noPortLine();
            if (c.deviceThere) lines += QStringLiteral("\r\n") + modMain::LoadResText(5781, c.ports);
            lines += QStringLiteral("\r\n") + modMain::LoadResText(5881);
            const std::string expected = lines.toStdString();
            start();
            EXPECT_EQ(lamp(), kLampGrey);
            EXPECT_EQ(infoLines(), expected);
            window->downloadControl()->ResetAfterPowerOff();
            EXPECT_EQ(lamp(), kLampGrey);
            EXPECT_EQ(infoLines(), expected);
            window.reset();
        }
    }
}

// The program started before the instrument's cable is plugged in (the path named in ZD4410_PORTS
// is not there yet), and a port gone while it was closed (at the instrument's power-off): told once,
// looked for again, and found within seconds once it is there, the lamp green.
TEST_F(InstrumentPortTest, APortThatComesLaterIsFoundAndTheLookIsToldOnce) {
    testsupport::PseudoTerminal terminal;
    ASSERT_FALSE(terminal.slavePath().isEmpty());
    const QString port = dir.filePath(QStringLiteral("port"));
    qputenv("ZD4410_PORTS", port.toLocal8Bit());
    const std::string lookedFor = (noPortLine() + "\r\n" + modMain::LoadResText(5881)).toStdString();
    const auto waitFor = [](const std::function<bool()>& cond, int ms) {
        QElapsedTimer clock;
        clock.start();
        while (!cond() && clock.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        return cond();
    };
    start();
    EXPECT_FALSE(window->uclLM7726().PortOpen());
    EXPECT_EQ(lamp(), kLampGrey);
    EXPECT_EQ(infoLines(), lookedFor);
    waitFor([] { return false; }, 2500);  // a few looks
    EXPECT_EQ(infoLines(), lookedFor) << "one line, not one per look";

    for (int plugged = 1; plugged <= 2; ++plugged) {
        SCOPED_TRACE(plugged);
        ASSERT_TRUE(QFile::link(terminal.slavePath(), port));
        QElapsedTimer found;
        found.start();
        ASSERT_TRUE(waitFor([&] { return window->uclLM7726().PortOpen(); }, 10000));
        EXPECT_LT(found.elapsed(), 3000);
        EXPECT_EQ(lamp(), kLampGreen);
        EXPECT_EQ(infoLines(), lookedFor + "\r\n" + modMain::LoadResText(5884, port).toStdString());
        if (plugged == 2) break;
        // The instrument switched off: its port closed, and gone before the reset opens it again.
        window->uclLM7726().setPortOpen(false);
        ASSERT_TRUE(QFile::remove(port));
        window->downloadControl()->ResetAfterPowerOff();
        EXPECT_FALSE(window->uclLM7726().PortOpen());
        EXPECT_EQ(lamp(), kLampGrey);
        EXPECT_EQ(infoLines(), lookedFor);
    }
}

// A port another program holds (its lock file in the system's lock folder names it and it runs) is
// told as held by that program, never as a matter of the user's groups; once that program lets it
// go the port is opened at the next look.
TEST_F(InstrumentPortTest, APortAnotherProgramHoldsIsToldByItsName) {
    testsupport::PseudoTerminal terminal;
    ASSERT_FALSE(terminal.slavePath().isEmpty());
    const QString lock = testsupport::serialLockFile(terminal.slavePath());
    if (lock.isEmpty()) GTEST_SKIP() << "no writable lock folder";
    qputenv("ZD4410_PORTS", terminal.slavePath().toLocal8Bit());
    QProcess holder;
    testsupport::startTied(holder, QStringLiteral("sleep"), {QStringLiteral("600")});
    ASSERT_TRUE(holder.waitForStarted(testsupport::kProcessWaitMs));
    const QString pid = QString::number(holder.processId());
    {
        // As the serial-port library writes it: process id, program, computer.
        QFile f(lock);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write((pid + "\nsleep\n" + QSysInfo::machineHostName() + "\n").toLocal8Bit());
    }
    for (auto language : {platform::UiLanguage::English, platform::UiLanguage::Japanese}) {
        platform::setUiLanguage(language);
        start();
        EXPECT_FALSE(window->uclLM7726().PortOpen());
        EXPECT_EQ(lamp(), kLampGrey);
        EXPECT_EQ(infoLines(),
                  (noPortLine() + "\r\n" +
                   modMain::LoadResText(5783, terminal.slavePath(), QStringLiteral("sleep"), pid) + "\r\n" +
                   modMain::LoadResText(5881))
                      .toStdString());
        if (language == platform::UiLanguage::Japanese) break;
        window.reset();
    }
    holder.kill();
    holder.waitForFinished(testsupport::kProcessWaitMs);
    QElapsedTimer clock;
    clock.start();
    while (!window->uclLM7726().PortOpen() && clock.elapsed() < testsupport::kProcessWaitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_TRUE(window->uclLM7726().PortOpen());
    window.reset();
    QFile::remove(lock);
    platform::setUiLanguage(platform::UiLanguage::System);
}

TEST_F(InstrumentPortTest, AnOpenPortKeepsTheLampGreenAndTheLogQuiet) {
    testsupport::PseudoTerminal terminal;
    ASSERT_FALSE(terminal.slavePath().isEmpty());
    qputenv("ZD4410_PORTS", terminal.slavePath().toLocal8Bit());
    start();
    EXPECT_TRUE(window->uclLM7726().PortOpen());
    EXPECT_EQ(lamp(), kLampGreen);
    EXPECT_EQ(infoLines(), "");
}

// The serial-port library locks the device with a file that holds the process id; a run that
// ends without closing the port leaves it behind for every other program to trip over.
TEST_F(InstrumentPortTest, EveryEndClosesThePortAndRemovesItsLockFile) {
    testsupport::PseudoTerminal terminal;
    ASSERT_FALSE(terminal.slavePath().isEmpty());
    const QString lock = testsupport::serialLockFile(terminal.slavePath());
    if (lock.isEmpty()) GTEST_SKIP() << "no writable lock folder";
    qputenv("ZD4410_PORTS", terminal.slavePath().toLocal8Bit());

    // "End ?" answered Yes: closed while the window still exists.
    start();
    ASSERT_TRUE(window->uclLM7726().PortOpen());
    ASSERT_TRUE(QFileInfo::exists(lock)) << lock.toStdString();
    EXPECT_TRUE(closeWith(platform::vbYes));
    EXPECT_FALSE(QFileInfo::exists(lock));
    window.reset();

    // The immediate end of the automatic termination.
    modMain::ClearSettingsValues();
    start();
    ASSERT_TRUE(QFileInfo::exists(lock));
    ProgramEnd::End(0);
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(window->uclLM7726().PortOpen());
    EXPECT_FALSE(QFileInfo::exists(lock));
    window.reset();

    // A termination signal while idle: the ordinary end without the question.
    modMain::ClearSettingsValues();
    start();
    ASSERT_TRUE(QFileInfo::exists(lock));
    window->EndOnSignal(15);
    EXPECT_EQ(ends, 2);
    EXPECT_FALSE(QFileInfo::exists(lock));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("ZD4410.LCK"))));
    EXPECT_TRUE(dialogs.prompts.size() == 1);  // only the first end asked
}

}  // namespace
