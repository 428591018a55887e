/*
 * Builds the instrument page's identity labels and its two grids, and leaves them in members for
 * DownloadControl::ShowInstrumentInfo to fill. The grids get only a place and a size here; their
 * rows, columns and headings are set on each fill.
 */
#include "download/InstrumentInfoPage.h"

#include "platform/widgets/Controls.h"
#include "platform/widgets/FlexGrid.h"

using platform::arrayName;

InstrumentInfoPage::InstrumentInfoPage(QWidget* parent) : QGroupBox(parent) {
    setObjectName(arrayName("fraMenu", 1));

    fraInst = platform::addFrame(this, QStringLiteral("fraInst"), {120, 240, 2700, 3400});
    fraInstCeneter =
        platform::addInnerFrame(fraInst, QStringLiteral("fraInstCeneter"), {142, 192, 2415, 3015});
    // Each caption has its value 300 below it: for i = 1, lblInst[1] is at 720 and lblInst[4] at
    // 1020.
    for (int i = 0; i < 3; ++i) {
        lblInst[size_t(i)] =
            platform::addLabel(fraInstCeneter, arrayName("lblInst", i), {0, 720.0 * i, 2415, 255});
        lblInst[size_t(3 + i)] = platform::addValueLabel(fraInstCeneter, arrayName("lblInst", 3 + i),
                                                         {0, 720.0 * i + 300, 2415, 300});
    }
    // The fourth row is split into two pairs: 1150 wide, a gap of 115, then 1150 again, which
    // makes up the full 2415.
    lblInst[6] = platform::addLabel(fraInstCeneter, arrayName("lblInst", 6), {0, 2160, 1150, 255});
    lblInst[7] = platform::addValueLabel(fraInstCeneter, arrayName("lblInst", 7), {0, 2460, 1150, 300});
    lblInst[8] = platform::addLabel(fraInstCeneter, arrayName("lblInst", 8), {1265, 2160, 1150, 255});
    lblInst[9] = platform::addValueLabel(fraInstCeneter, arrayName("lblInst", 9), {1265, 2460, 1150, 300});
    for (int i = 6; i <= 9; ++i) lblInst[size_t(i)]->hide();

    vfgInst =
        platform::addControl<platform::FlexGrid>(this, QStringLiteral("vfgInst"), {2940, 360, 6000, 3280});
    vfgInstSensor = platform::addControl<platform::FlexGrid>(this, QStringLiteral("vfgInstSensor"),
                                                             {120, 3760, 8820, 3000});
}

void InstrumentInfoPage::ShowInstrumentInfo(clsInstrument&) {}
