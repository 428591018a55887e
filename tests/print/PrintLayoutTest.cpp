// Layout arithmetic of the printed pages on the recording surface (a character is 0.6 of the font
// size wide, a line 1.2 of it high): alignment codes, the title line, the row printer, and the
// tables that copy a window's grid, with their continuation pages.
#include <gtest/gtest.h>

#include <QColor>

#include "core/modMain.h"
#include "platform/OleDate.h"
#include "platform/UiLanguage.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/widgets/RecordingTarget.h"
#include "print/PrintAlign.h"
#include "print/frmPrint.h"
#include "records/LogHeader.h"
#include "records/LogType.h"
#include "records/clsAlarm.h"
#include "records/clsInterval.h"
#include "records/clsSnapShot.h"
#include "tests/print/PrintTestSupport.h"

namespace {

using platform::DrawCall;
using platform::RecordingTarget;

constexpr double W = printtest::kPortraitWidth, H = printtest::kPortraitHeight;
constexpr double kRow = 1.1 * 9 * 24;  // a 9-point row

const DrawCall* textCall(const RecordingTarget& t, const QString& text, int nth = 0) {
    for (const DrawCall& c : t.calls)
        if (c.kind == DrawCall::Text && c.text == text && nth-- == 0) return &c;
    return nullptr;
}

int countOf(const RecordingTarget& t, DrawCall::Kind kind) {
    return int(
        std::count_if(t.calls.begin(), t.calls.end(), [kind](const DrawCall& c) { return c.kind == kind; }));
}

void fillGrid(platform::FlexGrid& grid, int dataRows, int cols = 4) {
    grid.setCols(cols);
    grid.setRows(dataRows + 1);
    for (int c = 0; c < cols; ++c) grid.setTextMatrix(0, c, QStringLiteral("head%1").arg(c));
    for (int r = 1; r <= dataRows; ++r) {
        grid.setTextMatrix(r, 0, QString::number(r));
        for (int c = 1; c < cols; ++c) grid.setTextMatrix(r, c, QStringLiteral("v%1.%2").arg(r).arg(c));
    }
}

class PrintLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::setUiLanguage(platform::UiLanguage::English);
        platform::setNowForTesting(platform::makeDate(2024, 3, 5, 14, 7, 9));
        records::LogHeader h;
        h.Gas[0].Name = QStringLiteral("CH4");
        h.Gas[0].Full = 100;
        h.Gas[0].Point = 0;
        h.Gas[0].Unit = QStringLiteral("%LEL");
        for (int f : {0, 1, 3, 4}) {
            interval.setGasListInfo(0, f, records::GasListInfoValue(h, 0, f));
            alarm.setGasListInfo(0, f, records::GasListInfoValue(h, 0, f));
        }
        form.setBrowseGrid(&grid);
        form.setIntervalData(&interval);
        form.setAlarmData(&alarm);
    }
    void TearDown() override {
        platform::setNowForTesting(-1);
        platform::setUiLanguage(platform::UiLanguage::System);
    }

    frmPrint form;
    platform::FlexGrid grid;
    clsInterval interval;
    clsAlarm alarm;
};

