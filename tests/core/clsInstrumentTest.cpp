/*
 * Tests the instrument model in two parts: its values with their change flags, and the writing of
 * its latest calibration to the cLatestHist table. The first part is driven by tables of small
 * functions: valueCases() pairs a getter with the value expected after clearing, and a FlagCase
 * pairs an action with the one flag it may raise. allFlags() gathers the flags into one list, so
 * an unexpected one shows up as a wrong count. The second part gives each test its own temporary
 * database and a fixed clock, calls HistoryUpdate and reads the rows back in SeqNo order.
 */
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>
#include <QVariant>

#include <functional>
#include <vector>

#include "core/clsInstrument.h"
#include "core/modMainDatabase.h"
#include "platform/Database.h"

using platform::Database;
using platform::makeDate;
using platform::RecordSet;

namespace {

// Stand for blank text in the model: 16 dashes for the user, station and station list entries, 20
// for the two serial numbers.
const QString k16(16, '-');
const QString k20(20, '-');

// Every change flag of the model, so a rule can be checked for the flags it must NOT raise too.
std::vector<bool> allFlags(const clsInstrument& x) {
    // The order carries no meaning, because callers only count. A flag added to the model has to
    // be added here and to kAllFlags, or these tests cannot notice it being raised by mistake.
    std::vector<bool> f = {x.Change_UserID(),          x.Change_StationID(),       x.Change_SerialNo(),
                           x.Change_DummySerial(),     x.Change_SpecType(),        x.Change_HCMode(),
                           x.Change_AlarmMode(),       x.Change_Interval(),        x.Change_DispCalLimit(),
                           x.Change_CalLimit(),        x.Change_CalCheck(),        x.Change_Confermation(),
                           x.Change_LogOverWrite(),    x.Change_LcdBackLight(),    x.Change_autoBackLight(),
                           x.Change_AlarmOnOff(),      x.Change_StelTwaOnOff(),    x.Change_BumpTime(),
                           x.Change_BumpThreshold(),   x.Change_BumpFailCalTime(), x.Change_BumpFailAfter(),
                           x.Change_LcBhMode(),        x.Change_BhTime(),          x.Change_LcBuzzer(),
                           x.Change_AlarmO2(),         x.Change_AutoZero(),        x.Change_DemandZero(),
                           x.Change_UseUserPassword(), x.Change_UserPassword2(),   x.Change_FlowLevel()};
    for (int i = 0; i < clsInstrument::kStations; ++i) f.push_back(x.Change_StationList(i));
    for (int i = 0; i < clsInstrument::kGasSlots; ++i)
        for (bool b : {x.Change_GasEnable(i), x.Change_GasPoint(i), x.Change_Warn(i), x.Change_Alarm(i),
                       x.Change_Stel(i), x.Change_Twa(i), x.Change_AutoCal(i), x.Change_Zero(i),
                       x.Change_OverScale(i), x.Change_Ratio(i)})
            f.push_back(b);
    return f;
}

// Counting lets a test demand exactly one raised flag, or none, without naming the flags that must
// stay down.
int flagCount(const clsInstrument& x) {
    int n = 0;
    for (bool b : allFlags(x)) n += b ? 1 : 0;
    return n;
}

// Written as plain numbers, 30 + 256 + 50 = 336, and not taken from kStations and kGasSlots, so
// changing either size makes the count test fail until this is adjusted.
constexpr int kAllFlags = 30 + 256 + 5 * 10;

// Puts a non-default value into every member ClearDatas resets or keeps.
void fill(clsInstrument& x) {
    x.setUserID("USER");
    x.setStationID("STATION");
    x.setSerialNo("SN");
    x.setDummySerial("DUMMY");
    x.setRomNumber(1234);
    x.setSUM("ABCD");
    x.setSpecType("7");
    x.setSysDate(45000.5);
    x.setSysDateOffset(0.25);
    x.setIntervals(60);
    x.setCalLimit(30);
    x.setAlarmO2(2);
    x.setBumpTime(9);
    x.setConfermation(5);
    // 70000 does not fit in 16 bits, so a narrower member would not hold it.
    x.setFlowLevel(70000);
    x.setFlowValue(33);
    x.setUserPassword2("9999");
    x.setStationList(7, "NAME");
    x.setKey("k");
    x.setMessageString("m");
    x.setFailLine("HC,R");
    x.setCommFlags(true);
    x.setImportFlag(4);
    // Index 8 is the last analog slot and, below, 5 is the last limit slot. SetterFlagRules shows
    // that 9 and 6 are ignored.
    x.setAnalogValue(8, 77);
    x.setAdrealValue(1.5f);
    x.setLimitValue(5, 2.5f);
    // The five gas slots get the same values, so a case in valueCases() may read whichever slot it
    // likes; the cases spread over 0 to 4.
    for (int i = 0; i < 5; ++i) {
        x.setGasName(i, "CH4");
        x.setGasEnabled(i, true);
        x.setGasFullScale(i, 100);
        x.setGasDesit(i, 0.5f);
        x.setGasPoint(i, 1);
        x.setGasUnit(i, "%LEL");
        x.setWarning(i, 10);
        x.setAlarm(i, 20);
        x.setStel(i, 30);
        x.setTwa(i, 40);
        x.setAutoCalib(i, 50);
        x.setZero(i, 3);
        x.setOverScale(i, 4);
        x.setRatio(i, 1.25f);
        x.setCalibDate(i, 45001);
        x.setCalibBefore(i, 48);
        x.setCalibAfter(i, 50);
        x.setLogMax(i, 9);
        x.setLogMin(i, 1);
        x.setLogAvr(i, 5);
        x.setLogMaxDate(i, 45002);
        x.setLogMinDate(i, 45003);
    }
}

// The getter returns a QVariant so that texts, numbers and booleans fit in one table and can be
// compared by the same loop.
struct ValueCase {
    const char* member;
    std::function<QVariant(const clsInstrument&)> get;
    QVariant cleared;  // invalid: the member keeps what it held
};

const std::vector<ValueCase>& valueCases() {
    using X = const clsInstrument&;
    // An empty pair of braces makes an invalid QVariant and so marks a kept member, whereas "", 0
    // and false are real expected values. Station 255 is the last index, so reading it shows that
    // the reset reaches the end of the list. Counted from 1899-12-30, as OLE dates are, the
    // cleared CalibDate of 20 September 1899 is day -101, the same number the other cleared gas
    // values hold.
    static const std::vector<ValueCase> cases = {
        {"UserID", [](X x) { return QVariant(x.UserID()); }, k16},
        {"StationID", [](X x) { return QVariant(x.StationID()); }, k16},
        {"SerialNo", [](X x) { return QVariant(x.SerialNo()); }, k20},
        {"DummySerial", [](X x) { return QVariant(x.DummySerial()); }, k20},
        {"RomNumber", [](X x) { return QVariant(x.RomNumber()); }, 0},
        {"SUM", [](X x) { return QVariant(x.SUM()); }, {}},
        {"SpecType", [](X x) { return QVariant(x.SpecType()); }, "0"},
        {"SysDate", [](X x) { return QVariant(x.SysDate()); }, 0.0},
        {"SysDateOffset", [](X x) { return QVariant(x.SysDateOffset()); }, 0.0},
        {"Intervals", [](X x) { return QVariant(x.Intervals()); }, 0},
        {"CalLimit", [](X x) { return QVariant(x.CalLimit()); }, 1},
        {"AlarmO2", [](X x) { return QVariant(x.AlarmO2()); }, 1},
        {"BumpTime", [](X x) { return QVariant(x.BumpTime()); }, 2},
        {"autoBackLight", [](X x) { return QVariant(x.autoBackLight()); }, 1},
        {"AlarmOnOff", [](X x) { return QVariant(x.AlarmOnOff()); }, 1},
        {"StelTwaOnOff", [](X x) { return QVariant(x.StelTwaOnOff()); }, 1},
        {"BumpThreshold", [](X x) { return QVariant(x.BumpThreshold()); }, 1},
        {"BumpFailAfter", [](X x) { return QVariant(x.BumpFailAfter()); }, 1},
        {"BumpFailCalTime", [](X x) { return QVariant(x.BumpFailCalTime()); }, 0},
        {"Confermation", [](X x) { return QVariant(x.Confermation()); }, {}},
        {"FlowLevel", [](X x) { return QVariant(x.FlowLevel()); }, {}},
        {"FlowValue", [](X x) { return QVariant(x.FlowValue()); }, {}},
        {"StationList(7)", [](X x) { return QVariant(x.StationList(7)); }, k16},
        {"StationList(255)", [](X x) { return QVariant(x.StationList(255)); }, k16},
        {"Key", [](X x) { return QVariant(x.Key()); }, ""},
        {"MessageString", [](X x) { return QVariant(x.MessageString()); }, ""},
        {"FailLine", [](X x) { return QVariant(x.FailLine()); }, {}},
        {"CommFlags", [](X x) { return QVariant(x.CommFlags()); }, false},
        {"ImportFlag", [](X x) { return QVariant(x.ImportFlag()); }, {}},
        {"AnalogValue(8)", [](X x) { return QVariant(x.AnalogValue(8)); }, {}},
        {"AdrealValue", [](X x) { return QVariant(x.AdrealValue()); }, {}},
        {"LimitValue(5)", [](X x) { return QVariant(x.LimitValue(5)); }, {}},
        {"GasName(4)", [](X x) { return QVariant(x.GasName(4)); }, ""},
        {"GasEnabled(4)", [](X x) { return QVariant(x.GasEnabled(4)); }, false},
        {"GasFullScale(4)", [](X x) { return QVariant(x.GasFullScale(4)); }, -101.0f},
        {"GasDesit(4)", [](X x) { return QVariant(x.GasDesit(4)); }, 0.0f},
        {"GasPoint(4)", [](X x) { return QVariant(x.GasPoint(4)); }, -101},
        {"GasUnit(4)", [](X x) { return QVariant(x.GasUnit(4)); }, ""},
        {"Warning(0)", [](X x) { return QVariant(x.Warning(0)); }, -101.0f},
        {"Alarm(1)", [](X x) { return QVariant(x.Alarm(1)); }, -101.0f},
        {"Stel(2)", [](X x) { return QVariant(x.Stel(2)); }, -101.0f},
        {"Twa(3)", [](X x) { return QVariant(x.Twa(3)); }, -101.0f},
        {"AutoCalib(4)", [](X x) { return QVariant(x.AutoCalib(4)); }, -101.0f},
        {"Ratio(0)", [](X x) { return QVariant(x.Ratio(0)); }, -101.0f},
        {"Zero(0)", [](X x) { return QVariant(x.Zero(0)); }, 0},
        {"OverScale(0)", [](X x) { return QVariant(x.OverScale(0)); }, 0},
        {"CalibDate(2)", [](X x) { return QVariant(x.CalibDate(2)); }, makeDate(1899, 9, 20)},
        {"CalibBefore(2)", [](X x) { return QVariant(x.CalibBefore(2)); }, -101.0f},
        {"CalibAfter(2)", [](X x) { return QVariant(x.CalibAfter(2)); }, -101.0f},
        {"LogMax(1)", [](X x) { return QVariant(x.LogMax(1)); }, {}},
        {"LogMinDate(1)", [](X x) { return QVariant(x.LogMinDate(1)); }, {}},
    };
    return cases;
}

}  // namespace

