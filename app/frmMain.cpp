// The main window's creation, its showing (load, first activation, the display font and the
// captions), the navigation between its pages and the services the pages share. Start-up's own
// steps are in frmMainDefaults.cpp, frmMainDataLocation.cpp and frmMainPort.cpp; the window's size
// and layout in frmMainSize.cpp; its end in frmMainClosing.cpp.

#include "app/frmMain.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStatusBar>

#include "app/ProgramEnd.h"
#include "app/frmMainCaptions.h"
#include "app/frmMainDataHost.h"
#include "app/frmMainDataViewHost.h"
#include "app/frmMainDetail.h"
#include "app/frmMainDownloadHost.h"
#include "app/frmMainLayout.h"
#include "app/frmMainSettingsHost.h"
#include "core/clsInstrument.h"
#include "core/modMain.h"
#include "core/modMainSettings.h"
#include "device/chooser/frmIrCommSelect.h"
#include "device/modAddLib.h"
#include "device/progress/frmUpload.h"
#include "device/uclLmif.h"
#include "download/DownloadControl.h"
#include "download/DownloadPage.h"
#include "download/InstrumentInfoPage.h"
#include "navigator/DataControl.h"
#include "navigator/DataPage.h"
#include "platform/OleDate.h"
#include "platform/SafeName.h"
#include "platform/VbFormat.h"
#include "platform/widgets/CaptionFit.h"
#include "platform/widgets/Controls.h"
#include "platform/widgets/DisplayFontConvert.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/widgets/GridRowTexts.h"
#include "platform/widgets/Hourglass.h"
#include "platform/widgets/KeyedList.h"
#include "platform/widgets/NoticeLine.h"
#include "platform/widgets/RichLog.h"
#include "platform/widgets/Screen.h"
#include "platform/widgets/TextContrast.h"
#include "platform/widgets/VbColor.h"
#include "settings/LastCalibrationControl.h"
#include "settings/LastCalibrationPage.h"
#include "settings/SetControl.h"
#include "settings/SetPage.h"
#include "view/DataViewControl.h"
#include "view/DataViewPage.h"

using frmMainDetail::step;
using platform::arrayName;

namespace {

// The window's built-in size (twips) until the settings file gives one.
constexpr double kDesignWidth = 12600;
// A twip is 1/1440 inch, so at 96 dpi 12600 by 9000 twips come to 840 by 600 pixels.
constexpr double kDesignHeight = 9000;

void setButtonBackColor(QPushButton* button, long colour) {
    platform::setButtonFace(*button, platform::toQColor(colour));
}

}  // namespace

// ---- creation -------------------------------------------------------------------------------

frmMain::frmMain(QWidget* parent) : frmMain(std::make_unique<uclLmif>(), parent) {}

// Takes over the device and wires the window together. createControls must run before the page
// controls are made, because the hosts and connections below use the page pointers and buttons it
// sets.
frmMain::frmMain(std::unique_ptr<uclLmif> device, QWidget* parent)
    : QWidget(parent), m_device(std::move(device)) {
    setObjectName(QStringLiteral("frmMain"));
    modAddLib::SetDefaultCommSettings();
    InstallPortChooser();
    createControls();
    DownloadHost host = MakeDownloadHost(*this);
    // Filled in before the host is moved into the DownloadControl; after the move the local host
    // must not be used.
    host.applyDisplaySettings = [this] {
        showOptionDisplay();
        applyDisplayFont();
    };
    m_downloadControl = std::make_unique<DownloadControl>(std::move(host));
    // The progress window stands above this window, clear of the log's newest lines and the page
    // buttons.
    m_downloadControl->Upload().setOwner(
        this, {m_download->rtbLog, cmdInst[0], cmdInst[1], cmdInst[2], cmdInst[3], cmdInst[4], cmdInst[5]});
    m_dataControl = std::make_unique<DataControl>(MakeDataHost(*this));
    m_dataViewControl = std::make_unique<DataViewControl>(*m_view, MakeDataViewHost(*this));
    // The control is the receiver of both connections, so Qt cuts them when it is destroyed, which
    // happens before the pages go.
    connect(m_data->cmdDetail, &QPushButton::clicked, m_dataViewControl.get(),
            &DataViewControl::cmdDetail_Click);
    connect(m_data->chkRawData, &QCheckBox::toggled, m_dataViewControl.get(),
            &DataViewControl::chkRawData_Click);
    m_setControl = std::make_unique<SetControl>(MakeSetHost(*this));
    m_lastCalControl = std::make_unique<LastCalibrationControl>(MakeLastCalibrationHost(*this));
    // An immediate end (automatic termination) still closes the port: its lock file must go.
    m_portCloser = ProgramEnd::addCloser([this] { ClosePorts(); });
}

