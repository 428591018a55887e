#include "app/frmMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QSysInfo>
#include <QTreeWidget>

#include <chrono>
#include <thread>

#include <pwd.h>
#include <unistd.h>

#include "app/CaptionFit.h"
#include "app/PortReport.h"
#include "app/ProgramEnd.h"
#include "app/StartSwitches.h"
#include "app/frmMainCaptions.h"
#include "app/frmMainLayout.h"
#include "core/clsInstrument.h"
#include "core/modMain.h"
#include "core/modMainDatabase.h"
#include "core/modMainSettings.h"
#include "device/chooser/frmIrCommSelect.h"
#include "device/modAddLib.h"
#include "device/uclLmif.h"
#include "download/DownloadControl.h"
#include "download/DownloadPage.h"
#include "download/InstrumentInfoPage.h"
#include "app/frmMainDownloadHost.h"
#include "navigator/DataControl.h"
#include "navigator/DataPage.h"
#include "app/frmMainDataHost.h"
#include "platform/FileWait.h"
#include "platform/OleDate.h"
#include "platform/SafeName.h"
#include "platform/SerialCommPort.h"
#include "platform/VbFormat.h"
#include "platform/widgets/Controls.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/DisplayFontConvert.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/widgets/GridRowTexts.h"
#include "platform/widgets/Hourglass.h"
#include "platform/widgets/KeyedList.h"
#include "platform/widgets/RichLog.h"
#include "platform/widgets/Screen.h"
#include "platform/widgets/Shape.h"
#include "platform/widgets/VbColor.h"
#include "records/OldTrendFileNames.h"
#include "settings/LastCalibrationControl.h"
#include "settings/LastCalibrationPage.h"
#include "settings/SetControl.h"
#include "settings/SetPage.h"
#include "app/frmMainSettingsHost.h"
#include "view/DataViewControl.h"
#include "view/DataViewPage.h"
#include "app/frmMainDataViewHost.h"

using platform::arrayName;
using platform::vbRgb;

namespace {

// The window's built-in size (twips) until the settings file gives one.
constexpr double kDesignWidth = 12600;
constexpr double kDesignHeight = 9000;
constexpr int kSerialLogsKept = 9;
constexpr int kDeleteWaitMs = 3000;

// Start-up treats every step as optional: a step that fails keeps its defaults and the next runs.
template <typename F>
void step(F&& f) {
    try {
        f();
    } catch (...) {
    }
}

QString languageCode() {
    try {
        return modMain::LoadResText(101);
    } catch (...) {
        return QString();
    }
}

QString serialLogPath(int n) {
    const QString name = n == 0 ? QStringLiteral("SerialLog.log") : QStringLiteral("SerialLog%1.log").arg(n);
    return platform::joinPath(modMain::ProgramFolder, name);
}

// Waits for a deleted file to leave the folder without running the event loop; bounded.
bool waitGoneNoYield(const QString& path) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kDeleteWaitMs);
    while (QFileInfo::exists(path)) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Moves one log to the name of the next; an existing target is deleted first.
bool moveLog(const QString& from, const QString& to) {
    if (QFileInfo::exists(to)) {
        if (!QFile::remove(to) || !waitGoneNoYield(to)) return false;
    }
    return QFile::rename(from, to);
}

// The names the lock file carries: the computer and the user, from the Windows variables when
// they are set, else from the system.
QString computerName() {
    const QString env = qEnvironmentVariable("COMPUTERNAME");
    return env.isEmpty() ? QSysInfo::machineHostName() : env;
}

QString userName() {
    for (const char* var : {"USERNAME", "USER", "LOGNAME"}) {
        const QString env = qEnvironmentVariable(var);
        if (!env.isEmpty()) return env;
    }
    if (const passwd* pw = ::getpwuid(::getuid())) return QString::fromLocal8Bit(pw->pw_name);
    return QString();
}

void showLamp(platform::Shape* lamp, const frmMain::LampColor& colour) {
    lamp->setBackColor(platform::toQColor(colour.Fill));
    lamp->setBorderColor(platform::toQColor(colour.Border));
}

void setButtonBackColor(QPushButton* button, long colour) {
    QPalette p = button->palette();
    p.setColor(QPalette::Button, platform::toQColor(colour));
    button->setPalette(p);
}

