/*
 * Checks the conversions between gas readings and the texts, units, codes and captions shown for
 * them, mainly through tables of cases run in a loop. A reading and a state share one number:
 * values such as -107 are codes, while others, such as -108, are plain numbers. GasValueText
 * returns its text and also leaves a class in the shared LastValueClass, so a test must read that
 * variable straight after the call. The later tests take fixed-width gas records into a
 * clsInstrument and build captions from an instrument, a log or loose values.
 */
#include <gtest/gtest.h>

#include <QVariant>

#include <cmath>
#include <limits>

#include "core/IGasListInfo.h"
#include "core/clsInstrument.h"
#include "core/modGasCommon.h"
#include "core/modHexSingle.h"

using namespace modGasCommon;

namespace {

// Each row is put to two functions whose wording can differ for one code: -172 is "CLEAR" from
// GasValueText but "CLR" from EventCodeText. Changing one table of texts must not change the
// other.
TEST(GasValueText, CodesTheirTextsAndClasses) {
    struct Case {
        float value;
        qint16 decimals;
        const char* text;
        qint16 cls;
        const char* event;  // nullptr: not asked (no whole-number code)
    } const cases[] = {
        {-101, 1, "-----", 9, ""},
        {-102, 1, "NORMAL", 1, "NORMAL"},
        {-107, 0, "OVER", 1, "OVER"},
        {-118, 1, "-----", 9, "*****"},
        {-121, 1, "*****", 9, "NODATA"},
        {-130, 1, "Fail(Air)", 2, "Fail(Air)"},
        {-132, 1, "Fail(Sen.)", 2, "Fail(Sens.)"},
        {-137, 1, "Fail(Fol.)", 2, "Fail(Fol.)"},
        {-150, 1, "Fail(ALK.)", 3, "Fail(ALK.)"},
        {-151, 1, "Fail(Li-ion)", 3, "Fail(Li-ion)"},
        {-158, 1, "NORMAL", 3, "NORMAL"},
        {-170, 1, "CAL ON", 4, "CALON"},
        {-172, 1, "CLEAR", 4, "CLR"},
        {-175, 1, "vol", 4, "vol"},
        {-176, 1, "ELE ON", 4, "EL. ON"},
        {-177, 1, "ELE OFF", 4, "EL.OFF"},
        {-179, 1, "CAT OFF", 4, "CATOFF"},
        {-180, 1, "AIR", 4, "AIR"},
        {-193, 1, "-WARNING", 1, "-WARNING"},
        {-197, 1, "-OVER", 1, "-OVER"},
        {56797, 1, "*****", 9, ""},  // raw words: formatter texts, no event codes
        {65287, 2, "-----", 9, ""},
        {65535, 0, "-----", 9, ""},
        // Numbers: 1 to 3 decimals, every other count whole.
        {12.345f, 2, "12.35", 0, ""},
        {12.345f, 5, "12", 0, ""},
        {12.345f, -101, "12", 0, ""},
        {2.675f, 2, "2.68", 0, ""},  // the single's shown decimal, rounded half away from zero
        {0, 3, "0.000", 0, ""},
        {20.9f, 1, "20.9", 0, ""},
        {-100, 1, "-100.0", 0, ""},  // not a code
        {-108, 0, "-108", 0, ""},
        {-181, 0, "-181", 0, ""},
    };
    for (const Case& c : cases) {
        // No row expects -1, so a call that left the class unset would fail here instead of
        // passing on the class of the row before.
        LastValueClass = -1;
        EXPECT_EQ(GasValueText(c.value, c.decimals), c.text) << c.value;
        EXPECT_EQ(LastValueClass, c.cls) << c.value;
        // EventCodeText takes whole numbers only, so 12.345 is not asked. The cast goes to 32 bits
        // because raw words such as 56797 are above 32767.
        if (c.value == std::trunc(c.value)) {
            EXPECT_EQ(EventCodeText(qint32(c.value)), c.event) << c.value;
        }
    }
}

TEST(GasValueText, EveryCodeRangeIsCovered) {
    // Each code of the ranges -102..-107, -130..-137, -150..-158, -170..-180, -193..-197 has a text
    // that is not a number, and its event text is not empty.
    for (int code : {-102, -103, -104, -105, -106, -107, -130, -131, -132, -133, -134, -135, -136,
                     -137, -150, -151, -152, -153, -154, -155, -156, -157, -158, -170, -171, -172,
                     -173, -174, -175, -176, -177, -178, -179, -180, -193, -194, -195, -196, -197}) {
        // Called for its effect on LastValueClass; class 0 is the one the plain numbers above get,
        // so a code that fell through to number formatting would show here.
        GasValueText(float(code), 0);
        EXPECT_NE(LastValueClass, 0) << code;
        EXPECT_FALSE(EventCodeText(code).isEmpty()) << code;
    }
    // These values border the code ranges and the single codes -118 and -121, so a range one step
    // too wide is caught at its edge.
    for (int gap : {-108, -117, -119, -120, -122, -129, -138, -149, -159, -169, -181, -192, -198})
        EXPECT_EQ(EventCodeText(gap), "") << gap;
}

// A numeric text passes from 0 up to the limit, both ends included, and becomes "OVER" outside
// that; a word passes unchanged. A limit of -101 means no limit is known and gives "-----" even
// for a word. For the last row, 0.7f is slightly below the double 0.7, so a comparison in double
// would wrongly give "OVER".
TEST(TextOrOver, RangeAndNoLimit) {
    struct Case {
        const char* text;
        float limit;
        const char* expected;
    } const cases[] = {
        {"25.0", 25, "25.0"},    {"25.1", 25, "OVER"},     {"-1", 25, "OVER"},
        {"0", 25, "0"},          {"ALARM", 25, "ALARM"},   {"-----", 25, "-----"},
        {"25.0", -101, "-----"}, {"ALARM", -101, "-----"}, {"0.7", 0.7f, "0.7"},  // compared as singles
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextOrOver(c.text, c.limit), c.expected) << c.text << " " << c.limit;
}

// A value no single holds as a number is damage wherever it is shown; tested against a full scale,
// one past the single's range is over it like any number outside 0 to the full scale.
TEST(ReadingText, ValuesNoSingleHoldsAreDamageOrOverTheFullScale) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float value;
        float full;
        const char* shown;    // GasValueText with 1 decimal
        const char* reading;  // ReadingText with 1 decimal
    } const cases[] = {
        {inf, 100, "*****", "OVER"},    {-inf, 100, "*****", "OVER"},  {nan, 100, "*****", "*****"},
        {inf, -101, "*****", "-----"},  {nan, -101, "*****", "-----"}, {100, 100, "100.0", "100.0"},
        {100.1f, 100, "100.1", "OVER"}, {-1, 100, "-1.0", "OVER"},     {-104, 100, "ALARM", "ALARM"},
        {-121, 100, "*****", "*****"},
    };
    // The full scale decides first: with -101 even a damaged value reads "-----". Then codes keep
    // their text, so -104 is "ALARM" although it is below 0, while -1 is no code and reads "OVER".
    // NaN is neither below 0 nor above 100, so it stays "*****".
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " of " << c.full);
        EXPECT_EQ(GasValueText(c.value, 1), c.shown);
        // Read before ReadingText runs, so that the class belongs to the GasValueText call above.
        if (!std::isfinite(c.value)) EXPECT_EQ(LastValueClass, ClassNoData);
        EXPECT_EQ(ReadingText(c.value, 1, c.full), c.reading);
    }
}

