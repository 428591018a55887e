// Start-up, data location and lock, page navigation and shutdown of the main window, in a
// temporary start folder with real files, the real database and real widgets.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <cerrno>
#include <functional>
#include <set>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/ProgramEnd.h"
#include "app/StartSwitches.h"
#include "app/frmMain.h"
#include "app/frmOpen.h"
#include "core/modMain.h"
#include "core/modMainDatabase.h"
#include "core/modMainSettings.h"
#include "device/modAddLib.h"
#include "download/DownloadPage.h"
#include "navigator/DataPage.h"
#include "platform/Database.h"
#include "platform/FileHandle.h"
#include "platform/InstanceLock.h"
#include "platform/LockFile.h"
#include "platform/LockHolder.h"
#include "platform/UiLanguage.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/widgets/RichLog.h"
#include "platform/widgets/ScriptedDialogs.h"
#include "tests/app/StartFolderFixture.h"
#include "tests/support/CaughtTraces.h"
#include "tests/support/KilledWrite.h"

namespace {

QStringList fileLines(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QStringList lines = QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// The first two lines of a lock file: its computer and account, as older programs read them.
QStringList lockNames(const QString& path) {
    return fileLines(path).mid(0, 2);
}

// A holder on this computer under other names, as another account's copy writes them.
platform::LockHolder holderNamed(const char* computer, const char* account) {
    platform::LockHolder holder = platform::LockHolder::thisProgram();
    holder.computer = QString::fromLatin1(computer);
    holder.account = QString::fromLatin1(account);
    return holder;
}

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString iniValue(const QString& iniPath, const QString& key) {
    QFile f(iniPath);
    if (!f.open(QIODevice::ReadOnly)) return QString();
    for (const QString& line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
        const QStringList parts = line.trimmed().split(QLatin1Char('\t'));
        if (parts.size() > 1 && parts[0].compare(key, Qt::CaseInsensitive) == 0) return parts[1];
    }
    return QString();
}

class ShellTest : public StartFolderFixture {
protected:
    void SetUp() override {
        StartFolderFixture::SetUp();
        modMain::DataLocation.clear();
        modMain::DatabasePath.clear();
        modMain::DataFolder.clear();
        StartSwitches::DebugSwitch = false;
        StartSwitches::ModelSwitch = false;
        modAddLib::SetPortLister([](const QString&) { return QStringList(); });
        ProgramEnd::setEndHandler([this](int code) {
            ++ends;
            endCode = code;
        });
        platform::InstanceLock::setInstanceLockPathForTesting(
            path(QStringLiteral("runtime/zd4410.instance")));
        qputenv("COMPUTERNAME", "PC-0815");
        qputenv("USERNAME", "inspector");
    }

    void TearDown() override {
        frmOpen::releaseInstanceLock();
        platform::InstanceLock::setInstanceLockPathForTesting(QString());
        ProgramEnd::setEndHandler({});
        modAddLib::SetPortLister({});
        qunsetenv("COMPUTERNAME");
        qunsetenv("USERNAME");
        StartFolderFixture::TearDown();
    }

    QString path(const QString& name) const { return QDir(dir.path()).filePath(name); }

    std::unique_ptr<frmMain> start() {
        auto w = std::make_unique<frmMain>();
        w->Show();
        return w;
    }

    // Closes the window as the Exit button does, answering "End ?" with the answer.
    bool closeWith(frmMain& w, int answer) {
        dialogs.msgBoxAnswers.push_back(answer);
        return w.close();
    }

    platform::ScriptedDialogs dialogs;
    int ends = 0;
    int endCode = -1;
};

}  // namespace

TEST_F(ShellTest, FreshFolderGetsDataFolderDatabaseLockAndSerialLog) {
    auto w = start();
    ASSERT_FALSE(w->programEnded());
    EXPECT_TRUE(QFileInfo(path("Data")).isDir());
    EXPECT_EQ(modMain::DataFolder, path("Data"));
    EXPECT_EQ(modMain::DatabasePath, path("ZD4410.db"));

    platform::Database db = platform::Database::open(modMain::DatabasePath);
    const platform::RecordSet tables =
        db.query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"));
    std::set<QString> names;
    // SQLite compares table names without regard to case.
    for (int r = 0; r < tables.rowCount(); ++r)
        names.insert(tables.toText(r, QStringLiteral("name")).toUpper());
    const std::set<QString> expected = {"Log_Head",    "Interval_Data", "Interval_Event", "Alarm_Data",
                                        "SnapShot",    "Bump",          "cHistory",       "cLatestHist",
                                        "Alarm_Event", "Trouble_Event", "Power_Event"};
    EXPECT_EQ(names.size(), 11u);
    for (const QString& t : expected) EXPECT_TRUE(names.count(t.toUpper())) << t.toStdString();

    EXPECT_EQ(lockNames(path("ZD4410.LCK")), (QStringList{"PC-0815", "inspector"}));
    EXPECT_TRUE(w->databaseLock().held());

    const QStringList log = fileLines(path("SerialLog.log"));
    ASSERT_FALSE(log.isEmpty());
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d Serial Port Standby\\. Date = \\S+ \\S+$"))
            .match(log.first())
            .hasMatch())
        << log.first().toStdString();

