#pragma once
// Where a cell's text starts in its column, by the column's alignment code.

#include <QString>

namespace PrintAlign {

// left and right: the column's edges; textWidth: the width of text on the target. Codes: 0 left,
// 1 centred, 2 right with a fifth of the column kept free, 3 as 2 for a number and as 1 otherwise,
// 4 as 1 for a number or a text holding "---" and as 0 otherwise; any other code left.
double CellTextStart(double left, double right, int code, const QString& text, double textWidth);

}  // namespace PrintAlign
