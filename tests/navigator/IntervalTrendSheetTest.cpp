// The sheet of an interval trend and of a bar-hole measurement: identity rows, and per gas the
// caption, average, maximum and its time, the minimum of gas 2 and the set points, with gas 5
// standing in for gas 1 by its two rules.
#include "platform/OleDate.h"
#include "records/LogType.h"
#include "tests/navigator/PropertySheetFixture.h"

namespace {

using namespace testimage;
using platform::SqlDate;
using platform::SqlParam;

// One column override for a cloned Log_Head row. A nullptr value stores NULL, which the cases use
// for readings that are missing rather than zero.
struct Set {
    const char* column;
    SqlParam value;
};
// An expected text at a grid position. Row 0 is the heading, rows 1 to 7 the identities and rows 8
// to 15 the gas rows; column 0 holds the captions, so gas n sits in column n.
struct Cell {
    int row, col;
    QString text;
};

SqlDate at(int y, int mo, int d, int h, int mi, int s) {
    return SqlDate{platform::makeDate(y, mo, d, h, mi, s)};
}

// Gas 5 as a fitted gas: HCN in ppm with one decimal.
const std::vector<Set> kGas5 = {{"Gas5Name", "HCN"},
                                {"Gas5Unit", "ppm"},
                                {"Gas5Full", 10.0},
                                {"Gas5Point", 1},
                                {"Gas5Avr", 2.5},
                                {"Gas5Max", 7.5},
                                {"Gas5MaxDate", at(2024, 1, 1, 5, 6, 7)}};

// Imports one interval log with trailer data for two gases, then lets each test show that head row
// or an altered clone of it. The clones make it possible to reach column values without building a
// new memory image for every case.
class IntervalTrendSheetTest : public PropertySheetFixture {
protected:
    void SetUp() override {
        PropertySheetFixture::SetUp();
        MemoryImageBuilder b;
        IntervalLog log = everykind::intervalLog(0, 60);
        TrailerGas gas1;
        gas1.tag = 0x20;
        gas1.avr = 12;
        gas1.max = 40;
        gas1.maxDate = RawDate::of(2024, 1, 1, 3, 4, 5);
        TrailerGas gas2;
        gas2.tag = 0x21;
        // Gas 2's raw readings are whole tenths: 209 shows as "20.9 vol%" and the minimum 195 as
        // "19.5 vol%". Gas 1's 12 is shown unscaled, as "12 %LEL".
        gas2.avr = 209;
        gas2.max = 210;
        gas2.min = 195;
        gas2.maxDate = RawDate::of(2024, 1, 1, 4, 0, 0);
        gas2.minDate = RawDate::of(2024, 1, 1, 6, 30, 15);
        log.trailer->gases = {gas1, gas2};
        // This end time closes the Sampling Date/Time row, as "2024/01/01 9:59:50".
        log.trailer->last = RawDate::of(2024, 1, 1, 9, 59, 50);
        b.placeIntervalLogs({log});
        import(b);
        // The head row exists only after the import, so its number has to be looked up here.
        log_ = seqNoOf(records::kTypeInterval);
    }

    // A fresh copy of the imported head row with the changes of one case.
    qint64 headWith(const std::vector<Set>& changes) {
        // The counter gives the clones 1001, 1002 and so on, so several cases in one test never
        // share a row.
        const qint64 seqNo = 1000 + ++copies_;
        cloneRow("Log_Head", log_, seqNo);
        // Changes are written in list order, so when a column is named twice the later value
        // stays.
        for (const Set& s : changes) setColumn("Log_Head", seqNo, s.column, s.value);
        return seqNo;
    }

