#pragma once
// The main window's layout as a pure function of the window's client size and the current
// geometry, visibility and column counts of its controls. frmMain reads its controls into a
// MainLayout, runs LayoutMainWindow and writes the result back; tests run it without a window.

#include <QString>
#include <QStringList>

#include <map>
#include <vector>

#include "platform/widgets/Twips.h"

namespace frmMainLayout {

inline constexpr double kMinOuterWidth = 11640;
inline constexpr double kMinOuterHeight = 8250;

struct Control {
    double left = 0, top = 0, width = 0, height = 0;
    bool visible = true;

    double right() const { return left + width; }
    double bottom() const { return top + height; }
    platform::TwipsRect rect() const { return {left, top, width, height}; }
};

struct Grid {
    int cols = 0;
    std::vector<bool> hidden;     // per column; a column without an entry shows
    std::vector<double> needs;    // per column, the twips its texts need; empty when not known
    std::vector<double> current;  // per column, the twips it is wide before this pass
    double frame = 0;  // twips the grid's frame (both sides) and its vertical scroll bar take of its width
    // Only the columns this pass set, in whole twips.
    std::map<int, double> widths;

    bool shows(int col) const { return col >= int(hidden.size()) || !hidden[size_t(col)]; }
};

struct MainLayout {
    bool minimized = false;
    double outerWidth = 0, outerHeight = 0;    // the window with its frame
    double clientWidth = 0, clientHeight = 0;  // SW, SH
    QString language;                          // text 101: "EN" or "JP"
    bool optBrowse0 = false, optBrowse1 = false;
    // Every control the layout reads or places, by object name ("cmdInst(0)"); a name missing
    // here reads as a zero-sized visible control.
    std::map<QString, Control> controls;
    std::map<QString, Grid> grids;  // by name; cols in, widths out

    // Out: vfgOption is to be repainted.
    bool repaintOption = false;

    Control& c(const QString& name) { return controls[name]; }
    Grid& g(const QString& name) { return grids[name]; }
};

// The outer size of the window at the start after the first one that saved settings: 0.8 of the
// screen's width and 0.6 of its height, at least the minimum size.
platform::TwipsRect StartSize(double screenWidth, double screenHeight);

// One pass of the main window's resize handling.
void LayoutMainWindow(MainLayout& s);

// Every control name the layout reads or places, and the grids whose columns it sets.
// The widths of every grid also follow their texts' needs (platform::FitColumns): no text is cut,
// and a grid whose texts need more than its width scrolls sideways.
const QStringList& LayoutControlNames();
const QStringList& LayoutGridNames();

}  // namespace frmMainLayout
