/*
 * Lays out one alarm log as a small fixed grid: caption and value pairs on top, then a gas heading
 * with the warning and alarm set points below it. The fill resizes and clears the grid first,
 * writes the texts next, and sets colours, alignment, merging and hidden columns last. Captions
 * are resource texts looked up by number; gas captions and value formatting come from a GasSlots
 * built on the log's header.
 */
#include "view/AlarmSummary.h"

#include <QColor>

#include "core/modGasCommon.h"
#include "core/modMain.h"
#include "platform/VbFormat.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/widgets/GridRowTexts.h"
#include "records/clsAlarm.h"
#include "view/GasSlots.h"

namespace {

constexpr Qt::Alignment kCentre = Qt::AlignHCenter | Qt::AlignVCenter;
constexpr Qt::Alignment kLeft = Qt::AlignLeft | Qt::AlignVCenter;

QString text(int number) {
    return modMain::LoadResText(number);
}

QString generalDate(const QVariant& v) {
    // A value that is not a date gives an empty cell instead of a formatted one.
    return records::isDateValue(v) ? modMain::DateText(records::toOleDate(v), QStringLiteral("General Date"))
                                   : QString();
}

}  // namespace

void FillAlarmSummary(platform::FlexGrid& grid, const clsAlarm& log) {
    const GasSlots gas(log.Header());
    grid.setRows(0);  // nothing of an earlier fill stays
    grid.setCols(5);
    grid.setRows(11);
    // The end of this function hides columns 3 and 4, so a grid that was filled before gets them
    // back first.
    for (int c = 0; c < grid.cols(); ++c) grid.setColHidden(c, false);
    grid.clear();
    grid.setMergeCells(true);

    auto pair = [&](int row, int caption, const QString& value) {
        platform::SetGridRowTexts(grid, row, 0, true, {text(caption), value});
    };
    pair(0, 5604, text(5605));
    pair(1, 5606, log.GasBaseInfo(records::kBaseNames).toString());
    pair(2, 5616, generalDate(log.GasBaseInfo(records::kBaseDates)));
    pair(3, 5608, log.GasBaseInfo(records::kBaseSerialNo).toString());
    pair(4, 5609, log.GasBaseInfo(records::kBaseStationID).toString());
    pair(5, 5610, log.GasBaseInfo(records::kBaseUserID).toString());
    pair(6, 5611, QString::number(log.DataCount()));
    pair(7, 5612, log.GasBaseInfo(records::kBaseInterval).toString());

    platform::SetGridRowTexts(grid, 8, 0, false,
                              {text(5750), gas.caption(0), gas.caption(1), gas.caption(2), gas.caption(3)});
    // A gas that is not enabled shows dashes in both rows, whatever set points are stored for it.
    for (int row : {9, 10}) {
        QVariantList cells{text(row == 9 ? 5642 : 5643)};
        for (int g = 0; g < 4; ++g) {
            const float setPoint = row == 9 ? gas[g].Warning : gas[g].Alarm;
            cells << (gas[g].Enable ? modGasCommon::WithUnit(gas.valueText(g, setPoint), gas[g].Unit)
                                    : QStringLiteral("-----"));
        }
        platform::SetGridRowTexts(grid, row, 0, false, cells);
    }
    for (int c = 1; c < grid.cols(); ++c) grid.setCellBackColor(8, c, QColor(224, 224, 224));
    grid.setCellAlignment(0, 0, 0, grid.cols() - 1, kCentre);
    grid.setCellAlignment(1, 0, 7, grid.cols() - 1, kLeft);
    grid.setCellAlignment(8, 1, 10, 4, kCentre);
    // Only the pair rows 0 to 7 may merge; rows 8 to 10 hold one cell per gas and stay separate,
    // even where two gases show the same dashes.
    for (int r = 0; r < grid.rows(); ++r) grid.setMergeRow(r, r <= 7);
    grid.setColHidden(3, true);
    grid.setColHidden(4, true);
}
