#include "platform/SaveFile.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <cerrno>

#include "platform/FileHandle.h"

namespace platform {

namespace {

// The folder that holds the renamed file on the disk; a file system that cannot sync folders
// (EINVAL) keeps it as well as it can.
int syncFolderOf(const QString& path) {
    const int error = syncToDisk(QFileInfo(path).absolutePath());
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
    // commit() reports neither a failed flush of the buffer nor a failed sync of the new file: both
    // first, so a write that breaks off, or bytes not surely on the disk, never replace the old file.
    if (!file.flush()) return fail();
    if (const int sync = syncDescriptor(int(file.handle()))) {
        file.cancelWriting();
        if (error) *error = errnoText(sync);
        return false;
    }
    if (!file.commit()) return fail();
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

void removeUnfinishedWrites(const QString& path) {
    const QFileInfo target(path);
    const QRegularExpression shape(
        QStringLiteral("^%1\\.[A-Za-z0-9]{6}$").arg(QRegularExpression::escape(target.fileName())));
    const QDir folder = target.dir();
    for (const QString& name : folder.entryList({target.fileName() + QStringLiteral(".??????")}, QDir::Files))
        if (shape.match(name).hasMatch()) QFile::remove(folder.filePath(name));
}

}  // namespace platform
