// The preview of a bump-test log: the two newest tests in blocks of five gas rows, and the total
// when more are stored.
#include "records/LogType.h"
#include "tests/navigator/PropertySheetFixture.h"

namespace {

using namespace testimage;

const QStringList kHeads{"DateTime", "Gas", "Test Result", "Concentration", "Judge"};

// Every test starts from the one bump log that SetUp imports, whose number stays in log_. From
// there a test either cuts the stored tests down or clones the log with changed fields, calls
// show, and compares the cells of the grid it fills.
class BumpTestSheetTest : public PropertySheetFixture {
protected:
    void SetUp() override {
        PropertySheetFixture::SetUp();
        MemoryImageBuilder b;
        for (int p = 0; p < 5; ++p)
            b.placeHistoryPage(p, everykind::historyPage(p, true));  // April 1st to 5th
        import(b);
        log_ = seqNoOf(records::kTypeBump);
        // The five pages must have become five tests of this one log, as the dates and row counts
        // expected below are built on that. A fatal failure here keeps the test body from running.
        ASSERT_EQ(tests(), 5);
    }
    int tests() const { return detailCount("Bump", log_); }
    void keepNewest(int n) const { keepNewestDetails("Bump", log_, n); }
    qint64 newestTest() const { return newestDetail("Bump", log_); }