    EXPECT_EQ(w->windowTitle(), QStringLiteral("ZD-4410  - Data Logger Management Program [P.No.47220]"));
    EXPECT_FALSE(w->fraMenu(0)->isHidden());
    for (int i = 1; i < 6; ++i) EXPECT_TRUE(w->fraMenu(i)->isHidden());
    EXPECT_EQ(w->DumpFilePath, path("ZD4410.DAT"));
    EXPECT_TRUE(w->tmrInter.isActive());
    EXPECT_EQ(ends, 0);
}

TEST_F(ShellTest, JapaneseTableGivesItsPartNumber) {
    platform::setUiLanguage(platform::UiLanguage::Japanese);
    auto w = start();
    EXPECT_EQ(w->windowTitle(), modMain::LoadResText(5001) + QStringLiteral(" [P.No.47219]"));
}

TEST_F(ShellTest, LockLinesNameTheComputerAndUserWhereTheWindowsVariablesAreUnset) {
    qunsetenv("COMPUTERNAME");
    qunsetenv("USERNAME");
    auto w = start();
    const QStringList lines = fileLines(path("ZD4410.LCK"));
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], QSysInfo::machineHostName());
    EXPECT_FALSE(lines[1].isEmpty());
    // The program, its process and host, and the time it took the lock.
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("ZD-4410 Data Logger, process %1 on %2")
                                        .arg(QCoreApplication::applicationPid())
                                        .arg(QSysInfo::machineHostName())))
        << lines[2].toStdString();
    const QDateTime taken = QDateTime::fromString(lines[3], QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    EXPECT_LE(std::abs(taken.secsTo(QDateTime::currentDateTime())), 600) << lines[3].toStdString();
}

TEST_F(ShellTest, NormalExitSavesSettingsAndDeletesTheLock) {
    modMain::ExecuteCount = 4;
    modMain::SaveSettings();  // the file now says 5
    modMain::ClearSettingsValues();
    auto w = start();
    EXPECT_EQ(modMain::ExecuteCount, 5);
    EXPECT_TRUE(QFileInfo::exists(path("ZD4410.LCK")));

    EXPECT_TRUE(closeWith(*w, platform::vbYes));
    EXPECT_EQ(dialogs.prompts.last(), QStringLiteral("End ?"));
    EXPECT_EQ(dialogs.titles.last(), QStringLiteral("ZD-4410"));
    EXPECT_FALSE(QFileInfo::exists(path("ZD4410.LCK")));
    EXPECT_EQ(iniValue(path("ZD4410.ini"), QStringLiteral("Execute Count")), QStringLiteral("6"));
    EXPECT_FALSE(w->tmrInter.isActive());
}

// The start folder is the default data location: a quote in its path must survive the settings
// file, or the next start opens no database and writes the wrong folder back at exit.
TEST_F(ShellTest, StartFolderWithAQuoteKeepsItsDatabaseOverARestart) {
    const QString folder = path(QStringLiteral("O'Brien data; 2"));
    ASSERT_TRUE(QDir().mkpath(folder));
    QDir::setCurrent(folder);
    modMain::ProgramFolder = folder;
    const QString db = QDir(folder).filePath(QStringLiteral("ZD4410.db"));
    {
        auto w = start();
        EXPECT_EQ(modMain::DatabasePath, db);
        EXPECT_TRUE(closeWith(*w, platform::vbYes));
    }
    for (int run = 0; run < 2; ++run) {
        modMain::ClearSettingsValues();  // a new process
        modMain::ProgramFolder = folder;
        auto w = start();
        EXPECT_EQ(modMain::DataLocation, folder) << run;
        EXPECT_EQ(modMain::DatabasePath, db) << run;
        EXPECT_TRUE(w->databaseLock().held());
        EXPECT_TRUE(fileLines(path("O'Brien data; 2/ZD4410.ini"))
                        .contains(QStringLiteral("DataLocation\t'") +
                                  QString(folder).replace(QStringLiteral("'"), QStringLiteral("''")) +
                                  QLatin1Char('\'')));
        EXPECT_TRUE(closeWith(*w, platform::vbYes));
    }
    EXPECT_FALSE(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("ZD4410.LCK"))));
}

