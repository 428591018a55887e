#pragma once
// The Last Calibration page of the main window (frame fraMenu(4)): the latest calibration of
// every instrument seen, with its due state.

#include <QGroupBox>

#include <array>

class QAction;
class QMenu;
class QPushButton;
class QRadioButton;

namespace platform {
class FlexGrid;
}

class LastCalibrationPage : public QGroupBox {
    Q_OBJECT
public:
    explicit LastCalibrationPage(QWidget* parent = nullptr);

    std::array<QRadioButton*, 3> optHistory{};  // Need Calibration, Calibration Date, Calibration Record
    platform::FlexGrid* vfgHistory = nullptr;
    QPushButton* cmdLastCal = nullptr;  // Print
    QMenu* mnuHistDels = nullptr;       // pop-up menu of the grid
    QAction* mnuHistDel = nullptr;
};