// The closer captures this, so it is unregistered first; otherwise a later ProgramEnd::End would
// call ClosePorts on a window that no longer exists.
frmMain::~frmMain() {
    ProgramEnd::removeCloser(m_portCloser);
    platform::letGoOfLocation(&m_lock);
}

// Builds the widget tree: the window owns the scroll area, that owns the canvas, and the canvas
// owns pages, buttons and status line. Plain pointers to them are therefore never deleted by hand.
void frmMain::createControls() {
    // Frames show their caption on the border line, so controls placed just below the caption
    // stay clear of the line.
    setStyleSheet(QStringLiteral(
        "QGroupBox { border: 1px solid palette(mid); border-radius: 2px; margin-top: 0.5em; }"
        "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left; left: 6px;"
        " padding: 0 2px; }"));
    const double dpi = platform::screenDpi();
    resize(platform::twipsToPixels(kDesignWidth, dpi), platform::twipsToPixels(kDesignHeight, dpi));

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("scrMain"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    // Made without a parent because setWidget below hands it to the scroll area, which then owns
    // it.
    m_canvas = new QWidget;
    m_canvas->setObjectName(QStringLiteral("cnvMain"));
    m_scroll->setWidget(m_canvas);  // sized by the layout, never by the scroll area

    m_download = new DownloadPage(m_canvas);
    m_instrument = new InstrumentInfoPage(m_canvas);
    m_data = new DataPage(m_canvas);
    m_view = new DataViewPage(m_canvas);
    m_lastCal = new LastCalibrationPage(m_canvas);
    m_set = new SetPage(m_canvas);
    // The order is the frame number used by fraMenu and ShowFrame: 0 is Download, 3 Data View, 5
    // Set. Changing it means changing the table in cmdInst_Click too.
    m_pages = {m_download, m_instrument, m_data, m_view, m_lastCal, m_set};
    for (QWidget* page : m_pages) page->hide();

    for (int i = 0; i < 6; ++i) {
        // The index is captured by value, so each button keeps its own number after the loop has
        // ended.
        cmdInst[size_t(i)] = platform::addButton(m_canvas, arrayName("cmdInst", i), {0, 0, 1200, 900});
        connect(cmdInst[size_t(i)], &QPushButton::clicked, this, [this, i] { cmdInst_Click(i); });
    }

    sbrMain = platform::addNoticeLine(m_canvas, QStringLiteral("sbrMain"));
    // Each dimension is capped by the screen's area, so the minimum can never ask for more than
    // the screen has. A minimum of 840 by 650 on an area of 800 by 700 becomes 800 by 650.
    setMinimumSize(minimumOuterSize().boundedTo(platform::screenArea().size()));
    fitStatusLine();

    connect(&m_portLook, &QTimer::timeout, this, [this] { watchPort(); });
    tmrInter.setObjectName(QStringLiteral("tmrInter"));
    // createControls runs before m_setControl is made, so the pointer is looked at on each tick
    // rather than once here. Without the control a tick only advances TickCount.
    connect(&tmrInter, &QTimer::timeout, this, [this] {
        if (m_setControl)
            m_setControl->tmrInter_Timer();
        else
            ++TickCount;
    });
}

// An index outside 0 to 5 gives nullptr, so callers must check before using the result.
QWidget* frmMain::fraMenu(int index) const {
    return index >= 0 && index < 6 ? m_pages[size_t(index)] : nullptr;
}

QWidget* frmMain::control(const QString& name) const {
    return findChild<QWidget*>(name);
}

// The reference holds only until setCurrentInstrument, which deletes the instrument it refers to.
// After a null pointer was set, the next call makes a new empty instrument.
clsInstrument& frmMain::CurrentInstrument() {
    if (!m_currentInstrument) m_currentInstrument = std::make_unique<clsInstrument>();
    return *m_currentInstrument;
}

void frmMain::setCurrentInstrument(std::unique_ptr<clsInstrument> instrument) {
    m_currentInstrument = std::move(instrument);
}

// ---- showing --------------------------------------------------------------------------------

void frmMain::Show() {
    // The load can end the program's run; then the window is not shown at all.
    if (!m_loaded) {
        Form_Load();
        if (m_ended) return;
    }
    // Showing may already activate the window and run Form_Activate through changeEvent. The call
    // below then finds FirstActivate false and only lays the window out again.
    show();
    Form_Activate();
}

// Runs start-up in an order the later steps rely on: defaults, settings, database files, font and
// captions, log files, port, and last the window's size and place.
void frmMain::Form_Load() {
    // Set before the work begins, so a further Show during the load does not start it a second
    // time.
    m_loaded = true;
    setCursor(Qt::WaitCursor);
    FirstActivate = true;
    for (int g = 0; g < 4; ++g) modMain::FactAutoCal[size_t(g)] = -101;
    step("start-up: filling the gas table's defaults", [] { modMain::FillGasMasterDefaults(); });
    LoadDefaults();
    // These four are set before LoadSettings, so a value it stores in them wins; set afterwards
    // they would overwrite it.
    modMain::TrendSearchBefore = -30;
    modMain::TrendSearchAfter = 45;
    modMain::CommRetry = 3;
    modMain::CommTimeout = 3;
    step("start-up: reading the settings", [] { modMain::LoadSettings(); });
    step("start-up: restoring the window's size", [this] { applyWindowSettings(); });

    OpenDatabaseFiles();
    // When the run was ended while the database files were opened, everything below is left out,
    // above all the opening of the port.
    if (m_ended) return;

    step("start-up: setting the automatic-mode boxes", [this] {
        // The guard is false while the boxes are set, because setChecked emits toggled for a box
        // that changes. It becomes true again once they show the settings.
        AutoModeClickGuard = false;
        const bool values[3] = {modMain::AutoLoad, modMain::AutoRemoveData, modMain::AutoTerminate};
        for (int i = 0; i < 3; ++i) m_download->chkAutoLoad[size_t(i)]->setChecked(values[i]);
        // Boxes 1 and 2 depend on automatic loading but keep their own values. With AutoLoad false
        // and AutoRemoveData true, box 1 is checked yet greyed out.
        m_download->chkAutoLoad[1]->setEnabled(modMain::AutoLoad);
        m_download->chkAutoLoad[2]->setEnabled(modMain::AutoLoad);
        AutoModeClickGuard = true;
    });
    step("start-up: showing the font and colour buttons", [this] { showOptionDisplay(); });
    // Font and captions each end in fitCaptions, so whichever comes last measures the headings
    // with both the final font and the final text.
    step("start-up: applying the display font", [this] { applyDisplayFont(); });
    step("start-up: setting the captions", [this] { SetMainCaptions(); });
    step("start-up: setting the link's retry and timeout", [this] {
        // Passed on only after LoadSettings, so the device gets the values read there, or 3 and 3
        // where those were left alone.
        m_device->setRetry(modMain::CommRetry);
        m_device->setTimeout(modMain::CommTimeout);
    });
    platform::setScreenHourglass(false);
    m_device->setSerialComm(false);

    // The file work comes before the port opens: a connect may start a download at once, and
    // it must find its image path and a serial log that is not rotated away under it.
    if (modMain::SerialLogFile) step("start-up: rotating the serial logs", [this] { RotateSerialLogs(); });
    step("start-up: deleting the serial log", [this] { deleteSerialLog(); });
    // Read before the serial log was rotated or deleted: logged into this run's log.
    step("start-up: logging the settings lines not taken", [this] {
        for (const QString& line : modMain::SettingsLinesNotTaken) m_device->AddLog(line);
    });
    DumpFilePath = platform::joinPath(modMain::ProgramFolder, QStringLiteral("ZD4410.DAT"));

    step("start-up: opening the port", [this] { OpenCommPort(); });
    unsetCursor();
    step("start-up: sizing the window for the screen", [this] {
        if (modMain::ExecuteCount == 1) sizeForScreen();
    });
    // A size still waiting for the window's frame is the one the window is going to have, so it is
    // preferred; otherwise the present outer size is used.
    step("start-up: centring the window",
         [this] { fitOnScreen(m_pendingOuter.isValid() ? m_pendingOuter : frameGeometry().size()); });
    step("start-up: setting the Set page's first state", [this] {
        m_set->lblOption[5]->setProperty("Tag", platform::now());
        m_set->fraOption[1]->show();
        m_set->fraOption[2]->hide();
        OptionEditBusy = false;
        HistoryEditBusy = false;
    });
}

// Runs from Show and each time the window becomes active. The first run moves the pages into place
// and brings Download forward; later runs only lay the window out, so the page in view stays.
void frmMain::Form_Activate() {
    if (FirstActivate) {
        for (QWidget* page : m_pages) {
            // Only the left edge is changed, to 0; top, width and height go back as they were
            // read.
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
    // Settled before the layout, so that Form_Resize works with the size after any correction.
    settleOuterSize();
    Form_Resize();
}

void frmMain::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    // Framing by the window manager moves the client area.
    settleOuterSize();
}

void frmMain::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange) settleOuterSize();
    // ActivationChange comes on losing the focus as well as on gaining it, hence isActiveWindow.
    // The two flags keep Form_Activate from running before the load or after the unload.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && m_loaded && !m_unloaded)
        Form_Activate();
    else if (event->type() == QEvent::WindowStateChange)
        Form_Resize();
}