    qint64 log_ = 0;
    int copies_ = 0;
};

TEST_F(IntervalTrendSheetTest, AnImportedIntervalTrend) {
    show(log_, "G");
    // Name and data count are read back from the stored row, so the test ties the sheet to the
    // database instead of repeating what the import makes of them.
    const platform::RecordSet head = headRow(log_);
    const QString name = head.toText(0, "Names");
    const QString count = QString::number(head.toInt(0, "Dcount"));
    const std::vector<QStringList> expected = {
        {"Property", "Value", "Value", "Value", "Value"},
        across("Name", name),
        across("Sampling Date/Time", "2024/01/01 to 2024/01/01 9:59:50"),
        across("Serial No.", "SN-E2E"),
        across("Station ID", "STATION"),
        across("User ID", "USER"),
        across("Data Count", count),
        across("Interval Time (sec)", "10"),
        {"Gas(FullScale)", "CH4(100%LEL)", "O2(25.0vol%)", "H2S(30.0ppm)", "CO(500ppm)"},
        {"Avg", "12 %LEL", "20.9 vol%", "-----", "-----"},
        {"Max", "40 %LEL", "21.0 vol%", "-----", "-----"},
        {"Max Date/Time", "01/01 03:04:05", "01/01 04:00:00", "*****", "*****"},
        {"Min", "*****", "19.5 vol%", "*****", "*****"},
        {"Min Date/Time", "*****", "01/01 06:30:15", "*****", "*****"},
        {"Warning", "10 %LEL", "19.5 vol%", "5.0 ppm", "25 ppm"},
        {"Alarm", "50 %LEL", "18.0 vol%", "10.0 ppm", "50 ppm"},
    };
    EXPECT_EQ(rows(), expected);
    // An empty name on both sides would also compare equal above; this rules that out.
    ASSERT_FALSE(name.isEmpty());
    // The hidden columns are filled all the same: the expected rows above include the texts of
    // gases 3 and 4.
    EXPECT_EQ(hiddenCols(), (std::vector<int>{3, 4}));
}

// Shows the same head row under both letters, so a difference can only come from the kind of sheet
// asked for.
TEST_F(IntervalTrendSheetTest, ABarHoleDiffersOnlyInTheDataCountRow) {
    show(log_, "G");
    std::vector<QStringList> trend = rows();
    show(log_, "a");
    std::vector<QStringList> barHole = rows();
    // The dashes fill all five cells, the caption included, and the next check expects them to
    // read as one merged cell.
    EXPECT_EQ(barHole[6], QStringList(5, "-----"));
    EXPECT_EQ(span(6, 0), 5);
    // Row 6 is taken out of both copies, so the remaining 15 rows must match in text and order.
    barHole.erase(barHole.begin() + 6);
    trend.erase(trend.begin() + 6);
    EXPECT_EQ(barHole, trend);
    EXPECT_EQ(selectedDataType, records::kTypeBarHole);
}

TEST_F(IntervalTrendSheetTest, GasCellsByCase) {
    struct Case {
        const char* name;
        std::vector<Set> changes;
        std::vector<Cell> cells;
    };
    // kGas5 only describes the gas and leaves Gas5Enable alone, so each list has to switch it on.
    // Gas 1 stays enabled as imported unless a case clears Gas1Enable.
    std::vector<Set> gas1OffGas5On = kGas5;
    gas1OffGas5On.push_back({"Gas1Enable", 0});
    gas1OffGas5On.push_back({"Gas5Enable", 1});
    std::vector<Set> bothOnGas5Max = kGas5;
    bothOnGas5Max.push_back({"Gas5Enable", 1});
    // Gas5Max ends up in the list twice, first 7.5 from kGas5 and then the given value, which wins
    // because headWith applies it last.
    auto bothOnWithGas5Max = [&](SqlParam max) {
        std::vector<Set> s = kGas5;
        s.push_back({"Gas5Enable", 1});
        s.push_back({"Gas5Max", max});
        return s;
    };
    // Gas 5 replaces gas 1's maximum only when its own is above 0. With 0, a negative value, a
    // code or NULL, column 1 must show gas 1 alone.
    const std::vector<Cell> gas1Throughout = {
        {8, 1, "CH4(100%LEL)"}, {9, 1, "12 %LEL"}, {10, 1, "40 %LEL"}, {11, 1, "01/01 03:04:05"}};
    // Codes are told apart from plain negative readings: -3.0 is below 0 and reads OVER, as does
    // 30.0 against a full scale of 25.0, while -101 and -118 read "-----" and -121 reads "*****".
    // A maximum of -118 also turns its time into dashes, whereas a missing time with a missing
    // maximum gives stars.
    const Case cases[] = {
        {"gas 1 off, gas 5 on: column 1 is gas 5, the set points stay gas 1's",
         gas1OffGas5On,
         {{8, 1, "HCN(10.0ppm)"},
          {9, 1, "2.5 ppm"},
          {10, 1, "7.5 ppm"},
          {11, 1, "01/01 05:06:07"},
          {14, 1, "-----"},
          {15, 1, "-----"},
          {12, 1, "*****"}}},
        {"both on, gas 5 with a maximum: gas 1's caption and average, gas 5's maximum",
         bothOnGas5Max,
         {{8, 1, "CH4(100%LEL)"},
          {9, 1, "12 %LEL"},
          {10, 1, "7.5 ppm"},
          {11, 1, "01/01 05:06:07"},
          {14, 1, "10 %LEL"}}},
        {"both on, gas 5 maximum 0", bothOnWithGas5Max(0.0), gas1Throughout},
        {"both on, gas 5 maximum below 0", bothOnWithGas5Max(-5.0), gas1Throughout},
        {"both on, gas 5 maximum -101", bothOnWithGas5Max(-101.0), gas1Throughout},
        {"both on, gas 5 maximum missing", bothOnWithGas5Max(nullptr), gas1Throughout},
        {"both off: no average, gas 5's cleared maximum",
         {{"Gas1Enable", 0}},
         {{8, 1, "CH4(100%LEL)"}, {9, 1, "-----"}, {10, 1, "-----"}, {11, 1, "*****"}, {14, 1, "-----"}}},
        {"above the full scale or below 0 reads OVER, without a unit",
         {{"Gas2Avr", 30.0}, {"Gas2Max", -3.0}},
         {{9, 2, "OVER"}, {10, 2, "OVER"}, {11, 2, "01/01 04:00:00"}}},
        {"an enabled gas without a full scale shows no readings",
         {{"Gas2Full", -101.0}},
         {{9, 2, "-----"}, {10, 2, "-----"}, {12, 2, "19.5 vol%"}, {14, 2, "19.5 vol%"}}},
        {"value codes",
         {{"Gas2Avr", -118.0}, {"Gas2Max", -118.0}, {"Gas1Avr", -121.0}, {"Gas2Min", -121.0}},
         {{9, 2, "-----"}, {10, 2, "-----"}, {11, 2, "-----"}, {9, 1, "*****"}, {12, 2, "*****"}}},
        {"a set point carries its unit",
         {{"Gas4Warning", 50.0}, {"Gas4Alarm", -101.0}},
         {{14, 4, "50 ppm"}, {15, 4, "-----"}}},
        {"a disabled gas shows its caption only",
         {{"Gas2Enable", 0}},
         {{8, 2, "O2(25.0vol%)"},
          {9, 2, "-----"},
          {10, 2, "-----"},
          {11, 2, "-----"},
          {12, 2, "-----"},
          {13, 2, "-----"},
          {14, 2, "-----"},
          {15, 2, "-----"}}},
        {"a gas without a name", {{"Gas3Name", ""}}, {{8, 3, "----(---)"}}},
        {"missing values read as no data, never as 0",
         {{"Gas2Avr", nullptr},
          {"Gas2Max", nullptr},
          {"Gas2MaxDate", nullptr},
          {"Gas2Warning", nullptr},
          {"Dcount", nullptr}},
         {{9, 2, "-----"}, {10, 2, "-----"}, {11, 2, "*****"}, {14, 2, "-----"}, {6, 1, ""}}},
        {"a log without an end",
         {{"Last", SqlDate{platform::kBadDate}}},
         {{2, 1, "2024/01/01 to "}, {2, 4, "2024/01/01 to "}}},
        {"a log with a missing end", {{"Last", nullptr}}, {{2, 1, "2024/01/01 to "}}},
        {"blank identities",
         {{"SerialNo", "  "}, {"StationID", ""}, {"UserID", " "}},
         {{3, 1, dashes(20)}, {4, 1, dashes(16)}, {5, 2, dashes(16)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from a fresh clone, so no change carries over into the next one.
        show(headWith(c.changes), "G");
        // Guards the cell lookups below: heading, seven identity rows and eight gas rows. A
        // failure here ends the whole test, not just this case.
        ASSERT_EQ(grid.rows(), 16);
        for (const Cell& cell : c.cells)
            EXPECT_EQ(grid.textMatrix(cell.row, cell.col), cell.text) << cell.row << "," << cell.col;
    }
}

TEST_F(IntervalTrendSheetTest, LayoutOfTheSheet) {
    show(log_, "G");
    for (int c = 0; c < 5; ++c) {
        EXPECT_TRUE(centred(0, c)) << c;
        // Only the value cells of the gas caption row are grey; nullopt means the caption cell has
        // no colour of its own.
        EXPECT_EQ(grid.cellBackColor(8, c),
                  c == 0 ? std::nullopt : std::optional<QColor>(QColor(224, 224, 224)))
            << c;
    }
    for (int r = 1; r < 16; ++r) {
        EXPECT_TRUE(left(r, 0)) << r;
        for (int c = 1; c < 5; ++c) {
            // Gas rows are centred except 11 and 13, the two that hold times. The pair of checks
            // below also makes sure that a cell is never both centred and left aligned.
            const bool shouldCentre = r >= 8 && r != 11 && r != 13;
            EXPECT_EQ(centred(r, c), shouldCentre) << r << "," << c;
            EXPECT_EQ(left(r, c), !shouldCentre) << r << "," << c;
        }
    }
    // Rows 0 to 7 read as one value cell; the gas rows never merge, equal texts or not.
    for (int r = 0; r <= 7; ++r) EXPECT_EQ(span(r, 1), 4) << r;
    for (int r = 8; r < 16; ++r) EXPECT_EQ(span(r, 2), 1) << r;
    // Both cells hold "*****", so the gas rows do contain equal neighbours that merging by text
    // would join.
    EXPECT_EQ(grid.textMatrix(13, 3), grid.textMatrix(13, 4));
}

TEST_F(IntervalTrendSheetTest, WithoutItsHeadRowOnlyTheHeadingShows) {
    // No head row has this number; headWith starts its clones at 1001.
    show(999, "G");
    EXPECT_EQ(grid.rows(), 16);
    EXPECT_EQ(row(0), (QStringList{"Property", "Value", "Value", "Value", "Value"}));
    for (int r = 1; r < 16; ++r) EXPECT_EQ(row(r).join(""), "") << r;
    // The grey of the gas caption row is missing too, so it depends on a head row being found,
    // while the row count and the hidden columns do not.
    EXPECT_FALSE(grid.cellBackColor(8, 1).has_value());
    EXPECT_EQ(hiddenCols(), (std::vector<int>{3, 4}));
}

}  // namespace
