// What a paint draws, recorded with fixed font metrics: plot rectangle, scales, time labels and
// grid, sample lines with gaps, event marks, and the same drawing on a printer page.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPolygonF>
#include <QRectF>
#include <QResizeEvent>

#include <algorithm>

#include "GraphTestSupport.h"
#include "graph/GraphLayout.h"
#include "graph/GraphScale.h"

using namespace graphtest;
using platform::RecordingTarget;

namespace {

const long kGrid = vbRgb(204, 204, 204);

QStringList labelTexts(const RecordedGraph& r) {
    QStringList out;
    for (const DrawCall& c : r.of(DrawCall::Text))
        if (c.text.startsWith(QLatin1String("12/14 "))) out << c.text.mid(6);
    return out;
}

// Ticks below the plot: short black lines from the bottom edge down 40 twips.
int timeTicks(const RecordedGraph& r) {
    const double bottom = r.g.PlotTop() + r.g.PlotHeight();
    int n = 0;
    for (const DrawCall& c : r.linesIn(0)) n += c.x1 == c.x2 && c.y1 == bottom && c.y2 == bottom + 40;
    return n;
}

int verticalGridLines(const RecordedGraph& r) {
    int n = 0;
    for (const DrawCall& c : r.linesIn(kGrid, platform::vbDashDotDot)) n += c.x1 == c.x2;
    return n;
}

}  // namespace

TEST(GraphDrawing, OneSeriesOnAFreshControl) {
    RecordedGraph r;
    r.fill({{1, 2, 3}});
    r.refresh();
    const graph::uclVokGraph& g = r.g;
    ASSERT_FALSE(r.picture.calls.empty());
    EXPECT_EQ(r.picture.calls.front().kind, DrawCall::Clear);

    // One series: its value column ends at 1110 and the plot starts 6 pixels after it; the labels'
    // room (2 characters + 240) on the right.
    EXPECT_FLOAT_EQ(g.PlotLeft(), 1200);
    EXPECT_FLOAT_EQ(g.PlotTop(), 120);
    EXPECT_FLOAT_EQ(g.PlotWidth(), 14400 - 456 - 1200);
    EXPECT_FLOAT_EQ(g.PlotHeight(), 7200 - 216 - 216 - 120);
    EXPECT_FLOAT_EQ(g.MinX(), 0);
    EXPECT_FLOAT_EQ(g.MaxX(), 120);
    EXPECT_FLOAT_EQ(g.PosXStp(), 12);
    EXPECT_FLOAT_EQ(g.MinY(0), 0);
    EXPECT_FLOAT_EQ(g.MaxY(0), 10);
    EXPECT_FLOAT_EQ(g.PosYStp(0), 1);
    EXPECT_EQ(g.FormatX(), QStringLiteral("mm/dd hh:nn:ss"));

    // Eleven value labels, right-aligned at X 1110, centred on their lines.
    for (int v = 0; v <= 10; ++v) {
        const auto label = r.text(QString::number(v));
        ASSERT_TRUE(label) << v;
        EXPECT_DOUBLE_EQ(RecordedGraph::rightEnd(*label), 1110);
        EXPECT_NEAR(label->y1, g.yPos(float(v)) - 108, 1e-3);
        EXPECT_EQ(label->color, kBlue);
    }
    const auto name = r.text(QStringLiteral("S0"));
    ASSERT_TRUE(name);
    EXPECT_DOUBLE_EQ(RecordedGraph::rightEnd(*name), 1110);
    EXPECT_DOUBLE_EQ(name->y1, 30);  // two pixels below the top

    // The frame, and the sample lines from point to point.
    const double bottom = 120 + g.PlotHeight();
    EXPECT_EQ(r.linesIn(0).front().x1, 1200);
    EXPECT_EQ(r.linesIn(0).front().y1, 120);
    const auto lines = r.linesIn(kBlue);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NEAR(lines[0].y1, bottom - 1 * g.PlotHeight() / 10, 1e-2);
    EXPECT_NEAR(lines[1].x1, 1200 + g.PlotWidth() / 2, 1e-2);
    EXPECT_NEAR(lines[1].x2, 1200 + g.PlotWidth(), 1e-2);
    EXPECT_NEAR(lines[1].y2, bottom - 3 * g.PlotHeight() / 10, 1e-2);

    // The label of the last point would end right of the picture; the label at MinX has no grid line.
    EXPECT_EQ(labelTexts(r), QStringList({QStringLiteral("08:00:00"), QStringLiteral("08:01:00")}));
    EXPECT_EQ(verticalGridLines(r), 1);
    // Nine inner grid lines with a 4-pixel tick at both ends.
    EXPECT_EQ(r.linesIn(kGrid, platform::vbDashDotDot).size() - 1, 9u);
    int ticks = 0;
    for (const DrawCall& c : r.linesIn(0))
        ticks += c.y1 == c.y2 && (c.x1 == 1200 - 60 || c.x1 == 1200 + g.PlotWidth() + 60);
    EXPECT_EQ(ticks, 18);
}

