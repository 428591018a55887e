// The preview of a calibration history: the three newest calibrations with the readings before
// and after for gases 1, 2 and 5, and the total number when there are more.

#include "core/modGasCommon.h"
#include "navigator/KindSheets.h"
#include "platform/widgets/FlexGrid.h"

namespace kindsheet {

namespace {

constexpr int kShown = 3;      // calibrations shown
constexpr int kBlockRows = 4;  // gases 1, 2 and 5 and a blank row
constexpr int kGases[] = {1, 2, 5};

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
    showTestBlocks(sheet, {"DateTime", "Gas", "Before", "After"}, "cHistory", kShown, kBlockRows,
                   [&sheet](const HeadGases& head, const platform::RecordSet& cal, int i) {
                       writeBlock(sheet, head, cal, i);
                   });
}

}  // namespace kindsheet
