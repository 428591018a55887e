#pragma once
// The Data View page of the main window (frame fraMenu(3)): one stored log as summary and data
// tables and as a trend graph, with print and export.

#include <QGroupBox>

#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace platform {
class FlexGrid;
}
namespace graph {
class uclVokGraph;
}

class DataViewPage : public QGroupBox {
    Q_OBJECT
public:
    explicit DataViewPage(QWidget* parent = nullptr);
    ~DataViewPage() override;

    std::array<QRadioButton*, 2> optBrowse{};  // Table, Graph
    QCheckBox* chkEvent = nullptr;             // Event Only
    QCheckBox* chkOutline = nullptr;           // Condensed
    platform::FlexGrid* vfgSummary = nullptr;
    platform::FlexGrid* vfgBrowse = nullptr;
    graph::uclVokGraph* vokGraph = nullptr;
    std::array<QCheckBox*, 7> chkBrowse{};    // gases 1 to 5, Event, Cursor
    QLabel* lblTitle1 = nullptr;              // lblTitle(1), Zoom
    QComboBox* cmbBrowse = nullptr;           // zoom list
    std::array<QPushButton*, 5> cmdBrowse{};  // Print, To clipboard, Export, Summary, Return
};
