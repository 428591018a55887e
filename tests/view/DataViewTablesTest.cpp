// The Data View page opened on every log kind of a database filled by the real import of an image:
// the frame caption, the options and buttons by kind, the summary table and the data table with
// their texts, colours, alignments and hidden columns.
#include <QAccessible>

#include "records/LogType.h"
#include "tests/view/ShownViewFixture.h"
#include "tests/view/ViewImage.h"
#include "view/IntervalRows.h"

namespace {

using platform::vbRgb;

constexpr long kRed = vbRgb(255, 0, 0), kGrey = vbRgb(128, 128, 128), kLight = vbRgb(240, 240, 240);

// Adds nothing to the fixture and only names the suite. Each test gets a fixture object of its
// own, so what one test sets in a member such as debug or kind does not reach the next.
class DataViewTablesTest : public ShownViewFixture {};

TEST_F(DataViewTablesTest, ViewDataWithoutASelectedLogSaysSoAndOpensNothing) {
    kind = records::kTypeNone;
    control->cmdDetail_Click();
    // Comparing the whole list also checks the count: a second prompt would fail the test as a
    // wrong text would.
    EXPECT_EQ(dialogs.prompts, QStringList{modMain::LoadResText(5301)});
    EXPECT_EQ(dialogs.titles, QStringList{modMain::LoadResText(5302)});
    // Allows an empty grid or a lone head row; a second row would mean that some log had been
    // loaded.
    EXPECT_LE(browse().rows(), 1);
}

TEST_F(DataViewTablesTest, AnIntervalTrendShowsItsSamplesAndEventsUntilTheFatalFailure) {
    open(records::kTypeInterval);
    EXPECT_EQ(page->title(), "Data View(Interval Trend)");
    // optBrowse[0] chooses the table and optBrowse[1] the graph; the tests below use the same two
    // indexes.
    EXPECT_TRUE(page->optBrowse[0]->isChecked());
    EXPECT_TRUE(page->optBrowse[1]->isEnabled()) << "seven valid samples offer the graph";
    EXPECT_TRUE(page->chkEvent->isEnabled());
    EXPECT_TRUE(page->chkOutline->isEnabled());

    // Summary: the table stopped at the Fail(Sen.) of 10:01:00; two unit-change rows are hidden.
    EXPECT_EQ(rowTexts(summary(), 2, 0, 1),
              QStringList({"Sampling Date/Time", "2024/06/23 10:00:00 to 2024/06/23 10:01:00"}));
    // The count is not the number of grid rows, though both are 9 here: the empty trend further
    // down has one grid row and a count of 0.
    EXPECT_EQ(rowTexts(summary(), 6, 0, 1), QStringList({"Data Count", "9"}));
    // rowTexts without column bounds reads the whole row, hidden columns included, so H2S and CO
    // appear here although columns 3 and 4 are hidden. With bounds, both ends are included: 1, 2
    // gives two texts.
    EXPECT_EQ(rowTexts(summary(), 8),
              QStringList({"Gas(FullScale)", "CH4(100%LEL)", "O2(25.0vol%)", "H2S(30.0ppm)", "CO(500ppm)"}));
    // Slot 0's average, but the fifth gas's maximum (above 0) with its own unit and time.
    EXPECT_EQ(rowTexts(summary(), 9, 1, 2), QStringList({"12 %LEL", "20.5 vol%"}));
    EXPECT_EQ(rowTexts(summary(), 10, 1, 2), QStringList({"2.5 vol%", "20.9 vol%"}));
    // The times of the maxima one row above. CH4's 2.5 vol% first shows at 10:00:40. O2 reads 20.9
    // from 10:00:10 to 10:00:50, and the earliest of the equal readings is the one expected.
    EXPECT_EQ(rowTexts(summary(), 11, 1, 2), QStringList({"06/23 10:00:40", "06/23 10:00:10"}));
    EXPECT_EQ(rowTexts(summary(), 12, 1, 4), QStringList({"*****", "18.0 vol%", "*****", "*****"}));
    EXPECT_EQ(rowTexts(summary(), 14, 1, 2), QStringList({"10 %LEL", "19.5 vol%"}));
    EXPECT_EQ(colorAt(summary(), 8, 1), vbRgb(224, 224, 224));
    EXPECT_TRUE(summary().colHidden(3) && summary().colHidden(4));
    // Hidden on the screen too, though hidden inside the fill's batch.
    EXPECT_TRUE(summary().isColumnHidden(3) && summary().isColumnHidden(4));

    // Indexed by grid row, so entry 0 is the head row and the number in column 0 equals the index.
    // The four texts are columns 0 to 3.
    const QStringList rows[] = {
        {"No", "Date/Time", "CH4(100%LEL)", "O2(25.0vol%)"},
        {"1", "2024/06/23 10:00:10", "12 %LEL", "20.9 vol%"},
        {"2", "2024/06/23 10:00:20", "12 %LEL", "20.9 vol%"},
        {"3", "2024/06/23 10:00:30", "12 %LEL", "20.9 vol%"},  // the sample before the event of its second
        {"4", "2024/06/23 10:00:30", "-----", "ALARM"},
        {"5", "2024/06/23 10:00:40", "2.5 vol%", "20.9 vol%"},  // after the switch to vol%: the fifth gas
        {"6", "2024/06/23 10:00:50", "2.5 vol%", "20.9 vol%"},
        {"7", "2024/06/23 10:01:00", "12 %LEL", "18.0 vol%"},  // back in %LEL, its row hidden
        {"8", "2024/06/23 10:01:00", "Fail(Sen.)", "-----"},   // the last row: the sample after it is cut
    };
    // Eight data rows and the head row. It has to be an ASSERT: the loop below reads nine rows
    // whatever the grid holds.
    ASSERT_EQ(browse().rows(), 9);
    for (int r = 0; r < 9; ++r) EXPECT_EQ(rowTexts(browse(), r, 0, 3), rows[r]) << "row " << r;
    EXPECT_TRUE(browse().colHidden(4) && browse().colHidden(5));
    EXPECT_TRUE(browse().isColumnHidden(4) && browse().isColumnHidden(5));
    EXPECT_EQ(colorAt(browse(), 4, 3), kRed);
    EXPECT_EQ(colorAt(browse(), 8, 2), kGrey);
    // The colour belongs to the cell of the gas that raised the event, not to the row: the dashes
    // beside the red ALARM stay at 0.
    EXPECT_EQ(colorAt(browse(), 4, 2), 0);
    // Alignment differs by cell: the coloured event cell and the date are left-aligned, while a
    // plain reading and the head row are centred.
    EXPECT_EQ(alignAt(browse(), 4, 3), "L") << "a coloured cell of a small table";
    EXPECT_EQ(alignAt(browse(), 5, 2), "C");
    EXPECT_EQ(alignAt(browse(), 5, 1), "L");
    EXPECT_EQ(alignAt(browse(), 0, 1), "C");
}

// The switch is set before the log is opened because the rows are built while it loads. The two
// extra rows explain the readings around them: "vol" at 10:00:35 comes before the first 2.5 vol%
// at 10:00:40, and "LEL" at 10:00:55 before the return to 12 %LEL at 10:01:00.
TEST_F(DataViewTablesTest, WithTheDebugSwitchTheUnitChangesShowAsRowsOfTheirOwn) {
    debug = true;
    open(records::kTypeInterval);
    ASSERT_EQ(browse().rows(), 11);  // ten rows up to the failure, which cuts the last sample
    EXPECT_EQ(rowTexts(browse(), 5, 0, 3), QStringList({"5", "2024/06/23 10:00:35", "vol", "-----"}));
    EXPECT_EQ(rowTexts(browse(), 8, 0, 3), QStringList({"8", "2024/06/23 10:00:55", "LEL", "-----"}));
    EXPECT_EQ(colorAt(browse(), 5, 2), 0);
    EXPECT_EQ(rowTexts(summary(), 6, 0, 1), QStringList({"Data Count", "11"}));
}

TEST_F(DataViewTablesTest, ScreenReadersReadTheCellsThroughTheAccessibilityLayer) {
    open(records::kTypeInterval);
    QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(&browse());
    // Stops the test on a null interface before the calls below go through it.
    ASSERT_TRUE(grid && grid->tableInterface());
    // The accessible table counts the head row as row 0, as textMatrix does, so 4, 3 is the same
    // ALARM cell that the interval trend's test reads.
    QAccessibleInterface* cell = grid->tableInterface()->cellAt(4, 3);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->text(QAccessible::Name), "ALARM");
    EXPECT_EQ(grid->tableInterface()->cellAt(1, 2)->text(QAccessible::Name), "12 %LEL");
}

