#pragma once
// A desk as a person has it, for the tests whose fault shows only there: a virtual X display
// (Xvfb, which picks a free display number itself) with a window manager (openbox) that frames,
// stacks and focuses windows as a desktop does, and xdotool to click and type through the X
// server, so that keys go wherever the keyboard focus is. scripts/setup installs the three.
//
// The offscreen platform that the other widget tests use activates every window it shows, and a
// window shown without activation takes the keyboard there all the same: it cannot tell a
// program that steals the keyboard from one that does not.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

#include "tests/support/ProcessWait.h"

namespace testsupport {

class VirtualDesk {
public:
    // The programs a desk needs that are not installed; empty when all are there.
    static QStringList missingPrograms() {
        QStringList missing;
        for (const char* name : {"Xvfb", "openbox", "xdotool"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(name)).isEmpty())
                missing << QString::fromLatin1(name);
        return missing;
    }

    VirtualDesk() = default;
    VirtualDesk(const VirtualDesk&) = delete;
    VirtualDesk& operator=(const VirtualDesk&) = delete;
    ~VirtualDesk() {
        for (QProcess* p : {&m_manager, &m_server}) {
            if (p->state() == QProcess::NotRunning) continue;
            p->terminate();
            if (!p->waitForFinished(5000)) {
                p->kill();
                p->waitForFinished(5000);
            }
        }
    }

    // Starts the display and its window manager; false (with why()) when either does not come up.
    bool start(int width = 1024, int height = 768) {
        startTied(m_server, QStringLiteral("Xvfb"),
                  {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                   QStringLiteral("0"), QStringLiteral("%1x%2x24").arg(width).arg(height),
                   QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        // The number comes on the standard output once the server takes clients.
        if (!waitFor([this] { return m_server.canReadLine() || m_server.state() == QProcess::NotRunning; },
                     kProcessWaitMs) ||
            !m_server.canReadLine())
            return fail(QStringLiteral("Xvfb did not start: ") +
                        QString::fromLocal8Bit(m_server.readAllStandardError()));
        m_display = QStringLiteral(":") + QString::fromLatin1(m_server.readLine()).trimmed();

        // openbox runs its start-up command once it manages the screen.
        const QString ready = QDir(m_work.path()).filePath(QStringLiteral("wm-ready"));
        m_manager.setProcessEnvironment(environment());
        startTied(m_manager, QStringLiteral("openbox"),
                  {QStringLiteral("--startup"), QStringLiteral("touch ") + ready});
        if (!waitFor([&] { return QFileInfo::exists(ready) || m_manager.state() == QProcess::NotRunning; },
                     kProcessWaitMs) ||
            !QFileInfo::exists(ready))
            return fail(QStringLiteral("openbox did not start: ") +
                        QString::fromLocal8Bit(m_manager.readAllStandardError()));
        return true;
    }

    QString display() const { return m_display; }
    QString why() const { return m_why; }

    // This process's environment pointed at the desk, for a program run on it.
    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), m_display);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_work.path());
        return env;
    }

    // xdotool with `args` on the display in DISPLAY (or the desk's: xdotoolHere), the event loop
    // running meanwhile (the keys and clicks go to this process's windows too); true when it ran.
    // Its output goes to `out`.
    static bool xdotool(const QStringList& args, QString* out = nullptr,
                        const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
        QProcess p;
        p.setProcessEnvironment(env);
        startTied(p, QStringLiteral("xdotool"), args);
        if (!p.waitForStarted(kProcessWaitMs)) return false;
        waitFor([&] { return p.state() == QProcess::NotRunning; }, kProcessWaitMs);
        if (out) *out = QString::fromLocal8Bit(p.readAllStandardOutput());
        return p.state() == QProcess::NotRunning && p.exitStatus() == QProcess::NormalExit &&
               p.exitCode() == 0;
    }
    bool xdotoolHere(const QStringList& args, QString* out = nullptr) const {
        return xdotool(args, out, environment());
    }

    static bool waitFor(const std::function<bool()>& cond, int ms) {
        QElapsedTimer clock;
        clock.start();
        while (!cond() && clock.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        return cond();
    }

private:
    bool fail(const QString& why) {
        m_why = why;
        return false;
    }

    QTemporaryDir m_work;
    QProcess m_server;
    QProcess m_manager;
    QString m_display;
    QString m_why;
};

}  // namespace testsupport
