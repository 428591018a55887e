// The tree of stored logs over the real import of two instruments' memory images: levels for each
// choice of grouping boxes, node texts, keys and order, the category nodes of each folder, the
// rebuild mark, and what clicks and presses on nodes do.
#include "platform/widgets/Twips.h"
#include "records/LogType.h"
#include "tests/navigator/DataPageFixture.h"

namespace {

using navtest::dashes;

// The root's key has the same form as the others, a body, a blank and a letter, and does not
// depend on the grouping boxes.
const QString kRoot = QStringLiteral("0 #");

// Imports two instruments that differ in serial number, station and user, so each grouping box
// alone splits the logs in two. No tree is built here: every test chooses its boxes or data first
// and then calls rebuild().
class LogTreeTest : public navtest::DataPageFixture {
protected:
    void SetUp() override {
        DataPageFixture::SetUp();
        import(navtest::instrumentImage("SN-A", "ST-1", "ANN"), "SN-A", "ST-1", "ANN");
        import(navtest::instrumentImage("SN-B", "ST-2", "BEN", 3), "SN-B", "ST-2", "BEN");
    }
};

TEST_F(LogTreeTest, WithoutGroupingTheRootHoldsMonthFoldersAndEachFolderItsKinds) {
    setGrouping(false, false, false);
    rebuild();
    // Building the tree takes the mark away, so a further MakeLogTree() does nothing until
    // something sets it again.
    EXPECT_FALSE(logTreeDirty);
    EXPECT_EQ(tree().node(kRoot)->text(0), "ZD-4410 Data");
    // Months in time order, the folder of the undated kinds last.
    EXPECT_EQ(childTexts(kRoot), QStringList({"01/24", "02/24", "05/24", "06/24", "-----"}));
    // The key of a month folder is its text with M behind it, and its categories reuse that body
    // with their own letter, as in "01/24 M" and "01/24 I".
    EXPECT_EQ(childKeys(kRoot), QStringList({"01/24 M", "02/24 M", "05/24 M", "06/24 M", "----- M"}));
    EXPECT_EQ(childTexts("01/24 M"), QStringList({"Interval Trend"}));
    EXPECT_EQ(childKeys("01/24 M"), QStringList({"01/24 I"}));
    EXPECT_EQ(childTexts("05/24 M"), QStringList({"SnapShot"}));
    EXPECT_EQ(childTexts("06/24 M"), QStringList({"Alarm Trend"}));
    // Power events are stored, but their category needs the model switch.
    EXPECT_FALSE(seqNos("Types=7").empty());
    EXPECT_EQ(childTexts("----- M"),
              QStringList({"BumpTest", "Calibration History", "Alarm Events", "Trouble Events"}));

    // The switch is read while the tree is built, so it has no effect on the shown tree until the
    // next rebuild.
    modelSwitch = true;
    rebuild();
    EXPECT_EQ(childTexts("----- M"), QStringList({"BumpTest", "Calibration History", "Alarm Events",
                                                  "Trouble Events", "Power Events"}));
    EXPECT_EQ(childKeys("----- M").last(), "----- R");

    // A stored sensor-change head gives its category in its folder.
    addHead(records::kTypeSensorHistory, "change", "SN-A", "ST-1", "ANN", "-----");
    // The new head is only in the database so far; the category appears once the tree is built
    // from it again.
    rebuild();
    EXPECT_EQ(childTexts("----- M").last(), "Sensor Change History");
}

TEST_F(LogTreeTest, EachChoiceOfBoxesGivesItsLevels) {
    struct Case {
        bool serial, station, user;
        QStringList firstLevel, secondLevel;  // the second below the first node of the first
    };
    const QStringList months{"01/24", "02/24", "05/24", "06/24", "-----"};
    // With two or more boxes the second level has a single entry, because the logs of SN-A all
    // come from ST-1 and ANN. With one box the months follow at once.
    const Case cases[] = {
        {true, false, false, {"SN-A", "SN-B"}, months}, {false, true, false, {"ST-1", "ST-2"}, months},
        {false, false, true, {"ANN", "BEN"}, months},   {true, true, false, {"SN-A", "SN-B"}, {"ST-1"}},
        {true, false, true, {"SN-A", "SN-B"}, {"ANN"}}, {false, true, true, {"ST-1", "ST-2"}, {"ANN"}},
        {true, true, true, {"SN-A", "SN-B"}, {"ST-1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.serial << c.station << c.user);
        setGrouping(c.serial, c.station, c.user);
        rebuild();
        EXPECT_EQ(childTexts(kRoot), c.firstLevel);
        const QString first = childKeys(kRoot).value(0);
        EXPECT_EQ(childTexts(first), c.secondLevel);
        // Folders are the level above the categories whatever the grouping.
        QString key = first;
        // Goes down through first children until a key has a category's letter. With all boxes
        // that takes four steps: SN-A, ST-1, ANN, 01/24, then Interval Trend; with one box it
        // takes two. A node without children gives an empty key and ends the walk, and the limit
        // of five keeps a wrong tree from looping.
        for (int depth = 0; depth < 5 && !key.isEmpty() && !LogKinds::byCategory(LogKinds::letterOf(key));
             ++depth)
            key = childKeys(key).value(0);
        // Stops the test here if the walk ended on nothing, since the next line uses the node's
        // parent.
        ASSERT_NE(tree().node(key), nullptr);
        EXPECT_EQ(LogKinds::letterOf(platform::KeyedTree::keyOf(tree().node(key)->parent())), "M");
    }
    // Serial number and user: users below serial numbers, folders below users.
    setGrouping(true, false, true);
    rebuild();
    // childKey finds a child by its text below a given parent, so the path can be followed without
    // knowing how the longer keys are put together.
    const QString user = childKey(childKey(kRoot, "SN-B"), "BEN");
    EXPECT_EQ(childTexts(user), months);
}

TEST_F(LogTreeTest, AfterARebuildOnlyTheRootIsOpenAndNothingIsSelected) {
    setGrouping(true, true, true);
    rebuild();
    EXPECT_TRUE(tree().node(kRoot)->isExpanded());
    // Starts at 2 because position 1 is the root, the one node that is open.
    for (int i = 2; i <= tree().nodeCount(); ++i) EXPECT_FALSE(tree().nodeAt(i)->isExpanded()) << i;
    EXPECT_TRUE(tree().selectedKey().isEmpty());
    // Insertion index: parents first, depth first.
    EXPECT_EQ(tree().indexOf(kRoot), 1);
    // The children of SN-A follow it directly, at position 3. Adding level by level would have put
    // SN-B there.
    EXPECT_EQ(tree().nodeAt(2), tree().node(childKey(kRoot, "SN-A")));
    EXPECT_EQ(tree().nodeAt(3)->parent(), tree().nodeAt(2));
}

TEST_F(LogTreeTest, TheTreeIsRebuiltOnlyWhenMarked) {
    setGrouping(false, false, false);
    rebuild();
    // Writing a head to the database does not mark the tree, so this log can only show up after
    // the mark is set by hand.
    addHead(records::kTypeInterval, "late", "SN-C", "ST-3", "CID", "09/24");
    control->MakeLogTree();  // not marked: the tree stays
    EXPECT_EQ(tree().node("09/24 M"), nullptr);
    logTreeDirty = true;
    control->MakeLogTree();
    EXPECT_NE(tree().node("09/24 M"), nullptr);
}

TEST_F(LogTreeTest, IdentitiesGroupAsTheDatabaseComparesThemAndEmptyOnesShowDashes) {
    addHead(records::kTypeInterval, "blank", dashes(20), dashes(16), dashes(16), "06/24");
    addHead(records::kTypeInterval, "lower", "sn-a", "ST-1", "ANN", "06/24");
    setGrouping(true, false, false);
    rebuild();
    // Four spellings of serial numbers are stored but only three nodes appear: "sn-a" joins SN-A
    // because case does not count. The dashes sort ahead of the letters.
    EXPECT_EQ(childTexts(kRoot), QStringList({dashes(20), "SN-A", "SN-B"}));
    EXPECT_EQ(childKey(kRoot, dashes(20)), dashes(20) + " S");
}

TEST_F(LogTreeTest, KeysOfPathsThatRunTogetherStayApart) {
    // Serial number and user run together to "ABC" in both heads, as A with BC and as AB with C.
    // Keys made by plain joining would be equal, and the second user node would be refused or
    // mixed up with the first.
    addHead(records::kTypeInterval, "one", "A", "X", "BC", "06/24");
    addHead(records::kTypeInterval, "two", "AB", "X", "C", "06/24");
    // The station box is off, so the user nodes lie directly below the serial numbers and X takes
    // no part in the path.
    setGrouping(true, false, true);
    rebuild();
    const QString a = childKey(childKey(kRoot, "A"), "BC");
    const QString ab = childKey(childKey(kRoot, "AB"), "C");
    EXPECT_NE(a, ab);
    EXPECT_EQ(LogKinds::letterOf(a), "U");
    EXPECT_EQ(LogKinds::letterOf(ab), "U");
    // A node's key holds its path and its letter.
    EXPECT_TRUE(a.startsWith("A")) << a.toStdString();
    EXPECT_TRUE(a.endsWith("BC U")) << a.toStdString();
}

TEST_F(LogTreeTest, AClickOnAFolderListsItsChildrenAndLeavesNoLogCurrent) {
    setGrouping(false, false, false);
    rebuild();
    // A current log is set by hand so that the click has something to clear.
    selectedDataType = records::kTypeInterval;
    selectedSeqNo = 5;
    click(tree(), tree().node("----- M"));
    EXPECT_EQ(listColumn(0),
              QStringList({"BumpTest", "Calibration History", "Alarm Events", "Trouble Events"}));
    // The property grid shows the first child's (non-log) sheet.
    EXPECT_EQ(page->vfgLog->textMatrix(0, 0), "Property");
    // "View Data" belongs to a log's sheet and is off while a folder's sheet is on show.
    EXPECT_FALSE(page->cmdDetail->isEnabled());
    EXPECT_EQ(selectedDataType, records::kTypeNone);
    EXPECT_EQ(selectedSeqNo, 0);
    EXPECT_EQ(clickedKey, "----- M");
}

TEST_F(LogTreeTest, AClickOnACategoryMakesItsFirstLogCurrent) {
    setGrouping(false, false, false);
    rebuild();
    // The category must be on view before it can be clicked, and after a rebuild only the root is
    // open.
    tree().node("----- M")->setExpanded(true);
    click(tree(), tree().node("----- N"));
    ASSERT_GT(list().itemCount(), 0);
    const auto first = LogKinds::parseLogKey(list().keyAtRow(0));
    ASSERT_TRUE(first);
    // A left click on a category goes one step further than one on a folder: it lists the logs and
    // also takes the first row as the current log.
    EXPECT_EQ(selectedDataType, records::kTypeBump);
    EXPECT_EQ(selectedSeqNo, first->seqNo);
    EXPECT_TRUE(page->cmdDetail->isEnabled());
}

TEST_F(LogTreeTest, ARightPressOnACategoryListsItAndOpensTheDeleteMenuOnly) {
    setGrouping(false, false, false);
    rebuild();
    // Opened before the click and before the position is taken, because opening a folder moves the
    // rows below it.
    tree().node("01/24 M")->setExpanded(true);
    click(tree(), tree().node("05/24 M"));  // a sheet to keep
    const QString sheet = page->vfgLog->textMatrix(1, 0);
    // Set after the click above, which changes both values itself. The checks at the end then see
    // only what the right press does.
    selectedDataType = records::kTypeNone;
    clickedKey = "05/24 M";

    const QPoint at = pointOf(tree(), tree().node("01/24 I"));
    send(tree(), QEvent::MouseButtonPress, at, Qt::RightButton);
    EXPECT_TRUE(page->mnuDeletes->isVisible());
    page->mnuDeletes->hide();
    send(tree(), QEvent::MouseButtonRelease, at, Qt::RightButton);

    EXPECT_EQ(page->mnuDelete->data().toString(), "01/24 I");
    // The press does select the node and fill the list; the sheet, the current log and the clicked
    // key are the parts it leaves alone.
    EXPECT_EQ(tree().selectedKey(), "01/24 I");
    EXPECT_EQ(list().itemCount(), 6);  // both instruments' January trends
    EXPECT_EQ(page->vfgLog->textMatrix(1, 0), sheet);
    EXPECT_EQ(selectedDataType, records::kTypeNone);
    EXPECT_EQ(clickedKey, "05/24 M");  // the right button alone leaves it
}

TEST_F(LogTreeTest, OpeningOrClosingAFolderByItsArrowChangesNothingElse) {
    setGrouping(false, false, false);
    rebuild();
    click(tree(), tree().node("05/24 M"));  // a listing and a sheet to keep
    tree().node("05/24 M")->setExpanded(false);
    const QStringList listed = listColumn(0);
    const QString sheet = page->vfgLog->textMatrix(1, 0);
    // The click on the folder cleared the current log, so it is set only now, ready to be compared
    // after each press on the arrow.
    selectedDataType = records::kTypeInterval;
    selectedSeqNo = 5;

    QTreeWidgetItem* folder = tree().node("01/24 M");
    const QRect item = tree().visualItemRect(folder);
    // The arrow is drawn in the indentation left of the item's own rectangle, so half an
    // indentation to the left hits its middle.
    const QPoint arrow(item.left() - tree().indentation() / 2, item.center().y());
    // The same point serves for both presses: 01/24 is the first folder below the root, and
    // opening it moves only what lies beneath it.
    for (const bool open : {true, false}) {
        SCOPED_TRACE(open ? "opening" : "closing");
        send(tree(), QEvent::MouseButtonPress, arrow, Qt::LeftButton);
        send(tree(), QEvent::MouseButtonRelease, arrow, Qt::LeftButton);
        EXPECT_EQ(folder->isExpanded(), open);
        EXPECT_EQ(tree().selectedKey(), "05/24 M");
        EXPECT_EQ(listColumn(0), listed);
        EXPECT_EQ(page->vfgLog->textMatrix(1, 0), sheet);
        EXPECT_EQ(selectedDataType, records::kTypeInterval);
        EXPECT_EQ(selectedSeqNo, 5);
    }
}

TEST_F(LogTreeTest, LevelsIndentByAHundredTwips) {
    rebuild();
    // A twip is 1/1440 inch, so 100 twips are about 6.7 pixels at 96 dpi. The expected value uses
    // the resolution of the screen the test runs on and holds for others too.
    EXPECT_EQ(tree().indentation(), platform::twipsToPixels(100, platform::screenDpi()));
}

TEST_F(LogTreeTest, APressOnEmptySpaceChangesNothing) {
    setGrouping(false, false, false);
    rebuild();
    // The key is set by hand, so a press that wrongly cleared or replaced it would be noticed.
    clickedKey = "01/24 M";
    click(tree(), nullptr);
    click(tree(), nullptr, Qt::RightButton);
    EXPECT_EQ(clickedKey, "01/24 M");
    EXPECT_FALSE(page->mnuDeletes->isVisible());
    // Nothing has been listed since the rebuild, so any row here would come from the two presses.
    EXPECT_EQ(list().itemCount(), 0);
}

TEST_F(LogTreeTest, AGroupingBoxRebuildsSelectsTheRootAndListsIt) {
    setGrouping(false, false, false);
    rebuild();
    // click() changes the box and sends its signals as a user's click does. The rebuild, the
    // selection of the root and the listing must all follow from that, as the test calls none of
    // them.
    page->chkLog[0]->click();  // the user ticks Serial No.
    EXPECT_EQ(childTexts(kRoot), QStringList({"SN-A", "SN-B"}));
    EXPECT_EQ(tree().selectedKey(), kRoot);
    EXPECT_EQ(listColumn(0), QStringList({"SN-A", "SN-B"}));
    for (const auto& b : buttons) EXPECT_TRUE(b->isEnabled());
    for (QCheckBox* box : page->chkLog) EXPECT_TRUE(box->isEnabled());
    // A button held by something else (Exit during a download) stays held.
    buttons[5]->setEnabled(false);
    page->chkLog[0]->click();
    EXPECT_FALSE(buttons[5]->isEnabled());
    EXPECT_TRUE(buttons[2]->isEnabled());
    buttons[5]->setEnabled(true);
    // Ticks Serial No. again, since the click before had unticked it. The last check needs the
    // tree grouped by serial number.
    page->chkLog[0]->click();

    // Before start-up has opened the database a box only keeps its state.
    modMain::DatabasePath.clear();
    page->chkLog[1]->click();
    EXPECT_TRUE(page->chkLog[1]->isChecked());
    EXPECT_EQ(childTexts(kRoot), QStringList({"SN-A", "SN-B"}));
}

TEST_F(LogTreeTest, AnEmptyOrUnreadableDatabaseShowsTheRootAlone) {
    execute("DELETE FROM Log_head");
    rebuild();
    EXPECT_EQ(tree().nodeCount(), 1);
    EXPECT_TRUE(tree().node(kRoot)->isExpanded());
    // First the table was empty, now the file itself is gone. Both must end in the same tree of
    // one node, with nothing left over from an earlier build.
    QFile::remove(modMain::DatabasePath);
    rebuild();
    EXPECT_EQ(tree().nodeCount(), 1);
    EXPECT_FALSE(QFile::exists(modMain::DatabasePath));  // never created by a rebuild
}

}  // namespace
