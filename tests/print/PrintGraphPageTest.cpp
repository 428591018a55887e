// The printed trend graph on the page: title and log header above, the graph inside its
// rectangle of the page, and the alarm mark on the alarm moment, in the page's own units.
#include <gtest/gtest.h>

#include "core/modMainSettings.h"
#include "graph/uclVokGraph.h"
#include "platform/OleDate.h"
#include "platform/UiLanguage.h"
#include "platform/widgets/ScriptedDialogs.h"
#include "print/frmPrint.h"
#include "records/LogHeader.h"
#include "records/LogType.h"
#include "records/clsAlarm.h"
#include "tests/print/PrintTestSupport.h"

namespace {

using platform::DrawCall;

// Builds one alarm record and hands the form a pointer to it, so each test can print or load the
// same trend. The graph is judged by the draw calls recorded for the page, not by pixels.
class PrintGraphPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The tests compare English texts such as "(Alarm Trend)" and "Alarm", so the language is
        // fixed here and not left to the system.
        platform::setUiLanguage(platform::UiLanguage::English);
        modMain::GraphColor = {65280, 16711680, 33023, 255, 16711935};
        modMain::PrtWidth = {1, 1};
        records::LogHeader h;
        h.Gas[0].Name = QStringLiteral("CH4");
        h.Gas[0].Full = 100;
        h.Gas[0].Point = 0;
        h.Gas[0].Unit = QStringLiteral("%LEL");
        h.Gas[0].Enable = true;
        for (int f = 0; f < 16; ++f) alarm.setGasListInfo(0, f, records::GasListInfoValue(h, 0, f));
        alarm.setGasBaseInfo(records::kBaseNames, QStringLiteral("al05080000_SN1"));
        alarm.setDataCount(720);
        // Two hours of points 10 s apart, 08:00:00 to 09:59:50, so point 360 falls at 09:00:00.
        // The values climb from 0 to 89 and start again, which keeps them inside the gas's full
        // scale of 100.
        for (int k = 0; k < 720; ++k) {
            alarm.setDateTimes(k, platform::addSeconds(platform::makeDate(2024, 3, 5, 8, 0, 0), 10 * k));
            alarm.setValue(0, k, float(k % 90));
        }
        form.setDataType(records::kTypeAlarmTrend);
        form.setPrintType(-1);
        form.setAlarmData(&alarm);
    }
    // The language is program-wide state and would otherwise carry over into later tests.
    void TearDown() override { platform::setUiLanguage(platform::UiLanguage::System); }

    platform::ScriptedDialogs dialogs;
    // Declared before the form, which holds a pointer to it: members are destroyed in reverse
    // order, so the record outlives the form.
    clsAlarm alarm;
    frmPrint form;
};

TEST_F(PrintGraphPageTest, TheGraphLiesInItsRectangleBelowTheHeaderWithTheAlarmMarkOnTheAlarm) {
    printtest::RecordingPrinters printers({"Office"});
    printtest::choose(0);
    ASSERT_EQ(form.GoPrinter(), frmPrint::Outcome::Printed);
    // Stops the test here if nothing was recorded, since documents[0] is read next.
    ASSERT_EQ(printers.documents.size(), 1u);
    const platform::RecordingTarget& page = *printers.documents[0]->target;
    const double w = page.scaleWidth(), h = page.scaleHeight();

    const QStringList texts = page.texts();
    EXPECT_EQ(texts.mid(0, 2), QStringList({"ZD-4410 Data Logger", "  (Alarm Trend)"}));
    EXPECT_TRUE(texts.contains("Property"));
    EXPECT_TRUE(texts.contains("Data Browse (al05080000_SN1) - Alarm Trend"));
    EXPECT_EQ(std::count_if(page.calls.begin(), page.calls.end(),
                            [](const DrawCall& c) { return c.kind == DrawCall::NewPage; }),
              0);

    // Everything after the header's closing line belongs to the graph.
    auto graphStart = std::find_if(page.calls.begin(), page.calls.end(), [](const DrawCall& c) {
        // The line of width 4 serves as the boundary; the first one found is taken.
        return c.kind == DrawCall::Line && c.width == 4;
    });
    ASSERT_NE(graphStart, page.calls.end());
    // The limits start inverted, so the first call measured replaces them all.
    double top = 1e9, bottom = -1e9, left = 1e9, right = -1e9;
    for (auto it = graphStart + 1; it != page.calls.end(); ++it) {
        // The mark's polygon is left out and measured on its own below. A text counts only by its
        // starting point, so its width does not enter into the right limit.
        if (it->kind != DrawCall::Line && it->kind != DrawCall::Text) continue;
        top = std::min({top, it->y1, it->kind == DrawCall::Line ? it->y2 : it->y1});
        bottom = std::max({bottom, it->y1, it->kind == DrawCall::Line ? it->y2 : it->y1});
        left = std::min({left, it->x1, it->kind == DrawCall::Line ? it->x2 : it->x1});
        right = std::max({right, it->x1, it->kind == DrawCall::Line ? it->x2 : it->x1});
    }
    EXPECT_GE(top, 0.4 * h);
    EXPECT_LE(bottom, 0.85 * h);
    EXPECT_GE(left, 0.02 * w);
    EXPECT_LE(right, 0.97 * w);

    // The alarm mark: a small triangle in page twips, centred on the X of point 360.
    std::vector<const DrawCall*> marks;
    for (const DrawCall& c : page.calls)
        if (c.kind == DrawCall::Polygon) marks.push_back(&c);
    ASSERT_EQ(marks.size(), 1u);
    double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
    for (const QPointF& p : marks[0]->corners) {
        minX = std::min(minX, p.x()), maxX = std::max(maxX, p.x());
        minY = std::min(minY, p.y()), maxY = std::max(maxY, p.y());
    }
    // The graph keeps the scale it was printed with, so its xPos can be compared directly with the
    // recorded page coordinates. Point 360 lies 360 x 10 = 3600 s after the first.
    const graph::uclVokGraph& g = *form.vokPrint;
    const double alarmX = g.xPos(float(g.Seconds(360)));
    EXPECT_NEAR((minX + maxX) / 2, alarmX, 1);
    // At 1440 twips to the inch the mark must be wider than about 0.02 inch and narrower than
    // about 0.28, which catches a size worked out in the wrong unit.
    EXPECT_GT(maxX - minX, 30);
    EXPECT_LT(maxX - minX, 400);
    EXPECT_GE(minY, g.PlotTop());
    EXPECT_LE(maxY, g.PlotTop() + g.PlotHeight() + 400);
    EXPECT_TRUE(texts.contains("Alarm"));
}

TEST_F(PrintGraphPageTest, TheLineWidthsComeFromThePrintSettingsAndTheMarksStayHidden) {
    // Two different widths, unlike the equal ones of SetUp, so that a swap of data line and scale
    // line would show.
    modMain::PrtWidth = {3, 2};
    form.LoadPrintGraph();
    const graph::uclVokGraph& g = *form.vokPrint;
    EXPECT_EQ(g.DrawLineWidth(), 3);
    EXPECT_EQ(g.ScaleLineWidth(), 2);
    EXPECT_FALSE(g.CursorVisible());
    for (int s = 0; s < 4; ++s) EXPECT_FALSE(g.EventVisible(s)) << s;
    // The flag series is the exception among the hidden marks: it carries the alarm's label at
    // point 360.
    EXPECT_TRUE(g.EventVisible(graph::uclVokGraph::kFlagSeries));
    EXPECT_EQ(g.EventFlag(graph::uclVokGraph::kFlagSeries, 360), "Alarm");
}

}  // namespace
