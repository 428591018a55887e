#include "platform/SerialPortLock.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <limits>

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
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

// The name the system keeps for a running process: the first 15 bytes of its program's name.
QString commandName(qint64 pid) {
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    return comm.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(comm.readLine(256)).trimmed() : QString();
}

// The name a running process is told by: the lock's own where it names that program, as it is whole.
QString processName(qint64 pid, const QString& named) {
    const QString running = commandName(pid);
    if (running.isEmpty() || (!named.isEmpty() && named.startsWith(running))) return named;
    return running;
}

// True when the running process pid is the program the lock names: the file name of its program (the
// serial-port library writes that), or the name the system keeps, cut to 15 bytes.
bool isNamedProgram(qint64 pid, const QString& named) {
    if (named.isEmpty()) return false;
    constexpr int kKeptNameBytes = 15;
    const QString running = commandName(pid);
    if (running == named || (running.toLocal8Bit().size() == kKeptNameBytes && named.startsWith(running)))
        return true;
    char program[PATH_MAX];
    const QByteArray exe = "/proc/" + QByteArray::number(pid) + "/exe";
    const ssize_t size = ::readlink(exe.constData(), program, sizeof program);
    if (size <= 0 || size_t(size) >= sizeof program) return false;
    QByteArray path(program, int(size));
    if (path.endsWith(" (deleted)")) path.chop(10);
    return QFile::decodeName(path.mid(path.lastIndexOf('/') + 1)) == named;
}

enum class Look { Yes, No, CannotTell };

// Whether process pid holds the device open: one of its descriptors names the device's own path. Read
// from the descriptors' names alone, as the system keeps them: a look at the files themselves could
// hang on a share that no longer answers.
Look holdsDevice(qint64 pid, const QByteArray& device) {
    char real[PATH_MAX];
    if (!::realpath(device.constData(), real)) return Look::No;
    const QByteArray folder = "/proc/" + QByteArray::number(pid) + "/fd";
    DIR* fds = ::opendir(folder.constData());
    if (!fds) return errno == ENOENT ? Look::No : Look::CannotTell;
    Look found = Look::No;
    char name[PATH_MAX];
    while (const dirent* entry = ::readdir(fds)) {
        const ssize_t size = ::readlinkat(::dirfd(fds), entry->d_name, name, sizeof name);
        if (size > 0 && size_t(size) < sizeof name && std::strncmp(name, real, size_t(size)) == 0 &&
            real[size] == '\0') {
            found = Look::Yes;
            break;
        }
    }
    ::closedir(fds);
    return found;
}

// A running process is the lock's holder only when it is the program the lock names or holds the
// device open: a number the system has given to another program since is a leftover. One whose
// descriptors this account may not see is taken for the holder: the port is not opened under it.
bool isHolder(qint64 pid, const QString& named, const QByteArray& device) {
    return isNamedProgram(pid, named) || holdsDevice(pid, device) != Look::No;
}

struct Content {
    bool empty = true;
    qint64 pid = 0;  // 0: no process id in it
    QString program;
};

// The lock's content in each form its writers use: text, the id on the first line (right-aligned in
// ten places as UUCP's HDB and lockdev write it, bare as the serial-port library does, which adds its
// program's file name, the computer and more on the next lines); or the older binary form, the id
// alone as the system's 4-byte integer, told from text by its zero bytes (no id reaches the top byte).
Content readContent(int fd) {
    QByteArray bytes(kMostRead, '\0');
    ssize_t got;
    do {
        got = ::pread(fd, bytes.data(), size_t(bytes.size()), 0);
    } while (got < 0 && errno == EINTR);
    bytes.truncate(got > 0 ? int(got) : 0);
    Content c;
    c.empty = bytes.isEmpty();
    qint64 pid = 0;
    if (bytes.size() == int(sizeof(std::int32_t)) && bytes.contains('\0')) {
        std::int32_t binary = 0;
        std::memcpy(&binary, bytes.constData(), sizeof binary);
        pid = binary;
    } else {
        const QList<QByteArray> lines = bytes.split('\n');
        bool ok = false;
        pid = lines.value(0).trimmed().toLongLong(&ok);
        if (!ok) pid = 0;
        c.program = QString::fromLocal8Bit(lines.value(1).trimmed());
    }
    if (pid > 0 && pid <= qint64(std::numeric_limits<pid_t>::max())) c.pid = pid;
    return c;
}

enum class Verdict { Judged, Again };

// One look at the lock at native; the lock removed where its holder has ended.
Verdict judge(const QByteArray& native, const QByteArray& device, SerialLock* lock) {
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
    // A question about a lock file another program made: does a holder keep it flock-ed, as the serial-
    // port library does? Asked in that library's own kind of lock (the locks of platform/FileLock.h
    // are of another kind, which flock never meets on a local disk, and need the file open for
    // writing, which another account's lock may not be), and never kept: a free lock taken here is
    // let go with this descriptor at the end of this look, and only guards the removal below.
    const bool lockedByHolder = ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0;
    const Content content = readContent(fd.get());
    lock->pid = content.pid;
    // A holder that keeps its lock locked is alive whatever its id says: it may run where this process
    // cannot see its id. A running id holds the port only as the program the lock names or with the
    // device open; otherwise the system has given the ended holder's number to another program.
    if (lockedByHolder || (content.pid > 0 && content.pid != ::getpid() && runs(content.pid) &&
                           isHolder(content.pid, content.program, device))) {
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
    // Its holder has ended, whether its number ended too or runs another program now (this process's
    // own id, where nothing here holds it, is a leftover of an earlier process). Removed only while it
    // is the file judged, locked against another remover.
    if (!isNamedBy(fd.get(), native.constData())) return Verdict::Again;
    if (::unlink(native.constData()) != 0) {
        lock->state = SerialLock::State::Stuck;
        lock->error = errno;
        return Verdict::Judged;
    }
    qCInfo(lcCaught) << "a serial lock file whose holder has ended was removed:" << lock->path << "process"
                     << content.pid
                     << (content.pid > 0 && runs(content.pid) ? "(now another program's)" : "");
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
    const QByteArray device = QFile::encodeName(devicePath);
    for (int look = 0; look < kJudgements; ++look)
        if (judge(native, device, &lock) == Verdict::Judged) return lock;
    lock.state = SerialLock::State::Writing;  // replaced again and again: someone is taking it now
    return lock;
}

}  // namespace platform
