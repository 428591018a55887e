// The table of interval trends, alarm trends and snapshots, copied cell by cell from the table the
// calling window shows, its gas columns under the heads that table gives them: where the fifth gas
// stands in for the first, its name heads the readings on paper as on the screen.

#include <algorithm>
#include <stdexcept>

#include "core/modMain.h"
#include "platform/widgets/DrawTarget.h"
#include "platform/widgets/FlexGrid.h"
#include "print/frmPrint.h"
#include "records/LogType.h"
#include "records/clsAlarm.h"
#include "records/clsInterval.h"
#include "records/clsSnapShot.h"

namespace {

// The row of an alarm trend taken at the alarm moment: 360 rows before it.
constexpr int kAlarmRow = 361;

QStringList firstFourCells(const platform::FlexGrid& grid, int row) {
    QStringList cells;
    for (int c = 0; c < 4; ++c) cells << (c < grid.cols() ? grid.textMatrix(row, c) : QString());
    return cells;
}

}  // namespace

void frmPrint::PrintTrendTable(platform::DrawTarget& target) {
    const records::LogHeader* header = nullptr;
    if (m_dataType == records::kTypeInterval && m_interval) header = &m_interval->Header();
    if (m_dataType == records::kTypeAlarmTrend && m_alarm) header = &m_alarm->Header();
    if (m_dataType == records::kTypeSnapShot && m_snap) header = &m_snap->Header();
    if (!header) throw std::runtime_error("no log was given to print");
    if (!m_browse) throw std::runtime_error("no data table was given to print");
    const platform::FlexGrid& grid = *m_browse;

    setColumns(target, {0.02, 0.05, 0.25, 0.40, 0.55, 0.70, 0.85, 1.00});
    setAllAlign(1);
    target.setForeColor(0);
    PrintRow(target, {QString()});
    PrintRow(target, {QString()});

    const QStringList shownHeads = firstFourCells(grid, 0);
    const QStringList heads = {modMain::LoadResText(5620), modMain::LoadResText(5621), shownHeads[2],
                               shownHeads[3]};
    auto printHeads = [&] {
        setAllAlign(1);
        PrintRow(target, heads);
        PrintHeadRule(target);
        // The date of alarm-trend and snapshot rows starts at its column's edge.
        if (m_dataType != records::kTypeInterval) ColAlign[1] = 0;
    };
    printHeads();

    if (m_dataType == records::kTypeSnapShot) {
        // A snapshot's table holds its readings and its states, never more.
        if (grid.rows() < 3) throw std::runtime_error("the snapshot table is not filled");
        PrintRow(target, firstFourCells(grid, 1));
        PrintRow(target, firstFourCells(grid, 2));
        return;
    }

    const int n = grid.rows() - 1;
    const int alignedCols = std::min(grid.cols(), int(ColAlign.size()));
    for (int r = 1; r <= n; ++r) {
        if (m_dataType == records::kTypeInterval) {
            // Cells that show an event carry a colour: those start at the column's edge.
            for (int c = 0; c < alignedCols; ++c) ColAlign[size_t(c)] = grid.cellBackColor(r, c) ? 0 : 1;
        }
        PrintRow(target, firstFourCells(grid, r));
        if (m_dataType == records::kTypeAlarmTrend && r == kAlarmRow) {
            const double y = target.currentY();
            LineAcross(target, y, target.foreColor());
            // The next row keeps clear of the line, as rows below every rule do.
            target.setCurrentY(y + kRuleClearance);
        }
        if (NeedsNewPage(target, r == n)) {
            StartContinuationPage(target);
            printHeads();
        }
    }
}
