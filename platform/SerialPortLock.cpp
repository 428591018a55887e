#include "platform/SerialPortLock.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <limits>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/FileLock.h"
#include "platform/LockHolder.h"
#include "platform/Trace.h"

namespace platform {

namespace {

// The lock folders the serial-port library tries, in its order.
constexpr const char* kLockFolders[] = {"/var/lock", "/etc/locks", "/var/spool/locks",  "/var/spool/uucp",
                                        "/tmp",      "/var/tmp",   "/var/lock/lockdev", "/run/lock"};

// A lock still empty this long after it was made is no program's taking of the port: its maker ended
// between making and writing it.
constexpr time_t kWritingSeconds = 10;
constexpr qint64 kMostRead = 512;  // the id, the program and the computer, with room to spare
constexpr int kJudgements = 3;     // a lock replaced while judged is judged again

class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor() {
        if (m_fd >= 0) ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

bool runs(qint64 pid) {
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

// The name a running process goes by. The system keeps 15 bytes of it; the lock's own second line
// gives it whole where it names that program.
QString processName(qint64 pid, const QString& named) {
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    const QString running =
        comm.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(comm.readLine(256)).trimmed() : QString();
    if (running.isEmpty() || (!named.isEmpty() && named.startsWith(running))) return named;
    return running;
}

struct Content {
    bool empty = true;
    qint64 pid = 0;  // 0: no process id on the first line
    QString program;
};

Content readContent(int fd) {
    QByteArray bytes(kMostRead, '\0');
    ssize_t got;
    do {
        got = ::pread(fd, bytes.data(), size_t(bytes.size()), 0);
    } while (got < 0 && errno == EINTR);
    bytes.truncate(got > 0 ? int(got) : 0);
    Content c;
    c.empty = bytes.isEmpty();
    const QList<QByteArray> lines = bytes.split('\n');
    bool ok = false;
    // HDB writes the id right-aligned in ten places; the serial-port library writes it bare.
    const qint64 pid = lines.value(0).trimmed().toLongLong(&ok);
    if (ok && pid > 0 && pid <= qint64(std::numeric_limits<pid_t>::max())) c.pid = pid;
    c.program = QString::fromLocal8Bit(lines.value(1).trimmed());
    return c;
}

enum class Verdict { Judged, Again };

// One look at the lock at native; the lock removed where its holder has ended.
Verdict judge(const QByteArray& native, SerialLock* lock) {
    const QString path = lock->path;
    *lock = SerialLock{};
    lock->path = path;
    struct stat named {};
    if (::lstat(native.constData(), &named) != 0) return Verdict::Judged;  // none: free
    lock->owner = accountName(named.st_uid);
    const Descriptor fd(
        ::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0) {
        if (errno == ENOENT) return Verdict::Again;
        lock->state = SerialLock::State::Unknown;
        lock->error = errno;
        return Verdict::Judged;
    }
    struct stat own {};
    if (::fstat(fd.get(), &own) != 0 || !S_ISREG(own.st_mode)) {
        lock->state = SerialLock::State::Unknown;
        return Verdict::Judged;
    }
    const bool lockedByHolder = ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0;
    const Content content = readContent(fd.get());
    lock->pid = content.pid;
    // A holder that keeps its lock locked (the serial-port library does) is alive whatever its id says:
    // it may run where this process cannot see its id.
    if (lockedByHolder || (content.pid > 0 && content.pid != ::getpid() && runs(content.pid))) {
        lock->state = SerialLock::State::Held;
        lock->program = content.pid > 0 ? processName(content.pid, content.program) : content.program;
        return Verdict::Judged;
    }
    if (content.empty && std::time(nullptr) - own.st_mtime < kWritingSeconds) {
        lock->state = SerialLock::State::Writing;
        return Verdict::Judged;
    }
    if (!content.empty && content.pid == 0) {
        lock->state = SerialLock::State::Unknown;
        return Verdict::Judged;
    }
    // Its holder has ended (this process's own id, where nothing here holds it, is a leftover of an
    // earlier process). Removed only while it is the file judged, locked against another remover.
    if (!isNamedBy(fd.get(), native.constData())) return Verdict::Again;
    if (::unlink(native.constData()) != 0) {
        lock->state = SerialLock::State::Stuck;
        lock->error = errno;
        return Verdict::Judged;
    }
    qCInfo(lcCaught) << "a serial lock file whose holder has ended was removed:" << lock->path << "process"
                     << content.pid;
    lock->pid = 0;
    lock->owner.clear();
    return Verdict::Judged;
}

}  // namespace

QString serialLockFilePath(const QString& devicePath) {
    QString name = devicePath;
    if (name.startsWith(QLatin1String("/dev/"))) name.remove(0, 5);
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    for (const char* folder : kLockFolders) {
        const QString dir = QString::fromLatin1(folder);
        const QString file = dir + QStringLiteral("/LCK..") + name;
        const QFileInfo info(dir);
        if (info.isReadable() && (QFileInfo::exists(file) || info.isWritable())) return file;
    }
    return QString();
}

SerialLock clearEndedSerialLock(const QString& devicePath) {
    SerialLock lock;
    lock.path = serialLockFilePath(devicePath);
    if (lock.path.isEmpty()) return lock;  // the serial-port library finds no lock folder either and says so
    const QByteArray native = QFile::encodeName(lock.path);
    for (int look = 0; look < kJudgements; ++look)
        if (judge(native, &lock) == Verdict::Judged) return lock;
    lock.state = SerialLock::State::Writing;  // replaced again and again: someone is taking it now
    return lock;
}

}  // namespace platform