// A line break in the start folder's name must survive the settings file too: read up to the
// break, the name is that of another, existing folder, and the database, its lock and the Data
// folder would be made there.
TEST_F(ShellTest, StartFolderWithALineBreakKeepsItsDatabaseOverARestart) {
    const QString other = path(QStringLiteral("shared"));
    const QString folder = other + QStringLiteral("\nstation 2");
    ASSERT_TRUE(QDir().mkpath(other));
    ASSERT_TRUE(QDir().mkpath(folder));
    QDir::setCurrent(folder);
    const QString db = QDir(folder).filePath(QStringLiteral("ZD4410.db"));
    for (int run = 0; run < 3; ++run) {
        modMain::ClearSettingsValues();  // a new process
        modMain::ProgramFolder = folder;
        auto w = start();
        EXPECT_EQ(modMain::DataLocation, folder) << run;
        EXPECT_EQ(modMain::DatabasePath, db) << run;
        EXPECT_TRUE(w->databaseLock().held()) << run;
        EXPECT_TRUE(closeWith(*w, platform::vbYes));
    }
    EXPECT_TRUE(QFileInfo::exists(db));
    EXPECT_TRUE(QDir(other).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}

// A hand-edited font size the font cannot take, before the data location: the program still
// opens the stored database, says which line it passed over in this run's serial log, and
// writes the data location back at exit.
TEST_F(ShellTest, ABadValueInTheSettingsFileKeepsTheDataLocation) {
    ASSERT_TRUE(QDir().mkpath(path("shared")));
    writeFile(path("ZD4410.ini"), "Font\t'Serif'\t1000000\tTrue\r\nDataLocation\t" + path("shared").toUtf8() +
                                      "\r\nRetry\t5\r\n");
    writeFile(path("SerialLog.log"), "old run\r\n");
    auto w = start();
    EXPECT_EQ(modMain::DatabasePath, path("shared/ZD4410.db"));
    EXPECT_FALSE(QFileInfo::exists(path("ZD4410.db")));
    EXPECT_EQ(modMain::CommRetry, 5);
    const QStringList log = fileLines(path("SerialLog.log"));
    EXPECT_EQ(log.filter(QStringLiteral("ZD4410.ini line 1 (Font)")).size(), 1)
        << log.join('\n').toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("old run")));

    EXPECT_TRUE(closeWith(*w, platform::vbYes));
    EXPECT_EQ(iniValue(path("ZD4410.ini"), QStringLiteral("DataLocation")), path("shared"));
    EXPECT_EQ(iniValue(path("ZD4410.ini"), QStringLiteral("Font")), QStringLiteral("'Serif'"));
    EXPECT_EQ(iniValue(path("ZD4410.ini"), QStringLiteral("Retry")), QStringLiteral("5"));
}

TEST_F(ShellTest, AnsweringNoKeepsTheWindowAndItsPage) {
    auto w = start();
    w->cmdInst_Click(4);
    EXPECT_FALSE(closeWith(*w, platform::vbNo));
    EXPECT_FALSE(w->fraMenu(5)->isHidden());
    EXPECT_TRUE(QFileInfo::exists(path("ZD4410.LCK")));
    EXPECT_FALSE(QFileInfo::exists(path("ZD4410.ini")));
    EXPECT_TRUE(w->tmrInter.isActive());
}

TEST_F(ShellTest, ExitDisabledRefusesTheCloseButYesStillStopsTheTimer) {
    auto w = start();
    w->cmdInst[5]->setEnabled(false);  // "Power Off" runs
    EXPECT_FALSE(closeWith(*w, platform::vbYes));
    EXPECT_EQ(dialogs.prompts.size(), 1);
    EXPECT_FALSE(w->tmrInter.isActive());
    EXPECT_TRUE(QFileInfo::exists(path("ZD4410.LCK")));
    w->LoadDefaults();  // the power-off reset starts it again
    EXPECT_TRUE(w->tmrInter.isActive());
}

TEST_F(ShellTest, SecondProgramOnAHeldDataLocationShowsTheHolderAndEnds) {
    auto first = start();
    const QByteArray held = fileBytes(path("ZD4410.LCK"));

    qputenv("COMPUTERNAME", "OTHER-PC");
    qputenv("USERNAME", "someone");
    auto second = start();
    EXPECT_TRUE(second->programEnded());
    EXPECT_EQ(ends, 1);
    ASSERT_EQ(dialogs.prompts.size(), 1);
    EXPECT_EQ(dialogs.prompts[0], QStringLiteral("A data base is being used for inspector on PC-0815."));
    EXPECT_EQ(fileBytes(path("ZD4410.LCK")), held);  // the holder's file is not touched
    EXPECT_FALSE(second->isVisible());

    // After the first program's normal exit the location is free again.
    EXPECT_TRUE(closeWith(*first, platform::vbYes));
    auto third = start();
    EXPECT_FALSE(third->programEnded());
    EXPECT_EQ(lockNames(path("ZD4410.LCK")), (QStringList{"OTHER-PC", "someone"}));
}

