#pragma once
// What the download control needs of the main window: its device control, pages, buttons,
// window-level state and the start-up routines that the power-off reset runs again. The main
// window fills it once (frmMainDownloadHost.h); the download control keeps no window of its own.

#include <QString>

#include <functional>

class QPushButton;
class QWidget;
class clsInstrument;
class uclLmif;
class DownloadPage;
class InstrumentInfoPage;

struct DownloadHost {
    QWidget* window = nullptr;  // the main window
    uclLmif* device = nullptr;  // uclLM7726
    DownloadPage* download = nullptr;
    InstrumentInfoPage* instrumentInfo = nullptr;
    QPushButton* setButton = nullptr;       // cmdInst(4), "Set"
    QPushButton* exitButton = nullptr;      // cmdInst(5), "Exit"
    QPushButton* updateButton = nullptr;    // cmdOption(0), "Update" on the Set page
    QPushButton* dateTimeButton = nullptr;  // cmdOption(1), "Date/Time Set" on the Set page

    // fraMenu(0) to fraMenu(5).
    std::function<QWidget*(int)> fraMenu;
    std::function<clsInstrument&()> currentInstrument;
    std::function<void(const QString&, long)> addInfo;
    // The main window's status line: a refusal shown on every page until the run is over; an
    // empty text clears it.
    std::function<void(const QString&)> showNotice;

    // Window-level state, owned by the main window.
    bool* logTreeDirty = nullptr;
    bool* autoModeClickGuard = nullptr;
    bool* firstActivate = nullptr;
    qint32* tickCount = nullptr;
    const QString* dumpFilePath = nullptr;

    // Start-up routines of the main window.
    std::function<void()> saveDisplaySettings;
    std::function<void()> loadDefaults;
    // The Set page's font and colour buttons from the settings, and the display font on every control.
    std::function<void()> applyDisplaySettings;
    std::function<void()> formActivate;
    std::function<void()> openCommPort;
    std::function<void()> showSetPage;
    // The immediate end of the program (no closing step).
    std::function<void(int)> endProgram;
};
