#pragma once
// Writes a list of texts into one row of a grid: the one row writer of every page and sheet.

#include <QVariantList>

namespace platform {

class FlexGrid;

// Texts go into consecutive columns from firstCol on; texts beyond the last column are dropped.
// With fillRest the last text written (an empty text for an empty list) also fills every further
// column up to the last. The row must exist.
void SetGridRowTexts(FlexGrid& grid, long row, int firstCol, bool fillRest, const QVariantList& texts);

}  // namespace platform
