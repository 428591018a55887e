#pragma once
// Where the serial-port library keeps the lock file of a device ("LCK..pts_3" for /dev/pts/3), as
// the program finds it. Tests read it to see that no lock is left behind.

#include <QFile>
#include <QFileInfo>
#include <QString>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include "platform/SerialPortLock.h"

namespace testsupport {

inline QString serialLockFile(const QString& devicePath) {
    return platform::serialLockFilePath(devicePath);
}

// The process the device's lock file names (its first line), 0 where there is none.
inline qint64 serialLockHolder(const QString& devicePath) {
    QFile file(serialLockFile(devicePath));
    if (file.fileName().isEmpty() || !file.open(QIODevice::ReadOnly)) return 0;
    return file.readLine().trimmed().toLongLong();
}

// A pseudo-terminal whose slave side stands in for the instrument's serial device.
class PseudoTerminal {
public:
    PseudoTerminal() {
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0) return;
        if (const char* name = ::ptsname(m_master)) m_slave = QString::fromLocal8Bit(name);
    }
    ~PseudoTerminal() {
        if (m_master >= 0) ::close(m_master);
    }
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    QString slavePath() const { return m_slave; }

private:
    int m_master = -1;
    QString m_slave;
};

}  // namespace testsupport
