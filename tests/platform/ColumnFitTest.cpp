// Column widths from shares and from the room the texts need, and equal shares over the columns
// that show.
#include <gtest/gtest.h>

#include <numeric>

#include "platform/ColumnFit.h"

namespace {

using Widths = std::vector<double>;

// The size is asserted first so that the loop cannot read past the shorter list. A failed ASSERT
// leaves only this helper; the calling test goes on.
void expectWidths(const Widths& got, const Widths& want, const char* what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-9) << what << ", column " << i;
}

TEST(ColumnFit, CutColumnsBorrowFromColumnsWithRoomToSpare) {
    // With needs 130, 50, 50 the first column lacks 30 and the others have 50 to spare each, so
    // each gives 15 and keeps 85. With 130, 40, 100 only the second has room and gives all 30. A
    // missing need counts as none: for 150 alone, the other two give 25 each.
    const struct {
        const char* what;
        Widths shares, needs, want;
    } cases[] = {
        {"every text fits: the shares stand", {100, 100, 100}, {80, 100, 20}, {100, 100, 100}},
        {"no needs known", {60, 40}, {}, {60, 40}},
        {"one cut column takes what it lacks", {100, 100, 100}, {130, 50, 50}, {130, 85, 85}},
        {"givers give in the measure of their room", {100, 100, 100}, {130, 40, 100}, {130, 70, 100}},
        {"just room enough: every column at its need", {100, 100, 100}, {150, 80, 70}, {150, 80, 70}},
        {"fewer needs than columns", {100, 100, 100}, {150}, {150, 75, 75}},
    };
    for (const auto& c : cases) {
        const Widths got = platform::FitColumns(c.shares, c.needs);
        expectWidths(got, c.want, c.what);
        // Width is only moved between columns, so the total of the shares must come out again.
        EXPECT_NEAR(std::accumulate(got.begin(), got.end(), 0.0),
                    std::accumulate(c.shares.begin(), c.shares.end(), 0.0), 1e-9)
            << c.what;
    }
}

// Where the total cannot show every text, no text is cut: each column is as wide as its texts need
// and the grid scrolls sideways; a column that needs nothing takes nothing.
TEST(ColumnFit, TooNarrowForTheTextsEveryColumnTakesItsNeed) {
    // In the first case the needs add up to 350 against 300. The third column then shrinks to its
    // need of 70, although its share is 100.
    const struct {
        const char* what;
        Widths shares, needs, want;
    } cases[] = {
        {"not enough room: every column at its need", {100, 100, 100}, {150, 130, 70}, {150, 130, 70}},
        {"everything cut", {50, 50}, {80, 90}, {80, 90}},
        {"ten equal shares, dates wider than their share (the calibration list)",
         {40, 80, 80, 80, 80, 80, 80, 80, 80, 80},
         {35, 70, 50, 60, 115, 115, 115, 115, 55, 115},
         {35, 70, 50, 60, 115, 115, 115, 115, 55, 115}},
        {"a column without text", {100, 100}, {250, 0}, {250, 0}},
    };
    for (const auto& c : cases) {
        const Widths got = platform::FitColumns(c.shares, c.needs);
        expectWidths(got, c.want, c.what);
        EXPECT_GT(std::accumulate(got.begin(), got.end(), 0.0),
                  std::accumulate(c.shares.begin(), c.shares.end(), 0.0))
            << c.what;
    }
}

// A true flag means hidden. The total is divided by the columns that show, 900 / 3 = 300, and
// hidden ones get 0. With all hidden there is no column to divide by.
TEST(ColumnFit, EqualSharesGoToTheColumnsThatShow) {
    expectWidths(platform::EqualShares(900, {false, false, true, true, false}), {300, 300, 0, 0, 300},
                 "two hidden of five");
    expectWidths(platform::EqualShares(900, {false, false, false}), {300, 300, 300}, "none hidden");
    expectWidths(platform::EqualShares(900, {true, true}), {0, 0}, "all hidden");
    expectWidths(platform::EqualShares(900, {}), {}, "no columns");
}

}  // namespace