TEST(GraphDrawing, AGapBreaksTheLine) {
    RecordedGraph r;
    const float gap = graph::kGapValue;
    r.fill({{10, 20, gap, 40, 50}}, 60, QStringLiteral("#0"), 100);
    r.refresh();
    const graph::uclVokGraph& g = r.g;
    auto x = [&](int i) { return g.xPos(float(g.Seconds(i))); };
    const auto lines = r.linesIn(kBlue);
    ASSERT_EQ(lines.size(), 4u);
    // 1 -> 2 is a dot at point 1; 2 -> 3 runs level at point 3's value.
    EXPECT_FLOAT_EQ(lines[1].x1, x(1));
    EXPECT_FLOAT_EQ(lines[1].x2, x(1));
    EXPECT_FLOAT_EQ(lines[1].y1, g.yPos(20));
    EXPECT_FLOAT_EQ(lines[1].y2, g.yPos(20));
    EXPECT_FLOAT_EQ(lines[2].x1, x(2));
    EXPECT_FLOAT_EQ(lines[2].x2, x(3));
    EXPECT_FLOAT_EQ(lines[2].y1, g.yPos(40));
    EXPECT_FLOAT_EQ(lines[2].y2, g.yPos(40));
    EXPECT_FLOAT_EQ(lines[3].y2, g.yPos(50));

    // A value just beside the gap value is an ordinary sample.
    r.g.setValueY(0, 2, -0.011f);
    r.refresh();
    const auto plain = r.linesIn(kBlue);
    ASSERT_EQ(plain.size(), 4u);
    EXPECT_FLOAT_EQ(plain[1].x2, x(2));
    EXPECT_FLOAT_EQ(plain[1].y2, g.yPos(-0.011f));
}

TEST(GraphDrawing, TimeLabelsThatWouldOverlapAreLeftOut) {
    RecordedGraph r;
    std::vector<float> values(21, 5.0f);
    r.fill({values});
    // A hidden series has no value column: the plot starts at the picture's left edge.
    r.g.setSampleVisible(0, false);
    r.refresh();
    // Candidates every second point, 1394 twips apart, labels 1512 wide: every other one is drawn,
    // the first not at all (it would start left of the picture) and the last too close.
    EXPECT_EQ(labelTexts(r),
              QStringList({QStringLiteral("08:02:00"), QStringLiteral("08:06:00"), QStringLiteral("08:10:00"),
                           QStringLiteral("08:14:00"), QStringLiteral("08:18:00")}));
    EXPECT_EQ(timeTicks(r), 5);
    EXPECT_EQ(verticalGridLines(r), 5);

    // With room on both sides (the columns of four series) the labels at MinX and MaxX are drawn
    // with their ticks but no grid line.
    RecordedGraph wide;
    wide.fill({{1, 2, 3}, {1, 2, 3}, {1, 2, 3}, {1, 2, 3}});
    wide.refresh();
    EXPECT_FLOAT_EQ(wide.g.PlotLeft(), 1200);
    EXPECT_EQ(labelTexts(wide), QStringList({QStringLiteral("08:00:00"), QStringLiteral("08:01:00"),
                                             QStringLiteral("08:02:00")}));
    EXPECT_EQ(timeTicks(wide), 3);
    EXPECT_EQ(verticalGridLines(wide), 1);
}

