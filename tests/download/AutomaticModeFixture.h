#pragma once
// The real main window with the demo instrument on a pseudo-terminal, in automatic mode with data
// removal and no termination: each run downloads, erases and switches the instrument off, and the
// instrument switches itself on again after the pause the test chooses, as a person would.

#include <QFile>

#include "core/modMain.h"
#include "download/DownloadControl.h"
#include "download/DownloadPage.h"
#include "tests/download/DemoInstrumentFixture.h"

class AutomaticModeFixture : public DemoInstrumentFixture {
protected:
    // Sets the mode up for the window still to come (call at the end of SetUp): the instrument comes
    // back offMs after each power-off, and the erase-check pause is short.
    void setUpAutomaticMode(int offMs) {
        pty.withSimulator([offMs](zdsim::InstrumentSimulator& s) {
            s.setPowerOnAfter(offMs);
            s.setEraseChecks(demoinstrument::kEraseChecks);
        });
        QFile ini(dir.filePath(QStringLiteral("ZD4410.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("Auto Load Mode\tTrue\tTrue\tFalse\r\nDelay\t1\r\n");
    }

    // The main window up on the terminal: the instrument answers and the first run starts.
    bool startWindow() {
        if (!pty.start()) return false;
        qputenv(platform::kPortsEnvironment, pty.slavePath().toLocal8Bit());
        window = std::make_unique<frmMain>();
        window->Show();
        return modMain::AutoLoad && modMain::AutoRemoveData;
    }

    // The runs that got as far as the erase.
    int runs() {
        return pty.withSimulator([](zdsim::InstrumentSimulator& s) { return s.eraseCount(); });
    }
    bool poweredOff() {
        return pty.withSimulator([](zdsim::InstrumentSimulator& s) { return s.poweredOff(); });
    }
    bool running() const { return window->downloadControl()->SequenceRunning(); }
    // Run n is over: the instrument erased and switched off, the program back at rest.
    bool runOver(int n) {
        return waitFor([&] { return runs() == n && poweredOff() && !running(); }, runBoundMs);
    }
    // Between two runs: the automatic-mode boxes are enabled again.
    bool betweenRuns() {
        return waitFor([&] { return window->downloadPage()->chkAutoLoad[0]->isEnabled(); }, 30000);
    }

    int runBoundMs = 90000;  // how long runOver waits for a run
};