long buttonBackColor(const QPushButton* button) {
    return platform::fromQColor(button->palette().color(QPalette::Button));
}

}  // namespace

// ---- creation -------------------------------------------------------------------------------

frmMain::frmMain(QWidget* parent) : frmMain(std::make_unique<uclLmif>(), parent) {}

frmMain::frmMain(std::unique_ptr<uclLmif> device, QWidget* parent)
    : QWidget(parent), m_device(std::move(device)) {
    setObjectName(QStringLiteral("frmMain"));
    modAddLib::SetDefaultCommSettings();
    InstallPortChooser();
    createControls();
    DownloadHost host = MakeDownloadHost(*this);
    host.applyDisplaySettings = [this] {
        showOptionDisplay();
        applyDisplayFont();
    };
    m_downloadControl = std::make_unique<DownloadControl>(std::move(host));
    m_dataControl = std::make_unique<DataControl>(MakeDataHost(*this));
    m_dataViewControl = std::make_unique<DataViewControl>(*m_view, MakeDataViewHost(*this));
    connect(m_data->cmdDetail, &QPushButton::clicked, m_dataViewControl.get(),
            &DataViewControl::cmdDetail_Click);
    connect(m_data->chkRawData, &QCheckBox::toggled, m_dataViewControl.get(),
            &DataViewControl::chkRawData_Click);
    m_setControl = std::make_unique<SetControl>(MakeSetHost(*this));
    m_lastCalControl = std::make_unique<LastCalibrationControl>(MakeLastCalibrationHost(*this));
    // An immediate end (automatic termination) still closes the port: its lock file must go.
    m_portCloser = ProgramEnd::addCloser([this] { ClosePorts(); });
}

frmMain::~frmMain() {
    ProgramEnd::removeCloser(m_portCloser);
}

void frmMain::ClosePorts() {
    m_device->serialPort().setOpen(false);
    m_device->irdaPort().setOpen(false);
}

void frmMain::EndOnSignal(int signalNumber) {
    // Idle: the ordinary end without the question (settings saved, lock file deleted). A running
    // sequence holds the instrument and the image: the immediate end, the port closed.
    if (m_loaded && !m_ended && !m_downloadControl->SequenceRunning()) {
        tmrInter.stop();
        Form_Unload();
    }
    ProgramEnd::End(128 + signalNumber);
}

void frmMain::createControls() {
    // Frames show their caption on the border line, so controls placed just below the caption
    // stay clear of the line.
    setStyleSheet(QStringLiteral(
        "QGroupBox { border: 1px solid palette(mid); border-radius: 2px; margin-top: 0.5em; }"
        "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left; left: 6px;"
        " padding: 0 2px; }"));
    const double dpi = platform::screenDpi();
    resize(platform::twipsToPixels(kDesignWidth, dpi), platform::twipsToPixels(kDesignHeight, dpi));
    setMinimumSize(platform::twipsToPixels(frmMainLayout::kMinOuterWidth, dpi),
                   platform::twipsToPixels(frmMainLayout::kMinOuterHeight, dpi));

    m_download = new DownloadPage(this);
    m_instrument = new InstrumentInfoPage(this);
    m_data = new DataPage(this);
    m_view = new DataViewPage(this);
    m_lastCal = new LastCalibrationPage(this);
    m_set = new SetPage(this);
    m_pages = {m_download, m_instrument, m_data, m_view, m_lastCal, m_set};
    for (QWidget* page : m_pages) page->hide();

    for (int i = 0; i < 6; ++i) {
        cmdInst[size_t(i)] = platform::addButton(this, arrayName("cmdInst", i), {0, 0, 1200, 900});
        connect(cmdInst[size_t(i)], &QPushButton::clicked, this, [this, i] { cmdInst_Click(i); });
    }

    tmrInter.setObjectName(QStringLiteral("tmrInter"));
    connect(&tmrInter, &QTimer::timeout, this, [this] {
        if (m_setControl)
            m_setControl->tmrInter_Timer();
        else
            ++TickCount;
    });
}

QWidget* frmMain::fraMenu(int index) const {
    return index >= 0 && index < 6 ? m_pages[size_t(index)] : nullptr;
}

QWidget* frmMain::control(const QString& name) const {
    return findChild<QWidget*>(name);
}

clsInstrument& frmMain::CurrentInstrument() {
    if (!m_currentInstrument) m_currentInstrument = std::make_unique<clsInstrument>();
    return *m_currentInstrument;
}

