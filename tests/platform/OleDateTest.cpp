/*
 * Checks dates kept as a double that counts days from 1899-12-30, with the time of day as the
 * fraction. makeDate and splitDate are held against each other first, and the tests of SQL text,
 * seconds and calendar limits then build on makeDate.
 */
#include <gtest/gtest.h>

#include <limits>

#include "platform/OleDate.h"

using namespace platform;

TEST(OleDate, KnownSerialsRoundTrip) {
    // Noon adds 0.5 and six o'clock 0.25. The bad-date marker is itself a real date, 1900-01-01,
    // so it splits like one.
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
    // 59.9 seconds round up to a full minute, which carries into the next day, February 29 in a
    // leap year.
    const OleDate almostMidnight = makeDate(2024, 2, 28, 23, 59, 59) + 0.9 / 86400;
    EXPECT_EQ(splitDate(almostMidnight), (DateParts{2024, 2, 29, 0, 0, 0}));
}

TEST(OleDate, SqlTextSortsAndReadsBack) {
    const OleDate d = makeDate(2007, 3, 4, 5, 6, 7);
    EXPECT_EQ(toSqlText(d), "2007-03-04 05:06:07");
    OleDate back = 0;
    ASSERT_TRUE(fromSqlText(toSqlText(d), &back));
    EXPECT_DOUBLE_EQ(back, d);
    // A day the month lacks is refused, not carried over into March.
    EXPECT_FALSE(fromSqlText("2007-02-30 00:00:00", &back));
    EXPECT_FALSE(fromSqlText("yesterday", &back));
}

TEST(OleDate, SecondsArithmetic) {
    const OleDate d = makeDate(2020, 12, 31, 23, 59, 30);
    EXPECT_EQ(splitDate(addSeconds(d, 45)), (DateParts{2021, 1, 1, 0, 0, 15}));
    // The result is the second date minus the first, so an earlier second date gives a negative
    // number.
    EXPECT_DOUBLE_EQ(secondsBetween(d, addSeconds(d, -90)), -90.0);
}

TEST(OleDate, TheCalendarRunsFrom0100To9999ToTheNearestSecond) {
    EXPECT_EQ(makeDate(100, 1, 1), double(kFirstCalendarDay));
    EXPECT_EQ(makeDate(9999, 12, 31), double(kLastCalendarDay));
    constexpr double kInf = std::numeric_limits<double>::infinity();
    const std::pair<double, bool> cases[] = {
        {makeDate(100, 1, 1), true},
        {makeDate(9999, 12, 31, 23, 59, 59), true},
        {kBadDate, true},
        {0.0, true},
        {makeDate(99, 12, 31, 23, 59, 59), false},
        {kFirstCalendarDay - 0.5, true},   // 0100-01-01 12:00: before 1899 the time counts away from zero
        {kFirstCalendarDay - 1.5, false},  // 0099-12-31 12:00
        {kLastCalendarDay + 1.0, false},   // 10000-01-01
        {kLastCalendarDay + 86399.6 / 86400, false},  // 23:59:59.6 is the next year to the second
        {-700000, false},
        {1e300, false},
        {-1e300, false},
        {kInf, false},
        {-kInf, false},
        {std::numeric_limits<double>::quiet_NaN(), false},
    };
    // NaN compares false with everything, so a range check that only looks for values outside the
    // limits would accept it.
    for (const auto& [date, calendar] : cases) EXPECT_EQ(isCalendarDate(date), calendar) << date;
}
