// What a trend graph is filled with, on screen and on paper alike: thinning of equal samples, slot 4
// standing in for slot 0, the combustible range through events, clipping at full scale, gaps and the
// alarm mark.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "core/modMainSettings.h"
#include "graph/TrendPlot.h"
#include "platform/OleDate.h"
#include "platform/UiLanguage.h"
#include "records/LogHeader.h"
#include "records/clsAlarm.h"
#include "records/clsInterval.h"

namespace {

using graph::TrendPlot;
constexpr float kGap = TrendPlot::kGap;
using Sample = std::array<float, 5>;

const platform::OleDate kStart = platform::makeDate(2024, 3, 5, 8, 0, 0);

platform::OleDate at(int seconds) {
    return platform::addSeconds(kStart, seconds);
}

// Changes one slot of a header in memory and nothing else. A log sees the change when setGasOf
// writes the slot back.
void setGas(records::LogHeader& h, int slot, const char* name, float full, int point, bool enable,
            float ratio = 0) {
    records::GasRecord& g = h.Gas[size_t(slot)];
    g.Name = QString::fromLatin1(name);
    g.Full = full;
    g.Point = qint16(point);
    g.Enable = enable;
    g.Ratio = ratio;
    g.Unit = QStringLiteral("ppm");
}

// Edits a local header and copies the slot back into the log field by field, so a log keeps its
// other slots and the fields not in the loop's list. A member newly set in setGas needs its field
// number in that list, or the log will not receive it. Leaving out the ratio writes 0, also over a
// ratio set earlier.
template <class Log>
void setGasOf(Log& log, int slot, const char* name, float full, int point, bool enable, float ratio = 0) {
    records::LogHeader h = log.Header();
    setGas(h, slot, name, full, point, enable, ratio);
    for (int f : {0, 1, 3, 4, 10, 15}) log.setGasListInfo(slot, f, records::GasListInfoValue(h, slot, f));
}

// One event of a log: its time in seconds after kStart, the gas slot it belongs to and the code
// stored there.
struct Event {
    int second;
    int slot;
    float code;
};

// An interval trend of 10 s samples; events come between samples by their time.
void fill(clsInterval& log, const std::vector<Sample>& samples, const std::vector<Event>& events = {}) {
    log.setDataCount(qint32(samples.size()));
    for (size_t i = 0; i < samples.size(); ++i) {
        // Sample i lies at i * 10 seconds, so an event at second 5 falls between samples 0 and 1,
        // and one at second 35 between samples 3 and 4.
        log.setDateTimes(qint32(i), at(int(i) * 10));
        for (int g = 0; g < 5; ++g) log.setGasValue(g, qint32(i), samples[i][size_t(g)]);
    }
    log.setEventCount(qint32(events.size()));
    for (size_t e = 0; e < events.size(); ++e) {
        log.setEventDateTimes(qint32(e), at(events[e].second));
        // An event has six slots where a sample has five. They are first filled with -101 and then
        // the event's own slot gets its code; the other way round the code would be overwritten.
        for (int g = 0; g < 6; ++g) log.setGasEvent(g, qint32(e), -101);
        log.setGasEvent(events[e].slot, qint32(e), events[e].code);
    }
}

class TrendPlotTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The tests compare titles and mark texts as English strings, so the language is fixed
        // here. It is shared by the whole process, which is why TearDown sets it back to the
        // system's.
        platform::setUiLanguage(platform::UiLanguage::English);
        modMain::GraphColor = {65280, 16711680, 33023, 255, 16711935};
        setGasOf(interval, 0, "CH4", 100, 0, true, 50000);
        setGasOf(interval, 1, "O2", 25, 1, true);
    }
    void TearDown() override { platform::setUiLanguage(platform::UiLanguage::System); }
    clsInterval interval;
};

// Samples 1, 2 and 5 (10, 20 and 50 s) repeat both neighbours and are dropped. The one at 30 s
// must stay: without it a line from 0 s to 40 s would climb slowly instead of staying at 10 until
// the step.
TEST_F(TrendPlotTest, RunsOfEqualSamplesKeepTheirEndsAndTheSampleBeforeAChange) {
    const Sample a{10, 20.9f, -101, -101, -101}, b{12, 20.9f, -101, -101, -101};
    fill(interval, {a, a, a, a, b, b, b});
    const TrendPlot plan = TrendPlot::Interval(interval);
    // Points: the first, the last of the run before the change, the change, the last sample.
    EXPECT_EQ(plan.x, (std::vector<platform::OleDate>{at(0), at(30), at(40), at(60)}));
    EXPECT_EQ(plan.y[0], (std::vector<float>{10, 10, 12, 12}));
    EXPECT_EQ(plan.y[1], (std::vector<float>{20.9f, 20.9f, 20.9f, 20.9f}));
    EXPECT_EQ(plan.y[2], (std::vector<float>{kGap, kGap, kGap, kGap}));

    clsInterval flat;
    setGasOf(flat, 0, "CH4", 100, 0, true);
    // Fifty equal samples leave two points, the first and the one at 49 * 10 = 490 s.
    fill(flat, std::vector<Sample>(50, a));
    EXPECT_EQ(TrendPlot::Interval(flat).x, (std::vector<platform::OleDate>{at(0), at(490)}));
}