// ---- values and flags

TEST(clsInstrumentTest, ClearDatasResetsOrKeepsEachMember) {
    clsInstrument fresh;
    clsInstrument used;
    fill(used);
    // Copied before clearing, because for a kept member the expected value is whatever it held at
    // this point.
    clsInstrument before = used;
    used.ClearDatas();
    for (const ValueCase& c : valueCases()) {
        SCOPED_TRACE(c.member);
        if (c.cleared.isValid()) {
            EXPECT_EQ(c.get(fresh), c.cleared) << "new instance";
            EXPECT_EQ(c.get(used), c.cleared) << "after ClearDatas";
        } else {
            // Equality alone would also hold for a member that fill() left at its initial value,
            // so the second check rules that out.
            EXPECT_EQ(c.get(used), c.get(before)) << "kept by ClearDatas";
            EXPECT_NE(c.get(used), c.get(fresh)) << "the fill must have changed it";
        }
    }
    // Only the length is fixed here: a new instance holds a password of four characters.
    EXPECT_EQ(fresh.UserPassword2().size(), 4);
    EXPECT_EQ(flagCount(fresh), 0);
    // fill() raised many flags, so this shows that ClearDatas lowers them and that its own resets
    // leave none behind.
    EXPECT_EQ(flagCount(used), 0);
}

