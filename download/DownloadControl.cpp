// The download commands, the automatic mode, the device notifications and the power-off reset.

#include "download/DownloadControl.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <cmath>

#include "core/clsInstrument.h"
#include "core/modMain.h"
#include "core/modMainSettings.h"
#include "core/modTrendFile.h"
#include "device/InstrumentData.h"
#include "device/progress/frmUpload.h"
#include "device/uclLmif.h"
#include "download/DownloadPage.h"
#include "platform/Trace.h"
#include "platform/VbFormat.h"
#include "platform/widgets/Beep.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/Hourglass.h"
#include "platform/widgets/OpenWindowHold.h"
#include "platform/widgets/Shape.h"
#include "platform/widgets/VbColor.h"

using platform::vbRgb;

namespace {

constexpr int kWaitBeforeEraseTicks = 20;  // 2 s of the main window's 100 ms timer
constexpr int kRunComplete = 5, kRunMemory = 1, kRunAutomatic = 6, kRunIdle = 0;
// The program cannot end while a sequence runs: Cancel it or wait (while the progress window offers
// Cancel); wait (a step without Cancel).
constexpr int kCannotEndCancelText = 5782;
constexpr int kCannotEndWaitText = 5801;
// No window opens while a sequence runs: the same two answers.
constexpr int kNoWindowCancelText = 5811;
constexpr int kNoWindowWaitText = 5812;
constexpr int kEndsAfterRunText = 5802;  // the program ends once the running sequence is over
// The short forms of the status line, one line each.
constexpr int kNotStartedText = 5813;        // a command that would start a second sequence
constexpr int kNotAskedText = 5814;          // a question, not asked during the run
constexpr int kNotOpenedCancelText = 5815;   // a window: press Cancel or wait
constexpr int kNotOpenedWaitText = 5816;     // a window: this step has no Cancel, wait
constexpr int kExitAfterRunText = 5817;      // Exit after a Cancel: "End ?" follows the run's end
constexpr int kCannotEndCancelShort = 5818;  // the close: press Cancel or wait
constexpr int kCannotEndWaitShort = 5819;    // the close: this step has no Cancel, wait
constexpr int kWaitsForWindowText = 5820;    // the automatic download starts once the open window closes
constexpr int kClearNotWholeText = 5803;     // the last download did not store every log
constexpr int kNotErasedText = 5472;         // the logs stay in the instrument: not all were read and stored
constexpr int kEditsKeptText = 5823;         // edits not yet written, kept for "Update"
constexpr int kEditsReplacedText = 5824;     // another instrument was read: its values replaced them
constexpr int kEndedUnstoredText = 5485;     // a download ended with logs not stored: the memory is kept
constexpr int kAutoUnstoredText = 5486;      // the same, of the automatic download
constexpr int kNoInstrumentReadText = 5821;  // no instrument connected and read
constexpr int kLinkChangedText = 5888;       // the link changed while the question was open: not acted on

// The checks of the instrument on the link: before an erase, and before and after a memory read (the
// image of two instruments stores nothing).
constexpr DownloadControl::NotTheInstrumentRead kBeforeErase{5887, 5435, 5558};
constexpr DownloadControl::NotTheInstrumentRead kBeforeMemoryRead{5889, 5466, 0};
constexpr DownloadControl::NotTheInstrumentRead kAfterMemoryRead{5890, 5891, 0};

// The memory read was cancelled: no log was stored.
constexpr int kReadCancelledText = 5800;

// The page's own questions: a command asks them before its sequence waits on anything, so they
// open even while the command's sequence is marked running.
int ask(const QString& question, int title) {
    const platform::SequenceQuestion own;
    return platform::dialogs().msgBox(question, int(platform::vbYesNo) | platform::vbQuestion,
                                      modMain::LoadResText(title));
}
int ask(int text, int title) {
    return ask(modMain::LoadResText(text), title);
}

}  // namespace

DownloadControl::DownloadControl(DownloadHost host, QObject* parent)
    : QObject(parent), m_host(std::move(host)), m_upload(std::make_unique<frmUpload>()) {
    m_upload->setDevice(m_host.device);
    for (QPushButton* b : m_host.download->cmdDown) b->setEnabled(false);
    if (m_host.dateTimeButton) m_host.dateTimeButton->setEnabled(false);
    wire();
    platform::setRefusalTeller([this](platform::Refused what, const QString& text) { refuse(what, text); });
    m_idleHandler = platform::addIdleHandler([this] { whenIdle(); });
    platform::holdStartsWhileWindowsOpen();
}

DownloadControl::~DownloadControl() {
    platform::setRefusalTeller({});
    platform::removeIdleHandler(m_idleHandler);
    if (m_host.window) m_host.window->removeEventFilter(this);
}

