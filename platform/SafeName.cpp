#include "platform/SafeName.h"

#include <QDir>
#include <QFileInfo>

namespace platform {

QString safeFileName(const QString& name) {
    QString out = name;
    for (QChar& c : out) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char('*') || c.unicode() < 0x20 ||
            c.unicode() == 0x7F)
            c = QLatin1Char('_');
    }
    if (out.startsWith(QLatin1Char('.'))) out[0] = QLatin1Char('_');
    return out;
}

bool isInsideFolder(const QString& path, const QString& folder, bool allowSame) {
    const QString p = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const QString f = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    if (p == f) return allowSame;
    return p.startsWith(f.endsWith(QLatin1Char('/')) ? f : f + QLatin1Char('/'));
}

QString joinPath(const QString& folder, const QString& name) {
    if (folder.isEmpty()) return name;
    if (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\'))) return folder + name;
    return folder + QLatin1Char('/') + name;
}

}  // namespace platform