struct FlagCase {
    const char* rule;
    std::function<void(clsInstrument&)> act;
    std::function<bool(const clsInstrument&)> flag;   // the flag the action must raise; null: none
    std::function<bool(const clsInstrument&)> check;  // the value afterwards
};

// Each rule starts from a new instance, which already holds the cleared values. That is why
// setIntervals(0) changes nothing and raises nothing, while setCalLimit(1) also repeats the held
// value and yet must raise its flag.
TEST(clsInstrumentTest, SetterFlagRules) {
    using M = clsInstrument&;
    using C = const clsInstrument&;
    // Besides the plain setters, the cases step just outside the index ranges: -1 and 256 for
    // stations, 5 for gas slots, -1 for a gas flag. Such a write is dropped without a flag, and
    // such a read gives an empty text, 0 or false. Warning(5) therefore reads 0, not the -101 of a
    // cleared slot.
    const std::vector<FlagCase> cases = {
        {"SerialNo is trimmed and flagged", [](M x) { x.setSerialNo("  AB 12  "); },
         [](C x) { return x.Change_SerialNo(); }, [](C x) { return x.SerialNo() == "AB 12"; }},
        {"blank SerialNo becomes 20 dashes, still flagged", [](M x) { x.setSerialNo("   "); },
         [](C x) { return x.Change_SerialNo(); }, [](C x) { return x.SerialNo() == k20; }},
        {"blank UserID becomes 16 dashes", [](M x) { x.setUserID(""); },
         [](C x) { return x.Change_UserID(); }, [](C x) { return x.UserID() == k16; }},
        {"StationID trimmed", [](M x) { x.setStationID(" ST "); }, [](C x) { return x.Change_StationID(); },
         [](C x) { return x.StationID() == "ST"; }},
        {"DummySerial", [](M x) { x.setDummySerial(" "); }, [](C x) { return x.Change_DummySerial(); },
         [](C x) { return x.DummySerial() == k20; }},
        {"Intervals unchanged raises nothing", [](M x) { x.setIntervals(0); }, nullptr,
         [](C x) { return x.Intervals() == 0; }},
        {"Intervals changed is flagged", [](M x) { x.setIntervals(60); },
         [](C x) { return x.Change_Interval(); }, [](C x) { return x.Intervals() == 60; }},
        {"CalLimit unchanged is still flagged", [](M x) { x.setCalLimit(1); },
         [](C x) { return x.Change_CalLimit(); }, [](C x) { return x.CalLimit() == 1; }},
        {"HcMode raises Change_HCMode", [](M x) { x.setHcMode(1); }, [](C x) { return x.Change_HCMode(); },
         [](C x) { return x.HcMode() == 1; }},
        {"FlowLevel is 32-bit", [](M x) { x.setFlowLevel(100000); }, [](C x) { return x.Change_FlowLevel(); },
         [](C x) { return x.FlowLevel() == 100000; }},
        {"UserPassword2 verbatim", [](M x) { x.setUserPassword2(" 12 "); },
         [](C x) { return x.Change_UserPassword2(); }, [](C x) { return x.UserPassword2() == " 12 "; }},
        {"SpecType verbatim", [](M x) { x.setSpecType(" 1"); }, [](C x) { return x.Change_SpecType(); },
         [](C x) { return x.SpecType() == " 1"; }},
        {"StationList(255) stored verbatim and flagged", [](M x) { x.setStationList(255, " A "); },
         [](C x) { return x.Change_StationList(255); }, [](C x) { return x.StationList(255) == " A "; }},
        {"StationList(256) changes nothing", [](M x) { x.setStationList(256, "A"); }, nullptr,
         [](C x) { return x.StationList(256).isEmpty() && !x.Change_StationList(256); }},
        {"StationList(-1) changes nothing", [](M x) { x.setStationList(-1, "A"); }, nullptr,
         [](C x) { return x.StationList(-1).isEmpty(); }},
        {"GasName sets no flag", [](M x) { x.setGasName(0, "O2"); }, nullptr,
         [](C x) { return x.GasName(0) == "O2"; }},
        {"GasUnit sets no flag", [](M x) { x.setGasUnit(1, "%"); }, nullptr,
         [](C x) { return x.GasUnit(1) == "%"; }},
        {"GasFullScale and GasDesit set no flag",
         [](M x) {
             x.setGasFullScale(2, 25);
             // The check compares with 0.1f, not 0.1: the float and the double nearest to 0.1
             // differ, so a double literal would not match a stored float.
             x.setGasDesit(2, 0.1f);
         },
         nullptr, [](C x) { return x.GasFullScale(2) == 25 && x.GasDesit(2) == 0.1f; }},
        {"calibration values set no flag",
         [](M x) {
             x.setCalibDate(3, 45000);
             x.setCalibBefore(3, 1);
             x.setCalibAfter(3, 2);
         },
         nullptr,
         [](C x) { return x.CalibDate(3) == 45000 && x.CalibBefore(3) == 1 && x.CalibAfter(3) == 2; }},
        {"GasName(5) changes nothing", [](M x) { x.setGasName(5, "X"); }, nullptr,
         [](C x) { return x.GasName(5).isEmpty(); }},
        {"GasEnabled(5) changes nothing", [](M x) { x.setGasEnabled(5, true); }, nullptr,
         [](C x) { return !x.GasEnabled(5) && !x.Change_GasEnable(5); }},
        {"Change_Warn(-1) reads False", [](M x) { x.setChange_Warn(-1, true); }, nullptr,
         [](C x) { return !x.Change_Warn(-1); }},
        {"GasEnabled", [](M x) { x.setGasEnabled(4, true); }, [](C x) { return x.Change_GasEnable(4); },
         [](C x) { return x.GasEnabled(4); }},
        {"GasPoint", [](M x) { x.setGasPoint(0, 2); }, [](C x) { return x.Change_GasPoint(0); },
         [](C x) { return x.GasPoint(0) == 2; }},
        {"Warning", [](M x) { x.setWarning(1, 10); }, [](C x) { return x.Change_Warn(1); },
         [](C x) { return x.Warning(1) == 10; }},
        {"Alarm", [](M x) { x.setAlarm(2, 20); }, [](C x) { return x.Change_Alarm(2); },
         [](C x) { return x.Alarm(2) == 20; }},
        {"Stel", [](M x) { x.setStel(3, 30); }, [](C x) { return x.Change_Stel(3); },
         [](C x) { return x.Stel(3) == 30; }},
        {"Twa", [](M x) { x.setTwa(4, 40); }, [](C x) { return x.Change_Twa(4); },
         [](C x) { return x.Twa(4) == 40; }},
        {"Warning(5) changes nothing", [](M x) { x.setWarning(5, 1); }, nullptr,
         [](C x) { return x.Warning(5) == 0; }},
        {"AutoCalib", [](M x) { x.setAutoCalib(0, 50); }, [](C x) { return x.Change_AutoCal(0); },
         [](C x) { return x.AutoCalib(0) == 50; }},
        {"Zero", [](M x) { x.setZero(1, 1); }, [](C x) { return x.Change_Zero(1); },
         [](C x) { return x.Zero(1) == 1; }},
        {"OverScale", [](M x) { x.setOverScale(2, 1); }, [](C x) { return x.Change_OverScale(2); },
         [](C x) { return x.OverScale(2) == 1; }},
        {"Ratio", [](M x) { x.setRatio(3, 1.5f); }, [](C x) { return x.Change_Ratio(3); },
         [](C x) { return x.Ratio(3) == 1.5f; }},
        {"flag setter stores its value", [](M x) { x.setChange_BhTime(true); },
         [](C x) { return x.Change_BhTime(); }, [](C x) { return x.BhTime() == 0; }},
        {"RomNumber, SysDate, diagnostics set no flag",
         [](M x) {
             // Another value beyond 16 bits, which must come back unchanged.
             x.setRomNumber(70000);
             x.setSysDate(45000);
             x.setSysDateOffset(-0.5);
             x.setAnalogValue(0, 5);
             x.setLimitValue(0, 1);
             // 9 and 6 are the first indexes past the end of the two arrays. Writing there is
             // ignored, and reading gives 0.
             x.setAnalogValue(9, 5);
             x.setLimitValue(6, 1);
         },
         nullptr,
         [](C x) { return x.RomNumber() == 70000 && x.AnalogValue(9) == 0 && x.LimitValue(6) == 0; }},
    };
    for (const FlagCase& c : cases) {
        SCOPED_TRACE(c.rule);
        // Built anew for each case, so no flag or value carries over from the one before.
        clsInstrument x;
        c.act(x);
        EXPECT_TRUE(c.check(x));
        if (c.flag) {
            EXPECT_TRUE(c.flag(x));
        }
        // Together with the check above, a count of 1 proves that the intended flag is the only
        // one raised. For a case without a flag, none may be up.
        EXPECT_EQ(flagCount(x), c.flag ? 1 : 0);
    }
}

