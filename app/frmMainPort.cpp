// The main window's serial link: the port opened at start with its lamp, the ports closed at the
// end, and the serial logs of the link's traffic, rotated or deleted before the port opens.

#include <QFile>
#include <QFileInfo>

#include <chrono>
#include <thread>

#include "app/PortReport.h"
#include "app/frmMain.h"
#include "app/frmMainDetail.h"
#include "core/modMain.h"
#include "core/modMainSettings.h"
#include "device/modAddLib.h"
#include "device/uclLmif.h"
#include "download/DownloadPage.h"
#include "platform/FileWait.h"
#include "platform/SafeName.h"
#include "platform/SerialCommPort.h"
#include "platform/Trace.h"
#include "platform/widgets/VbColor.h"

using frmMainDetail::showLamp;
using platform::vbRgb;

namespace {

constexpr int kSerialLogsKept = 9;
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

// Moves one log to the name of the next; an existing target is deleted first.
bool moveLog(const QString& from, const QString& to) {
    const bool targetGone = !QFileInfo::exists(to) || (QFile::remove(to) && waitGoneNoYield(to));
    if (targetGone && QFile::rename(from, to)) return true;
    qCWarning(lcCaught) << "start-up: moving a serial log failed:" << from << "to" << to;
    return false;
}

}  // namespace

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

void frmMain::ClosePorts() {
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
