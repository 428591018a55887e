#include <gtest/gtest.h>

#include <QCoreApplication>

#include <QFont>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTableView>

#include <optional>

#include "platform/widgets/FlexGrid.h"
#include "platform/widgets/TextContrast.h"
#include "platform/widgets/Twips.h"
#include "platform/widgets/TypedKey.h"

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

// What a column's texts need: its widest text, hidden rows and merged runs left out; and the
// height that shows every row.
TEST(FlexGrid, TextWidthsAndTheHeightOfAllRows) {
    FlexGrid grid;
    {
        FlexGrid::Update batch(grid);
        grid.setRows(4);
        grid.setCols(3);
        grid.setTextMatrix(0, 0, "No");
        grid.setTextMatrix(1, 0, "a much longer text");
        grid.setTextMatrix(2, 0, "an even much longer, hidden text");
        grid.setRowHidden(2, true);
        for (int c = 1; c < 3; ++c) grid.setTextMatrix(3, c, "a merged run over two columns");
        grid.setTextMatrix(1, 2, "x");
        grid.setMergeCells(true);
        grid.setMergeRow(3, true);
    }
    const std::vector<double> needs = grid.textWidthsTwips();
    ASSERT_EQ(needs.size(), 3u);
    const double dpi = screenDpi();
    const double longText = pixelsToTwips(grid.fontMetrics().horizontalAdvance("a much longer text"), dpi);
    EXPECT_GT(needs[0], longText);
    EXPECT_LT(needs[0], longText + 300);
    EXPECT_EQ(needs[1], 0);
    EXPECT_LT(needs[2], longText);
    grid.setColHidden(1, true);
    EXPECT_EQ(grid.hiddenCols(), (std::vector<bool>{false, true, false}));

    const double rowHeight = pixelsToTwips(grid.verticalHeader()->defaultSectionSize(), dpi);
    grid.resize(2000, 100);
    EXPECT_NEAR(grid.allRowsHeightTwips(), 3 * rowHeight + pixelsToTwips(2 * grid.frameWidth(), dpi), 1);
}

// Every row's text counts where every row is asked for, and a text changed after a measure, a row
// shown again or another font is measured anew.
TEST(FlexGrid, TextWidthsFollowEveryChangeOfTheTexts) {
    FlexGrid grid;
    {
        FlexGrid::Update batch(grid);
        grid.setRows(3000);
        grid.setCols(2);
        for (int r = 0; r < 3000; ++r) grid.setTextMatrix(r, 1, "1.0");
        grid.setTextMatrix(2999, 1, "2026/12/17 10:15:00");
    }
    const auto need = [&] { return grid.textWidthsTwips(grid.rows()).at(1); };
    const double dpi = screenDpi();
    const double date = pixelsToTwips(grid.fontMetrics().horizontalAdvance("2026/12/17 10:15:00"), dpi);
    EXPECT_GT(need(), date);  // the last row's date, far below the first hundred rows
    EXPECT_LT(grid.textWidthsTwips().at(1), date);

    grid.setRowHidden(2999, true);
    EXPECT_LT(need(), date);
    grid.setRowHidden(2999, false);
    EXPECT_GT(need(), date);

    grid.setTextMatrix(2999, 1, "1.0");
    EXPECT_LT(need(), date);
    const double reset = pixelsToTwips(grid.fontMetrics().horizontalAdvance("No date (clock reset)"), dpi);
    {
        FlexGrid::Update batch(grid);
        grid.setTextMatrix(17, 1, "No date (clock reset)");
        EXPECT_GT(need(), reset);  // asked inside the batch
    }
    EXPECT_GT(need(), reset);
    grid.model()->setData(grid.model()->index(17, 1), "1.0", Qt::EditRole);  // an edit
    EXPECT_LT(need(), reset);

    const double small = need();
    QFont large = grid.font();
    large.setPointSizeF(large.pointSizeF() * 2);
    grid.setFont(large);
    EXPECT_GT(need(), small * 1.5);
}