// A lock file held by no program of this computer: one this computer's program left is taken over
// without a word; one of another computer, or naming none, is the person's to judge, as only they can
// know whether that program has ended. Nothing is made in the location before the lock is taken.
TEST_F(ShellTest, ALeftoverIsTakenOverSilentlyOnlyWhenThisComputersProgramLeftIt) {
    platform::LockHolder elsewhere = holderNamed("OLD-PC", "old-user");
    elsewhere.program = QStringLiteral("ZD-4410 Data Logger, process 4711 on old-pc (0123)");
    elsewhere.time = QStringLiteral("2026-12-01 08:30:00");
    const QString lockPath = path("ZD4410.LCK");
    const QString question =
        QStringLiteral(
            "A data base is being used for old-user on OLD-PC.\r\nIts lock file %1 was written "
            "2026-12-01 08:30:00, and no program on this computer holds it. Only if the program on "
            "OLD-PC has ended: remove the lock file and start?")
            .arg(lockPath);
    const struct {
        const char* name;
        QByteArray left;
        int answer;  // 0: no question
        QStringList prompts;
        bool taken;
    } cases[] = {
        {"this computer's", holderNamed("OLD-PC", "old-user").toFile(), 0, {}, true},
        {"this computer's, older program", "PC-0815\r\nold-user\r\n", 0, {}, true},
        {"another computer's, kept", elsewhere.toFile(), platform::vbNo, {question}, false},
        {"another computer's, removed", elsewhere.toFile(), platform::vbYes, {question}, true},
        {"an older program's of another computer", "OLD-PC\r\nold-user\r\n", platform::vbNo, {}, false},
        {"naming nobody", "", platform::vbYes, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(dir.path()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(dir.path()));
        dialogs.prompts.clear();
        ends = 0;
        writeFile(lockPath, c.left);
        if (c.answer) dialogs.msgBoxAnswers.push_back(c.answer);
        auto w = start();
        EXPECT_EQ(w->programEnded(), !c.taken);
        EXPECT_EQ(ends, c.taken ? 0 : 1);
        EXPECT_EQ(dialogs.prompts.size(), c.answer ? 1 : 0);
        if (!c.prompts.isEmpty()) {
            EXPECT_EQ(dialogs.prompts, c.prompts);
        }
        EXPECT_EQ(fileBytes(lockPath) == c.left, !c.taken);
        EXPECT_EQ(QFileInfo::exists(path("ZD4410.db")), c.taken);
        EXPECT_EQ(QFileInfo::exists(path("Data")), c.taken);
        if (c.taken) {
            EXPECT_EQ(lockNames(lockPath), (QStringList{"PC-0815", "inspector"}));
        }
    }
}

// Something at the lock's name the program may not take (a link, another name of a file, a pipe) may be
// another copy's doing: the start is kept out and told what is there, never the lines of a file it
// may not be, and nothing at that name is written.
TEST_F(ShellTest, ALockFileThatCannotBeTakenKeepsTheStartOut) {
    writeFile(path("notes.txt"), "NOTE-PC\r\nwriter\r\n");
    const auto told = [&](const char* what) {
        return QStringLiteral(
                   "At the place of the data location's lock file %1 there is %2, not a lock file of "
                   "this program: the data location is not used. Remove it, then start the program "
                   "again.")
            .arg(path("ZD4410.LCK"), QString::fromLatin1(what));
    };
    const struct {
        const char* name;
        std::function<bool()> make;
        QString told;
    } cases[] = {
        {"a link", [&] { return QFile::link(path("notes.txt"), path("ZD4410.LCK")); }, told("a link")},
        {"another name of a file",
         [&] {
             return ::link(QFile::encodeName(path("notes.txt")), QFile::encodeName(path("ZD4410.LCK"))) == 0;
         },
         told("another name of a file (a hard link)")},
        {"a pipe", [&] { return ::mkfifo(QFile::encodeName(path("ZD4410.LCK")), 0666) == 0; },
         told("a pipe or device")},
        {"a folder", [&] { return QDir().mkdir(path("ZD4410.LCK")); }, told("a folder")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.prompts.clear();
        ends = 0;
        QFile::remove(path("ZD4410.LCK"));
        QDir().rmdir(path("ZD4410.LCK"));
        ASSERT_TRUE(c.make());
        auto w = start();
        EXPECT_TRUE(w->programEnded());
        EXPECT_EQ(ends, 1);
        EXPECT_EQ(dialogs.prompts, QStringList{c.told});
        EXPECT_EQ(fileBytes(path("notes.txt")), QByteArray("NOTE-PC\r\nwriter\r\n"));
    }
}

// A trend file stored under the old name ("*" written as "_") takes its log's present name once the
// data location is the program's own; not while another program holds it.
TEST_F(ShellTest, AnOldNamedTrendFileIsRenamedOnlyWhenTheLocationIsOurs) {
    modMain::CreateLogDatabase(path("ZD4410.db"));
    {
        platform::Database db = platform::Database::open(path("ZD4410.db"));
        db.execute(
            "INSERT INTO Log_head (SeqNo, Types, Names, SerialNo, StationID, UserID, FolderID) "
            "VALUES (1, 1, 'iv05060708_AB*1', 'AB*1', 'T', 'U', '07/24')");
    }
    QDir().mkpath(path("Data/24/07"));
    const QString oldName = path("Data/24/07/iv05060708_AB_1.Dat");
    const QString presentName = path("Data/24/07/iv05060708_AB%2A1.Dat");
    writeFile(oldName, "samples");

    platform::LockFile other;
    ASSERT_EQ(other.take(path("ZD4410.LCK"), holderNamed("OTHER-PC", "someone")),
              platform::LockFile::Result::Taken);
    auto refused = start();
    EXPECT_TRUE(refused->programEnded());
    EXPECT_TRUE(QFileInfo::exists(oldName));
    EXPECT_FALSE(QFileInfo::exists(presentName));
    other.release();

    auto w = start();
    EXPECT_FALSE(w->programEnded());
    EXPECT_FALSE(QFileInfo::exists(oldName));
    EXPECT_EQ(fileBytes(presentName), "samples");
}

// An old-named file that cannot take its present name (one longer than a file name may be) is told at
// the start, naming both names and the system's cause, and keeps its readings under its old name.
TEST_F(ShellTest, AnOldNamedTrendFileThatCannotTakeItsNameIsToldWithTheCause) {
    platform::setUiLanguage(platform::UiLanguage::English);
    modMain::CreateLogDatabase(path("ZD4410.db"));
    const QString names = QStringLiteral("iv05060708_") + QString(81, QLatin1Char('*'));
    {
        platform::Database db = platform::Database::open(path("ZD4410.db"));
        db.execute(
            "INSERT INTO Log_head (SeqNo, Types, Names, SerialNo, StationID, UserID, FolderID) "
            "VALUES (1, 1, ?, 'S', 'T', 'U', '07/24')",
            {names});
    }
    QDir().mkpath(path("Data/24/07"));
    const QString oldName = path("Data/24/07/iv05060708_" + QString(81, QLatin1Char('_')) + ".Dat");
    const QString presentName = path("Data/24/07/iv05060708_" + QString("%2A").repeated(81) + ".Dat");
    writeFile(oldName, "samples");

    auto w = start();
    EXPECT_FALSE(w->programEnded());
    EXPECT_EQ(fileBytes(oldName), "samples");
    const QString told = QStringLiteral("The trend file %1 could not take its present name %2: %3.")
                             .arg(oldName, presentName, platform::errnoText(ENAMETOOLONG));
    const QString info = w->downloadPage()->rtbLog->logText();
    EXPECT_TRUE(info.contains(told)) << info.toStdString();
    platform::setUiLanguage(platform::UiLanguage::System);
}

// What a kill left half done is put right at the next start, once the data location is the
// program's own, with a word on the splash: a deletion's file moved aside comes back where its row remains
// and goes where it is gone; the files of a database build and of a settings write whose process ended go.
TEST_F(ShellTest, WhatAKillLeftHalfDoneIsPutRightOnlyWhenTheLocationIsOurs) {
    modMain::CreateLogDatabase(path("ZD4410.db"));
    {
        platform::Database db = platform::Database::open(path("ZD4410.db"));
        db.execute(
            "INSERT INTO Log_head (SeqNo, Types, Names, SerialNo, StationID, UserID, FolderID) "
            "VALUES (1, 1, 'iv05060708_AB1', 'AB1', 'T', 'U', '07/24')");
    }
    QDir().mkpath(path("Data/24/07"));
    const QString kept = path("Data/24/07/iv05060708_AB1.Dat");
    const QString deleted = path("Data/24/07/iv05060709_AB1.Dat");
    writeFile(kept + ".deleting", "samples");
    writeFile(deleted + ".deleting", "gone");
    const pid_t ended = [] {
        const pid_t child = ::fork();
        if (child == 0) ::_exit(0);
        ::waitpid(child, nullptr, 0);
        return child;
    }();
    QStringList leftovers = {path(QStringLiteral("ZD4410.db.%1.new").arg(ended)),
                             path(QStringLiteral("ZD4410.db.%1.new-journal").arg(ended))};
    for (const QString& name : leftovers) writeFile(name, "left");
    // What writes of the settings file, the memory image and a trend file left, killed before their
    // rename; a person's copies beside those files, of whatever name, stay.
    QStringList copies;
    for (const QString& place :
         {path(QStringLiteral("ZD4410.ini")), path(QStringLiteral("ZD4410.DAT")), kept}) {
        leftovers << testsupport::leftoverOfAKilledWrite(place);
        ASSERT_FALSE(leftovers.last().isEmpty());
        for (const char* suffix : {".aB3dE9", ".backup"}) {
            copies << place + suffix;
            writeFile(copies.last(), "a person's copy");
        }
    }

    platform::LockFile other;
    ASSERT_EQ(other.take(path("ZD4410.LCK"), holderNamed("OTHER-PC", "someone")),
              platform::LockFile::Result::Taken);
    auto refused = start();
    EXPECT_TRUE(refused->programEnded());
    EXPECT_TRUE(QFileInfo::exists(kept + ".deleting"));
    EXPECT_TRUE(QFileInfo::exists(leftovers[0]));
    other.release();

    frmOpen splash;
    ASSERT_TRUE(splash.Form_Load({QStringLiteral("zd4410")}));
    splash.ticksToWait = 1;
    dialogs.prompts.clear();
    // A double click on the splash: the pause box during the wait, nothing while the start finishes
    // the deletion, and nothing kept for later.
    const auto doubleClick = [&] {
        const QPointF at(10, 10);
        QCoreApplication::postEvent(splash.fraOpen,
                                    new QMouseEvent(QEvent::MouseButtonDblClick, at, at, at, Qt::LeftButton,
                                                    Qt::LeftButton, Qt::NoModifier));
    };
    QTimer::singleShot(0, doubleClick);
    // The splash says what holds the start while the deletion is finished, and answers meanwhile.
    QStringList lines;
    QTimer watching;
    QObject::connect(&watching, &QTimer::timeout, [&] {
        if (!splash.isVisible() || splash.lblDoing->isHidden()) return;
        if (lines.isEmpty()) doubleClick();
        lines << splash.lblDoing->text();
    });
    watching.start(0);
    splash.Form_Activate();
    watching.stop();
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogs.prompts, QStringList{QStringLiteral("Pause!!")});
    EXPECT_EQ(lines.value(0), QStringLiteral("Finishing an interrupted deletion... 0%"));
    EXPECT_TRUE(splash.lblDoing->isHidden());
    auto w = splash.takeMainWindow();
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->programEnded());
    EXPECT_EQ(fileBytes(kept), "samples");
    for (const QString& gone : QStringList{kept + ".deleting", deleted, deleted + ".deleting"} + leftovers)
        EXPECT_FALSE(QFileInfo::exists(gone)) << gone.toStdString();
    for (const QString& copy : copies) EXPECT_EQ(fileBytes(copy), "a person's copy") << copy.toStdString();
}

