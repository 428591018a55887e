// The main window's layout as a pure function: the example sizes, the minimum size, the page
// rules and the column-width tables, without a window.
#include <gtest/gtest.h>

#include <cmath>

#include "app/frmMainLayout.h"

using frmMainLayout::Control;
using frmMainLayout::Grid;
using frmMainLayout::MainLayout;

namespace {

// Builds the key of one element of a control array: at("cmdInst", 5) gives "cmdInst(5)".
QString at(const char* name, int index) {
    return QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(index);
}

// Every control the layout knows, with the design sizes that enter its formulas; one page shown.
MainLayout windowShowing(int page, double clientWidth = 11520, double clientHeight = 7800) {
    // The default client size plus a frame of 120 by 450 gives 11640 x 8250, exactly the minimum
    // window, so the pass does not enlarge it and the expected numbers can be worked out from
    // 11520 x 7800.
    MainLayout s;
    s.outerWidth = clientWidth + 120;
    s.outerHeight = clientHeight + 450;
    s.clientWidth = clientWidth;
    s.clientHeight = clientHeight;
    s.language = QStringLiteral("EN");
    // Each known name starts with a default Control. Several tests read a width still at 0 as
    // proof that the pass did not touch that control.
    for (const QString& name : frmMainLayout::LayoutControlNames()) s.controls[name] = Control{};
    // Page -1 matches no index and so leaves all six pages hidden.
    for (int i = 0; i < 6; ++i) s.c(at("fraMenu", i)).visible = i == page;
    s.c(at("fraDown", 0)).height = 612;
    s.c(at("fraDown", 1)).height = 975;
    for (int i = 0; i < 4; ++i) s.c(at("shpStatus", i)) = {0, 0, 200, 200, true};
    s.c(at("lblStatus", 0)) = {0, 0, 1092, 252, true};
    for (int i : {1, 8, 9}) s.c(at("lblStatus", i)) = {0, 0, 852, 252, true};
    s.c(at("lblTitle", 0)) = {0, 0, 1500, 252, true};
    s.c(at("lblTitle", 1)) = {0, 0, 600, 252, true};
    s.c(QStringLiteral("fraDown3Ceneter")) = {0, 0, 5055, 975, true};
    s.c(QStringLiteral("fraInstCeneter")) = {0, 0, 2415, 3015, true};
    s.c(QStringLiteral("fraLogCenter")) = {0, 0, 2655, 975, true};
    s.c(QStringLiteral("chkRawData")) = {0, 0, 1215, 465, true};
    for (int i = 0; i < 2; ++i) s.c(at("optBrowse", i)) = {0, 0, 855, 252, true};
    s.c(QStringLiteral("chkEvent")) = {0, 0, 1215, 252, true};
    s.c(QStringLiteral("chkOutline")) = {0, 0, 1455, 252, true};
    for (int i = 0; i < 7; ++i) s.c(at("chkBrowse", i)) = {0, 0, 2000, 252, true};
    for (int i = 0; i < 3; ++i) s.c(at("optHistory", i)) = {0, 0, 2000, 252, true};
    s.c(QStringLiteral("fraOptionCenter0")) = {0, 0, 2055, 3135, true};
    s.c(QStringLiteral("fraOptionCenter1")) = {0, 0, 5895, 2595, true};
    for (int i = 0; i < 4; ++i) s.c(at("cmdOption", i)) = {0, 0, 1000, 372, true};
    // A visible summary changes how the Data View divides its height, so it starts hidden and a
    // test has to switch it on.
    s.c(QStringLiteral("vfgSummary")).visible = false;
    return s;
}

// Compares with a small tolerance because the positions come from floating-point products such as
// 0.88 x 11520 - 240 = 9897.6.
void expectRect(const Control& c, double left, double top, double width, double height) {
    EXPECT_NEAR(c.left, left, 1e-6);
    EXPECT_NEAR(c.top, top, 1e-6);
    EXPECT_NEAR(c.width, width, 1e-6);
    EXPECT_NEAR(c.height, height, 1e-6);
}

}  // namespace

