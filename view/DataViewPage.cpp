/*
 * Builds the controls of the Data View page as children of its group box and leaves them in public
 * members for a controller to fill; no signal is connected here. The summary, the data table and
 * the graph start at the same corner, so hiding decides which of them is seen. The positions are
 * starting values until the window layout moves the controls.
 */
#include "view/DataViewPage.h"

#include "graph/uclVokGraph.h"
#include "platform/widgets/Controls.h"
#include "platform/widgets/FlexGrid.h"

using platform::arrayName;

DataViewPage::DataViewPage(QWidget* parent) : QGroupBox(parent) {
    setObjectName(arrayName("fraMenu", 3));

    optBrowse[0] = platform::addOption(this, arrayName("optBrowse", 0), {120, 240, 855, 252});
    optBrowse[1] = platform::addOption(this, arrayName("optBrowse", 1), {1095, 240, 855, 252});
    // Matches the start state below, where the data table is visible and the graph hidden.
    optBrowse[0]->setChecked(true);
    chkEvent = platform::addCheck(this, QStringLiteral("chkEvent"), {2070, 240, 1215, 252});
    chkOutline = platform::addCheck(this, QStringLiteral("chkOutline"), {3405, 240, 1455, 252});

    vfgSummary =
        platform::addControl<platform::FlexGrid>(this, QStringLiteral("vfgSummary"), {120, 612, 8700, 1800});
    vfgSummary->hide();
    vfgBrowse =
        platform::addControl<platform::FlexGrid>(this, QStringLiteral("vfgBrowse"), {120, 612, 8700, 5000});
    vokGraph =
        platform::addControl<graph::uclVokGraph>(this, QStringLiteral("vokGraph"), {120, 612, 8700, 4320});
    vokGraph->hide();

    // The boxes share one place here and lie on top of each other until they are laid out.
    for (int i = 0; i < 7; ++i)
        chkBrowse[size_t(i)] = platform::addCheck(this, arrayName("chkBrowse", i), {120, 5100, 2000, 252});
    lblTitle1 = platform::addLabel(this, arrayName("lblTitle", 1), {120, 5352, 600, 252});
    cmbBrowse = platform::addList(this, QStringLiteral("cmbBrowse"), {960, 5352, 1455, 300});

    for (int i = 0; i < 5; ++i)
        // As wide as the layout makes them in the smallest window, so captions fitted before the
        // page is first laid out fit that width.
        cmdBrowse[size_t(i)] =
            platform::addButton(this, arrayName("cmdBrowse", i), {5000.0 + 1220 * i, 240, 1200, 252});
    cmdBrowse[1]->hide();  // the clipboard is not offered
}

DataViewPage::~DataViewPage() = default;
