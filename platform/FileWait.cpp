/*
 * Polls until a path is present or absent as wanted or the time is up, running pending Qt events
 * between looks, so event handlers may run inside the caller's wait.
 */
#include "platform/FileWait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

namespace platform {

namespace {

bool waitFor(const QString& path, bool present, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (QFileInfo::exists(path) != present) {
        // Checked after the path, so a timeout of 0 still looks once.
        if (timer.elapsed() >= timeoutMs) return false;
        if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    return true;
}

}  // namespace

bool waitForFileExists(const QString& path, int timeoutMs) {
    return waitFor(path, true, timeoutMs);
}
bool waitForFileGone(const QString& path, int timeoutMs) {
    return waitFor(path, false, timeoutMs);
}

}  // namespace platform
