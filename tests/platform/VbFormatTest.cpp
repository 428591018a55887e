/*
 * Checks date and number patterns, rounding, numeric parsing, blank trimming and single-to-double
 * conversion, mostly by running tables of input and expected result through one function. Number
 * patterns and the half-even functions settle ties differently, so their expected values are not
 * interchangeable. Only the Medium Date test changes shared state, the interface language.
 */
#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

#include "platform/UiLanguage.h"
#include "platform/VbFormat.h"

using namespace platform;

TEST(VbFormat, DatePatterns) {
    const OleDate d = makeDate(2009, 7, 5, 8, 4, 3);
    struct Case {
        const char* pattern;
        const char* text;
    } cases[] = {
        {"mm/dd hh:nn:ss", "07/05 08:04:03"},
        {"yyyy/mm/dd hh:nn:ss", "2009/07/05 08:04:03"},
        {"ddhhnnss", "05080403"},
        {"mm/yy", "07/09"},
        {"hh:nn:ss", "08:04:03"},
        {"YYMMDDhhnnss", "090705080403"},
        {"hh:mm", "08:04"},  // mm after an hour is minutes
        {"General Date", "2009/07/05 8:04:03"},
    };
    for (const Case& c : cases) EXPECT_EQ(formatDate(d, c.pattern), c.text) << c.pattern;
    EXPECT_EQ(formatDate(makeDate(2009, 7, 5), "General Date"), "2009/07/05");
    // The value counts days, so 0.5 is noon; with a day part of zero only the time is shown.
    EXPECT_EQ(formatDate(0.5, "General Date"), "12:00:00");
}

TEST(VbFormat, MediumDateFollowsTheInterfaceLanguage) {
    const OleDate d = makeDate(2024, 12, 3, 9, 5, 0);
    setUiLanguage(UiLanguage::English);
    EXPECT_EQ(formatDate(d, "Medium Date"), "03-Dec-24");
    EXPECT_EQ(formatDate(makeDate(2009, 1, 31), "Medium Date"), "31-Jan-09");
    setUiLanguage(UiLanguage::Japanese);
    EXPECT_EQ(formatDate(d, "Medium Date"), "24/12/03");
    // The language outlives the test, so it is put back for those that run after it.
    setUiLanguage(UiLanguage::System);
}

TEST(VbFormat, NumberPatterns) {
    struct Case {
        double value;
        const char* pattern;
        const char* text;
    } cases[] = {
        {2.25, "#0.0", "2.3"},
        {-2.25, "#0.0", "-2.3"},
        {0.04, "#0.0", "0.0"},
        {12.5, "#0", "13"},
        {1234567.0, "#,##0", "1,234,567"},
        {3.14159, "#0.00000", "3.14159"},
        {2.675, "#0.00", "2.68"},
        {-0.04, "#0.0", "0.0"},
        {7, "0", "7"},
    };
    for (const Case& c : cases) EXPECT_EQ(formatNumber(c.value, c.pattern), c.text) << c.value << c.pattern;
}

TEST(VbFormat, RoundingIsHalfToEven) {
    EXPECT_EQ(toIntHalfEven(2.5), 2);
    EXPECT_EQ(toIntHalfEven(3.5), 4);
    EXPECT_EQ(toIntHalfEven(-2.5), -2);
    EXPECT_DOUBLE_EQ(roundHalfEven(0.125, 2), 0.12);
}

TEST(VbFormat, AWholeNumberNoIntHoldsIsAnOverflow) {
    // The limit applies after rounding: 2147483647.4 comes down to the largest int, while
    // 2147483647.5 goes to the even 2147483648 and overflows.
    EXPECT_EQ(toIntHalfEven(2147483647.4), 2147483647);
    EXPECT_EQ(toIntHalfEven(-2147483648.5), -2147483648);
    constexpr double kInf = std::numeric_limits<double>::infinity();
    for (double v :
         {2147483647.5, -2147483649.0, 1e300, kInf, -kInf, std::numeric_limits<double>::quiet_NaN()})
        EXPECT_THROW(toIntHalfEven(v), std::overflow_error) << v;
}

TEST(VbFormat, IsNumeric) {
    for (const char* yes : {"0", " 12 ", "-3.5", "+.5", "1e3", "2.E-1"}) EXPECT_TRUE(isNumeric(yes)) << yes;
    for (const char* no : {"", " ", "abc", "1.2.3", "1e", "--1", "12a", "."})
        EXPECT_FALSE(isNumeric(no)) << no;
    EXPECT_DOUBLE_EQ(toNumber(" 42.5"), 42.5);
    EXPECT_DOUBLE_EQ(toNumber("x"), 0.0);
}

TEST(VbFormat, TrimBlanksAndSinglesAsStored) {
    // Only spaces are trimmed, so the tab ends the trim and keeps the space before it.
    EXPECT_EQ(trimBlanks("  AB \t "), "AB \t");
    EXPECT_EQ(trimBlanks("   "), "");
    EXPECT_EQ(singleAsStored(0.1f), 0.1);
    EXPECT_EQ(singleAsStored(29.1f), 29.1);
    EXPECT_EQ(singleAsStored(-101.0f), -101.0);
    // Whole numbers: exact up to 2^24; past it the shortest text of a single is no longer its value.
    EXPECT_EQ(singleAsStored(16777215.0f), 16777215.0);
    EXPECT_EQ(singleAsStored(3.0e10f), 3.0e10);
    // Singles near 3e10 lie 2048 apart, so plain widening gives 30000001024.
    EXPECT_NE(double(3.0e10f), 3.0e10);
}
