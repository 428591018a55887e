#include <gtest/gtest.h>

#include "platform/OleDate.h"

using namespace platform;

TEST(OleDate, KnownSerialsRoundTrip) {
    struct Case {
        DateParts parts;
        double serial;
    } cases[] = {
        {{1899, 12, 30, 0, 0, 0}, 0.0},
        {{1900, 1, 1, 0, 0, 0}, kBadDate},
        {{2000, 1, 1, 12, 0, 0}, 36526.5},
        {{2026, 12, 14, 6, 0, 0}, 46370.25},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(makeDate(c.parts), c.serial);
        EXPECT_EQ(splitDate(c.serial), c.parts);
    }
}

TEST(OleDate, SplitRoundsToTheNearestSecondAcrossMidnight) {
    const OleDate almostMidnight = makeDate(2024, 2, 28, 23, 59, 59) + 0.9 / 86400;
    EXPECT_EQ(splitDate(almostMidnight), (DateParts{2024, 2, 29, 0, 0, 0}));
}

TEST(OleDate, SqlTextSortsAndReadsBack) {
    const OleDate d = makeDate(2007, 3, 4, 5, 6, 7);
    EXPECT_EQ(toSqlText(d), "2007-03-04 05:06:07");
    OleDate back = 0;
    ASSERT_TRUE(fromSqlText(toSqlText(d), &back));
    EXPECT_DOUBLE_EQ(back, d);
    EXPECT_FALSE(fromSqlText("2007-02-30 00:00:00", &back));
    EXPECT_FALSE(fromSqlText("yesterday", &back));
}

TEST(OleDate, SecondsArithmetic) {
    const OleDate d = makeDate(2020, 12, 31, 23, 59, 30);
    EXPECT_EQ(splitDate(addSeconds(d, 45)), (DateParts{2021, 1, 1, 0, 0, 15}));
    EXPECT_DOUBLE_EQ(secondsBetween(d, addSeconds(d, -90)), -90.0);
}