void frmMain::setCurrentInstrument(std::unique_ptr<clsInstrument> instrument) {
    m_currentInstrument = std::move(instrument);
}

// ---- showing --------------------------------------------------------------------------------

void frmMain::Show() {
    if (!m_loaded) {
        Form_Load();
        if (m_ended) return;
    }
    show();
    Form_Activate();
}

void frmMain::Form_Load() {
    m_loaded = true;
    setCursor(Qt::WaitCursor);
    FirstActivate = true;
    for (int g = 0; g < 4; ++g) modMain::FactAutoCal[size_t(g)] = -101;
    step([] { modMain::FillGasMasterDefaults(); });
    LoadDefaults();
    modMain::TrendSearchBefore = -30;
    modMain::TrendSearchAfter = 45;
    modMain::CommRetry = 3;
    modMain::CommTimeout = 3;
    step([] { modMain::LoadSettings(); });
    step([this] { applyWindowSettings(); });

    OpenDatabaseFiles();
    if (m_ended) return;

    step([this] {
        AutoModeClickGuard = false;
        const bool values[3] = {modMain::AutoLoad, modMain::AutoRemoveData, modMain::AutoTerminate};
        for (int i = 0; i < 3; ++i) m_download->chkAutoLoad[size_t(i)]->setChecked(values[i]);
        m_download->chkAutoLoad[1]->setEnabled(modMain::AutoLoad);
        m_download->chkAutoLoad[2]->setEnabled(modMain::AutoLoad);
        AutoModeClickGuard = true;
    });
    step([this] { showOptionDisplay(); });
    step([this] { applyDisplayFont(); });
    step([this] { SetMainCaptions(); });
    step([this] {
        m_device->setRetry(modMain::CommRetry);
        m_device->setTimeout(modMain::CommTimeout);
    });
    platform::setScreenHourglass(false);
    m_device->setSerialComm(false);

    // The file work comes before the port opens: a connect may start a download at once, and
    // it must find its image path and a serial log that is not rotated away under it.
    if (modMain::SerialLogFile) step([this] { RotateSerialLogs(); });
    step([this] { deleteSerialLog(); });
    // Read before the serial log was rotated or deleted: logged into this run's log.
    step([this] {
        for (const QString& line : modMain::SettingsLinesNotTaken) m_device->AddLog(line);
    });
    DumpFilePath = platform::joinPath(modMain::ProgramFolder, QStringLiteral("ZD4410.DAT"));

    step([this] { OpenCommPort(); });
    unsetCursor();
    step([this] {
        if (modMain::ExecuteCount == 1) sizeForScreen();
    });
    step([this] { platform::centreOnScreen(this); });
    step([this] {
        m_set->lblOption[5]->setProperty("Tag", platform::now());
        m_set->fraOption[1]->show();
        m_set->fraOption[2]->hide();
        OptionEditBusy = false;
        HistoryEditBusy = false;
    });
}

void frmMain::Form_Activate() {
    if (FirstActivate) {
        for (QWidget* page : m_pages) {
            const platform::TwipsRect at = platform::twipsGeometry(page);
            platform::setTwipsGeometry(page, 0, at.top, at.width, at.height);
            page->hide();
        }
        m_download->show();
        m_device->AddLog(modMain::LoadResText(
            5541, platform::formatDate(platform::now(), QStringLiteral("General Date"))));
        FirstActivate = false;
    }
    Form_Resize();
}

void frmMain::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Form_Resize();
}

void frmMain::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && m_loaded && !m_unloaded)
        Form_Activate();
    else if (event->type() == QEvent::WindowStateChange)
        Form_Resize();
}

// ---- defaults -------------------------------------------------------------------------------

