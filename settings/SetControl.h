#pragma once
// The behaviour of the Set page: its fill from the current instrument, the edits of the identity
// texts, interval, station and set points (each goes straight into the instrument with its change
// flag), the two clocks, the marks of bad set points, the commands that write the flagged settings
// and the PC clock to the instrument, and the display options (font, graph colours, Detail
// Settings). Everything runs on the user-interface thread.

#include <QObject>
#include <QString>

#include "settings/SetHost.h"

class QColor;

class SetControl : public QObject {
    Q_OBJECT
public:
    static constexpr long kRed = 255;               // RGB(255, 0, 0)
    static constexpr long kGreen = 0 + 256L * 192;  // RGB(0, 192, 0)
    static constexpr int kSerialWidth = 20;
    static constexpr int kIdWidth = 16;

    // Wires itself to the page's controls.
    explicit SetControl(SetHost host, QObject* parent = nullptr);

    // ---- fill and edits
    void ShowSetPage();
    // True when the page shows an instrument's data (a link and a settings read).
    bool HoldsInstrumentData();
    // A key typed into txtOption(index); *key 0 drops it.
    void txtOption_KeyPress(int index, int* key);
    // Focus left a box: the person's edit, if any, goes into the instrument.
    void txtOption_Validate(int index);
    // The identity boxes are read-only while an instrument sequence runs (on every tick).
    void holdBoxesDuringRuns();
    void cmbInterval_Click();
    void cmbStation_Click();
    void vfgOption_BeforeEdit(int row, int col, bool* cancel);
    void vfgOption_ValidateEdit(int row, int col, QString* text, bool* cancel);
    void vfgOption_AfterEdit(int row, int col);
    // The 100 ms tick: the tick count and the two clocks.
    void tmrInter_Timer();

    // ---- marks of the set-point grid
    void CheckOptionAlarmCells();
    void CheckOptionRangeCells();

    // ---- commands
    void cmdOption_Click(int index);
    // "Update": true when the flagged settings were written.
    bool UpdateInstrument();
    // "Date/Time Set": true when the instrument took the PC clock.
    bool SetInstrumentClock();
    void cmdOptionDisp_Click(int index);

    // The back colour of the grid's not-applicable cells.
    QColor fixedCellColor() const;

private:
    void wire();
    void buildGrid(bool withData);
    void paintNotApplicable(int row, int firstCol, int lastCol);
    void setMark(int row, int col, bool red);
    bool checkTextsForInstrument();
    // Ends an edit open in the set-point grid as Enter does; false when its entry is refused.
    bool editEnded();
    // Shows the progress window and logs the start of a write to the instrument.
    frmUpload& openWriteProgress();
    // The serial number of the instrument the page shows.
    QString serialNoShown(const clsInstrument& ins) const;
    // Another instrument than the page's is connected: told, nothing written, and the pages show
    // none until it is read.
    void anotherInstrument(const QString& connectedSerialNo);
    // The link changed while the write's question was open: told, and false (nothing written).
    bool linkChangedWhileAsked();
    void chooseFont();
    void chooseGraphColor(int index);
    void openDetailSettings();
    bool& busy() { return *m_host.optionEditBusy; }

    SetHost m_host;
    bool m_ownBusy = false;
};
