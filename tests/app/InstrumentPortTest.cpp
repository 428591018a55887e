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

#include <cerrno>
#include <ctime>
#include <functional>

#include <sys/fsuid.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include "app/PortReport.h"
#include "app/ProgramEnd.h"
#include "app/frmMain.h"
#include "core/modMain.h"
#include "core/modMainSettings.h"
#include "device/modAddLib.h"
#include "device/uclLmif.h"
#include "download/DownloadControl.h"
#include "download/DownloadPage.h"
#include "platform/FileHandle.h"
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
    static bool waitFor(const std::function<bool()>& cond, int ms) {
        QElapsedTimer clock;
        clock.start();
        while (!cond() && clock.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        return cond();
    }
    // A lock file as another program leaves it, secondsOld ago.
    static void writeLock(const QString& path, const QByteArray& content, int secondsOld) {
        QFile::remove(path);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
        f.write(content);
        f.close();
        const time_t then = ::time(nullptr) - secondsOld;
        const struct utimbuf times { then, then };
        ASSERT_EQ(::utime(QFile::encodeName(path).constData(), &times), 0);
    }
    static QByteArray fileBytes(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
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
            // Not a terminal, to a user the group would not help (the superuser): found, with the
            // system's words.
            QString lines = c.deviceThere ? modMain::LoadResText(5776, c.ports, platform::errnoText(ENOTTY))
                                          : noPortLine();
            lines += QStringLiteral("\r\n") + modMain::LoadResText(c.deviceThere ? 5920 : 5881);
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

// A port another program holds (its lock file in the system's lock folder names it, and it runs with
// the device open) is told as found and held by that program, never as a matter of the user's groups,
// and its lock is left as it is, in whatever form that program wrote it (the serial-port library would
// take the HDB and older forms for stale); once that program has ended the port is opened at the next
// look, its lock now this program's.
TEST_F(InstrumentPortTest, APortAnotherProgramHoldsIsToldByItsNameAndOpenedOnceItEnds) {
    testsupport::PseudoTerminal terminal;
    ASSERT_FALSE(terminal.slavePath().isEmpty());
    const QString lock = testsupport::serialLockFile(terminal.slavePath());
    if (lock.isEmpty()) GTEST_SKIP() << "no writable lock folder";
    qputenv("ZD4410_PORTS", terminal.slavePath().toLocal8Bit());
    QProcess holder;
    testsupport::startSleeper(holder, terminal.slavePath());
    ASSERT_TRUE(holder.waitForStarted(testsupport::kProcessWaitMs));
    const QString pid = QString::number(holder.processId());
    const struct {
        const char* form;
        QByteArray content;
        int secondsOld;
    } forms[] = {
        {"as the serial-port library writes it: id, program, computer, machine, boot",
         testsupport::serialLibraryLock(holder.processId(), "sleep"), 0},
        {"the id alone, as HDB writes it", testsupport::tenPlacesLock(holder.processId()), 0},
        {"older than 30 s", pid.toLocal8Bit() + "\n", 120},
        {"the id in 4 raw bytes", testsupport::binaryLock(holder.processId()), 0},
    };
    for (const auto& form : forms) {
        SCOPED_TRACE(form.form);
        writeLock(lock, form.content, form.secondsOld);
        for (auto language : {platform::UiLanguage::English, platform::UiLanguage::Japanese}) {
            platform::setUiLanguage(language);
            start();
            EXPECT_FALSE(window->uclLM7726().PortOpen());
            EXPECT_EQ(lamp(), kLampGrey);
            EXPECT_EQ(infoLines(),
                      (modMain::LoadResText(5783, terminal.slavePath(), QStringLiteral("sleep"), pid) +
                       "\r\n" + modMain::LoadResText(5920))
                          .toStdString());
            if (language == platform::UiLanguage::Japanese) break;
            window.reset();
        }
        platform::setUiLanguage(platform::UiLanguage::System);
        waitFor([] { return false; }, 1500);  // a look or two
        EXPECT_FALSE(window->uclLM7726().PortOpen());
        window.reset();
        EXPECT_EQ(fileBytes(lock), form.content);
    }
    start();
    holder.kill();
    holder.waitForFinished(testsupport::kProcessWaitMs);
    EXPECT_TRUE(waitFor([&] { return window->uclLM7726().PortOpen(); }, testsupport::kProcessWaitMs));
    EXPECT_EQ(testsupport::serialLockHolder(terminal.slavePath()), qint64(::getpid()));
    window.reset();
    QFile::remove(lock);
}

// A lock left by a program that has ended is overcome at once, in any form, and so is one whose
// number the system has since given to another program (a sleep with nothing open), unless it names
// that program: the port opens, nothing to tell.
TEST_F(InstrumentPortTest, ALockAnEndedProgramLeftOrAReusedNumberIsOvercome) {
    testsupport::PseudoTerminal terminal;
    ASSERT_FALSE(terminal.slavePath().isEmpty());
    const QString lock = testsupport::serialLockFile(terminal.slavePath());
    if (lock.isEmpty()) GTEST_SKIP() << "no writable lock folder";
    qputenv("ZD4410_PORTS", terminal.slavePath().toLocal8Bit());
    const pid_t ended = [] {
        const pid_t child = ::fork();
        if (child == 0) ::_exit(0);
        ::waitpid(child, nullptr, 0);
        return child;
    }();
    QProcess other;
    testsupport::startSleeper(other);
    ASSERT_TRUE(other.waitForStarted(testsupport::kProcessWaitMs));
    const qint64 reused = other.processId();
    const struct {
        const char* form;
        QByteArray content;
    } forms[] = {
        {"an ended program's, as HDB writes it", testsupport::tenPlacesLock(ended)},
        {"an ended program's, in 4 raw bytes", testsupport::binaryLock(ended)},
        {"a reused number, as HDB writes it", testsupport::tenPlacesLock(reused)},
        {"a reused number, in 4 raw bytes", testsupport::binaryLock(reused)},
        {"a reused number, naming another program", testsupport::serialLibraryLock(reused, "minicom")},
    };
    for (const auto& form : forms) {
        SCOPED_TRACE(form.form);
        writeLock(lock, form.content, 0);
        start();
        EXPECT_TRUE(window->uclLM7726().PortOpen());
        EXPECT_EQ(lamp(), kLampGreen);
        EXPECT_EQ(infoLines(), "");
        EXPECT_EQ(testsupport::serialLockHolder(terminal.slavePath()), qint64(::getpid()));
        window.reset();
        EXPECT_FALSE(QFileInfo::exists(lock));
    }
    // The number's program named: a holder, told by its name.
    writeLock(lock, testsupport::serialLibraryLock(reused, "sleep"), 0);
    platform::setUiLanguage(platform::UiLanguage::English);
    start();
    EXPECT_FALSE(window->uclLM7726().PortOpen());
    EXPECT_EQ(infoLines(), (modMain::LoadResText(5783, terminal.slavePath(), QStringLiteral("sleep"),
                                                 QString::number(reused)) +
                            "\r\n" + modMain::LoadResText(5920))
                               .toStdString());
    window.reset();
    platform::setUiLanguage(platform::UiLanguage::System);
    QFile::remove(lock);
    other.kill();
    other.waitForFinished(testsupport::kProcessWaitMs);
}

// A lock an ended program of another account left in the sticky lock folder: this account may not
// remove it, so the port stays closed, the lock as it was, and the log names the file and its owner.
TEST_F(InstrumentPortTest, AnEndedProgramsLockThisAccountCannotRemoveIsToldWithItsFileAndOwner) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as two accounts";
    testsupport::PseudoTerminal terminal;
    ASSERT_FALSE(terminal.slavePath().isEmpty());
    const QString lock = testsupport::serialLockFile(terminal.slavePath());
    if (lock.isEmpty()) GTEST_SKIP() << "no writable lock folder";
    struct stat folder {};
    ASSERT_EQ(::stat(QFile::encodeName(QFileInfo(lock).path()).constData(), &folder), 0);
    if (!(folder.st_mode & S_ISVTX)) GTEST_SKIP() << "the lock folder is not sticky";
    qputenv("ZD4410_PORTS", terminal.slavePath().toLocal8Bit());
    const pid_t ended = [] {
        const pid_t child = ::fork();
        if (child == 0) ::_exit(0);
        ::waitpid(child, nullptr, 0);
        return child;
    }();
    const QByteArray content = QByteArray::number(ended).rightJustified(10) + "\n";
    writeLock(lock, content, 0);
    constexpr uid_t kOther = 64351, kThis = 64352;
    ASSERT_EQ(::chown(QFile::encodeName(lock).constData(), kOther, kOther), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
    {
        // This thread as another account for the files it touches.
        ::setfsgid(kThis);
        ::setfsuid(kThis);
        start();
        ::setfsuid(0);
        ::setfsgid(0);
    }
    EXPECT_FALSE(window->uclLM7726().PortOpen());
    EXPECT_EQ(lamp(), kLampGrey);
    EXPECT_EQ(infoLines(), (modMain::LoadResText(5777, terminal.slavePath(), lock, QString::number(kOther)) +
                            "\r\n" + modMain::LoadResText(5920))
                               .toStdString());
    window.reset();
    EXPECT_EQ(fileBytes(lock), content);
    QFile::remove(lock);
}

// A lock whose holder has ended but that this account may not remove, and one it cannot read, keep the
// port closed and are told with their file and owner.
TEST(PortReport, ALockThisAccountCannotRemoveOrReadIsToldWithItsFileAndOwner) {
    platform::setUiLanguage(platform::UiLanguage::English);
    platform::SerialLock lock;
    lock.path = QStringLiteral("/run/lock/LCK..ttyUSB0");
    lock.owner = QStringLiteral("anna");
    lock.state = platform::SerialLock::State::Stuck;
    const QString device = QStringLiteral("/dev/ttyUSB0");
    EXPECT_EQ(
        PortReport::Lines(device, true, lock),
        (QStringList{QStringLiteral("The instrument port /dev/ttyUSB0 was found, but its lock file "
                                    "/run/lock/LCK..ttyUSB0 keeps it shut: a program that has ended left it, "
                                    "and it belongs to the account anna, so this user cannot remove it. Ask "
                                    "anna or an administrator to delete /run/lock/LCK..ttyUSB0; the port is "
                                    "then opened by itself."),
                     QStringLiteral("The instrument port is tried again every second.")}));
    lock.state = platform::SerialLock::State::Unknown;
    EXPECT_EQ(
        PortReport::Lines(device, true, lock),
        (QStringList{modMain::LoadResText(5778, device, lock.path, lock.owner), modMain::LoadResText(5920)}));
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