// The samples left out still came before the sensor failure: it ends the sampling as it does with the
// samples shown.
TEST_F(DataViewTablesTest, EventOnlyListsTheEventRowsUpToTheFatalFailureAfterASample) {
    open(records::kTypeInterval);
    // Ticking the box refills the table at once, with no new View Data click. The nine rows become
    // three: the head, the alarm and the failure.
    page->chkEvent->setChecked(true);
    EXPECT_FALSE(page->chkOutline->isEnabled());
    ASSERT_EQ(browse().rows(), 3);
    // The event rows are numbered afresh: 1 and 2 here were 4 and 8 with the samples shown.
    EXPECT_EQ(rowTexts(browse(), 1, 0, 3), QStringList({"1", "2024/06/23 10:00:30", "-----", "ALARM"}));
    EXPECT_EQ(rowTexts(browse(), 2, 0, 3), QStringList({"2", "2024/06/23 10:01:00", "Fail(Sen.)", "-----"}));
    // The period still starts at 10:00:00, earlier than the first row left in the table, so it
    // does not come from the rows shown.
    EXPECT_EQ(rowTexts(summary(), 2, 1, 1), QStringList({"2024/06/23 10:00:00 to 2024/06/23 10:01:00"}));

    // Another interval trend: Condensed is offered again while Event Only stays ticked.
    open(records::kTypeInterval, 1);
    EXPECT_TRUE(page->chkEvent->isChecked());
    EXPECT_TRUE(page->chkOutline->isEnabled());
}