TEST(GraphDrawing, TitlesTakeTheirRoomAndAreCentredOnTheWholeWidth) {
    RecordedGraph r;
    r.fill({{1, 2, 3}});
    r.g.setTitleTop(QStringLiteral("Top"));
    r.refresh();
    EXPECT_FLOAT_EQ(r.g.PlotTop(), 120 + 216);  // the empty bottom title still measures one line
    EXPECT_FLOAT_EQ(r.g.PlotHeight(), 7200 - 216 - 2 * 216 - 120);
    const auto top = r.text(QStringLiteral("Top"));
    ASSERT_TRUE(top);
    EXPECT_DOUBLE_EQ(top->x1, (14400 - 3 * 108) / 2.0);
    EXPECT_DOUBLE_EQ(top->y1, 336 - 1.5 * 216);

    r.g.setTitleBottom(QStringLiteral("Bottom"));
    r.refresh();
    EXPECT_FLOAT_EQ(r.g.PlotHeight(), 7200 - 216 - 3 * 216 - 120);
    const auto bottom = r.text(QStringLiteral("Bottom"));
    ASSERT_TRUE(bottom);
    EXPECT_DOUBLE_EQ(bottom->y1, 336 + r.g.PlotHeight() + 1.5 * 216);
}

TEST(GraphDrawing, FourSeriesPlaceTheirColumnsAndMarkRows) {
    RecordedGraph r;
    const std::vector<float> v(11, 5.0f);
    r.fill({v, v, v, v});
    for (int s = 0; s < 4; ++s) {
        r.g.setEventX(s, 0, after(300));
        r.g.setEventFlag(s, 0, QStringLiteral("F%1").arg(s));
        r.g.setEventX(s, 1, after(420));  // a mark without text
        r.g.setEventCount(s, 2);
        r.g.setEventVisible(s, true);
    }
    r.picture.setFontBold(true);
    r.refresh();
    const graph::uclVokGraph& g = r.g;
    // Series 0's column on the left and the plot 6 pixels after it; the columns of the three others,
    // 530 twips each, on the right, the last one ending at the picture's edge.
    EXPECT_FLOAT_EQ(g.PlotLeft(), 1200);
    EXPECT_FLOAT_EQ(g.PlotWidth(), 14400 - 1200 - 3 * 530);
    const double right = g.PlotLeft() + g.PlotWidth();
    const double bottom = g.PlotTop() + g.PlotHeight();
    const double columns[] = {1110, right + 530, right + 1060, right + 1590};
    const double rows[] = {g.PlotTop() + 300, g.PlotTop() + 450, bottom - 900, bottom - 1050};
    for (int s = 0; s < 4; ++s) {
        const auto name = r.text(QStringLiteral("S%1").arg(s));
        ASSERT_TRUE(name) << s;
        EXPECT_DOUBLE_EQ(RecordedGraph::rightEnd(*name), columns[s]) << s;
        EXPECT_FLOAT_EQ(g.MarkRowY(s), float(rows[s])) << s;
        const auto flag = r.text(QStringLiteral("F%1").arg(s));
        ASSERT_TRUE(flag) << s;
        // 9 - 3.5 points is too small to read: the least readable size, not bold.
        EXPECT_DOUBLE_EQ(flag->fontSize, graph::kMarkTextPoints);
        EXPECT_FALSE(flag->bold);
    }
    // The first row of each half keeps its text's place: above its triangle (with a pixel to spare
    // for the taller text), 120 below the tip.
    EXPECT_DOUBLE_EQ(r.text(QStringLiteral("F0"))->y1, rows[0] - 110 - 15 - 8 * 24);
    EXPECT_DOUBLE_EQ(r.text(QStringLiteral("F2"))->y1, rows[2] + 120);
    // Every mark at the same second: the rows' texts and triangles overlap there, so the texts of
    // the other rows move a line or two into the plot, where none covers another or a triangle.
    std::vector<QRectF> taken;
    for (const DrawCall& c : r.of(DrawCall::Polygon)) {
        const QPolygonF corners(QList<QPointF>(c.corners.begin(), c.corners.end()));
        taken.push_back(corners.boundingRect());
    }
    for (int s = 0; s < 4; ++s) {
        const DrawCall flag = *r.text(QStringLiteral("F%1").arg(s));
        const QRectF box(flag.x1, flag.y1, flag.text.size() * 8 * 12.0, 8 * 24.0);
        for (const QRectF& other : taken) EXPECT_FALSE(box.intersects(other)) << s;
        taken.push_back(box);
    }
    // One triangle per mark with text, pointing down onto its row, in the series' colour.
    const auto marks = r.of(DrawCall::Polygon);
    ASSERT_EQ(marks.size(), 4u);
    EXPECT_EQ(marks[0].color, kBlue);
    EXPECT_DOUBLE_EQ(marks[0].corners[0].y(), (graph::roundEven(rows[0] / 15) - 1) * 15.0);
    EXPECT_LT(marks[0].corners[1].y(), marks[0].corners[0].y());
    // The font is as it was.
    EXPECT_TRUE(r.picture.fontBold());
    EXPECT_DOUBLE_EQ(r.picture.fontSize(), 9);

    // A hidden series gives up its column to the next visible one.
    r.g.setSampleVisible(1, false);
    r.refresh();
    const double wider = g.PlotLeft() + g.PlotWidth();
    EXPECT_FLOAT_EQ(g.PlotWidth(), 14400 - 1200 - 2 * 530);
    EXPECT_FALSE(r.text(QStringLiteral("S1")));
    EXPECT_DOUBLE_EQ(RecordedGraph::rightEnd(*r.text(QStringLiteral("S2"))), wider + 530);
    EXPECT_DOUBLE_EQ(RecordedGraph::rightEnd(*r.text(QStringLiteral("S3"))), wider + 1060);
}

