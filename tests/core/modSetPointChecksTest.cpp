#include <gtest/gtest.h>

#include <QLocale>

#include <optional>

#include "core/modSetPointChecks.h"

namespace {

using namespace modSetPointChecks;

// An instrument with the gas table of the usual four-gas configuration.
class SetPointChecksTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* names[] = {"HC", "O2", "H2S", "CO", ""};
        const float fullScale[] = {100, 25, 30, 200, 0};
        for (int s = 0; s < 5; ++s) {
            ins.setGasName(s, QString::fromLatin1(names[s]));
            ins.setGasFullScale(s, fullScale[s]);
            ins.setWarning(s, -101);
            ins.setAlarm(s, -101);
        }
    }
    void setPair(int slot, float warning, float alarm) {
        ins.setWarning(slot, warning);
        ins.setAlarm(slot, alarm);
    }
    clsInstrument ins;
};

TEST_F(SetPointChecksTest, RangesBySlotAndColumn) {
    struct Case {
        int slot, alarmO2;
        float value;
        int column;
        bool ok;
    } cases[] = {
        {0, 0, 60, kAlarm, true},       {0, 0, 60.5f, kAlarm, false}, {0, 0, 0, kWarning, true},
        {0, 0, -1, kWarning, false},    {0, 0, 500, kWarning, true},  {0, 0, -50, kAlarm, true},
        {0, 0, 5, kStel, false},        {0, 0, 5, kTwa, false},       {1, 0, 25, kAlarm, true},
        {1, 0, 25.1f, kWarning, false}, {1, 0, 18, kWarning, true},   {1, 0, 17.9f, kAlarm, false},
        {1, 1, 20.9f, kWarning, true},  {1, 1, 21, kAlarm, false},    {1, 1, 19.5f, kStel, false},
        {1, 7, 19.5f, kWarning, false}, {2, 0, 30, kStel, true},      {2, 0, 30.5f, kTwa, false},
        {2, 0, -0.5f, kWarning, false}, {3, 0, 200, kTwa, true},      {3, 0, 201, kAlarm, false},
        {3, 0, -1, kStel, false},       {4, 0, 1, kWarning, false},   {2, 0, 10, 0, false},
        {2, 0, 10, 5, false},
    };
    for (const Case& c : cases) {
        ins.setAlarmO2(qint16(c.alarmO2));
        EXPECT_EQ(IsSettingInRange(ins, c.slot, c.value, c.column), c.ok)
            << "slot " << c.slot << " type " << c.alarmO2 << " value " << c.value << " col " << c.column;
    }
}

TEST_F(SetPointChecksTest, OxygenOfTheThirdKindFollowsTheStoredPair) {
    ins.setAlarmO2(2);
    setPair(1, 19.5f, 22);
    EXPECT_TRUE(IsSettingInRange(ins, 1, 22, kWarning));
    EXPECT_FALSE(IsSettingInRange(ins, 1, 22.5f, kWarning));
    EXPECT_TRUE(IsSettingInRange(ins, 1, 19.5f, kAlarm));
    EXPECT_FALSE(IsSettingInRange(ins, 1, 19.4f, kAlarm));
    EXPECT_TRUE(IsSettingInRange(ins, 1, 25, kAlarm));
    EXPECT_FALSE(IsSettingInRange(ins, 1, 25.5f, kAlarm));
}

TEST_F(SetPointChecksTest, WarningAndAlarmOrder) {
    struct Case {
        int slot, alarmO2;
        float warning, alarm;
        bool ok;
    } cases[] = {
        {1, 1, 19.5f, 18, true}, {1, 1, 18, 19.5f, false}, {1, 0, 19.5f, 18, false},
        {1, 0, 18, 19.5f, true}, {0, 0, 10, 20, true},     {0, 0, 20, 10, false},
        {3, 0, 25, 25, true},    {2, 0, -101, 0, true},    {2, 0, 5, -101, true},
    };
    for (const Case& c : cases) {
        ins.setAlarmO2(qint16(c.alarmO2));
        setPair(c.slot, c.warning, c.alarm);
        EXPECT_EQ(IsAlarmOrderValid(ins, c.slot), c.ok)
            << "slot " << c.slot << " warning " << c.warning << " alarm " << c.alarm;
    }
}

