// From an alarm event of an interval trend to the alarm trend recorded around it: the click on an
// event cell of the data table and on an event mark of the graph, the pointer over them, and the
// search of the nearest alarm trend of the same instrument within the search window.
#include <QCoreApplication>
#include <QMouseEvent>

#include "records/LogType.h"
#include "tests/view/ShownViewFixture.h"
#include "tests/view/ViewImage.h"

namespace {

class DrillDownTest : public ShownViewFixture {
protected:
    static platform::OleDate at(int h, int m, int s) { return platform::makeDate(2024, 6, 23, h, m, s); }
    // The interval trend's graph on the page with its event marks shown.
    graph::uclVokGraph& graphWithMarks() {
        open(records::kTypeInterval);
        page->chkBrowse[5]->setChecked(true);
        page->optBrowse[1]->setChecked(true);
        graph::uclVokGraph& g = *page->vokGraph;
        EXPECT_TRUE(g.isVisible());
        g.Refresh();
        return g;
    }
};

TEST_F(DrillDownTest, AnAlarmCellOpensTheNearestAlarmTrendAroundItsEvent) {
    open(records::kTypeInterval);
    ASSERT_EQ(browse().textMatrix(4, 3), "ALARM");
    EXPECT_TRUE(control->vfgBrowse_MouseMove(4, 3)) << "the alarm-trend pointer over the event";
    control->vfgBrowse_MouseDown(Qt::LeftButton, 4, 3);
    ASSERT_EQ(opened.size(), 1u);
    // Trends 10 s after (SeqNo 4) and 20 s before (SeqNo 5) the event: the nearer one.
    EXPECT_EQ(opened[0].seqNo, seqOf(records::kTypeAlarmTrend, 0));
    EXPECT_EQ(opened[0].kind, records::kTypeAlarmTrend);
    EXPECT_EQ(opened[0].base, at(10, 0, 30));
    EXPECT_TRUE(dialogs.prompts.isEmpty());
}

TEST_F(DrillDownTest, OnlyWarningAlarmAndOverCellsOfAnIntervalTrendCount) {
    open(records::kTypeInterval);
    control->vfgBrowse_MouseDown(Qt::RightButton, 4, 3);  // the right button never searches
    EXPECT_FALSE(control->vfgBrowse_MouseMove(8, 2)) << "Fail(Sen.) is coloured but no alarm";
    control->vfgBrowse_MouseDown(Qt::LeftButton, 8, 2);
    EXPECT_FALSE(control->vfgBrowse_MouseMove(1, 2)) << "a sample cell";
    control->vfgBrowse_MouseDown(Qt::LeftButton, 1, 2);
    control->vfgBrowse_MouseDown(Qt::LeftButton, 0, 3);
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(dialogs.prompts.isEmpty());

    open(records::kTypeAlarmEvents);  // "ALARM" of an alarm-event log: not an interval trend
    EXPECT_FALSE(control->vfgBrowse_MouseMove(3, 3));
    control->vfgBrowse_MouseDown(Qt::LeftButton, 3, 3);
    EXPECT_TRUE(opened.empty());
}

TEST_F(DrillDownTest, WithoutAnAlarmTrendInTheWindowTheUserIsTold) {
    modMain::TrendSearchBefore = -5;
    modMain::TrendSearchAfter = 5;
    open(records::kTypeInterval);
    control->vfgBrowse_MouseDown(Qt::LeftButton, 4, 3);
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(dialogs.prompts, QStringList{modMain::LoadResText(5162)});
    EXPECT_EQ(dialogs.titles, QStringList{modMain::LoadResText(5163)});
}

TEST_F(DrillDownTest, AClickOnAnAlarmMarkOfTheGraphOpensTheTrendWhileEventsAreShown) {
    graph::uclVokGraph& g = graphWithMarks();
    // The O2 ALARM mark: 20 s after the first point, on the marks' row of series 1.
    const float x = g.xPos(20), y = g.MarkRowY(1);
    control->vokGraph_MouseMove(x, y);
    EXPECT_EQ(g.MousePointer(), 99);
    control->vokGraph_MouseDown(x, y);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].seqNo, seqOf(records::kTypeAlarmTrend, 0));
    EXPECT_EQ(g.MousePointer(), 0);

    page->chkBrowse[5]->setChecked(false);
    control->vokGraph_MouseMove(x, y);
    EXPECT_EQ(g.MousePointer(), 0);
    control->vokGraph_MouseDown(x, y);
    EXPECT_EQ(opened.size(), 1u) << "hidden marks never search";
}

TEST_F(DrillDownTest, ADoubleClickOnAnAlarmMarkOfTheGraphOpensTheTrendOnce) {
    graph::uclVokGraph& g = graphWithMarks();
    // The O2 ALARM mark, in pixels of the control, double-clicked as the mouse gives it.
    const QPointF at = QPointF(g.xPos(20) / g.twipsPerPixelX(), g.MarkRowY(1) / g.twipsPerPixelY()) +
                       QPointF(g.contentsRect().topLeft());
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                    QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
        const bool down = type != QEvent::MouseButtonRelease;
        QMouseEvent e(type, at, g.mapToGlobal(at), Qt::LeftButton, down ? Qt::LeftButton : Qt::NoButton,
                      Qt::NoModifier);
        QCoreApplication::sendEvent(&g, &e);
    }
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].seqNo, seqOf(records::kTypeAlarmTrend, 0));
}

TEST_F(DrillDownTest, TheSearchTakesTheNearestTrendOfTheSameSerialInsideTheWindow) {
    auto search = [&](std::vector<std::pair<int, const char*>> trends) {
        platform::Database db = platform::Database::open(modMain::DatabasePath);
        db.execute("DELETE FROM Log_Head WHERE Types = 2");
        int seq = 100;
        for (const auto& [offset, serial] : trends)
            db.execute("INSERT INTO Log_Head (SeqNo, Types, SerialNo, Dates) VALUES (?, 2, ?, ?)",
                       {seq++, serial, platform::SqlDate{platform::addSeconds(at(12, 0, 0), offset)}});
        return DrillDown::FindNearAlarmTrend(modMain::DatabasePath, 1, "SN'Q", at(12, 0, 0), -30, 45);
    };
    EXPECT_EQ(search({{-20, "SN'Q"}, {10, "SN'Q"}}), 101) << "10 s after beats 20 s before";
    EXPECT_EQ(search({{-10, "SN'Q"}, {10, "SN'Q"}}), 100) << "of two as near, the earlier";
    EXPECT_EQ(search({{-30, "SN'Q"}}), 100) << "the window's start is inside";
    EXPECT_EQ(search({{45, "SN'Q"}}), 100) << "the window's end is inside";
    EXPECT_EQ(search({{46, "SN'Q"}, {-31, "SN'Q"}}), -1);
    EXPECT_EQ(search({{0, "OTHER"}}), -1) << "another instrument";
    EXPECT_EQ(search({{0, "sn'q"}}), 100) << "serial numbers compare without case";
}

}  // namespace