// Pictures of the splash telling of a deletion it finishes, in English and Japanese, for a look by eye
// (run by hand under a display: QT_QPA_PLATFORM=xcb DISPLAY=... --gtest_also_run_disabled_tests).
// Saves PNGs to $ZD4410_SHOTS or /tmp/splash/.
TEST_F(ShellTest, DISABLED_TheSplashFinishingADeletionInEnglishAndJapanese) {
    const QString folder = qEnvironmentVariable("ZD4410_SHOTS", QStringLiteral("/tmp/splash"));
    QDir().mkpath(folder);
    for (const bool japanese : {false, true}) {
        platform::setUiLanguage(japanese ? platform::UiLanguage::Japanese : platform::UiLanguage::English);
        frmOpen splash;
        ASSERT_TRUE(splash.Form_Load({QStringLiteral("zd4410")}));
        frmOpen::Telling(5387)(40, 100);
        QElapsedTimer waited;
        waited.start();
        while (!(splash.windowHandle() && splash.windowHandle()->isExposed()) && waited.elapsed() < 10'000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QGuiApplication::primaryScreen()->grabWindow(0).save(
            QStringLiteral("%1/splash-%2.png").arg(folder, japanese ? "ja" : "en"));
        frmOpen::releaseInstanceLock();
    }
    platform::setUiLanguage(platform::UiLanguage::System);
}

