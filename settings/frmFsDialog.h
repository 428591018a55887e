#pragma once
// The Detail Settings dialog: the instrument's 128 station names in an editable grid, with export
// to and import from a station list file. It edits a private copy of the instrument and on OK
// copies back only what changed, each field through its setter so that its change flag is set;
// the Set page's Update later writes the flagged settings. A second grid of 21 option settings is
// never shown; OK reads it back into the copy.

#include <QDialog>

#include <memory>

#include "platform/widgets/DialogCanvas.h"

class QLabel;
class QPushButton;
class clsInstrument;

namespace platform {
class FlexGrid;
}

class frmFsDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kStations = 128;

    explicit frmFsDialog(QWidget* parent = nullptr);
    ~frmFsDialog() override;

    // The instrument to edit; written only on OK.
    clsInstrument* Instrument() const { return m_instrument; }
    void setInstrument(clsInstrument* instrument) { m_instrument = instrument; }
    clsInstrument* EditInstrument() const { return m_edit.get(); }

    // Copies settings from source to destination through the setters (flags follow); with
    // changedOnly only the fields flagged in the source.
    static void CopyInstrument(clsInstrument& destination, const clsInstrument& source, bool changedOnly);

    void Form_Activate();
    void FillStationGrid();
    void fitStationColumns();
    void FillDetailGrid();
    void SetDetailRow(int row, const QString& caption, int value, int kind, const QString& list);
    void ReadDetailGrid();
    int GetDetailOption(int row) const;
    bool StationListValid() const;

    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdStationExport_Click();
    void cmdStationImport_Click();
    // The after-edit colour of a name cell: white when valid, red otherwise.
    void vfgStation_AfterEdit(int row, int col);
    void vfgStation_KeyPressEdit(int row, int col, int* key);

    // The name cells' colours.
    static QColor validColor();
    static QColor invalidColor();

    QLabel* Label3_1 = nullptr;
    platform::FlexGrid* vfgStation = nullptr;
    QPushButton* cmdStationExport = nullptr;
    QPushButton* cmdStationImport = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    QLabel* lblSpaceCount = nullptr;
    platform::FlexGrid* vfgDatas = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    void markName(int row);

    clsInstrument* m_instrument = nullptr;
    std::unique_ptr<clsInstrument> m_edit;
    bool m_activated = false;
    // The controls' canvas, which scrolls where the screen cannot hold the whole dialog (the dialog's).
    platform::DialogCanvas* m_canvas = nullptr;
    QString m_lastFile;
};
