// The sheet of an interval trend (G) or bar-hole measurement (a): the log's identity, then per gas
// column the caption, average, maximum with its time, the minimum of gas 2 and the set points.
// Column 1 shows gas 1, or gas 5 where gas 1 is off or gas 5 holds the maximum.

#include "core/modGasCommon.h"
#include "core/modMain.h"
#include "navigator/KindSheets.h"
#include "platform/OleDate.h"
#include "platform/VbFormat.h"
#include "platform/widgets/FlexGrid.h"

namespace kindsheet {

namespace {

constexpr int kRows = 16;

// Head row fields of one gas, read once.
struct Gas {
    bool enabled = false;
    QString name, unit;
    float full = kNoData;
    qint16 point = 0;
    float avr = kNoData, max = kNoData, min = kNoData, warning = kNoData, alarm = kNoData;
    double maxDate = platform::kBadDate, minDate = platform::kBadDate;

    QString caption() const { return modGasCommon::GasCaptionText(name, unit, full, point); }
    QString valueText(float v) const { return modGasCommon::GasValueText(v, point); }
    QString bounded(float v) const { return modGasCommon::ReadingText(v, point, full); }
    QString gated(const QString& text) const { return enabled ? text : kDashes; }
};

Gas readGas(const platform::RecordSet& head, int n) {
    Gas g;
    g.enabled = head.toBool(0, gasColumn(n, "Enable"));
    g.name = head.toText(0, gasColumn(n, "Name"));
    g.unit = head.toText(0, gasColumn(n, "Unit"));
    g.full = gasFullScale(head, 0, n);
    g.point = gasPoint(head, 0, n);
    g.avr = single(head, 0, gasColumn(n, "Avr"));
    g.max = single(head, 0, gasColumn(n, "Max"));
    g.min = single(head, 0, gasColumn(n, "Min"));
    g.warning = single(head, 0, gasColumn(n, "Warning"));
    g.alarm = single(head, 0, gasColumn(n, "Alarm"));
    g.maxDate = peakDate(head, 0, gasColumn(n, "MaxDate"));
    g.minDate = peakDate(head, 0, gasColumn(n, "MinDate"));
    return g;
}

QString samplingPeriod(const platform::RecordSet& head) {
    QString text = generalDate(head, 0, QStringLiteral("Dates")) + modMain::LoadResText(5676);
    const bool noEnd = head.isNull(0, QStringLiteral("Last")) ||
                       head.toDate(0, QStringLiteral("Last")) == platform::kBadDate;
    if (!noEnd) text += generalDate(head, 0, QStringLiteral("Last"));
    return text;
}

void writeIdentity(Sheet& sheet, const platform::RecordSet& head) {
    writeIdentityRows(sheet, head, 5607, samplingPeriod(head));
    // A bar-hole measurement keeps no count of data.
    if (sheet.letter == QLatin1String("G"))
        setRow(sheet, 6, {modMain::LoadResText(5611), storedText(head, 0, QStringLiteral("Dcount"))}, true);
    else
        setRow(sheet, 6, {kDashes, kDashes}, true);
    setRow(sheet, 7, {modMain::LoadResText(5612), storedText(head, 0, QStringLiteral("Interval"))}, true);
}

}  // namespace

void ShowIntervalTrendSheet(Sheet& sheet) {
    startPropertySheet(sheet, kRows);

    const platform::RecordSet head = readHead(sheet);
    if (head.rowCount() == 0) return;
    writeIdentity(sheet, head);

    Gas gas[6];
    for (int n = 1; n <= 5; ++n) gas[n] = readGas(head, n);
    const Gas& g1 = gas[1];
    const Gas& g5 = gas[5];
    // Column 1's gas: one rule for the caption and average, another for the maximum.
    const Gas& captionGas = (g5.enabled && !g1.enabled) ? g5 : g1;
    const bool maxFromGas5 =
        (!head.isNull(0, gasColumn(5, "Max")) && g5.max > 0 && g5.enabled) || !g1.enabled;

    QStringList caption{modMain::LoadResText(5750), captionGas.caption()};
    QStringList avg{
        modMain::LoadResText(5613),
        modGasCommon::WithUnit(captionGas.gated(captionGas.bounded(captionGas.avr)), captionGas.unit)};
    QStringList max{modMain::LoadResText(5614)};
    QStringList maxTime{modMain::LoadResText(5663)};
    if (maxFromGas5) {
        max << modGasCommon::WithUnit(g5.bounded(g5.max), g5.unit);
        maxTime << modMain::FormatMaxDate(g5.max, g5.maxDate);
    } else {
        max << g1.gated(g1.bounded(g1.max));
        maxTime << g1.gated(modMain::FormatMaxDate(g1.max, g1.maxDate));
    }
    QStringList min{modMain::LoadResText(5615), kStars};
    QStringList minTime{modMain::LoadResText(5664), kStars};
    QStringList warning{modMain::LoadResText(5642), g1.gated(g1.valueText(g1.warning))};
    QStringList alarm{modMain::LoadResText(5643), g1.gated(g1.valueText(g1.alarm))};
    for (int n = 2; n <= 4; ++n) {
        const Gas& g = gas[n];
        caption << g.caption();
        avg << g.gated(g.bounded(g.avr));
        max << g.gated(g.bounded(g.max));
        maxTime << g.gated(modMain::FormatMaxDate(g.max, g.maxDate));
        min << (n == 2 ? g.gated(g.valueText(g.min)) : kStars);
        minTime << (n == 2 ? g.gated(modMain::FormatMinDate(g.min, g.minDate)) : kStars);
        warning << g.gated(g.valueText(g.warning));
        alarm << g.gated(g.valueText(g.alarm));
    }
    const QStringList* gasRows[] = {&caption, &avg, &max, &maxTime, &min, &minTime, &warning, &alarm};
    for (int i = 0; i < 8; ++i) setRow(sheet, 8 + i, *gasRows[i]);

    // Every number of rows 9 to 15 carries its column's unit; texts and times do not.
    for (int n = 1; n <= 4; ++n)
        for (int row = 9; row < kRows; ++row) appendUnitIfNumber(sheet, row, n, gas[n].unit);

    finishPropertySheet(sheet, 8);
    // The time rows read left.
    alignBlock(sheet, 11, 0, 11, -1, false);
    alignBlock(sheet, 13, 0, 13, -1, false);
}

}  // namespace kindsheet
