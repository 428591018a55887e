#pragma once
// Files the user or the program saves are written whole (ReplacementFile): beside the target and
// renamed into place only when complete, so a failed write never leaves a truncated file or loses the
// old one.

#include <QByteArray>
#include <QString>

#include <functional>

class QIODevice;

namespace platform {

// A whole new file at path from write, on the disk when it returns: the new file is synced, renamed
// over the old one, and the folder then synced, so a power cut afterwards cannot bring the old file
// back. False (with the reason in error) when the file cannot be written, its sync fails or write
// returns false; the old file is then as it was. False too when the folder's sync fails: the new file
// is in place, but not yet surely on the disk. An exception from write passes on, and the old file
// stays too.
bool writeWholeFile(const QString& path, const std::function<bool(QIODevice&)>& write,
                    QString* error = nullptr);
bool writeWholeFile(const QString& path, const QByteArray& bytes, QString* error = nullptr);

}  // namespace platform
