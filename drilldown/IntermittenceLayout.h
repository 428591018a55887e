#pragma once
// Where the alarm-trend window puts its controls for a client area and a view, in twips. A pure
// function of the sizes, so the rules test without a window.

#include <array>

#include "platform/widgets/Twips.h"

namespace IntermittenceLayout {

// The smallest outer size the window keeps.
inline constexpr double kMinWidth = 11640;
inline constexpr double kMinHeight = 8250;

// Design sizes of the controls whose size the layout keeps.
inline constexpr double kOptionWidth0 = 1092, kOptionWidth1 = 972, kRowHeight = 252;
inline constexpr double kEventOnlyWidth = 1575;
inline constexpr std::array<double, 7> kBoxWidths{2175, 1875, 1995, 2415, 2415, 855, 1035};
inline constexpr double kZoomListWidth = 1452, kZoomListHeight = 300;

struct Input {
    double clientWidth = 0, clientHeight = 0;  // SW, SH
    bool summaryShown = false;
    double zoomLabelWidth = 600, zoomLabelHeight = kRowHeight;  // the label sized to its text
    // The height that shows every row of the summary; 0 when not known.
    double summaryRowsHeight = 0;
};

struct Places {
    platform::TwipsRect fraMenu;
    // Inside the frame:
    platform::TwipsRect optBrowse0, optBrowse1, chkEvent;
    platform::TwipsRect vfgSummary, vfgBrowse, vokGraph;
    std::array<platform::TwipsRect, 7> chkBrowse;
    platform::TwipsRect lblTitle1, cmbBrowse;
    std::array<platform::TwipsRect, 5> cmdBrowse;  // element 1 is never placed
    // Column widths of the data table (columns 0 to 4; column 5 keeps its own) and of the summary.
    std::array<double, 5> browseColumns{};
    std::array<double, 5> summaryColumns{};
};

Places Compute(const Input& in);

// The summary's height: 0.3 of the frame's, or as much more as its rows need up to half the
// frame, so that its last rows (warning and alarm) show at the window's first size.
double SummaryHeight(double frameHeight, double rowsHeight);

// The window's outer size at opening and the smallest it keeps: the main window's outer size,
// at least the minimum size, but never more than the screen's available area holds.
struct Opening {
    double width = 0, height = 0, minWidth = 0, minHeight = 0;
};
Opening OpeningSize(double mainWidth, double mainHeight, double availableWidth, double availableHeight);

}  // namespace IntermittenceLayout
