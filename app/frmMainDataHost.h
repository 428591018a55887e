#pragma once
// Fills the Data page controller's view of the main window from frmMain. Header-only: it is
// compiled by the main window, which holds the controller.

#include "app/StartSwitches.h"
#include "app/frmMain.h"
#include "device/progress/frmUpload.h"
#include "download/DownloadControl.h"
#include "navigator/DataHost.h"

inline DataHost MakeDataHost(frmMain& w) {
    DataHost h;
    h.window = &w;
    h.page = w.dataPage();
    h.pageButtons = w.cmdInst;
    h.logTreeDirty = &w.LogTreeDirty;
    h.selectedDataType = &w.SelectedDataType;
    h.selectedSeqNo = &w.SelectedSeqNo;
    h.clickedKey = &w.ClickedKey;
    h.modelSwitch = [] { return StartSwitches::ModelSwitch; };
    h.formResize = [&w] { w.Form_Resize(); };
    h.upload = [&w]() -> frmUpload& { return w.downloadControl()->Upload(); };
    return h;
}
