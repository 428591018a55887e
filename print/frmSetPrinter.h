#pragma once
// The printer chooser: a small fixed tool window with the list of printers (the PDF file target
// last), "OK" and "Cancel". Shown modally for each print; its answer, SelNo, outlives the window.

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;

class frmSetPrinter : public QDialog {
    Q_OBJECT
public:
    explicit frmSetPrinter(QWidget* parent = nullptr);

    // The list position of the chosen printer, -1 for no choice; 0 before the chooser was ever
    // answered. Kept from one use of the chooser to the next.
    static qint16 SelNo();
    static void setSelNo(qint16 position);
    // The chosen entry as the list showed it, and whether it was the PDF file target (the list's
    // last entry): a printer may come or go while the chooser is open, so a position alone may name
    // another printer by the time OK is pressed.
    static QString SelName();
    static bool SelPdf();

    QComboBox* cmbList;
    QLabel* lblTitle;
    QPushButton* cmdOk;
    QPushButton* cmdCan;

    void cmdOk_Click();
    void cmdCan_Click();

protected:
    // The close box answers as "Cancel" does: nothing is printed.
    void reject() override;
    // Opens centred on its owner, as the program's other windows do.
    void showEvent(QShowEvent* event) override;

private:
    void Form_Load();
};
