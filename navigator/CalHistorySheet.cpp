// The preview of a calibration history: the three newest calibrations with the readings before
// and after for gases 1, 2 and 5, and the total number when there are more.

#include "core/modGasCommon.h"
#include "navigator/KindSheets.h"
#include "platform/widgets/FlexGrid.h"

namespace kindsheet {

namespace {

constexpr int kShown = 3;      // calibrations shown
constexpr int kBlockRows = 4;  // gases 1, 2 and 5 and a blank row
constexpr int kTotalRow = 13;  // after the three blocks and their blank rows
constexpr int kGases[] = {1, 2, 5};

struct HeadGases {
    QString caption[6];
    qint16 point[6] = {};
};

// The reading, a blank and the unit; a no-data or code value (-101 and below) goes without it.
QString reading(float value, qint16 point, const QString& unit) {
    return modGasCommon::GasValueText(value, point) + QLatin1Char(' ') +
           (value <= kNoData ? QString() : unit);
}

void writeBlock(Sheet& sheet, const HeadGases& head, const platform::RecordSet& cal, int i) {
    const QString date = generalDate(cal, i, QStringLiteral("Dates"));
    for (int k = 0; k < 3; ++k) {
        const int g = kGases[k];
        const int row = i * kBlockRows + k + 1;
        const QString dateCell = k == 0 ? date : QString();
        if (head.caption[g] == kNotFitted) {
            setRow(sheet, row, {dateCell, kNotFitted, kDashes, kDashes});
            continue;
        }
        const QString unit = cal.toText(i, gasColumn(g, "Unit"));
        setRow(
            sheet, row,
            {dateCell, head.caption[g], reading(single(cal, i, gasColumn(g, "Before")), head.point[g], unit),
             reading(single(cal, i, gasColumn(g, "After")), head.point[g], unit)});
    }
}

}  // namespace

void ShowCalHistorySheet(Sheet& sheet) {
    shape(sheet, 4, 2);
    setRow(sheet, 0, {"DateTime", "Gas", "Before", "After"});

    HeadGases gases;
    qint64 seqNo = 0;
    {
        const platform::RecordSet head = readHead(sheet);
        if (head.rowCount() > 0) {
            seqNo = headSeqNo(head);
            for (int g = 1; g <= 5; ++g) {
                gases.caption[g] = gasCaption(head, 0, g);
                gases.point[g] = gasPoint(head, 0, g);
            }
        }
    }

    const Details details = readDetails(sheet, "cHistory", seqNo, kShown);
    const platform::RecordSet& cal = details.newest;
    const qint64 n = details.count;
    if (n > kShown) {
        sheet.grid.setRows(kTotalRow + 1);
        for (int i = 0; i < kShown; ++i) writeBlock(sheet, gases, cal, i);
        setRow(sheet, kTotalRow, {"...", "Total", QString::number(n), "Datas"});
    } else if (n > 0) {
        sheet.grid.setRows(int(n) * kBlockRows + 1);
        for (int i = 0; i < int(n); ++i) writeBlock(sheet, gases, cal, i);
    }

    alignAllCentred(sheet);
    alignCol(sheet, 0, false);
    alignCol(sheet, 1, false);
    alignBlock(sheet, 0, 0, 0, -1, true);
    setMergeRows(sheet, 0, sheet.grid.rows() - 1, false);
}

}  // namespace kindsheet
