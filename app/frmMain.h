#pragma once
// The program's main window: a column of six page buttons on the right and the six pages
// (Download, Instrument Information, Data, Data View, Last Calibration, Set), one shown at a time.
// It starts the program up (defaults, settings, data location and lock, fonts, captions, port,
// serial log), lays itself out, switches pages, keeps the information log and closes the program.

#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariant>
#include <QWidget>

#include <array>
#include <memory>

#include "platform/LockFile.h"
#include "platform/SeqNumber.h"

class QPushButton;
class QScrollArea;
class QStatusBar;
class clsInstrument;
class uclLmif;
class DownloadControl;
class DownloadPage;
class InstrumentInfoPage;
class DataPage;
class DataControl;
class DataViewPage;
class DataViewControl;
class LastCalibrationPage;
class SetPage;
class SetControl;
class LastCalibrationControl;

namespace platform {
class FlexGrid;
}

class frmMain : public QWidget {
    Q_OBJECT
public:
    // A status lamp's colours (R + 256 G + 65536 B).
    struct LampColor {
        long Fill = 0;
        long Border = 0;
    };

    // Creation: the default serial settings; the pages and their controls.
    explicit frmMain(QWidget* parent = nullptr);
    // With a given device control (tests: the simulated instrument).
    explicit frmMain(std::unique_ptr<uclLmif> device, QWidget* parent = nullptr);
    ~frmMain() override;

    // Loads the window on first use (Form_Load), then shows and activates it.
    void Show();

    // ---- the window's events
    void Form_Load();
    void Form_Activate();
    void Form_Resize();
    // True when the close may go on ("End ?" answered Yes and Exit enabled); a connect that comes
    // while the question is open is then dropped.
    bool Form_QueryUnload();
    void Form_Unload();
    // The end without the closing steps (automatic termination, a signal during a run): the program
    // has ended as surely as by them, so the location's lock file goes too, and the next start on any
    // computer finds no holder to ask about. The port is closed by the end itself.
    void EndAtOnce(int exitCode);

    // ---- start-up and shutdown
    void LoadDefaults();
    bool OpenCommPort();
    void SaveDisplaySettings();
    void OpenDatabaseFiles();

    // ---- navigation, captions and shared services
    void cmdInst_Click(int index);
    // Brings frame fraMenu(frame) forward, the others hidden, without refilling it.
    void ShowFrame(int frame);
    void SetMainCaptions();
    // Appends one line in the colour (R + 256 G + 65536 B) to the information log.
    void AddInfo(const QString& text, long color);
    // The status line along the window's bottom, seen on every page, and that of every other window
    // with one (platform/widgets/NoticeLine.h): a notice kept until it is replaced or cleared (an
    // empty text).
    void ShowNotice(const QString& text);
    void RotateSerialLogs();
    // Writes texts into one row of a grid from firstCol on; with fillRest the last text written
    // also fills every further column.
    static void SetGridRowTexts(platform::FlexGrid& grid, long row, int firstCol, bool fillRest,
                                const QVariantList& texts);

    // ---- page routines the navigation calls (each page fills itself)
    void ShowDownloadStatus();
    void ShowInstrumentInfo(clsInstrument& instrument);
    void MakeLogTree();
    void RepaintDataPage();
    void ShowCalHistory();
    void ShowSetPage();

    // ---- window-level state
    bool FirstActivate = false;
    bool AutoModeClickGuard = false;
    bool LogTreeDirty = true;
    bool OptionEditBusy = false;
    bool HistoryEditBusy = false;
    QString LastExportPath;
    QString DumpFilePath;  // the memory-image file "ZD4410.DAT" in the start folder
    QString ClickedKey;
    qint32 SelectedDataType = 0;
    platform::SeqNumber SelectedSeqNo = 0;
    qint32 TickCount = 0;
    LampColor LampGreen, LampGrey, LampRed;

    // The instrument the pages show; created empty on first use.
    clsInstrument& CurrentInstrument();
    void setCurrentInstrument(std::unique_ptr<clsInstrument> instrument);

    uclLmif& uclLM7726() { return *m_device; }
    QTimer tmrInter;  // the 100 ms timer of the Set page's clocks and the automatic mode

