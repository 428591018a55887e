// The keyed tree and list under the Data page: a bad batch adds nothing, positions count in the
// order of adding, selection by code raises no click while the keyboard does, the selected
// picture follows the selection, and sorting goes by the item text only.
#include <gtest/gtest.h>

#include <tuple>

#include <QApplication>
#include <QKeyEvent>

#include "platform/widgets/ImageList.h"
#include "platform/widgets/KeyedList.h"
#include "platform/widgets/KeyedTree.h"

namespace {

using Node = platform::KeyedTree::Node;

// Each call builds a new icon with a cacheKey of its own, while copies of one icon share the key.
// The picture test below relies on this to tell "closed" from "open" without comparing pixels.
QIcon colour(Qt::GlobalColor c) {
    QPixmap pm(8, 8);
    pm.fill(c);
    return QIcon(pm);
}

TEST(KeyedTree, ABatchWithARepeatedKeyOrAnUnknownParentAddsNothing) {
    platform::KeyedTree tree;
    ASSERT_TRUE(tree.addNodes({{"", "r", "root", "", ""}, {"r", "a", "A", "", ""}}));
    // "b" is valid by itself and comes before the repeated "a", yet it must be missing afterwards.
    // One bad entry therefore rejects the whole batch, including the entries ahead of it.
    EXPECT_FALSE(tree.addNodes({{"r", "b", "B", "", ""}, {"r", "a", "again", "", ""}}));
    EXPECT_FALSE(tree.addNodes({{"r", "c", "C", "", ""}, {"nowhere", "d", "D", "", ""}}));
    EXPECT_EQ(tree.nodeCount(), 2);
    EXPECT_EQ(tree.node("b"), nullptr);
    EXPECT_EQ(tree.node("c"), nullptr);
    EXPECT_EQ(tree.addNode({"r", "a", "A2", "", ""}), nullptr);

    // A second batch below nodes already shown, and one node on its own: positions follow adding.
    ASSERT_TRUE(
        tree.addNodes({{"a", "a1", "A1", "", ""}, {"r", "b", "B", "", ""}, {"b", "b1", "B1", "", ""}}));
    ASSERT_NE(tree.addNode({"a1", "a11", "A11", "", ""}), nullptr);
    // "a11" is a grandchild of "a" but was added last, so it stands at 6. A count down the tree as
    // displayed would put it at 4, right after "a1".
    const QStringList order{"r", "a", "a1", "b", "b1", "a11"};
    for (int i = 0; i < order.size(); ++i) {
        EXPECT_EQ(tree.indexOf(order[i]), i + 1);
        EXPECT_EQ(platform::KeyedTree::keyOf(tree.nodeAt(i + 1)), order[i]);
    }
    EXPECT_EQ(tree.node("b1")->parent(), tree.node("b"));
    EXPECT_EQ(tree.node("a")->child(0), tree.node("a1"));
    // Positions run from 1 to nodeCount(), here 6, so 0 and 7 are the nearest values outside and
    // both give null.
    EXPECT_EQ(tree.nodeAt(0), nullptr);
    EXPECT_EQ(tree.nodeAt(7), nullptr);
    // The lookup by key has to be emptied together with the items, or "r" would still be found in
    // an empty tree.
    tree.clearNodes();
    EXPECT_EQ(tree.nodeCount(), 0);
    EXPECT_EQ(tree.node("r"), nullptr);
}

TEST(KeyedTree, CodeSelectsQuietlyTheKeyboardClicksAndTheSelectedPictureFollows) {
    platform::ImageList images;
    images.add("closed", colour(Qt::red));
    images.add("open", colour(Qt::green));
    platform::KeyedTree tree;
    // The tree is handed the address of the image list. Because images is declared before tree, it
    // is destroyed after it.
    tree.setImageList(&images);
    tree.addNodes({{"", "r", "root", "closed", "open"}, {"r", "a", "A", "closed", "open"}});
    // "a" must be on view below the open root, so that the Up key further down has "r" as the row
    // to move to.
    tree.node("r")->setExpanded(true);
    tree.show();
    QStringList clicks;
    QObject::connect(&tree, &platform::KeyedTree::nodeClick, [&](const QString& key) { clicks << key; });

    tree.selectNode("a");
    EXPECT_EQ(tree.selectedKey(), "a");
    EXPECT_EQ(clicks.count(), 0);
    // Only the selected node shows its second picture; "r" was given the same pair and stays on
    // "closed".
    EXPECT_EQ(tree.node("a")->icon(0).cacheKey(), images.icon("open").cacheKey());
    EXPECT_EQ(tree.node("r")->icon(0).cacheKey(), images.icon("closed").cacheKey());

    tree.setFocus();
    QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    // sendEvent delivers the key before it returns, so the click can be counted at once without
    // running the event loop.
    QApplication::sendEvent(&tree, &up);
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(clicks.at(0), "r");
    EXPECT_EQ(tree.node("a")->icon(0).cacheKey(), images.icon("closed").cacheKey());

    tree.setDropHighlight("a");
    EXPECT_EQ(tree.dropHighlight(), "a");
    // An unknown key takes the highlight away instead of leaving it on "a", and the background of
    // "a" goes back to unset, not to some default colour.
    tree.setDropHighlight("nowhere");
    EXPECT_TRUE(tree.dropHighlight().isEmpty());
    EXPECT_EQ(tree.node("a")->data(0, Qt::BackgroundRole), QVariant());
}

TEST(KeyedList, SortingGoesByTheItemTextWithoutRegardToCase) {
    platform::KeyedList list;
    list.addColumn("1 C", "Name", 0.5);
    list.addColumn("2 C", "Other", 0.5);
    // The second column holds a, z, m, so sorting by it would give 1, 3, 2 and not the expected 2,
    // 3, 1.
    list.addItems({{"1 G", "beta", "", {"a"}},
                   {"2 G", "Alpha", "", {"z"}},
                   {"3 G", "alpha", "", {"m"}},
                   {"2 G", "repeated key", "", {}}});
    // Unlike the tree, the list drops only the entry with the repeated key and keeps the other
    // three.
    EXPECT_EQ(list.itemCount(), 3);
    EXPECT_EQ(list.keyAtRow(0), "1 G");  // unsorted: as added
    list.setSorted(true);
    // "Alpha" and "alpha" are equal once case is ignored, and they come out in the order they were
    // added.
    EXPECT_EQ(QStringList({list.keyAtRow(0), list.keyAtRow(1), list.keyAtRow(2)}),
              QStringList({"2 G", "3 G", "1 G"}));
    list.setSortOrder(Qt::DescendingOrder);
    EXPECT_EQ(list.keyAtRow(0), "1 G");
    // A sorted list puts a new item in its place.
    list.setSortOrder(Qt::AscendingOrder);
    // No sort call follows the adding: the new item has to reach row 0 by itself.
    list.addItem({"4 G", "Aardvark", "", {}});
    EXPECT_EQ(list.keyAtRow(0), "4 G");
    EXPECT_TRUE(list.removeItem("4 G"));
    EXPECT_FALSE(list.removeItem("4 G"));
    EXPECT_EQ(list.itemText("1 G"), "beta");
    EXPECT_EQ(list.item("1 G")->text(1), "a");

    QStringList clicks;
    QObject::connect(&list, &platform::KeyedList::itemClick, [&](const QString& key) { clicks << key; });
    list.selectItem("3 G");
    EXPECT_EQ(list.selectedKey(), "3 G");
    EXPECT_EQ(clicks.count(), 0);
}

TEST(KeyedList, ColumnWidthsAreSharesOfTheListWidth) {
    platform::KeyedList list;
    list.resize(600, 300);
    // The list gets its size and is shown before it has columns, so the shares are worked out
    // against a real viewport width.
    list.show();
    list.addColumn("1 C", "Name", 0.25);
    list.addColumn("2 C", "Date/Time", 0.5);
    const int width = list.viewport()->width();
    // Widths are whole pixels, hence the tolerance of 1: a viewport of 598 pixels gives 149.5 for
    // the first column, and 149 or 150 will do.
    EXPECT_NEAR(list.columnWidth(0), 0.25 * width, 1);
    EXPECT_NEAR(list.columnWidth(1), 0.5 * width, 1);
    list.setColumnCaption(1, "When");
    EXPECT_EQ(list.columnCaption(1), "When");
    list.clearColumns();
    EXPECT_EQ(list.columnCount(), 0);
}

// In a narrow list a long name takes room from short columns beside it instead of being cut.
TEST(KeyedList, ALongNameBorrowsRoomFromShortColumns) {
    platform::KeyedList list;
    list.resize(440, 300);
    list.show();
    for (const auto& [key, caption, share] : {std::tuple{"1 C", "Name", 0.25},
                                              {"2 C", "SerialNo", 0.16},
                                              {"3 C", "StationID", 0.16},
                                              {"4 C", "UserID", 0.15},
                                              {"5 C", "Date/Time", 0.27}})
        list.addColumn(key, caption, share);
    const QString name = QStringLiteral("iv01000000_SN-A");
    // Nothing is called between adding the item and reading the widths, so the columns have to
    // adjust to the new texts on their own.
    list.addItems({{"1 G", name, "", {"SN-A", "ST-1", "ANN", "2024/01/02 1:00:00"}}});
    const QFontMetrics metrics = list.fontMetrics();
    EXPECT_GE(list.columnWidth(0), metrics.horizontalAdvance(name));
    for (int col = 1; col < 5; ++col)
        EXPECT_GE(list.columnWidth(col), metrics.horizontalAdvance(list.item("1 G")->text(col))) << col;
    // Room may only move between columns: their sum must still fit the viewport.
    int total = 0;
    for (int col = 0; col < 5; ++col) total += list.columnWidth(col);
    EXPECT_LE(total, list.viewport()->width());
}

}  // namespace