// The setter may raise the flag on a change but must not lower it when the value is equal. Going
// from 0 to 30 raises it and the test lowers it; 30 again leaves it down. Then 10 raises it, and
// the second 10 must leave it up, which a setter storing the result of the comparison would get
// wrong.
TEST(clsInstrumentTest, IntervalsKeepsARaisedFlagWhenSetToTheSameValue) {
    clsInstrument x;
    x.setIntervals(30);
    x.setChange_Interval(false);
    x.setIntervals(30);
    EXPECT_FALSE(x.Change_Interval());
    x.setIntervals(10);
    x.setIntervals(10);
    EXPECT_TRUE(x.Change_Interval());
}

TEST(clsInstrumentTest, SetAndClearChangeFlagsReachEveryFlagAndNoValue) {
    clsInstrument x;
    fill(x);
    // fill() raised flags through the setters; they are lowered first so that the count below
    // comes from SetChangeFlags alone.
    x.ClearChangeFlags();
    const clsInstrument before = x;
    x.SetChangeFlags(true);
    EXPECT_EQ(flagCount(x), kAllFlags);
    // Checks the list itself: with 336 entries and 336 raised, no listed flag was left out by
    // SetChangeFlags.
    EXPECT_EQ(int(allFlags(x).size()), kAllFlags);
    x.ClearChangeFlags();
    EXPECT_EQ(flagCount(x), 0);
    // The copy was taken before the flags were switched, so a difference here would mean that one
    // of the flag calls touched a value.
    for (const ValueCase& c : valueCases()) EXPECT_EQ(c.get(x), c.get(before)) << c.member;
}