// ---- font and captions ----------------------------------------------------------------------

void frmMain::SetMainCaptions() {
    step("captions: setting the window title", [this] { setWindowTitle(frmMainCaptions::WindowTitle()); });
    for (const frmMainCaptions::Caption& c : frmMainCaptions::CaptionTable())
        step(QStringLiteral("captions: setting ") + c.control,
             [&] { platform::setCaption(control(c.control), modMain::LoadResText(c.text)); });
    // The gas buttons start at 1 because button 0 is the Font button: button 1 carries GasName(0)
    // and button 3 GasName(2). Button 4 gets no gas name here.
    step("captions: setting the gas names", [this] {
        clsInstrument& defaults = modMain::SettingsInstrument();
        for (int i = 0; i < 5; ++i) platform::setCaption(m_view->chkBrowse[size_t(i)], defaults.GasName(i));
        for (int i = 1; i <= 3; ++i)
            platform::setCaption(m_set->cmdOptionDisp[size_t(i)],
                                 modMain::LoadResText(5204, defaults.GasName(i - 1)));
    });
    step("captions: setting the calibration grid's headings",
         [this] { m_set->vfgCal->setFormatString(modMain::LoadResText(5217)); });
    // Comes last, since the headings are measured by the texts set above.
    fitCaptions();
}