// A column of dates or numbers is measured by the shape of its texts where the font allows: the need
// of each text is still its own advance, in fonts of Latin and Japanese faces, whatever its digits.
TEST(FlexGrid, ATextsNeedIsItsOwnAdvanceWhateverItsDigits) {
    const QStringList texts = {"2026/12/17 10:15:00",
                               "1111/11/11 11:11:11",
                               "2000/01/01 0:00:00",
                               "12.5 vol%",
                               "-1.0",
                               "1",
                               "11",
                               "47",
                               "No date (clock reset)",
                               "日付なし（時計リセット）",
                               "残り180日",
                               "T1 11 1/7"};
    // Liberation Serif kerns "11"; the digits of Noto Serif CJK JP differ in width.
    for (const char* face :
         {"Arial", "Liberation Serif", "DejaVu Sans", "Noto Sans CJK JP", "Noto Serif CJK JP"})
        for (const double points : {9.0, 14.0}) {
            FlexGrid grid;
            grid.setFont(QFont(QString::fromLatin1(face), int(points)));
            grid.setRows(1);
            grid.setCols(1);
            for (const QString& text : texts) {
                grid.setTextMatrix(0, 0, text);
                const int advance = grid.fontMetrics().horizontalAdvance(text);
                EXPECT_EQ(grid.textWidthsTwips().at(0),
                          pixelsToTwips(advance + grid.cellMarginPixels(), screenDpi()))
                    << face << " " << points << " " << text.toStdString();
            }
        }
}

