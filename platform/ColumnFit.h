#pragma once
// Column widths from shares and from the room the columns' texts need: a column whose texts need
// more than its share borrows from columns that need less than theirs, so a narrow window cuts
// no text that the total width could show. Where the total cannot show every text whole, each
// column is as wide as its texts need and the grid scrolls sideways: a cut date or value is never
// the price of a narrow window. Where every text fits its share the shares stand as they are.

#include <vector>

namespace platform {

// shares: each column's width by the layout's rule; needs: the width its texts need (a column
// without an entry, or with 0, needs nothing). Returns the widths, in the shares' unit: their total
// is the shares' where the needs fit in it, else the needs' own.
std::vector<double> FitColumns(const std::vector<double>& shares, const std::vector<double>& needs);

// Equal shares of a width over the columns that show: hidden columns get none.
// Returns one width per column, 0 for a hidden one.
std::vector<double> EqualShares(double width, const std::vector<bool>& hidden);

}  // namespace platform