// The Font button's caption and the colour buttons' colours, from DisplayFont and GraphColor.
void frmMain::showOptionDisplay() {
    // A font named Sans of size 9 gives the caption "Sans(9)".
    const FontDescription& font = modMain::DisplayFont;
    platform::setCaption(m_set->cmdOptionDisp[0],
                         font.Name + QLatin1Char('(') + QString::number(font.Size) + QLatin1Char(')'));
    // Shifted by one past the Font button: button 1 shows GraphColor[0] and button 4
    // GraphColor[3].
    for (int i = 1; i <= 4; ++i)
        setButtonBackColor(m_set->cmdOptionDisp[size_t(i)], modMain::GraphColor[size_t(i - 1)]);
}

void frmMain::applyDisplayFont() {
    const QFont font = DisplayFontConvert::toQFont(modMain::DisplayFont);
    // findChildren goes through all levels below the window but leaves out the window itself.
    for (QWidget* w : findChildren<QWidget*>()) w->setFont(font);
    QFont bold = font;
    bold.setBold(true);
    // Must follow the loop above, which also covers the pages and would set them back to the plain
    // font.
    for (QWidget* page : m_pages) page->setFont(bold);
    // The line's height follows the new font and has to be right before fitCaptions lays out the
    // pages above it.
    fitStatusLine();
    // The new font may not leave a caption room that a smaller one had.
    fitCaptions();
}