TEST_F(DataViewTablesTest, CondensedReloadsTheTrendAndEveryViewDataStartsFromTheSetting) {
    open(records::kTypeInterval);
    EXPECT_FALSE(page->chkOutline->isChecked());
    page->chkOutline->setChecked(true);
    // The box writes a global that outlives the page, so the later checks look at both the global
    // and the box.
    EXPECT_TRUE(records::CondensedView);
    // The middle of the equal run :10 :20 :30 is left out.
    EXPECT_LT(browse().rows(), 9);
    // Starts at 1 to skip the head row. The rows at 10:00:10, 10:00:20 and 10:00:30 all read 12
    // %LEL and 20.9 vol%, so the one between them carries nothing new.
    for (int r = 1; r < browse().rows(); ++r) EXPECT_NE(browse().textMatrix(r, 1), "2024/06/23 10:00:20");
    // Clicking View Data directly shows the same log again, since kind and seqNo are unchanged. It
    // takes the condensed state from the setting and not from the box, which brings back all nine
    // rows.
    control->cmdDetail_Click();
    EXPECT_FALSE(records::CondensedView);
    EXPECT_FALSE(page->chkOutline->isChecked());
    EXPECT_EQ(browse().rows(), 9);
}

TEST_F(DataViewTablesTest, ExportRawDataWritesTheRawFileOfTrendLogsOnly) {
    control->chkRawData_Click(true);
    open(records::kTypeAlarmEvents);
    // The log kind that writes no file has to come first: once the interval trend has written this
    // path, its absence could no longer be checked.
    EXPECT_FALSE(QFile::exists(root + "/iv23100000_SN-VIEW.csv"));
    open(records::kTypeInterval);
    EXPECT_TRUE(QFile::exists(root + "/iv23100000_SN-VIEW.csv"));
    control->chkRawData_Click(false);
}

