#pragma once
// The trend files a download left, to compare two downloads of the same instrument to the byte.

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QString>

#include <map>

// The trend files under a data folder, by relative path, with their bytes.
inline std::map<QString, QByteArray> trendFiles(const QString& dataFolder) {
    std::map<QString, QByteArray> out;
    QDirIterator it(dataFolder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        out[QDir(dataFolder).relativeFilePath(f.fileName())] =
            f.open(QIODevice::ReadOnly) ? f.readAll() : "?";
    }
    return out;
}
