#pragma once
// Fills the Set and Last Calibration pages' views of the main window from frmMain. Header-only:
// it is compiled by the main window, which holds both page controllers.

#include "app/frmMain.h"
#include "download/DownloadControl.h"
#include "graph/uclVokGraph.h"
#include "settings/LastCalibrationControl.h"
#include "settings/SetHost.h"
#include "view/DataViewPage.h"

inline SetHost MakeSetHost(frmMain& w) {
    SetHost h;
    h.window = &w;
    h.device = &w.uclLM7726();
    h.page = w.setPage();
    h.upload = [&w]() -> frmUpload& { return w.downloadControl()->Upload(); };
    h.currentInstrument = [&w]() -> clsInstrument& { return w.CurrentInstrument(); };
    h.addInfo = [&w](const QString& text, long colour) { w.AddInfo(text, colour); };
    h.optionEditBusy = &w.OptionEditBusy;
    h.tickCount = &w.TickCount;
    h.serialNoAsRead = [&w] { return w.downloadControl()->SerialNoAsRead(); };
    h.forgetInstrumentShown = [&w] { w.downloadControl()->ForgetInstrumentShown(); };
    h.instrumentWritten = [&w] { w.downloadControl()->InstrumentWritten(); };
    h.setGraphColor = [&w](int series, long colour) {
        w.dataViewPage()->vokGraph->setValueColor(series, colour);
    };
    return h;
}

inline LastCalibrationHost MakeLastCalibrationHost(frmMain& w) {
    LastCalibrationHost h;
    h.window = &w;
    h.page = w.lastCalibrationPage();
    h.firstActivate = &w.FirstActivate;
    h.historyEditBusy = &w.HistoryEditBusy;
    h.layout = [&w] { w.Form_Resize(); };
    return h;
}
