// The graph drawn into a real picture: pixels where the lines, gaps and cursor should be.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include "graph/GraphScale.h"
#include "graph/uclVokGraph.h"
#include "platform/widgets/VbColor.h"

using graph::uclVokGraph;
using platform::vbRgb;

namespace {

constexpr double kDay = 1.0;
const platform::OleDate kStart = platform::makeDate(2026, 12, 14, 8, 0, 0);

// One series of 11 points a minute apart, values 0, 10, 20 ... in blue.
void fillRamp(uclVokGraph& g, int points = 11) {
    g.Clear();
    g.AddSample(QStringLiteral("CO"), vbRgb(0, 0, 255), QStringLiteral("#0"), 100);
    for (int i = 0; i < points; ++i) {
        g.setValueX(i, kStart + i * 60 / 86400.0 * kDay);
        g.setValueY(0, i, float(i * 10));
    }
    g.setSampleCount(points);
    g.setMinY(0);
    g.setMaxY(100);
    g.setZoom(1);
}

bool isBlue(QRgb c) {
    return qBlue(c) > 200 && qRed(c) < 80 && qGreen(c) < 80;
}

// Any pixel of the colour within a few pixels around (x, y): lines are one pixel wide, and a
// rounding of half a pixel must not fail the test.
template <typename Pred>
bool near(const QImage& image, double xTwips, double yTwips, Pred pred, int reach = 1) {
    const int cx = int(xTwips / 15), cy = int(yTwips / 15);
    for (int dy = -reach; dy <= reach; ++dy)
        for (int dx = -reach; dx <= reach; ++dx)
            if (image.valid(cx + dx, cy + dy) && pred(image.pixel(cx + dx, cy + dy))) return true;
    return false;
}

class GraphPicture : public ::testing::Test {
protected:
    void SetUp() override {
        g.setTwipsPerPixel(15, 15);
        g.resize(600, 300);
    }
    uclVokGraph g;
};

}  // namespace

TEST_F(GraphPicture, TheLinePassesThroughEachSampleAndBetweenThem) {
    fillRamp(g);
    g.Refresh();
    const QImage image = g.Picture();
    ASSERT_EQ(image.size(), g.contentsRect().size());
    for (int i : {1, 4, 9}) {
        EXPECT_TRUE(near(image, g.xPos(float(g.Seconds(i))), g.yPos(float(i * 10)), isBlue)) << "point " << i;
        const float midX = (g.xPos(float(g.Seconds(i))) + g.xPos(float(g.Seconds(i + 1)))) / 2;
        EXPECT_TRUE(near(image, midX, g.yPos(float(i * 10 + 5)), isBlue)) << "after point " << i;
    }
}

TEST_F(GraphPicture, AGapBreaksTheLineAndTheNextSegmentRunsLevel) {
    fillRamp(g);
    g.setValueY(0, 5, graph::kGapValue);
    g.Refresh();
    const QImage image = g.Picture();
    const float x4 = g.xPos(float(g.Seconds(4))), x5 = g.xPos(float(g.Seconds(5))),
                x6 = g.xPos(float(g.Seconds(6)));
    // Where the ramp would run from point 4 to point 5 nothing is drawn.
    EXPECT_FALSE(near(image, (x4 + x5) / 2, g.yPos(45), isBlue, 2));
    // Point 4 keeps its dot; from point 5 to 6 the line runs at the level of point 6.
    EXPECT_TRUE(near(image, x4, g.yPos(40), isBlue));
    EXPECT_TRUE(near(image, (x5 + x6) / 2, g.yPos(60), isBlue));
    EXPECT_FALSE(near(image, (x5 + x6) / 2, g.yPos(55), isBlue, 2));
}

