// The graph's data: series slots, X points, samples, marks and flags, and what Clear keeps.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "graph/uclVokGraph.h"
#include "platform/widgets/VbColor.h"

using graph::uclVokGraph;

namespace {

const platform::OleDate kStart = platform::makeDate(2026, 12, 14, 8, 0, 0);

platform::OleDate after(double seconds) {
    return kStart + seconds / 86400.0;
}

}  // namespace

TEST(GraphSeries, AddSampleFillsSlotZeroFirstThenAppendsOneSpareSlot) {
    uclVokGraph g;
    EXPECT_EQ(g.SampleDataCount(), 1);
    EXPECT_EQ(g.AddSample(QStringLiteral("O2")), 0);
    EXPECT_EQ(g.SampleDataCount(), 1);
    EXPECT_EQ(g.AddSample(QStringLiteral("LEL")), 1);
    EXPECT_EQ(g.SampleDataCount(), 2);
    EXPECT_EQ(g.AddSample(QStringLiteral("CO")), 2);
    EXPECT_EQ(g.AddSample(QStringLiteral("H2S")), 3);
    EXPECT_EQ(g.AddSample(QStringLiteral("CH4")), 4);
    EXPECT_EQ(g.SampleDataCount(), 5);
    // Earlier series keep their data when the table grows.
    EXPECT_EQ(g.ValueName(0), QStringLiteral("O2"));
    EXPECT_EQ(g.ValueName(4), QStringLiteral("CH4"));

    // A name alone: colour 0, no full scale, visible, marks hidden.
    EXPECT_EQ(g.ValueColor(1), 0);
    EXPECT_EQ(g.FullScale(1), 0);
    EXPECT_TRUE(g.SampleVisible(1));
    EXPECT_FALSE(g.EventVisible(1));
}

// A series' number is the order of its call after Clear: an empty name, first or anywhere, keeps its
// slot, and every other series its own number.
TEST(GraphSeries, AnEmptyNameNeverMovesASeries) {
    const std::vector<QStringList> cases = {
        {"", "O2", "H2S", "CO"}, {"CH4", "", "H2S", "CO"}, {"", "", "H2S", "CO"}, {"", "", "", ""}};
    uclVokGraph g;
    for (const QStringList& names : cases) {
        SCOPED_TRACE(names.join('|').toStdString());
        g.Clear();
        for (int s = 0; s < 4; ++s) EXPECT_EQ(g.AddSample(names[s], s + 1), s);
        ASSERT_EQ(g.SampleDataCount(), 4);
        for (int s = 0; s < 4; ++s) {
            EXPECT_EQ(g.ValueName(s), names[s]);
            EXPECT_EQ(g.ValueColor(s), s + 1);
        }
    }
}

TEST(GraphSeries, AddSampleTakesAFormatOnlyWhenGivenOne) {
    uclVokGraph g;
    g.AddSample(QStringLiteral("O2"), platform::vbRgb(255, 0, 0), QStringLiteral("#0.0"), 25);
    g.setFormatY(QStringLiteral("#0.00"), 1);  // the spare slot can be written
    g.AddSample(QStringLiteral("LEL"));
    EXPECT_EQ(g.FormatY(0), QStringLiteral("#0.0"));
    EXPECT_EQ(g.FormatY(1), QStringLiteral("#0.00"));
    EXPECT_EQ(g.ValueColor(0), platform::vbRgb(255, 0, 0));
    EXPECT_FLOAT_EQ(g.FullScale(0), 25);
}

TEST(GraphSeries, SlotsBeyondTheSeriesAreIgnoredOrReadEmpty) {
    uclVokGraph g;
    for (const char* name : {"O2", "LEL", "CO", "H2S"}) g.AddSample(QString::fromLatin1(name), 7);
    EXPECT_EQ(g.ValueName(4), QString());
    EXPECT_EQ(g.ValueColor(4), 0);
    g.setValueName(4, QStringLiteral("X"));
    g.setValueColor(4, 9);
    g.setSampleVisible(4, true);
    g.setMinY(5, 4);
    g.setValueY(4, 0, 3);
    EXPECT_EQ(g.ValueName(4), QString());
    EXPECT_EQ(g.ValueColor(4), 0);
    EXPECT_FALSE(g.SampleVisible(4));  // the spare slot reads, but was not written
    EXPECT_EQ(g.MinY(4), 0);
    EXPECT_EQ(g.valueY(4, 0), 0);

    // MinY without a series number is series 0's.
    g.setMinY(-5);
    EXPECT_EQ(g.MinY(0), -5);
    EXPECT_EQ(g.MinY(1), 0);

    // The lets without effect.
    g.setTestDisp(true);
    g.setSampleDataCount(7);
    EXPECT_FALSE(g.TestDisp());
    EXPECT_EQ(g.SampleDataCount(), 4);

    // Accessors without a slot test report a subscript error outside the table.
    EXPECT_THROW(g.valueY(5, 0), std::out_of_range);
    EXPECT_THROW(g.EventCount(6), std::out_of_range);
    EXPECT_THROW(g.FormatY(5), std::out_of_range);
    EXPECT_THROW(g.valueX(16361), std::out_of_range);
    EXPECT_THROW(g.setValueX(-1, kStart), std::out_of_range);
    EXPECT_THROW(g.EventFlag(0, 2049), std::out_of_range);
}

