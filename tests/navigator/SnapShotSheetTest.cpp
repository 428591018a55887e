// The sheet of a snapshot: identity rows, then per gas column the caption and the concentration
// with its unit; gas 5 stands in for gas 1 when gas 1 has no reading.
#include "records/LogType.h"
#include "tests/navigator/PropertySheetFixture.h"

namespace {

using namespace testimage;

// Each test starts from one imported snapshot page. log_ is the SeqNo of its head row and snap_
// that of the SnapShot row, found through RelNo, which holds the head's number. The tests change
// or delete these rows directly and call show again to see the effect.
class SnapShotSheetTest : public PropertySheetFixture {
protected:
    void SetUp() override {
        PropertySheetFixture::SetUp();
        MemoryImageBuilder b;
        b.placeSnapshotPage(0, everykind::snapshotPage(0));
        import(b);
        log_ = seqNoOf(records::kTypeSnapShot);
        snap_ = query(QStringLiteral("SELECT SeqNo FROM SnapShot WHERE RelNo = ?"), {log_}).toInt(0, "SeqNo");
    }
    void setSnap(const char* column, const platform::SqlParam& value) const {
        setColumn("SnapShot", snap_, column, value);
    }

    qint64 log_ = 0, snap_ = 0;
};

TEST_F(SnapShotSheetTest, AnImportedSnapshot) {
    show(log_, "c");
    const QString name = headRow(log_).toText(0, "Names");
    const std::vector<QStringList> expected = {
        {"Property", "Value", "Value", "Value", "Value"},
        across("Name", name),
        across("Sampling Date/Time", "2024/05/01 10:00:00"),
        across("Serial No.", "SN-E2E"),
        across("Station ID", "STATION"),
        across("User ID", "USER"),
        QStringList(5, "-----"),
        QStringList(5, "-----"),
        {"Gas(FullScale)", "CH4(100%LEL)", "O2(25.0vol%)", "H2S(30.0ppm)", "CO(500ppm)"},
        {"Concentration", "50 %LEL", "20.9 vol%", "0.3 ppm", "5 ppm"},
    };
    EXPECT_EQ(rows(), expected);
    // The expected Name row is built from the stored name itself, so an empty name would match on
    // both sides; this check rules that out.
    ASSERT_FALSE(name.isEmpty());
    // Columns 3 and 4 are hidden but still filled: the comparison above includes their H2S and CO
    // texts.
    EXPECT_EQ(hiddenCols(), (std::vector<int>{3, 4}));
    for (int c = 0; c < 5; ++c) {
        // In the caption row only the gas columns are grey; column 0 has no colour of its own.
        EXPECT_EQ(grid.cellBackColor(8, c), c ? std::optional<QColor>(QColor(224, 224, 224)) : std::nullopt);
        for (int r = 1; r < 10; ++r) EXPECT_EQ(centred(r, c), r >= 8 && c >= 1) << r << "," << c;
        EXPECT_TRUE(centred(0, c));
    }
    EXPECT_EQ(span(6, 0), 5);  // the dash rows read as one
    // An identity value reaches over the four gas columns, while each concentration keeps a cell
    // to itself.
    EXPECT_EQ(span(1, 1), 4);
    EXPECT_EQ(span(9, 1), 1);
}

TEST_F(SnapShotSheetTest, ConcentrationsByCase) {
    struct Case {
        const char* name;
        std::vector<Change> changes;
        QStringList captions, values;  // columns 1 to 4
    };
    const std::vector<Change> gas5 = {{"SnapShot", "Gas1val", -101.0}, {"SnapShot", "Gas5Name", "HCN"},
                                      {"SnapShot", "Gas5Unit", "ppm"}, {"SnapShot", "Gas5Full", 10.0},
                                      {"SnapShot", "Gas5Point", 1},    {"SnapShot", "Gas5val", 2.5}};
    // The first two cases differ only in Gas5Enable. Without it gas 5 still gives column 1 its
    // caption, but the value is dashes.
    std::vector<Change> gas5On = gas5;
    gas5On.push_back({"Log_Head", "Gas5Enable", 1});
    // The readings show the limits: 150 against a full scale of 100 is OVER, and so is -3.0 for
    // gas 2, while -102 for gas 4 reads NORMAL.
    const Case cases[] = {
        {"gas 1 without data: gas 5 in column 1",
         gas5On,
         {"HCN(10.0ppm)", "O2(25.0vol%)", "H2S(30.0ppm)", "CO(500ppm)"},
         {"2.5 ppm", "20.9 vol%", "0.3 ppm", "5 ppm"}},
        {"gas 5 standing in but switched off", gas5, {"HCN(10.0ppm)"}, {"-----"}},
        {"a gas switched off keeps its caption",
         {{"Log_Head", "Gas2Enable", 0}},
         {"CH4(100%LEL)", "O2(25.0vol%)"},
         {"50 %LEL", "-----"}},
        {"the unit as stored",
         {{"SnapShot", "Gas3val", 12.5}, {"SnapShot", "Gas3Unit", "ppm "}},
         {},
         {"50 %LEL", "20.9 vol%", "12.5 ppm "}},
        {"a state code and over-range readings go without unit",
         {{"SnapShot", "Gas4val", -102.0}, {"SnapShot", "Gas1val", 150.0}, {"SnapShot", "Gas2val", -3.0}},
         {},
         {"OVER", "OVER", "0.3 ppm", "NORMAL"}},
        {"no full scale", {{"SnapShot", "Gas1Full", -101.0}}, {}, {"-----"}},
        {"a gas without a name",
         {{"SnapShot", "Gas3Name", ""}},
         {"CH4(100%LEL)", "O2(25.0vol%)", "----(---)"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a head number of its own, 500 for the first and 502 for the third, so the
        // changes of one case do not reach the next.
        const qint64 head = 500 + (&c - cases);
        cloneLog(log_, "SnapShot", snap_, head, c.changes);
        show(head, "c");
        // mid skips the label in column 0 and takes as many columns as the case lists. A shorter
        // list leaves the later columns unchecked, and an empty one checks nothing in this row.
        EXPECT_EQ(row(8).mid(1, c.captions.size()), c.captions);
        EXPECT_EQ(row(9).mid(1, c.values.size()), c.values);
    }
}

TEST_F(SnapShotSheetTest, MissingRowsLeaveTheirPartsEmpty) {
    setHead(log_, "StationID", "");
    show(log_, "c");
    EXPECT_EQ(grid.textMatrix(4, 1), dashes(16));

    // A head without its snapshot row: the identity stays, the gas rows are empty.
    execute(QStringLiteral("DELETE FROM SnapShot WHERE SeqNo = ?"), {snap_});
    show(log_, "c");
    EXPECT_EQ(grid.rows(), 10);
    EXPECT_EQ(grid.textMatrix(3, 1), "SN-E2E");
    // Five empty strings: the labels in column 0 go too, though the grid keeps its ten rows.
    EXPECT_EQ(row(8), QStringList(5));
    EXPECT_EQ(row(9), QStringList(5));

    // A snapshot row without its head: no identity, and every gas off.
    execute(QStringLiteral(
        "INSERT INTO SnapShot (RelNo, Dates, Gas1Name, Gas1Unit, Gas1Full, Gas1Point, Gas1val) "
        "VALUES (0, '2024-05-01 10:00:00', 'CH4', '%LEL', 100, 0, 50)"));
    show(log_ + 50, "c");
    // Rows 6 and 7 are the dash rows of a complete sheet; here they are blank as well.
    for (int r = 1; r <= 7; ++r) EXPECT_EQ(row(r).join(""), "") << r;
    EXPECT_EQ(grid.textMatrix(8, 1), "CH4(100%LEL)");
    EXPECT_EQ(grid.textMatrix(9, 1), "-----");
}

}  // namespace
