// The sheet of a snapshot: the log's name, date and identity, then the one reading per gas column
// with the gas's caption.

#include "core/modGasCommon.h"
#include "core/modMain.h"
#include "navigator/KindSheets.h"
#include "platform/widgets/FlexGrid.h"

namespace kindsheet {

namespace {

constexpr int kRows = 10, kCols = kPropertyCols;
constexpr int kCaptionRow = 8, kConcentrationRow = 9;

// Property rows 1 to 7; a snapshot has no count of data nor interval.
void writeIdentity(Sheet& sheet, const platform::RecordSet& head) {
    writeIdentityRows(sheet, head, 5607, generalDate(head, 0, QStringLiteral("Dates")));
    setRow(sheet, 6, {kDashes}, true);
    setRow(sheet, 7, {kDashes}, true);
}

QString concentration(const platform::RecordSet& snap, int gas, bool enabled) {
    if (!enabled) return kDashes;
    return modGasCommon::ReadingText(single(snap, 0, gasColumn(gas, "val")), gasPoint(snap, 0, gas),
                                     gasFullScale(snap, 0, gas));
}

}  // namespace

void ShowSnapShotSheet(Sheet& sheet) {
    startPropertySheet(sheet, kRows);

    bool enabled[6] = {};
    platform::SeqNumber seqNo = 0;
    {
        const platform::RecordSet head = readHead(sheet);
        if (head.rowCount() > 0) {
            seqNo = headSeqNo(head);
            writeIdentity(sheet, head);
            for (int g = 1; g <= 5; ++g) enabled[g] = head.toBool(0, gasColumn(g, "Enable"));
        }
    }

    const platform::RecordSet snap = readDetails(sheet, "SnapShot", seqNo, 1).newest;
    // Gas 5 stands in for gas 1 when gas 1 has no reading.
    int gases[kCols] = {0, 1, 2, 3, 4};
    if (snap.rowCount() > 0) {
        if (single(snap, 0, gasColumn(1, "val")) == kNoData) gases[1] = 5;
        QStringList captions{modMain::LoadResText(5750)};
        QStringList values{modMain::LoadResText(5680)};
        for (int c = 1; c < kCols; ++c) {
            captions << gasCaption(snap, 0, gases[c]);
            values << concentration(snap, gases[c], enabled[gases[c]]);
        }
        setRow(sheet, kCaptionRow, captions);
        setRow(sheet, kConcentrationRow, values);
    }
    if (snap.rowCount() > 0)
        for (int c = 1; c < kCols; ++c)
            appendUnitIfNumber(sheet, kConcentrationRow, c, snap.toText(0, gasColumn(gases[c], "Unit")));

    finishPropertySheet(sheet, kCaptionRow);
}

}  // namespace kindsheet
