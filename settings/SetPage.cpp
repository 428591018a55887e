#include "settings/SetPage.h"

#include <QLabel>

#include "platform/widgets/Controls.h"
#include "platform/widgets/FlexGrid.h"

using platform::arrayName;

SetPage::SetPage(QWidget* parent) : QGroupBox(parent) {
    setObjectName(arrayName("fraMenu", 5));

    fraOption[0] = platform::addFrame(this, arrayName("fraOption", 0), {120, 240, 2900, 4000});
    fraOptionCenter0 =
        platform::addInnerFrame(fraOption[0], QStringLiteral("fraOptionCenter0"), {422, 432, 2055, 3135});
    const double buttonTop[7] = {0, 880, 1760, 2640, 2640, 2640, 2640};
    for (int i = 0; i < 7; ++i)
        cmdOptionDisp[size_t(i)] = platform::addButton(fraOptionCenter0, arrayName("cmdOptionDisp", i),
                                                       {0, buttonTop[i], 2055, 495});
    // The graph-colour buttons show their colour; the font button its font.
    for (int i = 1; i <= 4; ++i) cmdOptionDisp[size_t(i)]->setAutoFillBackground(true);
    cmdOptionDisp[3]->hide();
    cmdOptionDisp[4]->hide();
    cmdOptionDisp[6]->setText(QStringLiteral("FRAM DUMP"));
    cmdOptionDisp[6]->hide();
    cmdOptionDisp[5]->raise();

    fraOption[1] = platform::addFrame(this, arrayName("fraOption", 1), {3140, 240, 6200, 3500});
    fraOptionCenter1 =
        platform::addInnerFrame(fraOption[1], QStringLiteral("fraOptionCenter1"), {152, 452, 5895, 2595});
    const double rowTop[9] = {0, 360, 720, 1920, 2280, 1920, 2280, 1080, 1500};
    for (int i : {0, 1, 2, 3, 4, 7, 8})
        lblOption[size_t(i)] =
            platform::addLabel(fraOptionCenter1, arrayName("lblOption", i), {0, rowTop[i], 2220, 300});
    for (int i : {5, 6})
        lblOption[size_t(i)] = platform::addValueLabel(fraOptionCenter1, arrayName("lblOption", i),
                                                       {2280, rowTop[i], 2535, 300});
    const int limits[3] = {20, 16, 16};
    for (int i = 0; i < 3; ++i)
        txtOption[size_t(i)] = platform::addTextBox(fraOptionCenter1, arrayName("txtOption", i),
                                                    {2280, 360.0 * i, 2535, 300}, limits[i]);
    cmbStation = platform::addList(fraOptionCenter1, QStringLiteral("cmbStation"), {2280, 360, 2535, 300});
    cmbStation->raise();
    // The list covers the station ID's own box: the keyboard goes to the list, never into a box the
    // person cannot see.
    txtOption[1]->setFocusPolicy(Qt::NoFocus);
    cmbInterval = platform::addList(fraOptionCenter1, QStringLiteral("cmbInterval"), {2280, 1080, 1455, 300},
                                    {"10", "20", "30", "60", "180", "300", "600"});
    cmbIntermittence = platform::addList(fraOptionCenter1, QStringLiteral("cmbIntermittence"),
                                         {2280, 1500, 1455, 300}, {"30", "60", "120", "180", "240", "300"});
    lblOption[8]->hide();
    // "Interval Trend Time (Sec)" runs longer than its column in Japanese: it wraps onto a
    // second line, over the row below it, which stays hidden.
    lblOption[7]->setWordWrap(true);
    lblOption[7]->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    platform::setTwipsGeometry(lblOption[7], 0, rowTop[7], 2220, 600);
    cmbIntermittence->hide();
    // In the hidden row's place, to the inner frame's right edge.
    lblNoInstrument =
        platform::addLabel(fraOptionCenter1, QStringLiteral("lblNoInstrument"), {2280, 1500, 3615, 405});
    lblNoInstrument->setWordWrap(true);
    lblNoInstrument->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblNoInstrument->hide();

    for (int i = 0; i < 4; ++i)
        cmdOption[size_t(i)] =
            platform::addButton(this, arrayName("cmdOption", i), {3140.0 + 1560 * i, 3860, 1440, 372});
    cmdOption[2]->hide();
    cmdOption[3]->hide();

    fraOption[2] = platform::addFrame(this, arrayName("fraOption", 2), {3140, 240, 6200, 3500});
    vfgCal = platform::addControl<platform::FlexGrid>(fraOption[2], QStringLiteral("vfgCal"),
                                                      {120, 300, 4400, 3000});
    for (int i = 0; i < 3; ++i)
        cmdCal[size_t(i)] =
            platform::addButton(fraOption[2], arrayName("cmdCal", i), {4640, 300.0 + 600 * i, 1400, 495});
    fraOption[2]->hide();

    vfgOption =
        platform::addControl<platform::FlexGrid>(this, QStringLiteral("vfgOption"), {120, 4360, 9200, 2400});
    // Tab leaves the grid for the next control, as it leaves every box of the page.
    vfgOption->setTabKeyNavigation(false);

    // The keyboard's order is the page's, top to bottom: the station list in its row.
    QWidget::setTabOrder(txtOption[0], cmbStation);
    QWidget::setTabOrder(cmbStation, txtOption[2]);
    QWidget::setTabOrder(txtOption[2], cmbInterval);
}
