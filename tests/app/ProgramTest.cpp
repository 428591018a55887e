// The real program, started as its own process in an empty folder on the offscreen platform:
// its files appear, a second copy and a second program on its data location are turned away,
// a lock left by a killed run is taken over, and a start folder whose name does not read back as
// itself is told and left untouched.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <vector>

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
#include "tests/support/ProcessWait.h"

namespace {

using testsupport::fileText;

// Polls for a condition on the files; bounded, the program needs its splash time first.
template <typename F>
bool waitFor(F&& condition, int timeoutMs = testsupport::kProcessWaitMs) {
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > timeoutMs) return false;
        QThread::msleep(50);
    }
    return true;
}

// The names in a folder given by its bytes, "." and ".." left out.
QList<QByteArray> entriesOf(const QByteArray& folder) {
    QList<QByteArray> names;
    if (DIR* d = ::opendir(folder.constData())) {
        while (const dirent* e = ::readdir(d))
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names << e->d_name;
        ::closedir(d);
    }
    return names;
}

// A folder made under parent by the bytes of its name, not by a text Qt would encode; removed at the
// end of the scope when empty (QTemporaryDir cannot name it to remove it).
class RawFolder {
public:
    RawFolder(const QString& parent, const QByteArray& name)
        : m_path(QFile::encodeName(parent) + '/' + name) {
        if (::mkdir(m_path.constData(), 0700) != 0) m_path.clear();
    }
    ~RawFolder() {
        if (!m_path.isEmpty()) ::rmdir(m_path.constData());
    }
    RawFolder(const RawFolder&) = delete;
    RawFolder& operator=(const RawFolder&) = delete;
    const QByteArray& path() const { return m_path; }

private:
    QByteArray m_path;
};

// The process's working folder, set by bytes, back where it was at the end of the scope.
class InFolder {
public:
    explicit InFolder(const QByteArray& path) : m_old(QFile::encodeName(QDir::currentPath())) {
        m_entered = ::chdir(path.constData()) == 0;
    }
    ~InFolder() { (void)::chdir(m_old.constData()); }
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;
    bool entered() const { return m_entered; }

private:
    QByteArray m_old;
    bool m_entered = false;
};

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
    // A umask that lets the group write: what the program makes takes it, the database too (SQLite's
    // own default would make it 0644).
    testsupport::startTied(program, QStringLiteral(ZD4410_EXE), {}, [] { ::umask(002); });
    ASSERT_TRUE(program.waitForStarted());

    ASSERT_TRUE(waitFor([&] { return fileText(dir.filePath("SerialLog.log")).contains("Standby"); }));
    EXPECT_TRUE(QFileInfo(dir.filePath("Data")).isDir());
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("ZD4410.db")));
    EXPECT_TRUE(fileText(dir.filePath("ZD4410.LCK")).startsWith(QStringLiteral("FIELD-PC\r\nofficer\r\n")));
    for (const auto& [made, mode] : {std::pair{"ZD4410.db", 0664u}, {"ZD4410.LCK", 0664u}, {"Data", 0775u}}) {
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(dir.filePath(QString::fromLatin1(made))).constData(), &st), 0)
            << made;
        EXPECT_EQ(st.st_mode & 0777, mode) << made;
    }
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
    EXPECT_TRUE(fileText(dir.filePath("ZD4410.LCK")).startsWith(QStringLiteral("FIELD-PC\r\nofficer\r\n")));

    // A run that ends at once leaves its lock file, held by nobody: the next start takes it over.
    program.kill();
    program.waitForFinished();
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("ZD4410.LCK")));
    modMain::ClearSettingsValues();
    {
        frmMain third;
        third.Show();
        EXPECT_FALSE(third.programEnded());
        EXPECT_TRUE(
            fileText(dir.filePath("ZD4410.LCK")).startsWith(QStringLiteral("OFFICE-PC\r\nclerk\r\n")));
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
    testsupport::startTied(program, QStringLiteral(ZD4410_EXE), {});
    ASSERT_TRUE(program.waitForStarted());

    ASSERT_TRUE(waitFor([&] { return fileText(dir.filePath("SerialLog.log")).contains("Standby"); }));
    ASSERT_TRUE(QFileInfo::exists(portLock)) << portLock.toStdString();
    EXPECT_TRUE(fileText(portLock).contains(QString::number(program.processId())));
    ASSERT_EQ(::kill(pid_t(program.processId()), SIGTERM), 0);
    ASSERT_TRUE(program.waitForFinished(testsupport::kProcessWaitMs));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 128 + SIGTERM);
    EXPECT_FALSE(QFileInfo::exists(portLock));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("ZD4410.LCK")));
    EXPECT_TRUE(fileText(dir.filePath("ZD4410.ini")).contains(QStringLiteral("Execute Count\t1")));
}