TEST(frmMainLayout, ExampleClientSizeGivesFramesButtonsAndInformationLog) {
    MainLayout s = windowShowing(0);
    frmMainLayout::LayoutMainWindow(s);
    // Hidden pages get the same rectangle as the visible one. The height is 7800 - 120 above - 60
    // below = 7620.
    for (int i = 0; i < 6; ++i) expectRect(s.c(at("fraMenu", i)), 0, 120, 9897.6, 7620);
    // The button column starts 120 right of the pages, at 9897.6 + 120, and takes 0.12 x 11520 =
    // 1382.4, which ends it 120 before the client edge.
    expectRect(s.c(at("cmdInst", 0)), 10017.6, 180, 1382.4, 1160);
    for (int i = 1; i < 6; ++i) {
        EXPECT_NEAR(s.c(at("cmdInst", i)).left, 10017.6, 1e-6);
        EXPECT_NEAR(s.c(at("cmdInst", i)).top, s.c(at("cmdInst", i - 1)).bottom() + 120, 1e-6);
    }
    // Six buttons of 1160 and five gaps of 120 fill 7560 units, from 180 to 7740; the last one
    // starts at 180 + 5 x 1280 = 6580.
    EXPECT_NEAR(s.c(at("cmdInst", 5)).top, 6580, 1e-6);
    EXPECT_NEAR(s.c(at("cmdInst", 5)).bottom(), 7740, 1e-6);  // 60 above the bottom
    // The log takes 0.6 x 9897.6 of the page's width and 0.55 x 7620 of its height.
    EXPECT_NEAR(s.c(QStringLiteral("rtbLog")).width, 5938.56, 1e-6);
    EXPECT_NEAR(s.c(QStringLiteral("rtbLog")).height, 4191, 1e-6);
}

TEST(frmMainLayout, DownloadPageStacksItsFramesAndButtons) {
    MainLayout s = windowShowing(0);
    frmMainLayout::LayoutMainWindow(s);
    // Page width and height at the default client size. Positions below are relative to the
    // containing frame, which is why the first button inside a group starts at 120, 240 again.
    const double PW = 9897.6, PH = 7620;
    const Control& status = s.c(at("fraDown", 0));
    expectRect(status, 120, 240, 0.6 * PW, 612);
    // The four status shapes start at quarters of the frame's width, so the last is at 3/4 x
    // 5938.56 = 4453.92, with its label 60 to its right.
    EXPECT_NEAR(s.c(at("shpStatus", 3)).left, status.width * 3 / 4, 1e-6);
    EXPECT_NEAR(s.c(at("lblStatus", 9)).left, s.c(at("shpStatus", 3)).right() + 60, 1e-6);
    const Control& log = s.c(QStringLiteral("rtbLog"));
    // The 252 is the height of the title label between the status frame and the log: 852 + 60 +
    // 252 + 120 = 1284.
    EXPECT_NEAR(log.top, status.bottom() + 60 + 252 + 120, 1e-6);
    // The lowest frame takes what the log leaves: it starts at 5475 + 120 and is 7620 - 5475 - 240
    // = 1905 high, ending 120 above the page's bottom.
    expectRect(s.c(at("fraDown", 3)), 120, log.bottom() + 120, 0.6 * PW, PH - log.bottom() - 240);
    const Control& autoMode = s.c(at("fraDown", 1));
    // The right column begins 60 beside the log and ends 60 before the page's edge: 6118.56 +
    // 3719.04 = 9837.6.
    expectRect(autoMode, log.right() + 60, 240, PW - log.width - 240, 975);
    expectRect(s.c(at("chkAutoLoad", 1)), 120, 240 + 195 + 60, autoMode.width - 240, 195);
    const Control& commands = s.c(at("fraDown", 2));
    expectRect(commands, log.right() + 60, autoMode.bottom(), PW - log.width - 240,
               PH - autoMode.bottom() - 120);
    const Control& first = s.c(at("cmdDown", 0));
    // The frame's height is divided into nine slots after 900 is set aside for margins and gaps:
    // (6285 - 900) / 9 is about 598.3 per button.
    expectRect(first, 120, 240, commands.width - 240, (commands.height - 900) / 9);
    const Control& last = s.c(at("cmdDown", 5));
    EXPECT_NEAR(last.top, 240 + 5 * (first.height + 120), 1e-6);
    EXPECT_FALSE(last.visible);  // keeps its slot, hidden
    EXPECT_FALSE(s.c(QStringLiteral("picOptionToTolvo")).visible);
    // Two slots below the hidden button, so one whole slot lies between them. Hiding cmdDown(5)
    // must not move the controls that follow it.
    EXPECT_NEAR(s.c(QStringLiteral("cmdInportDat")).top, last.top + 2 * (last.height + 120), 1e-6);
    const Control& inner = s.c(QStringLiteral("fraDown3Ceneter"));
    // The inner frame keeps its design size and is only centred, then raised by 240: 1905 / 2 -
    // 487.5 - 240 = 225 from the top.
    EXPECT_NEAR(inner.left, s.c(at("fraDown", 3)).width / 2 - 5055 / 2.0, 1e-6);
    EXPECT_NEAR(inner.top, s.c(at("fraDown", 3)).height / 2 - 975 / 2.0 - 240, 1e-6);
    EXPECT_EQ(inner.width, 5055);
}