// A switch code brings its own unit when the second argument is 1 or 0.5; with 0, code -173 falls
// back to the usual " ppm". Without a switch code, the fifth argument's unit applies once the
// third argument exceeds the fourth (150 against 100), and at equality the sixth still holds.
// Results carry a leading blank, except the empty one for -101.
TEST(UnitText, SwitchCodesAndUnits) {
    EXPECT_EQ(UnitText(-173, 1, 0, 0, "", "ppm"), " %LEL");
    EXPECT_EQ(UnitText(-174, 1, 0, 0, "", "%LEL"), " ppm");
    EXPECT_EQ(UnitText(-175, 0.5f, 0, 0, "", "ppm"), " vol%");
    EXPECT_EQ(UnitText(-101, 1, 0, 0, "", "ppm"), "");
    EXPECT_EQ(UnitText(-173, 0, 0, 0, "", "ppm"), " ppm");
    EXPECT_EQ(UnitText(0, -1, 150, 100, "vol%", "%LEL"), " vol%");
    EXPECT_EQ(UnitText(0, 0, 100, 100, "vol%", "%LEL"), " %LEL");
}

// The width is kept by cutting from the left: 100 with 2 decimals is "100.00" and leaves "00.00",
// and 12345.6 leaves "345.6". Negative values give asterisks whether or not they are codes, and 7
// decimals count as none.
TEST(FormatValue5, RightAlignedFiveCharacters) {
    struct Case {
        float value;
        qint16 decimals;
        const char* expected;
    } const cases[] = {
        {5, 1, "  5.0"},  {-101, 1, "*****"}, {-0.5f, 2, "*****"}, {12345.6f, 1, "345.6"},
        {25, 0, "   25"}, {0.5f, 3, "0.500"}, {7, 7, "    7"},     {100, 2, "00.00"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatValue5(c.value, c.decimals), c.expected) << c.value;
}

// Patterns exist for 0 to 9 decimals. The empty result outside that range is what a caption with
// -101 decimals meets in GasCaptionText's last case.
TEST(PointFormat, PatternsByDecimals) {
    EXPECT_EQ(PointFormat(0), "#0");
    EXPECT_EQ(PointFormat(1), "#0.0");
    EXPECT_EQ(PointFormat(5), "#0.00000");
    EXPECT_EQ(PointFormat(9), "#0.000000000");
    EXPECT_EQ(PointFormat(10), "");
    EXPECT_EQ(PointFormat(-101), "");
}

// Blanks around the text and letter case do not matter. Words without a code of their own, unknown
// words and empty text share -101, so the result cannot tell "FAIL" from an empty field.
TEST(ParseGasValue, NumbersAndStateWords) {
    struct Case {
        const char* text;
        float value;
    } const cases[] = {
        {"12.5", 12.5f},   {"  0", 0},     {"*****", -101}, {"OVER", -107}, {" over ", -107},
        {"WARNING", -103}, {"ALRM", -104}, {"STEL", -105},  {"TWA", -106},  {"NORMAL", -102},
        {"FAIL", -101},    {"MAX", -101},  {"MIN", -101},   {"", -101},     {"XYZ", -101},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseGasValue(c.text), c.value) << c.text;
}

// Everything after the first point is counted, digit or not: "1.2.3" leaves "2.3", which is 3.
TEST(DecimalPlaces, CharactersAfterThePoint) {
    EXPECT_EQ(DecimalPlaces("100"), 0);
    EXPECT_EQ(DecimalPlaces("100.0"), 1);
    EXPECT_EQ(DecimalPlaces(" 5.00"), 2);
    EXPECT_EQ(DecimalPlaces("0.5  "), 3);  // trailing blanks count
    EXPECT_EQ(DecimalPlaces("1.2.3"), 3);
}

// Status numbers form bands, each counting down from its first code: 48 is -170, so 58, ten
// further on, is -180. Numbers between or beyond the bands give -101, while text that is no number
// gives 0, which is not a code.
TEST(StatusCodes, NumbersToCodes) {
    struct Case {
        const char* text;
        qint16 code;
    } const cases[] = {
        {"0", -102},  {"5", -107},  {"6", -193},   {"10", -197}, {"11", -101}, {"16", -130}, {"23", -137},
        {"24", -101}, {"32", -150}, {"40", -158},  {"41", -101}, {"48", -170}, {"58", -180}, {"59", -101},
        {"15", -101}, {"-1", -101}, {"255", -101}, {"abc", 0},   {"", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(StatusCodeToValue(c.text), c.code) << c.text;
}

// The combined rows fix the order of the rules. 255 is taken as a whole first; then 24 shows 8
// before 16, 144 shows 16 before 128, 130 shows 128 before 2, and 3 shows 2 before 1. Bits 4, 32
// and 64 alone carry no alarm and give -101.
TEST(AlarmBits, FirstRuleThatApplies) {
    struct Case {
        qint16 bits;
        qint16 code;
    } const cases[] = {
        {255, -101}, {3, -104}, {24, -105}, {8, -105}, {16, -106}, {144, -106}, {128, -107},
        {130, -107}, {2, -104}, {1, -103},  {0, -101}, {4, -101},  {96, -101},
    };
    for (const Case& c : cases) EXPECT_EQ(AlarmBitsToCode(c.bits), c.code) << c.bits;
}

TEST(StoredCodes, OnlyWhatA16BitCodeHoldsIsACodeTheRestIsDamage) {
    const double nan = std::nan(""), inf = HUGE_VAL;
    struct Case {
        double stored;
        std::optional<qint16> code;
    } const cases[] = {
        {-104, -104},
        {-101, -101},
        {0, 0},
        {255, 255},
        {-121, -121},
        {32767, 32767},
        {32767.9, 32767},
        {-32768, -32768},
        {-32768.9, -32768},
        {-104.5, -104},
        {32768, std::nullopt},
        {-32769, std::nullopt},
        {40000, std::nullopt},
        {65535, std::nullopt},
        {1e300, std::nullopt},
        {-1e300, std::nullopt},
        {inf, std::nullopt},
        {-inf, std::nullopt},
        {nan, std::nullopt},
    };
    // The fraction is dropped towards zero before the range is judged, so 32767.9 still fits and
    // 32768 does not. A value outside is refused, not wrapped: 65535 cut to 16 bits would be -1
    // and pass for a number. ShownEventCode turns the refusal into -121.
    for (const Case& c : cases) {
        EXPECT_EQ(StoredCode(c.stored), c.code) << c.stored;
        EXPECT_EQ(ShownEventCode(c.stored), c.code.value_or(-121)) << c.stored;
    }
    // A state byte is read through its alarm bits; damage is no state at all.
    EXPECT_EQ(ShownStateCode(9), -105);
    EXPECT_EQ(ShownStateCode(255), -101);
    for (double damaged : {nan, inf, 1e300, 40000.0, -32769.0})
        EXPECT_EQ(ShownStateCode(damaged), -121) << damaged;
}

// Counts up to 53248 stand for themselves. Above it both expected values fit (count - 53248) * 100
// + 50000: 53249 gives 50100 and 65535 gives 1278700, which needs more than 16 bits. The result
// therefore drops just past the threshold before it climbs.
TEST(DecodeRawCount, JumpsAtTheThreshold) {
    EXPECT_EQ(DecodeRawCount(0), 0);
    EXPECT_EQ(DecodeRawCount(53248), 53248);
    EXPECT_EQ(DecodeRawCount(53249), 50100);
    EXPECT_EQ(DecodeRawCount(65535), 1278700);
}

// A length not in the list, 0 included, falls back to position 5, that of 300 seconds.
TEST(IntervalToIndex, ListPositions) {
    const std::pair<qint16, qint16> cases[] = {{10, 0},  {20, 1},  {30, 2}, {60, 3}, {180, 4},
                                               {300, 5}, {600, 6}, {45, 5}, {0, 5}};
    for (const auto& [seconds, index] : cases) EXPECT_EQ(IntervalToIndex(seconds), index) << seconds;
    // Keeps the function and the kIntervalSeconds table in step; reordering one alone would fail
    // here.
    for (qint16 i = 0; i < 7; ++i) EXPECT_EQ(IntervalToIndex(kIntervalSeconds[i]), i);
}

// The value is counted in steps and a half goes to the even count: 12.25 / 0.5 is 24.5, so 24
// steps and 12.0, while 12.75 / 0.5 is 25.5, so 26 steps and 13.0. A negative value or a zero step
// gives 0, which also avoids dividing by zero.
TEST(SnapToDigit, HalvesToEven) {
    struct Case {
        float value, step, expected;
    } const cases[] = {
        {12.3f, 0.5f, 12.5f}, {12.25f, 0.5f, 12.0f}, {12.75f, 0.5f, 13.0f}, {-3, 0.5f, 0}, {7, 0, 0},
        {20.9f, 0.1f, 20.9f}, {50000, 1, 50000},  // beyond 32767 steps: not wrapped
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(SnapToDigit(c.value, c.step), c.expected) << c.value;
}

// The digits are the single's bits, highest byte first, in either letter case. 41200000 has
// exponent 130 - 127 = 3 and fraction 1.25, so 8 * 1.25 = 10. Six digits lack the fourth pair and
// are refused.
TEST(HexToSingle, BitPatterns) {
    EXPECT_EQ(modHexSingle::HexToSingle("41200000"), 10.0f);
    EXPECT_EQ(modHexSingle::HexToSingle("c2c80000"), -100.0f);
    EXPECT_EQ(modHexSingle::HexToSingle("3F800000"), 1.0f);
    EXPECT_EQ(modHexSingle::HexToSingle("4120000"), 10.0f);  // a pair cut to one digit still reads
    EXPECT_THROW(modHexSingle::HexToSingle("412000"), modHexSingle::HexFieldError);
    EXPECT_THROW(modHexSingle::HexToSingle(""), modHexSingle::HexFieldError);
    EXPECT_THROW(modHexSingle::HexToSingle("4120G000"), modHexSingle::HexFieldError);
}

// name 1-11, full scale 12-16, display step 17-21, unit 22-25
QString gasRecord(const char* name, const char* full, const char* step, const char* unit) {
    // Justifying pads but does not cut, so a part longer than its column would shift those after
    // it; the size check below catches that.
    const QString r = QString(name).leftJustified(11) + QString(full).rightJustified(5) +
                      QString(step).rightJustified(5) + QString(unit).leftJustified(4);
    // An ASSERT cannot stand here, because it returns without a value and this function returns a
    // string.
    EXPECT_EQ(r.size(), 25);
    return r;
}

TEST(ParseGasInfo, RecordIntoInstrument) {
    clsInstrument inst;
    ParseGasInfo(gasRecord("CO", "500", "1", "ppm"), inst, 3);
    EXPECT_EQ(inst.GasName(3), "CO");
    EXPECT_TRUE(inst.GasEnabled(3));
    EXPECT_EQ(inst.GasFullScale(3), 500);
    EXPECT_EQ(inst.GasDesit(3), 1);
    EXPECT_EQ(inst.GasPoint(3), 0);
    EXPECT_EQ(inst.GasUnit(3), "ppm");
    EXPECT_EQ(GasCaption(inst, 3), "CO(500ppm)");

    // The same instrument is used for all records, each going to the gas position given last.
    ParseGasInfo(gasRecord("O2", "25.0", "0.1", "vol%"), inst, 1);
    EXPECT_EQ(inst.GasName(1), "O2");
    EXPECT_EQ(inst.GasFullScale(1), 25.0f);
    EXPECT_FLOAT_EQ(inst.GasDesit(1), 0.1f);
    EXPECT_EQ(inst.GasPoint(1), 1);
    EXPECT_EQ(inst.GasUnit(1), "vol%");
    EXPECT_EQ(GasCaption(inst, 1), "O2(25.0vol%)");

    // The name takes all of its 11 characters, the last one included.
    ParseGasInfo(gasRecord("NH3 SENSOR1", "100", "1", "ppm"), inst, 2);
    EXPECT_EQ(inst.GasName(2), "NH3 SENSOR1");
    EXPECT_EQ(inst.GasFullScale(2), 100);

    // Position 3 still holds CO from the first record, so this shows that a record of asterisks
    // overwrites every value checked here rather than leaving the old gas in place.
    ParseGasInfo(QString(25, '*'), inst, 3);
    EXPECT_EQ(inst.GasName(3), "");
    EXPECT_FALSE(inst.GasEnabled(3));
    EXPECT_EQ(inst.GasFullScale(3), -101);
    EXPECT_EQ(inst.GasDesit(3), 0);
    EXPECT_EQ(inst.GasPoint(3), -101);
    EXPECT_EQ(inst.GasUnit(3), "");
    EXPECT_EQ(GasCaption(inst, 3), "----(---)");
}

// The name and the enabled flag are stored before the numbers are read, so a GasRecordError leaves
// the gas partly filled. A caller that catches it must not take the gas as unchanged.
TEST(ParseGasInfo, BadNumberFailsAfterNameAndEnabled) {
    clsInstrument inst;
    EXPECT_THROW(ParseGasInfo(gasRecord("H2S", "ab.c", "1", "ppm"), inst, 2), GasRecordError);
    EXPECT_EQ(inst.GasName(2), "H2S");
    EXPECT_TRUE(inst.GasEnabled(2));
    EXPECT_THROW(ParseGasInfo(gasRecord("H2S", "30.0", "x", "ppm"), inst, 2), GasRecordError);
    EXPECT_THROW(ParseGasInfo("short", inst, 2), GasRecordError);
}

// A log with a gas table of two gases, as the history and snapshot records answer.
class TwoGasLog : public IGasListInfo {
public:
    // Gases count from 0 here. A gas outside the table or a field other than 0, 1, 3 and 4 answers
    // with an invalid QVariant, which is what the caption for gas 4 has to cope with.
    QVariant GasListInfo(int gas, int field) const override {
        struct Gas {
            const char* name;
            float full;
            qint16 point;
            const char* unit;
        } static const gases[] = {{"CH4  ", 100, 0, "%LEL"}, {"   ", 25, 1, "vol%"}};
        if (gas < 0 || gas > 1) return QVariant();
        const Gas& g = gases[gas];
        switch (field) {
            case 0:
                return QString(g.name);
            case 1:
                return g.full;
            case 3:
                return g.point;
            case 4:
                return QString(g.unit);
            default:
                return QVariant();
        }
    }
};

TEST(GasCaption, LogsAndLooseValues) {
    const TwoGasLog log;
    EXPECT_EQ(GasCaption(&log, 0), "CH4  (100%LEL)");  // the name as stored, trailing blanks included
    EXPECT_EQ(GasCaption(&log, 1), "----(---)");       // a blank name
    EXPECT_EQ(GasCaption(&log, 4), "----(---)");       // outside the log's gas table
    // The cast gives the null pointer the log interface's type and so picks that overload; no log
    // is shown like no gas.
    EXPECT_EQ(GasCaption(static_cast<const IGasListInfo*>(nullptr), 0), "----(---)");

    struct Case {
        const char* name;
        const char* unit;
        float full;
        qint16 decimals;
        const char* expected;
    } const cases[] = {
        {"CO", "ppm", 500, 0, "CO(500ppm)"},     {"O2", "vol%", 25, 1, "O2(25.0vol%)"},
        {"H2S", "ppm", -1, 1, "H2S(ppm)"},       {"  ", "ppm", 500, 0, "----(---)"},
        {"", "ppm", 500, 0, "----(---)"},        {"CO", "ppm", 2.5f, 5, "CO(2.50000ppm)"},
        {"CO", "ppm", 2.5f, -101, "CO(2.5ppm)"},  // no pattern: the general number form
    };
    // A negative full scale is left out of the caption, giving "H2S(ppm)", while a blank name
    // replaces the whole caption, whatever the unit and full scale are.
    for (const Case& c : cases)
        EXPECT_EQ(GasCaptionText(c.name, c.unit, c.full, c.decimals), c.expected) << c.name << " " << c.full;
}

}  // namespace