TEST(PrintAlignTest, EachCodePlacesTheTextInItsColumn) {
    struct Case {
        int code;
        const char* text;
        double start;
    };
    // Column 1000..3000, text 400 wide: centred at 1800, right-with-margin at 2200 (ends at 80 %).
    const Case cases[] = {{0, "abc", 1000}, {1, "abc", 1800}, {2, "12", 2200},    {3, "12.5", 2200},
                          {3, "abc", 1800}, {4, "---", 1800}, {4, "-----", 1800}, {4, " 12 ", 1800},
                          {4, "abc", 1000}, {4, "a-b", 1000}, {9, "12", 1000}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(PrintAlign::CellTextStart(1000, 3000, c.code, QString::fromLatin1(c.text), 400),
                         c.start)
            << c.code << " " << c.text;
}

TEST(PrintAlignTest, ATextMayTakeItsColumnAndTheEmptyOnesAfterItUpToAGapBeforeTheNextText) {
    struct Case {
        const char* what;
        std::vector<double> edges;
        std::vector<int> codes;
        QStringList texts;
        std::vector<double> widths;
        std::vector<double> rooms;
    };
    const double g = PrintAlign::kCellGap, page = 10000;
    const Case cases[] = {
        // A centred number keeps its centre (350): a date at its column's edge leaves it the room to
        // the gap before that edge, a centred date the room to the gap before where it starts.
        {"number, date",
         {200, 500, 2500},
         {1, 0},
         {"442", "2024/06/01"},
         {300, 1000},
         {2 * (500 - g - 350), page - g - 500}},
        {"number, centred date",
         {200, 500, 2500},
         {1, 1},
         {"442", "2024/06/01"},
         {300, 1000},
         {2 * 350, 2 * 1000}},
        // A centred date too wide for its column is made to fit it: it starts no further left than
        // its column's edge.
        {"number, wide date",
         {200, 500, 2500},
         {1, 1},
         {"442", "2024/06/01"},
         {300, 2500},
         {2 * (500 - g - 350), 2 * 1000}},
        // A label runs over the empty cell to the value; the value runs to the page's edge.
        {"label, empty, value",
         {200, 1000, 4000, 6000},
         {0, 0, 0},
         {"Last Download", "", "x"},
         {1300, 0, 100},
         {4000 - g - 200, 0, page - g - 4000}},
        // Before the first text its margin is free; after a text the next one keeps its own column.
        {"empty, centred", {1000, 2000, 3000}, {1, 1}, {"", "x"}, {0, 100}, {0, 2 * 2500}},
        {"text, empty, centred",
         {0, 1000, 2000, 3000},
         {0, 0, 1},
         {"a", "", "x"},
         {100, 0, 100},
         {2450 - g, 0, 1000}},
        // Right-aligned ends at 80 % of its column, so only its start can move, to the column's edge.
        {"right", {0, 1000, 2000}, {0, 2}, {"a", "12"}, {100, 200}, {1600 - g, 800}},
        // Codes 3 and 4 choose by the text.
        {"code 3",
         {0, 1000, 2000, 3000},
         {0, 3, 3},
         {"a", "12", "ab"},
         {100, 200, 200},
         {1600 - g, 800, 1000}},
        {"code 4",
         {0, 1000, 2000, 3000},
         {0, 4, 4},
         {"a", "-----", "ab"},
         {100, 500, 200},
         {1250 - g, 2 * (500 - g), page - g - 2000}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PrintAlign::CellRooms(c.edges, c.codes, c.texts, c.widths, page), c.rooms) << c.what;

    EXPECT_DOUBLE_EQ(PrintAlign::FittedSize(9, 300, 300), 9);
    EXPECT_DOUBLE_EQ(PrintAlign::FittedSize(9, 300, 200), 6);
    EXPECT_DOUBLE_EQ(PrintAlign::FittedSize(9, 0, 0), 9);
}

TEST_F(PrintLayoutTest, TheTitleLineAndTheRowPrinter) {
    RecordingTarget page(W, H, true);
    page.setFontName(QStringLiteral("Courier"));
    form.setDataType(records::kTypeSnapShot);
    form.PrintPageTitle(page);

    const DrawCall* title = textCall(page, "ZD-4410 Data Logger");
    ASSERT_TRUE(title);
    EXPECT_DOUBLE_EQ(title->x1, 10 + 0.02 * W);
    EXPECT_DOUBLE_EQ(title->y1, 10);
    EXPECT_EQ(title->fontSize, 12);
    EXPECT_TRUE(title->bold);
    const DrawCall* kind = textCall(page, "  (Snap Shot)");
    ASSERT_TRUE(kind);
    EXPECT_DOUBLE_EQ(kind->x1, title->x1 + 19 * 12 * 12);
    // The date ends 300 twips inside the right edge, its top level with the title's.
    const DrawCall* date = textCall(page, "2024/03/05 14:07:09");
    ASSERT_TRUE(date);
    EXPECT_DOUBLE_EQ(date->x1, W - 19 * 9 * 12 - 300);
    EXPECT_DOUBLE_EQ(date->y1, 10);
    EXPECT_EQ(date->fontSize, 9);
    EXPECT_TRUE(date->bold);
    EXPECT_DOUBLE_EQ(page.currentX(), 0);
    EXPECT_DOUBLE_EQ(page.currentY(), 10 + 9 * 24);
    EXPECT_FALSE(page.fontBold());
    EXPECT_EQ(page.fontName(), "Arial");

    // An empty cell prints nothing and still moves one row down.
    const size_t before = page.calls.size();
    form.PrintRow(page, {QString()});
    EXPECT_EQ(page.calls.size(), before);
    EXPECT_DOUBLE_EQ(page.currentY(), 10 + 9 * 24 + kRow);

    form.setColumns(page, {0.1, 0.3, 0.5});
    form.ColAlign[0] = 0;
    form.ColAlign[1] = 1;
    const double y = page.currentY();
    form.PrintRow(page, {"ab", "cd"});
    EXPECT_DOUBLE_EQ(textCall(page, "ab")->x1, float(0.1 * W));
    EXPECT_DOUBLE_EQ(textCall(page, "cd")->x1, float(0.3 * W) + (float(0.5 * W) - float(0.3 * W) - 216) / 2);
    EXPECT_DOUBLE_EQ(textCall(page, "cd")->y1, y);
}

TEST_F(PrintLayoutTest, AnIntervalTableLeftAlignsEventCellsAndContinuesWithTitleAndHeads) {
    fillGrid(grid, 150);
    grid.setCellBackColor(3, 2, QColor(Qt::red));
    form.setDataType(records::kTypeInterval);
    RecordingTarget page(W, H, true);
    form.PrintPageTitle(page);
    form.PrintTrendTable(page);

    EXPECT_DOUBLE_EQ(textCall(page, "v3.2")->x1, float(0.25 * W));  // an event cell
    EXPECT_GT(textCall(page, "v3.3")->x1, float(0.40 * W));         // a plain cell, centred
    EXPECT_GT(textCall(page, "3")->x1, float(0.02 * W));
    // The number and date heads are the program's texts; the gas columns keep the heads the
    // window's table gives them, as the fifth gas may stand in for the first.
    EXPECT_EQ(textCall(page, "head0"), nullptr);
    EXPECT_EQ(textCall(page, "head1"), nullptr);
    EXPECT_TRUE(textCall(page, "head2"));
    EXPECT_TRUE(textCall(page, "head3"));

    // Every page starts with the title; pages after the first have the heads at 0.1 x the width,
    // the separator under them, then the next row.
    const int pages = countOf(page, DrawCall::NewPage) + 1;
    ASSERT_GE(pages, 3);
    int lastRowOnPage = 0;
    for (size_t i = 0; i < page.calls.size(); ++i) {
        const DrawCall& c = page.calls[i];
        if (c.kind == DrawCall::Text && c.x1 < 0.05 * W && c.text.toInt() > 0) {
            EXPECT_LE(c.y1, 0.95 * H);
            lastRowOnPage = c.text.toInt();
        }
        if (c.kind != DrawCall::NewPage) continue;
        EXPECT_EQ(page.calls[i + 1].text, "ZD-4410 Data Logger");
        const DrawCall* head = nullptr;
        size_t j = i + 1;
        for (; j < page.calls.size() && !head; ++j)
            if (page.calls[j].text == "No") head = &page.calls[j];
        ASSERT_TRUE(head);
        EXPECT_DOUBLE_EQ(head->y1, 0.1 * W);
        while (page.calls[j].kind == DrawCall::Text) ++j;
        EXPECT_EQ(page.calls[j].kind, DrawCall::Line);
        EXPECT_DOUBLE_EQ(page.calls[j].y1, 0.1 * W + kRow + 30);
        EXPECT_EQ(page.calls[j + 1].text, QString::number(lastRowOnPage + 1));
    }
    EXPECT_EQ(lastRowOnPage, 150);

    // A table that ends exactly where the first page broke gets no page after its last row.
    const DrawCall* firstBreak = &*std::find_if(
        page.calls.begin(), page.calls.end(), [](const DrawCall& c) { return c.kind == DrawCall::NewPage; });
    int rowsOnFirstPage = 0;
    for (const DrawCall* c = &page.calls.front(); c != firstBreak; ++c)
        if (c->kind == DrawCall::Text && c->x1 < 0.05 * W && c->text.toInt() > 0)
            rowsOnFirstPage = c->text.toInt();
    fillGrid(grid, rowsOnFirstPage);
    RecordingTarget exact(W, H, true);
    form.PrintPageTitle(exact);
    form.PrintTrendTable(exact);
    EXPECT_GT(exact.currentY(), 0.95 * H);
    EXPECT_EQ(countOf(exact, DrawCall::NewPage), 0);
}

TEST_F(PrintLayoutTest, AnAlarmTableMarksTheAlarmRowOnItsOwnPage) {
    for (int rows : {360, 361, 720}) {
        SCOPED_TRACE(rows);
        fillGrid(grid, rows);
        form.setDataType(records::kTypeAlarmTrend);
        // A first page that breaks right after row 361 (two empty rows, the heads and the separator
        // above the rows): the line still lies under it, on its page.
        RecordingTarget page(W, (363.5 * kRow + 30) / 0.95, true);
        form.PrintTrendTable(page);
        int heads = 0, lines = 0;
        for (size_t i = 0; i < page.calls.size(); ++i) {
            const DrawCall& c = page.calls[i];
            if (c.kind == DrawCall::Text && c.text == "No") ++heads;
            if (c.kind != DrawCall::Line) continue;
            ++lines;
            if (c.y1 != c.y2 || page.calls[i - 1].text != "v361.3") continue;
            EXPECT_DOUBLE_EQ(c.y1, page.calls[i - 1].y1 + kRow);
            EXPECT_DOUBLE_EQ(c.x2, W - c.width * 15 / 2);  // its square end reaches the edge
            if (rows > 361)
                EXPECT_EQ(page.calls.at(i + 1).kind, DrawCall::NewPage);
            else
                EXPECT_EQ(i + 1, page.calls.size());  // no page after the last row
        }
        // One separator under every head row, and the alarm line when row 361 exists.
        EXPECT_EQ(lines, heads + (rows >= 361 ? 1 : 0));
        const DrawCall* date = textCall(page, "v5.1");
        EXPECT_DOUBLE_EQ(date->x1, float(0.05 * W));  // the date starts at its column's edge
    }
}

TEST_F(PrintLayoutTest, ATableWithoutDataRowsAndASnapshotTable) {
    fillGrid(grid, 0);
    form.setDataType(records::kTypeInterval);
    RecordingTarget empty(W, H, true);
    form.PrintTrendTable(empty);
    EXPECT_EQ(empty.texts(), QStringList({"No", "Date/Time", "head2", "head3"}));
    EXPECT_EQ(countOf(empty, DrawCall::Line), 1);
    EXPECT_DOUBLE_EQ(empty.calls.front().y1, 2 * kRow);

    clsSnapShot snap;
    fillGrid(grid, 5);
    form.setSnapData(&snap);
    form.setDataType(records::kTypeSnapShot);
    RecordingTarget page(W, 3 * kRow, true);  // full at once: a snapshot never continues
    form.PrintTrendTable(page);
    EXPECT_EQ(page.texts().mid(4), QStringList({"1", "v1.1", "v1.2", "v1.3", "2", "v2.1", "v2.2", "v2.3"}));
    EXPECT_EQ(countOf(page, DrawCall::NewPage), 0);
}

// The widest texts a trend table and the latest-calibration list print, in both languages: no two
// texts of a row touch, a text too wide for its column is printed whole in a smaller size, and the
// rows keep clear of the rules.
TEST_F(PrintLayoutTest, TheWidestTextsOfARowStandApartAndClearOfTheRules) {
    for (const auto language : {platform::UiLanguage::English, platform::UiLanguage::Japanese}) {
        platform::setUiLanguage(language);
        SCOPED_TRACE(language == platform::UiLanguage::English ? "English" : "Japanese");
        auto wideRows = [&](int rows) {
            fillGrid(grid, rows);
            for (int r = 1; r <= rows; ++r) {
                grid.setTextMatrix(r, 1, QStringLiteral("2024/06/01 10:00:00"));
                grid.setTextMatrix(
                    r, 2, r % 7 ? QStringLiteral("100 %LEL") : QStringLiteral("ALARM/WARNING <vol%>"));
                grid.setTextMatrix(r, 3, QStringLiteral("警報/注意 <vol%> 20.9 vol%"));
                if (r % 7 == 0) grid.setCellBackColor(r, 2, QColor(Qt::red));
            }
        };
        struct Case {
            int kind, rows;
        };
        for (const int kind : {records::kTypeInterval, records::kTypeAlarmTrend}) {
            SCOPED_TRACE(kind);
            wideRows(1200);
            form.setDataType(kind);
            RecordingTarget page(W, H, true);
            form.PrintPageTitle(page);
            form.PrintTrendTable(page);
            EXPECT_EQ(printtest::touchingTexts(page).toStdString(), "");
            EXPECT_EQ(printtest::textsOnRules(page).toStdString(), "");
            // Whole and smaller where they would not fit; the date keeps its size. The centred date
            // of an interval trend leaves a row number room enough.
            ASSERT_TRUE(textCall(page, "1200"));
            if (kind == records::kTypeAlarmTrend) {
                EXPECT_LT(textCall(page, "442")->fontSize, 9);
                EXPECT_LT(textCall(page, "1200")->fontSize, textCall(page, "442")->fontSize);
            } else {
                EXPECT_EQ(textCall(page, "1200")->fontSize, 9);
            }
            EXPECT_EQ(textCall(page, "2024/06/01 10:00:00")->fontSize, 9);
            EXPECT_LT(textCall(page, "ALARM/WARNING <vol%>")->fontSize, 9);
        }

        fillGrid(grid, 40, 10);
        for (int c = 0; c < 10; ++c) grid.setTextMatrix(0, c, modMain::LoadResText(5661).split('|').value(c));
        for (int r = 1; r <= 40; ++r)
            for (int c = 1; c < 10; ++c)
                grid.setTextMatrix(r, c,
                                   c == 9 ? QStringLiteral("2024/03/01 10:00:00") : QString(20, QChar(u'W')));
        form.setHistoryGrid(&grid);
        form.setDataType(records::kTypeLastCalibration);
        for (const bool landscape : {true, false}) {
            RecordingTarget page(landscape ? H : W, landscape ? W : H, true);
            form.PrintPageTitle(page);
            form.PrintLastCalibration(page);
            EXPECT_EQ(printtest::touchingTexts(page).toStdString(), "") << landscape;
            EXPECT_EQ(printtest::textsOnRules(page).toStdString(), "") << landscape;
            EXPECT_TRUE(textCall(page, QString(20, QChar(u'W'))));
        }
    }
}

TEST_F(PrintLayoutTest, TheLatestCalibrationListPrintsEveryGasAndShrinksOnPortrait) {
    fillGrid(grid, 2, 10);
    form.setHistoryGrid(&grid);
    form.setDataType(records::kTypeLastCalibration);
    RecordingTarget landscape(H, W, true);
    landscape.setFontSize(9);
    form.PrintLastCalibration(landscape);
    // All ten columns of the grid, gases 3 and 4 too.
    QStringList expected;
    for (int c = 0; c < 10; ++c) expected << QStringLiteral("head%1").arg(c);
    for (int r = 1; r <= 2; ++r) {
        expected << QString::number(r);
        for (int c = 1; c < 10; ++c) expected << QStringLiteral("v%1.%2").arg(r).arg(c);
    }
    EXPECT_EQ(landscape.texts(), expected);
    EXPECT_EQ(textCall(landscape, "v1.1")->fontSize, 9);
    EXPECT_DOUBLE_EQ(textCall(landscape, "v1.1")->x1, float(0.045 * H));  // data left, heads centred
    EXPECT_GT(textCall(landscape, "head1")->x1, float(0.045 * H));
    // A thin line above the heads, a thick one closing the list.
    ASSERT_EQ(countOf(landscape, DrawCall::Line), 2);
    EXPECT_EQ(landscape.calls.front().kind, DrawCall::Line);
    EXPECT_EQ(landscape.calls.front().width, 1);
    EXPECT_DOUBLE_EQ(landscape.calls.front().y1, W / 20 + 30);
    EXPECT_EQ(landscape.calls.back().width, 4);
    EXPECT_EQ(landscape.drawWidth(), 1);

    RecordingTarget portrait(W, H, true);
    form.PrintLastCalibration(portrait);
    EXPECT_DOUBLE_EQ(textCall(portrait, "v1.1")->fontSize, 0.65 * 9);

    fillGrid(grid, 0, 10);
    RecordingTarget headOnly(H, W, true);
    form.PrintLastCalibration(headOnly);
    EXPECT_EQ(headOnly.texts().size(), 10);
    EXPECT_EQ(countOf(headOnly, DrawCall::Line), 2);
    EXPECT_EQ(countOf(headOnly, DrawCall::NewPage), 0);
}

TEST_F(PrintLayoutTest, ALongCalibrationListContinuesWithHeadsAndALineUnderThem) {
    fillGrid(grid, 60, 10);
    form.setHistoryGrid(&grid);
    RecordingTarget page(H, W, true);
    form.setDataType(records::kTypeLastCalibration);
    form.PrintPageTitle(page);
    form.PrintLastCalibration(page);
    ASSERT_GE(countOf(page, DrawCall::NewPage), 1);
    const auto newPage = std::find_if(page.calls.begin(), page.calls.end(),
                                      [](const DrawCall& c) { return c.kind == DrawCall::NewPage; });
    const DrawCall* head = nullptr;
    auto it = newPage;
    for (; !head; ++it)
        if (it->text == "head1") head = &*it;  // "head0" is printed smaller in its narrow column
    EXPECT_DOUBLE_EQ(head->y1, 0.1 * H);
    while (it->kind == DrawCall::Text) ++it;
    EXPECT_EQ(it->kind, DrawCall::Line);
    EXPECT_DOUBLE_EQ(it->y1, 0.1 * H + kRow + 30);
    EXPECT_EQ(page.calls.back().kind, DrawCall::Line);
    EXPECT_EQ(page.calls.back().width, 4);
}

}  // namespace