TEST(GraphDrawing, PointFlagsStandUnderThePlot) {
    RecordedGraph r;
    r.fill({std::vector<float>(20, 5.0f)});
    r.g.setEventFlag(1000, 12, QStringLiteral("Alarm"));
    r.refresh();
    EXPECT_FALSE(r.text(QStringLiteral("Alarm")));  // hidden until asked for
    r.g.setEventVisible(1000, true);
    r.refresh();
    const double bottom = r.g.PlotTop() + r.g.PlotHeight();
    const auto flag = r.text(QStringLiteral("Alarm"));
    ASSERT_TRUE(flag);
    EXPECT_DOUBLE_EQ(flag->y1, bottom - 180);
    EXPECT_EQ(flag->color, vbRgb(1, 0, 0));
    EXPECT_FLOAT_EQ(r.g.PointMarkRowY(), float(bottom - 300));
    const auto marks = r.of(DrawCall::Polygon);
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_GT(marks[0].corners[1].y(), marks[0].corners[0].y());  // pointing up
}

TEST(GraphDrawing, NothingToDrawWithoutATimeRange) {
    // No points: the picture stays as it was.
    RecordedGraph none;
    none.fill({{}});
    none.refresh();
    EXPECT_TRUE(none.picture.calls.empty());

    // One point, or every point at the same second: cleared, laid out, nothing drawn.
    for (const double step : {60.0, 0.2}) {
        RecordedGraph r;
        r.fill({step == 60 ? std::vector<float>{3} : std::vector<float>{3, 4, 5}}, step);
        r.refresh();
        ASSERT_EQ(r.picture.calls.size(), 1u) << step;
        EXPECT_EQ(r.picture.calls[0].kind, DrawCall::Clear);
        EXPECT_FLOAT_EQ(r.g.MaxX(), 0);
        EXPECT_FLOAT_EQ(r.g.XScale(), 0);
    }
}

