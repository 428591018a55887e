#pragma once
// The Instrument Information page of the main window (frame fraMenu(1)): identity of the
// instrument read last, its latest calibration and its gas set points.

#include <QGroupBox>

#include <array>

class QFrame;
class QLabel;
class clsInstrument;

namespace platform {
class FlexGrid;
}

class InstrumentInfoPage : public QGroupBox {
    Q_OBJECT
public:
    explicit InstrumentInfoPage(QWidget* parent = nullptr);

    // Builds the page for an instrument (empty or read).
    void ShowInstrumentInfo(clsInstrument& instrument);

    QGroupBox* fraInst = nullptr;
    QFrame* fraInstCeneter = nullptr;
    // 0..2 identity captions, 3..5 their values, 6/7 ROM number caption/value, 8/9 SUM caption/value.
    std::array<QLabel*, 10> lblInst{};
    platform::FlexGrid* vfgInst = nullptr;        // latest calibration
    platform::FlexGrid* vfgInstSensor = nullptr;  // gas set points
};