// ---- latest calibration store

class HistoryUpdateTest : public ::testing::Test {
protected:
    // The directory and its files are removed with the fixture. Google Test builds a new fixture
    // for each test, so each one starts with no rows.
    QTemporaryDir dir;
    QString path() const { return dir.filePath("ZD4410.db"); }

    void SetUp() override {
        // The database must exist before HistoryUpdate is called, since that method writes nothing
        // when the file is absent.
        modMain::CreateLogDatabase(path());
        // A fixed time lets WriteDates be compared as exact text. The setting is not part of the
        // fixture, so TearDown has to undo it for the tests that follow.
        platform::setNowForTesting(makeDate(2024, 5, 6, 7, 8, 9));
    }
    void TearDown() override { platform::setNowForTesting(-1); }

    // Goes through the setters, so blank arguments become dashes here, before anything reaches the
    // database.
    static clsInstrument instrument(const QString& station, const QString& user, const QString& serial) {
        clsInstrument x;
        x.setStationID(station);
        x.setUserID(user);
        x.setSerialNo(serial);
        return x;
    }
    // The order by SeqNo gives row indexes a meaning: the last row is the one with the highest
    // number, which the tests below rely on. The database is opened anew for each call, so what is
    // read is what HistoryUpdate left in the file.
    RecordSet rows() { return Database::open(path()).query("SELECT * FROM cLatestHist ORDER BY SeqNo"); }
    std::vector<qint64> seqNos() {
        std::vector<qint64> v;
        const RecordSet rs = rows();
        for (int r = 0; r < rs.rowCount(); ++r) v.push_back(rs.toInt(r, "SeqNo"));
        return v;
    }
};

