#include "view/AlarmTableRow.h"

#include <QColor>

#include <array>

#include "core/modGasCommon.h"
#include "core/modMain.h"
#include "platform/VbFormat.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/widgets/GridRowTexts.h"
#include "records/clsAlarm.h"
#include "view/DateTexts.h"
#include "view/GasSlots.h"

QStringList AlarmTableRow(const clsAlarm& log, const GasSlots& gas, int sample, DateTexts& dates) {
    std::array<float, 5> v{};
    for (int g = 0; g < 5; ++g) v[size_t(g)] = log.value(g, sample);
    QString first;
    if (gas[0].Enable && v[0] >= gas[0].Full && v[4] > 0 && v[4] <= gas[4].Full) {
        first = gas.gasText(4, v[4]);
        if (platform::isNumeric(first)) first += gas.unitText(4, modGasCommon::kRangeVol, v[4]);
    } else {
        first = gas.gasText(0, v[0]);
    }
    QStringList cells{QString::number(sample + 1),
                      dates.general(log.DateTimes(sample)),
                      first,
                      gas.gasText(1, v[1]),
                      gas.gasText(2, v[2]),
                      gas.gasText(3, v[3])};
    // A cell already carrying the vol% unit is no number any more and gets no %LEL unit.
    for (int c = 2; c <= 5; ++c)
        if (platform::isNumeric(cells[c]))
            cells[c] += gas.unitText(c - 2, modGasCommon::kRangeLel, v[size_t(c - 2)]);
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
    if (grid.rows() > kAlarmMomentRow)
        for (int c = 1; c <= 5; ++c) grid.setCellBackColor(kAlarmMomentRow, c, QColor(255, 0, 0));
    const Qt::Alignment centre = Qt::AlignHCenter | Qt::AlignVCenter;
    for (int c = 0; c < grid.cols(); ++c)
        grid.setColAlignment(c, c == 1 ? Qt::AlignLeft | Qt::AlignVCenter : centre);
    grid.setCellAlignment(0, 0, 0, grid.cols() - 1, centre);
    grid.setColHidden(4, true);
    grid.setColHidden(5, true);
}
