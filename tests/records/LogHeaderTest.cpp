// The shared log header reader with its per-kind differences, the header and gas field accessors, and
// the keyed collection every log kind uses.

#include <QDir>

#include <limits>

#include "TrendTestSupport.h"
#include "core/modBinaryDump.h"
#include "records/LogCollection.h"
#include "records/LogHeader.h"
#include "records/clsAlarm.h"

using namespace records;
using testimage::GasBlock;
using testimage::RawDate;

namespace {

using Kind = HeaderKind;
const Kind kAllKinds[] = {Kind::IntervalTrend, Kind::AlarmTrend, Kind::AlarmEvent,
                          Kind::TroubleEvent,  Kind::History,    Kind::SnapShot};

// Reads a raw header from position 0 and returns the result, handing the end position back only
// when asked. The check on the reader's result is non-fatal, so a refused header is still returned
// and the caller's own expectations run on it.
records::LogHeader read(const testimage::LogHeader& raw, Kind kind, int* endPos = nullptr) {
    records::LogHeader h;
    int pos = 0;
    EXPECT_TRUE(ReadLogHeader(raw.bytes(), pos, kind, h));
    if (endPos) *endPos = pos;
    return h;
}

}  // namespace

class LogHeaderTest : public TrendRecordsTest {};

// The end tag settles whether range values follow it. With 08h, 28h or 48h they do: LEL_hi comes
// out as 100 and the read ends at 81. With the other four tags LEL_hi stays 0 and the read ends 13
// bytes earlier, at 68. The date and the lunch break must come out the same either way.
TEST_F(LogHeaderTest, EndTagDecidesRangesDateAndPosition) {
    struct Case {
        quint8 endTag;
        int endPos;
        qint32 lelHi;
    } cases[] = {{0x08, 81, 100}, {0x28, 81, 100}, {0x48, 81, 100}, {0x09, 68, 0},
                 {0x29, 68, 0},   {0x49, 68, 0},   {0x50, 68, 0}};
    for (const Case& c : cases) {
        testimage::LogHeader raw;
        raw.endTag = c.endTag;
        raw.date = RawDate::of(2015, 6, 23, 10, 5, 3);
        // 200 is above 127, so a reader that took it as a signed byte would return -56.
        raw.lunchBreak = 200;
        int pos = -1;
        const records::LogHeader h = read(raw, Kind::AlarmEvent, &pos);
        EXPECT_EQ(pos, c.endPos) << int(c.endTag);
        EXPECT_EQ(h.LEL_hi, c.lelHi) << int(c.endTag);
        EXPECT_EQ(h.Dates, platform::makeDate(2015, 6, 23, 10, 5, 3)) << int(c.endTag);
        EXPECT_EQ(h.LunchBreak, 200);
        // This header lists no gas block, so each visible slot must still hold its cleared values:
        // disabled, with -101 as Point.
        for (int g = 0; g < kVisibleGases; ++g) {
            EXPECT_FALSE(h.Gas[size_t(g)].Enable);
            EXPECT_EQ(h.Gas[size_t(g)].Point, -101);
        }
    }
}

