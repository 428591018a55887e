#pragma once
// The Set page of the main window (frame fraMenu(5)): display font and graph colours, the
// instrument's identity, interval and clocks, and its gas set points.

#include <QGroupBox>

#include <array>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace platform {
class FlexGrid;
}

class SetPage : public QGroupBox {
    Q_OBJECT
public:
    explicit SetPage(QWidget* parent = nullptr);

    std::array<QGroupBox*, 3> fraOption{};  // 0 Font And Color, 1 status, 2 calibration (hidden)
    QFrame* fraOptionCenter0 = nullptr;
    QFrame* fraOptionCenter1 = nullptr;
    // 0 Font, 1..4 graph colours, 5 Detail Settings, 6 hidden.
    std::array<QPushButton*, 7> cmdOptionDisp{};
    // 0..4 row captions, 5 PC clock, 6 instrument clock, 7 interval caption, 8 hidden.
    std::array<QLabel*, 9> lblOption{};
    std::array<QLineEdit*, 3> txtOption{};
    QComboBox* cmbStation = nullptr;  // over txtOption(1)
    QComboBox* cmbInterval = nullptr;
    QComboBox* cmbIntermittence = nullptr;  // hidden
    // Under the interval: shown while the page holds no instrument's settings, so that its empty
    // boxes and dashes are read as no instrument, not as an instrument's values.
    QLabel* lblNoInstrument = nullptr;
    std::array<QPushButton*, 4> cmdOption{};  // Update, Date/Time Set, Calibration, Default Set
    platform::FlexGrid* vfgCal = nullptr;
    std::array<QPushButton*, 3> cmdCal{};
    platform::FlexGrid* vfgOption = nullptr;
};
