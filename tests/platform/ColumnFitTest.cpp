// Column widths from shares and from the room the texts need, and equal shares over the columns
// that show.
#include <gtest/gtest.h>

#include <numeric>

#include "platform/ColumnFit.h"

namespace {

using Widths = std::vector<double>;

void expectWidths(const Widths& got, const Widths& want, const char* what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-9) << what << ", column " << i;
}

TEST(ColumnFit, CutColumnsBorrowFromColumnsWithRoomToSpare) {
    const struct {
        const char* what;
        Widths shares, needs, want;
    } cases[] = {
        {"every text fits: the shares stand", {100, 100, 100}, {80, 100, 20}, {100, 100, 100}},
        {"no needs known", {60, 40}, {}, {60, 40}},
        {"one cut column takes what it lacks", {100, 100, 100}, {130, 50, 50}, {130, 85, 85}},
        {"givers give in the measure of their room", {100, 100, 100}, {130, 40, 100}, {130, 70, 100}},
        {"not enough room: givers keep their needs, cut columns share the rest",
         {100, 100, 100},
         {150, 130, 70},
         {100 + 50 * 30.0 / 80, 100 + 30 * 30.0 / 80, 70}},
        {"everything cut: nothing moves", {50, 50}, {80, 90}, {50, 50}},
        {"fewer needs than columns", {100, 100, 100}, {150}, {150, 75, 75}},
    };
    for (const auto& c : cases) {
        const Widths got = platform::FitColumns(c.shares, c.needs);
        expectWidths(got, c.want, c.what);
        EXPECT_NEAR(std::accumulate(got.begin(), got.end(), 0.0),
                    std::accumulate(c.shares.begin(), c.shares.end(), 0.0), 1e-9)
            << c.what;
    }
}

TEST(ColumnFit, EqualSharesGoToTheColumnsThatShow) {
    expectWidths(platform::EqualShares(900, {false, false, true, true, false}), {300, 300, 0, 0, 300},
                 "two hidden of five");
    expectWidths(platform::EqualShares(900, {false, false, false}), {300, 300, 300}, "none hidden");
    expectWidths(platform::EqualShares(900, {true, true}), {0, 0}, "all hidden");
    expectWidths(platform::EqualShares(900, {}), {}, "no columns");
}

}  // namespace