// A person widens or narrows a column by dragging the line at its right edge in the head row; a
// drag elsewhere in the head row widens nothing, and a click on the line is no click on a cell.
TEST(FlexGrid, APersonWidensAColumnByItsEdgeInTheHeadRow) {
    FlexGrid grid;
    grid.setFormatString("No.|SerialNo|CH4|Last Download");
    grid.setRows(4);
    for (int c = 0; c < 4; ++c) grid.setColWidthTwips(c, 900);  // 60 pixels
    grid.resize(600, 200);
    grid.show();
    QCoreApplication::processEvents();
    // The head band: the part over the grid's first row that shows the non-fixed columns.
    QTableView* heads = nullptr;
    for (QTableView* part : grid.findChildren<QTableView*>())
        if (part->isVisible() && !part->isColumnHidden(2) && part->isColumnHidden(0)) heads = part;
    ASSERT_NE(heads, nullptr);
    int clicks = 0;
    QObject::connect(&grid, &FlexGrid::cellClicked, [&](int, int) { ++clicks; });
    const auto send = [&](QEvent::Type type, int x, Qt::MouseButtons buttons) {
        const QPointF at(x, 5);
        QMouseEvent event(type, at, heads->viewport()->mapToGlobal(at),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(heads->viewport(), &event);
    };
    const int edge = heads->columnViewportPosition(2) + heads->columnWidth(2);
    send(QEvent::MouseMove, edge + 1, Qt::NoButton);
    EXPECT_EQ(heads->viewport()->cursor().shape(), Qt::SplitHCursor);
    send(QEvent::MouseButtonPress, edge + 1, Qt::LeftButton);
    send(QEvent::MouseMove, edge + 41, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, edge + 41, Qt::NoButton);
    EXPECT_EQ(grid.columnWidth(2), 100);
    EXPECT_EQ(heads->columnWidth(2), 100);
    EXPECT_NEAR(grid.colWidthTwips(2), 1500, 1e-9);
    EXPECT_EQ(clicks, 0);
    // The window's layout at a resize leaves the person's width; the next fill takes it back.
    grid.setColWidthTwips(2, 900);
    EXPECT_EQ(grid.columnWidth(2), 100);
    grid.setColWidthTwips(3, 1200);
    EXPECT_EQ(grid.columnWidth(3), 80);
    grid.setRows(5);
    grid.setColWidthTwips(2, 900);
    EXPECT_EQ(grid.columnWidth(2), 60);

    // Narrowed by hand, a column stays wide enough to be found again.
    const int wider = heads->columnViewportPosition(2) + heads->columnWidth(2);
    send(QEvent::MouseButtonPress, wider, Qt::LeftButton);
    send(QEvent::MouseMove, wider - 400, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, wider - 400, Qt::NoButton);
    EXPECT_LT(grid.columnWidth(2), 60);
    EXPECT_GE(grid.columnWidth(2), 8);
    EXPECT_EQ(heads->columnWidth(2), grid.columnWidth(2));

    // In the middle of a head the press is the cell's.
    grid.setColWidthTwips(3, 900);
    const int middle = heads->columnViewportPosition(3) + heads->columnWidth(3) / 2;
    send(QEvent::MouseMove, middle, Qt::NoButton);
    EXPECT_NE(heads->viewport()->cursor().shape(), Qt::SplitHCursor);
    send(QEvent::MouseButtonPress, middle, Qt::LeftButton);
    send(QEvent::MouseMove, middle + 40, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, middle + 40, Qt::NoButton);
    EXPECT_EQ(grid.columnWidth(3), 60);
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

// An edit ended from outside (a command that acts on the grid's values) is ended as Enter ends it:
// a refused text stays in the open editor with the text the check left there, and the view's own
// ways out (the keyboard leaving, another cell chosen) drop nothing; Esc abandons it.
TEST(FlexGrid, AnEditEndedFromOutsideIsCheckedAsEnterChecksIt) {
    FlexGrid grid;
    grid.setRows(3);
    grid.setCols(2);
    grid.setEditable(true);
    QObject::connect(&grid, &FlexGrid::validateEdit, [](int, int, QString* text, bool* cancel) {
        if (text->trimmed().isEmpty()) *text = QStringLiteral("-----");
        *cancel = text->toInt() <= 0;
    });
    grid.show();
    const QModelIndex cell = grid.model()->index(1, 1);
    EXPECT_TRUE(grid.endEdit()) << "no edit open";
    grid.setCurrentIndex(cell);
    grid.edit(cell);
    auto* editor = grid.viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral(" "));
    EXPECT_FALSE(grid.endEdit());
    EXPECT_TRUE(grid.editing());
    EXPECT_EQ(editor->text(), QStringLiteral("-----"));
    editor->setText(QStringLiteral("9x"));
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QCoreApplication::sendEvent(&grid, &down);
    EXPECT_EQ(grid.currentIndex(), cell);
    EXPECT_EQ(editor->text(), QStringLiteral("9x"));
    EXPECT_EQ(grid.textMatrix(1, 1), QString());

    editor->setText(QStringLiteral("12"));
    EXPECT_TRUE(grid.endEdit());
    EXPECT_FALSE(grid.editing());
    EXPECT_EQ(grid.textMatrix(1, 1), QStringLiteral("12"));

    grid.edit(cell);
    editor = grid.viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("40"));
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(editor, &esc);
    EXPECT_TRUE(grid.endEdit()) << "abandoned: nothing left to end";
    EXPECT_EQ(grid.textMatrix(1, 1), QStringLiteral("12"));
}

// What a key types, as the key filters judge it: keys that edit or move without typing (Delete, select
// all, copy, cursor keys) are no character, with the texts the desk gives them.
TEST(TypedKey, OnlyKeysThatTypeAreJudged) {
    struct Case {
        const char* what;
        int key;
        Qt::KeyboardModifiers modifiers;
        const char* text;
        std::optional<int> typed;
    };
    const Case cases[] = {
        {"a letter", Qt::Key_A, Qt::NoModifier, "a", 'a'},
        {"Backspace", Qt::Key_Backspace, Qt::NoModifier, "\b", 8},
        {"Backspace without a text", Qt::Key_Backspace, Qt::NoModifier, "", 8},
        {"Enter", Qt::Key_Return, Qt::NoModifier, "\r", 13},
        {"Escape", Qt::Key_Escape, Qt::NoModifier, "\x1b", 27},
        {"paste", Qt::Key_V, Qt::ControlModifier, "\x16", 22},
        {"Delete", Qt::Key_Delete, Qt::NoModifier, "\x7f", std::nullopt},
        {"Delete without a text", Qt::Key_Delete, Qt::NoModifier, "", std::nullopt},
        {"select all", Qt::Key_A, Qt::ControlModifier, "\x01", std::nullopt},
        {"copy", Qt::Key_C, Qt::ControlModifier, "\x03", std::nullopt},
        {"a cursor key", Qt::Key_Left, Qt::NoModifier, "", std::nullopt},
    };
    for (const Case& c : cases) {
        const QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers, QString::fromLatin1(c.text));
        EXPECT_EQ(TypedKey(event), c.typed) << c.what;
    }
}