TEST_F(HistoryUpdateTest, NoDatabaseFileWritesNothing) {
    const QString missing = dir.filePath("none.db");
    clsInstrument x;
    EXPECT_NO_THROW(x.HistoryUpdate(missing));
    // An open that creates absent files would leave an empty database behind without throwing, so
    // the file is checked as well.
    EXPECT_FALSE(QFileInfo::exists(missing));
}

TEST_F(HistoryUpdateTest, WritesTheRowAsTheModelHoldsIt) {
    clsInstrument x = instrument("", "  ", "SN0001");  // blank IDs stored as their dashes
    x.setCalLimit(180);
    x.setGasName(0, "CH4");
    x.setGasDesit(0, 0.1f);
    x.setGasPoint(0, 1);
    x.setGasUnit(0, "%LEL");
    x.setGasEnabled(0, true);
    x.setAutoCalib(0, 50);
    // The calibration date differs from the fixed clock, so the two date columns cannot be
    // confused in the checks below.
    x.setCalibDate(0, makeDate(2024, 4, 1, 10, 0, 0));
    x.setCalibBefore(0, 48.5f);
    x.setCalibAfter(0, 50);
    x.HistoryUpdate(path());

    const RecordSet rs = rows();
    ASSERT_EQ(rs.rowCount(), 1);
    // Numbering starts at 1 in an empty table.
    EXPECT_EQ(rs.toInt(0, "SeqNo"), 1);
    EXPECT_EQ(rs.toText(0, "StationID"), k16);
    EXPECT_EQ(rs.toText(0, "UserID"), k16);
    EXPECT_EQ(rs.toText(0, "SerialNo"), "SN0001");
    EXPECT_EQ(rs.toText(0, "WriteDates"), "2024-05-06 07:08:09") << "the PC clock, not the instrument's";
    EXPECT_EQ(rs.toInt(0, "CalLimit"), 180);
    // Model slots count from 0 and columns from 1: slot 0 is stored in the Gas1 columns and slot 4
    // in the Gas5 columns.
    EXPECT_EQ(rs.toText(0, "Gas1Name"), "CH4");
    // Widened directly to a double, 0.1f would be about 0.10000000149 and would fail this exact
    // comparison.
    EXPECT_EQ(rs.toDouble(0, "Gas1Desit"), 0.1) << "a single is stored as its shortest decimal";
    EXPECT_EQ(rs.toInt(0, "Gas1Point"), 1);
    EXPECT_EQ(rs.toText(0, "Gas1Unit"), "%LEL");
    EXPECT_TRUE(rs.toBool(0, "Gas1Enable"));
    EXPECT_EQ(rs.toDouble(0, "Gas1AutoCal"), 50.0);
    EXPECT_EQ(rs.toText(0, "Gas1CalDate"), "2024-04-01 10:00:00");
    EXPECT_EQ(rs.toDouble(0, "Gas1Before"), 48.5);
    EXPECT_EQ(rs.toDouble(0, "Gas1After"), 50.0);
    // A slot the instrument does not have: the cleared values.
    EXPECT_EQ(rs.toText(0, "Gas5Name"), "");
    EXPECT_EQ(rs.toText(0, "Gas5Unit"), "");
    EXPECT_EQ(rs.toDouble(0, "Gas5Desit"), 0.0);
    EXPECT_EQ(rs.toInt(0, "Gas5Point"), -101);
    // Compares the raw value, so that the stored integer 0 is checked and not what toBool would
    // make of it.
    EXPECT_EQ(rs.value(0, "Gas5Enable"), QVariant(qint64(0)));
    EXPECT_EQ(rs.toDouble(0, "Gas5AutoCal"), -101.0);
    EXPECT_EQ(rs.toText(0, "Gas5CalDate"), "1899-09-20 00:00:00");
    EXPECT_EQ(rs.toDouble(0, "Gas5Before"), -101.0);
    EXPECT_EQ(rs.toDouble(0, "Gas5After"), -101.0);
}

