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

}  // namespace IntermittenceLayout