TEST(GraphDrawing, AZoomedGraphShowsItsPartOfThePointsAndLabels) {
    RecordedGraph r(30000, 7200);
    r.g.setSetDrawLeft(2000);
    r.fill({std::vector<float>(300, 5.0f)});
    r.g.setZoom(3);
    r.refresh();
    EXPECT_FLOAT_EQ(r.g.MaxX(), float(r.g.Seconds(99)));
    // Every tenth point is a candidate: ten labels in the visible third.
    const QStringList labels = labelTexts(r);
    ASSERT_EQ(labels.size(), 10);
    EXPECT_EQ(labels.front(), QStringLiteral("08:00:00"));
    EXPECT_EQ(labels.back(), QStringLiteral("09:30:00"));
    // The lines stop at the last visible point (the segment starting there runs on to the next).
    EXPECT_EQ(r.linesIn(kBlue).size(), 99u);
}

TEST(GraphDrawing, OnlyRefreshPaintsWhenAutoRedrawIsOff) {
    RecordedGraph r;
    r.fill({{1, 2, 3}});
    r.g.setAutoRedraw(false);
    QResizeEvent resize(QSize(300, 200), QSize(200, 100));
    QCoreApplication::sendEvent(&r.g, &resize);
    EXPECT_TRUE(r.picture.calls.empty());
    r.g.Refresh();
    EXPECT_FALSE(r.picture.calls.empty());
    r.picture.calls.clear();
    r.g.setAutoRedraw(true);
    QCoreApplication::sendEvent(&r.g, &resize);
    EXPECT_FALSE(r.picture.calls.empty());
}

TEST(GraphDrawing, OnAPrinterPageTheDrawRectangleHoldsThePlot) {
    RecordedGraph r;
    r.picture.setBackColor(vbRgb(255, 255, 192));  // the screen's background does not reach paper
    const std::vector<float> v(30, 5.0f);
    r.fill({v, v, v, v}, 60, QStringLiteral("#0.0"));
    r.g.setTitleTop(QStringLiteral("Data Browse (ST-01) - Interval Trend"));
    r.g.setTitleBottom(QStringLiteral("Sampling"));
    r.g.setEventFlag(1000, 12, QStringLiteral("Alarm"));
    r.g.setEventVisible(1000, true);
    r.g.setDrawLineWidth(3);
    r.g.setScaleLineWidth(2);
    r.refresh();

    RecordingTarget page(11000, 15500, true);
    r.g.setSetDrawLeft(220);
    r.g.setSetDrawTop(6200);
    r.g.setSetDrawWidth(10450);
    r.g.setSetDrawHeight(6975);
    r.g.setDrawObj(&page);
    r.picture.calls.clear();
    r.g.Refresh();

    // The picture is only cleared; everything goes onto the page.
    ASSERT_EQ(r.picture.calls.size(), 1u);
    EXPECT_EQ(r.picture.calls[0].kind, DrawCall::Clear);
    const graph::uclVokGraph& g = r.g;
    // SetDrawLeft counts twice: once in the room for the left labels, once for the rectangle.
    EXPECT_FLOAT_EQ(g.PlotLeft(), 220 + 2 * (432 + 180) + 220);
    EXPECT_FLOAT_EQ(g.PlotTop(), 6200 + 120 + 216);
    // The three right columns, 530 twips each, end at the draw rectangle's right edge.
    EXPECT_FLOAT_EQ(g.PlotWidth(), 220 + 10450 - 3 * 530 - g.PlotLeft());
    EXPECT_FLOAT_EQ(g.PlotHeight(), 6975 - 216 - 3 * 216 - 120);

    RecordedGraph view;  // look-ups into the page's calls
    view.picture.calls = page.calls;
    const auto name = view.text(QStringLiteral("S0"));
    ASSERT_TRUE(name);
    EXPECT_DOUBLE_EQ(RecordedGraph::rightEnd(*name), 1110);
    EXPECT_DOUBLE_EQ(name->y1, 6200 + 30);
    const auto title = view.text(QStringLiteral("Data Browse (ST-01) - Interval Trend"));
    ASSERT_TRUE(title);
    EXPECT_DOUBLE_EQ(title->x1, (11000 - title->text.size() * 108) / 2.0);
    EXPECT_EQ(view.linesIn(kGrid, platform::vbDashDotDot).size(), 9u + 3u);
    EXPECT_EQ(view.linesIn(kBlue).front().width, 3);
    EXPECT_EQ(view.linesIn(0).front().width, 2);

    // The mark stays in the page's own units: its tip one twip above the row, not snapped to pixels.
    const auto marks = view.of(DrawCall::Polygon);
    ASSERT_EQ(marks.size(), 1u);
    const double x = g.xPos(float(g.Seconds(12)));
    const double row = g.PlotTop() + g.PlotHeight() - 300;
    EXPECT_NEAR(marks[0].corners[0].x(), x, 0.5);
    EXPECT_DOUBLE_EQ(marks[0].corners[0].y(), graph::roundEven(row) + 1);
    EXPECT_NEAR(marks[0].corners[1].y(), row + 110, 0.5);
    EXPECT_NEAR(marks[0].corners[2].x() - marks[0].corners[1].x(), 83, 1);

    // The target stays the page for later paints.
    EXPECT_EQ(g.DrawObj(), &page);
}

