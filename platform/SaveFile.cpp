#include "platform/SaveFile.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <cerrno>
#include <utility>

#include "platform/FileHandle.h"

namespace platform {

namespace {

std::function<int(const QString&)>& folderSyncProbe() {
    static std::function<int(const QString&)> probe;
    return probe;
}

// The folder that holds the renamed file on the disk; a file system that cannot sync folders
// (EINVAL) keeps it as well as it can.
int syncFolderOf(const QString& path) {
    const QString folder = QFileInfo(path).absolutePath();
    int error = folderSyncProbe() ? folderSyncProbe()(folder) : 0;
    if (error == 0) error = syncToDisk(folder);
    return error == EINVAL ? 0 : error;
}

}  // namespace

bool writeWholeFile(const QString& path, const std::function<bool(QIODevice&)>& write, QString* error) {
    // Destroyed without a commit (a false result or an exception), the new file is discarded.
    QSaveFile file(path);
    const auto fail = [&] {
        if (error) *error = file.errorString();
        return false;
    };
    if (!file.open(QIODevice::WriteOnly)) return fail();
    if (!write(file)) {
        file.cancelWriting();
        return fail();
    }
    // commit() does not report a failed flush of the buffer: flush first, so a write that breaks
    // off never replaces the old file with a truncated one.
    if (!file.flush() || !file.commit()) return fail();
    // The rename is an entry of the folder: until the folder is synced a power cut may undo it.
    if (const int sync = syncFolderOf(path)) {
        if (error) *error = errnoText(sync);
        return false;
    }
    return true;
}

bool writeWholeFile(const QString& path, const QByteArray& bytes, QString* error) {
    return writeWholeFile(
        path, [&](QIODevice& file) { return file.write(bytes) == bytes.size(); }, error);
}

void SetFolderSyncProbe(std::function<int(const QString& folder)> probe) {
    folderSyncProbe() = std::move(probe);
}

void removeUnfinishedWrites(const QString& path) {
    const QFileInfo target(path);
    const QRegularExpression shape(
        QStringLiteral("^%1\\.[A-Za-z0-9]{6}$").arg(QRegularExpression::escape(target.fileName())));
    const QDir folder = target.dir();
    for (const QString& name : folder.entryList({target.fileName() + QStringLiteral(".??????")}, QDir::Files))
        if (shape.match(name).hasMatch()) QFile::remove(folder.filePath(name));
}

}  // namespace platform