TEST(GraphSeries, XPointsCountWholeSecondsFromPointZero) {
    uclVokGraph g;
    g.setValueX(0, kStart);
    const struct {
        double offset;
        int seconds;
    } cases[] = {{1, 1}, {0.4, 0}, {0.6, 1}, {0.5, 0}, {1.5, 2}, {3600, 3600}, {-2, -2}};
    int index = 1;
    for (const auto& c : cases) {
        g.setValueX(index, after(c.offset));
        EXPECT_EQ(g.Seconds(index), c.seconds) << c.offset;
        ++index;
    }
    EXPECT_EQ(g.Seconds(0), 0);
}

TEST(GraphSeries, PointWritesAndTheSampleCount) {
    uclVokGraph g;
    g.setValueX(0, kStart);
    // The last slot through valueX, never through DataX; neither raises the count past it.
    g.setDataX(16360, after(5));
    EXPECT_EQ(g.DataX(16360), 0);
    g.setValueX(16360, after(5));
    EXPECT_EQ(g.valueX(16360), after(5));
    EXPECT_EQ(g.SampleCount(), 0);
    // DataX raises the count to the index (not one past it), never lowers it.
    g.setSampleCount(50);
    g.setDataX(100, after(100));
    EXPECT_EQ(g.SampleCount(), 100);
    g.setDataX(30, after(30));
    EXPECT_EQ(g.SampleCount(), 100);
}

TEST(GraphSeries, MarksAndFlags) {
    uclVokGraph g;
    g.AddSample(QStringLiteral("O2"));
    // A mark before X point 0 is written has no time to count from: Seconds 0, count unchanged.
    g.setEventX(0, 5, after(30));
    EXPECT_EQ(g.EventX(0, 5), after(30));
    EXPECT_EQ(g.EventCount(0), 0);

    g.setValueX(0, kStart);
    g.setEventX(0, 2047, after(60));
    EXPECT_EQ(g.EventX(0, 2047), after(60));
    EXPECT_EQ(g.EventCount(0), 2047);  // raised to the index, not one past it
    g.setEventX(0, 2048, after(90));
    EXPECT_EQ(g.EventX(0, 2048), 0);

    // Flags of a series, and of X points through any number that is not a series.
    g.setEventFlag(0, 3, QStringLiteral("ALARM"));
    g.setEventFlag(1000, 360, QStringLiteral("Alarm"));
    EXPECT_EQ(g.EventFlag(0, 3), QStringLiteral("ALARM"));
    EXPECT_EQ(g.EventFlag(1000, 360), QStringLiteral("Alarm"));
    EXPECT_EQ(g.EventFlag(1, 360), QStringLiteral("Alarm"));
    EXPECT_EQ(g.EventFlag(1000, 3), QString());
    g.setEventFlag(1000, 2048, QStringLiteral("late"));
    EXPECT_EQ(g.EventFlag(1000, 2048), QString());
    g.setEventVisible(1000, true);
    EXPECT_TRUE(g.EventVisible(1000));
    EXPECT_FALSE(g.EventVisible(0));
}

TEST(GraphSeries, ClearEmptiesTheSeriesAndKeepsTheAxisAndTheLook) {
    uclVokGraph g;
    g.setTitleTop(QStringLiteral("top"));
    g.setScaleColor(5);
    g.AddSample(QStringLiteral("O2"));
    g.AddSample(QStringLiteral("LEL"));
    for (int i = 0; i < 20; ++i) {
        g.setValueX(i, after(i * 60));
        g.setValueY(1, i, float(i));
    }
    g.setEventFlag(1000, 7, QStringLiteral("Alarm"));
    g.setEventVisible(1000, true);
    g.setSampleCount(20);
    g.setZoom(3);
    g.setCursorIndex(4);

    g.Clear();
    EXPECT_EQ(g.SampleDataCount(), 1);
    EXPECT_EQ(g.ValueName(0), QString());
    EXPECT_FALSE(g.SampleVisible(0));
    EXPECT_EQ(g.SampleCount(), 0);
    EXPECT_EQ(g.CursorIndex(), 0);
    EXPECT_EQ(g.EventFlag(1000, 7), QString());
    EXPECT_EQ(g.AddSample(QStringLiteral("CO")), 0);
    EXPECT_EQ(g.valueY(0, 5), 0);  // the new series starts empty

    EXPECT_EQ(g.valueX(19), after(19 * 60));
    EXPECT_TRUE(g.EventVisible(1000));
    EXPECT_EQ(g.Zoom(), 3);
    EXPECT_EQ(g.TitleTop(), QStringLiteral("top"));
    EXPECT_EQ(g.ScaleColor(), 5);
}