TEST(GraphDrawing, EveryTextLiesInsideThePictureAndThePrintableWidth) {
    // The gases as the hosts add them: their names, number formats, full scales and readings.
    const struct {
        const char* name;
        const char* format;
        float full, value;
        long color;
    } gases[] = {{"CH4", "#0", 100, 60, vbRgb(0, 255, 0)},
                 {"O2", "##0.0", 25, 20.9f, kBlue},
                 {"H2S", "##0.0", 30, 12.5f, vbRgb(255, 128, 0)},
                 {"CO", "#0", 500, 430, vbRgb(255, 0, 0)}};
    for (int n = 1; n <= 4; ++n) {
        for (const bool paper : {false, true}) {
            SCOPED_TRACE(testing::Message() << n << " series " << (paper ? "on paper" : "on screen"));
            // The picture of the Data View's graph in a window of 840 x 600 pixels; a portrait page.
            RecordedGraph r(10575, 4575);
            graph::uclVokGraph& g = r.g;
            g.Clear();
            for (int s = 0; s < n; ++s) {
                g.AddSample(QString::fromLatin1(gases[s].name), gases[s].color,
                            QString::fromLatin1(gases[s].format), gases[s].full);
                g.setEventVisible(s, true);
            }
            g.setTitleTop(QStringLiteral("Data Browse (iv23100000_SN-VIEW) - Interval Trend"));
            g.setTitleBottom(QStringLiteral("Sampling Date/Time: 23-Jun-24 10:00:10 to 23-Jun-24 10:06:40"));
            for (int i = 0; i < 40; ++i) {
                g.setValueX(i, after(i * 10));
                for (int s = 0; s < n; ++s) g.setValueY(s, i, gases[s].value + float(i % 5));
            }
            g.setSampleCount(40);
            for (int s = 0; s < n; ++s) {
                g.setEventX(s, 0, after(0));
                g.setEventFlag(s, 0, QStringLiteral("WARNING"));
                g.setEventX(s, 1, after(390));
                g.setEventFlag(s, 1, QStringLiteral("Fail(Sen.)"));
                g.setEventCount(s, 2);
            }
            g.ShowWhole();

            RecordingTarget page(11520, 15120, true);  // a letter sheet with 1/4 inch margins
            double areaLeft = 0, areaRight = r.picture.scaleWidth(), height = r.picture.scaleHeight();
            const std::vector<DrawCall>* calls = &r.picture.calls;
            if (paper) {
                areaLeft = 0.02 * page.scaleWidth();
                areaRight = areaLeft + 0.95 * page.scaleWidth();
                height = page.scaleHeight();
                g.setSetDrawLeft(float(areaLeft));
                g.setSetDrawTop(float(0.4 * page.scaleHeight()));
                g.setSetDrawWidth(float(0.95 * page.scaleWidth()));
                g.setSetDrawHeight(float(0.45 * page.scaleHeight()));
                g.setDrawObj(&page);
                g.Refresh();
                calls = &page.calls;
            }
            const double width = paper ? page.scaleWidth() : r.picture.scaleWidth();
            const double plotLeft = g.PlotLeft(), plotRight = g.PlotLeft() + g.PlotWidth();
            int columnTexts = 0;
            for (const DrawCall& c : *calls) {
                if (c.kind != DrawCall::Text) continue;
                const double right = RecordedGraph::rightEnd(c);
                EXPECT_GE(c.x1, 0) << c.text.toStdString();
                EXPECT_LE(right, width) << c.text.toStdString();
                EXPECT_GE(c.y1, 0) << c.text.toStdString();
                EXPECT_LE(c.y1 + c.fontSize * 24, height) << c.text.toStdString();
                // A value column's texts, the name and the numbers, lie in the drawing area and
                // clear of the plot.
                bool numeric = false;
                c.text.toDouble(&numeric);
                const bool column =
                    numeric || std::any_of(std::begin(gases), std::end(gases), [&](const auto& gas) {
                        return c.text == QLatin1String(gas.name);
                    });
                if (!column) continue;
                ++columnTexts;
                EXPECT_GE(c.x1, areaLeft) << c.text.toStdString();
                EXPECT_LE(right, areaRight) << c.text.toStdString();
                EXPECT_TRUE(right <= plotLeft || c.x1 >= plotRight) << c.text.toStdString();
            }
            EXPECT_GE(columnTexts, n * 2);
        }
    }
}