    // ---- pages and the page column
    std::array<QPushButton*, 6> cmdInst{};
    QStatusBar* sbrMain = nullptr;
    DownloadPage* downloadPage() const { return m_download; }
    // The behaviour of the Download and Instrument Information pages.
    DownloadControl* downloadControl() const { return m_downloadControl.get(); }
    InstrumentInfoPage* instrumentInfoPage() const { return m_instrument; }
    DataPage* dataPage() const { return m_data; }
    // The behaviour of the Data page.
    DataControl* dataControl() const { return m_dataControl.get(); }
    DataViewPage* dataViewPage() const { return m_view; }
    // The behaviour of the Data View page.
    DataViewControl* dataViewControl() const { return m_dataViewControl.get(); }
    LastCalibrationPage* lastCalibrationPage() const { return m_lastCal; }
    SetPage* setPage() const { return m_set; }
    // The behaviour of the Set and Last Calibration pages.
    SetControl* setControl() const { return m_setControl.get(); }
    LastCalibrationControl* lastCalibrationControl() const { return m_lastCalControl.get(); }
    // fraMenu(0) to fraMenu(5).
    QWidget* fraMenu(int index) const;
    // A control by its name ("cmdDown(0)"); nullptr when there is none.
    QWidget* control(const QString& name) const;

    // The lock on the database's lock file, held from start-up until the window unloads.
    const platform::LockFile& databaseLock() const { return m_lock; }
    // True once start-up ended the program at once (a test's end handler returned).
    bool programEnded() const { return m_ended; }

    // Closes the serial and IrDA ports (their lock files go with them).
    void ClosePorts();
    // A termination signal from the system: the program ends, ports closed.
    void EndOnSignal(int signalNumber);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

    // The Font button's caption and the colour buttons' colours from DisplayFont and GraphColor.
    void showOptionDisplay();
    // DisplayFont onto every control, the page frames in bold; then the captions fitted.
    void applyDisplayFont();
    // Headings sized to their text; then the window laid out, which fits every other caption.
    void fitCaptions();
    void fitStatusLine();

private:
    // The data location's lock given up: no longer asked before stores, its file removed while it is
    // still this program's.
    void giveUpLocation();
    void createControls();
    void applyWindowSettings();
    void storeWindowSettings();
    void sizeForScreen();
    // The window's outer size (frame included, as the settings file keeps it); where the frame is
    // not known yet, the size is finished once the window manager has framed the window.
    void setOuterSize(QSize outer);
    void settleOuterSize();
    // The window's size and place fitted into the screen's available area, centred where it fits
    // (platform::placeOnArea); the pages scroll where the area is smaller than the window's minimum.
    void fitOnScreen(QSize outer);
    QSize frameThickness() const;
    QSize minimumOuterSize() const;
    void deleteSerialLog();
    void showPortState();
    // No port open: the bridge is looked for again on every tick of m_portLook, told once; the
    // "Serial Port" lamp shows whether the port's device is there.
    void watchPort();
    bool setUpPort();
    static QString lockFilePath(const QString& databasePath);
    void putRightWhatAKillLeft();
    void renameOldTrendFiles();
    // Every caption but the headings fitted to the places and room the last layout gave it.
    void fitCaptionsToTheirRoom();

    std::unique_ptr<uclLmif> m_device;
    std::unique_ptr<clsInstrument> m_currentInstrument;
    DownloadPage* m_download = nullptr;
    InstrumentInfoPage* m_instrument = nullptr;
    DataPage* m_data = nullptr;
    DataViewPage* m_view = nullptr;
    LastCalibrationPage* m_lastCal = nullptr;
    SetPage* m_set = nullptr;
    std::array<QWidget*, 6> m_pages{};
    // Pages, page buttons and status line lie on the canvas, which scrolls only where the screen
    // is smaller than the window's minimum size.
    QScrollArea* m_scroll = nullptr;
    QWidget* m_canvas = nullptr;
    platform::LockFile m_lock;
    bool m_loaded = false;
    bool m_ended = false;
    bool m_unloaded = false;
    QSize m_pendingOuter;  // an outer size waiting for the window's frame
    int m_portCloser = 0;
    QTimer m_portLook;
    bool m_portLookedFor = false;  // the port was not there and is looked for: told once
    QStringList m_portsTried;      // the bridge ports the last look found
    // Last: it goes before the pages and the device control it is wired to.
    std::unique_ptr<DownloadControl> m_downloadControl;
    std::unique_ptr<DataControl> m_dataControl;
    std::unique_ptr<DataViewControl> m_dataViewControl;
    std::unique_ptr<SetControl> m_setControl;
    std::unique_ptr<LastCalibrationControl> m_lastCalControl;
};
