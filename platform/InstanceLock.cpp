#include "platform/InstanceLock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <unistd.h>

namespace platform {

namespace {
QString g_testPath;
}

bool InstanceLock::acquire(const QString& path) {
    const QString p = path.isEmpty() ? instanceLockPath() : path;
    QDir().mkpath(QFileInfo(p).absolutePath());
    const QByteArray pid = QByteArray::number(qint64(QCoreApplication::applicationPid())) + '\n';
    return m_lock.take(p, pid) != LockFile::Result::HeldByOther;
}

QString InstanceLock::instanceLockPath() {
    if (!g_testPath.isEmpty()) return g_testPath;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir() && QFileInfo(runtime).isWritable())
        return QDir(runtime).filePath(QStringLiteral("zd4410.instance"));
    const QString perUser = QDir(QDir::tempPath()).filePath(QStringLiteral("zd4410-%1").arg(::getuid()));
    return QDir(perUser).filePath(QStringLiteral("zd4410.instance"));
}

void InstanceLock::setInstanceLockPathForTesting(const QString& path) {
    g_testPath = path;
}

}  // namespace platform
