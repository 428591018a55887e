#pragma once
// The Data page of the main window (frame fraMenu(2)): the tree of stored logs, the list of the
// selected node's logs, the property sheet of the selected log and the grouping boxes. The
// behaviour is DataControl's.

#include <QGroupBox>

#include <array>

class QAction;
class QCheckBox;
class QFrame;
class QMenu;
class QPushButton;

namespace platform {
class FlexGrid;
class KeyedList;
class KeyedTree;
}  // namespace platform

class DataPage : public QGroupBox {
    Q_OBJECT
public:
    explicit DataPage(QWidget* parent = nullptr);

    // Redraws tree, list and property sheet with the page frame hidden meanwhile.
    void RepaintDataPage();

    platform::KeyedTree* tvwLog = nullptr;
    platform::KeyedList* lvwLog = nullptr;  // report view
    platform::FlexGrid* vfgLog = nullptr;
    QGroupBox* fraLog = nullptr;
    QFrame* fraLogCenter = nullptr;
    std::array<QCheckBox*, 3> chkLog{};  // Serial No., Station ID, User ID
    QPushButton* cmdDetail = nullptr;    // View Data
    QPushButton* cmdLogInst = nullptr;   // hidden
    QCheckBox* chkRawData = nullptr;     // shown under the debug switch
    QMenu* mnuDeletes = nullptr;         // pop-up menu of tree and list
    QAction* mnuDelete = nullptr;
};