TEST_F(DataViewTablesTest, ATrendWithoutEnoughSamplesOpensOnItsTableWithoutAGraph) {
    open(records::kTypeInterval);
    // The graph is chosen first so that the next open has something to undo; otherwise finding the
    // table selected would prove nothing.
    page->optBrowse[1]->setChecked(true);
    EXPECT_TRUE(page->vokGraph->isVisibleTo(page.get()));
    open(records::kTypeInterval, 1);  // four steady samples
    EXPECT_TRUE(page->optBrowse[0]->isChecked());
    EXPECT_FALSE(page->optBrowse[1]->isEnabled());
    // The head row and four samples. Four are too few for the graph, while the seven of the first
    // trend are enough.
    EXPECT_EQ(browse().rows(), 5);
    // No end time: the sampling period ends after " to ".
    EXPECT_EQ(summary().textMatrix(2, 1), "2024/06/25 8:00:00 to ");
}

TEST_F(DataViewTablesTest, AnEmptyIntervalTrendShowsTheHeadRowAlone) {
    open(records::kTypeInterval, 2);
    EXPECT_EQ(browse().rows(), 1);
    // The gas titles do not depend on samples: the head row is filled even when no data row
    // follows.
    EXPECT_EQ(browse().textMatrix(0, 2), "CH4(100%LEL)");
    EXPECT_EQ(rowTexts(summary(), 6, 0, 1), QStringList({"Data Count", "0"}));
    EXPECT_FALSE(page->optBrowse[1]->isEnabled());
}

TEST_F(DataViewTablesTest, ABarHoleShowsOnlyItsSummaryAndTheNextLogOpensOnItsTable) {
    open(records::kTypeBarHole);
    EXPECT_EQ(page->title(), "Data View(BarHole)");
    // A bar hole has neither table nor graph, so both options are cleared as well as disabled. The
    // next open has to tick the table again by itself.
    EXPECT_FALSE(page->optBrowse[0]->isChecked() || page->optBrowse[1]->isChecked());
    EXPECT_FALSE(page->optBrowse[0]->isEnabled() || page->optBrowse[1]->isEnabled());
    EXPECT_FALSE(page->cmdBrowse[3]->isEnabled());
    EXPECT_TRUE(summary().isVisibleTo(page.get()));
    EXPECT_EQ(rowTexts(summary(), 6, 0, 1), QStringList({"-----", "-----"}));
    EXPECT_EQ(rowTexts(summary(), 7, 0, 1), QStringList({"Interval Time (sec)", "10"}));
    // The number of rows is left open; what matters is that no text of an earlier log remains in
    // any of them.
    for (int r = 0; r < browse().rows(); ++r) EXPECT_EQ(rowTexts(browse(), r).join(""), "");

    open(records::kTypeAlarmEvents);
    EXPECT_TRUE(page->optBrowse[0]->isChecked());
    // The summary that the bar hole opened stays open for the next log. A calibration history
    // opened first leaves it closed, as SummaryAndReturnButtons checks.
    EXPECT_TRUE(summary().isVisibleTo(page.get()));
    EXPECT_EQ(browse().rows(), 4);
}

TEST_F(DataViewTablesTest, AnAlarmTrendMarksItsAlarmMomentAndScrollsItToTheMiddle) {
    open(records::kTypeAlarmTrend);
    EXPECT_EQ(page->title(), "Data View(Alarm Trend)");
    EXPECT_FALSE(page->chkEvent->isEnabled() || page->chkOutline->isEnabled());
    EXPECT_TRUE(page->optBrowse[1]->isEnabled());
    // 720 samples and the head row. The alarm moment is row 361, with 360 samples before it and
    // 359 after it.
    ASSERT_EQ(browse().rows(), 721);
    EXPECT_EQ(rowTexts(summary(), 2, 0, 1), QStringList({"Alarm Date/Time", "2024/06/23 10:00:40"}));
    EXPECT_EQ(rowTexts(summary(), 9, 0, 2), QStringList({"Warning", "10 %LEL", "19.5 vol%"}));
    EXPECT_EQ(rowTexts(browse(), 361, 0, 3),
              QStringList({"361", "2024/06/23 10:00:40", "10 %LEL", "20.9 vol%"}));
    // The mark covers columns 1 to 5 of the moment's row and leaves the number in column 0 alone.
    // The row above is checked too, so a mark that is one row off fails.
    EXPECT_EQ(colorAt(browse(), 361, 0), 0);
    for (int c = 1; c < 6; ++c) EXPECT_EQ(colorAt(browse(), 361, c), kRed);
    EXPECT_EQ(colorAt(browse(), 360, 1), 0);
    // CH4 at its full scale: the fifth gas in vol% while it reads above 0, else CH4's own "100".
    EXPECT_EQ(browse().textMatrix(401, 2), "2.0 vol%");
    EXPECT_EQ(browse().textMatrix(402, 2), "100 %LEL");
    const QRect moment = browse().visualRect(browse().model()->index(361, 1));
    EXPECT_TRUE(browse().viewport()->rect().contains(moment.center()));
    // The top visible row is 1 in a table that has not scrolled, as the next test expects. A value
    // above 300, with row 361 inside the viewport, shows that the table moved to the moment.
    EXPECT_GT(browse().rowAt(0), 300);
}