TEST(GraphDrawing, MarksCloseTogetherKeepEveryTextReadable) {
    // A warning, the alarm and an over-range ten seconds apart: their triangles a few pixels apart.
    const long green = vbRgb(0, 255, 0);
    RecordedGraph r(10575, 4575);
    r.g.Clear();
    r.g.AddSample(QStringLiteral("CH4"), green, QStringLiteral("#0"), 100);
    for (int i = 0; i < 40; ++i) {
        r.g.setValueX(i, after(i * 10));
        r.g.setValueY(0, i, float(20 + i));
    }
    r.g.setSampleCount(40);
    const char* flags[] = {"WARNING", "ALARM", "OVER"};
    for (int m = 0; m < 3; ++m) {
        r.g.setEventX(0, m, after(100 + 10 * m));
        r.g.setEventFlag(0, m, QString::fromLatin1(flags[m]));
    }
    r.g.setEventCount(0, 3);
    r.g.setEventVisible(0, true);
    r.g.setZoom(1);
    r.refresh();

    // Every triangle is drawn before any of the texts, so none is drawn over a text.
    const auto& calls = r.picture.calls;
    const auto firstFlag = std::find_if(calls.begin(), calls.end(), [&](const DrawCall& c) {
        return c.kind == DrawCall::Text && c.text == QLatin1String("WARNING");
    });
    ASSERT_NE(firstFlag, calls.end());
    EXPECT_EQ(
        std::count_if(firstFlag, calls.end(), [](const DrawCall& c) { return c.kind == DrawCall::Polygon; }),
        0);
    std::vector<QRectF> taken;
    for (const DrawCall& c : r.of(DrawCall::Polygon)) {
        EXPECT_EQ(c.color, green);
        taken.push_back(QPolygonF(QList<QPointF>(c.corners.begin(), c.corners.end())).boundingRect());
    }
    ASSERT_EQ(taken.size(), 3u);
    // Each text is drawn, readable in size and colour, clear of the triangles and of the others.
    for (const char* flag : flags) {
        const auto text = r.text(QString::fromLatin1(flag));
        ASSERT_TRUE(text) << flag;
        EXPECT_GE(text->fontSize, graph::kMarkTextPoints) << flag;
        EXPECT_GE(graph::contrastRatio(text->color, vbRgb(255, 255, 255)), 4.5) << flag;
        const QRectF box(text->x1, text->y1, text->text.size() * text->fontSize * 12, text->fontSize * 24);
        for (const QRectF& other : taken) EXPECT_FALSE(box.intersects(other)) << flag;
        taken.push_back(box);
    }
}