TEST(frmMainLayout, MinimisedWindowMovesNothing) {
    MainLayout s = windowShowing(0);
    s.minimized = true;
    // A copy is needed because the pass changes the controls in place.
    const auto before = s.controls;
    frmMainLayout::LayoutMainWindow(s);
    for (const auto& [name, c] : before) {
        EXPECT_EQ(s.controls[name].left, c.left) << name.toStdString();
        EXPECT_EQ(s.controls[name].width, c.width) << name.toStdString();
    }
}

// The status line runs along the bottom at its own height; the pages and the page column take the
// room above it as they take the whole client area without it.
TEST(frmMainLayout, TheStatusLineTakesTheBottomAndThePagesTheRoomAboveIt) {
    for (int page = 0; page < 6; ++page) {
        // The reference window has no status line but a client area 300 lower, which should give
        // the same page layout as a full window with a status line of 300.
        MainLayout without = windowShowing(page, 11520, 7800 - 300);
        // With the helper's 7950 the window would be below the minimum height of 8250, and the
        // pass would enlarge it and its client area, spoiling the comparison.
        without.outerHeight = 7800 + 450;
        frmMainLayout::LayoutMainWindow(without);
        MainLayout s = windowShowing(page);
        s.c(QStringLiteral("sbrMain")).height = 300;
        frmMainLayout::LayoutMainWindow(s);
        expectRect(s.c(QStringLiteral("sbrMain")), 0, 7500, 11520, 300);
        for (const auto& [name, c] : without.controls) {
            // The status line is the one control that has to differ between the two windows.
            if (name == QLatin1String("sbrMain")) continue;
            // Names the control in a failure message, since expectRect reports the same source
            // lines for each one.
            SCOPED_TRACE(name.toStdString());
            expectRect(s.c(name), c.left, c.top, c.width, c.height);
        }
        // The usual margin of 60 is now measured from the top of the status line instead of the
        // client's bottom edge.
        EXPECT_NEAR(s.c(at("cmdInst", 5)).bottom(), 7500 - 60, 1e-6);
        EXPECT_NEAR(s.c(at("fraMenu", 0)).bottom(), 7500 - 60, 1e-6);
    }
}

TEST(frmMainLayout, WindowNeverStaysBelowItsMinimumSize) {
    struct Case {
        double outerWidth, outerHeight, wantWidth, wantHeight;
    };
    // Width and height are raised independently: 9000 x 9000 becomes 11640 x 9000.
    const Case cases[] = {
        {9000, 7000, 11640, 8250},
        {9000, 9000, 11640, 9000},
        {12000, 7000, 12000, 8250},
        {13000, 9500, 13000, 9500},
    };
    for (const Case& c : cases) {
        MainLayout s = windowShowing(0);
        // The four sizes are replaced together so that outer minus client stays 120 by 450, the
        // frame thickness the pass must preserve.
        s.outerWidth = c.outerWidth;
        s.outerHeight = c.outerHeight;
        s.clientWidth = c.outerWidth - 120;
        s.clientHeight = c.outerHeight - 450;
        frmMainLayout::LayoutMainWindow(s);
        EXPECT_EQ(s.outerWidth, c.wantWidth);
        EXPECT_EQ(s.outerHeight, c.wantHeight);
        // The frame keeps its thickness; the pass lays out at the resulting client size.
        EXPECT_EQ(s.clientWidth, c.wantWidth - 120);
        // Shows that the enlarged size is used in the same pass: an outer width of 9000 gives a
        // page of 0.88 x 11520 - 240 = 9897.6, not the 7574.4 that the old client width would
        // give.
        EXPECT_NEAR(s.c(at("fraMenu", 0)).width, s.clientWidth * 0.88 - 240, 1e-6);
    }
}