// Station, user and serial number together identify a row. An update removes the row of that
// identity and inserts a new one, numbered one above the highest that remains.
TEST_F(HistoryUpdateTest, ReplacesTheRowOfTheSameIdentityAndKeepsOthers) {
    clsInstrument a = instrument("S", "U", "A");
    clsInstrument b = instrument("S", "U", "B");
    clsInstrument c = instrument("S", "U", "C");
    a.HistoryUpdate(path());
    b.HistoryUpdate(path());
    c.HistoryUpdate(path());
    EXPECT_EQ(seqNos(), (std::vector<qint64>{1, 2, 3}));

    c.setCalLimit(99);
    // Removing number 3 leaves 2 as the highest, so the new row gets 3 again.
    c.HistoryUpdate(path());  // the largest number comes back
    EXPECT_EQ(seqNos(), (std::vector<qint64>{1, 2, 3}));
    EXPECT_EQ(rows().toInt(2, "CalLimit"), 99);

    // Removing number 1 leaves 3 as the highest, so the row moves to number 4. The gap at 1 is not
    // filled.
    a.HistoryUpdate(path());  // number 1 becomes free
    EXPECT_EQ(seqNos(), (std::vector<qint64>{2, 3, 4}));
    EXPECT_EQ(rows().toText(2, "SerialNo"), "A");

    // A changed station ID is another identity: the old row stays.
    clsInstrument moved = instrument("S2", "U", "B");
    // Serial B is already stored under station S with number 2. That row does not match station
    // S2, so nothing is removed and the new row gets 4 + 1 = 5.
    moved.HistoryUpdate(path());
    EXPECT_EQ(seqNos(), (std::vector<qint64>{2, 3, 4, 5}));
}