void DownloadControl::wire() {
    DownloadPage& page = *m_host.download;
    for (int i = 0; i < 6; ++i)
        connect(page.cmdDown[size_t(i)], &QPushButton::clicked, this, [this, i] { cmdDown_Click(i); });
    for (int i = 0; i < 3; ++i)
        // The box's change, however made (mouse, Space, a screen reader's action), not a click alone.
        // Its question opens from the event loop: the action that changed the box (a screen
        // reader's waits for its reply) returns first.
        connect(page.chkAutoLoad[size_t(i)], &QCheckBox::toggled, this, [this, i](bool ticked) {
            if (!*m_host.autoModeClickGuard) return;
            QMetaObject::invokeMethod(
                this, [this, i, ticked] { autoModeBoxChanged(i, ticked); }, Qt::QueuedConnection);
        });
    connect(page.cmdInportDat, &QPushButton::clicked, this, &DownloadControl::cmdInportDat_Click);

    uclLmif* d = m_host.device;
    connect(d, &uclLmif::OnConnect, this, &DownloadControl::OnConnect);
    connect(d, &uclLmif::ConnectRetry, this, &DownloadControl::ConnectRetry);
    connect(d, &uclLmif::InstMessage, this, &DownloadControl::InstMessage);
    connect(d, &uclLmif::InterMessage, this, &DownloadControl::InterMessage);
    connect(d, &uclLmif::AlarmMessage, this, &DownloadControl::AlarmMessage);
    connect(d, &uclLmif::DumpMessage, this, &DownloadControl::DumpMessage);
    connect(d, &uclLmif::LinkLost, this, &DownloadControl::LinkLost);
    connect(d, &uclLmif::IrDAError, this, &DownloadControl::IrDAError);
    // A memory read that failed is heard as well as told.
    connect(d, &uclLmif::Beep, this, [] { platform::beep(); });

    if (m_host.window) m_host.window->installEventFilter(this);
}

