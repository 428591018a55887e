// The main window's serial link: the port opened at start with its lamp, the ports closed at the
// end, and the serial logs of the link's traffic, rotated or deleted before the port opens.

#include <QFile>
#include <QFileInfo>

#include <chrono>
#include <thread>
#include <utility>

#include "app/PortReport.h"
#include "app/frmMain.h"
#include "app/frmMainDetail.h"
#include "core/modMain.h"
#include "core/modMainSettings.h"
#include "device/modAddLib.h"
#include "device/uclLmif.h"
#include "download/DownloadControl.h"
#include "download/DownloadPage.h"
#include "platform/FileWait.h"
#include "platform/RenameNoReplace.h"
#include "platform/RunningSequence.h"
#include "platform/SafeName.h"
#include "platform/SerialCommPort.h"
#include "platform/Trace.h"
#include "platform/widgets/Shape.h"
#include "platform/widgets/VbColor.h"

using frmMainDetail::showLamp;
using platform::vbRgb;

namespace {

constexpr int kSerialLogsKept = 9;
constexpr int kPortLookMs = 1000;         // a bridge plugged in is found within a second or two
constexpr int kPortFoundText = 5884;      // the port looked for is there and open
constexpr int kDeleteWaitMs = 3000;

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

// Moves one log to the name of the next; whatever holds that name (a link too, dangling or not) is
// deleted first, and the log is never copied through it.
bool moveLog(const QString& from, const QString& to) {
    const QFileInfo target(to);
    const bool held = target.exists() || target.isSymLink();
    const bool targetGone = !held || (QFile::remove(to) && waitGoneNoYield(to));
    if (targetGone && platform::renameNoReplace(from, to) == 0) return true;
    qCWarning(lcCaught) << "start-up: moving a serial log failed:" << from << "to" << to;
    return false;
}

}  // namespace

// ---- port -----------------------------------------------------------------------------------

bool frmMain::OpenCommPort() {
    const bool serial = setUpPort();
    showPortState();
    return serial;
}

bool frmMain::setUpPort() {
    const QString id = QString::fromLatin1(modAddLib::kBridgeHardwareId);
    m_portsTried = modAddLib::ListPorts(id);
    modAddLib::FindIrCommPort(id);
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
    return serial;
}

// A port that could not be found or opened leaves the "Serial Port" lamp grey and says why, and
// that it is looked for, or tried, again.
void frmMain::showPortState() {
    const bool open = m_device->PortOpen();
    showLamp(m_download->shpStatus[0], m_device->PortPresent() ? LampGreen : LampGrey);
    m_portLook.setInterval(kPortLookMs);
    if (!m_portLook.isActive()) m_portLook.start();
    if (open) {
        m_portLookedFor = false;
        return;
    }
    QStringList lines;
    if (auto* serial = dynamic_cast<platform::SerialCommPort*>(&m_device->serialPort())) {
        const QString tried = serial->devicePath();
        lines = PortReport::Lines(tried, !tried.isEmpty() && QFileInfo::exists(tried), serial->lock(),
                                  serial->openErrorText());
    } else {
        lines = PortReport::Lines(QString(), false);
    }
    for (const QString& line : lines) AddInfo(line, vbRgb(255, 0, 0));
    m_portLookedFor = true;
}

void frmMain::watchPort() {
    if (m_ended || (m_downloadControl && m_downloadControl->Ending())) return;
    // A bridge plugged in (or its device back) while no port is open. Not during a sequence or
    // under an open window: with several bridges the look asks which one.
    if (!m_device->PortOpen() && platform::sequenceMayStartNow()) {
        const QStringList ports = modAddLib::ListPorts(QString::fromLatin1(modAddLib::kBridgeHardwareId));
        if (!ports.isEmpty()) {
            // The same bridges as last time: the one chosen is tried again, without asking again.
            if (ports.size() > 1 && ports == m_portsTried)
                m_device->setPortOpen(true);
            else
                setUpPort();
            if (m_device->PortOpen() && std::exchange(m_portLookedFor, false)) {
                QString path;
                if (auto* serial = dynamic_cast<platform::SerialCommPort*>(&m_device->serialPort()))
                    path = serial->devicePath();
                AddInfo(modMain::LoadResText(kPortFoundText, path), vbRgb(0, 0, 255));
            }
        }
    }
    // The lamp shows whether the port's device is there: grey while a lost one is looked for. A red
    // lamp (an IrDA error) stays, and a running sequence (which closes the port for the instrument's
    // power-off and opens it again) sets its own.
    if (platform::sequenceRunning()) return;
    QColor lamp = m_download->shpStatus[0]->backColor();
    const LampColor& want = m_device->PortPresent() ? LampGreen : LampGrey;
    if (lamp != platform::toQColor(want.Fill) && lamp != platform::toQColor(LampRed.Fill))
        showLamp(m_download->shpStatus[0], want);
}

void frmMain::ClosePorts() {
    m_portLook.stop();
    m_device->serialPort().setOpen(false);
    m_device->irdaPort().setOpen(false);
}

// ---- serial logs ----------------------------------------------------------------------------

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
    QFile log(path);
    if (log.remove())
        platform::waitForFileGone(path);
    else
        qCWarning(lcCaught) << "start-up: deleting the serial log failed:" << path << log.errorString();
}
