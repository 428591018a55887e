// The fast date texts of the tables and exports against the general formatter they stand in for:
// every hour of a day (one digit and two), midnight, a change of day between calls, and dates the
// fast path leaves to the formatter.
#include <gtest/gtest.h>

#include "platform/OleDate.h"
#include "platform/VbFormat.h"
#include "view/DateTexts.h"

namespace {

const QString kGeneral = QStringLiteral("General Date");
const QString kFull = QStringLiteral("yyyy/mm/dd hh:nn:ss");

TEST(DateTexts, GiveTheFormattersTextsForEveryHourAndAcrossDays) {
    DateTexts texts;
    for (int day : {23, 24, 23}) {
        for (int hour = 0; hour < 24; ++hour) {
            for (auto [minute, second] :
                 {std::pair{0, 0}, std::pair{0, 5}, std::pair{7, 0}, std::pair{59, 59}}) {
                const platform::OleDate d = platform::makeDate(2024, 6, day, hour, minute, second);
                SCOPED_TRACE(testing::Message() << day << " " << hour << ":" << minute << ":" << second);
                EXPECT_EQ(texts.general(d).toStdString(), platform::formatDate(d, kGeneral).toStdString());
                EXPECT_EQ(texts.full(d).toStdString(), platform::formatDate(d, kFull).toStdString());
            }
        }
    }
}

TEST(DateTexts, LeaveDatesOutsideTheFastRangeToTheFormatter) {
    DateTexts texts;
    for (platform::OleDate d : {0.0, 0.5, -1.25, 2958466.0}) {
        SCOPED_TRACE(d);
        EXPECT_EQ(texts.general(d).toStdString(), platform::formatDate(d, kGeneral).toStdString());
        EXPECT_EQ(texts.full(d).toStdString(), platform::formatDate(d, kFull).toStdString());
    }
}

}  // namespace
