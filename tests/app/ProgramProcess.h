#pragma once
// What the tests that start the real program as its own process share: the environment it runs in
// (offscreen, its own runtime folder, a fixed UTF-8 locale) and reading the files it writes.

#include <QFile>
#include <QProcessEnvironment>
#include <QString>

namespace testsupport {

// The whole file as UTF-8 text; empty when it cannot be read (not written yet).
inline QString fileText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// This process's environment with the program's display, runtime folder and locale fixed, so that
// its files and texts do not depend on the machine the tests run on.
inline QProcessEnvironment programEnvironment(const QString& runtimeDir) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    return env;
}

}  // namespace testsupport
