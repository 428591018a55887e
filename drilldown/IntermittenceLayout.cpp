/*
 * Computes the window's control rectangles and column widths from sizes alone, keeping no state
 * between calls. Compute works from the frame down through the options, summary, table or graph
 * and box rows, then sets the buttons and columns from the table's width. Later places read
 * earlier ones, so the order of the steps matters.
 */
#include "drilldown/IntermittenceLayout.h"

#include <algorithm>
#include <cmath>

namespace IntermittenceLayout {

namespace {

double whole(double twips) {
    return std::nearbyint(twips);  // halves to the even neighbour
}

double right(const platform::TwipsRect& r) {
    return r.left + r.width;
}

double bottom(const platform::TwipsRect& r) {
    return r.top + r.height;
}

}  // namespace

// For a frame 8000 high the result lies between 2400 and 4000: rows needing 3000 get 3000, rows
// needing 5000 get 4000, and an unknown height of 0 gives 2400.
double SummaryHeight(double frameHeight, double rowsHeight) {
    return std::max(0.3 * frameHeight, std::min(rowsHeight, 0.5 * frameHeight));
}

Opening OpeningSize(double mainWidth, double mainHeight, double availableWidth, double availableHeight) {
    Opening o;
    // The minimum is cut to the screen first, which also keeps the lower bound of std::clamp from
    // exceeding the upper. With 10000 available, both the minimum and the opening width become
    // 10000.
    o.minWidth = std::min(kMinWidth, availableWidth);
    o.minHeight = std::min(kMinHeight, availableHeight);
    o.width = std::clamp(mainWidth, o.minWidth, std::max(o.minWidth, availableWidth));
    o.height = std::clamp(mainHeight, o.minHeight, std::max(o.minHeight, availableHeight));
    return o;
}

Places Compute(const Input& in) {
    Places p;
    const double sw = in.clientWidth, sh = in.clientHeight;
    // The strip right of the frame stays empty.
    p.fraMenu = {0, 120, sw - 0.12 * sw - 240, sh - 180};
    const double fw = p.fraMenu.width, fh = p.fraMenu.height;

    p.optBrowse0 = {120, 240, kOptionWidth0, kRowHeight};
    p.optBrowse1 = {right(p.optBrowse0) + 120, 240, kOptionWidth1, kRowHeight};
    p.chkEvent = {right(p.optBrowse1) + 120, 240, kEventOnlyWidth, kRowHeight};
    const double b = bottom(p.optBrowse0);

    // The table and the graph share one place below the summary (or below the options); the table
    // ends 120 above the frame's bottom, the graph 800 above it for the rows of boxes.
    double contentTop = b + 120;
    if (in.summaryShown) {
        p.vfgSummary = {120, b + 120, fw - 240, SummaryHeight(fh, in.summaryRowsHeight)};
        contentTop = bottom(p.vfgSummary) + 120;
    }
    // The 120 taken off here returns in the heights: the table ends at contentTop + fh -
    // (contentTop - 120) - 240, which is fh - 120.
    const double above = contentTop - 120;
    p.vfgBrowse = {120, contentTop, fw - 240, fh - above - 240};
    p.vokGraph = {120, contentTop, fw - 240, fh - above - 920};

    const double row1 = bottom(p.vokGraph) + 120;
    const double row2 = row1 + kRowHeight;
    const std::array<double, 4> quarter{120, fw / 4, fw / 2, 3 * fw / 4};
    for (int i = 0; i < 4; ++i)
        p.chkBrowse[size_t(i)] = {quarter[size_t(i)], row1, kBoxWidths[size_t(i)], kRowHeight};
    p.lblTitle1 = {120, row2, in.zoomLabelWidth, in.zoomLabelHeight};
    p.cmbBrowse = {right(p.lblTitle1) + 240, row2, kZoomListWidth, kZoomListHeight};
    // The second row starts at the second quarter because the zoom label and list take the first.
    for (int i = 4; i < 7; ++i)
        p.chkBrowse[size_t(i)] = {quarter[size_t(i - 3)], row2, kBoxWidths[size_t(i)], kRowHeight};

    // The buttons from right to left, a gap of 240 only between Summary and Return.
    const double tw = p.vfgBrowse.width;
    const double w = 0.12 * tw;
    const double h = p.chkEvent.height;
    p.cmdBrowse[4] = {right(p.vfgBrowse) - w, 240, w, h};
    p.cmdBrowse[3] = {p.cmdBrowse[4].left - 240 - w, 240, w, h};
    p.cmdBrowse[2] = {p.cmdBrowse[3].left - w, 240, w, h};
    p.cmdBrowse[0] = {p.cmdBrowse[2].left - w, 240, w, h};

    // These shares add up to 1.31 of the table's width; the window passes them to
    // platform::FitColumns rather than setting them directly.
    p.browseColumns = {whole(0.07 * tw), whole(0.19 * tw), whole(0.35 * tw), whole(0.35 * tw),
                       whole(0.35 * tw)};
    // The window reads these widths only while the summary is shown.
    const double sumWidth = p.vfgSummary.width;
    p.summaryColumns = {whole(0.26 * sumWidth), whole(0.35 * sumWidth), whole(0.35 * sumWidth),
                        whole(0.35 * sumWidth), whole(0.35 * sumWidth)};
    return p;
}

}  // namespace IntermittenceLayout
