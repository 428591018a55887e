// The graph's arithmetic without a window: value ranges, label steps, the zoom window, the mark
// triangle, the grid and text colours, the point search, the room of the value columns and the
// places of the marks' texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "graph/GraphLayout.h"
#include "graph/GraphScale.h"
#include "platform/widgets/VbColor.h"

using namespace graph;

TEST(GraphScale, TheGapIsExactlyMinusOneHundredth) {
    EXPECT_TRUE(isGap(-0.01f));
    EXPECT_TRUE(isGap(float(-0.01)));
    EXPECT_FALSE(isGap(-0.011f));
    EXPECT_FALSE(isGap(std::nextafter(-0.01f, 0.0f)));
    EXPECT_FALSE(isGap(0.01f));
}

TEST(GraphScale, ValueRangesFromTheDataOrTheHost) {
    const float g = kGapValue;
    const struct {
        std::vector<float> values;
        float fullScale, minY, maxY;
        float wantMin, wantMax;
    } cases[] = {
        {{1, 2, 3}, 10, 0, 0, 0, 10},    // 3.6 -> 4, / 10 truncated 0, + 1, x 10
        {{1, 2, 3}, 5, 0, 0, 0, 5},      // unit 1: 4 + 1
        {{57, 12}, 100, 0, 0, 0, 70},    // 68.4 -> 68 -> 6 + 1
        {{4.2f, 1}, 1, 0, 0, 0, 6},      // 5.04 -> 5, + 1
        {{-3.4f, 7}, 10, 0, 0, -3, 10},  // a negative end rounds its magnitude
        {{-15.6f, 7}, 10, 0, 0, -16, 10}, {{g, 5, g}, 10, 0, 0, 0, 10},  // the gap never lowers the scale
        {{g, g, g}, 10, 0, 0, 0, 0},                                     // only gaps: an empty range
        {{1, 2, 3}, 10, 0, 50, 0, 50},                                   // the host's range stays
        {{1, 2, 3}, 10, -5, 50, -5, 50},  {{-2, 3}, 10, 7, 0, -2, 10},   // MinY alone is replaced
        {{1, 2, 30}, 10, 60, 50, 60, 40},  // MinY not below MaxY: MaxY from the data
    };
    for (const auto& c : cases) {
        const ValueRange r = valueRange(c.values, c.fullScale, c.minY, c.maxY);
        EXPECT_FLOAT_EQ(r.minY, c.wantMin) << c.values.front() << " full " << c.fullScale;
        EXPECT_FLOAT_EQ(r.maxY, c.wantMax) << c.values.front() << " full " << c.fullScale;
    }
}

TEST(GraphScale, LabelStepsAndLeftColumns) {
    EXPECT_EQ(labelStep(0, 120, 1, 3), 1);      // 3 / 10 rounds to 0: every point
    EXPECT_EQ(labelStep(0, 2990, 3, 300), 10);  // C = 30
    EXPECT_EQ(labelStep(0, 16360, 1, 16361), 1636);
    EXPECT_EQ(labelStep(0, 100, 1, 25), 2);    // 2.5 to even
    EXPECT_EQ(labelStep(0, 100, 1, 35), 4);    // 3.5 to even
    const int half[] = {0, 0, 1, 2, 2, 2, 3};  // N = 0 .. 6
    for (int n = 0; n <= 6; ++n) EXPECT_EQ(leftSeriesCount(n), half[n]) << n;
}

TEST(GraphScale, GridColourBlendsEightyPercentBackground) {
    using platform::vbRgb;
    EXPECT_EQ(blendColor(vbRgb(255, 255, 255), vbRgb(0, 0, 0), 0.8), vbRgb(204, 204, 204));
    EXPECT_EQ(blendColor(vbRgb(255, 255, 255), vbRgb(255, 0, 0), 0.8), vbRgb(255, 204, 204));
    EXPECT_EQ(blendColor(vbRgb(0, 0, 0), vbRgb(100, 50, 10), 0.8), vbRgb(20, 10, 2));
}

