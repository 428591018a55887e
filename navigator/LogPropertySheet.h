#pragma once
// The property sheet of the Data page: fills the property grid for one tree or list key (a stored
// log's sheet by its kind, or the fixed sheet of the root, grouping and category nodes) and makes a
// picked log the main window's current log.

#include <QString>

#include <functional>

#include "platform/SeqNumber.h"

class QPushButton;

namespace platform {
class FlexGrid;
}

class LogPropertySheet {
public:
    // What the sheet works on, all owned by the main window and its Data page.
    struct Context {
        platform::FlexGrid* vfgLog = nullptr;
        QPushButton* cmdDetail = nullptr;    // "View Data"
        QPushButton* cmdLogInst = nullptr;   // hidden "Instrument", follows "View Data"
        QString databasePath;                // empty: no database open
        QString dataLocation;                // folder holding Data/ with the trend files
        qint32* selectedDataType = nullptr;  // the current log
        platform::SeqNumber* selectedSeqNo = nullptr;
        std::function<void()> formResize;  // the main window's layout (sets the grid's column widths)
    };

    // Fills vfgLog for the key ("<SeqNo> G", "0 #", ...); a log key also sets the current log.
    static void ShowLogProperties(const Context& context, const QString& key);
    // The fixed two-row sheet of a node that is not a log; disables "View Data".
    static void ShowNonLogSheet(const Context& context);
};
