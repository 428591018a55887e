/*
 * Writes one row from left to right and remembers the last text written for the optional fill.
 */
#include "platform/widgets/GridRowTexts.h"

#include <algorithm>

#include "platform/widgets/FlexGrid.h"

namespace platform {

void SetGridRowTexts(FlexGrid& grid, long row, int firstCol, bool fillRest, const QVariantList& texts) {
    int lastCol = firstCol + int(texts.size()) - 1;
    // Three texts from column 2 of a 4-column grid stop at column 3, and the third is dropped.
    if (lastCol >= grid.cols()) lastCol = grid.cols() - 1;
    QString last;
    for (int c = firstCol; c <= lastCol; ++c) {
        last = texts[c - firstCol].toString();
        grid.setTextMatrix(int(row), c, last);
    }
    if (fillRest)
        for (int c = std::max(lastCol + 1, firstCol); c < grid.cols(); ++c)
            grid.setTextMatrix(int(row), c, last);
}

}  // namespace platform