TEST(GraphScale, MarkTrianglesSnapToPixelsOnScreenAndStayInPageUnits) {
    // On screen (15 twips per pixel) corners go to whole pixels; the tip is one pixel beyond.
    const auto down = markTriangle(1500, 3000, 50, false, 15, 15);
    EXPECT_EQ(down[0], QPointF(1500, 2985));
    EXPECT_EQ(down[1],
              QPointF(1455, 2895));  // (1500 - 41.5) / 15 = 97.23 -> 97; (3000 - 110) / 15 = 192.67 -> 193
    EXPECT_EQ(down[2], QPointF(1545, 2895));
    const auto up = markTriangle(1500, 3000, 50, true, 15, 15);
    EXPECT_EQ(up[0], QPointF(1500, 3015));
    EXPECT_EQ(up[1].y(), 3105);  // 207.33 -> 207
    // On paper the corners stay where the twips put them: 83 wide, 110 high.
    const auto paper = markTriangle(5003, 8000, 50, true, 1, 1);
    EXPECT_EQ(paper[0], QPointF(5003, 8001));
    EXPECT_EQ(paper[1], QPointF(4962, 8110));  // 4961.5 to even
    EXPECT_EQ(paper[2], QPointF(5044, 8110));  // 5044.5 to even
}

TEST(GraphScale, FindSampleIndexGivesThePointRightOfX) {
    const std::vector<std::int32_t> seconds{0, 60, 120, 180};
    EXPECT_EQ(findSampleIndex(seconds, -5), 0);
    EXPECT_EQ(findSampleIndex(seconds, 0), 0);
    EXPECT_EQ(findSampleIndex(seconds, 30), 1);
    EXPECT_EQ(findSampleIndex(seconds, 60), 2);  // exactly on a point: the next one
    EXPECT_EQ(findSampleIndex(seconds, 180), 3);
    EXPECT_EQ(findSampleIndex(seconds, 500), 3);
    EXPECT_EQ(findSampleIndex({}, 10), -1);
}

TEST(GraphScale, ZoomWindowsNeverRunPastTheLastPoint) {
    const ZoomWindow w = zoomWindow(100, 3);
    EXPECT_EQ(w.barMax, 66);
    EXPECT_EQ(w.largeChange, 32);
    EXPECT_EQ(w.lastIndex, 32);
    EXPECT_TRUE(w.barVisible);
    EXPECT_EQ(zoomWindowEnd(100, 3, 66), 99);
    EXPECT_EQ(zoomWindowEnd(100, 3, 10), 43);

    const ZoomWindow one = zoomWindow(100, 1);
    EXPECT_EQ(one.lastIndex, 99);
    EXPECT_FALSE(one.barVisible);

    // 6 points at factor 4: the bar ends at 4, whose window would end on point 6.
    EXPECT_EQ(zoomWindow(6, 4).barMax, 4);
    EXPECT_EQ(zoomWindowEnd(6, 4, 4), 5);
    // Fewer points than the factor: one window of every point, nothing to scroll.
    const ZoomWindow few = zoomWindow(3, 5);
    EXPECT_EQ(few.lastIndex, 2);
    EXPECT_EQ(few.barMax, 0);
    EXPECT_FALSE(few.barVisible);
}

TEST(GraphScale, ColumnsTakeTheRoomTheirTextsNeedInsideTheArea) {
    const ColumnRoom room{.areaLeft = 0, .areaRight = 10000, .plotLeft = 800, .rightRoom = 1000, .gap = 90};
    const struct {
        std::vector<ValueColumn> columns;
        double plotLeft, plotWidth;
        std::vector<double> ends;
    } cases[] = {
        // Series 0 at 1110 with the plot a gap after it; short right columns 530 apart.
        {{{true, 300}, {true, 300}, {true, 300}, {true, 300}},
         1200,
         10000 - 1590 - 1200,
         {1110, 8940, 9470, 10000}},
        // A wide column takes its width and the gap; a hidden one takes nothing.
        {{{true, 300}, {true, 700}, {false, 900}, {true, 300}},
         1200,
         10000 - 790 - 530 - 1200,
         {1110, 9470, 0, 10000}},
        // A first column wider than 1110 ends further right; no right columns: the least right room.
        {{{true, 1500}}, 1590, 10000 - 1000 - 1590, {1500}},
        // Series 0 hidden: the plot keeps its left edge.
        {{{false, 300}, {true, 300}}, 800, 10000 - 1000 - 800, {0, 10000 - 1000 + 530}},
    };
    for (const auto& c : cases) {
        const PlotColumns p = placeColumns(room, c.columns);
        EXPECT_DOUBLE_EQ(p.plotLeft, c.plotLeft) << c.columns.size();
        EXPECT_DOUBLE_EQ(p.plotWidth, c.plotWidth) << c.columns.size();
        EXPECT_EQ(p.ends, c.ends) << c.columns.size();
    }
    // Without room the plot keeps a width of 1.
    EXPECT_DOUBLE_EQ(placeColumns({.areaRight = 1000}, std::vector<ValueColumn>{{true, 300}}).plotWidth, 1);
}