bool DownloadControl::eventFilter(QObject* watched, QEvent* event) {
    // The window stays while a sequence runs: its steps hold the port, the image and the database.
    if (watched == m_host.window && event->type() == QEvent::Close && platform::sequenceRunning()) {
        event->ignore();
        // Told, not asked: a modal box would hold the sequence's waits until the user answered it.
        refuseClose();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

bool DownloadControl::cancelOffered() const {
    return m_upload->Loaded() && m_upload->isVisible() && !m_upload->cmdUpload->isHidden() &&
           m_upload->cmdUpload->isEnabled();
}

void DownloadControl::tellRefusal(int logText, int statusText) {
    info(logText, kRed);
    // Where the user looks, whatever the page, until the run is over; the page stays as it is.
    if (m_host.showNotice) m_host.showNotice(modMain::LoadResText(statusText).trimmed());
}

void DownloadControl::refuseClose() {
    if (m_ending) {
        tellRefusal(kEndsAfterRunText, kEndsAfterRunText);
    } else if (m_busy > 0 && m_upload->Canceled()) {
        // The user did what the refusal asked: what is left of the run ends it (the power-off of
        // the automatic download takes some seconds), and "End ?" is asked then, not clicked again.
        m_closeWhenIdle = true;
        tellRefusal(kExitAfterRunText, kExitAfterRunText);
    } else if (cancelOffered()) {
        tellRefusal(kCannotEndCancelText, kCannotEndCancelShort);
    } else {
        tellRefusal(kCannotEndWaitText, kCannotEndWaitShort);
    }
}

void DownloadControl::refuse(platform::Refused what, const QString& text) {
    using platform::Refused;
    switch (what) {
        case Refused::Start:
            tellRefusal(kNotStartedText, kNotStartedText);
            break;
        case Refused::Question:
            // A question nobody can answer is not repeated in the log: it was not asked.
            tellRefusal(kNotAskedText, kNotAskedText);
            break;
        case Refused::Window:
        case Refused::Message: {
            const bool cancel = cancelOffered();
            tellRefusal(cancel ? kNoWindowCancelText : kNoWindowWaitText,
                        cancel ? kNotOpenedCancelText : kNotOpenedWaitText);
            if (what == Refused::Message) m_host.addInfo(text, kRed);
            break;
        }
    }
}

bool DownloadControl::EndWhenIdle() {
    m_ending = true;
    m_connectDeferred = false;
    if (!platform::sequenceRunning()) return true;
    m_closeWhenIdle = true;
    tellRefusal(kEndsAfterRunText, kEndsAfterRunText);
    return false;
}

void DownloadControl::whenIdle() {
    if (m_host.showNotice) m_host.showNotice(QString());
    // Both from the event loop, outside whatever nested wait ended the sequence; the close first,
    // so that its "End ?" holds a connect that waited too.
    if (m_closeWhenIdle) {
        m_closeWhenIdle = false;
        if (m_host.window) QTimer::singleShot(0, m_host.window, [w = m_host.window] { w->close(); });
    }
    if (m_connectDeferred && !m_ending) {
        m_connectDeferred = false;
        QTimer::singleShot(0, this, &DownloadControl::OnConnect);
    }
}

DownloadControl::Busy::Busy(DownloadControl& c) : m_c(c) {
    if (m_c.m_busy++ == 0) {
        m_c.m_upload->setCanceled(false);
        m_c.m_notTheInstrumentRead.clear();
    }
}

// ---- helpers ------------------------------------------------------------------------------

void DownloadControl::info(int text, long colour) {
    m_host.addInfo(modMain::LoadResText(text), colour);
}

void DownloadControl::tellCancelled(int text) {
    info(text, kRed);
    m_cancelledText = text;
}

void DownloadControl::serialLog(const QString& text) {
    m_host.device->AddLog(text);
}

QString DownloadControl::nowText() const {
    return platform::formatDate(platform::now(), QStringLiteral("General Date"));
}

void DownloadControl::setLamps(long fill0, long border0, long fill1, long border1) {
    DownloadPage& page = *m_host.download;
    page.shpStatus[0]->setBackColor(platform::toQColor(fill0));
    page.shpStatus[0]->setBorderColor(platform::toQColor(border0));
    page.shpStatus[1]->setBackColor(platform::toQColor(fill1));
    page.shpStatus[1]->setBorderColor(platform::toQColor(border1));
}

void DownloadControl::waitMainTicks(int ticks) {
    *m_host.tickCount = 0;
    // The main timer counts the ticks; the wake-up and the bound keep the wait finite even when
    // that timer was stopped meanwhile (an "End ?" answered Yes).
    QTimer wake;
    wake.start(100);
    QElapsedTimer bound;
    bound.start();
    const qint64 limitMs = qint64(ticks) * 100 + 2000;
    while (*m_host.tickCount < ticks && bound.elapsed() < limitMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// ---- locking ------------------------------------------------------------------------------

void DownloadControl::LockDownloadButtons() {
    m_savedSet = m_host.setButton->isEnabled();
    m_host.setButton->setEnabled(false);
    for (size_t i = 0; i < 6; ++i) {
        m_savedDown[i] = m_host.download->cmdDown[i]->isEnabled();
        m_host.download->cmdDown[i]->setEnabled(false);
    }
    for (QCheckBox* box : m_host.download->chkAutoLoad) box->setEnabled(false);
}

void DownloadControl::RestoreDownloadButtons() {
    m_host.setButton->setEnabled(m_savedSet);
    // The link may have changed since the lock: the commands on the instrument read come back only
    // while it is still the one read on this link.
    const bool read = InstrumentData::ReadOnLink(*m_host.device, m_host.currentInstrument());
    for (size_t i = 0; i < 6; ++i)
        m_host.download->cmdDown[i]->setEnabled(m_savedDown[i] && (read || !actsOnInstrumentRead(int(i))));
    ReArmAutoModeBoxes();
}

bool DownloadControl::actsOnInstrumentRead(int index) {
    return index == kDownloadLoggerData || index == kClearLoggerData;
}

void DownloadControl::ReArmAutoModeBoxes() {
    auto& boxes = m_host.download->chkAutoLoad;
    boxes[0]->setEnabled(true);
    const bool on = boxes[0]->isChecked();
    boxes[1]->setEnabled(on);
    boxes[2]->setEnabled(on);
}

void DownloadControl::EndAllDownload() {
    serialLog(modMain::LoadResText(5555, nowText()));
    *m_host.logTreeDirty = true;
    m_upload->Unload();
    modMain::RunState = kRunIdle;
    RestoreDownloadButtons();
}

void DownloadControl::ForgetInstrumentShown() {
    m_instrumentReadOnLink = false;
    clsInstrument& ins = m_host.currentInstrument();
    if (ins.CommFlags()) {
        ins.setCommFlags(false);
        RefreshInstrumentPages();
    }
    if (m_host.updateButton) m_host.updateButton->setEnabled(false);
    if (m_host.dateTimeButton) m_host.dateTimeButton->setEnabled(false);
    // The commands on the logs of the instrument read wait for the next read, as "Update" does.
    for (int i : {kDownloadLoggerData, kClearLoggerData})
        m_host.download->cmdDown[size_t(i)]->setEnabled(false);
}

QString DownloadControl::serialNoShown() const {
    return InstrumentData::SerialNoShown(m_host.currentInstrument(),
                                         m_asRead ? std::optional(m_asRead->SerialNo()) : std::nullopt);
}

InstrumentData::OnLink DownloadControl::CheckInstrumentOnLink(const NotTheInstrumentRead& texts,
                                                              InstrumentData::Asked asked) {
    const QString shown = serialNoShown();
    const InstrumentData::OnLink onLink = InstrumentData::InstrumentOnLink(*m_host.device, shown, asked);
    if (onLink.answer == InstrumentData::OnLink::Shown) return onLink;
    // A question the person cancelled was not left unanswered: the caller tells the cancel.
    if (onLink.answer == InstrumentData::OnLink::NotRead && m_upload->Canceled()) return onLink;
    const bool another = onLink.answer == InstrumentData::OnLink::Another;
    const QString told = another ? modMain::LoadResText(texts.another, onLink.serialNo, shown)
                                 : modMain::LoadResText(texts.noAnswer);
    m_host.addInfo(told, kRed);
    if (texts.serialLine != 0) serialLog(modMain::LoadResText(texts.serialLine));
    serialLog(told);
    m_notTheInstrumentRead << told;
    // The pages show no instrument until the one connected is read.
    if (another) ForgetInstrumentShown();
    return onLink;
}

void DownloadControl::ClockCheck() {
    if (std::fabs(m_host.currentInstrument().SysDateOffset()) > 1) info(5591, kRed);
}

// ---- the download commands ----------------------------------------------------------------

void DownloadControl::cmdDown_Click(int index) {
    if (index < 0 || index > 4 || !platform::maySequenceStart()) return;
    Busy busy(*this);
    auto successEnabling = [this] {
        m_host.setButton->setEnabled(true);
        for (QPushButton* b : m_host.download->cmdDown) b->setEnabled(true);
        ReArmAutoModeBoxes();
    };
    switch (index) {
        case 0: {  // Complete Download
            LockDownloadButtons();
            modMain::RunState = kRunComplete;
            m_upload->Show();
            m_upload->setCaption(modMain::LoadResText(6056));
            serialLog(modMain::LoadResText(5554, nowText()));
            m_leftUnstored = false;
            bool failed = !DownloadInstrumentInfo();
            if (m_upload->Canceled()) {
                EndAllDownload();
                failed = true;
            }
            // Logs are imported only under the identity of an instrument just read.
            if (!failed && !DownloadLogData()) failed = true;
            if (m_upload->Canceled()) {
                EndAllDownload();
                failed = true;
            }
            // A download that left a log unstored did not succeed: it ends red, as said below. The
            // logs it stored are in the tree.
            if (m_leftUnstored) {
                failed = true;
                *m_host.logTreeDirty = true;
            }
            if (!failed) {
                successEnabling();
                serialLog(modMain::LoadResText(5555, nowText()));
                *m_host.logTreeDirty = true;
            } else {
                RestoreDownloadButtons();
            }
            m_upload->Unload();
            modMain::RunState = kRunIdle;
            SettleEditsAfterRead();
            if (m_leftUnstored) {
                info(kEndedUnstoredText, kRed);
                serialLog(modMain::LoadResText(kEndedUnstoredText));
            }
            ClockCheck();
            break;
        }
        case 1: {  // Instrument Information
            LockDownloadButtons();
            m_upload->Show();
            m_upload->setCaption(modMain::LoadResText(6056));
            if (DownloadInstrumentInfo())
                successEnabling();
            else
                RestoreDownloadButtons();
            m_upload->Unload();
            SettleEditsAfterRead();
            ClockCheck();
            break;
        }
        case 2: {  // Download Logger Data
            LockDownloadButtons();
            modMain::RunState = kRunMemory;
            m_upload->Show();
            m_upload->setCaption(modMain::LoadResText(6056));
            DownloadLogData();
            RestoreDownloadButtons();
            m_upload->Unload();
            modMain::RunState = kRunIdle;
            if (m_leftUnstored) info(kEndedUnstoredText, kRed);
            ClockCheck();
            break;
        }
        case 3: {  // Clear Logger Data
            // Only the instrument read on this link is erased: with none read, nothing is asked.
            if (!InstrumentData::ReadOnLink(*m_host.device, m_host.currentInstrument())) {
                info(kNoInstrumentReadText, kRed);
                return;
            }
            LockDownloadButtons();
            // Logs the last download did not store are in no database: the erase would lose them for good.
            const QString question =
                (lastDownloadNotWhole() ? modMain::LoadResText(kClearNotWholeText) : QString()) +
                modMain::LoadResText(5343);
            const InstrumentData::LinkAsked asked(*m_host.device);
            if (ask(question, 5344) != platform::vbYes) {
                RestoreDownloadButtons();
                return;
            }
            if (asked.Changed()) {
                // The instrument the question was about may be gone: the Yes erases nothing.
                linkChangedWhileAsked();
                return;
            }
            if (!m_host.device->Connected()) {
                info(5436, kRed);
                serialLog(modMain::LoadResText(5559));
            } else if (!TrendFilesOnDisk() || !LocationStillOurs(true)) {
                // What was written since is not yet on the disk, or another program holds the location
                // now: the instrument keeps its logs.
                info(5435, kRed);
                serialLog(modMain::LoadResText(5558));
            } else {
                platform::Hourglass hourglass;
                if (CheckInstrumentOnLink(kBeforeErase).answer == InstrumentData::OnLink::Shown) {
                    info(5433, kGreen);
                    if (m_host.device->BodyDataClear()) {
                        info(5434, kGreen);
                    } else {
                        info(5435, kRed);
                        serialLog(modMain::LoadResText(5559));
                    }
                }
            }
            RestoreDownloadButtons();
            ClockCheck();
            break;
        }
        case 4: {  // Power Off
            LockDownloadButtons();
            const InstrumentData::LinkAsked asked(*m_host.device);
            if (ask(5347, 5348) != platform::vbYes) {
                RestoreDownloadButtons();
                return;
            }
            if (asked.Changed()) {
                linkChangedWhileAsked();
                return;
            }
            if (!m_host.device->Connected()) {
                info(5409, kRed);
                RestoreDownloadButtons();
            } else {
                m_host.exitButton->setEnabled(false);
                m_host.addInfo(modMain::LoadResText(5406), kGreen);
                m_host.device->BodyPowerOff();
                ResetAfterPowerOff();
                m_host.setButton->setEnabled(m_savedSet);
                m_host.exitButton->setEnabled(true);
            }
            ClockCheck();
            break;
        }
        default:
            break;
    }
}

void DownloadControl::linkChangedWhileAsked() {
    info(kLinkChangedText, kRed);
    serialLog(modMain::LoadResText(kLinkChangedText));
    RestoreDownloadButtons();
}

bool DownloadControl::DownloadInstrumentInfo() {
    platform::Hourglass hourglass;
    uclLmif& d = *m_host.device;
    if (!d.Connected()) {
        info(5417, kRed);
        serialLog(modMain::LoadResText(5522, nowText()));
        return false;
    }
    m_instrumentReadOnLink = false;
    info(5414, kGreen);
    serialLog(modMain::LoadResText(5517, nowText()));
    const platform::OleDate start = platform::now();
    auto elapsed = [start] {
        return platform::formatDate(platform::now() - start, QStringLiteral("hh:nn:ss"));
    };
    clsInstrument& ins = m_host.currentInstrument();
    // The read clears the model: the person's edits wait apart, so that what this run stores (the
    // latest calibration, the logs) carries the instrument's own values.
    m_editsOverRead = PendingEdits::Of(ins, m_asRead ? *m_asRead : clsInstrument());
    m_editsForAnother = false;
    if (d.GetInstrument(&ins)) {
        ins.setCommFlags(true);
        m_instrumentReadOnLink = true;
        RefreshInstrumentPages();
        // Edits made on one instrument are not another's; those this one holds already are no edits.
        m_editsForAnother = m_asRead && m_asRead->SerialNo() != ins.SerialNo();
        m_editsOverRead = m_editsOverRead.NotHeldBy(ins);
        m_asRead = ins;
        // The latest calibration is a bonus of the step: its failure fails nothing.
        platform::tryStep(QStringLiteral("reading the latest calibration"), [&] {
            if (LocationStillOurs(true) && d.GetLatestHistory(&ins)) ins.HistoryUpdate();
        });
        info(5415, kGreen);
        serialLog(modMain::LoadResText(5519, nowText(), elapsed()));
        return true;
    }
    if (d.Cancel()) {
        tellCancelled(5462);
        serialLog(modMain::LoadResText(5589, nowText()));
        return false;
    }
    // A failed read is reported as failed, whether or not the instrument answered its last frame.
    info(5416, kRed);
    serialLog(modMain::LoadResText(5520));
    if (ins.FailLine() == QLatin1String("HC,R")) info(5590, kRed);
    serialLog(modMain::LoadResText(5521, nowText(), elapsed()));
    return false;
}

bool DownloadControl::DownloadLogData() {
    platform::Hourglass hourglass;
    uclLmif& d = *m_host.device;
    m_logsAllStored = false;
    m_leftUnstored = false;
    if (!d.Connected()) {
        info(5422, kRed);
        serialLog(modMain::LoadResText(5528, nowText()));
        return false;
    }
    // Logs carry the identity of the instrument they came from: without a good read of the
    // instrument on this link, nothing is read or stored.
    if (!m_instrumentReadOnLink || !m_host.currentInstrument().CommFlags()) {
        info(5466, kRed);
        return false;
    }
    info(5465, kGreen);
    serialLog(modMain::LoadResText(5523, nowText()));
    modMain::RunState = kRunMemory;
    m_upload->setCaption(modMain::LoadResText(6056));
    m_upload->Show();
    const QString path = *m_host.dumpFilePath;
    // The logs are filed under the instrument read, and power events name none: an attempt's image is
    // that instrument's only when its serial number answers just before that very attempt and right
    // after it, and what names none is filed under the identity it answers just before.
    bool readBefore = false;  // the first attempt began: memory of the instrument shown was read
    bool ok = false;
    bool imageMade = false;  // by this read: a read that fails takes away only an image of its own
    for (bool repeat = false;; repeat = true) {
        // A block that timed out may be a cable pulled and another instrument docked behind a port
        // that stays: the repeat is an attempt of its own and asks who answers before it reads. The
        // question also takes what the timed-out block still sends (the instrument answers in order),
        // which would otherwise stand for the repeat's first block.
        const std::optional<clsInstrument> answered = InstrumentProvedBeforeRead();
        if (!answered) {
            if (m_upload->Canceled()) tellCancelled(kReadCancelledText);
            break;
        }
        readBefore = true;
        ok = modMain::CompletelyRead ? d.GetBinDump(path, 0, 1023) : d.GetFastBinDump(path);
        // The image file is filed under the identity answered just before the attempt that made it: an
        // attempt that could not make one leaves the image there, and its identity, as they were.
        if (d.ImageMade()) m_imageReadFrom = answered;
        imageMade = imageMade || d.ImageMade();
        if (ok) break;
        if (!d.BinaryRetry() && d.Cancel()) {
            // Cancelled before any import: nothing of this read was stored.
            tellCancelled(kReadCancelledText);
            break;
        }
        if (!d.BinaryRetry() || repeat) {
            tellImageFailure();
            info(5466, kRed);
            break;
        }
        m_upload->setLabel(modMain::LoadResText(6032));  // "One more time !"
    }
    // The bytes the interval ring's reading rests on, read again from the instrument read.
    std::optional<RingReadAgain> ringReadAgain;
    if (ok) {
        ringReadAgain = ReadRingAgain(path);
        // A cancel there ends the read at once, as during the first read, however far the second
        // had come (its reads after a difference too): nothing is stored or erased.
        if (m_upload->Canceled()) {
            tellCancelled(kReadCancelledText);
            ok = false;
        }
    }
    // An image read from two instruments stores nothing and erases nothing.
    bool read = ok;
    if (ok) ok = CheckInstrumentOnLink(kAfterMemoryRead).answer == InstrumentData::OnLink::Shown;
    if (read && !ok && m_upload->Canceled()) {
        // Cancelled while that check was asked: a cancelled read of the instrument shown, as one
        // cancelled during the read itself ("Clear Logger Data" warns of it).
        tellCancelled(kReadCancelledText);
        read = false;
    }
    if (!ok && imageMade) removeImageNotStored(path);
    m_upload->Unload();
    modMain::RunState = kRunIdle;
    bool imported = true;
    if (ok) imported = ImportAll(&*ringReadAgain);
    m_logsAllStored = ok && d.LogsAllRead() && imported && m_notStored.empty();
    m_leftUnstored = ok && (!imported || !m_notStored.empty());
    // A read refused before it began or right after it read no memory of the instrument shown.
    if (readBefore && !(read && !ok)) {
        m_downloadedOnLink = true;
        m_downloadedSerialNo = serialNoShown();
        m_downloadedWhole = m_logsAllStored;
    }
    return ok && imported;
}

std::optional<clsInstrument> DownloadControl::InstrumentProvedBeforeRead() {
    const InstrumentData::OnLink before =
        CheckInstrumentOnLink(kBeforeMemoryRead, InstrumentData::Asked::Identity);
    if (before.answer != InstrumentData::OnLink::Shown) return std::nullopt;
    clsInstrument answered = heldByInstrument();
    answered.setSerialNo(before.serialNo);
    answered.setUserID(before.userId);
    answered.setStationID(before.stationId);
    return answered;
}

void DownloadControl::removeImageNotStored(const QString& path) {
    if (!QFile::exists(path) || QFile::remove(path)) return;
    qCWarning(lcCaught) << "memory image" << path << "not stored and not removed";
    serialLog(QStringLiteral("Memory image not stored and not removed: ") + path);
}

void DownloadControl::tellImageFailure() {
    const platform::IrDAPort::ImageFailure failure = m_host.device->ImageFailure();
    if (failure.error == 0) return;
    const QString line = modTrendFile::FailureText(
        {failure.opening ? modTrendFile::TrendFileStep::Open : modTrendFile::TrendFileStep::Write,
         *m_host.dumpFilePath, failure.error});
    m_host.addInfo(line, kRed);
    serialLog(line);
    m_notStored.add(line, kRed);
}

void DownloadControl::InstrumentWritten() {
    if (m_asRead) PendingEdits::TakeWritten(m_host.currentInstrument(), *m_asRead);
}

clsInstrument DownloadControl::heldByInstrument() const {
    const clsInstrument& ins = m_host.currentInstrument();
    return m_asRead ? PendingEdits::Unedited(ins, *m_asRead) : ins;
}

clsInstrument DownloadControl::ImageInstrument() const {
    return m_imageReadFrom ? *m_imageReadFrom : heldByInstrument();
}

void DownloadControl::SettleEditsAfterRead() {
    if (m_editsOverRead.empty()) return;
    clsInstrument& ins = m_host.currentInstrument();
    const QStringList named = m_editsOverRead.Describe(ins);
    const long colour = m_editsForAnother ? kRed : kAutoStart;
    info(m_editsForAnother ? kEditsReplacedText : kEditsKeptText, colour);
    for (const QString& edit : named) m_host.addInfo(QStringLiteral("  ") + edit, colour);
    if (!m_editsForAnother) m_editsOverRead.ApplyTo(ins);
    m_editsOverRead = PendingEdits();
    if (!m_editsForAnother && m_host.showSetPage) m_host.showSetPage();
}

// ---- automatic mode -----------------------------------------------------------------------

void DownloadControl::autoModeBoxChanged(int index, bool ticked) {
    // Changed again meanwhile, or set by the program: the box's latest change is the one answered.
    if (m_host.download->chkAutoLoad[size_t(index)]->isChecked() != ticked) return;
    const bool acting = index == 0   ? modMain::AutoLoad
                        : index == 1 ? modMain::AutoRemoveData
                                     : modMain::AutoTerminate;
    if (acting == ticked) return;
    chkAutoLoad_Click(index);
}

void DownloadControl::chkAutoLoad_Click(int index) {
    bool& guard = *m_host.autoModeClickGuard;
    if (!guard || index < 0 || index > 2) return;
    // A box's question would hold a running write of the Set page (a run of this page disables
    // the boxes): the change is undone and refused.
    if (!platform::mayAsk()) {
        guard = false;
        QCheckBox* box = m_host.download->chkAutoLoad[size_t(index)];
        box->setChecked(!box->isChecked());
        guard = true;
        return;
    }
    // The instrument switched on while the user answers is handled with the boxes as answered.
    ConnectHold hold(*this);
    guard = false;
    auto& boxes = m_host.download->chkAutoLoad;
    QCheckBox* box = boxes[size_t(index)];
    const bool ticked = box->isChecked();
    auto others = [&](bool enabled) {
        boxes[1]->setEnabled(enabled);
        boxes[2]->setEnabled(enabled);
    };
    switch (index) {
        case 0:
            if (ticked) {
                if (ask(5303, 5304) == platform::vbYes) {
                    modMain::AutoLoad = true;
                    others(true);
                } else {
                    modMain::AutoLoad = false;
                    others(false);
                    box->setChecked(false);
                }
            } else if (ask(5305, 5306) == platform::vbYes) {
                modMain::AutoLoad = modMain::AutoRemoveData = modMain::AutoTerminate = false;
                boxes[1]->setChecked(false);
                boxes[2]->setChecked(false);
                others(false);
            } else {
                modMain::AutoLoad = true;
                others(true);
                box->setChecked(true);
            }
            break;
        case 1:
        case 2: {
            bool& value = index == 1 ? modMain::AutoRemoveData : modMain::AutoTerminate;
            if (!ticked) {
                value = false;
            } else if (ask(index == 1 ? 5333 : 5062, index == 1 ? 5334 : 5063) == platform::vbYes) {
                value = true;
            } else {
                value = false;
                box->setChecked(false);
            }
            break;
        }
    }
    guard = true;
}

void DownloadControl::RunAutomaticDownload() {
    Busy busy(*this);
    uclLmif& d = *m_host.device;
    for (QCheckBox* box : m_host.download->chkAutoLoad) box->setEnabled(false);
    modMain::RunState = kRunAutomatic;
    m_upload->Show();
    info(5401, kAutoStart);
    serialLog(modMain::LoadResText(5501, nowText()));

    m_logsAllStored = false;
    m_leftUnstored = false;
    m_notStored = NotStored();
    m_cancelledText = 0;
    bool failed = !DownloadInstrumentInfo() || m_upload->Canceled();
    if (!failed && (!DownloadLogData() || m_upload->Canceled())) failed = true;
    // The logs are erased only once every one of them is in the database: a read that left any
    // part of the memory unread, a kind not stored whole, or a log passed over as damaged keeps
    // them in the instrument.
    const bool keptUnerased = modMain::AutoRemoveData && (failed || !m_logsAllStored);
    // A run that read the memory and left a log unstored never ends as complete, nor ends the program.
    const bool leftUnstored = m_leftUnstored;
    if (keptUnerased || leftUnstored) failed = true;
    if (!failed && modMain::AutoRemoveData) {
        waitMainTicks(kWaitBeforeEraseTicks);
        // Only the instrument whose logs were just stored is erased.
        if (CheckInstrumentOnLink(kBeforeErase).answer != InstrumentData::OnLink::Shown ||
            !LocationStillOurs()) {
            failed = true;
        } else if (d.BodyDataClear()) {
            // The device control writes the erase's closing line to the serial log, once.
            info(5434, kGreen);
        } else {
            info(5435, kRed);
            failed = true;
        }
    }
    if (m_upload->Canceled()) failed = true;

    waitMainTicks(kWaitBeforeEraseTicks);
    d.BodyPowerOff();
    ResetAfterPowerOff();

    // After the reset, which empties the information log: the user learns it with the result.
    for (const auto& [line, colour] : m_notStored.notes) m_host.addInfo(line, colour);
    for (const auto& [line, colour] : m_notStored.lines) m_host.addInfo(line, colour);
    if (m_cancelledText != 0) info(m_cancelledText, kRed);
    for (const QString& told : m_notTheInstrumentRead) m_host.addInfo(told, kRed);
    // Where the logs not stored were told, so was that the memory is kept.
    if (keptUnerased && !(leftUnstored && m_notStored.toldKept)) info(kNotErasedText, kRed);
    SettleEditsAfterRead();
    if (!failed) {
        m_host.addInfo(modMain::LoadResText(5410), kAutoDone);
        serialLog(modMain::LoadResText(5510, nowText()));
    } else {
        // The run ended without a failure of its own but with logs not stored: that is its result.
        const bool onlyUnstored = leftUnstored && !m_upload->Canceled();
        m_host.addInfo(modMain::LoadResText(onlyUnstored ? kAutoUnstoredText : 5411), kRed);
        serialLog(modMain::LoadResText(5511, nowText()));
    }
    *m_host.logTreeDirty = true;
    ReArmAutoModeBoxes();
    m_upload->Unload();
    modMain::RunState = kRunIdle;
    if (!failed && modMain::AutoTerminate && m_host.endProgram) m_host.endProgram(0);
}

// ---- notifications ------------------------------------------------------------------------

void DownloadControl::OnConnect() {
    uclLmif& d = *m_host.device;
    if (m_ending || !d.Connected()) return;
    // A connect during a running sequence, or while the user answers a question, waits for its end
    // instead of starting a sequence inside it.
    if (!platform::sequenceMayStartNow()) {
        m_connectDeferred = true;
        // Under a window the person has open, the log says why nothing happens yet, once for the
        // connection however many windows hold it one after the other; the status line, seen on
        // every page, says it for as long as one is open.
        if (!platform::sequenceRunning() && modMain::AutoLoad) {
            if (!m_toldHeld) info(kWaitsForWindowText, kAutoStart);
            m_toldHeld = true;
            if (m_host.showNotice) m_host.showNotice(modMain::LoadResText(kWaitsForWindowText).trimmed());
        }
        return;
    }
    m_toldHeld = false;
    m_downloadedOnLink = false;
    // The instrument on this connection may be another than the one the pages show.
    ForgetInstrumentShown();
    m_host.addInfo(modMain::LoadResText(5432, modMain::InstrumentIdText), kBlue);
    setLamps(vbRgb(0, 255, 0), vbRgb(0, 192, 0), vbRgb(0, 255, 0), vbRgb(0, 192, 0));
    if (modMain::AutoLoad) {
        RunAutomaticDownload();
    } else {
        for (int i : {0, 1, 4}) m_host.download->cmdDown[size_t(i)]->setEnabled(true);
    }
    // The instrument may have been switched off by the automatic download meanwhile. "Update" and
    // "Date/Time Set" wait for a read: they write only into the instrument the Set page shows.
    const bool read = InstrumentData::ReadOnLink(d, m_host.currentInstrument());
    if (m_host.updateButton) m_host.updateButton->setEnabled(read);
    if (m_host.dateTimeButton) m_host.dateTimeButton->setEnabled(read);
}

void DownloadControl::ConnectRetry(qint16 RetryCount) {
    m_host.addInfo(modMain::LoadResText(5412, QString::number(RetryCount)), kGreen);
}

void DownloadControl::InstMessage(const QString& MessageString) {
    m_host.addInfo(MessageString, kProgress);
}

void DownloadControl::InterMessage(const QString& MessageString) {
    m_host.addInfo(MessageString, kProgress);
}

void DownloadControl::AlarmMessage(const QString& MessageString) {
    m_host.addInfo(MessageString, kProgress);
}

void DownloadControl::DumpMessage(const QString& MessageString) {
    if (m_upload->Loaded()) m_upload->setLabel(MessageString);
}

void DownloadControl::LinkLost() {
    m_toldHeld = false;  // the next connection is another one
    // The "Serial Port" lamp is grey while a port whose device went away is looked for.
    if (m_host.device->PortPresent())
        setLamps(vbRgb(0, 255, 0), vbRgb(0, 192, 0), vbRgb(160, 160, 160), vbRgb(128, 128, 128));
    else
        setLamps(vbRgb(160, 160, 160), vbRgb(128, 128, 128), vbRgb(160, 160, 160), vbRgb(128, 128, 128));
    for (QPushButton* b : m_host.download->cmdDown) b->setEnabled(false);
    m_downloadedOnLink = false;
    // Nothing can be written to an instrument that is gone, and the next connection may be another
    // one: the pages show none. The automatic-mode boxes keep acting on their settings.
    ForgetInstrumentShown();
    if (m_host.dateTimeButton) m_host.dateTimeButton->setEnabled(false);
}

void DownloadControl::IrDAError(qint16 ErrorNumber) {
    if (ErrorNumber != 10060 && ErrorNumber != 10048) return;
    info(5371, kRed);
    setLamps(vbRgb(254, 0, 0), vbRgb(192, 0, 0), vbRgb(160, 160, 160), vbRgb(128, 128, 128));
    platform::dialogs().msgBox(modMain::LoadResText(5371), platform::vbOKOnly, modMain::LoadResText(5372));
}

// ---- power-off reset ----------------------------------------------------------------------

void DownloadControl::ResetAfterPowerOff() {
    Busy busy(*this);
    info(5407, kGreen);
    m_instrumentReadOnLink = false;
    m_downloadedOnLink = false;
    // A step of the reset that fails keeps its defaults; the next step runs.
    const QString reset = QStringLiteral("a step of the download control's reset");
    platform::tryStep(reset, [this] { m_host.currentInstrument().setCommFlags(false); });
    // A save that failed (a write or a sync) is told where the person looks, not only traced: once
    // the reset has emptied the information log.
    QString notSaved;
    platform::tryStep(reset, [&] {
        try {
            m_host.saveDisplaySettings();
        } catch (const modMain::SettingsSaveError& e) {
            notSaved = e.Told();
            m_host.device->AddLog(notSaved);
        }
    });
    platform::tryStep(reset, [this] { m_host.loadDefaults(); });
    platform::tryStep(reset, [this] {
        modMain::LoadSettings();
        for (const QString& line : modMain::SettingsLinesNotTaken) m_host.device->AddLog(line);
    });
    platform::tryStep(reset, [this] {
        if (m_host.applyDisplaySettings) m_host.applyDisplaySettings();
    });
    platform::tryStep(reset, [this] { ShowDownloadStatus(); });
    *m_host.firstActivate = true;
    ReArmAutoModeBoxes();
    // The link is gone with the instrument: nothing is written to it until the next connect.
    if (m_host.updateButton) m_host.updateButton->setEnabled(false);
    if (m_host.dateTimeButton) m_host.dateTimeButton->setEnabled(false);
    platform::tryStep(reset, [this] { m_host.formActivate(); });
    // With several bridges, the port discovery asks which port to use: the reset's own question.
    platform::tryStep(reset, [this] {
        const platform::SequenceQuestion own;
        m_host.openCommPort();
    });
    if (!notSaved.isEmpty()) m_host.addInfo(notSaved, kRed);
}
