// The printed log header on the recording surface: the property rows of each kind and the gas
// table with its first column taken from slot 0 or slot 4.
#include <gtest/gtest.h>

#include <map>

#include "platform/OleDate.h"
#include "platform/UiLanguage.h"
#include "platform/widgets/RecordingTarget.h"
#include "print/frmPrint.h"
#include "records/LogHeader.h"
#include "records/LogType.h"
#include "records/clsAlarm.h"
#include "records/clsInterval.h"
#include "records/clsSnapShot.h"

namespace {

using platform::DrawCall;
using platform::RecordingTarget;

// The page in twips, 1440 to the inch: 11520 is 8 inches across and 15120 is 10.5 inches down.
constexpr double W = 11520, H = 15120;
const platform::OleDate kStart = platform::makeDate(2024, 3, 5, 8, 0, 0);
const platform::OleDate kPeak = platform::makeDate(2024, 3, 5, 9, 10, 11);

// Gives each gas the same limits, 10 and 20, so their printed decimals come from Point alone: 10
// prints as "10" with a Point of 0 and as "10.0" with a Point of 1. The average, maximum and
// minimum start at 0, and a test sets those it needs.
records::GasRecord gas(const char* name, float full, int point, const char* unit, bool enable) {
    records::GasRecord g;
    g.Name = QString::fromLatin1(name);
    g.Full = full;
    g.Point = qint16(point);
    g.Unit = QString::fromLatin1(unit);
    g.Enable = enable;
    g.Avr = g.Max = g.Min = 0;
    g.MaxDate = g.MinDate = kPeak;
    g.Warning = 10;
    g.Alarm = 20;
    return g;
}

// Writes the gases field by field through the log's own setter. Slots missing from the map are
// left alone, so a second call on the same log changes just the slots it names; the slot 4 test
// builds on that.
template <class Log>
void setUp(Log& log, const std::map<int, records::GasRecord>& gases, int sampling = 0) {
    log.setGasBaseInfo(records::kBaseNames, QStringLiteral("iv05080000_SN1"));
    log.setGasBaseInfo(records::kBaseDates, records::dateValue(kStart));
    log.setGasBaseInfo(records::kBaseSerialNo, QStringLiteral("SN1"));
    log.setGasBaseInfo(records::kBaseInterval, 10);
    log.setGasBaseInfo(records::kBaseSampling, sampling);
    for (const auto& [slot, g] : gases) {
        records::LogHeader h;
        h.Gas[size_t(slot)] = g;
        // The scratch header h holds this one gas, and GasListInfoValue turns its field f into the
        // value the setter takes.
        for (int f = 0; f < 16; ++f) log.setGasListInfo(slot, f, records::GasListInfoValue(h, slot, f));
    }
}

// The printed rows: the cells of one line joined by "|".
QStringList rows(const RecordingTarget& t) {
    // Texts belong to one row when their y1 is exactly equal, and lines drawn between them are
    // skipped. The start value of -1 matches no printed position, so the first text opens a row
    // and last() is not called on an empty list.
    QStringList out;
    double y = -1;
    for (const DrawCall& c : t.calls) {
        if (c.kind != DrawCall::Text) continue;
        if (c.y1 != y)
            out << c.text;
        else
            out.last() += QLatin1Char('|') + c.text;
        y = c.y1;
    }
    return out;
}

class PrintLogHeaderTest : public ::testing::Test {
protected:
    void SetUp() override { platform::setUiLanguage(platform::UiLanguage::English); }
    void TearDown() override { platform::setUiLanguage(platform::UiLanguage::System); }

    // Hands over all three logs and leaves it to the kind which one is printed. The target is new
    // for each call, so the rows come from this print alone, and it stays in page for checks on
    // lines and positions.
    QStringList print(qint32 kind) {
        form.setDataType(kind);
        form.setIntervalData(&interval);
        form.setAlarmData(&alarm);
        form.setSnapData(&snap);
        page = std::make_unique<RecordingTarget>(W, H, true);
        form.PrintLogHeader(*page);
        return rows(*page);
    }