// In an open editor, with the texts the desk gives the keys: Escape drops the edit and the cell keeps
// its text, whatever the key filter refuses; Delete and select all edit without reaching the filter;
// characters and Backspace reach it.
TEST(FlexGrid, EscapeDropsAnEditAndDeleteAndSelectAllEdit) {
    FlexGrid grid;
    grid.setRows(2);
    grid.setCols(2);
    grid.setEditable(true);
    grid.setTextMatrix(1, 1, "OLD");
    QList<int> judged;
    int validated = 0, afterEdits = 0;
    QObject::connect(&grid, &FlexGrid::keyPressEdit, [&](int, int, int* key) {
        judged << *key;
        if (*key != 8 && !(*key >= 'A' && *key <= 'Z')) *key = 0;
    });
    QObject::connect(&grid, &FlexGrid::validateEdit, [&](int, int, QString*, bool*) { ++validated; });
    QObject::connect(&grid, &FlexGrid::afterEdit, [&](int, int) { ++afterEdits; });
    grid.show();
    const QModelIndex cell = grid.model()->index(1, 1);
    const auto press = [](QWidget* to, int key, Qt::KeyboardModifiers modifiers, const char* text) {
        QKeyEvent event(QEvent::KeyPress, key, modifiers, QString::fromLatin1(text));
        QCoreApplication::sendEvent(to, &event);
    };
    grid.setCurrentIndex(cell);
    grid.edit(cell);
    auto* editor = grid.viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setCursorPosition(0);
    press(editor, Qt::Key_Delete, Qt::NoModifier, "\x7f");
    EXPECT_EQ(editor->text(), "LD");
    press(editor, Qt::Key_A, Qt::ControlModifier, "\x01");
    EXPECT_EQ(editor->selectedText(), "LD");
    press(editor, Qt::Key_X, Qt::ShiftModifier, "X");
    press(editor, Qt::Key_Period, Qt::NoModifier, ".");
    press(editor, Qt::Key_Backspace, Qt::NoModifier, "\b");
    EXPECT_EQ(judged, (QList<int>{'X', '.', 8}));
    EXPECT_EQ(editor->text(), "");
    press(editor, Qt::Key_Escape, Qt::NoModifier, "\x1b");
    EXPECT_FALSE(grid.editing());
    EXPECT_EQ(grid.textMatrix(1, 1), "OLD");
    EXPECT_EQ(judged.size(), 3) << "Escape is no character";
    EXPECT_EQ(validated, 0);
    EXPECT_EQ(afterEdits, 0);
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

// What the user sees at a point of the grid (grid coordinates): the cell of whichever view shows it.
QModelIndex cellSeenAt(FlexGrid& grid, const QPoint& at) {
    for (QWidget* w = grid.childAt(at); w && w != &grid; w = w->parentWidget())
        if (auto* view = qobject_cast<QAbstractItemView*>(w->parentWidget()); view && view->viewport() == w)
            return view->indexAt(w->mapFrom(&grid, at));
    return {};
}

struct FixedShape {
    int fixedRows, fixedCols;
    bool mergeHead;  // equal neighbours of row 0 show as one cell
};

// A table of 720 samples scrolled anywhere keeps its head row and its fixed column in view; heads
// stand over their own columns, fixed cells beside their own rows, and every other cell can still
// be scrolled into view.
TEST(FlexGridFixed, FixedRowsAndColumnsStayInViewWhileTheOtherCellsScroll) {
    const FixedShape shapes[] = {{1, 1, false}, {2, 1, true}, {1, 0, false}, {0, 1, false}};
    struct Target {
        int row, col;
    };
    const Target targets[] = {{3, 1}, {361, 2}, {720, 7}, {361, 6}};
    for (const FixedShape& shape : shapes) {
        SCOPED_TRACE(testing::Message() << "fixed " << shape.fixedRows << " x " << shape.fixedCols);
        FlexGrid grid;
        {
            FlexGrid::Update batch(grid);
            grid.setCols(8);
            grid.setRows(721);
            grid.setFixedRows(shape.fixedRows);
            grid.setFixedCols(shape.fixedCols);
            for (int r = 0; r < grid.rows(); ++r)
                for (int c = 0; c < grid.cols(); ++c)
                    grid.setTextMatrix(
                        r, c, r == 0 && shape.mergeHead && c >= 2 ? "Gas" : QString("%1,%2").arg(r).arg(c));
            grid.setColHidden(3, true);
            grid.setMergeCells(shape.mergeHead);
            grid.setMergeRow(0, shape.mergeHead);
        }
        grid.resize(360, 240);
        grid.show();
        QCoreApplication::processEvents();
        const QRect inner = grid.contentsRect();
        const int headY = inner.top() + 3, leftX = inner.left() + 3;
        const int lastFixedRow = shape.fixedRows - 1;  // just above the scrolled cells

        grid.scrollToTop();
        EXPECT_EQ(grid.rowAt(0), shape.fixedRows) << "the first row below the fixed ones comes first";
        for (const Target& t : targets) {
            SCOPED_TRACE(testing::Message() << "scrolled to " << t.row << ", " << t.col);
            const QModelIndex target = grid.model()->index(t.row, t.col);
            grid.scrollTo(target, QAbstractItemView::PositionAtCenter);
            QCoreApplication::processEvents();
            const QPoint cell = grid.visualRect(target).center() + grid.viewport()->pos();
            ASSERT_TRUE(inner.contains(cell));
            EXPECT_EQ(cellSeenAt(grid, cell), target);
            if (shape.fixedRows > 0) {
                const QModelIndex head = cellSeenAt(grid, {cell.x(), headY});
                EXPECT_EQ(head.row(), 0);
                EXPECT_EQ(head.column(), shape.mergeHead && t.col >= 2 ? 2 : t.col);
                EXPECT_EQ(cellSeenAt(grid, {cell.x(), grid.viewport()->pos().y() - 3}).row(), lastFixedRow);
            }
            if (shape.fixedCols > 0) {
                EXPECT_EQ(cellSeenAt(grid, {leftX, cell.y()}), grid.model()->index(t.row, 0));
                if (shape.fixedRows > 0) {
                    EXPECT_EQ(cellSeenAt(grid, {leftX, headY}), grid.model()->index(0, 0));
                }
            }
        }
        // To every caller the fixed cells are still cells of the grid.
        EXPECT_EQ(grid.rows(), 721);
        EXPECT_EQ(grid.textMatrix(0, 1), "0,1");
    }
}

// Callers scroll by any cell of a row or a column, the fixed ones included.
TEST(FlexGridFixed, ACellOfAFixedColumnOrRowScrollsTheGridAlongItOnly) {
    FlexGrid grid;
    {
        FlexGrid::Update batch(grid);
        grid.setCols(12);
        grid.setRows(721);
    }
    grid.resize(360, 240);
    grid.show();
    QCoreApplication::processEvents();
    grid.scrollTo(grid.model()->index(1, 9));
    const int left = grid.columnAt(0);
    ASSERT_GT(left, 1);
    grid.scrollTo(grid.model()->index(500, 0), QAbstractItemView::PositionAtTop);
    EXPECT_EQ(grid.rowAt(0), 500);
    EXPECT_EQ(grid.columnAt(0), left);
    grid.scrollTo(grid.model()->index(0, 1), QAbstractItemView::PositionAtTop);
    EXPECT_EQ(grid.columnAt(0), 1);
    EXPECT_EQ(grid.rowAt(0), 500);
}

// A desktop palette, light or dark, as a person may choose it.
QPalette deskPalette(bool dark) {
    QPalette p;
    const QColor window = dark ? QColor(0x35, 0x35, 0x35) : QColor(0xEF, 0xEF, 0xEF);
    const QColor base = dark ? QColor(0x2A, 0x2A, 0x2A) : QColor(Qt::white);
    const QColor text = dark ? QColor(Qt::white) : QColor(Qt::black);
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::Button}) p.setColor(role, window);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        p.setColor(role, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, base);
    return p;
}