// The status line is one line of its font high; the layout gives the pages the room above it.
void frmMain::fitStatusLine() {
    sbrMain->setFixedHeight(platform::noticeLineHeight(*sbrMain));
}

void frmMain::fitCaptions() {
    platform::autoSizeTwips(m_download->lblTitle0);
    platform::autoSizeTwips(m_view->lblTitle1);
    // The layout places controls after the headings and gives the other captions their room;
    // it fits them to it.
    Form_Resize();
}

void frmMain::fitCaptionsToTheirRoom() {
    // The two headings are left out because fitCaptions has already sized them to their text, so
    // they need no smaller font.
    platform::CaptionFit::FitAll(this, {m_download->lblTitle0, m_view->lblTitle1});
}

// ---- navigation -----------------------------------------------------------------------------

void frmMain::cmdInst_Click(int index) {
    if (index < 0 || index > 5) return;
    // Button 5 has no page: it asks the window to close and returns, and if the close is refused
    // the page in view stays as it was.
    if (index == 5) {
        close();
        return;
    }
    // The page is filled while another may still be in view, and ShowFrame brings it forward
    // afterwards, so its old contents are not shown first.
    switch (index) {
        case 0:
            ShowDownloadStatus();
            m_device->setEnabled(true);
            break;
        case 1:
            ShowInstrumentInfo(CurrentInstrument());
            break;
        case 2:
            // Disabled so that a click handled while the tree is being built cannot start a second
            // build.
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
    // Button and frame numbers part at 3, as Data View (frame 3) has no button in this column:
    // button 3 opens frame 4 and button 4 frame 5.
    const int frame[5] = {0, 1, 2, 4, 5};
    ShowFrame(frame[index]);
}

// frame must be 0 to 5, since it indexes m_pages as it stands. All pages are hidden first, which
// keeps two from being visible together.
void frmMain::ShowFrame(int frame) {
    for (QWidget* page : m_pages) page->hide();
    QWidget* shown = m_pages[size_t(frame)];
    shown->show();
    // repaint draws at once instead of waiting for the event loop, so the page is seen even if the
    // caller goes on working.
    shown->repaint();
    if (shown == m_data) m_data->lvwLog->setFocus();
    Form_Resize();
}

// This and the five routines after it only pass the call to the control that holds the page's
// behaviour. They use its pointer unchecked, so they may be called only once the constructor has
// made the controls.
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

// ---- information log and grid rows ----------------------------------------------------------

void frmMain::AddInfo(const QString& text, long color) {
    m_download->rtbLog->appendLine(text, color);
}

void frmMain::ShowNotice(const QString& text) {
    // In the status line of every window that has one: the alarm-trend window covers this one.
    platform::showNotice(text);
}

void frmMain::SetGridRowTexts(platform::FlexGrid& grid, long row, int firstCol, bool fillRest,
                              const QVariantList& texts) {
    platform::SetGridRowTexts(grid, row, firstCol, fillRest, texts);
}
