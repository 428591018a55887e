#pragma once
// Where a cell's text starts in its column, by the column's alignment code, and how wide it may be
// so that no two texts of a printed row touch.

#include <QString>
#include <QStringList>

#include <vector>

namespace PrintAlign {

// The least space between two texts of a printed row, in twips: a little more than a blank at 9
// points, so that the space between two cells reads wider than the blanks inside a text.
inline constexpr double kCellGap = 60;

// left and right: the column's edges; textWidth: the width of text on the target. Codes: 0 left,
// 1 centred, 2 right with a fifth of the column kept free, 3 as 2 for a number and as 1 otherwise,
// 4 as 1 for a number or a text holding "---" and as 0 otherwise; any other code left.
double CellTextStart(double left, double right, int code, const QString& text, double textWidth);

// The widest text each cell of a row may print, in twips, so that no two texts of the row touch.
// edges: the left edges of the cells and the right edge of the last; codes: their alignment codes;
// widths: the widths of the texts as they stand; pageWidth: the printable width. A text may take
// its own column and those of the empty cells after it (the first text also the margin before the
// first column, the last one the page up to its right edge) and ends at least kCellGap before
// where the next text starts, which is never left of that text's own column; a centred text keeps
// its centre.
std::vector<double> CellRooms(const std::vector<double>& edges, const std::vector<int>& codes,
                              const QStringList& texts, const std::vector<double>& widths, double pageWidth);

// The font size, in points, that makes a text textWidth wide at the given size fit into room: the
// size itself when the text fits.
double FittedSize(double points, double textWidth, double room);

}  // namespace PrintAlign