    qint64 log_ = 0;
};

// The image's tests: gas 1 from 0 to 50 passed, gas 2 from 20.9 to 18.0 failed; gases 3 and 4
// have no entry; gas 5 is not fitted.
std::vector<QStringList> block(const QString& date) {
    // One test fills six grid rows: the date stands only in the first, and an empty row closes the
    // block. The judgement tells a fitted gas without an entry ("-----") from a place with no gas
    // (empty).
    return {{date, "CH4(100%LEL)", "0 %LEL", "50 %LEL", "PASS"},
            {"", "O2(25.0vol%)", "20.9 vol%", "18.0 vol%", "FAIL"},
            {"", "H2S(30.0ppm)", "-----", "-----", "-----"},
            {"", "CO(500ppm)", "-----", "-----", "-----"},
            {"", "----(---)", "-----", "-----", ""},
            QStringList(5)};
}

TEST_F(BumpTestSheetTest, TheNewestTwoTestsAndTheTotal) {
    struct Case {
        int stored;
        int rows;
    };
    // The rows are the heading, six per shown test, and one for the total when more than two are
    // stored: 5 stored give 1 + 6 + 6 + 1 = 14, 2 give 13. With none stored, one empty row remains
    // below the heading, so 2. The cases share one log and each starts from what the last one
    // left, so the counts must fall.
    for (const Case& c : {Case{5, 14}, Case{3, 14}, Case{2, 13}, Case{1, 7}, Case{0, 2}}) {
        SCOPED_TRACE(c.stored);
        keepNewest(c.stored);
        show(log_, "b");
        ASSERT_EQ(grid.rows(), c.rows);
        std::vector<QStringList> expected{kHeads};
        if (c.stored == 0) expected.push_back(QStringList(5));
        if (c.stored >= 1)
            for (const QStringList& r : block("2024/04/05 9:00:00")) expected.push_back(r);
        if (c.stored >= 2)
            for (const QStringList& r : block("2024/04/04 9:00:00")) expected.push_back(r);
        // The total counts all stored tests, not the two that show, and is absent when exactly two
        // are stored.
        if (c.stored > 2) expected.push_back({"...", "Total", QString::number(c.stored), "Datas", ""});
        EXPECT_EQ(rows(), expected);
        for (int r = 0; r < grid.rows(); ++r) {
            EXPECT_TRUE(r == 0 ? centred(r, 0) : left(r, 0)) << r;
            EXPECT_TRUE(r == 0 ? centred(r, 1) : left(r, 1)) << r;
            for (int col = 2; col < 5; ++col) EXPECT_TRUE(centred(r, col)) << r << "," << col;
            // The rows of gases 3 and 4 hold "-----" side by side, which is where a merge of equal
            // neighbours would show.
            EXPECT_EQ(span(r, 2), 1) << r;  // equal texts never merge
        }
        EXPECT_EQ(hiddenCols(), std::vector<int>{});
    }
}

// Each case clones the log with its newest test alone, applies its changes to the head or the test
// row, and checks a single grid row. As the block starts right below the heading, that row's
// number is also the gas number.
TEST_F(BumpTestSheetTest, CellsOfATestByCase) {
    struct Case {
        const char* name;
        std::vector<Change> changes;
        int row;
        QStringList texts;
    };
    // Units come from the test. Decimals come from the head while the test names the same gas;
    // otherwise the cell carries the test's own gas name and decimals, as in "SO2 12.5 ppm" beside
    // CH4, which shows none. Judgement 2 reads PASS, 1 reads FAIL, and 0 reads "-----".
    const Case cases[] = {
        {"no reading before: no unit, the judgement the record holds",
         {{"Bump", "Gas1Before", -101.0}, {"Bump", "Gas1Judge", 2}},
         1,
         {"2024/04/05 9:00:00", "CH4(100%LEL)", "-----", "50 %LEL", "PASS"}},
        {"marker words go without unit, as on the Data View and paper",
         {{"Bump", "Gas1Before", -118.0}, {"Bump", "Gas1After", -121.0}},
         1,
         {"2024/04/05 9:00:00", "CH4(100%LEL)", "-----", "*****", "PASS"}},
        {"a failed H2S test",
         {{"Bump", "Gas3Before", 12.5}, {"Bump", "Gas3After", 25.0}, {"Bump", "Gas3Judge", 1}},
         3,
         {"", "H2S(30.0ppm)", "12.5 ppm", "25.0 ppm", "FAIL"}},
        {"a judgement other than 1 or 2",
         {{"Bump", "Gas2Judge", 0}},
         2,
         {"", "O2(25.0vol%)", "20.9 vol%", "18.0 vol%", "-----"}},
        {"gas 1 not fitted still carries the date",
         {{"Log_Head", "Gas1Name", " "}, {"Bump", "Gas1Name", " "}},
         1,
         {"2024/04/05 9:00:00", "----(---)", "-----", "-----", ""}},
        {"gas 5 named in the head gets a full row",
         {{"Log_Head", "Gas5Name", "HCN"},
          {"Log_Head", "Gas5Unit", "ppm"},
          {"Log_Head", "Gas5Full", 10.0},
          {"Log_Head", "Gas5Point", 1},
          {"Bump", "Gas5Before", 4.0},
          {"Bump", "Gas5After", 3.5},
          {"Bump", "Gas5Unit", "ppm"},
          {"Bump", "Gas5Judge", 2}},
         5,
         {"", "HCN(10.0ppm)", "4.0 ppm", "3.5 ppm", "PASS"}},
        {"an older test of a sensor the head no longer lists, under its own name",
         {{"Bump", "Gas5Name", "HCN"},
          {"Bump", "Gas5Point", 1},
          {"Bump", "Gas5Unit", "ppm"},
          {"Bump", "Gas5Before", 4.0},
          {"Bump", "Gas5After", 3.5},
          {"Bump", "Gas5Judge", 1}},
         5,
         {"", "----(---)", "HCN 4.0 ppm", "HCN 3.5 ppm", "FAIL"}},
        {"a one-decimal sensor in the place of a whole one keeps its decimals",
         {{"Bump", "Gas1Name", "SO2"},
          {"Bump", "Gas1Point", 1},
          {"Bump", "Gas1Unit", "ppm"},
          {"Bump", "Gas1Before", 12.5},
          {"Bump", "Gas1After", 25.0}},
         1,
         {"2024/04/05 9:00:00", "CH4(100%LEL)", "SO2 12.5 ppm", "SO2 25.0 ppm", "PASS"}},
        {"decimals from the head, unit from the test",
         {{"Log_Head", "Gas1Point", 1},
          {"Log_Head", "Gas1Full", 100.0},
          {"Bump", "Gas1After", 25.0},
          {"Bump", "Gas1Unit", "LEL"}},
         1,
         {"2024/04/05 9:00:00", "CH4(100.0%LEL)", "0.0 LEL", "25.0 LEL", "PASS"}},
    };
    const qint64 test = newestTest();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The index of the case gives each clone its own head number, 700, 701 and so on, so the
        // clones can stay in the database together. The subtraction needs c to be a reference into
        // the array; a copy would break it.
        const qint64 head = 700 + (&c - cases);
        cloneLog(log_, "Bump", test, head, c.changes);
        show(head, "b");
        ASSERT_EQ(grid.rows(), 7);
        EXPECT_EQ(row(c.row), c.texts);
    }
}

}  // namespace
