#pragma once
// Files the user or the program saves are written beside the target and renamed into place only
// when complete, so a failed write never leaves a truncated file or loses the old one.

#include <QByteArray>
#include <QString>

#include <functional>

class QIODevice;

namespace platform {

// A whole new file at path from write. False (with the reason in error) when the file cannot be
// written or write returns false; the old file is then as it was. An exception from write passes
// on, and the old file stays too.
bool writeWholeFile(const QString& path, const std::function<bool(QIODevice&)>& write,
                    QString* error = nullptr);
bool writeWholeFile(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// The new files a write of path that was killed before its rename left beside it (<name>.XXXXXX, six
// letters or digits), removed. Only where no other writer of path can be running.
void removeUnfinishedWrites(const QString& path);

}  // namespace platform
