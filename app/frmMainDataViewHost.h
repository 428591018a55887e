#pragma once
// Fills the Data View controller's view of the main window from frmMain. Header-only: it is
// compiled by the main window, which holds the controller.

#include "app/StartSwitches.h"
#include "app/frmMain.h"
#include "download/DownloadControl.h"
#include "device/progress/frmUpload.h"
#include "drilldown/frmIntermittence.h"
#include "view/DataViewHost.h"

inline DataViewHost MakeDataViewHost(frmMain& w) {
    DataViewHost h;
    h.window = &w;
    h.fraMenu = [&w](int i) { return w.fraMenu(i); };
    h.formResize = [&w] { w.Form_Resize(); };
    h.showDataPage = [&w] { w.cmdInst_Click(2); };
    h.currentInstrument = [&w]() -> clsInstrument& { return w.CurrentInstrument(); };
    h.selectedDataType = [&w] { return qint32(w.SelectedDataType); };
    h.selectedSeqNo = [&w] { return w.SelectedSeqNo; };
    h.lastExportPath = &w.LastExportPath;
    h.debugSwitch = [] { return StartSwitches::DebugSwitch; };
    h.showProgress = [&w] { w.downloadControl()->Upload().Show(); };
    h.hideProgress = [&w] { w.downloadControl()->Upload().Unload(); };
    h.showIntermittence = [&w] { frmIntermittence::ShowModal(&w, *w.dataViewPage()); };
    return h;
}
