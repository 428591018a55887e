#pragma once
// What the Data page's controller needs of the main window: its Data page, the six page buttons,
// the window-level state it shares with the other pages, and two routines. The main window fills it
// once (frmMainDataHost.h).

#include <QString>

#include <array>
#include <functional>

#include "platform/SeqNumber.h"

class QPushButton;
class QWidget;
class DataPage;
class frmUpload;

struct DataHost {
    QWidget* window = nullptr;
    DataPage* page = nullptr;
    std::array<QPushButton*, 6> pageButtons{};  // cmdInst(0) to cmdInst(5)

    // Window-level state, owned by the main window.
    bool* logTreeDirty = nullptr;
    qint32* selectedDataType = nullptr;            // the current log: its kind (0: none)
    platform::SeqNumber* selectedSeqNo = nullptr;  // and its Log_Head.SeqNo
    QString* clickedKey = nullptr;                 // key of the tree node or list item pressed last

    std::function<bool()> modelSwitch;   // the power-events category shows only with it
    std::function<void()> formResize;    // the main window's layout
    std::function<frmUpload&()> upload;  // the progress window, for a long deletion (none: not shown)
};
