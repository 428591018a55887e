/*
 * Turns an alarm log's samples into table texts, one grid row per sample under a heading row. The
 * fill builds the gas slots from the log's header once, shares one DateTexts across the rows and
 * takes each row's cells from the row function, so a caller that wants a single row gets the same
 * texts as the table.
 */
#include "view/AlarmTableRow.h"

#include <QColor>

#include <array>

#include "core/modMain.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/widgets/GridRowTexts.h"
#include "records/clsAlarm.h"
#include "view/DateTexts.h"
#include "view/GasSlots.h"
#include "view/TrendCells.h"

QStringList AlarmTableRow(const clsAlarm& log, const GasSlots& gas, int sample, DateTexts& dates) {
    // Five readings are fetched for four gas cells, because AlarmReading may need the fifth to
    // fill the combustible gas's cell.
    std::array<float, 5> v{};
    for (int g = 0; g < 5; ++g) v[size_t(g)] = log.value(g, sample);
    // Sample 0 is shown as number 1 and lands in grid row 1.
    QStringList cells{QString::number(sample + 1), dates.general(log.DateTimes(sample))};
    for (int c = 2; c <= 5; ++c) cells << TrendCells::AlarmReading(gas, c, v).text();
    return cells;
}

void FillAlarmTable(platform::FlexGrid& grid, const clsAlarm& log) {
    const GasSlots gas(log.Header());
    const int n = log.DataCount();
    grid.setRows(0);  // nothing of an earlier fill stays
    grid.setCols(6);
    grid.setRows(n + 1);
    for (int c = 0; c < grid.cols(); ++c) grid.setColHidden(c, false);
    auto text = [](int number) { return modMain::LoadResText(number); };
    platform::SetGridRowTexts(
        grid, 0, 0, false,
        {text(5620), text(5621), gas.caption(0), gas.caption(1), gas.caption(2), gas.caption(3)});
    DateTexts dates;
    for (int i = 0; i < n; ++i) {
        const QStringList cells = AlarmTableRow(log, gas, i, dates);
        for (int c = 0; c < 6; ++c) grid.setTextMatrix(i + 1, c, cells[c]);
    }
    // A short log has no such row: 360 samples give 361 rows, the last being 360, so nothing is
    // coloured; 361 samples are the fewest that reach it.
    if (grid.rows() > kAlarmMomentRow)
        for (int c = 1; c <= 5; ++c) grid.setCellBackColor(kAlarmMomentRow, c, QColor(255, 0, 0));
    const Qt::Alignment centre = Qt::AlignHCenter | Qt::AlignVCenter;
    for (int c = 0; c < grid.cols(); ++c)
        grid.setColAlignment(c, c == 1 ? Qt::AlignLeft | Qt::AlignVCenter : centre);
    grid.setCellAlignment(0, 0, 0, grid.cols() - 1, centre);
    grid.setColHidden(4, true);
    grid.setColHidden(5, true);
}