TEST(frmMainLayout, StartSizeIsAShareOfTheScreenWithTheMinimum) {
    EXPECT_EQ(frmMainLayout::StartSize(15360, 11520).width, 12288);  // 1024 px at 15 twips per pixel
    // The width share is 0.8, and 0.8 x 12000 = 9600 lies below the minimum, so 11640 is returned.
    EXPECT_EQ(frmMainLayout::StartSize(12000, 9000).width, 11640);   // 800 px
    EXPECT_EQ(frmMainLayout::StartSize(15360, 11520).height, 8250);  // 0.6 x 11520 = 6912 is too low
    // Here the height share counts, as 0.6 x 16200 = 9720 is above the minimum of 8250.
    EXPECT_EQ(frmMainLayout::StartSize(28800, 16200).height, 9720);
}

TEST(frmMainLayout, OnlyTheFirstVisiblePageIsLaidOut) {
    MainLayout s = windowShowing(2);
    // Pages 2 and 4 are now both visible; the lower index wins.
    s.c(at("fraMenu", 4)).visible = true;
    frmMainLayout::LayoutMainWindow(s);
    EXPECT_GT(s.c(QStringLiteral("tvwLog")).width, 0);
    EXPECT_EQ(s.c(QStringLiteral("vfgHistory")).width, 0);  // page 4 untouched

    // With no page visible the pass still has to place the button column, but no page content.
    MainLayout none = windowShowing(-1);
    frmMainLayout::LayoutMainWindow(none);
    EXPECT_EQ(none.c(QStringLiteral("rtbLog")).width, 0);
    EXPECT_GT(none.c(at("cmdInst", 0)).width, 0);  // the buttons are always placed
}

TEST(frmMainLayout, EveryPageKeepsPositiveSizesAtTheMinimumWindow) {
    for (int page = 0; page < 6; ++page) {
        MainLayout s = windowShowing(page, 11640 - 120, 8250 - 450);
        s.c(QStringLiteral("sbrMain")).height = 330;  // a large display font's status line
        // Makes page 3 lay out its table; the other pages are not affected by this choice.
        s.optBrowse0 = true;
        frmMainLayout::LayoutMainWindow(s);
        for (const auto& [name, c] : s.controls) {
            // Zero is allowed because controls on pages that were not laid out keep their default
            // size.
            EXPECT_GE(c.width, 0) << page << " " << name.toStdString();
            EXPECT_GE(c.height, 0) << page << " " << name.toStdString();
        }
        if (page == 2) {
            // The detail button gets the height left over on its page. Here that is 0.16 x 7290 -
            // 840 = 326.4; it would reach zero at a page height of 5250.
            EXPECT_GT(s.c(QStringLiteral("cmdDetail")).height, 0);
        }
    }
}

