// The list beside the tree over a real import: folder and category listings with their columns,
// icons and order, the empty-category sheet, header clicks, and what item clicks and double
// clicks do to the current log.
#include <QHeaderView>

#include "records/LogType.h"
#include "tests/navigator/DataPageFixture.h"

namespace {

using navtest::dashes;

// A key is a body, a blank and a closing letter that tells the sort of node. "01/24 M" is a month
// folder, "01/24 I" the interval category in it, and a sequence number followed by G an interval
// log.
const QString kRoot = QStringLiteral("0 #");

// Starts each test with two imported instruments and a tree without grouping, so that a category
// such as "01/24 I" holds the logs of both. The two helpers reduce icons to their cache keys,
// which are equal when a row's icon is a copy of the one in the control's image list.
class LogListTest : public navtest::DataPageFixture {
protected:
    void SetUp() override {
        DataPageFixture::SetUp();
        import(navtest::instrumentImage("SN-A", "ST-1", "ANN"), "SN-A", "ST-1", "ANN");
        import(navtest::instrumentImage("SN-B", "ST-2", "BEN", 3), "SN-B", "ST-2", "BEN");
        // The boxes decide the levels and keys of the tree, so they are set before it is built.
        setGrouping(false, false, false);
        rebuild();
    }
    qint64 iconKey(int row) { return list().itemAtRow(row)->icon(0).cacheKey(); }
    qint64 picture(const char* name) { return control->images().icon(QString::fromLatin1(name)).cacheKey(); }
};

TEST_F(LogListTest, FolderListingsShowChildNodesInTreeOrderUnderTheLevelCaption) {
    setGrouping(true, false, false);
    rebuild();
    control->ShowLogList(kRoot);
    EXPECT_EQ(listCaptions(), QStringList({"Serial No.", "Type", "Date/Time"}));
    EXPECT_EQ(listColumn(0), QStringList({"SN-A", "SN-B"}));
    EXPECT_EQ(list().keyAtRow(0), childKeys(kRoot).value(0));
    // Folders have neither a type nor a date, so these columns exist but stay empty.
    EXPECT_EQ(listColumn(1), QStringList({"", ""}));
    EXPECT_EQ(iconKey(0), picture("OpenFolder"));
    // A listing leaves its first row both selected and highlighted. Later tests count on the
    // highlight being there when they check that a click removes it.
    EXPECT_EQ(list().selectedKey(), list().keyAtRow(0));
    EXPECT_EQ(list().dropHighlight(), list().keyAtRow(0));

    const struct {
        bool serial, station, user;
        const char* caption;
    } levels[] = {{false, true, false, "Station ID"},
                  {false, false, true, "User ID"},
                  {false, false, false, "(MM/YY)"}};
    // The first caption names the level directly below the root, so every case needs its own
    // rebuild before the listing.
    for (const auto& l : levels) {
        setGrouping(l.serial, l.station, l.user);
        rebuild();
        control->ShowLogList(kRoot);
        EXPECT_EQ(list().columnCaption(0), l.caption);
    }
    // The last case above left all boxes off, which is why the folder's key is the plain "----- M"
    // with no serial number or other path in front.
    control->ShowLogList("----- M");
    EXPECT_EQ(list().columnCaption(0), "Folder");
    EXPECT_EQ(listColumn(0),
              QStringList({"BumpTest", "Calibration History", "Alarm Events", "Trouble Events"}));
    // A category takes over the body of its folder and changes only the letter: "----- M" holds
    // "----- E".
    EXPECT_EQ(list().keyAtRow(2), "----- E");
}

TEST_F(LogListTest, ACategoryListsItsLogsByNameWithTheirIdentityAndDate) {
    control->ShowLogList("01/24 I");
    EXPECT_EQ(listCaptions(), QStringList({"Name", "SerialNo", "StationID", "UserID", "Date/Time"}));
    ASSERT_EQ(list().itemCount(), 6);
    QStringList names = listColumn(0);
    // The expected order is made from the names on show, so the test checks the sorting without
    // fixing the names that the import gives.
    QStringList sortedNames = names;
    std::sort(sortedNames.begin(), sortedNames.end());
    EXPECT_EQ(names, sortedNames);
    EXPECT_EQ(list().selectedKey(), list().keyAtRow(0));
    EXPECT_EQ(list().dropHighlight(), list().keyAtRow(0));

    // Each row shows its own head row.
    for (int r = 0; r < list().itemCount(); ++r) {
        // The key alone leads back to the stored row, which makes it possible to compare every
        // cell with the database whatever the order of the rows.
        const auto log = LogKinds::parseLogKey(list().keyAtRow(r));
        ASSERT_TRUE(log);
        EXPECT_EQ(log->kind, records::kTypeInterval);
        const platform::RecordSet head =
            query("SELECT Names, SerialNo, StationID, UserID FROM Log_head WHERE SeqNo=?", {log->seqNo});
        // Only the name is compared without its outer blanks; the three identity columns must
        // match the stored text exactly.
        EXPECT_EQ(list().itemAtRow(r)->text(0), head.toText(0, "Names").trimmed());
        EXPECT_EQ(list().itemAtRow(r)->text(1), head.toText(0, "SerialNo"));
        EXPECT_EQ(list().itemAtRow(r)->text(2), head.toText(0, "StationID"));
        EXPECT_EQ(list().itemAtRow(r)->text(3), head.toText(0, "UserID"));
        EXPECT_EQ(iconKey(r), picture("Interval0"));
    }
    const qint64 first = LogKinds::parseLogKey(list().keyAtRow(0))->seqNo;
    // A fixed date lets the expected text be written out: month and day keep their leading zeros
    // while the hour 03 becomes 3. Changing Dates alone leaves the name untouched, so the log is
    // still in row 0.
    execute("UPDATE Log_head SET Dates='2024-01-02 03:04:05' WHERE SeqNo=?", {first});
    control->ShowLogList("01/24 I");
    EXPECT_EQ(list().itemAtRow(0)->text(4), "2024/01/02 3:04:05");
}

TEST_F(LogListTest, SamplingChoosesTheIntervalIconAndLeavesOutRowsItDoesNotKnow) {
    // Four logs are taken from the six in this folder; the two left as imported still count in the
    // listing below.
    const auto ids = seqNos("Types=1 AND FolderID='01/24'");
    auto it = ids.begin();
    const qint64 one = *it++, two = *it++, five = *it++, none = *it++;
    // The names a1 and a2 give these two logs a known place at the top of the listing, which is
    // sorted by name.
    execute("UPDATE Log_head SET Sampling=1, Names='a1' WHERE SeqNo=?", {one});
    execute("UPDATE Log_head SET Sampling=2, Names='a2' WHERE SeqNo=?", {two});
    execute("UPDATE Log_head SET Sampling=5 WHERE SeqNo=?", {five});
    // NULL is not read as 0: this log disappears from the list just as the one with 5 does. Six
    // logs less these two leave four.
    execute("UPDATE Log_head SET Sampling=NULL WHERE SeqNo=?", {none});
    control->ShowLogList("01/24 I");
    EXPECT_EQ(list().itemCount(), 4);
    EXPECT_EQ(list().item(QString::number(five) + " G"), nullptr);
    EXPECT_EQ(list().item(QString::number(none) + " G"), nullptr);
    EXPECT_EQ(list().keyAtRow(0), QString::number(one) + " G");
    EXPECT_EQ(iconKey(0), picture("Interval1"));
    EXPECT_EQ(iconKey(1), picture("Interval2"));
    EXPECT_EQ(list().itemAtRow(0)->text(1), "SN-A");
}

TEST_F(LogListTest, AnEmptyCategoryShowsTheFixedSheetAndKeepsTheCurrentLog) {
    control->ShowLogList("01/24 I");
    list().setDropHighlight(list().keyAtRow(1));
    // A current log is set by hand after the first listing, so that the checks at the end can tell
    // "kept" from "cleared". The number 77 only has to be recognisable.
    selectedDataType = records::kTypeInterval;
    selectedSeqNo = 77;
    page->cmdDetail->setEnabled(true);
    execute("DELETE FROM Log_head WHERE Types=1");  // the tree still shows the category
    control->ShowLogList("01/24 I");
    EXPECT_EQ(list().itemCount(), 0);
    EXPECT_EQ(list().columnCount(), 5);
    EXPECT_EQ(page->vfgLog->rows(), 2);
    EXPECT_EQ(page->vfgLog->textMatrix(0, 0), "Property");
    EXPECT_EQ(page->vfgLog->textMatrix(0, 1), "Value");
    EXPECT_EQ(page->vfgLog->textMatrix(1, 0), "Type");
    EXPECT_EQ(page->vfgLog->textMatrix(1, 1), "Folder");
    EXPECT_FALSE(page->cmdDetail->isEnabled());
    EXPECT_EQ(selectedDataType, records::kTypeInterval);
    EXPECT_EQ(selectedSeqNo, 77);
}

TEST_F(LogListTest, AlarmTrendsOfSamplingTwoAreLeftOutAndTheCurrentLogIsCleared) {
    execute("UPDATE Log_head SET Sampling=2 WHERE Types=2");
    // This first listing comes before the current log is set, because a listing of this category
    // clears it. The second one then has something to clear.
    control->ShowLogList("06/24 A");
    selectedDataType = records::kTypeAlarmTrend;
    selectedSeqNo = 3;
    page->cmdDetail->setEnabled(true);
    control->ShowLogList("06/24 A");
    EXPECT_EQ(list().itemCount(), 0);
    EXPECT_EQ(page->vfgLog->textMatrix(1, 1), "Folder");
    EXPECT_FALSE(page->cmdDetail->isEnabled());
    EXPECT_TRUE(list().dropHighlight().isEmpty());
    // Here the category still has stored rows, but none of them is listed, and the current log is
    // dropped. In the test before, no rows were stored at all and the current log stayed.
    EXPECT_EQ(selectedDataType, records::kTypeNone);
    EXPECT_EQ(selectedSeqNo, 0);
}

TEST_F(LogListTest, HeaderClicksSortByTheItemTextWhicheverColumnIsClicked) {
    setGrouping(true, false, false);
    rebuild();
    control->ShowLogList(kRoot);
    EXPECT_FALSE(list().sorted());
    // Calling the signal stands for a click on the header. The first click turns sorting on in
    // ascending order and each further one turns the direction round, even on another column: 2
    // gives A, B, then 0 gives B, A, then 1 gives A, B.
    list().header()->sectionClicked(2);
    EXPECT_TRUE(list().sorted());
    EXPECT_EQ(listColumn(0), QStringList({"SN-A", "SN-B"}));
    list().header()->sectionClicked(0);
    EXPECT_EQ(listColumn(0), QStringList({"SN-B", "SN-A"}));
    list().header()->sectionClicked(1);
    EXPECT_EQ(listColumn(0), QStringList({"SN-A", "SN-B"}));
}

TEST_F(LogListTest, ClickingALogMakesItCurrentAndAFolderOnlyShowsItsSheet) {
    control->ShowLogList("----- M");
    click(list(), list().itemAtRow(1));  // Calibration History folder item
    EXPECT_EQ(selectedDataType, records::kTypeNone);
    EXPECT_EQ(page->vfgLog->textMatrix(1, 1), "Folder");
    EXPECT_EQ(clickedKey, "----- D");

    control->ShowLogList("----- N");
    // The key is noted before the click, so the current log is compared with the row as it was
    // listed.
    const QString bump = list().keyAtRow(0);
    click(list(), list().itemAtRow(0));
    EXPECT_EQ(selectedDataType, records::kTypeBump);
    EXPECT_EQ(selectedSeqNo, LogKinds::parseLogKey(bump)->seqNo);
    // The listing had highlighted this row; making the log current takes the highlight away.
    EXPECT_TRUE(list().dropHighlight().isEmpty());
    EXPECT_TRUE(page->cmdDetail->isEnabled());
}

TEST_F(LogListTest, DoubleClickingAFolderOpensItInTheTreeAndListsItsChildren) {
    control->ShowLogList(kRoot);
    EXPECT_FALSE(tree().node("----- M")->isExpanded());
    doubleClick(list(), list().item("----- M"));
    // The opened folder's parent has to be open too, or the folder would be out of sight in the
    // tree.
    EXPECT_TRUE(tree().node(kRoot)->isExpanded());
    EXPECT_EQ(list().columnCaption(0), "Folder");
    EXPECT_EQ(listColumn(0).first(), "BumpTest");
    EXPECT_EQ(page->vfgLog->textMatrix(0, 0), "Property");

    // And a category item lists its logs, the parent folder opened in the tree.
    doubleClick(list(), list().item("----- D"));
    EXPECT_TRUE(tree().node("----- M")->isExpanded());
    EXPECT_EQ(list().columnCaption(0), "Name");
    EXPECT_GT(list().itemCount(), 0);
}

TEST_F(LogListTest, DoubleClickingALogOpensTheDataViewOnlyWithACurrentLog) {
    control->ShowLogList("06/24 A");  // clears the current log
    // A log's key without a current log is not enough: the handler called directly must do
    // nothing.
    clickedKey = list().keyAtRow(0);
    control->lvwLog_DblClick();
    EXPECT_EQ(viewDataClicks, 0);
    // The full gesture starts with a press on the item, which makes the log current before the
    // double click is handled, so the same handler now opens the data view.
    doubleClick(list(), list().itemAtRow(0));
    EXPECT_EQ(selectedDataType, records::kTypeAlarmTrend);
    EXPECT_EQ(viewDataClicks, 1);

    // A double click on empty space acts on the item pressed last.
    doubleClick(list(), nullptr);
    EXPECT_EQ(viewDataClicks, 2);
    // The reverse of the first case: the log is still current, but with no clicked key nothing
    // opens and the count stays at 2.
    clickedKey.clear();
    control->lvwLog_DblClick();
    EXPECT_EQ(viewDataClicks, 2);
}

TEST_F(LogListTest, ARightPressOnALogShowsItsSheetAndOpensTheDeleteMenu) {
    control->ShowLogList("06/24 A");
    const QString key = list().keyAtRow(1);
    const QPoint at = pointOf(list(), list().item(key));
    send(list(), QEvent::MouseButtonPress, at, Qt::RightButton);
    EXPECT_TRUE(page->mnuDeletes->isVisible());
    // The menu is already open after the press. It is hidden here so that the release goes to the
    // list with no popup in the way.
    page->mnuDeletes->hide();
    send(list(), QEvent::MouseButtonRelease, at, Qt::RightButton);
    // The menu entry carries the key of the pressed row, which ties the delete command to that
    // log.
    EXPECT_EQ(page->mnuDelete->data().toString(), key);
    EXPECT_EQ(list().selectedKey(), key);
    EXPECT_TRUE(page->cmdDetail->isEnabled());
    // The folder sheet has exactly two rows, so any other count shows that the log's own sheet was
    // written.
    EXPECT_NE(page->vfgLog->rows(), 2);  // the alarm trend's own sheet
}

}  // namespace
