#pragma once
// The automatic mode with data removal against the demo instrument on a pseudo-terminal, through
// the real serial port and the real main window: each run downloads, erases and switches the
// instrument off, and the instrument is switched on again a while later, as a person would, for
// the next run.

#include <QLineEdit>
#include <QTimer>

#include <functional>

#include "device/progress/frmUpload.h"
#include "platform/widgets/RichLog.h"
#include "settings/SetPage.h"
#include "tests/download/AutomaticModeFixture.h"

class AutomaticRunsFixture : public AutomaticModeFixture {
protected:
    // The instrument stays off past the program's first round of connect attempts after it opened
    // the port again (5 s closed, then three attempts 1.2 s apart), and leaves room between runs.
    static constexpr int kOffMs = 12000;

    void SetUp() override {
        DemoInstrumentFixture::SetUp();
        pty.withSimulator([](zdsim::InstrumentSimulator& s) { s.clearLog(); });
        m_image = pty.withSimulator([](zdsim::InstrumentSimulator& s) { return s.image(); });
        runBoundMs = 120000;  // a refilled memory takes a while to read
        setUpAutomaticMode(kOffMs);
    }

    // The instrument's memory as it was before the first erase: the next run reads all its logs
    // again, which takes a while.
    void refillMemory() {
        pty.withSimulator([&](zdsim::InstrumentSimulator& s) { s.setImage(m_image); });
    }
    // The progress window of a run stands, with its Cancel.
    bool runShowsItsCancel() {
        const frmUpload& upload = window->downloadControl()->Upload();
        return upload.isVisible() && !upload.cmdUpload->isHidden() && upload.cmdUpload->isEnabled();
    }

    // Calls `act` once, from the event loop, as soon as a run shows its Cancel (the first run runs
    // while the window comes up).
    void duringNextRun(std::function<void()> act) {
        m_during.stop();
        m_during.disconnect();
        m_during.setInterval(10);
        QObject::connect(&m_during, &QTimer::timeout, [this, act] {
            if (!runShowsItsCancel()) return;
            m_during.stop();
            act();
        });
        m_during.start();
    }

    QLineEdit& userBox() { return *window->setPage()->txtOption[2]; }
    QString infoText() const { return window->downloadPage()->rtbLog->logText(); }
    // The instrument's own serial number and user ID, as it answers a read: "serial/user".
    QString instrumentIdentity() {
        return pty.withSimulator([](zdsim::InstrumentSimulator& s) {
            return QString::fromLatin1(s.value("IN")).trimmed() + QLatin1Char('/') +
                   QString::fromLatin1(s.value("XZ")).trimmed();
        });
    }
    // The latest calibration stored per instrument: serial number and user ID of each row.
    QStringList latestCalibrations() const {
        const platform::RecordSet rs =
            query(QStringLiteral("SELECT SerialNo, UserID FROM cLatestHist ORDER BY SerialNo, UserID"));
        QStringList rows;
        for (int r = 0; r < rs.rowCount(); ++r)
            rows << rs.toText(r, QStringLiteral("SerialNo")).trimmed() + QLatin1Char('/') +
                        rs.toText(r, QStringLiteral("UserID")).trimmed();
        return rows;
    }

private:
    QByteArray m_image;
    QTimer m_during;
};