// One set of bytes is read as each of six kinds, so any difference in the results comes from the
// kind alone.
TEST_F(LogHeaderTest, PolicyTableDifferences) {
    testimage::LogHeader raw;
    // DDDDh is 56797 as a plain number. The two trends and the snapshot treat it as a marker and
    // give -121; the event and history kinds keep 56797.
    raw.ranges = {0xDDDD, 100, 0, 2000, 0, 100};
    // The length is given so that the control byte 03h counts as a thirteenth character. Snapshots
    // keep it as it stands; the other kinds end the serial number before it and pad the 12
    // characters with blanks to 20.
    raw.serialNo = QByteArray("ABCDEFGHIJKL\x03", 13);
    raw.gases = {GasBlock::combustible(0x42), GasBlock::oxygen(0x22)};
    struct Case {
        Kind kind;
        qint32 lelLo;
        QString serial;
        qint16 sampling;
        QString namePrefix;
    } cases[] = {
        {Kind::IntervalTrend, -121, "ABCDEFGHIJKL        ", 1, "iv"},
        {Kind::AlarmTrend, -121, "ABCDEFGHIJKL        ", 0, "al"},
        {Kind::AlarmEvent, 56797, "ABCDEFGHIJKL        ", 0, ""},
        {Kind::TroubleEvent, 56797, "ABCDEFGHIJKL        ", 0, ""},
        {Kind::History, 56797, "ABCDEFGHIJKL        ", 0, ""},
        {Kind::SnapShot, -121, QString("ABCDEFGHIJKL") + QChar(3), 1, "ss"},
    };
    // A snapshot takes the current time as its Last, so the clock is fixed to make that value
    // exact. The other kinds leave Last at kBadDate.
    platform::setNowForTesting(platform::makeDate(2020, 1, 2, 3, 4, 5));
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.kind));
        const records::LogHeader h = read(raw, c.kind);
        EXPECT_EQ(h.LEL_lo, c.lelLo);
        EXPECT_EQ(h.SerialNo, c.serial);
        EXPECT_EQ(h.Sampling, c.sampling);
        // For a kind without a prefix this demands a wholly empty name, since the left part of a
        // string is empty only when the string is.
        EXPECT_EQ(h.Names.left(2), c.namePrefix);
        if (!c.namePrefix.isEmpty()) {
            // The digits are day, hour, minute and second: 23100503 is the 23rd at 10:05:03. Month
            // and year are not part of the name.
            EXPECT_EQ(h.Names, c.namePrefix + "23100503_" + c.serial);
        }
        EXPECT_EQ(h.Last,
                  c.kind == Kind::SnapShot ? platform::makeDate(2020, 1, 2, 3, 4, 5) : platform::kBadDate);
    }
    // The fixed clock would outlast this test, so it is released here. The expectations above are
    // non-fatal, so a failed one still reaches this line.
    platform::setNowForTesting(-1);
}

// Raw numbers are scaled by the block's decimals, but markers are not. With one decimal, a TWA of
// 123 gives 12.3, while FFFFh as STEL gives -101. The same raw number can be a marker in one field
// and a value in another: DDDDh is -121 as Warning but 5679.7 as Full.
TEST_F(LogHeaderTest, GasBlockValuesMarkersAndSlots) {
    GasBlock markers = GasBlock::combustible();
    markers.point = 1;
    markers.unit = 4;
    markers.full = 0xDDDD;
    markers.desit = 0xFEFE;
    markers.warning = 0xDDDD;
    markers.alarm = 0xFEFE;
    markers.stel = 0xFFFF;
    markers.twa = 123;
    markers.ratio = 0xFFFF;
    GasBlock ratioD000 = GasBlock::oxygen();
    ratioD000.point = 0;
    // D000h is the last ratio taken as it is, 53248. Results above it fit 50000 plus 100 for each
    // step past D000h, then the decimals: D001h gives 50100, and FFFFh, 12287 steps on, gives
    // 1278700, or 127870 with one decimal.
    ratioD000.ratio = 0xD000;
    GasBlock ratioD001 = GasBlock::hydrogenSulfide();
    ratioD001.point = 0;
    ratioD001.ratio = 0xD001;
    GasBlock hidden = GasBlock::carbonMonoxide();
    hidden.tag = 0x07;  // slot 5: read and consumed, never shown
    GasBlock later = GasBlock::carbonMonoxide(0x22);
    later.name = "CO2";  // a slot met twice keeps the later block

    testimage::LogHeader raw;
    raw.gases = {markers, ratioD000, ratioD001, GasBlock::carbonMonoxide(), hidden, later};
    raw.userId = QByteArray(16, '\0');
    const records::LogHeader h = read(raw, Kind::History);
    const GasRecord& m = h.Gas[0];
    EXPECT_EQ(m.Full, 5679.7f);
    EXPECT_EQ(m.Desit, 6527.8f);
    EXPECT_EQ(m.Warning, -121.0f);
    EXPECT_EQ(m.Alarm, -118.0f);
    EXPECT_EQ(m.Stel, -101.0f);
    EXPECT_EQ(m.Twa, 12.3f);
    EXPECT_EQ(m.Ratio, 127870.0f);
    EXPECT_EQ(m.Unit, " ");
    EXPECT_EQ(m.Point, 1);
    EXPECT_TRUE(m.Enable);
    EXPECT_EQ(m.Max, -101.0f);  // the header leaves the summary fields as cleared
    EXPECT_EQ(h.Gas[1].Ratio, 53248.0f);
    EXPECT_EQ(h.Gas[1].Unit, "vol%");
    EXPECT_EQ(h.Gas[2].Ratio, 50100.0f);
    EXPECT_EQ(h.Gas[3].Name, "CO2");
    EXPECT_EQ(h.Gas[4].Name, "");
    EXPECT_FALSE(h.Gas[4].Enable);
    EXPECT_EQ(h.UserID, QString(16, '-'));

    // 37h is a gas tag only for snapshots; elsewhere it ends the list.
    testimage::LogHeader snap;
    GasBlock snapGas = GasBlock::oxygen();
    snapGas.tag = 0x33;
    snap.gases = {snapGas};
    // Tag 33h fills slot 1 for a snapshot. For an alarm event the read still succeeds, but the
    // block is not taken and the slot stays disabled.
    EXPECT_TRUE(read(snap, Kind::SnapShot).Gas[1].Enable);
    EXPECT_FALSE(read(snap, Kind::AlarmEvent).Gas[1].Enable);
}

