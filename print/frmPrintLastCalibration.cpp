// The latest calibration of every instrument, as the Last Calibration page's list shows it, on a
// landscape page: all ten columns, every gas under its own instrument's gas name (the list's head
// rows of each gas set print as heads).

#include <stdexcept>

#include "platform/widgets/DrawTarget.h"
#include "platform/widgets/FlexGrid.h"
#include "print/PrintFont.h"
#include "print/frmPrint.h"

namespace {

constexpr int kPrintedColumns = 10;

QStringList printedCells(const platform::FlexGrid& grid, int row) {
    if (grid.cols() < kPrintedColumns) throw std::runtime_error("the calibration list has too few columns");
    QStringList cells;
    for (int c = 0; c < kPrintedColumns; ++c) cells << grid.textMatrix(row, c);
    return cells;
}

// A row of the list that heads the rows of another gas set: its first cell is the head's.
bool isGasSetHead(const platform::FlexGrid& grid, int row) {
    return row > 0 && grid.textMatrix(row, 0) == grid.textMatrix(0, 0);
}

}  // namespace

void frmPrint::PrintLastCalibration(platform::DrawTarget& target) {
    if (!m_history) throw std::runtime_error("no calibration list was given to print");
    const platform::FlexGrid& grid = *m_history;

    // A printer that kept portrait gets the list in a smaller type.
    if (target.pageWidth() < target.pageHeight()) target.setFontSize(0.65 * PrintFont::kFormSize);
    setColumns(target, {0.02, 0.045, 0.15, 0.245, 0.34, 0.455, 0.57, 0.685, 0.80, 0.915, 1});
    auto dataAlign = [this] {
        setAllAlign(0);
        ColAlign[0] = 1;
    };
    dataAlign();
    target.setForeColor(0);
    target.setCurrentY(target.scaleHeight() / 20);
    PrintRule(target, 1);
    PrintRow(target, {QString()});

    QStringList heads = printedCells(grid, 0);
    auto printHeads = [&] {
        setAllAlign(1);
        PrintRow(target, heads);
        dataAlign();
    };
    printHeads();

    const int last = grid.rows() - 1;
    // A new page whose first row is a head: that head is the page's, and no other stands above it.
    bool pageOpensWithHead = false;
    for (int r = 1; r <= last; ++r) {
        if (isGasSetHead(grid, r)) {
            heads = printedCells(grid, r);
            // A head never ends a page: where the row after it would not come below it on this page,
            // the page ends before it and the next one begins with it.
            if (!pageOpensWithHead && r < last && WouldPassPageEnd(target, kRuleDrop + RowHeight(target))) {
                StartContinuationPage(target);
                pageOpensWithHead = true;
            }
            if (pageOpensWithHead) {
                printHeads();
                PrintHeadRule(target);
            } else {
                PrintRule(target, 1);
                printHeads();
            }
            pageOpensWithHead = false;
            continue;
        }
        PrintRow(target, printedCells(grid, r));
        if (NeedsNewPage(target, r == last)) {
            StartContinuationPage(target);
            pageOpensWithHead = isGasSetHead(grid, r + 1);
            if (!pageOpensWithHead) {
                printHeads();
                PrintHeadRule(target);
            }
        }
    }
    PrintRule(target, 4);
    target.setDrawWidth(1);
}
