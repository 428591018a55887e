#pragma once
// What a whole-file write killed before its rename leaves: a child process begins the write as the
// program does and ends at once, no destructor run, as a kill ends it.

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <sys/wait.h>
#include <unistd.h>

#include "platform/ReplacementFile.h"

namespace testsupport {

// The path of the new file the killed write left beside target; empty when it left none.
inline QString leftoverOfAKilledWrite(const QString& target, const QByteArray& bytes = "half written") {
    const QDir folder = QFileInfo(target).absoluteDir();
    const auto entries = [&] {
        return folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    };
    const QStringList before = entries();
    const pid_t child = ::fork();
    if (child == 0) {
        platform::ReplacementFile file;
        const bool begun = file.create(target) && file.writeAt(0, bytes.constData(), bytes.size());
        ::_exit(begun ? 0 : 1);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {};
    for (const QString& name : entries())
        if (!before.contains(name)) return folder.filePath(name);
    return {};
}

}  // namespace testsupport