// A store again killed after its new trend file took the short copy's place and before its row
// committed leaves the old copy under its own mark: only the start that holds the location puts it back,
// byte for byte, as the row still counts it. The start's walk of the data folder lets the splash's
// events through as it goes (a folder of a few hundred files is enough to see it).
TEST_F(ShellTest, AnOldCopyAKillLeftAsideIsPutBackByTheStartWhoseWalkKeepsTheSplashAnswering) {
    modMain::CreateLogDatabase(path("ZD4410.db"));
    {
        platform::Database db = platform::Database::open(path("ZD4410.db"));
        db.execute(
            "INSERT INTO Log_head (SeqNo, Types, Names, SerialNo, StationID, UserID, FolderID, Dcount) "
            "VALUES (1, 1, 'iv05060708_AB1', 'AB1', 'T', 'U', '07/24', 1)");
    }
    QDir().mkpath(path("Data/24/07"));
    const QString place = path("Data/24/07/iv05060708_AB1.Dat");
    const QByteArray shortCopy(28, 'o'), longer(56, 'n');  // one record as the row counts, two
    writeFile(place, longer);
    const QString aside = place + ".~zd4410-old~Ab12Cd";
    writeFile(aside, shortCopy);
    for (int k = 0; k < 600; ++k) writeFile(path("Data/24/07/other%1.Dat").arg(k), "");

    platform::LockFile other;
    ASSERT_EQ(other.take(path("ZD4410.LCK"), holderNamed("OTHER-PC", "someone")),
              platform::LockFile::Result::Taken);
    auto refused = start();
    EXPECT_TRUE(refused->programEnded());
    EXPECT_EQ(fileBytes(aside), shortCopy);
    EXPECT_EQ(fileBytes(place), longer);
    other.release();

    modMain::DataFolder.clear();
    bool answeredDuringTheWalk = false;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        answeredDuringTheWalk |= !modMain::DataFolder.isEmpty() && QFileInfo::exists(aside);
    });
    tick.start(0);
    frmOpen splash;
    ASSERT_TRUE(splash.Form_Load({QStringLiteral("zd4410")}));
    splash.ticksToWait = 0;
    splash.Form_Activate();
    auto w = splash.takeMainWindow();
    tick.stop();
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->programEnded());
    EXPECT_TRUE(answeredDuringTheWalk);
    EXPECT_EQ(fileBytes(place), shortCopy);
    EXPECT_FALSE(QFileInfo::exists(aside));
}

TEST_F(ShellTest, UnusableDataLocationIsReportedAndNeverOpened) {
    modMain::DataLocation = path("no-such-folder");
    modMain::SaveSettings();
    modMain::ClearSettingsValues();
    auto w = start();
    EXPECT_FALSE(w->programEnded());
    EXPECT_TRUE(modMain::DatabasePath.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(path("no-such-folder")));
    EXPECT_FALSE(w->databaseLock().held());
    const QString info = w->downloadPage()->rtbLog->logText();
    EXPECT_TRUE(info.startsWith(QStringLiteral("Cannot open the data base.\r\n"))) << info.toStdString();
    EXPECT_TRUE(info.contains(path("no-such-folder")));
}