TEST_F(DataViewTablesTest, AnAlarmTrendSampledAsAnIntervalTrendOpensAtItsFirstRow) {
    // Has to run before the log is opened. The log keeps its kind, Types 2, and only Sampling
    // changes, so the caption and the missing scroll below follow from Sampling.
    platform::Database::open(modMain::DatabasePath)
        .execute(QStringLiteral("UPDATE Log_Head SET Sampling = 2 WHERE Types = 2"));
    open(records::kTypeAlarmTrend);
    EXPECT_EQ(page->title(), "Data View(Interval Trend)");
    ASSERT_EQ(browse().rows(), 721);
    EXPECT_EQ(browse().rowAt(0), 1);
}

// One log kind and what its page must show. The colour tuples are row, column and colour, and
// their columns count hidden ones too, unlike the texts in rows: the snapshot's {2, 4, 0} lies
// beyond its four visible columns.
struct KindCase {
    int types;
    const char* title;
    std::vector<QStringList> rows;  // the data table's visible columns
    std::vector<std::tuple<int, int, long>> colours;
};

TEST_F(DataViewTablesTest, HistoryEventAndSnapshotLogsOpenOnTheirTables) {
    // One calibration takes two rows and one bump test three, with the number and date on the
    // first only. Event lists run from the newest to the oldest. An empty colours list means that
    // no colour is checked for that kind.
    const KindCase cases[] = {
        {records::kTypeHistory,
         "Data View(Calibration History)",
         {{"No", "Date/Time", "", "CH4(100%LEL)", "O2(25.0vol%)", "H2S(30.0ppm)", "CO(500ppm)", "----(---)"},
          {"1", "2024/04/01 9:00:00", "Before", "0 %LEL", "20.0 vol%", "-----", "-----", "-----"},
          {"", "", "After", "50 %LEL", "20.9 vol%", "-----", "-----", "-----"}},
         {{1, 0, 0}, {1, 1, kLight}, {1, 7, kLight}, {2, 3, 0}}},
        {records::kTypeBump,
         "Data View(BumpTest)",
         {{"No", "Date/Time", "", "CH4(100%LEL)", "O2(25.0vol%)", "H2S(30.0ppm)", "CO(500ppm)", "----(---)"},
          {"1", "2024/04/02 9:00:00", "Test Result", "48 %LEL", "20.9 vol%", "-----", "-----", "-----"},
          {"", "", "Concentration", "50 %LEL", "18.0 vol%", "-----", "-----", "-----"},
          {"", "", "Judge", "PASS", "FAIL", "-----", "-----", "-----"}},
         {{1, 3, kLight}, {2, 3, kLight}, {3, 3, 0}}},
        {records::kTypeAlarmEvents,
         "Data View(Alarm Events)",
         {{"No", "Date/Time", "Gas", "Event"},
          {"1", "2024/03/01 10:00:00", "CH4(100%LEL)", ""},
          {"2", "2024/03/01 9:00:00", "O2(25.0vol%)", "-WARNING"},
          {"3", "2024/03/01 8:00:00", "CH4(100%LEL)", "ALARM"}},
         {}},
        {records::kTypeTroubleEvents,
         "Data View(Trouble Events)",
         {{"No", "Date/Time", "Gas/Body", "Event"},
          {"1", "2024/03/02 9:00:00", "Body", "Fail(Li-ion)"},
          {"2", "2024/03/02 8:00:00", "CH4(100%LEL)", "Fail(Sens.)"}},
         {}},
        {records::kTypePowerEvents,
         "Data View(Power Events)",
         {{"No", "Date/Time", "Power"},
          {"1", "2024/02/01 17:00:00", "OFF"},
          {"2", "2024/02/01 7:00:00", "ON"}},
         {}},
        {records::kTypeSnapShot,
         "Data View(SnapShot)",
         {{"No", "Date/Time", "CH4(100%LEL)", "O2(25.0vol%)"},
          {"1", "2024/05/01 10:30:00", "50 %LEL", "20.9 vol%"},
          {"", "", "ALARM", "STEL"}},
         {{2, 2, kRed}, {2, 3, vbRgb(255, 192, 192)}, {2, 4, 0}}},
    };
    // The same page serves all kinds in turn, so each open must also replace the columns, colours
    // and options that the kind before it left behind.
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.title);
        open(c.types);
        EXPECT_EQ(page->title(), c.title);
        EXPECT_TRUE(page->optBrowse[0]->isChecked());
        EXPECT_FALSE(page->optBrowse[1]->isEnabled());
        EXPECT_FALSE(page->chkEvent->isEnabled() || page->chkOutline->isEnabled());
        // Guards the index into c.rows below. A mismatch ends the whole test, so the kinds after
        // it are not tried.
        ASSERT_EQ(browse().rows(), int(c.rows.size()));
        for (int r = 0; r < browse().rows(); ++r) {
            QStringList visible;
            for (int col = 0; col < browse().cols(); ++col)
                if (!browse().colHidden(col)) visible << browse().textMatrix(r, col);
            EXPECT_EQ(visible, c.rows[size_t(r)]) << "row " << r;
        }
        for (const auto& [r, col, colour] : c.colours)
            EXPECT_EQ(colorAt(browse(), r, col), colour) << r << "," << col;
    }
}