TEST(GraphScale, MarkTextsKeepTheirSizeWhereItReadsAndAPlaceOfTheirOwn) {
    EXPECT_DOUBLE_EQ(markTextPoints(9), kMarkTextPoints);  // 5.5 points is not readable
    EXPECT_DOUBLE_EQ(markTextPoints(12), 8.5);

    // A plot from 1000 to 9000 across and from 0 to 3000 down; texts 400 wide and 180 high.
    const QRectF plot(1000, 0, 8000, 3000);
    auto upper = [](double x) { return MarkLabel{x, 300, false, true, 400, 180}; };
    auto lower = [](double x) { return MarkLabel{x, 2100, false, false, 400, 180}; };
    const std::vector<MarkLabel> marks = {
        upper(3000),
        upper(3000),
        upper(3100),  // three marks at one spot of an upper row
        lower(5000),
        lower(5050),                          // two of a lower row
        {8990, 300, false, true, 1200, 180},  // a long text at the plot's right edge
    };
    const auto places = placeMarkLabels(marks, plot, 0, 9500, 15);
    ASSERT_EQ(places.size(), marks.size());
    for (const auto& p : places) ASSERT_TRUE(p);
    // The first of each keeps its place: above the triangle with a gap, 120 below the tip.
    EXPECT_EQ(*places[0], QPointF(2800, 300 - 110 - 15 - 180));
    EXPECT_EQ(*places[3], QPointF(4800, 2100 + 120));
    // The others move into the plot a line at a time, past the triangles' row.
    EXPECT_DOUBLE_EQ(places[1]->y(), places[0]->y() + 2 * 195);
    EXPECT_DOUBLE_EQ(places[2]->y(), places[1]->y() + 195);
    EXPECT_DOUBLE_EQ(places[4]->y(), places[3]->y() - 3 * 195);
    // A text that would run past the area's edge ends there.
    EXPECT_DOUBLE_EQ(places[5]->x(), 9500 - 1200);
    // No text covers another or a triangle.
    std::vector<QRectF> taken;
    for (const MarkLabel& m : marks) taken.emplace_back(m.x - 41.5, m.y - 110, 83, 110);
    for (size_t k = 0; k < places.size(); ++k) {
        const QRectF box(*places[k], QSizeF(marks[k].width, 180));
        for (const QRectF& other : taken) EXPECT_FALSE(box.intersects(other));
        taken.push_back(box);
    }

    // More marks at one spot than lines near their row: the texts left over are not drawn.
    const std::vector<MarkLabel> crowd(12, upper(5000));
    const auto crowded = placeMarkLabels(crowd, plot, 0, 9500, 15);
    const auto drawn = std::count_if(crowded.begin(), crowded.end(), [](const auto& p) { return bool(p); });
    EXPECT_GE(drawn, 5);
    EXPECT_LT(drawn, 12);
}

TEST(GraphScale, TextColoursStandOutFromTheirBackground) {
    using platform::vbRgb;
    const long white = vbRgb(255, 255, 255), black = 0;
    EXPECT_NEAR(contrastRatio(black, white), 21, 1e-9);
    EXPECT_NEAR(contrastRatio(white, white), 1, 1e-9);
    // Blue reads on white as it is; pure green, orange and yellow are darkened in their own hue.
    EXPECT_EQ(readableColor(vbRgb(0, 0, 255), white), vbRgb(0, 0, 255));
    for (const long c : {vbRgb(0, 255, 0), vbRgb(255, 128, 0), vbRgb(255, 255, 0)}) {
        const long r = readableColor(c, white);
        EXPECT_GE(contrastRatio(r, white), 4.5) << c;
        EXPECT_EQ((r >> 16) & 0xFF, ((c >> 16) & 0xFF) == 0 ? 0 : (r >> 16) & 0xFF) << c;  // no blue added
        EXPECT_LT(contrastRatio(r, white), 7) << c;  // darkened no more than needed
    }
    // On a dark background a dark colour is lightened.
    EXPECT_GE(contrastRatio(readableColor(vbRgb(0, 0, 128), black), black), 4.5);
}
