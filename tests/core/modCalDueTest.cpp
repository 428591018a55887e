#include <gtest/gtest.h>

#include "core/modCalDue.h"
#include "platform/OleDate.h"
#include "platform/UiLanguage.h"
#include "tests/core/CalDueCases.h"

namespace {

using platform::makeDate;

class CalDueTest : public ::testing::Test {
protected:
    void SetUp() override { platform::setUiLanguage(platform::UiLanguage::English); }
    void TearDown() override {
        platform::setNowForTesting(-1);
        platform::setUiLanguage(platform::UiLanguage::System);
    }
};

// Calibrated 2024-01-10 09:00 with a 30-day interval: due 2024-02-09 09:00.
TEST_F(CalDueTest, StateColourAndTextAroundTheDueDate) {
    const platform::OleDate cal = makeDate(2024, 1, 10, 9, 0, 0);
    struct Case {
        const char* what;
        platform::OleDate now;
        int limitDays;
        int state;
        long color;
        const char* text;
    } cases[] = {
        {"a minute before due, limit 1", makeDate(2024, 2, 9, 8, 59, 0), 1, 1, modCalDue::kDueOrange,
         "Remaining 0 Day"},
        {"a minute before due, limit 0", makeDate(2024, 2, 9, 8, 59, 0), 0, 0, 0, "Remaining 0 Day"},
        {"a minute after due", makeDate(2024, 2, 9, 9, 1, 0), 1, 2, modCalDue::kDueRed, "Now"},
        {"one day before due, limit 1", makeDate(2024, 2, 8, 9, 0, 0), 1, 0, 0, "Remaining 1 Day"},
        {"one day before due, limit 2", makeDate(2024, 2, 8, 9, 0, 0), 2, 1, modCalDue::kDueOrange,
         "Remaining 1 Day"},
        {"one day after due", makeDate(2024, 2, 10, 9, 0, 0), 5, 2, modCalDue::kDueRed, "Now"},
        {"2.5 days left rounds to 2", makeDate(2024, 2, 6, 21, 0, 0), 3, 1, modCalDue::kDueOrange,
         "Remaining 2 Day"},
        {"3.5 days left rounds to 4", makeDate(2024, 2, 5, 21, 0, 0), 3, 0, 0, "Remaining 4 Day"},
        {"negative limit acts as 0", makeDate(2024, 2, 9, 8, 59, 0), -3, 0, 0, "Remaining 0 Day"},
        {"calibrated an hour from now", makeDate(2024, 1, 10, 8, 0, 0), 0, 2, modCalDue::kDueRed, "Now"},
        {"calibrated an hour from now, limit 5", makeDate(2024, 1, 10, 8, 0, 0), 5, 2, modCalDue::kDueRed,
         "Now"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(modCalDue::GetCalDueState(cal, 30, c.limitDays, c.now), c.state);
        EXPECT_EQ(modCalDue::GetCalDueColor(cal, 30, true, c.limitDays, c.now), c.color);
        EXPECT_EQ(modCalDue::GetCalDueText(cal, 30, c.now), QString::fromLatin1(c.text));
    }
}

// Every routine reads the one rule: state, colour and text agree for each case of the table.
TEST_F(CalDueTest, OneRuleForStateColourAndText) {
    using modCalDue::Due;
    for (const caldue::Case& c : caldue::cases()) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(modCalDue::CalDue(c.cal, c.calLimit, c.limitDays, c.now), c.due);
        const int state = c.due == Due::Now ? 2 : c.due == Due::Soon ? 1 : 0;
        EXPECT_EQ(modCalDue::GetCalDueState(c.cal, c.calLimit, c.limitDays, c.now), state);
        const long colour = c.due == Due::Now    ? modCalDue::kDueRed
                            : c.due == Due::Soon ? modCalDue::kDueOrange
                                                 : 0;
        EXPECT_EQ(modCalDue::GetCalDueColor(c.cal, c.calLimit, true, c.limitDays, c.now), colour);
        EXPECT_EQ(modCalDue::GetCalDueColor(c.cal, c.calLimit, false, c.limitDays, c.now), 0);
        const QString text = c.due == Due::NoDate ? QString()
                             : c.due == Due::Now  ? QStringLiteral("Now")
                                                  : QStringLiteral("Remaining %1 Day").arg(c.daysLeft);
        EXPECT_EQ(modCalDue::GetCalDueText(c.cal, c.calLimit, c.now), text);
    }
}

// A reset clock's first day is named, never shown as a date; the day after it is a date again.
TEST_F(CalDueTest, AResetClocksDateIsNamed) {
    for (platform::OleDate reset : {makeDate(2000, 1, 1), makeDate(2000, 1, 1, 23, 59, 59)}) {
        EXPECT_TRUE(modCalDue::IsResetClockDate(reset));
        EXPECT_EQ(modCalDue::FormatCalDate(reset), "No date (clock reset)");
    }
    EXPECT_FALSE(modCalDue::IsResetClockDate(makeDate(2000, 1, 2)));
    EXPECT_FALSE(modCalDue::IsResetClockDate(makeDate(1999, 12, 31, 23, 59, 59)));
    EXPECT_EQ(modCalDue::FormatCalDate(makeDate(2000, 1, 2)), "2000/01/02");
    platform::setUiLanguage(platform::UiLanguage::Japanese);
    EXPECT_EQ(modCalDue::FormatCalDate(makeDate(2000, 1, 1)), QStringLiteral("日付なし（時計リセット）"));
}

TEST_F(CalDueTest, InvalidDatesAndDisabledGases) {
    const platform::OleDate now = makeDate(2024, 3, 1);
    for (platform::OleDate bad : {0.0, -101.0, makeDate(1999, 12, 31, 23, 0, 0), platform::kBadDate}) {
        EXPECT_TRUE(modCalDue::FormatCalDate(bad).isEmpty()) << bad;
        EXPECT_TRUE(modCalDue::GetCalDueText(bad, 30, now).isEmpty()) << bad;
        EXPECT_EQ(modCalDue::GetCalDueColor(bad, 30, true, 5, now), 0) << bad;
    }
    // A disabled gas loses only its colour.
    const platform::OleDate overdue = makeDate(2023, 1, 1, 12, 0, 0);
    EXPECT_EQ(modCalDue::GetCalDueColor(overdue, 30, false, 5, now), 0);
    EXPECT_EQ(modCalDue::GetCalDueText(overdue, 30, now), "Now");
    EXPECT_EQ(modCalDue::FormatCalDate(overdue), "2023/01/01 12:00:00");
}

TEST_F(CalDueTest, NowComesFromThePlatformClock) {
    const platform::OleDate cal = makeDate(2024, 1, 10, 9, 0, 0);
    platform::setNowForTesting(makeDate(2024, 2, 1, 9, 0, 0));
    EXPECT_EQ(modCalDue::GetCalDueText(cal, 30), "Remaining 8 Day");
    EXPECT_EQ(modCalDue::GetCalDueState(cal, 30, 10), 1);
    platform::setNowForTesting(makeDate(2024, 3, 1));
    EXPECT_EQ(modCalDue::GetCalDueState(cal, 30, 10), 2);
}

}  // namespace
