// The latest calibration of every instrument, as the Last Calibration page's list shows it, on a
// landscape page: eight of the list's ten columns (gases 3 and 4 are hidden there, so not printed).

#include <stdexcept>

#include "platform/widgets/DrawTarget.h"
#include "platform/widgets/FlexGrid.h"
#include "print/PrintFont.h"
#include "print/frmPrint.h"

namespace {

constexpr int kPrintedColumns[] = {0, 1, 2, 3, 4, 5, 8, 9};

QStringList printedCells(const platform::FlexGrid& grid, int row) {
    QStringList cells;
    for (int c : kPrintedColumns) {
        if (c >= grid.cols()) throw std::runtime_error("the calibration list has too few columns");
        cells << grid.textMatrix(row, c);
    }
    return cells;
}

}  // namespace

void frmPrint::PrintLastCalibration(platform::DrawTarget& target) {
    if (!m_history) throw std::runtime_error("no calibration list was given to print");
    const platform::FlexGrid& grid = *m_history;

    // A printer that kept portrait gets the list in a smaller type.
    if (target.pageWidth() < target.pageHeight()) target.setFontSize(0.65 * PrintFont::kFormSize);
    setColumns(target, {0.02, 0.04, 0.17, 0.30, 0.43, 0.56, 0.69, 0.82, 0.95});
    auto dataAlign = [this] {
        setAllAlign(0);
        ColAlign[0] = 1;
    };
    dataAlign();
    target.setForeColor(0);
    target.setCurrentY(target.scaleHeight() / 20);
    PrintRule(target, 1);
    PrintRow(target, {QString()});

    setAllAlign(1);
    const QStringList heads = printedCells(grid, 0);
    PrintRow(target, heads);
    dataAlign();

    const int last = grid.rows() - 1;
    for (int r = 1; r <= last; ++r) {
        PrintRow(target, printedCells(grid, r));
        if (NeedsNewPage(target, r == last)) {
            StartContinuationPage(target);
            setAllAlign(1);
            PrintRow(target, heads);
            PrintHeadRule(target);
            dataAlign();
        }
    }
    PrintRule(target, 4);
    target.setDrawWidth(1);
}
