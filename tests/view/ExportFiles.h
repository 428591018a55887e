#pragma once
// Reading the files an export test compares: the expected texts written by hand beside the tests, and
// the file the export wrote.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

namespace exportfiles {

// The comma text data/name of the test folder dir; with tabs, the tab text. The tests' logs hold no
// value with a comma, so the tab text is the comma text with tabs.
inline QByteArray expectedIn(const QDir& dir, const char* name, bool tabs) {
    QFile f(dir.filePath(QStringLiteral("data/") + QLatin1String(name)));
    if (!f.open(QIODevice::ReadOnly)) return "missing " + QByteArray(name);
    QByteArray text = f.readAll();
    if (tabs) text.replace(',', '\t');
    return text;
}

// The file's bytes, or "no file" where none could be read.
inline QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("no file");
}

}  // namespace exportfiles