void frmMain::LoadDefaults() {
    step([] { modMain::DataLocation = modMain::ProgramFolder; });
    step([] {
        modMain::GraphColor = {65280, 16711680, 33023, 255, 16711935};
        modMain::DisplayFont.Size = 9;
        // A font always has a face; the windows were designed with this one.
        if (modMain::DisplayFont.Name.isEmpty())
            modMain::DisplayFont.Name = QString::fromLatin1(DisplayFontConvert::kDesignFace);
    });
    step([this] { showOptionDisplay(); });
    step([this] {
        tmrInter.setInterval(100);
        tmrInter.start();
    });
    step([this] {
        LampGreen = {vbRgb(0, 255, 0), vbRgb(0, 192, 0)};
        LampGrey = {vbRgb(160, 160, 160), vbRgb(128, 128, 128)};
        LampRed = {vbRgb(254, 0, 0), vbRgb(192, 0, 0)};
        showLamp(m_download->shpStatus[0], LampGreen);
        for (int i = 1; i <= 3; ++i) showLamp(m_download->shpStatus[size_t(i)], LampGrey);
    });
    step([this] { m_download->rtbLog->clearLog(); });
    step([this] {
        m_set->cmdOption[0]->setEnabled(false);
        m_download->shpStatus[2]->hide();
        m_download->shpStatus[3]->hide();
        m_download->lblStatus[8]->hide();
        m_download->lblStatus[9]->hide();
    });
    step([this] {
        LogTreeDirty = true;
        LastExportPath.clear();
        m_lastCal->optHistory[0]->setChecked(true);
    });
    step([] { modMain::DateTimeFormat = QString::fromLatin1(modMain::kDateTimeFormat); });
    step([] {
        const float ranges[4] = {50, 12, 25, 50};
        for (int i = 0; i < 4; ++i)
            if (modMain::CalibRange[size_t(i)] == 0) modMain::CalibRange[size_t(i)] = ranges[i];
    });
    step([] { modMain::ApplyInstrumentGasDefaults(); });
    step([] {
        if (modMain::Password.isEmpty()) modMain::SetPassword(modMain::DefaultPassword());
    });
    step([] {
        for (float& w : modMain::PrtWidth)
            if (w < 1 || w > 100) w = 1;
    });
    step([] {
        if (modMain::CalSpanOffWait == 0) modMain::CalSpanOffWait = 45;
        if (modMain::CalSpanOnWait == 0) modMain::CalSpanOnWait = 90;
        if (modMain::CalUnitOnWait == 0) modMain::CalUnitOnWait = 45;
    });
    step([] {
        modMain::CompletelyView = true;
        modMain::CompletelyRead = false;
    });
    step([this] {
        m_download->cmdInportDat->setVisible(StartSwitches::DebugSwitch);
        m_data->chkRawData->setVisible(StartSwitches::DebugSwitch);
        m_download->chkAutoLoad[2]->setVisible(StartSwitches::ModelSwitch);
    });
}

// The Font button's caption and the colour buttons' colours, from DisplayFont and GraphColor.
void frmMain::showOptionDisplay() {
    const FontDescription& font = modMain::DisplayFont;
    platform::setCaption(m_set->cmdOptionDisp[0],
                         font.Name + QLatin1Char('(') + QString::number(font.Size) + QLatin1Char(')'));
    for (int i = 1; i <= 4; ++i)
        setButtonBackColor(m_set->cmdOptionDisp[size_t(i)], modMain::GraphColor[size_t(i - 1)]);
}

void frmMain::applyDisplayFont() {
    const QFont font = DisplayFontConvert::toQFont(modMain::DisplayFont);
    for (QWidget* w : findChildren<QWidget*>()) w->setFont(font);
    QFont bold = font;
    bold.setBold(true);
    for (QWidget* page : m_pages) page->setFont(bold);
    // The new font may not leave a caption room that a smaller one had.
    fitCaptions();
}

void frmMain::fitCaptions() {
    platform::autoSizeTwips(m_download->lblTitle0);
    platform::autoSizeTwips(m_view->lblTitle1);
    for (QWidget* w : findChildren<QWidget*>())
        if (w != m_download->lblTitle0 && w != m_view->lblTitle1) CaptionFit::Fit(w);
}

void frmMain::applyWindowSettings() {
    for (int i = 0; i < 3; ++i) m_data->chkLog[size_t(i)]->setChecked(modMain::ChkLogValue[size_t(i)] != 0);
    if (modMain::MainWindowWidth <= 0 || modMain::MainWindowHeight <= 0) return;
    // A window stored minimised starts in its normal state: the program must be seen to start.
    if (modMain::MainWindowState == 2)
        setWindowState(Qt::WindowMaximized);
    else
        setWindowState(Qt::WindowNoState);
    const double dpi = platform::screenDpi();
    const QSize frame = frameGeometry().size() - size();
    resize(platform::twipsToPixels(modMain::MainWindowWidth, dpi) - frame.width(),
           platform::twipsToPixels(modMain::MainWindowHeight, dpi) - frame.height());
}

