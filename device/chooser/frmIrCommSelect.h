#pragma once
// The port chooser: shown modally when several ports of the instrument's bridge are found.
// OK stores the chosen position (1-based) in modAddLib::PortChoice and closes the dialog.

#include <QDialog>
#include <QStringList>

class QComboBox;
class QLabel;
class QPushButton;

class frmIrCommSelect : public QDialog {
    Q_OBJECT
public:
    explicit frmIrCommSelect(QWidget* parent = nullptr);

    // Fills the list with the entries, in order, and selects the first.
    void SetPorts(const QStringList& entries);

    QComboBox* cmbIrComm = nullptr;
    QPushButton* cmdOK = nullptr;
    QLabel* lblSelect = nullptr;

private:
    void cmdOK_Click();
};

// Makes modAddLib::FindIrCommPort show this dialog when several ports match.
void InstallPortChooser();
