/*
 * Computes positions, sizes, visibility and grid column widths, in twips, on a MainLayout that the
 * caller has filled and reads back afterwards. LayoutMainWindow brings the window up to its
 * minimum size, places the status line and the page frames, hands the first visible page to its
 * own layout function, fits grid columns to their texts and last stacks the buttons at the right.
 * Page functions work in coordinates of their page frame and build each control's place from the
 * edges of those placed before it, so the order of statements matters. Control and grid lookups
 * create missing names, so a layout never fails on an absent control.
 */
#include "app/frmMainLayout.h"

#include <QStringList>

#include <cmath>

#include "platform/ColumnFit.h"

namespace frmMainLayout {

namespace {

// Gives the key under which an element of a control array is stored: at("fraDown", 0) is
// "fraDown(0)".
QString at(const char* name, int index) {
    return QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(index);
}

// The number of elements of a control array present in the layout: (0), (1), ... without a gap.
int arrayCount(const MainLayout& s, const char* name) {
    // Looks names up with count because s.c would insert each missing name and the loop would
    // never end. For the same reason callers count an array before they touch its elements through
    // s.c.
    int n = 0;
    while (s.controls.count(at(name, n))) ++n;
    return n;
}

void place(Control& c, double left, double top, double width, double height) {
    c.left = left;
    c.top = top;
    c.width = width;
    c.height = height;
}

void move(Control& c, double left, double top) {
    c.left = left;
    c.top = top;
}

// An inner frame centred in its frame keeps its own size.
void centre(Control& inner, const Control& outer) {
    // The result is relative to the outer frame, whose size must be final by now. An outer width
    // of 3000 and an inner one of 2000 give left 500; an inner frame larger than its outer gets a
    // negative offset.
    inner.left = outer.width / 2 - inner.width / 2;
    inner.top = outer.height / 2 - inner.height / 2;
}

// An entry in widths marks the column as set by this pass. Columns without one keep the width they
// have on screen, unless fitToTexts adds them.
void setColWidth(MainLayout& s, const QString& grid, int col, double twips) {
    s.g(grid).widths[col] = std::nearbyint(twips);  // whole twips, halves to even
}

bool knownLanguage(const MainLayout& s) {
    return s.language == QLatin1String("EN") || s.language == QLatin1String("JP");
}

// PW and PH are the page frame's width and height. The left side takes 60 % of the width for
// status, log and instrument; the right side holds the automatic mode and the commands.
void layoutDownload(MainLayout& s, double PW, double PH) {
    Control& status = s.c(at("fraDown", 0));
    place(status, 120, 240, 0.6 * PW, status.height);
    move(s.c(at("shpStatus", 0)), 120, 240);
    // The lamps stand at quarters of the status frame: with PW 10000 the frame is 6000 wide and
    // the lamps are at 120, 1500, 3000 and 4500.
    move(s.c(at("shpStatus", 1)), status.width / 4, 240);
    move(s.c(at("shpStatus", 2)), status.width / 2, 240);
    move(s.c(at("shpStatus", 3)), status.width * 3 / 4, 240);
    // The labels beside lamps 0 to 3 are not numbered in step with them. Each label starts 60
    // after its lamp's right edge, so the lamps are moved first.
    const int lampLabels[4] = {0, 1, 8, 9};
    for (int i = 0; i < 4; ++i)
        move(s.c(at("lblStatus", lampLabels[i])), s.c(at("shpStatus", i)).right() + 60, 240);

    Control& title = s.c(at("lblTitle", 0));
    move(title, 120, status.bottom() + 60);
    Control& log = s.c(QStringLiteral("rtbLog"));
    place(log, 120, title.bottom() + 120, 0.6 * PW, 0.55 * PH);
    Control& instrument = s.c(at("fraDown", 3));
    place(instrument, 120, log.bottom() + 120, 0.6 * PW, PH - log.bottom() - 240);

    Control& autoMode = s.c(at("fraDown", 1));
    // The width works out so that the frame ends 60 short of the page's right edge: the left edge
    // is 0.6 PW + 180 and the width 0.4 PW - 240.
    place(autoMode, log.right() + 60, 240, PW - log.width - 240, autoMode.height);
    Control& auto0 = s.c(at("chkAutoLoad", 0));
    place(auto0, 120, 240, autoMode.width - 240, autoMode.height / 5);
    place(s.c(at("chkAutoLoad", 1)), 120, auto0.bottom() + 60, autoMode.width - 240, autoMode.height / 5);

    Control& commands = s.c(at("fraDown", 2));
    place(commands, log.right() + 60, autoMode.bottom(), PW - log.width - 240, PH - autoMode.bottom() - 120);
    Control& first = s.c(at("cmdDown", 0));
    // Sets the size that the other buttons of the column copy. A frame 6300 high gives buttons of
    // 600, one every 720 twips.
    place(first, 120, 240, commands.width - 240, (commands.height - 900) / 9);
    // Ascending order is needed: each top comes from the bottom of the button before it.
    for (int i = 1; i <= 5; ++i)
        place(s.c(at("cmdDown", i)), 120, s.c(at("cmdDown", i - 1)).bottom() + 120, first.width,
              first.height);

    Control& centreFrame = s.c(QStringLiteral("fraDown3Ceneter"));
    centre(centreFrame, instrument);
    // Moved up only after centring, which would overwrite the shift.
    centreFrame.top -= 240;

    s.c(QStringLiteral("picOptionToTolvo")).visible = false;
    // The last button is hidden but still placed, because its top is the reference for
    // cmdInportDat. That button goes two steps further down: with buttons of 600, from 3840 to
    // 5280.
    Control& last = s.c(at("cmdDown", 5));
    last.visible = false;
    place(s.c(QStringLiteral("cmdInportDat")), 120, last.top + 2 * (last.height + 120), first.width,
          first.height);
}

void layoutInstrument(MainLayout& s, double PW, double PH) {
    Control& frame = s.c(QStringLiteral("fraInst"));
    place(frame, 120, 240, 0.25 * PW, 0.45 * PH);
    centre(s.c(QStringLiteral("fraInstCeneter")), frame);

    Control& inst = s.c(QStringLiteral("vfgInst"));
    // Starts 120 lower than the frame beside it and is 120 shorter, so both end at the same
    // height.
    place(inst, frame.right() + 120, 360, PW - frame.right() - 240, frame.height - 120);
    const int instCols = s.g(QStringLiteral("vfgInst")).cols;
    // The limit on the column count also keeps the loop inside the five shares. The last column is
    // left unset: five columns use four shares, six use all five.
    if (knownLanguage(s) && (instCols == 5 || instCols == 6)) {
        const double W = inst.width;
        const double widths[5] = {0.19 * W, 0.25 * W, 0.12 * W, 0.12 * W, 0.12 * W};
        for (int col = 0; col < instCols - 1; ++col)
            setColWidth(s, QStringLiteral("vfgInst"), col, widths[col]);
    }

    Control& sensor = s.c(QStringLiteral("vfgInstSensor"));
    place(sensor, 120, frame.bottom() + 120, PW - 240, PH - frame.bottom() - 360);
    const int sensorCols = s.g(QStringLiteral("vfgInstSensor")).cols;
    for (int col = 0; col < 3 && col < sensorCols; ++col)
        setColWidth(s, QStringLiteral("vfgInstSensor"), col, 0.99 * sensor.width / 3);
    // Runs after the loop, so where the last column is one of the first three, 100 replaces its
    // share.
    if (sensorCols > 0) setColWidth(s, QStringLiteral("vfgInstSensor"), sensorCols - 1, 100);
}

// The tree and the grouping frame fill the left 35 %; the list, the sheet and the detail button
// share the rest from the tree's right edge.
void layoutData(MainLayout& s, double PW, double PH) {
    Control& tree = s.c(QStringLiteral("tvwLog"));
    place(tree, 120, 240, 0.35 * PW, 0.75 * PH);
    Control& grouping = s.c(QStringLiteral("fraLog"));
    place(grouping, 120, tree.bottom(), tree.width, PH - tree.bottom() - 120);
    centre(s.c(QStringLiteral("fraLogCenter")), grouping);

    Control& list = s.c(QStringLiteral("lvwLog"));
    place(list, tree.right() + 120, 240, PW - tree.right() - 240, 0.42 * PH);
    Control& sheet = s.c(QStringLiteral("vfgLog"));
    place(sheet, tree.right() + 120, list.bottom() + 120, list.width, 0.42 * PH);
    Control& detail = s.c(QStringLiteral("cmdDetail"));
    // The button gets what is left under the sheet, ending 240 above the page's bottom: with PH
    // 8000 the sheet ends at 7080 and the button is 440 high. Its left edge lies 24 % of the
    // sheet's width in, plus 60.
    place(detail, sheet.width * 0.48 / 2 + tree.right() + 180, sheet.bottom() + 240, 0.48 * sheet.width,
          PH - sheet.bottom() - 480);
    move(s.c(QStringLiteral("chkRawData")), detail.right() + 100, detail.top);

    const double W = sheet.width;
    const QString grid = QStringLiteral("vfgLog");
    // The last column is never set here. With three columns and W 6000, the first two get 1800 and
    // 2100, which leaves 2100 for the last.
    switch (s.g(grid).cols) {
        case 2:
            setColWidth(s, grid, 0, 0.3 * W);
            break;
        case 3:
            setColWidth(s, grid, 0, 0.3 * W);
            setColWidth(s, grid, 1, W * 0.7 / 2);
            break;
        case 4:
            setColWidth(s, grid, 0, 0.3 * W);
            setColWidth(s, grid, 1, W * 0.7 / 3);
            setColWidth(s, grid, 2, W * 0.7 / 3);
            break;
        // These shares add up to 1.3 W, more than the sheet is wide.
        case 5:
            setColWidth(s, grid, 0, 0.25 * W);
            for (int col = 1; col <= 3; ++col) setColWidth(s, grid, col, W * 0.7 / 2);
            break;
        default:
            break;
    }
}

// Shares depend on the number of columns alone. The last column is left unset except with eight
// columns, where the loop reaches it. With six or eight columns the shares set exceed W.
void browseColumnWidths(MainLayout& s, double W) {
    const QString grid = QStringLiteral("vfgBrowse");
    auto set = [&](int col, double width) { setColWidth(s, grid, col, width); };
    switch (s.g(grid).cols) {
        case 2:
            set(0, 0.29 * W);
            break;
        case 3:
            set(0, 0.29 * W);
            set(1, W * 0.71 / 2);
            break;
        case 4:
            set(0, 0.07 * W);
            set(1, 0.22 * W);
            set(2, W * 0.71 / 2);
            break;
        case 5:
            set(0, 0.1 * W);
            set(1, 0.3 * W);
            set(2, 0.2 * W);
            set(3, 0.2 * W);
            break;
        case 6:
            set(0, 0.07 * W);
            set(1, 0.19 * W);
            for (int col = 2; col <= 4; ++col) set(col, W * 0.7 / 2);
            break;
        case 7:
            set(0, 0.07 * W);
            set(1, 0.22 * W);
            for (int col = 2; col <= 5; ++col) set(col, 0.14 * W);
            break;
        case 8:
            set(0, 0.05 * W);
            set(1, 0.19 * W);
            for (int col = 2; col <= 7; ++col) set(col, W * 0.75 / 4);
            break;
        case 9:
            set(0, 0.05 * W);
            set(1, 0.16 * W);
            set(2, 0.07 * W);
            for (int col = 3; col <= 7; ++col) set(col, 0.12 * W);
            break;
        // Any other count, zero included, sets no column.
        default:
            break;
    }
}

// The two option flags decide what shows: the table, the graph, or neither when both are off.
// Visibility is settled first because the geometry below depends on it.
void layoutDataView(MainLayout& s, double PW, double PH) {
    const bool table = s.optBrowse0, graph = s.optBrowse1;
    Control& browse = s.c(QStringLiteral("vfgBrowse"));
    Control& vok = s.c(QStringLiteral("vokGraph"));
    browse.visible = table;
    vok.visible = graph;
    // Only hides the boxes when the graph is off; with the graph on, each box keeps the visibility
    // it came in with. The count is taken before the code below can create chkBrowse entries.
    const int boxes = arrayCount(s, "chkBrowse");
    if (!graph)
        for (int i = 0; i < boxes; ++i) s.c(at("chkBrowse", i)).visible = false;
    s.c(at("lblTitle", 1)).visible = graph;
    s.c(QStringLiteral("cmbBrowse")).visible = graph;
    s.c(QStringLiteral("chkEvent")).visible = table;
    s.c(QStringLiteral("chkOutline")).visible = table;

    Control& opt0 = s.c(at("optBrowse", 0));
    move(opt0, 120, 240);
    Control& opt1 = s.c(at("optBrowse", 1));
    move(opt1, opt0.right() + 120, 240);
    Control& eventOnly = s.c(QStringLiteral("chkEvent"));
    move(eventOnly, opt1.right() + 120, 240);
    move(s.c(QStringLiteral("chkOutline")), eventOnly.right() + 120, 240);

    Control& summary = s.c(QStringLiteral("vfgSummary"));
    if (summary.visible) {
        // The summary leaves most of the page to the table or graph if one of them is on, and
        // takes 80 % of the height otherwise.
        place(summary, 120, opt0.bottom() + 120, PW - 240, (table || graph) ? 0.3 * PH : 0.8 * PH);
        // Placed even while hidden, since the graph and the command buttons take their position
        // from it.
        place(browse, 120, summary.bottom() + 120, PW - 240, PH - summary.bottom() - 240);
        if (vok.visible) place(vok, 120, browse.top, browse.width, PH - summary.bottom() - 920);
    } else {
        place(browse, 120, opt0.bottom() + 120, PW - 240, PH - opt0.bottom() - 240);
        place(vok, 120, browse.top, browse.width, PH - opt0.bottom() - 920);
    }

    // The graph ends at PH - 800 when placed above, leaving room for two rows of controls: with PH
    // 8000 it ends at 7200 and the first row starts at 7320. If the graph is off and the summary
    // shows, its earlier place is used, but then these rows are hidden.
    const double G = vok.bottom() + 120;
    move(s.c(at("chkBrowse", 0)), 120, G);
    move(s.c(at("chkBrowse", 1)), PW / 4, G);
    move(s.c(at("chkBrowse", 2)), PW / 2, G);
    move(s.c(at("chkBrowse", 3)), PW * 3 / 4, G);
    const double K = s.c(at("chkBrowse", 0)).bottom();
    Control& zoom = s.c(at("lblTitle", 1));
    move(zoom, 120, K);
    move(s.c(QStringLiteral("cmbBrowse")), zoom.right() + 240, K);
    move(s.c(at("chkBrowse", 4)), PW / 4, K);
    move(s.c(at("chkBrowse", 5)), PW / 2, K);
    move(s.c(at("chkBrowse", 6)), PW * 3 / 4, K);

    // The buttons are laid from right to left, each from the left edge of the one before. With the
    // table 10000 wide and starting at 120, the left edges are 8920, 7480, 6280 and 5080, each
    // button 1200 wide.
    Control& ret = s.c(at("cmdBrowse", 4));
    place(ret, browse.right() - 0.12 * browse.width, 240, 0.12 * browse.width, eventOnly.height);
    Control& sum = s.c(at("cmdBrowse", 3));
    place(sum, ret.left - ret.width - 240, 240, ret.width, ret.height);
    Control& exp = s.c(at("cmdBrowse", 2));
    place(exp, sum.left - sum.width, 240, sum.width, sum.height);
    place(s.c(at("cmdBrowse", 0)), exp.left - exp.width, 240, exp.width, exp.height);

    browseColumnWidths(s, browse.width);
    if (summary.visible) {
        const double W = summary.width;
        const QString grid = QStringLiteral("vfgSummary");
        const int cols = s.g(grid).cols;
        // The first column and two others fill 96 % of the width; further columns go beyond it.
        if (cols > 0) setColWidth(s, grid, 0, 0.26 * W);
        for (int col = 1; col < cols; ++col) setColWidth(s, grid, col, W * 0.7 / 2);
    }
}

void layoutLastCalibration(MainLayout& s, double PW, double PH) {
    const int M = arrayCount(s, "optHistory");
    // One share more than there are options leaves room for the button at the right, and the
    // divisor is never zero. With three options and PW 10000 each is 2500 wide and the last ends
    // at 7800.
    const double width = PW / (M + 1);
    Control& opt0 = s.c(at("optHistory", 0));
    place(opt0, 60, 240, width, opt0.height);
    Control& opt1 = s.c(at("optHistory", 1));
    place(opt1, opt0.right() + 120, 240, width, opt1.height);
    Control& opt2 = s.c(at("optHistory", 2));
    place(opt2, opt1.right() + 120, 240, width, opt2.height);

    Control& grid = s.c(QStringLiteral("vfgHistory"));
    place(grid, 60, opt0.bottom() + 60, PW - 120, PH - opt0.bottom() - 120);
    place(s.c(QStringLiteral("cmdLastCal")), grid.right() - 0.142 * grid.width, 240, 0.142 * grid.width,
          opt0.height);

    // Column 0 takes 6 %; the columns that show share the rest equally, the hidden gas columns
    // of the date views taking none of it. The shares are of the room inside the frame, so
    // columns that fill it bring no scroll bar.
    const QString name = QStringLiteral("vfgHistory");
    // The reference stays good while setColWidth adds entries, as that changes only this grid's
    // widths map.
    const Grid& history = s.g(name);
    const double W = grid.width - history.frame;
    if (history.cols > 0) setColWidth(s, name, 0, 0.06 * W);
    std::vector<bool> hidden;
    for (int col = 1; col < history.cols; ++col) hidden.push_back(!history.shows(col));
    // The hidden list starts at column 1, so the share of column col is at col - 1.
    const std::vector<double> shares = platform::EqualShares(W * 0.94, hidden);
    for (int col = 1; col < history.cols; ++col)
        if (history.shows(col)) setColWidth(s, name, col, shares[size_t(col - 1)]);
}

// Where a grid's texts are known, the widths this pass set among its shown columns make room
// for the texts that would be cut, out of the columns that have room to spare, or the grid scrolls
// sideways. A column the pass leaves as it is takes part only where its own texts would be cut.
void fitToTexts(Grid& grid) {
    // No needs means the texts were not measured, so the widths of the page layout stand.
    if (grid.needs.empty()) return;
    std::vector<int> cols;
    std::vector<double> shares, needs;
    for (int col = 0; col < grid.cols; ++col) {
        if (!grid.shows(col)) continue;
        const double need = col < int(grid.needs.size()) ? grid.needs[size_t(col)] : 0.0;
        const auto set = grid.widths.find(col);
        double share = 0;
        // A width set by this pass is the starting share. Otherwise the current width is, but only
        // if the text needs more: 800 wide with a need of 900 joins in, with a need of 700 it is
        // passed over and gets no entry.
        if (set != grid.widths.end())
            share = set->second;
        else if (col < int(grid.current.size()) && need > grid.current[size_t(col)])
            share = grid.current[size_t(col)];
        else
            continue;
        // Skipped columns make positions in the lists differ from column numbers, so cols keeps
        // the way back.
        cols.push_back(col);
        shares.push_back(share);
        needs.push_back(need);
    }
    const std::vector<double> widths = platform::FitColumns(shares, needs);
    // Rounds down, unlike setColWidth, so that rounding cannot push the total above what
    // FitColumns gave.
    for (size_t i = 0; i < cols.size(); ++i) grid.widths[cols[i]] = std::floor(widths[i]);
}

void layoutSet(MainLayout& s, double PW, double PH) {
    Control& display = s.c(at("fraOption", 0));
    place(display, 120, 240, 0.3 * PW, 0.7 * PH);
    centre(s.c(QStringLiteral("fraOptionCenter0")), display);

    Control& status = s.c(at("fraOption", 1));
    if (status.visible) {
        const Control& update = s.c(at("cmdOption", 0));
        // The height leaves room for the button row, so that buttons as high as the first end
        // level with the display frame's bottom. Reading that button's height before it is placed
        // is fine, as placing keeps it.
        place(status, display.right() + 120, 240, PW - display.right() - 360,
              display.height - update.height - 120);
        for (int i = 0; i <= 3; ++i) {
            Control& button = s.c(at("cmdOption", i));
            const double left = i == 0 ? status.left : s.c(at("cmdOption", i - 1)).right() + 120;
            // Dividing by 4.2 rather than 4 makes room for the gaps: a frame 8400 wide gives four
            // buttons of 2000 and three gaps of 120, 8360 in all.
            place(button, left, status.bottom() + 120, status.width / 4.2, button.height);
        }
        centre(s.c(QStringLiteral("fraOptionCenter1")), status);
    }

    Control& grid = s.c(QStringLiteral("vfgOption"));
    place(grid, 120, display.bottom() + 120, PW - 240, PH - display.bottom() - 360);
    if (knownLanguage(s)) {
        const int cols = s.g(QStringLiteral("vfgOption")).cols;
        for (int col = 0; col < 3 && col < cols; ++col)
            setColWidth(s, QStringLiteral("vfgOption"), col, 0.99 * grid.width / 3);
    }
    // Cleared at the start of each pass, so it is true only after a pass that laid out this page.
    s.repaintOption = true;
}

}  // namespace

platform::TwipsRect StartSize(double screenWidth, double screenHeight) {
    // Each side is limited on its own: a screen of 20000 by 12000 gives 16000 by 8250, because 0.6
    // of the height is only 7200.
    const double width = screenWidth * 0.8 > kMinOuterWidth ? screenWidth * 0.8 : kMinOuterWidth;
    const double height = screenHeight * 0.6 > kMinOuterHeight ? screenHeight * 0.6 : kMinOuterHeight;
    return {0, 0, width, height};
}

void LayoutMainWindow(MainLayout& s) {
    // Results of an earlier pass are cleared before the return for a minimised window, so no old
    // widths are left to apply.
    s.repaintOption = false;
    for (auto& [name, grid] : s.grids) grid.widths.clear();
    if (s.minimized) return;

    // The window never stays below its minimum size; the frame keeps its thickness.
    if (s.outerWidth < kMinOuterWidth) {
        // The client size grows by the same shortfall, so it must change before the outer size is
        // overwritten: outer 11000 and client 10800 become 11640 and 11440.
        s.clientWidth += kMinOuterWidth - s.outerWidth;
        s.outerWidth = kMinOuterWidth;
    }
    if (s.outerHeight < kMinOuterHeight) {
        s.clientHeight += kMinOuterHeight - s.outerHeight;
        s.outerHeight = kMinOuterHeight;
    }

    // The status line along the bottom; the pages and the page column share the room above it.
    Control& statusLine = s.c(QStringLiteral("sbrMain"));
    const double SW = s.clientWidth, SH = s.clientHeight - statusLine.height;
    place(statusLine, 0, SH, SW, statusLine.height);
    // The button column takes 12 % of the width: with SW 12000 it is 1440 wide from 10440 to
    // 11880, and the pages end 120 before it.
    const double S = 0.12 * SW;
    const int frames = arrayCount(s, "fraMenu");
    for (int i = 0; i < frames; ++i) place(s.c(at("fraMenu", i)), 0, 120, SW - S - 240, SH - 180);

    using PageLayout = void (*)(MainLayout&, double, double);
    // The position in this table is the index of the fraMenu frame, so the two orders must stay
    // the same.
    const PageLayout pages[6] = {layoutDownload, layoutInstrument,      layoutData,
                                 layoutDataView, layoutLastCalibration, layoutSet};
    // Only the first visible page is laid out. The others get their new frame size but keep their
    // contents' places until a pass runs with them visible.
    for (int i = 0; i < frames && i < 6; ++i) {
        const Control& frame = s.c(at("fraMenu", i));
        if (!frame.visible) continue;
        pages[i](s, frame.width, frame.height);
        break;
    }
    // Must follow the page layout, whose widths are the starting shares.
    for (auto& [name, grid] : s.grids) fitToTexts(grid);

    const int N = arrayCount(s, "cmdInst");
    // Avoids dividing by zero below; nothing else is left to place by then.
    if (N == 0) return;
    Control& first = s.c(at("cmdInst", 0));
    // With six buttons the column ends at SH - 60, level with the pages: SH 8040 gives buttons of
    // 1200.
    place(first, SW - S - 120, 180, S, (SH - 840) / N);
    for (int i = 1; i < N; ++i)
        place(s.c(at("cmdInst", i)), first.left, s.c(at("cmdInst", i - 1)).bottom() + 120, first.width,
              first.height);
}

// The caller reads and writes back only the controls named here. One that the layout uses but this
// list lacks would count as zero-sized, and its new place would reach no widget. Array lengths
// matter too, since arrayCount sees only the elements that were read in. The list is built once,
// on the first call.
const QStringList& LayoutControlNames() {
    static const QStringList names = [] {
        QStringList n;
        auto array = [&](const char* name, int count) {
            for (int i = 0; i < count; ++i) n << at(name, i);
        };
        array("fraMenu", 6);
        array("cmdInst", 6);
        n << QStringLiteral("sbrMain");
        array("fraDown", 4);
        array("shpStatus", 4);
        for (int i : {0, 1, 8, 9}) n << at("lblStatus", i);
        array("lblTitle", 2);
        array("chkAutoLoad", 2);
        array("cmdDown", 6);
        n << QStringLiteral("rtbLog") << QStringLiteral("fraDown3Ceneter")
          << QStringLiteral("picOptionToTolvo") << QStringLiteral("cmdInportDat");
        n << QStringLiteral("fraInst") << QStringLiteral("fraInstCeneter") << QStringLiteral("vfgInst")
          << QStringLiteral("vfgInstSensor");
        n << QStringLiteral("tvwLog") << QStringLiteral("fraLog") << QStringLiteral("fraLogCenter")
          << QStringLiteral("lvwLog") << QStringLiteral("vfgLog") << QStringLiteral("cmdDetail")
          << QStringLiteral("chkRawData");
        array("optBrowse", 2);
        array("chkBrowse", 7);
        array("cmdBrowse", 5);
        n << QStringLiteral("chkEvent") << QStringLiteral("chkOutline") << QStringLiteral("vfgSummary")
          << QStringLiteral("vfgBrowse") << QStringLiteral("vokGraph") << QStringLiteral("cmbBrowse");
        array("optHistory", 3);
        n << QStringLiteral("vfgHistory") << QStringLiteral("cmdLastCal");
        array("fraOption", 2);
        array("cmdOption", 4);
        n << QStringLiteral("fraOptionCenter0") << QStringLiteral("fraOptionCenter1")
          << QStringLiteral("vfgOption");
        return n;
    }();
    return names;
}

// These grids are in the control list as well: that one carries their place and visibility, this
// one their columns.
const QStringList& LayoutGridNames() {
    static const QStringList names = {QStringLiteral("vfgInst"),    QStringLiteral("vfgInstSensor"),
                                      QStringLiteral("vfgLog"),     QStringLiteral("vfgBrowse"),
                                      QStringLiteral("vfgSummary"), QStringLiteral("vfgHistory"),
                                      QStringLiteral("vfgOption")};
    return names;
}

}  // namespace frmMainLayout