TEST_F(ShellTest, DataLocationWithOrWithoutTrailingSlashGivesTheSamePaths) {
    QDir().mkpath(path("shared"));
    for (const QString& location : {path("shared"), path("shared") + QLatin1Char('/')}) {
        modMain::ClearSettingsValues();
        modMain::DataLocation = location;
        modMain::SaveSettings();
        modMain::ClearSettingsValues();
        auto w = start();
        EXPECT_EQ(modMain::DatabasePath, path("shared/ZD4410.db"));
        EXPECT_EQ(modMain::DataFolder, path("shared/Data"));
        EXPECT_TRUE(QFileInfo::exists(path("shared/ZD4410.LCK")));
        EXPECT_TRUE(closeWith(*w, platform::vbYes));
    }
}

TEST_F(ShellTest, SecondInstanceShowsTextNinetyNineAndTouchesNothing) {
    platform::InstanceLock running;
    ASSERT_TRUE(running.acquire(platform::InstanceLock::instanceLockPath()));
    modMain::ProgramFolder = QStringLiteral("unchanged");
    frmOpen splash;
    EXPECT_FALSE(splash.Form_Load({QStringLiteral("zd4410")}));
    ASSERT_EQ(dialogs.prompts.size(), 1);
    EXPECT_EQ(dialogs.prompts[0], QStringLiteral("It has already started."));
    EXPECT_EQ(dialogs.titles[0], QStringLiteral("ZD-4410  - Data Logger Management Program"));
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(modMain::ProgramFolder, QStringLiteral("unchanged"));
    EXPECT_FALSE(QFileInfo::exists(path("ZD4410.ini")));
}

TEST_F(ShellTest, SplashFixesStartFolderSwitchesAndStartsTheMainWindow) {
    frmOpen splash;
    ASSERT_TRUE(splash.Form_Load(
        {QStringLiteral("zd4410"), QStringLiteral("/x-debugger"), QStringLiteral("m-4410x")}));
    EXPECT_EQ(modMain::ProgramFolder, dir.path());
    EXPECT_TRUE(StartSwitches::DebugSwitch);
    EXPECT_TRUE(StartSwitches::ModelSwitch);
    EXPECT_EQ(splash.lblVersion->text(), QStringLiteral("P.No.47220"));
    EXPECT_EQ(splash.lblPCs->text(), QStringLiteral("for Linux"));
    splash.ticksToWait = 0;
    splash.Form_Activate();
    auto w = splash.takeMainWindow();
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(splash.isVisible());
    EXPECT_FALSE(w->control(QStringLiteral("cmdInportDat"))->isHidden());
    EXPECT_FALSE(w->control(QStringLiteral("chkRawData"))->isHidden());
    EXPECT_FALSE(w->control(QStringLiteral("chkAutoLoad(2)"))->isHidden());
}

TEST_F(ShellTest, WithoutSwitchesTheDebugAndModelControlsStayHidden) {
    EXPECT_FALSE(StartSwitches::HasSwitch(QStringLiteral("zd4410 -debu"), QStringLiteral("-DEBUG")));
    auto w = start();
    EXPECT_TRUE(w->control(QStringLiteral("cmdInportDat"))->isHidden());
    EXPECT_TRUE(w->control(QStringLiteral("chkRawData"))->isHidden());
    EXPECT_TRUE(w->control(QStringLiteral("chkAutoLoad(2)"))->isHidden());
}

TEST_F(ShellTest, AutomaticModeBoxesFollowTheSettings) {
    modMain::AutoLoad = false;
    modMain::AutoRemoveData = true;
    modMain::AutoTerminate = true;
    modMain::SaveSettings();
    modMain::ClearSettingsValues();
    auto w = start();
    auto* page = w->downloadPage();
    EXPECT_FALSE(page->chkAutoLoad[0]->isChecked());
    EXPECT_TRUE(page->chkAutoLoad[1]->isChecked());
    EXPECT_TRUE(page->chkAutoLoad[2]->isChecked());
    EXPECT_FALSE(page->chkAutoLoad[1]->isEnabled());
    EXPECT_FALSE(page->chkAutoLoad[2]->isEnabled());
    EXPECT_TRUE(w->AutoModeClickGuard);
}

TEST_F(ShellTest, SerialLogRotationKeepsNineOlderLogs) {
    writeFile(path("SerialLog.log"), "current");
    for (int n = 1; n <= 9; ++n)
        writeFile(path(QStringLiteral("SerialLog%1.log").arg(n)), QByteArray::number(n));
    modMain::SerialLogFile = true;
    modMain::SaveSettings();
    modMain::ClearSettingsValues();
    auto w = start();
    EXPECT_EQ(fileBytes(path("SerialLog1.log")), QByteArray("current"));
    for (int n = 2; n <= 9; ++n)
        EXPECT_EQ(fileBytes(path(QStringLiteral("SerialLog%1.log").arg(n))), QByteArray::number(n - 1)) << n;
    EXPECT_FALSE(QFileInfo::exists(path("SerialLog10.log")));
    // This run's log starts empty but for its standby line.
    EXPECT_EQ(fileLines(path("SerialLog.log")).size(), 1);
}

