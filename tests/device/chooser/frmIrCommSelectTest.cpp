// The port chooser dialog on the offscreen platform.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "core/modMainSettings.h"
#include "device/chooser/frmIrCommSelect.h"
#include "device/modAddLib.h"

namespace {

// Answers the next modal dialog: picks a position (0 closes it without OK).
void answerNextDialog(int position) {
    // The timer fires once an event loop runs, which is the dialog's own loop while it is open.
    // This must therefore be called before the code that opens the dialog and then blocks in it.
    QTimer::singleShot(0, [position] {
        auto* dialog = qobject_cast<frmIrCommSelect*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        if (position == 0) {
            dialog->reject();
            return;
        }
        // Positions count from 1 and the list from 0, so position 2 selects index 1.
        dialog->cmbIrComm->setCurrentIndex(position - 1);
        dialog->cmdOK->click();
    });
}

TEST(frmIrCommSelect, Layout) {
    frmIrCommSelect dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("IrCOMM"));
    EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("lblSelect"))->text(),
              QStringLiteral("Select IrCOMM"));
    auto* combo = dialog.findChild<QComboBox*>(QStringLiteral("cmbIrComm"));
    ASSERT_NE(combo, nullptr);
    EXPECT_FALSE(combo->isEditable());
    auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("cmdOK"));
    ASSERT_NE(ok, nullptr);
    EXPECT_TRUE(ok->isDefault());
    dialog.SetPorts({QStringLiteral("COM3"), QStringLiteral("COM12")});
    EXPECT_EQ(combo->count(), 2);
    // The first port is selected as soon as the list is filled.
    EXPECT_EQ(combo->currentIndex(), 0);
}

TEST(frmIrCommSelect, ChoosesAmongSeveralPorts) {
    modAddLib::PortChoice = 0;
    // Two ports are listed whatever hardware ID is asked for, so there is a choice to make.
    modAddLib::SetPortLister([](const QString&) {
        return QStringList{QStringLiteral("COM3"), QStringLiteral("COM12")};
    });
    InstallPortChooser();
    answerNextDialog(0);
    modAddLib::FindIrCommPort(QString::fromLatin1(modAddLib::kBridgeHardwareId));
    // Closing the dialog without OK falls back to the first port, COM3.
    EXPECT_EQ(modMain::CommPortNo, 3);
    answerNextDialog(2);
    modAddLib::FindIrCommPort(QString::fromLatin1(modAddLib::kBridgeHardwareId));
    // The port number comes from the name COM12, while PortChoice keeps the position in the list,
    // 2.
    EXPECT_EQ(modMain::CommPortNo, 12);
    EXPECT_EQ(modAddLib::PortChoice, 2);
    answerNextDialog(1);
    modAddLib::FindIrCommPort(QString::fromLatin1(modAddLib::kBridgeHardwareId));
    // The new answer wins over the remembered position 2, which would have given 12.
    EXPECT_EQ(modMain::CommPortNo, 3);
    // The lister and the chooser outlive this test, so both are emptied for the tests that follow.
    modAddLib::SetPortLister({});
    modAddLib::SetPortChooser({});
}

}  // namespace
