// The main window's defaults: the values every setting holds before the settings file is read, and
// again after the instrument's power-off, with the controls in their first state.

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "app/StartSwitches.h"
#include "app/frmMain.h"
#include "app/frmMainDetail.h"
#include "core/modMain.h"
#include "core/modMainSettings.h"
#include "download/DownloadPage.h"
#include "navigator/DataPage.h"
#include "platform/widgets/DisplayFontConvert.h"
#include "platform/widgets/RichLog.h"
#include "platform/widgets/VbColor.h"
#include "settings/LastCalibrationPage.h"
#include "settings/SetPage.h"

using frmMainDetail::showLamp;
using frmMainDetail::step;
using platform::vbRgb;

// Runs as a chain of separate steps, so one that fails does not stop those after it. Some values
// are overwritten on each call, while others are filled in only when empty, zero or out of range.
// A repeated call therefore resets the first kind and keeps usable values of the second, such as
// the password and calibration waits.
void frmMain::LoadDefaults() {
    step("defaults: setting the data location", [] { modMain::DataLocation = modMain::ProgramFolder; });
    // The colours and the size are always reset, but a face already chosen is kept.
    // SaveDisplaySettings later refreshes only the first four colours from the buttons, not the
    // fifth.
    step("defaults: setting the graph colours and font", [] {
        modMain::GraphColor = {65280, 16711680, 33023, 255, 16711935};
        modMain::DisplayFont.Size = 9;
        // A font always has a face; the windows were designed with this one.
        if (modMain::DisplayFont.Name.isEmpty())
            modMain::DisplayFont.Name = QString::fromLatin1(DisplayFontConvert::kDesignFace);
    });
    step("defaults: showing the font and colour buttons", [this] { showOptionDisplay(); });
    // Form_QueryUnload stops this timer after a Yes, and EndOnSignal stops it before an idle
    // unload.
    step("defaults: starting the timer", [this] {
        tmrInter.setInterval(100);
        tmrInter.start();
    });
    // The colours are assigned first because showLamp reads them at once. Lamps 2 and 3 are
    // painted grey too, although a later step hides them.
    step("defaults: setting the lamps", [this] {
        LampGreen = {vbRgb(0, 255, 0), vbRgb(0, 192, 0)};
        LampGrey = {vbRgb(160, 160, 160), vbRgb(128, 128, 128)};
        LampRed = {vbRgb(254, 0, 0), vbRgb(192, 0, 0)};
        showLamp(m_download->shpStatus[0], LampGreen);
        for (int i = 1; i <= 3; ++i) showLamp(m_download->shpStatus[size_t(i)], LampGrey);
    });
    step("defaults: clearing the information log", [this] { m_download->rtbLog->clearLog(); });
    step("defaults: setting the controls' first state", [this] {
        m_set->cmdOption[0]->setEnabled(false);
        m_download->shpStatus[2]->hide();
        m_download->shpStatus[3]->hide();
        m_download->lblStatus[8]->hide();
        m_download->lblStatus[9]->hide();
    });
    // The Data page and Data View hosts hold pointers to the flag and the path, so both see the
    // reset without being told.
    step("defaults: resetting the log tree, export path and history choice", [this] {
        LogTreeDirty = true;
        LastExportPath.clear();
        m_lastCal->optHistory[0]->setChecked(true);
    });
    step("defaults: setting the date format",
         [] { modMain::DateTimeFormat = QString::fromLatin1(modMain::kDateTimeFormat); });
    // Zero counts as not set: ranges 0, 20, 0, 50 become 50, 20, 25, 50.
    step("defaults: setting the calibration ranges", [] {
        const float ranges[4] = {50, 12, 25, 50};
        for (int i = 0; i < 4; ++i)
            if (modMain::CalibRange[size_t(i)] == 0) modMain::CalibRange[size_t(i)] = ranges[i];
    });
    step("defaults: setting the instrument's gas defaults", [] { modMain::ApplyInstrumentGasDefaults(); });
    // Only an empty password is replaced, so one already set survives a repeated call.
    step("defaults: setting the default password", [] {
        if (modMain::Password.isEmpty()) modMain::SetPassword(modMain::DefaultPassword());
    });
    // A width outside 1 to 100 becomes 1 rather than the nearest limit: 150 gives 1, while 100
    // stays.
    step("defaults: setting the print widths", [] {
        for (float& w : modMain::PrtWidth)
            if (w < 1 || w > 100) w = 1;
    });
    // Each wait is judged alone: 0, 30, 0 become 45, 30, 45. A wait of zero cannot be kept through
    // this step.
    step("defaults: setting the calibration waits", [] {
        if (modMain::CalSpanOffWait == 0) modMain::CalSpanOffWait = 45;
        if (modMain::CalSpanOnWait == 0) modMain::CalSpanOnWait = 90;
        if (modMain::CalUnitOnWait == 0) modMain::CalUnitOnWait = 45;
    });
    step("defaults: setting the view and read modes", [] {
        modMain::CompletelyView = true;
        modMain::CompletelyRead = false;
    });
    // Each control is shown or hidden according to its switch, so a repeated call also undoes an
    // earlier change of visibility.
    step("defaults: showing the debug and model controls", [this] {
        m_download->cmdInportDat->setVisible(StartSwitches::DebugSwitch);
        m_data->chkRawData->setVisible(StartSwitches::DebugSwitch);
        m_download->chkAutoLoad[2]->setVisible(StartSwitches::ModelSwitch);
    });
}