TEST_F(DataViewTablesTest, TheOtherKindsSummariseWhoAndWhen) {
    open(records::kTypeAlarmEvents);
    EXPECT_EQ(summary().rows(), 5);
    EXPECT_EQ(rowTexts(summary(), 1), QStringList({"Serial No.", "SN-VIEW"}));
    EXPECT_EQ(rowTexts(summary(), 4), QStringList({"Last Download", "2024/08/01 12:00:00"}));
    open(records::kTypeSnapShot);
    EXPECT_EQ(summary().rows(), 6);
    // A snapshot has a Name row that the event logs lack, which makes six rows instead of five.
    // The digits of the name match the sampling time in the next row: day 01, then 10:30:00.
    EXPECT_EQ(rowTexts(summary(), 1), QStringList({"Name", "ss01103000_SN-VIEW"}));
    EXPECT_EQ(rowTexts(summary(), 2), QStringList({"Sampling Date/Time", "2024/05/01 10:30:00"}));
}

TEST_F(DataViewTablesTest,
       ASensorHistoryFromADatabaseMadeElsewhereShowsItsRowsAndEmptyCellsForMissingValues) {
    {
        platform::Database db = platform::Database::open(modMain::DatabasePath);
        // The test creates the table itself, and CREATE TABLE would fail if the imported database
        // already had one of that name.
        db.execute(
            "CREATE TABLE SensorHistory (RelNo INTEGER, Dates TEXT, SensorNo TEXT, GasName TEXT, FullScale "
            "REAL)");
        // SeqNo 90 is what ties the log to its rows, which carry the same number in RelNo.
        db.execute(
            "INSERT INTO Log_Head (SeqNo, Types, SerialNo, UserID, StationID, Dates) VALUES (90, 8, 'SN-8', "
            "'U8', 'S8', "
            "'2024-09-01 10:00:00')");
        db.execute("INSERT INTO SensorHistory VALUES (90, '2024-08-01 10:00:00', 'A1', 'CH4', 100)");
        // Inserted last but expected first, because the newest date leads. Its two NULL values
        // must show as empty cells, not as 0 or some other text.
        db.execute("INSERT INTO SensorHistory VALUES (90, '2024-08-02 10:00:00', NULL, 'O2', NULL)");
    }
    open(records::kTypeSensorHistory);
    EXPECT_EQ(page->title(), "Data View(Sensor Change History)");
    ASSERT_EQ(browse().rows(), 3);
    EXPECT_EQ(rowTexts(browse(), 0), QStringList({"No", "Date/Time", "SensorNO", "Gas", "FullScale"}));
    EXPECT_EQ(rowTexts(browse(), 1), QStringList({"1", "2024/08/02 10:00:00", "", "O2", ""}));
    EXPECT_EQ(rowTexts(browse(), 2), QStringList({"2", "2024/08/01 10:00:00", "A1", "CH4", "100"}));
    EXPECT_EQ(summary().rows(), 4);
    EXPECT_EQ(rowTexts(summary(), 1), QStringList({"Serial No.", "SN-8"}));
    EXPECT_EQ(rowTexts(summary(), 3), QStringList({"Last Download", "2024/09/01 10:00:00"}));
    EXPECT_TRUE(browse().updatesEnabled()) << "painting comes back after the fill";
}

