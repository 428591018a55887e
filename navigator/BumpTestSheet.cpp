// The preview of a bump-test log: the two newest tests, five gas rows each, and the total number of
// tests when there are more.

#include "core/modGasCommon.h"
#include "navigator/KindSheets.h"
#include "platform/widgets/FlexGrid.h"
#include "records/HistoryCells.h"

namespace kindsheet {

namespace {

constexpr int kShown = 2;      // tests shown
constexpr int kBlockRows = 6;  // five gases and a blank row

void writeBlock(Sheet& sheet, const HeadGases& head, const platform::RecordSet& bump, int t) {
    const QString date = generalDate(bump, t, QStringLiteral("Dates"));
    for (int n = 1; n <= 5; ++n) {
        const int row = t * kBlockRows + n;
        const QString dateCell = n == 1 ? date : QString();
        // A slot without a gas, in the head and in the entry alike.
        if (head.caption[n] == kNotFitted &&
            modGasCommon::IsBlankName(bump.toText(t, gasColumn(n, "Name")))) {
            setRow(sheet, row, {dateCell, kNotFitted, kDashes, kDashes});
            continue;
        }
        setRow(sheet, row,
               {dateCell, head.caption[n], testReading(head, bump, t, n, "Before"),
                testReading(head, bump, t, n, "After"),
                HistoryCells::Judge(single(bump, t, gasColumn(n, "Judge")))});
    }
}

}  // namespace

void ShowBumpTestSheet(Sheet& sheet) {
    showTestBlocks(sheet, {"DateTime", "Gas", "Test Result", "Concentration", "Judge"}, "Bump", kShown,
                   kBlockRows, [&sheet](const HeadGases& head, const platform::RecordSet& bump, int t) {
                       writeBlock(sheet, head, bump, t);
                   });
}

}  // namespace kindsheet