TEST_F(TrendPlotTest, ValuesAreRoundedClippedAtFullScaleAndCodesAreGaps) {
    // Slot 0 has no decimals and slot 1 has one, so 12.6 becomes 13 and 20.94 becomes 20.9. 150
    // and 30 stop at the full scales 100 and 25. The four samples all differ, so thinning removes
    // none and the expected lists line up with them.
    fill(interval, {{12.6f, 20.94f, 0, 0, 0}, {150, 30, 0, 0, 0}, {-101, -118, 0, 0, 0}, {-104, 5, 0, 0, 0}});
    const TrendPlot plan = TrendPlot::Interval(interval);
    EXPECT_EQ(plan.y[0], (std::vector<float>{13, 100, kGap, kGap}));
    EXPECT_EQ(plan.y[1], (std::vector<float>{20.9f, 25, kGap, 5}));
}

TEST_F(TrendPlotTest, SlotFourStandsInForADisabledSlotZero) {
    setGasOf(interval, 0, "CH4", 100, 0, false);
    setGasOf(interval, 4, "CH4vol", 5, 2, true);
    // Slot 4 is plotted in its own scale and with its own two decimals here: 1.234 becomes 1.23,
    // with no conversion to slot 0's scale.
    fill(interval, {{1, 20, 0, 0, 1.234f}, {1, 20, 0, 0, -101}});
    const TrendPlot plan = TrendPlot::Interval(interval);
    EXPECT_EQ(plan.series[0].name, "CH4vol");
    EXPECT_EQ(plan.series[0].yFormat, "##0.00");
    EXPECT_EQ(plan.series[0].color, 65280);  // slot 0's colour
    EXPECT_TRUE(plan.series[0].shown);
    EXPECT_EQ(plan.y[0], (std::vector<float>{1.23f, kGap}));
    EXPECT_EQ(plan.series[1].yFormat, "##0.0");
}

// A slot is drawn when its gas is on and named; a gas without a name is no fitted gas, in the slot
// it holds and where the fifth gas stands in for slot 0.
TEST_F(TrendPlotTest, ASlotIsDrawnOnlyForAGasOnAndNamed) {
    // Slot 4 stands in when slot 0 is off, not when slot 0 is on without a name, and a name of
    // spaces counts as none.
    const struct {
        const char* name0;
        bool enable0;
        const char* name4;
        bool enable4;
        // True asks for an interval trend, false for an alarm trend. With slot 0 off and a named
        // slot 4 on, the interval trend is drawn and the alarm trend is not.
        bool interval;
        bool shown;
    } cases[] = {
        {"CH4", true, "CH4vol", true, true, true},    {"", true, "CH4vol", true, true, false},
        {"   ", true, "CH4vol", true, false, false},  {"CH4", false, "", false, false, false},
        {"", false, "CH4vol", true, true, true},      {"CH4", false, "", true, true, false},
        {"CH4", false, "CH4vol", true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "'" << c.name0 << "' " << c.enable0 << " '" << c.name4 << "' "
                                        << c.enable4 << (c.interval ? " interval" : " alarm"));
        records::LogHeader h;
        setGas(h, 0, c.name0, 100, 0, c.enable0);
        setGas(h, 4, c.name4, 5, 2, c.enable4);
        EXPECT_EQ(TrendPlot::SlotShown(h, 0, c.interval), c.shown);
    }
}

TEST_F(TrendPlotTest, TheCombustibleRangeFollowsEventsAndARatioOfZeroGivesGaps) {
    // Slot 0 in %LEL, slot 4 its vol% reading; -175 switches series 0 to slot 4 in slot 0's scale,
    // -173 back.
    setGasOf(interval, 4, "CH4vol", 5, 2, true);
    const std::vector<Sample> samples = {{40, 20, 0, 0, 0.02f},
                                         {41, 20, 0, 0, 0.03f},
                                         {42, 20, 0, 0, 0.04f},
                                         {43, 20, 0, 0, -101},
                                         {44, 20, 0, 0, 0.06f}};
    // The samples at 10, 20 and 30 s lie between the two events and are read from slot 4; those at
    // 0 and 40 s come from slot 0.
    const std::vector<Event> events = {{5, 0, -175}, {35, 0, -173}};
    fill(interval, samples, events);
    TrendPlot plan = TrendPlot::Interval(interval);
    // 0.03 becomes 0.03 * 1e6 / 50000 = 0.6, which is not rounded to slot 0's whole numbers. The
    // vectors are compared exactly, so the sum is done in double and narrowed last.
    const auto inSlotZero = [](float v) { return float(double(v) * 1e6 / 50000); };
    EXPECT_EQ(plan.y[0], (std::vector<float>{40, inSlotZero(0.03f), inSlotZero(0.04f), kGap, 44}));

    // A ratio of 0 cannot be divided by, so the samples between the events become gaps while those
    // outside them keep slot 0's values.
    clsInterval noRatio;
    setGasOf(noRatio, 0, "CH4", 100, 0, true, 0);
    setGasOf(noRatio, 4, "CH4vol", 5, 2, true);
    fill(noRatio, samples, events);
    plan = TrendPlot::Interval(noRatio);
    EXPECT_EQ(plan.y[0], (std::vector<float>{40, kGap, kGap, kGap, 44}));
}