// The identity texts must travel as values, not as part of the statement. Spliced into a DELETE,
// the serial number would end its own quote and add a condition that holds for every row, taking
// the OTHER row with it.
TEST_F(HistoryUpdateTest, QuotesInAnIdentityAreStoredVerbatimAndChangeNothingElse) {
    instrument("S", "U", "OTHER").HistoryUpdate(path());
    const QString hostileUser = "O'Brien";
    const QString hostileSerial = "X' OR '1'='1";
    clsInstrument x = instrument("ST'); DELETE FROM cLatestHist; --", hostileUser, hostileSerial);
    x.HistoryUpdate(path());
    // The second call has to find the first row by the same texts. If the quotes were changed in
    // storage or in the search, a third row would appear.
    x.HistoryUpdate(path());

    const RecordSet rs = rows();
    ASSERT_EQ(rs.rowCount(), 2);
    EXPECT_EQ(rs.toText(0, "SerialNo"), "OTHER");
    EXPECT_EQ(rs.toText(1, "UserID"), hostileUser);
    EXPECT_EQ(rs.toText(1, "SerialNo"), hostileSerial);
    EXPECT_EQ(rs.toText(1, "StationID"), "ST'); DELETE FROM cLatestHist; --");
    EXPECT_EQ(rs.toInt(1, "SeqNo"), 2) << "the second call replaced the first row of this identity";
}

TEST_F(HistoryUpdateTest, AFailedInsertKeepsTheOldRow) {
    // A foreign database whose cLatestHist lacks a column: the insert fails after the delete ran.
    const QString foreign = dir.filePath("foreign.db");
    {
        // The inner block closes this connection before HistoryUpdate opens the same file.
        Database db = Database::create(foreign);
        db.execute(
            "CREATE TABLE cLatestHist (SeqNo INTEGER PRIMARY KEY, UserID TEXT, StationID TEXT, SerialNo "
            "TEXT)");
        // The two runs of 16 dashes are what the blank station and user below turn into, so this
        // row matches the identity and is the one the delete removes.
        db.execute("INSERT INTO cLatestHist VALUES (?,?,?,?)", {7, k16, k16, "SN"});
    }
    clsInstrument x = instrument("", "", "SN");
    EXPECT_THROW(x.HistoryUpdate(foreign), platform::DatabaseError);
    // The delete and the insert have to succeed or fail as one unit. Finding number 7 still there
    // shows that the delete was undone when the insert threw.
    const RecordSet rs = Database::open(foreign).query("SELECT SeqNo FROM cLatestHist");
    ASSERT_EQ(rs.rowCount(), 1);
    EXPECT_EQ(rs.toInt(0, "SeqNo"), 7);
}

// The numbers lie above 65535 on purpose. Cut to 16 bits, 70000 would become 70000 - 65536 = 4464,
// and a delete by that number would miss the old row.
TEST_F(HistoryUpdateTest, SequenceNumbersBeyondSixteenBits) {
    {
        Database db = Database::open(path());
        const char* insert = "INSERT INTO cLatestHist (SeqNo, UserID, StationID, SerialNo) VALUES (?,?,?,?)";
        // Only the number and the three identity columns are filled, which is enough for the row
        // to be found. The second row keeps the highest number above the one being replaced.
        db.execute(insert, {70000, k16, k16, "BIG"});
        db.execute(insert, {70001, k16, k16, "OTHER"});
    }
    instrument("", "", "BIG").HistoryUpdate(path());
    // Removing 70000 leaves 70001 as the highest, so the replacement becomes 70002 and sorts
    // second.
    EXPECT_EQ(seqNos(), (std::vector<qint64>{70001, 70002})) << "the old row was found by its full number";
    EXPECT_EQ(rows().toText(1, "SerialNo"), "BIG");
}
