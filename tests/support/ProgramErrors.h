#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace testsupport {

// What a program run on Qt's offscreen platform wrote to its standard error, less the platform's own
// notice that it passes no size bounds to a window system (it has none): a window that learns its
// frame sets its least size again, which a real window system takes silently.
inline QString programErrors(QProcess& program) {
    QStringList lines = QString::fromLocal8Bit(program.readAllStandardError()).split(QLatin1Char('\n'));
    lines.removeAll(QStringLiteral("This plugin does not support propagateSizeHints()"));
    return lines.join(QLatin1Char('\n')).trimmed();
}

}  // namespace testsupport
