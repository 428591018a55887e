// The preview of a calibration history: the three newest calibrations of every gas, and the total
// when more are stored.
#include "records/LogType.h"
#include "tests/navigator/PropertySheetFixture.h"

namespace {

using namespace testimage;

const QStringList kHeads{"DateTime", "Gas", "Before", "After"};

// SetUp imports one calibration history and keeps its number in log_. The first test trims its
// calibrations step by step, the second clones it once per case, and both read back the grid that
// show fills.
class CalHistorySheetTest : public PropertySheetFixture {
protected:
    void SetUp() override {
        PropertySheetFixture::SetUp();
        MemoryImageBuilder b;
        for (int p = 0; p < 5; ++p)
            b.placeHistoryPage(p, everykind::historyPage(p, false));  // April 1st to 5th
        import(b);
        log_ = seqNoOf(records::kTypeHistory);
        // Five pages must give five calibrations under one head, because the expected dates count
        // back from April 5th. If not, the test body does not run.
        ASSERT_EQ(count(), 5);
    }
    int count() const { return detailCount("cHistory", log_); }
    void keepNewest(int n) const { keepNewestDetails("cHistory", log_, n); }

    qint64 log_ = 0;
};

// The image's calibrations: gas 1 from 0 to 50, gas 2 from 20.0 to 20.9; gases 3 and 4 have no
// entry; gas 5 is not fitted.
std::vector<QStringList> block(const QString& date) {
    // Six rows per calibration, with the date in the first only and an empty row at the end.
    // Without a judgement column, a fitted gas with no entry and a place with no gas differ only
    // in the caption, "CO(500ppm)" against "----(---)".
    return {{date, "CH4(100%LEL)", "0 %LEL", "50 %LEL"}, {"", "O2(25.0vol%)", "20.0 vol%", "20.9 vol%"},
            {"", "H2S(30.0ppm)", "-----", "-----"},      {"", "CO(500ppm)", "-----", "-----"},
            {"", "----(---)", "-----", "-----"},         QStringList(4)};
}

TEST_F(CalHistorySheetTest, TheNewestThreeCalibrationsAndTheTotal) {
    struct Case {
        int stored;
        int rows;
    };
    // At most three blocks of six rows show: 5 and 4 stored both give 1 + 18 + 1 = 20 rows, 3 give
    // 19 as the total is left out, 1 gives 7, and 0 gives the heading and one empty row. All cases
    // trim the same log, so they have to run from the largest count down.
    for (const Case& c : {Case{5, 20}, Case{4, 20}, Case{3, 19}, Case{1, 7}, Case{0, 2}}) {
        SCOPED_TRACE(c.stored);
        keepNewest(c.stored);
        show(log_, "H");
        ASSERT_EQ(grid.rows(), c.rows);
        std::vector<QStringList> expected{kHeads};
        if (c.stored == 0) expected.push_back(QStringList(4));
        // The newest comes first: i = 0, 1, 2 gives April 5th, 4th and 3rd. The pattern writes the
        // leading zero itself, so it holds for one-digit days only.
        for (int i = 0; i < std::min(c.stored, 3); ++i)
            for (const QStringList& r : block(QStringLiteral("2024/04/0%1 9:00:00").arg(5 - i)))
                expected.push_back(r);
        // The total appears from the fourth stored calibration on and gives the number stored, so
        // 4 stored show three blocks and "4".
        if (c.stored > 3) expected.push_back({"...", "Total", QString::number(c.stored), "Datas"});
        EXPECT_EQ(rows(), expected);
        for (int r = 0; r < grid.rows(); ++r) {
            EXPECT_TRUE(r == 0 ? centred(r, 0) : left(r, 0)) << r;
            EXPECT_TRUE(r == 0 ? centred(r, 1) : left(r, 1)) << r;
            EXPECT_TRUE(centred(r, 2) && centred(r, 3)) << r;
            // Before and After are often equal, as in the "-----" pairs, and must still stay two
            // separate cells.
            EXPECT_EQ(span(r, 2), 1) << r;
        }
    }
}

// Each case puts the newest calibration alone under a new head, with changes to either row, and
// compares all five gas rows. That way a change to one gas that leaks into another row is caught
// too.
TEST_F(CalHistorySheetTest, CellsOfACalibrationByCase) {
    const qint64 newest = newestDetail("cHistory", log_);
    struct Case {
        const char* name;
        std::vector<Change> changes;
        std::vector<QStringList> rows;  // rows 1 to 5
    };
    // A reading takes its unit from the calibration and its decimals from the head, unless the
    // calibration names another gas. Then its own name and decimals are used, while the caption
    // stays the head's: "CO2 20.00 vol%" beside "O2(25.0vol%)". Readings are rounded to the
    // decimals shown, so 9.75 with one decimal reads "9.8". Decimals set in the head change the
    // caption as well, to "O2(25.00vol%)".
    const Case cases[] = {
        {"no data and marker readings drop the unit",
         {{"cHistory", "Gas1Before", -101.0}, {"cHistory", "Gas2After", -121.0}},
         {{"2024/04/05 9:00:00", "CH4(100%LEL)", "-----", "50 %LEL"},
          {"", "O2(25.0vol%)", "20.0 vol%", "*****"},
          {"", "H2S(30.0ppm)", "-----", "-----"},
          {"", "CO(500ppm)", "-----", "-----"},
          {"", "----(---)", "-----", "-----"}}},
        {"gas 1 not fitted, gas 5 named; gases 3 and 4 show their calibrations",
         {{"Log_Head", "Gas1Name", ""},
          {"cHistory", "Gas1Name", ""},
          {"Log_Head", "Gas5Name", "HCN"},
          {"Log_Head", "Gas5Unit", "ppm"},
          {"Log_Head", "Gas5Full", 10.0},
          {"Log_Head", "Gas5Point", 1},
          {"cHistory", "Gas5Before", 0.5},
          {"cHistory", "Gas5After", 9.75},
          {"cHistory", "Gas5Unit", "ppm"},
          {"cHistory", "Gas3Before", 5.0},
          {"cHistory", "Gas3After", 25.0},
          {"cHistory", "Gas4Before", 0.0},
          {"cHistory", "Gas4After", 250.0}},
         {{"2024/04/05 9:00:00", "----(---)", "-----", "-----"},
          {"", "O2(25.0vol%)", "20.0 vol%", "20.9 vol%"},
          {"", "H2S(30.0ppm)", "5.0 ppm", "25.0 ppm"},
          {"", "CO(500ppm)", "0 ppm", "250 ppm"},
          {"", "HCN(10.0ppm)", "0.5 ppm", "9.8 ppm"}}},
        {"a calibration stored for another gas than the head's names its own",
         {{"cHistory", "Gas2Name", "CO2"}, {"cHistory", "Gas2Point", 2}},
         {{"2024/04/05 9:00:00", "CH4(100%LEL)", "0 %LEL", "50 %LEL"},
          {"", "O2(25.0vol%)", "CO2 20.00 vol%", "CO2 20.90 vol%"},
          {"", "H2S(30.0ppm)", "-----", "-----"},
          {"", "CO(500ppm)", "-----", "-----"},
          {"", "----(---)", "-----", "-----"}}},
        {"an older calibration of a sensor the head no longer lists, under its own name",
         {{"cHistory", "Gas5Name", "HCN"},
          {"cHistory", "Gas5Point", 1},
          {"cHistory", "Gas5Unit", "ppm"},
          {"cHistory", "Gas5Before", 0.5},
          {"cHistory", "Gas5After", 9.7}},
         {{"2024/04/05 9:00:00", "CH4(100%LEL)", "0 %LEL", "50 %LEL"},
          {"", "O2(25.0vol%)", "20.0 vol%", "20.9 vol%"},
          {"", "H2S(30.0ppm)", "-----", "-----"},
          {"", "CO(500ppm)", "-----", "-----"},
          {"", "----(---)", "HCN 0.5 ppm", "HCN 9.7 ppm"}}},
        {"a one-decimal sensor in the place of a whole one keeps its decimals",
         {{"cHistory", "Gas1Name", "SO2"},
          {"cHistory", "Gas1Point", 1},
          {"cHistory", "Gas1Unit", "ppm"},
          {"cHistory", "Gas1Before", 12.5},
          {"cHistory", "Gas1After", 25.0}},
         {{"2024/04/05 9:00:00", "CH4(100%LEL)", "SO2 12.5 ppm", "SO2 25.0 ppm"},
          {"", "O2(25.0vol%)", "20.0 vol%", "20.9 vol%"},
          {"", "H2S(30.0ppm)", "-----", "-----"},
          {"", "CO(500ppm)", "-----", "-----"},
          {"", "----(---)", "-----", "-----"}}},
        {"decimals from the head, units from the calibration",
         {{"Log_Head", "Gas2Point", 2}, {"cHistory", "Gas2Unit", "%"}},
         {{"2024/04/05 9:00:00", "CH4(100%LEL)", "0 %LEL", "50 %LEL"},
          {"", "O2(25.00vol%)", "20.00 %", "20.90 %"},
          {"", "H2S(30.0ppm)", "-----", "-----"},
          {"", "CO(500ppm)", "-----", "-----"},
          {"", "----(---)", "-----", "-----"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One head number per case, counted from 800 by the position of c in the array, which is
        // why c has to be a reference.
        const qint64 head = 800 + (&c - cases);
        cloneLog(log_, "cHistory", newest, head, c.changes);
        show(head, "H");
        // Heading, five gases and the closing empty row: the clone holds exactly one calibration
        // and therefore no total.
        ASSERT_EQ(grid.rows(), 7);
        EXPECT_EQ((std::vector<QStringList>{row(1), row(2), row(3), row(4), row(5)}), c.rows);
    }
}

}  // namespace