TEST(frmMainLayout, DataViewShowsTableOrGraphByTheOptionButtons) {
    MainLayout table = windowShowing(3);
    // The option buttons' states are inputs of their own in MainLayout, apart from the rectangles
    // and visibility of the controls optBrowse(0) and optBrowse(1).
    table.optBrowse0 = true;
    frmMainLayout::LayoutMainWindow(table);
    EXPECT_TRUE(table.c(QStringLiteral("vfgBrowse")).visible);
    EXPECT_FALSE(table.c(QStringLiteral("vokGraph")).visible);
    // The series boxes, the second title and the combo box belong to the graph, so the table view
    // hides them.
    for (int i = 0; i < 7; ++i) EXPECT_FALSE(table.c(at("chkBrowse", i)).visible);
    EXPECT_FALSE(table.c(at("lblTitle", 1)).visible);
    EXPECT_FALSE(table.c(QStringLiteral("cmbBrowse")).visible);
    EXPECT_TRUE(table.c(QStringLiteral("chkEvent")).visible);
    EXPECT_TRUE(table.c(QStringLiteral("chkOutline")).visible);

    MainLayout graph = windowShowing(3);
    graph.optBrowse1 = true;
    graph.c(at("chkBrowse", 2)).visible = false;  // the page's own choice stays
    frmMainLayout::LayoutMainWindow(graph);
    EXPECT_FALSE(graph.c(QStringLiteral("vfgBrowse")).visible);
    EXPECT_TRUE(graph.c(QStringLiteral("vokGraph")).visible);
    EXPECT_TRUE(graph.c(at("chkBrowse", 1)).visible);
    EXPECT_FALSE(graph.c(at("chkBrowse", 2)).visible);
    EXPECT_TRUE(graph.c(QStringLiteral("cmbBrowse")).visible);
    EXPECT_FALSE(graph.c(QStringLiteral("chkOutline")).visible);

    // The table is hidden here but still gets its rectangle, so its height and right edge can
    // serve as references.
    const Control& browse = graph.c(QStringLiteral("vfgBrowse"));
    const Control& vok = graph.c(QStringLiteral("vokGraph"));
    // Two rows of 252 below a gap of 120 need 624 of these 680 units.
    EXPECT_NEAR(browse.height - vok.height, 680, 1e-6);  // room for the two check-box rows
    EXPECT_NEAR(graph.c(at("chkBrowse", 0)).top, vok.bottom() + 120, 1e-6);
    EXPECT_NEAR(graph.c(at("chkBrowse", 4)).top, vok.bottom() + 120 + 252, 1e-6);
    // Left margin 120, then the 600 of lblTitle(1), then a gap of 240: the combo box starts at
    // 960.
    EXPECT_NEAR(graph.c(QStringLiteral("cmbBrowse")).left, 120 + 600 + 240, 1e-6);

    // Print, Export and Summary touch; Return stands 240 apart at the table's right edge.
    const Control& ret = graph.c(at("cmdBrowse", 4));
    // The row is checked from right to left. The order on screen is 0, 2, 3, 4, which differs from
    // a plain count of the indexes.
    EXPECT_NEAR(ret.right(), browse.right(), 1e-6);
    EXPECT_NEAR(ret.height, 252, 1e-6);
    EXPECT_NEAR(graph.c(at("cmdBrowse", 3)).right(), ret.left - 240, 1e-6);
    EXPECT_NEAR(graph.c(at("cmdBrowse", 2)).right(), graph.c(at("cmdBrowse", 3)).left, 1e-6);
    EXPECT_NEAR(graph.c(at("cmdBrowse", 0)).right(), graph.c(at("cmdBrowse", 2)).left, 1e-6);
}

TEST(frmMainLayout, SummaryWithoutTableOrGraphTakesMostOfThePage) {
    MainLayout s = windowShowing(3);
    s.c(QStringLiteral("vfgSummary")).visible = true;
    s.g(QStringLiteral("vfgSummary")).cols = 3;
    frmMainLayout::LayoutMainWindow(s);
    // Neither option button is set, so the summary has the page to itself: 0.8 x 7620 = 6096.
    EXPECT_NEAR(s.c(QStringLiteral("vfgSummary")).height, 0.8 * 7620, 1e-6);
    EXPECT_FALSE(s.c(QStringLiteral("vfgBrowse")).visible);
    EXPECT_FALSE(s.c(QStringLiteral("vokGraph")).visible);
    const double W = s.c(QStringLiteral("vfgSummary")).width;
    EXPECT_EQ(s.g(QStringLiteral("vfgSummary")).widths.at(0), std::nearbyint(0.26 * W));
    EXPECT_EQ(s.g(QStringLiteral("vfgSummary")).widths.at(2), std::nearbyint(W * 0.35));

    // Running the pass again on the same state must shrink the summary to 0.3 x 7620 = 2286, so
    // its height follows the page and not the previous result.
    s.optBrowse0 = true;
    frmMainLayout::LayoutMainWindow(s);
    EXPECT_NEAR(s.c(QStringLiteral("vfgSummary")).height, 0.3 * 7620, 1e-6);
}

