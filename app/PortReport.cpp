#include "app/PortReport.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/modMain.h"
#include "platform/PortDiscovery.h"

namespace PortReport {

namespace {

constexpr int kNoPortText = 5780;
constexpr int kNoAccessText = 5781;
constexpr int kHeldByNamedText = 5783;  // ~1 the device, ~2 the program, ~3 its process id
constexpr int kHeldText = 5784;         // ~1 the device

// The lock folders the serial-port library tries, in its order.
constexpr const char* kLockFolders[] = {"/var/lock", "/etc/locks", "/var/spool/locks",  "/var/spool/uucp",
                                        "/tmp",      "/var/tmp",   "/var/lock/lockdev", "/run/lock"};

QString usbIds() {
    return QStringLiteral("%1:%2")
        .arg(platform::kBridgeVendorId, 4, 16, QLatin1Char('0'))
        .arg(platform::kBridgeProductId, 4, 16, QLatin1Char('0'))
        .toUpper();
}

struct Holder {
    bool held = false;
    qint64 pid = 0;
    QString program;
};

bool runs(qint64 pid) {
    return pid > 0 && pid != qint64(::getpid()) && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}

QString processName(qint64 pid) {
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    return comm.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(comm.readLine(256)).trimmed() : QString();
}

// The lock file's holder when it names a process that runs: its id on the first line (the serial
// library writes its program's name on the second; older tools write the id alone).
Holder lockFileHolder(const QString& devicePath) {
    QFile lock(SerialLockFilePath(devicePath));
    if (lock.fileName().isEmpty() || !lock.open(QIODevice::ReadOnly)) return {};
    bool ok = false;
    const qint64 pid = lock.readLine(64).trimmed().toLongLong(&ok);
    if (!ok || !runs(pid)) return {};
    QString program = QString::fromLocal8Bit(lock.readLine(256)).trimmed();
    if (program.isEmpty()) program = processName(pid);
    return {true, pid, program};
}

// A device held open alone by a program that wrote no lock file answers "busy" to an open.
bool busy(const QString& devicePath) {
    const QByteArray native = QFile::encodeName(devicePath);
    struct stat st {};
    if (::stat(native.constData(), &st) != 0 || !S_ISCHR(st.st_mode)) return false;
    const int fd = ::open(native.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) ::close(fd);
    return fd < 0 && errno == EBUSY;
}

}  // namespace

QString SerialLockFilePath(const QString& devicePath) {
    QString name = devicePath;
    if (name.startsWith(QLatin1String("/dev/"))) name.remove(0, 5);
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    for (const char* folder : kLockFolders)
        if (QFileInfo(QString::fromLatin1(folder)).isWritable())
            return QString::fromLatin1(folder) + QStringLiteral("/LCK..") + name;
    return QString();
}

QStringList Lines(const QString& triedPath, bool exists) {
    QStringList lines{
        modMain::LoadResText(kNoPortText, usbIds(), QLatin1String(platform::kPortsEnvironment))};
    if (triedPath.isEmpty() || !exists) return lines;
    if (const Holder h = lockFileHolder(triedPath); h.held)
        lines << modMain::LoadResText(kHeldByNamedText, triedPath, h.program, QString::number(h.pid));
    else if (busy(triedPath))
        lines << modMain::LoadResText(kHeldText, triedPath);
    else
        lines << modMain::LoadResText(kNoAccessText, triedPath);
    return lines;
}

}  // namespace PortReport
