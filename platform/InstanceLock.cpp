#include "platform/InstanceLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Trace.h"

namespace platform {

namespace {

QString g_testPath;

QString runtimeFolder() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir() && QFileInfo(runtime).isWritable()) return runtime;
    return QString();
}

QString sharedTempFolder() {
    return QDir(QDir::tempPath()).filePath(QStringLiteral("zd4410-%1").arg(::geteuid()));
}

// The per-user folder in the shared temporary folder is used only as a runtime folder is: a folder
// (no link) of this user alone, mode 0700. Made when missing; this user's own thing of another kind
// there is made anew; the right mode is set on this user's folder. Another account's is refused:
// whatever it holds must not keep this user's program from starting.
bool ownPrivateFolder(const QString& folder) {
    const QByteArray native = QFile::encodeName(folder);
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) return false;
        const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            struct stat st {};
            // Not a folder: this user's own file or link goes, and the folder is made anew.
            if (::lstat(native.constData(), &st) != 0 || st.st_uid != ::geteuid() ||
                ::unlink(native.constData()) != 0)
                return false;
            continue;
        }
        struct stat st {};
        const bool ours = ::fstat(fd, &st) == 0 && st.st_uid == ::geteuid() &&
                          ((st.st_mode & 07777) == 0700 || ::fchmod(fd, 0700) == 0);
        ::close(fd);
        return ours;
    }
    return false;
}

// What another account put into this user's folder while it was open to all (a lock it still holds
// among them) tells nothing of this user's copies: it goes, so it can keep no start out.
void removeOtherAccounts(const QString& lockPath) {
    const QByteArray native = QFile::encodeName(lockPath);
    struct stat st {};
    if (::lstat(native.constData(), &st) == 0 && st.st_uid != ::geteuid()) ::unlink(native.constData());
}

}  // namespace

bool InstanceLock::acquire(const QString& path) {
    const QString p = path.isEmpty() ? instanceLockPath() : path;
    const QString folder = QFileInfo(p).absolutePath();
    const bool inSharedTemp = path.isEmpty() && g_testPath.isEmpty() && runtimeFolder().isEmpty();
    if (!inSharedTemp) {
        QDir().mkpath(folder);
    } else if (!ownPrivateFolder(folder)) {
        qCWarning(lcCaught).noquote()
            << "start-up: no single-instance check:" << folder << "is not a folder of this user alone";
        return true;
    }
    if (inSharedTemp) removeOtherAccounts(p);
    LockFile::Result taken = m_lock.take(p, LockHolder::thisProgram());
    // The folder is this user's and this computer's alone: whatever no running copy holds there (a
    // file a kill cut short, a link) goes, and the lock is made anew.
    if (taken != LockFile::Result::Taken && taken != LockFile::Result::HeldByOther &&
        taken != LockFile::Result::Failed && m_lock.found().shape != LockFile::Shape::Folder &&
        ::unlink(QFile::encodeName(p).constData()) == 0)
        taken = m_lock.take(p, LockHolder::thisProgram());
    return taken != LockFile::Result::HeldByOther;
}

QString InstanceLock::instanceLockPath() {
    if (!g_testPath.isEmpty()) return g_testPath;
    const QString runtime = runtimeFolder();
    const QString folder = runtime.isEmpty() ? sharedTempFolder() : runtime;
    return QDir(folder).filePath(QStringLiteral("zd4410.instance"));
}

void InstanceLock::setInstanceLockPathForTesting(const QString& path) {
    g_testPath = path;
}

}  // namespace platform
