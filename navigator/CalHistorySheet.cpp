// The preview of a calibration history: the three newest calibrations with the readings before
// and after for every gas the record holds, and the total number when there are more.

#include "core/modGasCommon.h"
#include "navigator/KindSheets.h"
#include "platform/widgets/FlexGrid.h"
#include "records/HistoryCells.h"

namespace kindsheet {

namespace {

constexpr int kShown = 3;      // calibrations shown
constexpr int kBlockRows = 6;  // five gases and a blank row

void writeBlock(Sheet& sheet, const HeadGases& head, const platform::RecordSet& cal, int i) {
    const QString date = generalDate(cal, i, QStringLiteral("Dates"));
    for (int g = 1; g <= 5; ++g) {
        const int row = i * kBlockRows + g;
        const QString dateCell = g == 1 ? date : QString();
        // A slot without a gas, in the head and in the entry alike.
        if (head.caption[g] == kNotFitted && modGasCommon::IsBlankName(cal.toText(i, gasColumn(g, "Name")))) {
            setRow(sheet, row, {dateCell, kNotFitted, kDashes, kDashes});
            continue;
        }
        setRow(sheet, row,
               {dateCell, head.caption[g], testReading(head, cal, i, g, "Before"),
                testReading(head, cal, i, g, "After")});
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
