/*
 * Escapes a name into one path component, tests by path text whether a path lies under a folder,
 * and joins folder and name.
 */
#include "platform/SafeName.h"

#include <QDir>
#include <QFileInfo>

namespace platform {

QString safeFileName(const QString& name) {
    QString out;
    out.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        // Were '%' not escaped too, "a/" and "a%2F" would both become "a%2F".
        const bool escaped = c == u'%' || c == u'/' || c == u'\\' || c == u'*' || c < 0x20 || c == 0x7F ||
                             (i == 0 && c == u'.');
        if (escaped)
            out += QLatin1Char('%') + QString::number(c, 16).toUpper().rightJustified(2, QLatin1Char('0'));
        else
            out += QChar(c);
    }
    return out;
}

bool isInsideFolder(const QString& path, const QString& folder, bool allowSame) {
    const QString p = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const QString f = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    if (p == f) return allowSame;
    // The closing '/' keeps "/a/bc" from counting as inside "/a/b"; the root folder already ends
    // in one.
    return p.startsWith(f.endsWith(QLatin1Char('/')) ? f : f + QLatin1Char('/'));
}

QString joinPath(const QString& folder, const QString& name) {
    // Adding '/' to an empty folder would move a relative name to the root.
    if (folder.isEmpty()) return name;
    if (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\'))) return folder + name;
    return folder + QLatin1Char('/') + name;
}

}  // namespace platform
