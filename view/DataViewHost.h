#pragma once
// What the Data View page's controller needs of the main window: its page frames and layout, the
// log selected on the Data page, the current instrument, the way back to the Data page, the
// progress window, the printer and the alarm-trend window. The main window fills it once; the
// controller keeps no window of its own.

#include <QString>

#include <functional>

#include "platform/SeqNumber.h"

class QWidget;
class clsInstrument;
class DataViewControl;

struct DataViewHost {
    QWidget* window = nullptr;  // the main window

    std::function<QWidget*(int)> fraMenu;  // fraMenu(0) to fraMenu(5)
    std::function<void()> formResize;      // the window layout
    std::function<void()> showDataPage;    // the Data page button, cmdInst(2)
    std::function<clsInstrument&()> currentInstrument;

    // The log selected on the Data page: data kind (0 none) and Log_Head.SeqNo.
    std::function<qint32()> selectedDataType;
    std::function<platform::SeqNumber()> selectedSeqNo;

    // The full path of the last export; in memory only, owned by the main window.
    QString* lastExportPath = nullptr;
    // "-DEBUG" on the command line.
    std::function<bool()> debugSwitch;

    // The progress window of the text export ("Now Writing", no Cancel).
    std::function<void()> showProgress;
    std::function<void()> hideProgress;

    // Stands in for the print form (tests): printType 0 a table, -1 the graph. Empty: the real print
    // form asks for the printer and prints the page's log.
    std::function<void(int printType, DataViewControl& view)> print;

    // Shows the alarm-trend window modally after the hand-over values are set (DrillDown.h);
    // returns when it has closed. Empty until that window exists: the search still runs.
    std::function<void()> showIntermittence;
};
