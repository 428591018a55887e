#pragma once
// The Download page of the main window (frame fraMenu(0)): connection lamps, the information log,
// the instrument's identity, the automatic-mode boxes and the download commands.

#include <QGroupBox>

#include <array>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace platform {
class RichLog;
class Shape;
}  // namespace platform

class DownloadPage : public QGroupBox {
    Q_OBJECT
public:
    explicit DownloadPage(QWidget* parent = nullptr);

    // Fills the status labels of the page from the current instrument.
    void ShowDownloadStatus();

    // Controls, named as the window names them.
    std::array<QGroupBox*, 4> fraDown{};  // 0 Status, 1 Automatic Mode, 2 Download Commands, 3 Instrument
    std::array<platform::Shape*, 4> shpStatus{};
    // 0, 1, 8, 9 lamp captions; 2..4 identity captions, 5..7 identity values; 11 file-name suffix.
    std::array<QLabel*, 12> lblStatus{};
    QLabel* lblTitle0 = nullptr;  // lblTitle(0), over the information log
    platform::RichLog* rtbLog = nullptr;
    QFrame* fraDown3Ceneter = nullptr;
    QFrame* picOptionToTolvo = nullptr;
    QLineEdit* txtSuffix = nullptr;
    std::array<QCheckBox*, 3> chkAutoLoad{};
    std::array<QPushButton*, 6> cmdDown{};
    QPushButton* cmdInportDat = nullptr;
};
