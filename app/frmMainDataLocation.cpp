// The main window's data location: its Data folder and database made where missing, the lock that
// keeps the location to this program alone, and the old trend-file names put right once it is ours.

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSysInfo>

#include <pwd.h>
#include <unistd.h>

#include "app/ProgramEnd.h"
#include "app/frmMain.h"
#include "app/frmOpen.h"
#include "core/modMain.h"
#include "core/modMainDatabase.h"
#include "navigator/LogDeletion.h"
#include "platform/ReplacementFile.h"
#include "platform/SafeName.h"
#include "platform/Trace.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/VbColor.h"
#include "records/OldTrendFileNames.h"
#include "records/ReplacedTrendFiles.h"

using platform::vbRgb;

namespace {

// The names the lock file carries: the computer and the user, from the Windows variables when
// they are set, else from the system.
QString computerName() {
    const QString env = qEnvironmentVariable("COMPUTERNAME");
    return env.isEmpty() ? QSysInfo::machineHostName() : env;
}

QString userName() {
    for (const char* var : {"USERNAME", "USER", "LOGNAME"}) {
        const QString env = qEnvironmentVariable(var);
        if (!env.isEmpty()) return env;
    }
    if (const passwd* pw = ::getpwuid(::getuid())) return QString::fromLocal8Bit(pw->pw_name);
    return QString();
}

}  // namespace

QString frmMain::lockFilePath() const {
    const QFileInfo db(modMain::DatabasePath);
    return platform::joinPath(db.path(), db.completeBaseName() + QStringLiteral(".LCK"));
}

void frmMain::OpenDatabaseFiles() {
    auto report = [this](const QString& what) {
        qCWarning(lcCaught).noquote() << "start-up: opening the data location failed:" << what;
        const QStringList lines = modMain::LoadResText(301, what).split(QStringLiteral("\r\n"));
        for (const QString& line : lines) AddInfo(line, vbRgb(255, 0, 0));
    };
    modMain::DataFolder.clear();
    modMain::DatabasePath.clear();
    const QString location = modMain::DataLocation;
    // An empty or missing location would let the database land in a temporary file and every
    // import vanish: nothing is opened, and the user is told.
    if (location.isEmpty() || !QFileInfo(location).isDir()) {
        report(location);
        return;
    }
    const QString dataFolder = platform::joinPath(location, QStringLiteral("Data"));
    if (!QFileInfo(dataFolder).isDir() && !QDir(location).mkdir(QStringLiteral("Data"))) {
        report(dataFolder);
        return;
    }
    modMain::DataFolder = dataFolder;

    // Kept when the database cannot be made: a download then names it with the cause.
    const QString dbPath = platform::joinPath(location, QStringLiteral("ZD4410.db"));
    modMain::DatabasePath = dbPath;
    if (!QFileInfo::exists(dbPath)) {
        try {
            modMain::CreateLogDatabase(dbPath);
        } catch (const std::exception& e) {
            report(dbPath + QStringLiteral(": ") + QString::fromLocal8Bit(e.what()));
            return;
        }
    }

    const QString lockPath = lockFilePath();
    const QByteArray lines =
        (computerName() + QStringLiteral("\r\n") + userName() + QStringLiteral("\r\n")).toLocal8Bit();
    switch (m_lock.take(lockPath, lines)) {
        case platform::LockFile::Result::Taken:
            putRightWhatAKillLeft();
            renameOldTrendFiles();
            return;
        case platform::LockFile::Result::Failed:
            report(lockPath + QStringLiteral(": ") + m_lock.errorText());
            return;
        case platform::LockFile::Result::HeldByOther:
        case platform::LockFile::Result::Refused:  // never written beside whoever put it there
            break;
    }
    const QStringList holder = platform::LockFile::readLines(lockPath, 2);
    const QString computer = holder.value(0), user = holder.value(1);
    const QString held = modMain::LoadResText(300, computer, user);
    qCWarning(lcCaught).noquote() << "start-up: the data location is held:" << lockPath << held
                                  << m_lock.errorText();
    platform::dialogs().msgBox(held, platform::vbOKOnly, QStringLiteral("ZD-4410"));
    m_ended = true;
    ProgramEnd::End(0);
}

// A kill or a power cut may have stopped a deletion, a start that built the database half-way, a
// trend file's write before its rename or a stored log's file replaced before its row committed: now
// that the location is ours alone, one walk of the data folder finds what they left (the splash
// answering meanwhile, as a large folder or a network share lists slowly): the unfinished trend files
// go, an old copy set aside comes back or goes as its row says, the deletion is finished or undone,
// and the build's files go. Once here, so no trend file's write looks through its folder.
void frmMain::putRightWhatAKillLeft() {
    LogDeletion deletion(modMain::DatabasePath, modMain::DataLocation);
    deletion.progress = frmOpen::Telling(5387);  // the splash says what holds the start, and answers
    deletion.PutRightWhatAKillLeft(
        [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });
    modMain::RemoveInterruptedBuilds(modMain::DatabasePath);
}

// Trend files named before "*", "/" and the like were escaped get their present names, now that the
// location is ours alone. A file that cannot take its name leaves its log without its samples, and is
// told.
void frmMain::renameOldTrendFiles() {
    QStringList notRenamed;
    try {
        records::RenameOldTrendFiles(modMain::DatabasePath, modMain::DataFolder, &notRenamed);
    } catch (const std::exception&) {
        platform::traceCaught(QStringLiteral("start-up: renaming the old trend files"));
    }
    for (const QString& line : notRenamed) AddInfo(line, vbRgb(255, 0, 0));
}