// The colour of the cell's painted back (a pixel just inside its corner) and the ink of its text
// (the pixel farthest from the back).
std::pair<QColor, QColor> paintedCell(const QImage& shot, const QRect& cell) {
    const QColor back = shot.pixelColor(cell.topLeft() + QPoint(2, 2));
    QColor ink = back;
    double farthest = 0;
    for (int y = cell.top() + 1; y < cell.bottom(); ++y)
        for (int x = cell.left() + 1; x < cell.right(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            if (const double ratio = contrastRatio(c, back); ratio > farthest) {
                farthest = ratio;
                ink = c;
            }
        }
    return {back, ink};
}

// Fixed cells, cells of a colour of their own and plain cells read on a light and on a dark desk:
// the fixed cells take the palette's button colours (again when the palette changes), a cell's own
// colour takes the text that reads on it.
TEST(FlexGridPalette, EveryCellReadsOnALightAndADarkDesk) {
    struct Cell {
        const char* name;
        int row, col;
        std::optional<QColor> own;
    };
    const Cell cells[] = {
        {"heading", 0, 1, {}},
        {"fixed column", 2, 0, {}},
        {"plain", 2, 2, {}},
        {"white (a valid name)", 1, 1, QColor(Qt::white)},
        {"red (due, invalid)", 1, 2, QColor(255, 0, 0)},
        {"orange (due soon)", 2, 1, QColor(255, 165, 0)},
        {"caption shade", 1, 3, QColor(224, 224, 224)},
    };
    FlexGrid grid;
    QFont font = grid.font();
    font.setPixelSize(18);  // stems wide enough to carry the text's own colour
    grid.setFont(font);
    {
        FlexGrid::Update batch(grid);
        grid.setCols(4);
        grid.setRows(4);
        for (int r = 0; r < grid.rows(); ++r)
            for (int c = 0; c < grid.cols(); ++c) grid.setTextMatrix(r, c, "HHH");
        for (const Cell& cell : cells)
            if (cell.own) grid.setCellBackColor(cell.row, cell.col, cell.own);
    }
    for (int c = 0; c < grid.cols(); ++c) grid.setColumnWidth(c, 90);
    grid.resize(420, 200);
    grid.show();
    grid.select(3, 3);  // the current cell, marked as such, is none of those looked at
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        const QPalette palette = deskPalette(dark);
        grid.setPalette(palette);
        QCoreApplication::processEvents();
        const QImage shot = grid.grab().toImage();
        for (const Cell& cell : cells) {
            SCOPED_TRACE(cell.name);
            const QModelIndex index = grid.model()->index(cell.row, cell.col);
            // Where the cell shows, in grid coordinates: in whichever view shows it.
            QRect at;
            QList<QAbstractItemView*> views = grid.findChildren<QAbstractItemView*>();
            views << &grid;
            for (QAbstractItemView* v : views) {
                const QRect r = v->visualRect(index).translated(v->viewport()->mapTo(&grid, QPoint(0, 0)));
                if (v->isVisible() && r.isValid() && cellSeenAt(grid, r.center()) == index) at = r;
            }
            ASSERT_TRUE(at.isValid());
            const auto [back, ink] = paintedCell(shot, at);
            const bool fixed = cell.row < grid.fixedRows() || cell.col < grid.fixedCols();
            if (cell.own) {
                EXPECT_EQ(back, *cell.own) << back.name().toStdString();
            } else if (fixed) {
                EXPECT_EQ(back, palette.color(QPalette::Button)) << back.name().toStdString();
            }
            EXPECT_GE(contrastRatio(back, ink), 4.5)
                << back.name().toStdString() << " under " << ink.name().toStdString();
        }
    }
}