TEST_F(GraphPicture, TheCursorIsDrawnOverThePictureAndMovesWithoutARedraw) {
    fillRamp(g);
    g.Refresh();
    const QImage before = g.Picture();
    g.handleKey(39, 0);  // Right
    g.handleKey(39, 0);
    EXPECT_EQ(g.CursorIndex(), 2);
    // The picture itself is untouched: the cursor lives over it.
    EXPECT_EQ(g.Picture(), before);
    const QImage shown = g.grab().toImage();
    const QPoint origin = g.contentsRect().topLeft();
    const int x = int(g.xPos(float(g.Seconds(2))) / 15) + origin.x();
    int red = 0;
    for (int y = int(g.PlotTop() / 15) + 5; y < int((g.PlotTop() + g.PlotHeight()) / 15) - 5; ++y)
        for (int dx = -1; dx <= 1; ++dx) {
            const QRgb c = shown.pixel(x + dx, y + origin.y());
            if (qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60) ++red;
        }
    EXPECT_GT(red, 20);  // a dotted line: about every other pixel
}

// Four series with marks, point flags, a gap and the cursor, saved for a look by eye.
TEST_F(GraphPicture, FourSeriesDrawAndSaveAsAPicture) {
    g.resize(800, 450);
    g.Clear();
    const long colors[] = {vbRgb(255, 0, 0), vbRgb(0, 128, 0), vbRgb(0, 0, 255), vbRgb(200, 0, 200)};
    const char* names[] = {"O2", "LEL", "CO", "H2S"};
    for (int s = 0; s < 4; ++s)
        g.AddSample(QString::fromLatin1(names[s]), colors[s], QStringLiteral("#0.0"), s == 0 ? 25 : 100);
    g.setTitleTop(QStringLiteral("Data Browse (ST-01) - Interval Trend"));
    g.setTitleBottom(QStringLiteral("Sampling Date/Time: 14-Dec-26 08:00:00 to 14-Dec-26 09:40:00"));
    for (int i = 0; i < 200; ++i) {
        g.setValueX(i, kStart + i * 30 / 86400.0);
        g.setValueY(0, i, 20.9f - float(i % 50) * 0.05f);
        g.setValueY(1, i, i >= 80 && i < 90 ? graph::kGapValue : float((i * 7) % 60));
        g.setValueY(2, i, float(i) / 4);
        g.setValueY(3, i, float((i / 20) % 3) * 5);
    }
    g.setEventX(1, 0, kStart + 50 * 30 / 86400.0);
    g.setEventFlag(1, 0, QStringLiteral("ALARM"));
    g.setEventCount(1, 1);
    g.setEventVisible(1, true);
    g.setEventX(2, 0, kStart + 120 * 30 / 86400.0);
    g.setEventFlag(2, 0, QStringLiteral("WARNING"));
    g.setEventCount(2, 1);
    g.setEventVisible(2, true);
    g.setEventFlag(uclVokGraph::kFlagSeries, 150, QStringLiteral("Alarm"));
    g.setEventVisible(uclVokGraph::kFlagSeries, true);
    g.setSampleCount(200);
    g.setZoom(1);
    g.Refresh();
    g.setCursorIndex(60);
    g.handleKey(39, 0);
    // Every series left its colour on the picture.
    const QImage image = g.Picture();
    for (long c : colors) {
        int hits = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) hits += image.pixel(x, y) == platform::toQColor(c).rgb();
        EXPECT_GT(hits, 100) << c;
    }
    const QString folder = QDir::tempPath() + QStringLiteral("/graph");
    QDir().mkpath(folder);
    EXPECT_TRUE(g.grab().save(folder + QStringLiteral("/graph.png")));
}

TEST_F(GraphPicture, TheReadoutHasABackgroundOfItsOwn) {
    fillRamp(g);
    g.Refresh();
    g.handleKey(39, 0);  // Right: the readout sits right of the cursor, where the ramp climbs on
    const graph::CursorView& c = g.cursorView();
    ASSERT_TRUE(c.placed);
    const QRect box(int(c.readoutLeft / 15) + 1, int(c.readoutTop / 15) + 1, int(c.readoutWidth / 15) - 2,
                    int(c.readoutHeight / 15) - 2);
    auto blueIn = [&](const QImage& image, QPoint origin) {
        int n = 0;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x) n += isBlue(image.pixel(origin + QPoint(x, y)));
        return n;
    };
    // The line runs where the readout stands, and the readout hides it there.
    ASSERT_GT(blueIn(g.Picture(), QPoint()), 3);
    EXPECT_EQ(blueIn(g.grab().toImage(), g.contentsRect().topLeft()), 0);
}
