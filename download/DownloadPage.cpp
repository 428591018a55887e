/*
 * Builds the download page's widgets once, in the constructor, and leaves pointers to them in
 * public members for other code to fill. DownloadControl::ShowDownloadStatus writes through those
 * pointers, so the page must be constructed before it is called. A frame is created before the
 * controls inside it, because each add call takes its parent, and child positions are relative to
 * that parent.
 */
#include "download/DownloadPage.h"

#include "platform/widgets/Controls.h"
#include "platform/widgets/RichLog.h"
#include "platform/widgets/Shape.h"

using platform::arrayName;
using platform::TwipsRect;

DownloadPage::DownloadPage(QWidget* parent) : QGroupBox(parent) {
    setObjectName(arrayName("fraMenu", 0));

    fraDown[0] = platform::addFrame(this, arrayName("fraDown", 0), {120, 240, 5900, 612});
    // Lamp i and its caption do not share an index: lamp 2 goes with lblStatus[8], its circle at
    // 120 + 2950 = 3070 and its text at 3330. Entry 10 of lblStatus gets no label in this
    // constructor and stays null.
    const int lampLabel[4] = {0, 1, 8, 9};
    const double labelWidth[4] = {1092, 852, 852, 852};
    for (int i = 0; i < 4; ++i) {
        shpStatus[size_t(i)] =
            platform::addControl<platform::Shape>(fraDown[0], arrayName("shpStatus", i),
                                                  {120.0 + 1475 * i, 240, 200, 200}, platform::Shape::Circle);
        lblStatus[size_t(lampLabel[i])] = platform::addLabel(fraDown[0], arrayName("lblStatus", lampLabel[i]),
                                                             {380.0 + 1475 * i, 240, labelWidth[i], 252});
    }
    lblStatus[8]->setText(QStringLiteral("Cal.Unit"));
    lblStatus[9]->setText(QStringLiteral("Cal.Gas"));

    lblTitle0 = platform::addLabel(this, arrayName("lblTitle", 0), {120, 912, 1500, 252});
    rtbLog = platform::addControl<platform::RichLog>(this, QStringLiteral("rtbLog"), {120, 1284, 5900, 3000});

    fraDown[3] = platform::addFrame(this, arrayName("fraDown", 3), {120, 4400, 5900, 1800});
    fraDown3Ceneter =
        platform::addInnerFrame(fraDown[3], QStringLiteral("fraDown3Ceneter"), {420, 300, 5055, 975});
    for (int i = 0; i < 3; ++i) {
        // Caption 2 + i and value 5 + i share a row: for i = 1, lblStatus[3] and lblStatus[6] both
        // sit at top 360.
        lblStatus[size_t(2 + i)] =
            platform::addLabel(fraDown3Ceneter, arrayName("lblStatus", 2 + i), {0, 360.0 * i, 2520, 255});
        lblStatus[size_t(5 + i)] = platform::addValueLabel(fraDown3Ceneter, arrayName("lblStatus", 5 + i),
                                                           {2580, 360.0 * i, 2475, 255});
    }
    // Starts at 1320, just below the identity rows, which end at 300 + 975 = 1275.
    picOptionToTolvo =
        platform::addInnerFrame(fraDown[3], QStringLiteral("picOptionToTolvo"), {120, 1320, 5055, 360});
    lblStatus[11] = platform::addLabel(picOptionToTolvo, arrayName("lblStatus", 11), {0, 60, 2520, 255});
    txtSuffix = platform::addTextBox(picOptionToTolvo, QStringLiteral("txtSuffix"), {2580, 30, 2475, 300});
    picOptionToTolvo->hide();

    fraDown[1] = platform::addFrame(this, arrayName("fraDown", 1), {6080, 240, 2900, 975});
    for (int i = 0; i < 3; ++i)
        chkAutoLoad[size_t(i)] =
            platform::addCheck(fraDown[1], arrayName("chkAutoLoad", i), {120, 240.0 + 240 * i, 2412, 204});
    platform::setTwipsGeometry(chkAutoLoad[2], 120, 720, 2412, 204);

    fraDown[2] = platform::addFrame(this, arrayName("fraDown", 2), {6080, 1215, 2900, 5000});
    for (int i = 0; i < 6; ++i)
        cmdDown[size_t(i)] =
            platform::addButton(fraDown[2], arrayName("cmdDown", i), {120, 240.0 + 500 * i, 2660, 380});
    cmdDown[5]->hide();
    // Placed by hand, clear of the button column, whose last entry ends at 2740 + 380 = 3120.
    cmdInportDat = platform::addButton(fraDown[2], QStringLiteral("cmdInportDat"), {120, 3740, 2660, 380},
                                       QStringLiteral("LOCAL BIN.DAT IMPORT"));
    cmdInportDat->hide();
}

void DownloadPage::ShowDownloadStatus() {}