// Column widths per grid and column count: the set columns, rounded halves to even.
TEST(frmMainLayout, ColumnWidthTables) {
    // One row per grid and column count. Columns after the listed shares must get no entry in
    // widths, which leaves them as the grid has them.
    struct Case {
        int page;
        const char* grid;
        int cols;
        std::vector<double> shares;  // of W, for columns 0..n; empty: nothing set
    };
    // Three of the six columns of vfgOption each take a third of 99 % of the width: 0.33 x 9657.6
    // rounds to 3187.
    const double s3 = 0.99 / 3;
    const Case cases[] = {
        {1, "vfgInst", 5, {0.19, 0.25, 0.12, 0.12}},
        {1, "vfgInst", 6, {0.19, 0.25, 0.12, 0.12, 0.12}},
        {1, "vfgInst", 4, {}},
        {2, "vfgLog", 2, {0.3}},
        {2, "vfgLog", 3, {0.3, 0.35}},
        {2, "vfgLog", 4, {0.3, 0.7 / 3, 0.7 / 3}},
        {2, "vfgLog", 5, {0.25, 0.35, 0.35, 0.35}},  // 1.3 x W together
        {2, "vfgLog", 6, {}},
        {3, "vfgBrowse", 2, {0.29}},
        {3, "vfgBrowse", 3, {0.29, 0.355}},
        {3, "vfgBrowse", 4, {0.07, 0.22, 0.355}},
        {3, "vfgBrowse", 5, {0.1, 0.3, 0.2, 0.2}},
        {3, "vfgBrowse", 6, {0.07, 0.19, 0.35, 0.35, 0.35}},  // 1.31 x W together
        {3, "vfgBrowse", 7, {0.07, 0.22, 0.14, 0.14, 0.14, 0.14}},
        {3, "vfgBrowse", 8, {0.05, 0.19, 0.1875, 0.1875, 0.1875, 0.1875, 0.1875, 0.1875}},
        {3, "vfgBrowse", 9, {0.05, 0.16, 0.07, 0.12, 0.12, 0.12, 0.12, 0.12}},
        {3, "vfgBrowse", 10, {}},
        {4, "vfgHistory", 1, {0.06}},
        {4, "vfgHistory", 5, {0.06, 0.235, 0.235, 0.235, 0.235}},
        {5, "vfgOption", 6, {s3, s3, s3}},
    };
    for (const Case& c : cases) {
        MainLayout s = windowShowing(c.page);
        // Needed for the vfgBrowse rows, whose grid is shown only with this option; it has no
        // effect on the other pages.
        s.optBrowse0 = true;
        s.g(QString::fromLatin1(c.grid)).cols = c.cols;
        frmMainLayout::LayoutMainWindow(s);
        const auto& widths = s.g(QString::fromLatin1(c.grid)).widths;
        const double W = s.c(QString::fromLatin1(c.grid)).width;
        // Comparing the counts first catches a column that was set without being listed, and stops
        // before the loop looks up entries that do not exist.
        ASSERT_EQ(widths.size(), c.shares.size()) << c.grid << " " << c.cols;
        for (size_t col = 0; col < c.shares.size(); ++col)
            EXPECT_EQ(widths.at(int(col)), std::nearbyint(c.shares[col] * W))
                << c.grid << " " << c.cols << " " << col;
    }
}