TEST_F(LogHeaderTest, AlarmTrendNameFolderAndFolders) {
    testimage::LogHeader raw;
    raw.serialNo = "SN001";
    raw.date = RawDate::of(2014, 3, 7, 9, 5, 9);
    const records::LogHeader h = read(raw, Kind::AlarmTrend);
    EXPECT_EQ(h.Names, "al07090509_SN001");
    // FolderID is month/year, while the directory on disk is nested the other way round,
    // year/month.
    EXPECT_EQ(h.FolderID, "03/14");
    EXPECT_TRUE(QDir(modMain::DataFolder + "/14/03").exists());

    raw.date = RawDate::invalid();
    const records::LogHeader bad = read(raw, Kind::AlarmTrend);
    EXPECT_EQ(bad.Dates, platform::kBadDate);
    // An undated log still gets a usable name and folder: day 01 at 00:00:00, in month 01 of year
    // 00.
    EXPECT_EQ(bad.Names, "al01000000_SN001");
    EXPECT_EQ(bad.FolderID, "01/00");
}

TEST_F(LogHeaderTest, BytesOutsideTheBufferEndTheRead) {
    testimage::LogHeader raw = testimage::LogHeader::withFourGases();
    const QByteArray bytes = raw.bytes();
    // The cuts fall at different depths of the header; the last drops a single byte, so even the
    // final byte is required. A failed read must leave the caller's position where it was.
    for (int cut : {3, 40, 60, 120, int(bytes.size()) - 1}) {
        records::LogHeader h;
        int pos = 0;
        EXPECT_THROW(ReadLogHeader(bytes.left(cut), pos, Kind::AlarmEvent, h), modBinaryDump::DumpRangeError)
            << cut;
        EXPECT_EQ(pos, 0);
    }
}

TEST_F(LogHeaderTest, FieldAccessorsEmptyNullAndTypes) {
    records::LogHeader h;
    EXPECT_EQ(GasBaseInfoValue(h, kBaseSerialNo, true).toString(), QString(20, '-'));
    EXPECT_TRUE(isNullValue(GasBaseInfoValue(h, kBaseLast, false)));
    EXPECT_FALSE(isNullValue(GasBaseInfoValue(h, kBaseLast, true)));
    EXPECT_TRUE(isNullValue(GasBaseInfoValue(h, 18, true)));
    EXPECT_EQ(GasBaseInfoValue(h, kBaseSampling, true).typeId(), QMetaType::Short);
    // Empty and null are distinct answers: a gas slot out of range gives empty, a field number out
    // of range gives null.
    EXPECT_TRUE(isEmptyValue(GasListInfoValue(h, 5, 0)));
    EXPECT_TRUE(isEmptyValue(GasListInfoValue(h, -1, 0)));
    EXPECT_TRUE(isNullValue(GasListInfoValue(h, 0, 16)));
    EXPECT_EQ(GasListInfoValue(h, 0, kGasEnable).typeId(), QMetaType::Bool);
    EXPECT_EQ(toOleDate(GasListInfoValue(h, 0, kGasMaxDate)), platform::kBadDate);

    SetGasBaseInfoValue(h, kBaseInterval, "abc", true);  // not numeric: ignored
    // LEL_lo holds whole numbers. Truncation and rounding half to even both turn 12.5 into 12, so
    // this does not tell them apart.
    SetGasBaseInfoValue(h, kBaseLEL_lo, 12.5, true);
    SetGasBaseInfoValue(h, kBaseUserID, "  me  ", true);
    EXPECT_EQ(h.Interval, 0);
    EXPECT_EQ(h.LEL_lo, 12);
    EXPECT_EQ(h.UserID, "me");
    // Unlike the base setter above, which ignores text that is not numeric, the gas setter throws.
    EXPECT_THROW(SetGasListInfoValue(h, 0, kGasRatio, "x"), std::invalid_argument);
}