void frmMain::storeWindowSettings() {
    for (int i = 0; i < 3; ++i)
        modMain::ChkLogValue[size_t(i)] = m_data->chkLog[size_t(i)]->isChecked() ? 1 : 0;
    modMain::MainWindowState = isMinimized() ? 1 : isMaximized() ? 2 : 0;
    const platform::TwipsRect outer = platform::toTwips(frameGeometry(), platform::screenDpi());
    modMain::MainWindowWidth = float(outer.width);
    modMain::MainWindowHeight = float(outer.height);
}

void frmMain::sizeForScreen() {
    const platform::TwipsRect screen = platform::screenTwips();
    const platform::TwipsRect outer = frmMainLayout::StartSize(screen.width, screen.height);
    const double dpi = platform::screenDpi();
    const QSize frame = frameGeometry().size() - size();
    resize(platform::twipsToPixels(outer.width, dpi) - frame.width(),
           platform::twipsToPixels(outer.height, dpi) - frame.height());
}

// ---- port -----------------------------------------------------------------------------------

bool frmMain::OpenCommPort() {
    modAddLib::FindIrCommPort(QString::fromLatin1(modAddLib::kBridgeHardwareId));
    const bool serial = modMain::CommPortNo != 0;
    if (serial) {
        m_device->setSerialComm(true);
        m_device->setCommPort(modMain::CommPortNo);
        m_device->setRTSEnable(true);
        m_device->setDTREnable(true);
        m_device->setHandshaking(2);
        m_device->setSettings(modMain::CommSettings);
    } else {
        m_device->setSerialComm(false);
    }
    m_device->setPortOpen(true);
    showPortState();
    return serial;
}

// A port that could not be found or opened leaves the "Serial Port" lamp grey and says why.
void frmMain::showPortState() {
    const bool open = m_device->PortOpen();
    showLamp(m_download->shpStatus[0], open ? LampGreen : LampGrey);
    if (open) return;
    QString tried;
    if (auto* serial = dynamic_cast<platform::SerialCommPort*>(&m_device->serialPort()))
        tried = serial->devicePath();
    for (const QString& line : PortReport::Lines(tried, !tried.isEmpty() && QFileInfo::exists(tried)))
        AddInfo(line, vbRgb(255, 0, 0));
}

// ---- data location and lock -------------------------------------------------------------------

QString frmMain::lockFilePath() const {
    const QFileInfo db(modMain::DatabasePath);
    return platform::joinPath(db.path(), db.completeBaseName() + QStringLiteral(".LCK"));
}

void frmMain::OpenDatabaseFiles() {
    auto report = [this](const QString& what) {
        const QStringList lines = modMain::LoadResText(301, what).split(QStringLiteral("\r\n"));
        for (const QString& line : lines) AddInfo(line, vbRgb(255, 0, 0));
    };
    modMain::DataFolder.clear();
    modMain::DatabasePath.clear();
    const QString location = modMain::DataLocation;
    // An empty or missing location would let the database land in a temporary file and every
    // import vanish: nothing is opened, and the user is told.
    if (location.isEmpty() || !QFileInfo(location).isDir()) {
        report(location);
        return;
    }
    const QString dataFolder = platform::joinPath(location, QStringLiteral("Data"));
    if (!QFileInfo(dataFolder).isDir() && !QDir(location).mkdir(QStringLiteral("Data"))) {
        report(dataFolder);
        return;
    }
    modMain::DataFolder = dataFolder;

    const QString dbPath = platform::joinPath(location, QStringLiteral("ZD4410.db"));
    if (!QFileInfo::exists(dbPath)) {
        try {
            modMain::CreateLogDatabase(dbPath);
        } catch (const std::exception& e) {
            report(dbPath + QStringLiteral(": ") + QString::fromLocal8Bit(e.what()));
            return;
        }
    }
    modMain::DatabasePath = dbPath;

    const QString lockPath = lockFilePath();
    const QByteArray lines =
        (computerName() + QStringLiteral("\r\n") + userName() + QStringLiteral("\r\n")).toLocal8Bit();
    switch (m_lock.take(lockPath, lines)) {
        case platform::LockFile::Result::Taken:
            renameOldTrendFiles();
            return;
        case platform::LockFile::Result::Failed:
            report(lockPath + QStringLiteral(": ") + m_lock.errorText());
            return;
        case platform::LockFile::Result::HeldByOther:
            break;
    }
    const QStringList holder = platform::LockFile::readLines(lockPath, 2);
    const QString computer = holder.value(0), user = holder.value(1);
    platform::dialogs().msgBox(modMain::LoadResText(300, computer, user), platform::vbOKOnly,
                               QStringLiteral("ZD-4410"));
    m_ended = true;
    ProgramEnd::End(0);
}

