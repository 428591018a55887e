#include <gtest/gtest.h>

#include "platform/widgets/FlexGrid.h"

using namespace platform;

TEST(FlexGrid, FormatStringSetsHeadsAndAlignment) {
    FlexGrid grid;
    grid.setFormatString("<Name|^Value|>Unit");
    EXPECT_EQ(grid.cols(), 3);
    EXPECT_EQ(grid.textMatrix(0, 0), "Name");
    EXPECT_EQ(grid.textMatrix(0, 1), "Value");
    EXPECT_TRUE(grid.cellAlignment(3, 1) & Qt::AlignHCenter);
    EXPECT_TRUE(grid.cellAlignment(0, 2) & Qt::AlignRight);
}

TEST(FlexGrid, ResizeKeepsTextsAndNoColourIsDistinct) {
    FlexGrid grid;
    grid.setRows(3);
    grid.setCols(2);
    grid.setTextMatrix(2, 1, "x");
    grid.setCellBackColor(2, 1, QColor(Qt::red));
    grid.setCols(4);
    EXPECT_EQ(grid.textMatrix(2, 1), "x");
    EXPECT_EQ(grid.cellBackColor(2, 1), QColor(Qt::red));
    EXPECT_FALSE(grid.cellBackColor(1, 1).has_value());
    grid.setRows(2);
    grid.setRows(3);
    EXPECT_EQ(grid.textMatrix(2, 1), "");
    EXPECT_FALSE(grid.cellBackColor(2, 1).has_value());
    EXPECT_EQ(grid.textMatrix(99, 99), "");  // outside the grid reads empty
}

TEST(FlexGrid, MergedRowSpansEqualNeighbours) {
    FlexGrid grid;
    {
        FlexGrid::Update batch(grid);
        grid.setRows(2);
        grid.setCols(4);
        for (int c = 0; c < 4; ++c) grid.setTextMatrix(0, c, c < 3 ? "Gas" : "Time");
        grid.setMergeCells(true);
        grid.setMergeRow(0, true);
    }
    EXPECT_EQ(grid.columnSpan(0, 0), 3);
    EXPECT_EQ(grid.columnSpan(0, 3), 1);
    EXPECT_EQ(grid.columnSpan(1, 0), 1);
}

TEST(FlexGrid, ValidateEditCanVetoAndAfterEditFollowsAcceptedText) {
    FlexGrid grid;
    grid.setRows(2);
    grid.setCols(2);
    grid.setEditable(true);
    int afterEdits = 0;
    QObject::connect(&grid, &FlexGrid::validateEdit,
                     [](int, int, QString* text, bool* cancel) { *cancel = *text == "bad"; });
    QObject::connect(&grid, &FlexGrid::afterEdit, [&](int, int) { ++afterEdits; });
    auto* delegate = grid.itemDelegate();
    QWidget* editor =
        delegate->createEditor(grid.viewport(), QStyleOptionViewItem(), grid.model()->index(1, 1));
    ASSERT_NE(editor, nullptr);
    editor->setProperty("text", "bad");
    delegate->setModelData(editor, grid.model(), grid.model()->index(1, 1));
    EXPECT_EQ(grid.textMatrix(1, 1), "");
    editor->setProperty("text", "12");
    delegate->setModelData(editor, grid.model(), grid.model()->index(1, 1));
    EXPECT_EQ(grid.textMatrix(1, 1), "12");
    EXPECT_EQ(afterEdits, 1);
    delete editor;
}

// The view forgets hidden sections at every model reset; the grid keeps them as its own state.
TEST(FlexGridHidden, HiddenRowsAndColumnsSurviveEveryBatchAndDieWithTheirCut) {
    platform::FlexGrid grid;
    {
        platform::FlexGrid::Update batch(grid);
        grid.setCols(6);
        grid.setRows(10);
        grid.setColHidden(4, true);
        grid.setRowHidden(7, true);
    }
    EXPECT_TRUE(grid.isColumnHidden(4));
    EXPECT_TRUE(grid.isRowHidden(7));
    grid.setTextMatrix(1, 1, "x");
    grid.setRows(12);  // a batch of its own
    EXPECT_TRUE(grid.isColumnHidden(4));
    EXPECT_TRUE(grid.isRowHidden(7));
    EXPECT_FALSE(grid.isColumnHidden(3));
    {
        platform::FlexGrid::Update batch(grid);
        grid.setRowHidden(7, false);
        grid.setCols(2);
        grid.setCols(6);
    }
    EXPECT_FALSE(grid.isRowHidden(7));
    EXPECT_FALSE(grid.colHidden(4));
    EXPECT_FALSE(grid.isColumnHidden(4));
}