// The date views of Last Calibration hide gases 3 and 4: the shown columns share 94 % equally
// of the room inside the frame. Where the texts are known, a cut column borrows room from columns
// with room to spare and the total stays; where the total cannot show them, every column is as wide
// as its texts and the grid scrolls. Every grid of the window follows the same rule.
TEST(frmMainLayout, ShownColumnsShareTheWidthAndCutTextsBorrowRoom) {
    MainLayout s = windowShowing(4);
    // A reference into the state, so later changes to hidden and needs reach the next pass.
    Grid& history = s.g(QStringLiteral("vfgHistory"));
    history.cols = 10;
    history.hidden = {false, false, false, false, false, false, true, true, false, false};
    history.frame = 30;
    frmMainLayout::LayoutMainWindow(s);
    // The grid's own frame is taken off before the shares are formed: 9777.6 - 30 = 9747.6.
    const double W = s.c(QStringLiteral("vfgHistory")).width - history.frame;
    // Seven columns share the 94 %: 0.94 x 9747.6 / 7 rounds to 1309, while column 0 keeps its 6
    // %, 585.
    const double share = std::nearbyint(0.94 * W / 7);
    EXPECT_EQ(history.widths.at(0), std::nearbyint(0.06 * W));
    for (int col : {1, 2, 3, 4, 5, 8, 9}) EXPECT_EQ(history.widths.at(col), share) << col;
    // Hidden columns must have no entry at all, not an entry of zero.
    EXPECT_FALSE(history.widths.count(6) || history.widths.count(7));

    // Dates need 1.2 shares, names half a share, the empty fifth gas nothing.
    history.needs = {0,           0.5 * share, 0.5 * share, 0.5 * share, 1.2 * share,
                     1.2 * share, 9 * share,   9 * share,   0,           1.2 * share};
    // Columns 4, 5 and 9 each lack 0.2 of a share, while 1, 2 and 3 have half a share to spare and
    // 8 a whole one. The large needs of hidden columns 6 and 7 must not count, or the total could
    // never fit.
    frmMainLayout::LayoutMainWindow(s);
    double total = 0;
    for (int col : {0, 1, 2, 3, 4, 5, 8, 9}) total += history.widths.at(col);
    // The tolerance allows one unit of rounding for each of the eight shown columns.
    EXPECT_NEAR(total, std::nearbyint(0.06 * W) + 7 * share, 8);
    for (int col : {4, 5, 9}) EXPECT_GE(history.widths.at(col), std::floor(1.2 * share)) << col;
    for (int col : {1, 2, 3}) EXPECT_LT(history.widths.at(col), share) << col;

    // Gases 3 and 4 shown, dates of 1.3 shares: no room to borrow, each column takes its need.
    history.hidden.clear();
    history.needs = {0.5 * share, 0.8 * share, 0.5 * share, 0.5 * share, 1.3 * share,
                     1.3 * share, 1.3 * share, 1.3 * share, 0.4 * share, 1.3 * share};
    // The needs add up to 9.2 old shares, about 12043, against 9747.6 available, so borrowing
    // cannot help. The old share now serves only as a unit for the needs.
    frmMainLayout::LayoutMainWindow(s);
    total = 0;
    for (int col = 0; col < 10; ++col) {
        EXPECT_EQ(history.widths.at(col), std::floor(history.needs[size_t(col)])) << col;
        total += history.widths.at(col);
    }
    EXPECT_GT(total, W);  // the grid scrolls sideways

    // The Data View's table: a set column borrows, a column the layout leaves as it is takes part
    // where its own texts would be cut, and is left alone where they fit.
    MainLayout view = windowShowing(3);
    view.optBrowse0 = true;
    Grid& browse = view.g(QStringLiteral("vfgBrowse"));
    browse.cols = 4;
    // The first pass runs without needs, only to learn the grid's width, from which the oversized
    // need below is built.
    frmMainLayout::LayoutMainWindow(view);
    const double B = view.c(QStringLiteral("vfgBrowse")).width;
    browse.needs = {300, 9 * B, 300, 400};
    // The widths the grid has at present. They matter for column 3, which the four-column rule
    // leaves unset, and decide whether its texts would be cut.
    browse.current = {900, 900, 900, 900};
    frmMainLayout::LayoutMainWindow(view);
    // A need of nine grid widths makes the total impossible to fit, so the set columns fall back
    // to their own needs.
    EXPECT_EQ(browse.widths.at(1), std::floor(9 * B));
    EXPECT_EQ(browse.widths.at(0), 300);
    EXPECT_FALSE(browse.widths.count(3));  // 400 fits its 900
    browse.needs[3] = 1500;
    frmMainLayout::LayoutMainWindow(view);
    // The need of 1500 exceeds the present 900, so column 3 now gets an entry as well.
    EXPECT_EQ(browse.widths.at(3), 1500);
}

