/*
 * Lets the user pick one of several ports in a modal dialog. InstallPortChooser registers a
 * callback that builds one entry per port name, fills the dialog and runs it; the choice travels
 * back through modAddLib::PortChoice, not through a return value.
 */
#include "device/chooser/frmIrCommSelect.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "device/modAddLib.h"
#include "platform/PortDiscovery.h"

// CustomizeWindowHint drops the default title bar buttons, so only the title and the close button
// asked for here remain.
frmIrCommSelect::frmIrCommSelect(QWidget* parent)
    : QDialog(parent,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("frmIrCommSelect"));
    setWindowTitle(QStringLiteral("IrCOMM"));
    lblSelect = new QLabel(QStringLiteral("Select IrCOMM"), this);
    lblSelect->setObjectName(QStringLiteral("lblSelect"));
    cmbIrComm = new QComboBox(this);
    cmbIrComm->setObjectName(QStringLiteral("cmbIrComm"));
    cmbIrComm->setEditable(false);
    cmbIrComm->setMinimumContentsLength(24);
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdOK->setAutoDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblSelect);
    layout->addWidget(cmbIrComm);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);  // a fixed-size dialog

    connect(cmdOK, &QPushButton::clicked, this, &frmIrCommSelect::cmdOK_Click);
}

void frmIrCommSelect::SetPorts(const QStringList& entries) {
    cmbIrComm->clear();
    cmbIrComm->addItems(entries);
    if (!entries.isEmpty()) cmbIrComm->setCurrentIndex(0);
}

// The list counts from 0 and PortChoice from 1: the second entry stores 2. An empty list has index
// -1 and stores 0, which FindIrCommPort takes as no choice.
void frmIrCommSelect::cmdOK_Click() {
    modAddLib::PortChoice = qint16(cmbIrComm->currentIndex() + 1);
    accept();
}

void InstallPortChooser() {
    modAddLib::SetPortChooser([](const QStringList& names) {
        // The device path tells the user which port a name stands for.
        QStringList entries;
        // One entry per name in the same order, because the chosen position is later used as an
        // index into the names.
        for (const QString& name : names) {
            const QString path = platform::bridgePortPath(modAddLib::PortNumberFromName(name));
            entries << (path.isEmpty() ? name : name + QStringLiteral("  (") + path + QLatin1Char(')'));
        }
        // exec blocks until the dialog closes, so the callback returns only after the user has
        // finished.
        frmIrCommSelect dialog;
        dialog.SetPorts(entries);
        dialog.exec();
    });
}