    frmPrint form;
    clsInterval interval;
    clsAlarm alarm;
    clsSnapShot snap;
    std::unique_ptr<RecordingTarget> page;
};

// The data count of 9 is 7 samples plus 2 events. CH4's average of 150 on a scale of 100 prints
// OVER, and its minimum of 0 prints stars for the value and for the date, although a date is set.
// O2 keeps its minimum but has stars for its bad date.
TEST_F(PrintLogHeaderTest, AnIntervalTrendHeader) {
    records::GasRecord ch4 = gas("CH4", 100, 0, "%LEL", true);
    ch4.Avr = 150;  // above the full scale
    ch4.Max = 50;
    records::GasRecord o2 = gas("O2", 25, 1, "vol%", true);
    o2.Avr = 20.9f;
    o2.Max = 21;
    o2.Min = 30;  // a minimum above the full scale still prints its number
    o2.MinDate = platform::kBadDate;
    setUp(interval, {{0, ch4}, {1, o2}, {4, gas("CH4v", 5, 2, "vol%", false)}});
    interval.setDataCount(7);
    interval.setEventCount(2);

    EXPECT_EQ(
        print(records::kTypeInterval),
        QStringList({"Property|Value", "Name|iv05080000_SN1",
                     // No end time: the start, " to " and nothing else.
                     "Sampling Date/Time|2024/03/05 8:00:00 to ", "Serial No.|SN1",
                     "Station ID|----------------", "User ID|----------------", "Data Count|9",
                     "Interval Time (sec)|10", "Gas(FullScale)|CH4(100%LEL)|O2(25.0vol%)",
                     "Avg|OVER|20.9 vol%", "Max|50 %LEL|21.0 vol%",
                     "Max Date/Time|03/05 09:10:11|03/05 09:10:11", "Min|*****|30.0 vol%",
                     "Min Date/Time|*****|*****", "Warning|10 %LEL|10.0 vol%", "Alarm|20 %LEL|20.0 vol%"}));
    // It starts at a twentieth of the height; the first separator lies 30 below the heads' row.
    EXPECT_DOUBLE_EQ(page->calls.front().y1, H / 20);
    // The heads' row is 1.1 x 9 x 24 = 237.6 high, so the first line is expected at 756 + 237.6 +
    // 30 = 1023.6.
    const auto firstLine = std::find_if(page->calls.begin(), page->calls.end(),
                                        [](const DrawCall& c) { return c.kind == DrawCall::Line; });
    EXPECT_DOUBLE_EQ(firstLine->y1, H / 20 + 1.1 * 9 * 24 + 30);
    EXPECT_EQ(page->calls.back().kind, DrawCall::Line);
    EXPECT_EQ(page->calls.back().width, 4);
    // The thick closing line must not leave its width behind for whatever is drawn next on the
    // page.
    EXPECT_EQ(page->drawWidth(), 1);
}

TEST_F(PrintLogHeaderTest, TheFirstGasColumnFollowsSlotFourWhereItStandsInOrHasAMaximum) {
    records::GasRecord ch4 = gas("CH4", 100, 0, "%LEL", false);
    records::GasRecord vol = gas("CH4v", 5, 2, "vol%", true);
    vol.Avr = 1.5f;
    vol.Max = 2.25f;
    setUp(interval, {{0, ch4}, {1, gas("O2", 25, 1, "vol%", false)}, {4, vol}});
    QStringList printed = print(records::kTypeInterval);
    EXPECT_TRUE(printed.contains("Gas(FullScale)|CH4v(5.00vol%)|O2(25.0vol%)"));
    EXPECT_TRUE(printed.contains("Avg|1.50 vol%|-----"));
    EXPECT_TRUE(printed.contains("Max|2.25 vol%|-----"));
    EXPECT_TRUE(printed.contains("Max Date/Time|03/05 09:10:11|-----"));
    // Warning and Alarm always read slot 0, which is off.
    EXPECT_TRUE(printed.contains("Warning|-----|-----"));

    // Slot 0 on and slot 4 with a maximum: slot 0 heads and averages, slot 4 gives the maximum.
    ch4.Enable = true;
    ch4.Avr = 12;
    ch4.Max = 40;
    // Slots 1 and 4 keep their values from the first part, so slot 4 still has its maximum of
    // 2.25.
    setUp(interval, {{0, ch4}});
    printed = print(records::kTypeInterval);
    EXPECT_TRUE(printed.contains("Gas(FullScale)|CH4(100%LEL)|O2(25.0vol%)"));
    EXPECT_TRUE(printed.contains("Avg|12 %LEL|-----"));
    EXPECT_TRUE(printed.contains("Max|2.25 vol%|-----"));

    // Slot 4 maximum of 0: everything from slot 0.
    vol.Max = 0;
    setUp(interval, {{4, vol}});
    printed = print(records::kTypeInterval);
    EXPECT_TRUE(printed.contains("Max|40 %LEL|-----"));
}

TEST_F(PrintLogHeaderTest, BarHoleAlarmTrendAndSnapshotHeaders) {
    setUp(interval, {{0, gas("CH4", 100, 0, "%LEL", true)}}, 1);
    QStringList printed = print(records::kTypeBarHole);
    EXPECT_TRUE(printed.contains("-----|-----"));
    EXPECT_FALSE(printed.join(' ').contains("Data Count"));
    EXPECT_TRUE(printed.contains("Min|*****|-----"));

    // The sampling value picks the label of the date row: 0 gives "Alarm Date/Time" and 2 gives
    // "Sampling Date/Time".
    for (int sampling : {0, 2}) {
        setUp(alarm, {{0, gas("CH4", 100, 0, "%LEL", true)}}, sampling);
        alarm.setDataCount(720);
        printed = print(records::kTypeAlarmTrend);
        EXPECT_EQ(printed.mid(2, 1),
                  QStringList(QString(sampling == 2 ? "Sampling Date/Time" : "Alarm Date/Time") +
                              "|2024/03/05 8:00:00"));
        EXPECT_TRUE(printed.contains("Data Count|720"));
        // Eight rows come before the gas table, from the heads to the interval time. Comparing all
        // that follows also proves that an alarm trend has no average, maximum or minimum rows.
        EXPECT_EQ(printed.mid(8), QStringList({"Gas(FullScale)|CH4(100%LEL)|----(---)",
                                               "Warning|10 %LEL|-----", "Alarm|20 %LEL|-----"}));
    }

    setUp(snap, {{0, gas("CO", 500, 0, "ppm", true)}});
    printed = print(records::kTypeSnapShot);
    // Six rows are the heads, name, date, serial number, station and user: a snapshot header has
    // no gas table.
    EXPECT_EQ(printed.size(), 6);
    EXPECT_EQ(printed.last(), "User ID|----------------");
    // A thin and a thick line 30 twips apart close it.
    const DrawCall& thick = page->calls.back();
    const DrawCall& thin = page->calls[page->calls.size() - 2];
    EXPECT_EQ(thin.width, 1);
    EXPECT_EQ(thick.width, 4);
    EXPECT_DOUBLE_EQ(thick.y1 - thin.y1, 30);
}

}  // namespace
