// The trend graph of the Data View: which samples become points (equal runs by their two ends), the
// values drawn (gaps, full scale, the vol% channel converted to %LEL), the marks, the zoom list, the
// gas boxes, and the graph control filled from them on the page.
#include "graph/TrendPlot.h"
#include "records/LogType.h"
#include "tests/view/ShownViewFixture.h"
#include "tests/view/ViewImage.h"

namespace {

using graph::TrendPlot;

class TrendGraphTest : public ShownViewFixture {
protected:
    clsInterval& loadInterval(int n = 0) {
        clsInterval& log = control->IntervalData();
        log.ClearDatas();
        log.setSeqNo(qint32(seqOf(records::kTypeInterval, n)));
        log.ReLoad();
        return log;
    }
    static platform::OleDate at(int h, int m, int s) { return platform::makeDate(2024, 6, 23, h, m, s); }
};

TEST_F(TrendGraphTest, EqualRunsAreDrawnByTheirEndsAndTheVolChannelIsConvertedToLel) {
    clsInterval& log = loadInterval();
    EXPECT_EQ(DataViewControl::CountValidSamples(log), 7);
    const TrendPlot p = TrendPlot::Interval(log);
    // Samples :10 :20 :30 equal, :40 :50 equal, then 01:00 and 01:10: the middle of each run is left out.
    EXPECT_EQ(p.x, std::vector<platform::OleDate>({at(10, 0, 10), at(10, 0, 30), at(10, 0, 40), at(10, 0, 50),
                                                   at(10, 1, 0), at(10, 1, 10)}));
    // While the unit is vol% slot 0 draws the fifth gas: 2.5 x 1,000,000 / 25,000 = 100.
    EXPECT_EQ(p.y[0], std::vector<float>({12, 12, 100, 100, 12, 13}));
    EXPECT_EQ(p.y[1], std::vector<float>({20.9f, 20.9f, 20.9f, 20.9f, 18.0f, 20.9f}));
    ASSERT_EQ(p.marks[1].size(), 1u);
    EXPECT_EQ(p.marks[1][0].flag, "ALARM");
    EXPECT_EQ(p.marks[1][0].date, at(10, 0, 30));
    ASSERT_EQ(p.marks[0].size(), 1u) << "the %LEL and vol% switches make no mark";
    EXPECT_EQ(p.marks[0][0].flag, "Fail(Sen.)");
    EXPECT_EQ(p.series[0].caption, "CH4(100%LEL)");
    EXPECT_EQ(p.series[1].yFormat, "##0.0");
    EXPECT_EQ(p.titleTop, "Data Browse (iv23100000_SN-VIEW) - Interval Trend");
    EXPECT_EQ(p.titleBottom, "Sampling Date/Time: 23-Jun-24 10:00:10 to 23-Jun-24 10:01:10");

    const TrendPlot capped = TrendPlot::Interval(log, 3);
    EXPECT_EQ(capped.x.size(), 4u) << "the walk stops once the points exceed the graph's capacity";
}

TEST_F(TrendGraphTest, FiveValidSamplesOfferTheGraphAndASteadyTrendDrawsItsTwoEnds) {
    EXPECT_EQ(DataViewControl::CountValidSamples(loadInterval(1)), 4);
    clsInterval& steady = loadInterval(3);
    EXPECT_EQ(DataViewControl::CountValidSamples(steady), 5);
    const TrendPlot p = TrendPlot::Interval(steady);
    EXPECT_EQ(p.x.size(), 2u);
    EXPECT_EQ(TrendPlot::ZoomList(int(p.x.size())), QStringList{"1"});
    open(records::kTypeInterval, 3);
    EXPECT_TRUE(page->optBrowse[1]->isEnabled());
}

TEST_F(TrendGraphTest, ACombustibleGasOffShowsTheFifthGasAndARatioOfZeroDrawsAGap) {
    clsInterval& log = loadInterval();
    log.setGasListInfo(0, records::kGasEnable, false);
    TrendPlot p = TrendPlot::Interval(log);
    EXPECT_EQ(p.series[0].gas, 4);
    EXPECT_EQ(p.series[0].caption, "CH4(100.0vol%)");
    EXPECT_EQ(p.y[0], std::vector<float>({0, 0, 2.5f, 2.5f, 0, 0}));

    log.setGasListInfo(0, records::kGasEnable, true);
    log.setGasListInfo(0, records::kGasRatio, 0);
    p = TrendPlot::Interval(log);
    EXPECT_EQ(p.y[0][2], TrendPlot::kGap);
}

TEST_F(TrendGraphTest, AnAlarmTrendDrawsEverySampleWithItsAlarmMarker) {
    clsAlarm& log = control->AlarmData();
    log.setSeqNo(qint32(seqOf(records::kTypeAlarmTrend, 0)));
    log.ReLoad();
    const TrendPlot p = TrendPlot::Alarm(log);
    EXPECT_EQ(p.x.size(), 720u);
    EXPECT_EQ(p.alarmMarkAt, 360);
    EXPECT_EQ(p.y[0][400], 80) << "at full scale with the fifth gas at 2.0: 2.0 x 1,000,000 / 25,000";
    EXPECT_EQ(p.y[0][401], 100) << "at full scale without the fifth gas: the full scale";
    EXPECT_EQ(p.series[0].fullScale, 100);
    EXPECT_EQ(TrendPlot::ZoomList(720), QStringList({"1", "3", "5", "10", "20", "30", "50"}));
    EXPECT_EQ(TrendPlot::ZoomList(2), QStringList({"1"}));
    EXPECT_EQ(TrendPlot::ZoomList(31), QStringList({"1", "3"}));
}

TEST_F(TrendGraphTest, TheGraphOnThePageFollowsTheBoxesAndTheSwitch) {
    page->chkBrowse[5]->setChecked(true);
    open(records::kTypeInterval);
    page->optBrowse[1]->setChecked(true);
    graph::uclVokGraph& g = *page->vokGraph;
    EXPECT_TRUE(g.isVisible());
    EXPECT_FALSE(browse().isVisible());
    EXPECT_EQ(g.SampleCount(), 6);
    EXPECT_EQ(g.valueY(0, 2), 100);
    EXPECT_EQ(page->chkBrowse[0]->text(), "CH4(100%LEL)");
    EXPECT_EQ(page->cmbBrowse->count(), 1);
    EXPECT_TRUE(g.EventVisible(1));

    page->chkBrowse[5]->setChecked(false);
    for (int s = 0; s < 4; ++s) EXPECT_FALSE(g.EventVisible(s));
    EXPECT_FALSE(g.EventVisible(graph::uclVokGraph::kFlagSeries));
    page->chkBrowse[1]->setChecked(false);
    EXPECT_FALSE(g.SampleVisible(1));

    // Table, then Graph again: not drawn anew, but the boxes go back to the log's gases.
    page->optBrowse[0]->setChecked(true);
    EXPECT_TRUE(browse().isVisible());
    page->optBrowse[1]->setChecked(true);
    EXPECT_TRUE(page->chkBrowse[1]->isChecked());
    EXPECT_TRUE(g.SampleVisible(1));

    // An event log forces the table; the alarm trend then offers its graph with the "Alarm" marker.
    open(records::kTypeAlarmEvents);
    EXPECT_TRUE(page->optBrowse[0]->isChecked());
    page->chkBrowse[5]->setChecked(true);
    open(records::kTypeAlarmTrend);
    page->optBrowse[1]->setChecked(true);
    EXPECT_EQ(g.SampleCount(), 720);
    EXPECT_EQ(g.EventFlag(graph::uclVokGraph::kFlagSeries, 360), "Alarm");
    EXPECT_TRUE(g.EventVisible(graph::uclVokGraph::kFlagSeries));
    EXPECT_EQ(page->cmbBrowse->count(), 7);
    page->cmbBrowse->setCurrentIndex(3);
    EXPECT_EQ(g.Zoom(), 10);
}

}  // namespace