// Trend files named before "*", "/" and the like were escaped get their present names, now that the
// location is ours alone. A failure only leaves those logs without their samples, as before.
void frmMain::renameOldTrendFiles() {
    try {
        records::RenameOldTrendFiles(modMain::DatabasePath, modMain::DataFolder);
    } catch (const std::exception&) {
    }
}

// ---- closing --------------------------------------------------------------------------------

bool frmMain::Form_QueryUnload() {
    const bool refused = !cmdInst[5]->isEnabled();  // "Power Off" is running
    const int answer = platform::dialogs().msgBox(
        modMain::LoadResText(5373), int(platform::vbYesNo) | platform::vbQuestion, QStringLiteral("ZD-4410"));
    if (answer != platform::vbYes) return false;
    tmrInter.stop();
    return !refused;
}

void frmMain::Form_Unload() {
    if (m_unloaded) return;
    m_unloaded = true;
    m_device->setTimerEnabled(false);
    ClosePorts();
    try {
        SaveDisplaySettings();
    } catch (const std::exception& e) {
        qWarning("The settings file could not be written: %s", e.what());
    }
    m_lock.removeAndRelease();
}

void frmMain::closeEvent(QCloseEvent* event) {
    if (m_unloaded || !m_loaded) {
        event->accept();
        return;
    }
    if (!Form_QueryUnload()) {
        event->ignore();
        return;
    }
    Form_Unload();
    event->accept();
}

void frmMain::SaveDisplaySettings() {
    const FontDescription chosen = DisplayFontConvert::fromQFont(m_set->cmdOptionDisp[0]->font());
    modMain::DisplayFont.Name = chosen.Name;
    modMain::DisplayFont.Size = chosen.Size;
    modMain::DisplayFont.Bold = chosen.Bold;
    modMain::DisplayFont.Weight = chosen.Weight;
    modMain::DisplayFont.Italic = chosen.Italic;
    modMain::DisplayFont.Underline = chosen.Underline;
    for (int i = 1; i <= 4; ++i)
        modMain::GraphColor[size_t(i - 1)] = qint32(buttonBackColor(m_set->cmdOptionDisp[size_t(i)]));
    storeWindowSettings();
    modMain::SaveSettings();
}

// ---- navigation -----------------------------------------------------------------------------

void frmMain::cmdInst_Click(int index) {
    if (index < 0 || index > 5) return;
    if (index == 5) {
        close();
        return;
    }
    switch (index) {
        case 0:
            ShowDownloadStatus();
            m_device->setEnabled(true);
            break;
        case 1:
            ShowInstrumentInfo(CurrentInstrument());
            break;
        case 2:
            cmdInst[2]->setEnabled(false);
            MakeLogTree();
            RepaintDataPage();
            cmdInst[2]->setEnabled(true);
            break;
        case 3:
            ShowCalHistory();
            break;
        case 4:
            ShowSetPage();
            m_device->setEnabled(true);
            break;
    }
    const int frame[5] = {0, 1, 2, 4, 5};
    ShowFrame(frame[index]);
}

void frmMain::ShowFrame(int frame) {
    for (QWidget* page : m_pages) page->hide();
    QWidget* shown = m_pages[size_t(frame)];
    shown->show();
    shown->repaint();
    if (shown == m_data) m_data->lvwLog->setFocus();
    Form_Resize();
}

void frmMain::ShowDownloadStatus() {
    m_downloadControl->ShowDownloadStatus();
}

void frmMain::ShowInstrumentInfo(clsInstrument& instrument) {
    m_downloadControl->ShowInstrumentInfo(instrument);
}

void frmMain::MakeLogTree() {
    m_dataControl->MakeLogTree();
}

void frmMain::RepaintDataPage() {
    m_dataControl->RepaintDataPage();
}

