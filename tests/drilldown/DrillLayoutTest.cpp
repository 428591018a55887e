// The alarm-trend window's layout rules in twips and the file name its Export proposes: pure
// functions, checked without a window.
#include <gtest/gtest.h>

#include "drilldown/ExportName.h"
#include "drilldown/IntermittenceLayout.h"

namespace {

using platform::TwipsRect;

TEST(DrillLayoutTest, TheFrameTheTableTheGraphAndTheBoxesShareTheClientArea) {
    IntermittenceLayout::Input in;
    in.clientWidth = 12000;
    in.clientHeight = 9000;
    in.zoomLabelWidth = 500;
    in.zoomLabelHeight = 240;

    in.summaryShown = false;
    auto p = IntermittenceLayout::Compute(in);
    // The frame leaves a strip of 0.12 x 12000 + 240 on the right.
    EXPECT_EQ(p.fraMenu, (TwipsRect{0, 120, 10320, 8820}));
    EXPECT_EQ(p.optBrowse0, (TwipsRect{120, 240, 1092, 252}));
    EXPECT_EQ(p.optBrowse1, (TwipsRect{1332, 240, 972, 252}));
    EXPECT_EQ(p.chkEvent, (TwipsRect{2424, 240, 1575, 252}));
    // Below the options (bottom 492): the table ends 120, the graph 800 above the frame's bottom.
    EXPECT_EQ(p.vfgBrowse, (TwipsRect{120, 612, 10080, 8088}));
    EXPECT_EQ(p.vokGraph, (TwipsRect{120, 612, 10080, 7408}));
    EXPECT_EQ(p.chkBrowse[0], (TwipsRect{120, 8140, 2175, 252}));
    EXPECT_EQ(p.chkBrowse[1], (TwipsRect{2580, 8140, 1875, 252}));
    EXPECT_EQ(p.chkBrowse[2], (TwipsRect{5160, 8140, 1995, 252}));
    EXPECT_EQ(p.chkBrowse[3], (TwipsRect{7740, 8140, 2415, 252}));
    EXPECT_EQ(p.lblTitle1, (TwipsRect{120, 8392, 500, 240}));
    EXPECT_EQ(p.cmbBrowse, (TwipsRect{860, 8392, 1452, 300}));
    EXPECT_EQ(p.chkBrowse[4], (TwipsRect{2580, 8392, 2415, 252}));
    EXPECT_EQ(p.chkBrowse[5], (TwipsRect{5160, 8392, 855, 252}));
    EXPECT_EQ(p.chkBrowse[6], (TwipsRect{7740, 8392, 1035, 252}));
    // Buttons of 0.12 x 10080 from the table's right edge leftwards; 240 between Summary and Return.
    const double w = 0.12 * 10080;
    EXPECT_DOUBLE_EQ(p.cmdBrowse[4].left + w, 10200);
    EXPECT_DOUBLE_EQ(p.cmdBrowse[3].left + w, p.cmdBrowse[4].left - 240);
    EXPECT_DOUBLE_EQ(p.cmdBrowse[2].left + w, p.cmdBrowse[3].left);
    EXPECT_DOUBLE_EQ(p.cmdBrowse[0].left + w, p.cmdBrowse[2].left);
    for (int i : {0, 2, 3, 4}) {
        EXPECT_DOUBLE_EQ(p.cmdBrowse[size_t(i)].width, w);
        EXPECT_EQ(p.cmdBrowse[size_t(i)].top, 240);
        EXPECT_EQ(p.cmdBrowse[size_t(i)].height, 252);
    }
    // 0.07, 0.19 and 0.35 of 10080, whole twips with halves to even.
    EXPECT_EQ(p.browseColumns, (std::array<double, 5>{706, 1915, 3528, 3528, 3528}));

    in.summaryShown = true;
    p = IntermittenceLayout::Compute(in);
    EXPECT_EQ(p.vfgSummary, (TwipsRect{120, 612, 10080, 0.3 * 8820}));
    const double below = 612 + 0.3 * 8820;
    EXPECT_EQ(p.vfgBrowse, (TwipsRect{120, below + 120, 10080, 8820 - below - 240}));
    EXPECT_EQ(p.vokGraph, (TwipsRect{120, below + 120, 10080, 8820 - below - 920}));
    EXPECT_DOUBLE_EQ(p.vfgBrowse.top + p.vfgBrowse.height, 8820 - 120);
    EXPECT_DOUBLE_EQ(p.vokGraph.top + p.vokGraph.height, 8820 - 800);
    EXPECT_EQ(p.summaryColumns, (std::array<double, 5>{2621, 3528, 3528, 3528, 3528}));
}

// The summary shows all its rows where half the frame holds them, never less than 0.3 of it.
TEST(DrillLayoutTest, TheSummaryGrowsToShowItsRows) {
    const struct {
        double frame, rows, want;
    } cases[] = {
        {8820, 0, 0.3 * 8820},     // rows not known
        {8820, 2000, 0.3 * 8820},  // they fit in 0.3
        {8820, 3450, 3450},        // eleven rows at the first size
        {8820, 6000, 0.5 * 8820},  // the table or graph keeps half
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(IntermittenceLayout::SummaryHeight(c.frame, c.rows), c.want) << c.rows;
    IntermittenceLayout::Input in;
    in.clientWidth = 12600;
    in.clientHeight = 9000;
    in.summaryShown = true;
    in.summaryRowsHeight = 3450;
    const auto p = IntermittenceLayout::Compute(in);
    EXPECT_EQ(p.vfgSummary.height, 3450);
    EXPECT_DOUBLE_EQ(p.vokGraph.top + p.vokGraph.height, p.fraMenu.height - 800);
}

// The window opens at the main window's outer size within the screen's free area.
TEST(DrillLayoutTest, TheWindowOpensWithinTheScreen) {
    const struct {
        const char* what;
        double mainW, mainH, screenW, screenH;
        IntermittenceLayout::Opening want;
    } cases[] = {
        {"as big as the main window", 13000, 9500, 19200, 15360, {13000, 9500, 11640, 8250}},
        {"never below the minimum", 9000, 6000, 19200, 15360, {11640, 8250, 11640, 8250}},
        {"a main window larger than the screen", 12900, 9450, 12600, 9000, {12600, 9000, 11640, 8250}},
        {"a screen below the minimum", 12600, 9000, 9600, 7200, {9600, 7200, 9600, 7200}},
    };
    for (const auto& c : cases) {
        const auto o = IntermittenceLayout::OpeningSize(c.mainW, c.mainH, c.screenW, c.screenH);
        EXPECT_EQ(o.width, c.want.width) << c.what;
        EXPECT_EQ(o.height, c.want.height) << c.what;
        EXPECT_EQ(o.minWidth, c.want.minWidth) << c.what;
        EXPECT_EQ(o.minHeight, c.want.minHeight) << c.what;
    }
}

TEST(DrillLayoutTest, ExportProposesSampleFirstThenTheLastPathWithItsExtensionMade) {
    struct Case {
        const char* last;
        const char* folder;
        bool table;
        const char* proposed;
    };
    const Case cases[] = {
        {"", "/data/zd", true, "/data/zd/Sample.csv"},
        {"", "/data/zd/", false, "/data/zd/Sample.bmp"},
        {"", "C:\\", true, "C:\\Sample.csv"},
        {"/out/trend.csv", "/x", false, "/out/trend.bmp"},
        {"/out/trend.txt", "/x", true, "/out/trend.csv"},
        {"/out/TREND.CSV", "/x", true, "/out/TREND.CSV"},
        {"/out/trend.BMP", "/x", false, "/out/trend.BMP"},
        // Extensions of other lengths: only what follows the last dot is replaced.
        {"/out/trend.jpeg", "/x", false, "/out/trend.bmp"},
        {"/out/trend.c", "/x", true, "/out/trend.csv"},
        {"/out/v1.2/trend", "/x", true, "/out/v1.2/trend.csv"},
        {"/out/trend.", "/x", true, "/out/trend.csv"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExportName::Proposed(QString::fromUtf8(c.last), QString::fromUtf8(c.folder), c.table),
                  QString::fromUtf8(c.proposed))
            << c.last;
}

}  // namespace
