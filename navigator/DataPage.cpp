/*
 * Creates the page's controls once, in the constructor, at fixed places, and keeps pointers to
 * them for outside code to fill and wire up. The repaint routine works on those same controls and
 * leaves the page's own shown or hidden state as it found it.
 */
#include "navigator/DataPage.h"

#include <QMenu>

#include "platform/widgets/Controls.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/widgets/KeyedList.h"
#include "platform/widgets/KeyedTree.h"

using platform::arrayName;

DataPage::DataPage(QWidget* parent) : QGroupBox(parent) {
    setObjectName(arrayName("fraMenu", 2));

    tvwLog =
        platform::addControl<platform::KeyedTree>(this, QStringLiteral("tvwLog"), {120, 240, 3400, 5000});

    fraLog = platform::addFrame(this, QStringLiteral("fraLog"), {120, 5240, 3400, 1400});
    fraLogCenter = platform::addInnerFrame(fraLog, QStringLiteral("fraLogCenter"), {372, 212, 2655, 975});
    // The boxes start at 0, 360 and 720; the last ends at 720 + 252 = 972, just inside the inner
    // frame's height of 975.
    for (int i = 0; i < 3; ++i)
        chkLog[size_t(i)] =
            platform::addCheck(fraLogCenter, arrayName("chkLog", i), {0, 360.0 * i, 2655, 252});

    lvwLog =
        platform::addControl<platform::KeyedList>(this, QStringLiteral("lvwLog"), {3640, 240, 5200, 2800});

    vfgLog =
        platform::addControl<platform::FlexGrid>(this, QStringLiteral("vfgLog"), {3640, 3160, 5200, 2800});

    cmdDetail = platform::addButton(this, QStringLiteral("cmdDetail"), {4900, 6200, 2500, 400});
    cmdLogInst = platform::addButton(this, QStringLiteral("cmdLogInst"), {7500, 6200, 1200, 400});
    cmdLogInst->hide();
    // Takes the same top-left corner as cmdLogInst, so showing both would make them overlap; both
    // start hidden.
    chkRawData = platform::addCheck(this, QStringLiteral("chkRawData"), {7500, 6200, 1215, 465},
                                    QStringLiteral("Export Raw Data"));
    chkRawData->hide();

    mnuDeletes = new QMenu(this);
    mnuDeletes->setObjectName(QStringLiteral("mnuDeletes"));
    mnuDelete = mnuDeletes->addAction(QStringLiteral("Delete"));
    mnuDelete->setObjectName(QStringLiteral("mnuDelete"));
}

void DataPage::RepaintDataPage() {
    // isHidden() reads the page's own flag, whereas isVisible() would also be false under a hidden
    // parent and leave the page hidden afterwards.
    const bool shown = !isHidden();
    setVisible(false);
    tvwLog->viewport()->update();
    lvwLog->viewport()->update();
    vfgLog->viewport()->update();
    setVisible(shown);
}