void frmMain::ShowCalHistory() {
    m_lastCalControl->ShowCalHistory();
}

void frmMain::ShowSetPage() {
    m_setControl->ShowSetPage();
}

// ---- captions -------------------------------------------------------------------------------

void frmMain::SetMainCaptions() {
    step([this] { setWindowTitle(frmMainCaptions::WindowTitle()); });
    for (const frmMainCaptions::Caption& c : frmMainCaptions::CaptionTable())
        step([&] { platform::setCaption(control(c.control), modMain::LoadResText(c.text)); });
    step([this] {
        clsInstrument& defaults = modMain::SettingsInstrument();
        for (int i = 0; i < 5; ++i) platform::setCaption(m_view->chkBrowse[size_t(i)], defaults.GasName(i));
        for (int i = 1; i <= 3; ++i)
            platform::setCaption(m_set->cmdOptionDisp[size_t(i)],
                                 modMain::LoadResText(5204, defaults.GasName(i - 1)));
    });
    step([this] { m_set->vfgCal->setFormatString(modMain::LoadResText(5217)); });
    fitCaptions();
}

// ---- information log, serial logs, grid rows --------------------------------------------------

void frmMain::AddInfo(const QString& text, long color) {
    m_download->rtbLog->appendLine(text, color);
}

void frmMain::RotateSerialLogs() {
    for (int n = kSerialLogsKept - 1; n >= 1; --n) {
        const QString from = serialLogPath(n);
        if (!QFileInfo::exists(from)) continue;
        if (!moveLog(from, serialLogPath(n + 1))) return;
    }
    const QString current = serialLogPath(0);
    if (QFileInfo::exists(current)) moveLog(current, serialLogPath(1));
}

void frmMain::deleteSerialLog() {
    const QString path = serialLogPath(0);
    if (!QFileInfo::exists(path)) return;
    if (QFile::remove(path)) platform::waitForFileGone(path);
}

void frmMain::SetGridRowTexts(platform::FlexGrid& grid, long row, int firstCol, bool fillRest,
                              const QVariantList& texts) {
    platform::SetGridRowTexts(grid, row, firstCol, fillRest, texts);
}

// ---- layout ---------------------------------------------------------------------------------

void frmMain::Form_Resize() {
    if (m_pages[0] == nullptr) return;
    const double dpi = platform::screenDpi();
    frmMainLayout::MainLayout s;
    s.minimized = isMinimized();
    const platform::TwipsRect outer = platform::toTwips(frameGeometry(), dpi);
    s.outerWidth = outer.width;
    s.outerHeight = outer.height;
    s.clientWidth = platform::pixelsToTwips(width(), dpi);
    s.clientHeight = platform::pixelsToTwips(height(), dpi);
    s.language = languageCode();
    s.optBrowse0 = m_view->optBrowse[0]->isChecked();
    s.optBrowse1 = m_view->optBrowse[1]->isChecked();

    std::map<QString, QWidget*> widgets;
    for (const QString& name : frmMainLayout::LayoutControlNames()) {
        QWidget* w = control(name);
        if (!w) continue;
        widgets[name] = w;
        const platform::TwipsRect r = platform::twipsGeometry(w);
        s.controls[name] = {r.left, r.top, r.width, r.height, !w->isHidden()};
    }
    std::map<QString, platform::FlexGrid*> grids;
    for (const QString& name : frmMainLayout::LayoutGridNames())
        if (auto* g = findChild<platform::FlexGrid*>(name)) {
            grids[name] = g;
            s.grids[name].cols = g->cols();
        }

    frmMainLayout::LayoutMainWindow(s);
    if (s.minimized) return;

    for (const auto& [name, w] : widgets) {
        const frmMainLayout::Control& c = s.controls[name];
        platform::setTwipsGeometry(w, c.rect());
        if (w->isHidden() == c.visible) w->setVisible(c.visible);
    }
    for (const auto& [name, g] : grids)
        for (const auto& [col, width] : s.grids[name].widths) g->setColWidthTwips(col, width);
    if (s.repaintOption) m_set->vfgOption->viewport()->update();

    if (s.resized && !m_inResize) {
        // The window was below its minimum: enlarge it and lay it out again at the new size.
        m_inResize = true;
        resize(platform::twipsToPixels(s.clientWidth, dpi), platform::twipsToPixels(s.clientHeight, dpi));
        m_inResize = false;
    }
}