TEST_F(SetPointChecksTest, AutoCalibrationFloorsAndCeilings) {
    EXPECT_TRUE(CheckAutoCalRange(ins, 3, -101));
    // CO: the warning level is the floor, else 25.
    ins.setWarning(3, 25);
    EXPECT_TRUE(CheckAutoCalRange(ins, 3, 25));
    EXPECT_FALSE(CheckAutoCalRange(ins, 3, 24));
    ins.setWarning(3, -101);
    EXPECT_TRUE(CheckAutoCalRange(ins, 3, 25));
    EXPECT_FALSE(CheckAutoCalRange(ins, 3, 24.9f));
    // Oxygen: the warning level is the ceiling unless the alarm type is 2.
    ins.setAlarmO2(1);
    ins.setWarning(1, 19.5f);
    EXPECT_TRUE(CheckAutoCalRange(ins, 1, 19.5f));
    EXPECT_FALSE(CheckAutoCalRange(ins, 1, 20));
    ins.setAlarmO2(2);
    ins.setWarning(1, 21);
    EXPECT_FALSE(CheckAutoCalRange(ins, 1, 20));
    EXPECT_TRUE(CheckAutoCalRange(ins, 1, 19.5f));
    // The oxygen channel is known by its exact name only.
    ins.setGasName(1, "o2");
    EXPECT_TRUE(CheckAutoCalRange(ins, 1, 21));
    // Slot 4 with another gas and no warning accepts everything.
    ins.setGasName(4, "CH4");
    EXPECT_TRUE(CheckAutoCalRange(ins, 4, 0));
    EXPECT_TRUE(CheckAutoCalRange(ins, 4, 1000));
    ins.setGasName(4, "OXY");
    EXPECT_TRUE(CheckAutoCalRange(ins, 4, 0));
    EXPECT_FALSE(CheckAutoCalRange(ins, 4, 0.5f));
}

// What reads as one set point in the locales users have: the locale's decimal separator and the
// point are both decimal points; group separators, blanks inside and exponents are no number.
// Where the point groups thousands, a point before exactly three digits is ambiguous and refused.
TEST(ReadSetPoint, DecimalSeparatorsOfTheLocaleAndThePoint) {
    const QLocale c = QLocale::c();
    const QLocale german(QLocale::German, QLocale::Germany);
    const QLocale japanese(QLocale::Japanese, QLocale::Japan);
    const QLocale french(QLocale::French, QLocale::France);    // groups with a narrow no-break space
    const QLocale swedish(QLocale::Swedish, QLocale::Sweden);  // its minus is U+2212
    const QLocale italian(QLocale::Italian, QLocale::Italy);   // groups with a point, as German
    struct Case {
        const QLocale& locale;
        QString typed;
        std::optional<float> read;
    } cases[] = {
        {c, "2.5", 2.5f},
        {c, " -2.5 ", -2.5f},
        {c, "+7", 7.0f},
        {c, ".5", 0.5f},
        {c, "5.", 5.0f},
        {c, "2,5", std::nullopt},
        {c, "1,500", std::nullopt},
        {c, "", std::nullopt},
        {c, ".", std::nullopt},
        {c, "-", std::nullopt},
        {c, "--5", std::nullopt},
        {c, "1e3", std::nullopt},
        {c, "5%", std::nullopt},
        {c, QString(400, QLatin1Char('9')), std::nullopt},
        {c, "1" + QString(39, QLatin1Char('0')), std::nullopt},  // beyond single precision
        {german, "2,5", 2.5f},
        {german, "1,500", 1.5f},
        {german, "1.500", std::nullopt},  // fifteen hundred or one and a half: refused
        {german, "-1.500", std::nullopt},
        {german, ".500", std::nullopt},
        {german, "12.345", std::nullopt},
        {german, "1.5", 1.5f},
        {german, "1.50", 1.5f},
        {german, "1.5000", 1.5f},
        {german, "1.", 1.0f},
        {italian, "2.500", std::nullopt},
        {c, "1.500", 1.5f},  // where the point is the decimal separator it is never a group
        {japanese, "1.500", 1.5f},
        {french, "1.500", 1.5f},
        {german, "1.500,5", std::nullopt},
        {german, "-0,25", -0.25f},
        {japanese, "19.5", 19.5f},
        {japanese, "19,5", std::nullopt},
        {french, "19,5", 19.5f},
        {french, QStringLiteral("1\u202F500"), std::nullopt},
        {swedish, QStringLiteral("\u22122,5"), -2.5f},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(ReadSetPoint(k.typed, k.locale), k.read)
            << k.typed.toStdString() << " in " << k.locale.name().toStdString();
    }
}

}  // namespace
