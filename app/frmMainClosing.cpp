// The main window's end: the "End ?" question, the unload that saves the settings and gives up the
// lock, and the end on a termination signal from the system.

#include <QCloseEvent>
#include <QPushButton>

#include "app/ProgramEnd.h"
#include "app/frmMain.h"
#include "core/modMain.h"
#include "core/modMainSettings.h"
#include "device/uclLmif.h"
#include "download/DownloadControl.h"
#include "platform/Trace.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/DisplayFontConvert.h"
#include "platform/widgets/VbColor.h"
#include "settings/SetPage.h"

namespace {

long buttonBackColor(const QPushButton* button) {
    return platform::fromQColor(button->palette().color(QPalette::Button));
}

}  // namespace

bool frmMain::Form_QueryUnload() {
    const bool refused = !cmdInst[5]->isEnabled();  // "Power Off" is running
    // An instrument switched on while the question is open waits for the answer: a Yes ends the
    // program without a further automatic download.
    DownloadControl::ConnectHold hold(*m_downloadControl);
    const int answer = platform::dialogs().msgBox(
        modMain::LoadResText(5373), int(platform::vbYesNo) | platform::vbQuestion, QStringLiteral("ZD-4410"));
    if (answer != platform::vbYes) return false;
    tmrInter.stop();
    if (refused) return false;
    // Before the hold ends, so that the connect it held is dropped.
    m_downloadControl->EndWhenIdle();
    return true;
}

void frmMain::Form_Unload() {
    if (m_unloaded) return;
    m_unloaded = true;
    m_device->setTimerEnabled(false);
    ClosePorts();
    try {
        SaveDisplaySettings();
    } catch (const modMain::SettingsSaveError& e) {
        // The window is going: the run's serial log keeps the failed save.
        m_device->AddLog(e.Told());
    } catch (const std::exception&) {
        platform::traceCaught(QStringLiteral("closing: writing the settings"));
    }
    giveUpLocation();
}

// The location is no longer this program's: its lock file goes, unless it is another's by now.
void frmMain::giveUpLocation() {
    platform::letGoOfLocation(&m_lock);
    m_lock.removeAndRelease();
}

void frmMain::closeEvent(QCloseEvent* event) {
    if (m_unloaded || !m_loaded) {
        event->accept();
        return;
    }
    // Asked once: the close that follows a sequence under way at the answer is the end promised.
    if (!m_downloadControl->Ending() && !Form_QueryUnload()) {
        event->ignore();
        return;
    }
    if (m_downloadControl->SequenceRunning()) {
        event->ignore();  // the download control closes the window again once the sequence is over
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

void frmMain::EndOnSignal(int signalNumber) {
    // Idle: the ordinary end without the question (settings saved, lock file deleted). A running
    // sequence holds the instrument and the image: the immediate end, the port closed.
    if (m_loaded && !m_ended && !m_downloadControl->SequenceRunning()) {
        tmrInter.stop();
        Form_Unload();
    }
    EndAtOnce(128 + signalNumber);
}

void frmMain::EndAtOnce(int exitCode) {
    giveUpLocation();
    ProgramEnd::End(exitCode);
}
