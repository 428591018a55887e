#pragma once
// The main window of DownloadFixture made with the real ports: the in-process simulator stays
// unused, the simulated instrument at the other end of a pseudo-terminal answers through the real
// serial port.

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QList>

#include <functional>
#include <memory>

#include "platform/PortDiscovery.h"
#include "tests/download/DownloadFixture.h"
#include "tests/support/simulator/PtySimulator.h"

class PtyWindowFixture : public DownloadFixture {
protected:
    void SetUp() override {
        DownloadFixture::SetUp();
        modAddLib::SetPortLister({});
        m_oldPorts = qgetenv(platform::kPortsEnvironment);
    }
    void TearDown() override {
        window.reset();
        pty.stop();
        if (m_oldPorts.isNull())
            qunsetenv(platform::kPortsEnvironment);
        else
            qputenv(platform::kPortsEnvironment, m_oldPorts);
        DownloadFixture::TearDown();
    }

    // The program up on the terminal and connected, the instrument read as "Instrument Information"
    // reads it: its settings and latest calibration, the latter stored.
    bool connectAndRead() {
        if (!pty.start()) return false;
        qputenv(platform::kPortsEnvironment, pty.slavePath().toLocal8Bit());
        window = std::make_unique<frmMain>();
        window->Show();
        return waitFor([this] { return window->uclLM7726().Connected(); }) && read();
    }
    bool read() {
        window->downloadControl()->cmdDown_Click(1);
        return window->CurrentInstrument().CommFlags();
    }
    static bool waitFor(const std::function<bool()>& cond, int ms = 20000) {
        QElapsedTimer clock;
        clock.start();
        while (!cond() && clock.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        return cond();
    }

    // The write frames the instrument received since the last call.
    QList<QByteArray> writesReceived() {
        return pty.withSimulator([](zdsim::InstrumentSimulator& s) {
            QList<QByteArray> out;
            for (const QByteArray& b : s.requestBodies())
                if (b.mid(2, 3) == ",W,") out << b;
            s.clearLog();
            return out;
        });
    }

    zdsim::PtySimulator pty;

private:
    QByteArray m_oldPorts;
};
