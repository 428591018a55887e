// The main window's data location: its Data folder and database made where missing, the lock that
// keeps the location to this program alone, and the old trend-file names put right once it is ours.

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "app/ProgramEnd.h"
#include "app/frmMain.h"
#include "app/frmOpen.h"
#include "core/modMain.h"
#include "core/modMainDatabase.h"
#include "navigator/LogDeletion.h"
#include "platform/LockHolder.h"
#include "platform/ReplacementFile.h"
#include "platform/SafeName.h"
#include "platform/Trace.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/VbColor.h"
#include "records/OldTrendFileNames.h"
#include "records/ReplacedTrendFiles.h"

using platform::vbRgb;

namespace {

using platform::LockFile;

// Texts of a data location another program may hold: its lock of another computer (after text 300,
// ~1 the lock file, ~2 when it was written, ~3 the computer); one that names no computer (~1 the file,
// ~2 its owner, ~3 when); a leftover of this computer this account may not remove (the same); what is
// no lock file (~1 the file, ~2 what it is); a holder the file does not name (~1 the owner, ~2 the file).
constexpr int kOtherComputersText = 5980;
constexpr int kNamesNoComputerText = 5981;
constexpr int kNotRemovableText = 5982;
constexpr int kNotALockFileText = 5983;
constexpr int kLinkText = 5984;
constexpr int kFolderText = 5985;
constexpr int kSpecialText = 5986;
constexpr int kSecondNameText = 5987;
constexpr int kHeldUnnamedText = 5988;

QString writtenAt(const LockFile::Found& found) {
    return found.holder.time.isEmpty() ? found.modified.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))
                                       : found.holder.time;
}

// A lock nobody here holds, of another computer or of none it names: whether that program has ended
// only the person can know. True when the person removes it knowingly; the default keeps it.
bool removesTheLeftover(const LockFile::Found& found, const QString& lockPath) {
    const QString question =
        found.holder.named()
            ? modMain::LoadResText(300, found.holder.computer, found.holder.account) +
                  QStringLiteral("\r\n") +
                  modMain::LoadResText(kOtherComputersText, lockPath, writtenAt(found), found.holder.computer)
            : modMain::LoadResText(kNamesNoComputerText, lockPath, found.owner, writtenAt(found));
    qCWarning(lcCaught).noquote() << "start-up: the data location's lock is of another computer:" << question;
    return platform::dialogs().msgBox(
               question, int(platform::vbYesNo) | platform::vbQuestion | platform::vbDefaultButton2,
               QStringLiteral("ZD-4410")) == platform::vbYes;
}

// Why the location is not taken, in true words: who holds it, or what keeps it and what to do.
QString whyNotTaken(LockFile::Result result, const LockFile::Found& found, const QString& lockPath) {
    switch (result) {
        case LockFile::Result::LeftNotRemovable:
            return modMain::LoadResText(kNotRemovableText, lockPath, found.owner, writtenAt(found));
        case LockFile::Result::NotALockFile: {
            const int what = found.shape == LockFile::Shape::Link      ? kLinkText
                             : found.shape == LockFile::Shape::Folder  ? kFolderText
                             : found.shape == LockFile::Shape::Special ? kSpecialText
                                                                       : kSecondNameText;
            return modMain::LoadResText(kNotALockFileText, lockPath, modMain::LoadResText(what));
        }
        default:
            return found.holder.named()
                       ? modMain::LoadResText(300, found.holder.computer, found.holder.account)
                       : modMain::LoadResText(kHeldUnnamedText, found.owner, lockPath);
    }
}

}  // namespace

QString frmMain::lockFilePath(const QString& databasePath) {
    const QFileInfo db(databasePath);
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
    // The location is held before anything in it is made or put right: another copy's database may be
    // in the making there, and two builds or two writers would undo each other.
    const QString dbPath = platform::joinPath(location, QStringLiteral("ZD4410.db"));
    const QString lockPath = lockFilePath(dbPath);
    const platform::LockHolder self = platform::LockHolder::thisProgram();
    LockFile::Result taken = m_lock.take(lockPath, self);
    if (taken == LockFile::Result::LeftByOther) {
        if (!removesTheLeftover(m_lock.found(), lockPath)) {
            m_ended = true;
            ProgramEnd::End(0);
            return;
        }
        taken = m_lock.takeOver(lockPath, self);
    }
    if (taken == LockFile::Result::Failed) {
        // No lock can be made here: nothing is made or put right either; a download names the cause.
        modMain::DatabasePath = dbPath;
        report(lockPath + QStringLiteral(": ") + m_lock.errorText());
        return;
    }
    if (taken != LockFile::Result::Taken) {
        const QString told = whyNotTaken(taken, m_lock.found(), lockPath);
        qCWarning(lcCaught).noquote()
            << "start-up: the data location is held:" << lockPath << told << m_lock.errorText();
        platform::dialogs().msgBox(told, platform::vbOKOnly, QStringLiteral("ZD-4410"));
        m_ended = true;
        ProgramEnd::End(0);
        return;
    }

    // Every store and erase from now on first asks whether the location is still this program's.
    platform::holdLocationWith(&m_lock);

    const QString dataFolder = platform::joinPath(location, QStringLiteral("Data"));
    if (!QFileInfo(dataFolder).isDir() && !QDir(location).mkdir(QStringLiteral("Data"))) {
        giveUpLocation();
        report(dataFolder);
        return;
    }
    modMain::DataFolder = dataFolder;
    // Kept when the database cannot be made: a download then names it with the cause.
    modMain::DatabasePath = dbPath;
    modMain::RemoveInterruptedBuilds(dbPath);
    if (!QFileInfo::exists(dbPath)) {
        try {
            modMain::CreateLogDatabase(dbPath);
        } catch (const std::exception& e) {
            report(dbPath + QStringLiteral(": ") + QString::fromLocal8Bit(e.what()));
            return;
        }
    }
    putRightWhatAKillLeft();
    renameOldTrendFiles();
}

// A kill or a power cut may have stopped a deletion, a trend file's write before its rename or a stored
// log's file replaced before its row committed: now that the location is ours alone, one walk of the
// data folder finds what they left (the splash answering meanwhile, as a large folder or a network
// share lists slowly): the unfinished trend files go, an old copy set aside comes back or goes as its
// row says, and the deletion is finished or undone. Once here, so no trend file's write looks through
// its folder.
void frmMain::putRightWhatAKillLeft() {
    LogDeletion deletion(modMain::DatabasePath, modMain::DataLocation);
    deletion.progress = frmOpen::Telling(5387);  // the splash says what holds the start, and answers
    deletion.PutRightWhatAKillLeft(
        [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });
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