namespace {
class TestLogs : public LogCollection<clsAlarm> {
public:
    bool ReadBinaryLog(const QString&) override { return false; }
};
}  // namespace

// An integer looks a log up by its position, counted from 1, and a string by its key. Looking up
// an unknown one gives null, but removing an unknown key throws, as does adding a key twice.
TEST_F(LogHeaderTest, KeyedCollection) {
    TestLogs logs;
    logs.setInstruments(instrument);
    const auto a = logs.Add("65536 L", 0);
    const auto b = logs.Add("77824 L", 7);
    EXPECT_THROW(logs.Add("65536 L", 1), std::invalid_argument);
    EXPECT_EQ(logs.Count(), 2);
    EXPECT_EQ(a->Instrument(), instrument);
    EXPECT_EQ(b->SeqNo(), 7);
    EXPECT_EQ(logs.Item(2), b);
    EXPECT_EQ(logs.Item("77824 L"), b);
    EXPECT_EQ(logs.Item(3), nullptr);
    EXPECT_EQ(logs.Item("1 L"), nullptr);

    logs.setSelectedItem(b);
    EXPECT_EQ(logs.SelectedItem(), b);
    // Removing the first log moves the second from position 2 to 1; its key must still find it.
    logs.Remove(1);
    EXPECT_EQ(logs.Item(1), b);
    EXPECT_EQ(logs.Item("77824 L"), b);
    EXPECT_THROW(logs.Remove("65536 L"), std::out_of_range);

    // A log whose own Key was emptied cannot be named and stays; one still keyed goes.
    const auto c = logs.Add("90112 L", 0);
    b->setKey("");
    logs.Clear();
    EXPECT_EQ(logs.Count(), 1);
    EXPECT_EQ(logs.Item(1), b);
    // Selecting a log that has left the collection is accepted; only reading the selection back
    // throws. A null selection is valid and reads back as null.
    logs.setSelectedItem(c);
    EXPECT_THROW(logs.SelectedItem(), std::out_of_range);
    logs.setSelectedItem(nullptr);
    EXPECT_EQ(logs.SelectedItem(), nullptr);
    int walked = 0;
    for (const auto& entry : logs) walked += entry.second == b;
    EXPECT_EQ(walked, 1);
}

TEST(SecondClock, ADateNoCountOfSecondsHoldsIsDamage) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    // NaN compares false with every bound, so a plain range check would let it through. 1e13 is
    // the smallest finite case: as days it is 8.64e17 seconds, past 2^53, where a double no longer
    // holds each whole number.
    for (double base : {std::numeric_limits<double>::quiet_NaN(), kInf, -kInf, 1e300, -1e300, 1e13})
        EXPECT_THROW(SecondClock{base}, DamagedLogError) << base;
    // The calendar's first and last second count as any other.
    const SecondClock first(double(platform::kFirstCalendarDay));
    // Offsets are seconds from the base, so one second before the first day or after the last
    // second of 9999 is already outside.
    EXPECT_TRUE(first.inCalendar(0));
    EXPECT_FALSE(first.inCalendar(-1));
    const SecondClock last(platform::makeDate(9999, 12, 31, 23, 59, 59));
    EXPECT_TRUE(last.inCalendar(0));
    EXPECT_FALSE(last.inCalendar(1));
    EXPECT_EQ(last.after(0), platform::makeDate(9999, 12, 31, 23, 59, 59));
}