TEST_F(ShellTest, RotationWithoutACurrentLogStillShiftsTheOlderOnes) {
    writeFile(path("SerialLog1.log"), "1");
    writeFile(path("SerialLog3.log"), "3");
    frmMain w;
    w.RotateSerialLogs();
    EXPECT_FALSE(QFileInfo::exists(path("SerialLog1.log")));
    EXPECT_EQ(fileBytes(path("SerialLog2.log")), QByteArray("1"));
    EXPECT_EQ(fileBytes(path("SerialLog4.log")), QByteArray("3"));
}

// A folder in the way of the oldest log stops the rotation where it stands, the other logs keep
// their names, and zd.caught says once which move failed.
TEST_F(ShellTest, ASerialLogThatCannotMoveStopsTheRotationAndIsWrittenOnce) {
    writeFile(path("SerialLog8.log"), "8");
    ASSERT_TRUE(QDir().mkpath(path("SerialLog9.log/in the way")));
    modMain::SerialLogFile = true;
    modMain::SaveSettings();
    modMain::ClearSettingsValues();
    CaughtTraces caught;
    auto w = start();
    EXPECT_EQ(fileBytes(path("SerialLog8.log")), QByteArray("8"));
    ASSERT_EQ(caught.lines().size(), 1) << caught.lines().join('\n').toStdString();
    const QString line = caught.lines().first();
    EXPECT_TRUE(line.startsWith(QStringLiteral("start-up: moving a serial log failed:")))
        << line.toStdString();
    EXPECT_TRUE(line.contains(path("SerialLog9.log"))) << line.toStdString();
}

TEST_F(ShellTest, WithSerialLogFileOffThePreviousLogIsDeleted) {
    writeFile(path("SerialLog.log"), "old run\r\n");
    auto w = start();
    const QStringList lines = fileLines(path("SerialLog.log"));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].contains(QStringLiteral("Serial Port Standby")));
    EXPECT_FALSE(QFileInfo::exists(path("SerialLog1.log")));
}

TEST_F(ShellTest, PageButtonsShowTheirPage) {
    auto w = start();
    const int shown[5] = {0, 1, 2, 4, 5};
    for (int index = 0; index < 5; ++index) {
        w->cmdInst_Click(index);
        for (int f = 0; f < 6; ++f)
            EXPECT_EQ(w->fraMenu(f)->isHidden(), f != shown[index]) << index << " " << f;
    }
    w->cmdInst_Click(2);
    EXPECT_FALSE(w->LogTreeDirty);
    EXPECT_TRUE(w->cmdInst[2]->isEnabled());
    w->cmdInst_Click(-1);
    w->cmdInst_Click(6);
    EXPECT_FALSE(w->fraMenu(2)->isHidden());
    // The only message: the Last Calibration page over an empty database.
    EXPECT_EQ(dialogs.prompts, QStringList{QStringLiteral("Calibration data not found.")});
}

TEST_F(ShellTest, InformationLogAppendsColouredLines) {
    auto w = start();
    // Without an instrument port the log opens with the line that says so.
    EXPECT_TRUE(w->downloadPage()->rtbLog->logText().startsWith(QStringLiteral("No instrument port")));
    w->downloadPage()->rtbLog->clearLog();
    w->AddInfo(QStringLiteral("Step <b>one</b>"), 0x00C000);
    w->AddInfo(QStringLiteral("failed"), 0x0000FF);
    EXPECT_EQ(w->downloadPage()->rtbLog->logText(), QStringLiteral("Step <b>one</b>\r\nfailed\r\n"));
    EXPECT_EQ(w->downloadPage()->rtbLog->toPlainText(), QStringLiteral("Step <b>one</b>\nfailed"));
    w->LoadDefaults();
    EXPECT_TRUE(w->downloadPage()->rtbLog->logText().isEmpty());
}

TEST(SetGridRowTexts, WritesTextsAndFillsTheRest) {
    struct Case {
        int firstCol;
        bool fillRest;
        QVariantList texts;
        QStringList want;  // columns 0..5 after the call
    };
    const Case cases[] = {
        {1, false, {"a", "b", "c"}, {"x", "a", "b", "c", "x", "x"}},
        {1, true, {"a", "b", "c"}, {"x", "a", "b", "c", "c", "c"}},
        {4, false, {"a", "b", "c", "d"}, {"x", "x", "x", "x", "a", "b"}},
        {2, true, {}, {"x", "x", "", "", "", ""}},
        {0, false, {1.5, 7}, {"1.5", "7", "x", "x", "x", "x"}},
    };
    for (const Case& c : cases) {
        platform::FlexGrid grid;
        grid.setRows(2);
        grid.setCols(6);
        for (int col = 0; col < 6; ++col) grid.setTextMatrix(1, col, QStringLiteral("x"));
        frmMain::SetGridRowTexts(grid, 1, c.firstCol, c.fillRest, c.texts);
        QStringList got;
        for (int col = 0; col < 6; ++col) got << grid.textMatrix(1, col);
        EXPECT_EQ(got, c.want) << c.firstCol << " " << c.fillRest;
    }
}
