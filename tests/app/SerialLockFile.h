#pragma once
// Where the serial-port library keeps the lock file of a device ("LCK..pts_3" for /dev/pts/3), as
// the program finds it, and the forms other programs leave it in. Tests read it to see that no lock
// is left behind.

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QSysInfo>

#include <cstdint>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include "platform/SerialPortLock.h"
#include "tests/support/ProcessWait.h"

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

// A lock as the serial-port library writes it: the id, the program's file name, the computer, the
// machine and the boot.
inline QByteArray serialLibraryLock(qint64 pid, const QByteArray& program) {
    return QByteArray::number(pid) + "\n" + program + "\n" + QSysInfo::machineHostName().toLocal8Bit() +
           "\n" + QSysInfo::machineUniqueId() + "\n" + QSysInfo::bootUniqueId() + "\n";
}
// As UUCP's HDB and lockdev write it: the id right-aligned in ten places.
inline QByteArray tenPlacesLock(qint64 pid) {
    return QByteArray::number(pid).rightJustified(10) + "\n";
}
// The oldest form: the id as the system's 4-byte integer, nothing else.
inline QByteArray binaryLock(qint64 pid) {
    const auto id = std::int32_t(pid);
    return QByteArray(reinterpret_cast<const char*>(&id), sizeof id);
}

// A running program (sleep) that holds device open, or, with no device, nothing of it: a process
// whose number a lock names.
inline void startSleeper(QProcess& p, const QString& device = {}) {
    p.setStandardInputFile(device.isEmpty() ? QProcess::nullDevice() : device);
    startTied(p, QStringLiteral("sleep"), {QStringLiteral("600")});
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