TEST_F(DataViewTablesTest, SummaryAndReturnButtons) {
    open(records::kTypeHistory);
    EXPECT_FALSE(summary().isVisibleTo(page.get()));
    page->cmdBrowse[3]->click();
    EXPECT_TRUE(summary().isVisibleTo(page.get()));
    page->cmdBrowse[3]->click();
    EXPECT_FALSE(summary().isVisibleTo(page.get()));
    // cmdBrowse[4] goes back to the Data page, cmdBrowse[3] above toggles the summary, and
    // cmdBrowse[0] below prints.
    page->cmdBrowse[4]->click();
    EXPECT_EQ(dataPageShown, 1);
    page->optBrowse[0]->setChecked(true);
    page->cmdBrowse[0]->click();
    open(records::kTypeInterval);
    page->optBrowse[1]->setChecked(true);
    page->cmdBrowse[0]->click();
    open(records::kTypeBarHole);
    page->cmdBrowse[0]->click();
    // One entry for each press of cmdBrowse[0], in order: 0 with the table chosen, -1 with the
    // graph, and 0 again for the bar hole, where neither option is ticked.
    EXPECT_EQ(printTypes, std::vector<int>({0, -1, 0}));
}

// Were a log number cut to 32 bits anywhere on the way to the page, twins would become one: 5 and
// 5 + 4294967296 both end as 5. Each log must therefore show its own summary.
TEST_F(DataViewTablesTest, TwoLogsWhoseNumbersAgreeInTheirLow32BitsEachShowThemselves) {
    numberAsTwins();
    struct Case {
        int types;
        qint64 seqNo;
        QStringList summaryRow;  // row 1 of the summary
        int rows;                // of the data table
    };
    using namespace lognumbers::twins;
    // The row count cannot tell the two alarm trends apart, 721 each, nor the two event logs, 4
    // each; the name or serial number in summaryRow does.
    const Case cases[] = {
        {records::kTypeInterval, kInterval, {"Name", "iv23100000_SN-VIEW"}, 9},
        {records::kTypeInterval, kSteady, {"Name", "iv25080000_SN-VIEW"}, 5},
        {records::kTypeAlarmTrend, kShortAlarm, {"Name", "al01120000_SN-VIEW"}, 721},
        {records::kTypeAlarmTrend, kLongAlarm, {"Name", "al23100040_SN-VIEW"}, 721},
        {records::kTypeAlarmEvents, kEvents, {"Serial No.", "SN-VIEW"}, 4},
        {records::kTypeAlarmEvents, kOtherEvents, {"Serial No.", "SN-OTHER"}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.types << " log " << c.seqNo);
        // Sets the number by hand, since the test needs one particular log and not the first or
        // second of its kind.
        kind = c.types;
        seqNo = c.seqNo;
        control->cmdDetail_Click();
        EXPECT_EQ(rowTexts(summary(), 1, 0, 1), c.summaryRow);
        EXPECT_EQ(browse().rows(), c.rows);
    }
}

