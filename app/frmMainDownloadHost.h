#pragma once
// Fills the download control's view of the main window from frmMain. Header-only: it is compiled
// by the main window, which holds the download control. The display-settings step (the Set page's
// font and colour buttons, the display font on every control) uses routines of the main window's
// own; the main window sets it.

#include <QPushButton>

#include "app/ProgramEnd.h"
#include "app/frmMain.h"
#include "download/DownloadHost.h"
#include "settings/SetPage.h"

inline DownloadHost MakeDownloadHost(frmMain& w) {
    DownloadHost h;
    h.window = &w;
    h.device = &w.uclLM7726();
    h.download = w.downloadPage();
    h.instrumentInfo = w.instrumentInfoPage();
    h.setButton = w.cmdInst[4];
    h.exitButton = w.cmdInst[5];
    h.updateButton = w.setPage()->cmdOption[0];
    h.dateTimeButton = w.setPage()->cmdOption[1];
    h.fraMenu = [&w](int i) { return w.fraMenu(i); };
    h.currentInstrument = [&w]() -> clsInstrument& { return w.CurrentInstrument(); };
    h.addInfo = [&w](const QString& text, long colour) { w.AddInfo(text, colour); };
    h.showNotice = [&w](const QString& text) { w.ShowNotice(text); };
    h.logTreeDirty = &w.LogTreeDirty;
    h.autoModeClickGuard = &w.AutoModeClickGuard;
    h.firstActivate = &w.FirstActivate;
    h.tickCount = &w.TickCount;
    h.dumpFilePath = &w.DumpFilePath;
    h.saveDisplaySettings = [&w] { w.SaveDisplaySettings(); };
    h.loadDefaults = [&w] { w.LoadDefaults(); };
    h.formActivate = [&w] { w.Form_Activate(); };
    h.openCommPort = [&w] { w.OpenCommPort(); };
    h.showSetPage = [&w] { w.ShowSetPage(); };
    h.endProgram = [&w](int code) { w.EndAtOnce(code); };
    return h;
}