TEST_F(TrendPlotTest, EventMarksAreLoadedButTheRangeCodesOfLelAndVolAreNot) {
    fill(interval, {{1, 20, 0, 0, 0}, {2, 20, 0, 0, 0}},
         {{5, 0, -104}, {6, 0, -173}, {7, 0, -174}, {8, 0, -175}, {9, 1, -170}});
    const TrendPlot plan = TrendPlot::Interval(interval);
    // Of slot 0's four events, -173 and -175 leave no mark. The size is asserted first because the
    // next lines index into the list.
    ASSERT_EQ(plan.marks[0].size(), 2u);
    EXPECT_EQ(plan.marks[0][0], (TrendPlot::Mark{at(5), QStringLiteral("ALARM")}));
    EXPECT_EQ(plan.marks[0][1], (TrendPlot::Mark{at(7), QStringLiteral("ppm")}));
    ASSERT_EQ(plan.marks[1].size(), 1u);
    EXPECT_EQ(plan.marks[1][0].flag, "CAL ON");
    EXPECT_EQ(plan.titleTop, "Data Browse () - Interval Trend");
    EXPECT_EQ(plan.titleBottom, "Sampling Date/Time: 05-Mar-24 08:00:00 to 05-Mar-24 08:00:10");
}

TEST_F(TrendPlotTest, AStopAtTheGraphsCapacity) {
    std::vector<Sample> samples(20000);
    // Slot 0 alternates between 0 and 1, so thinning drops nothing and the 20000 samples run into
    // the graph's limit on points.
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = {float(i % 2), 20, 0, 0, 0};
    fill(interval, samples);
    EXPECT_EQ(TrendPlot::Interval(interval).x.size(), size_t(graph::kPointSlots));
}

TEST_F(TrendPlotTest, AlarmTrendsClipToFullScaleShowSlotFourOverRangeAndMarkTheAlarm) {
    // 361 samples do have an index 360, yet they get no alarm mark; the mark needs the full 720.
    for (int samples : {720, 361}) {
        SCOPED_TRACE(samples);
        clsAlarm alarm;
        setGasOf(alarm, 0, "CH4", 100, 0, true, 50000);
        setGasOf(alarm, 1, "O2", 25, 1, false);
        setGasOf(alarm, 4, "CH4vol", 5, 2, true);
        alarm.setDataCount(samples);
        for (int k = 0; k < samples; ++k) {
            alarm.setDateTimes(k, at(k * 10));
            // Samples 0 and 1 reach full scale, where slot 4 is consulted: 2.5 is within its range
            // of 5, while 9 is beyond it. Sample 2 is below full scale, so its slot 4 reading of 9
            // is ignored and 50.4 is rounded to 50.
            alarm.setValue(0, k, k == 0 ? 100 : k == 1 ? 120 : 50.4f);
            // 30 is above this slot's full scale of 25 and is still expected back as 30, so a
            // disabled slot's readings are not clipped.
            alarm.setValue(1, k, k == 0 ? 30 : -101);
            alarm.setValue(4, k, k == 0 ? 2.5f : 9);
        }
        const TrendPlot plan = TrendPlot::Alarm(alarm);
        // From sample 2 on the readings are all equal, yet each keeps its point: alarm trends are
        // not thinned, so point numbers match sample numbers.
        EXPECT_EQ(plan.x.size(), size_t(samples));
        EXPECT_EQ(plan.series[0].fullScale, 100);
        // At full scale with slot 4 inside its range: slot 4 in slot 0's scale; beyond it: full scale.
        EXPECT_EQ(plan.y[0][0], float(2.5 * 1e6 / 50000));
        EXPECT_EQ(plan.y[0][1], 100);
        EXPECT_EQ(plan.y[0][2], 50);
        // A disabled slot still plots its readings; it is only not visible.
        EXPECT_EQ(plan.y[1][0], 30);
        EXPECT_EQ(plan.y[1][1], kGap);
        EXPECT_FALSE(plan.series[1].shown);
        EXPECT_EQ(plan.alarmMarkAt, samples == 720 ? 360 : -1);
        EXPECT_EQ(plan.titleTop, "Data Browse () - Alarm Trend");
    }
}

}  // namespace