TEST_F(DataViewTablesTest, EveryLogOpensAsBeforeWhenEveryNumberLiesBeyond32Bits) {
    struct Shown {
        std::vector<QStringList> summary, table;
        bool operator==(const Shown&) const = default;
    };
    // Opens a log and copies out all texts of both grids, hidden columns included. Copies are
    // needed because the next log refills the same grids.
    auto show = [this](int types, qint64 s) {
        kind = types;
        seqNo = s;
        control->cmdDetail_Click();
        Shown shown;
        for (int r = 0; r < summary().rows(); ++r) shown.summary.push_back(rowTexts(summary(), r));
        for (int r = 0; r < browse().rows(); ++r) shown.table.push_back(rowTexts(browse(), r));
        return shown;
    };
    // Read before the numbers move, so logs keeps the old ones; the second loop adds the shift to
    // find each log again.
    const platform::RecordSet logs = query("SELECT SeqNo, Types FROM Log_Head ORDER BY SeqNo");
    ASSERT_EQ(logs.rowCount(), 14);
    std::vector<Shown> before;
    for (int i = 0; i < logs.rowCount(); ++i) {
        before.push_back(show(int(logs.toInt(i, "Types")), logs.toInt(i, "SeqNo")));
        // Without these two checks, a page that stayed empty both before and after the move would
        // count as equal.
        ASSERT_GT(before.back().summary.size(), 1u);
        ASSERT_FALSE(before.back().summary[1].last().isEmpty());
    }
    // Runs only after every log has been recorded, since the old numbers no longer find anything
    // once it is done.
    lognumbers::moveAll(lognumbers::k2To40);
    for (int i = 0; i < logs.rowCount(); ++i) {
        const int types = int(logs.toInt(i, "Types"));
        SCOPED_TRACE(testing::Message() << "kind " << types << " log " << logs.toInt(i, "SeqNo"));
        const Shown after = show(types, logs.toInt(i, "SeqNo") + lognumbers::k2To40);
        EXPECT_EQ(after.summary, before[size_t(i)].summary);
        EXPECT_EQ(after.table, before[size_t(i)].table);
    }
}

TEST(EventCodeRules, ColoursAndTheFatalFailures) {
    // Each entry is the event code, the colour the cell has now and the colour expected. The
    // neighbours mark where grey ends: -136 is grey and -137 is not, -157 is grey and -158 is not.
    // A current colour does not always count: -101 on 255 gives a light grey, but -180 on 5 gives
    // 0.
    const std::tuple<int, long, long> colours[] = {
        {-101, 0, 0},
        {-101, 255, vbRgb(192, 192, 192)},
        {0, 1, vbRgb(192, 192, 192)},
        {-193, 0, vbRgb(160, 160, 0)},
        {-197, 0, vbRgb(160, 160, 0)},
        {-130, 0, kGrey},
        {-136, 0, kGrey},
        {-137, 0, 0},
        {-150, 0, kGrey},
        {-157, 0, kGrey},
        {-158, 0, 0},
        {-107, 0, vbRgb(255, 64, 64)},
        {-106, 0, vbRgb(192, 128, 192)},
        {-105, 0, vbRgb(255, 192, 192)},
        {-104, 0, kRed},
        {-103, 0, vbRgb(255, 128, 0)},
        {-102, 0, vbRgb(64, 192, 128)},
        {-173, 0, 0},
        {-180, 5, 0},
    };
    for (const auto& [code, current, colour] : colours)
        EXPECT_EQ(DataViewControl::GetEventCodeColor(code, current), colour) << code << " on " << current;
    // The answer for -132 depends on the second argument: true on 0, false on 1. The other codes
    // do not need it: those of the first loop are already false on 0, and those of the second are
    // still true on 5. -152 lies among the fatal codes but is not one of them.
    EXPECT_TRUE(IntervalRows::fix001(-132, 0));
    EXPECT_FALSE(IntervalRows::fix001(-132, 1));
    for (qint16 c : {-150, -151, -153, -154, -155, -156, -157}) EXPECT_FALSE(IntervalRows::fix001(c, 0)) << c;
    for (qint16 c : {-152, -158, -104, -101}) EXPECT_TRUE(IntervalRows::fix001(c, 5)) << c;
}

}  // namespace