// Folder names whose bytes are no valid UTF-8 (the locale's encoding) read back from Qt with U+FFFD in
// their place: a start there would seek the settings, the data location and the database in another
// folder. The splash says so before it takes or writes anything; a name that reads back starts.
TEST(StartFolder, ANameThatDoesNotReadBackIsToldAndTheStartEnds) {
    QTemporaryDir parent, runtime;
    ASSERT_TRUE(parent.isValid() && runtime.isValid());
    platform::ScriptedDialogs dialogs;
    std::vector<int> ends;
    ProgramEnd::setEndHandler([&](int code) { ends.push_back(code); });
    platform::setUiLanguage(platform::UiLanguage::English);
    const QString instanceLock = QDir(runtime.path()).filePath("zd4410.instance");
    platform::InstanceLock::setInstanceLockPathForTesting(instanceLock);
    const struct {
        QByteArray name;
        bool readsBack;
    } cases[] = {{"bad\xff", false},
                 {"\xe3\x83", false} /* a Japanese character cut short */,
                 {"x\xc0\xafy", false} /* an overlong "/" */,
                 {"\xe3\x83\x87\xe3\x83\xbc\xe3\x82\xbf", true} /* "データ" */,
                 {"plain", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toHex().toStdString());
        dialogs.prompts.clear();
        dialogs.titles.clear();
        ends.clear();
        const RawFolder made(parent.path(), c.name);
        const QByteArray& folder = made.path();
        ASSERT_FALSE(folder.isEmpty());
        InFolder in(folder);
        ASSERT_TRUE(in.entered());
        QString readBack;
        EXPECT_EQ(frmOpen::StartFolderReadsBack(&readBack), c.readsBack);
        if (c.readsBack) {
            EXPECT_EQ(QFile::encodeName(readBack), folder);
            continue;
        }
        EXPECT_TRUE(readBack.contains(QChar(0xFFFD))) << readBack.toStdString();
        {
            frmOpen splash;
            EXPECT_FALSE(splash.Form_Load({QStringLiteral("zd4410")}));
            EXPECT_FALSE(splash.isVisible());
        }
        EXPECT_EQ(dialogs.prompts, QStringList{modMain::LoadResTextArgs(5796, {readBack})});
        EXPECT_TRUE(dialogs.prompts.value(0).contains(readBack));
        EXPECT_EQ(dialogs.titles, QStringList{modMain::LoadResText(5001)});
        EXPECT_EQ(ends, std::vector<int>{1});
        EXPECT_FALSE(QFileInfo::exists(instanceLock)) << "not even the instance lock is taken";
        EXPECT_TRUE(entriesOf(folder).isEmpty());
    }
    platform::InstanceLock::setInstanceLockPathForTesting(QString());
    ProgramEnd::setEndHandler({});
    platform::setUiLanguage(platform::UiLanguage::System);
}

// The real program started in such a folder under a UTF-8 locale: its message is given, and nothing
// appears in the folder, in the folder Qt reads back, or in its runtime folder.
TEST(Program, StartedInAFolderWhoseNameDoesNotReadBackItWritesNothing) {
    QTemporaryDir parent, runtime;
    ASSERT_TRUE(parent.isValid() && runtime.isValid());
    const RawFolder made(parent.path(), "logs\xff");
    const QByteArray& folder = made.path();
    ASSERT_FALSE(folder.isEmpty());
    const QString readBack = parent.path() + QStringLiteral("/logs") + QChar(0xFFFD);

    QProcess program;
    program.setProcessEnvironment(testsupport::programEnvironment(runtime.path()));
    {
        // The working folder is inherited by its bytes: Qt could not name it.
        InFolder in(folder);
        ASSERT_TRUE(in.entered());
        testsupport::startTied(program, QStringLiteral(ZD4410_EXE), {});
        ASSERT_TRUE(program.waitForStarted());
    }
    platform::setUiLanguage(platform::UiLanguage::English);
    const QString message = modMain::LoadResTextArgs(5796, {readBack});
    platform::setUiLanguage(platform::UiLanguage::System);
    QString errors;
    QElapsedTimer t;
    t.start();
    while (!errors.contains(message) && t.elapsed() < 30000 && program.state() == QProcess::Running) {
        program.waitForReadyRead(200);
        errors += QString::fromUtf8(program.readAllStandardError());
    }
    errors += QString::fromUtf8(program.readAllStandardError());
    EXPECT_TRUE(errors.contains(message)) << errors.toStdString();

    // The message box waits for its OK; the end of the session ends the program there.
    if (program.state() == QProcess::Running) {
        ASSERT_EQ(::kill(pid_t(program.processId()), SIGTERM), 0);
        ASSERT_TRUE(program.waitForFinished(testsupport::kProcessWaitMs));
    }
    EXPECT_TRUE(entriesOf(folder).isEmpty()) << entriesOf(folder).join(' ').toStdString();
    EXPECT_EQ(entriesOf(QFile::encodeName(parent.path())), QList<QByteArray>{"logs\xff"})
        << "no folder made under the name read back";
    EXPECT_FALSE(QFileInfo::exists(readBack));
    EXPECT_TRUE(
        QDir(runtime.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}
