#pragma once
// The splash window: refuses a second running copy, fixes the start folder and the start
// switches, shows the part number of the language in use, waits 2.5 seconds and then starts the
// main window, whose whole start-up runs while the splash is still shown.

#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>

#include "platform/InstanceLock.h"

class QFrame;
class QLabel;
class frmMain;

class frmOpen : public QWidget {
    Q_OBJECT
public:
    explicit frmOpen(QWidget* parent = nullptr);
    ~frmOpen() override;

    // Start: false when the start folder does not read back as itself (text 5796) or another copy
    // runs (text 99); the message was shown and the program ended.
    bool Form_Load(const QStringList& arguments);
    // Waits the 2.5 seconds (ticks of 500 ms), starts the main window and unloads the splash.
    void Form_Activate();
    void LayoutSplash();

    // The main window, once the splash has shown it; the splash hands it over.
    std::unique_ptr<frmMain> takeMainWindow();

    // Ticks of 500 ms to wait before the main window; tests shorten it.
    int ticksToWait = 5;

    QFrame* fraOpen = nullptr;
    QLabel* lblTitle = nullptr;
    QLabel* lblTM = nullptr;
    std::array<QLabel*, 2> lblBorder{};
    QLabel* imgVantorix = nullptr;
    QLabel* lblPCs = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblCompany = nullptr;
    QLabel* lblCopyright = nullptr;  // the bottom line
    QLabel* lblDoing = nullptr;      // what holds the start, while something does
    QTimer tmrTimer;

    // The single-instance lock, held from the splash's start until the program ends.
    static platform::InstanceLock& instanceLock();
    // Releases it (tests that start the program more than once in one process).
    static void releaseInstanceLock();

    // True when the start folder, as Qt names it, is the folder the program runs in. A folder name
    // not valid in the locale's encoding reads back as another path (U+FFFD for each bad byte), where
    // the settings, data location and database would be sought. readBack: the name Qt gives.
    static bool StartFolderReadsBack(QString* readBack = nullptr);

    // Tells on the splash shown what the start does (the text of that number, its ~1 the share done)
    // and lets it answer meanwhile, the person's input dropped; the line goes once done reaches total.
    // Nothing without a splash on the screen.
    static std::function<void(qint64 done, qint64 total)> Telling(int text);

    // "47219" for the Japanese table (text 101 "JP"), "47220" otherwise.
    static QString PartNumber();
    // "for " and the name of the system the program runs on.
    static QString PlatformText();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::unique_ptr<frmMain> m_main;
    int m_ticks = 0;
    bool m_paused = false;
    bool m_waiting = false;  // the 2.5 seconds' wait, the only time the pause box may open
};