TEST(frmMainLayout, SensorGridLastColumnIsNarrowAndUnknownLanguageKeepsWidths) {
    MainLayout s = windowShowing(1);
    s.g(QStringLiteral("vfgInstSensor")).cols = 3;
    s.g(QStringLiteral("vfgInst")).cols = 5;
    frmMainLayout::LayoutMainWindow(s);
    const double W = s.c(QStringLiteral("vfgInstSensor")).width;
    const auto& sensor = s.g(QStringLiteral("vfgInstSensor")).widths;
    EXPECT_EQ(sensor.at(0), std::nearbyint(0.99 * W / 3));
    EXPECT_EQ(sensor.at(1), std::nearbyint(0.99 * W / 3));
    // The last column has a fixed width, not a share; the columns before it still divide the width
    // by three.
    EXPECT_EQ(sensor.at(2), 100);

    // The same state is laid out again after an English pass had set widths for vfgInst. They must
    // be gone, so a pass may not carry old widths over when it has no rule for the language.
    s.language = QStringLiteral("FR");
    frmMainLayout::LayoutMainWindow(s);
    EXPECT_TRUE(s.g(QStringLiteral("vfgInst")).widths.empty());
    MainLayout set = windowShowing(5);
    set.language = QString();
    set.g(QStringLiteral("vfgOption")).cols = 6;
    frmMainLayout::LayoutMainWindow(set);
    EXPECT_TRUE(set.g(QStringLiteral("vfgOption")).widths.empty());
    // The repaint request for the Set page does not depend on column widths having been set.
    EXPECT_TRUE(set.repaintOption);
}

TEST(frmMainLayout, DataLastCalibrationAndSetPages) {
    const double PW = 9897.6, PH = 7620;
    MainLayout data = windowShowing(2);
    frmMainLayout::LayoutMainWindow(data);
    const Control& tree = data.c(QStringLiteral("tvwLog"));
    expectRect(tree, 120, 240, 0.35 * PW, 0.75 * PH);
    const Control& sheet = data.c(QStringLiteral("vfgLog"));
    const Control& detail = data.c(QStringLiteral("cmdDetail"));
    // The detail button is 0.48 of the sheet's width, and its left edge is shifted by half that
    // width from 180 right of the tree.
    expectRect(detail, sheet.width * 0.48 / 2 + tree.right() + 180, sheet.bottom() + 240, 0.48 * sheet.width,
               PH - sheet.bottom() - 480);
    // States the same height by page height alone: 0.16 x 7620 - 840 = 379.2. Together with the
    // line above it fixes where the sheet must end.
    EXPECT_NEAR(detail.height, 0.16 * PH - 840, 1e-6);
    EXPECT_NEAR(data.c(QStringLiteral("chkRawData")).left, detail.right() + 100, 1e-6);

    MainLayout cal = windowShowing(4);
    frmMainLayout::LayoutMainWindow(cal);
    expectRect(cal.c(at("optHistory", 0)), 60, 240, PW / 4, 252);
    // Each option button takes a quarter of the page plus a gap of 120, so the third starts at 60
    // + 2 x 2594.4 = 5248.8.
    EXPECT_NEAR(cal.c(at("optHistory", 2)).left, 60 + 2 * (PW / 4 + 120), 1e-6);
    const Control& grid = cal.c(QStringLiteral("vfgHistory"));
    // The grid starts 60 below the option buttons, 240 + 252 + 60 = 552, and ends at 7560, 60
    // above the page's bottom.
    expectRect(grid, 60, 552, PW - 120, PH - 492 - 120);
    EXPECT_NEAR(cal.c(QStringLiteral("cmdLastCal")).right(), grid.right(), 1e-6);

    MainLayout set = windowShowing(5);
    frmMainLayout::LayoutMainWindow(set);
    const Control& display = set.c(at("fraOption", 0));
    expectRect(display, 120, 240, 0.3 * PW, 0.7 * PH);
    const Control& status = set.c(at("fraOption", 1));
    // The status frame is lower than the display frame by one row of buttons, 372, and a gap of
    // 120: 5334 - 492 = 4842.
    expectRect(status, display.right() + 120, 240, PW - display.right() - 360, display.height - 372 - 120);
    for (int i = 1; i < 4; ++i)
        EXPECT_NEAR(set.c(at("cmdOption", i)).left, set.c(at("cmdOption", i - 1)).right() + 120, 1e-6);
    // The buttons' design width of 1000 is replaced by a part of the status frame's width; only
    // their height of 372 enters the layout.
    EXPECT_NEAR(set.c(at("cmdOption", 0)).width, status.width / 4.2, 1e-6);
    // The grid fills the rest below the display frame: it starts at 5574 + 120 and is 7620 - 5574
    // - 360 = 1686 high.
    expectRect(set.c(QStringLiteral("vfgOption")), 120, display.bottom() + 120, PW - 240,
               PH - display.bottom() - 360);
}
