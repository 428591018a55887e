// The preview of a bump-test log: the two newest tests, five gas rows each, and the total number of
// tests when there are more.

#include "core/modGasCommon.h"
#include "navigator/KindSheets.h"
#include "platform/widgets/FlexGrid.h"

namespace kindsheet {

namespace {

constexpr int kShown = 2;      // tests shown
constexpr int kBlockRows = 6;  // five gases and a blank row

// The reading, a blank and the unit; only the no-data value -101 goes without the unit.
QString reading(float value, qint16 point, const QString& unit) {
    return modGasCommon::GasValueText(value, point) + QLatin1Char(' ') +
           (value == kNoData ? QString() : unit);
}

QString judgement(float before, qint64 judge) {
    if (before == kNoData) return kDashes;
    if (judge == 2) return QStringLiteral("PASS");
    if (judge == 1) return QStringLiteral("FAIL");
    return kDashes;
}

void writeBlock(Sheet& sheet, const HeadGases& head, const platform::RecordSet& bump, int t) {
    const QString date = generalDate(bump, t, QStringLiteral("Dates"));
    for (int n = 1; n <= 5; ++n) {
        const int row = t * kBlockRows + n;
        const QString dateCell = n == 1 ? date : QString();
        if (head.caption[n] == kNotFitted) {
            setRow(sheet, row, {dateCell, kNotFitted, kDashes, kDashes});
            continue;
        }
        const float before = single(bump, t, gasColumn(n, "Before"));
        const float after = single(bump, t, gasColumn(n, "After"));
        const QString unit = bump.toText(t, gasColumn(n, "Unit"));
        setRow(
            sheet, row,
            {dateCell, head.caption[n], reading(before, head.point[n], unit),
             reading(after, head.point[n], unit), judgement(before, bump.toInt(t, gasColumn(n, "Judge")))});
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
