/*
 * Creates the page's controls under fixed object names; LastCalibrationControl connects them and
 * fills the grid.
 */
#include "settings/LastCalibrationPage.h"

#include <QHeaderView>
#include <QMenu>

#include "platform/widgets/Controls.h"
#include "platform/widgets/FlexGrid.h"

using platform::arrayName;

LastCalibrationPage::LastCalibrationPage(QWidget* parent) : QGroupBox(parent) {
    setObjectName(arrayName("fraMenu", 4));

    // The options stand 2400 apart and are 2280 wide, so their left edges are 60, 2460 and 4860.
    for (int i = 0; i < 3; ++i)
        optHistory[size_t(i)] =
            platform::addOption(this, arrayName("optHistory", i), {60.0 + 2400 * i, 240, 2280, 252});
    vfgHistory =
        platform::addControl<platform::FlexGrid>(this, QStringLiteral("vfgHistory"), {60, 552, 9000, 6000});
    // The last visible column reaches the grid's right edge.
    vfgHistory->horizontalHeader()->setStretchLastSection(true);
    cmdLastCal = platform::addButton(this, QStringLiteral("cmdLastCal"), {7800, 240, 1260, 252});

    // The page is the menu's parent and deletes it; the menu owns the action.
    mnuHistDels = new QMenu(this);
    mnuHistDels->setObjectName(QStringLiteral("mnuHistDels"));
    mnuHistDel = mnuHistDels->addAction(QStringLiteral("Delete"));
    mnuHistDel->setObjectName(QStringLiteral("mnuHistDel"));
}
