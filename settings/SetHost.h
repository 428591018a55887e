#pragma once
// What the Set page's behaviour needs of the main window: its device control, the page, the
// progress window, the current instrument, the information log and two window-level values.
// The main window fills it once (frmMainSettingsHost.h).

#include <QString>

#include <functional>

class QWidget;
class clsInstrument;
class frmUpload;
class uclLmif;
class SetPage;

struct SetHost {
    QWidget* window = nullptr;  // the main window (owner of the modal dialogs)
    uclLmif* device = nullptr;  // uclLM7726
    SetPage* page = nullptr;
    std::function<frmUpload&()> upload;
    std::function<clsInstrument&()> currentInstrument;
    std::function<void(const QString&, long)> addInfo;
    bool* optionEditBusy = nullptr;  // OptionEditBusy
    qint32* tickCount = nullptr;     // TickCount
    // The serial number of the instrument last read (empty before any read), and what makes every
    // page show no instrument until the next read; both may be empty.
    std::function<QString()> serialNoAsRead;
    std::function<void()> forgetInstrumentShown;
    // A write into the instrument read ended: what it took is what the instrument holds; may be empty.
    std::function<void()> instrumentWritten;
    // The Data View graph's line colour of a series (vokGraph.ValueColor); may be empty.
    std::function<void(int, long)> setGraphColor;
};
