// The alarm-trend window opened on alarm trends stored by the real import of a memory image: the
// view state taken over from the Data View, the summary grid, the data table with its alarm row,
// the graph drawn on a recording surface, and trend files that are missing, short or too long.
#include <QCoreApplication>
#include <QScrollBar>
#include <QtEndian>

#include "platform/widgets/RecordingTarget.h"
#include "platform/widgets/TwipsPlace.h"
#include "records/LogType.h"
#include "tests/drilldown/DrillFixture.h"
#include "tests/view/LogNumbers.h"
#include "view/DataViewControl.h"

namespace {

using platform::DrawCall;

class DrillWindowTest : public DrillFixture {
protected:
    // Draws the window's graph on a recording surface and returns the texts drawn.
    QStringList drawnTexts() {
        graph::uclVokGraph& g = *window->vokGraph;
        g.setTwipsPerPixel(15, 15);
        g.setPictureTarget(&picture);
        picture.calls.clear();
        g.Refresh();
        return picture.texts();
    }
    // Writes the trend file as the first n records of the stored one, lengthened by copies of its
    // last record where n is more.
    void writeTrendFile(const QString& path, const QByteArray& stored, int records, int extraBytes) {
        QByteArray bytes = stored.left(std::min<qsizetype>(stored.size(), records * 28));
        while (bytes.size() < records * 28) bytes += stored.right(28);
        bytes += stored.mid(records % 720 * 28, extraBytes);  // a record cut short
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    void TearDown() override {
        if (window) window->vokGraph->setPictureTarget(nullptr);
        DrillFixture::TearDown();
    }
    platform::RecordingTarget picture{14400, 7200};
};

TEST_F(DrillWindowTest, AFullTrendOpensInTheDataViewsGraphWithItsSummaryAndBoxes) {
    open(mainTrend(), {.graph = true, .summary = true, .events = true, .cursor = false});
    ASSERT_TRUE(window->Loaded());
    EXPECT_EQ(window->windowTitle(), "ZD-4410  - Data Logger Management Program [P.No.47220]");
    EXPECT_EQ(window->fraMenu->title(), "Data View(Alarm Trend)");
    EXPECT_TRUE(window->optBrowse[1]->isChecked());
    EXPECT_TRUE(window->optBrowse[1]->isEnabled());
    EXPECT_EQ(window->IconName(), "Alarm0");
    EXPECT_TRUE(window->vokGraph->isVisible());
    EXPECT_FALSE(window->vfgBrowse->isVisible());
    EXPECT_TRUE(window->vfgSummary->isVisible());
    EXPECT_LT(window->vfgSummary->geometry().bottom(), window->vokGraph->geometry().top());

    // Boxes of the three gases the trend has; the fourth slot is empty and its box hidden.
    const QStringList captions{"CH4(100%LEL)", "O2(25.0vol%)", "H2S(30.0ppm)", "----(---)"};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        QCheckBox* box = window->chkBrowse[size_t(i)];
        EXPECT_EQ(box->text(), captions[i]);
        EXPECT_EQ(box->isChecked(), i < 3);
        EXPECT_EQ(box->isVisible(), i < 3);
        EXPECT_EQ(window->vokGraph->SampleVisible(i), i < 3);
    }
    EXPECT_FALSE(window->chkBrowse[4]->isVisible());
    EXPECT_TRUE(window->chkBrowse[5]->isVisible() && window->chkBrowse[5]->isChecked());
    EXPECT_TRUE(window->chkBrowse[6]->isVisible() && !window->chkBrowse[6]->isChecked());
    EXPECT_FALSE(window->vokGraph->CursorVisible());
    EXPECT_FALSE(window->chkEvent->isVisible());
    EXPECT_FALSE(window->chkEvent->isEnabled());
    EXPECT_FALSE(window->cmdBrowse[1]->isVisible());
    EXPECT_TRUE(window->lblTitle1->isVisible());
    EXPECT_EQ(window->lblTitle1->text(), "Zoom");
    QStringList zooms;
    for (int i = 0; i < window->cmbBrowse->count(); ++i) zooms << window->cmbBrowse->itemText(i);
    EXPECT_EQ(zooms, (QStringList{"1", "3", "5", "10", "20", "30", "50"}));
    EXPECT_EQ(window->cmbBrowse->currentIndex(), 0);
}

TEST_F(DrillWindowTest, TheSummaryGridShowsTheLogsPropertiesAndSetPoints) {
    open(mainTrend(), {.graph = false, .summary = true});
    const platform::FlexGrid& g = summary();
    ASSERT_EQ(g.rows(), 11);
    ASSERT_EQ(g.cols(), 5);
    const QStringList expected[] = {
        {"Property", "Value", "Value", "Value", "Value"},
        {"Name", "al23100040_SN-VIEW", "al23100040_SN-VIEW", "al23100040_SN-VIEW", "al23100040_SN-VIEW"},
        {"Alarm Date/Time", "2024/06/23 10:00:40", "2024/06/23 10:00:40", "2024/06/23 10:00:40",
         "2024/06/23 10:00:40"},
        {"Serial No.", "SN-VIEW", "SN-VIEW", "SN-VIEW", "SN-VIEW"},
        {"Station ID", "STATION-1", "STATION-1", "STATION-1", "STATION-1"},
        {"User ID", "USER-1", "USER-1", "USER-1", "USER-1"},
        {"Data Count", "720", "720", "720", "720"},
        {"Interval Time (sec)", "10", "10", "10", "10"},
        {"Gas(FullScale)", "CH4(100%LEL)", "O2(25.0vol%)", "H2S(30.0ppm)", "----(---)"},
        // The empty fourth slot is not enabled: dashes without a unit.
        {"Warning", "10 %LEL", "19.5 vol%", "5.0 ppm", "-----"},
        {"Alarm", "50 %LEL", "18.0 vol%", "10.0 ppm", "-----"},
    };
    for (int r = 0; r < 11; ++r) EXPECT_EQ(rowTexts(g, r), expected[r]) << "row " << r;
    EXPECT_FALSE(g.colHidden(1) || g.colHidden(2));
    EXPECT_TRUE(g.colHidden(3) && g.colHidden(4)) << "only gases 0 and 1 are shown";
    EXPECT_TRUE(g.isColumnHidden(3) && g.isColumnHidden(4)) << "hidden on the screen too";
    for (int c = 1; c < 5; ++c) EXPECT_EQ(colorAt(g, 8, c), 224 + 224 * 256L + 224 * 65536L);
    EXPECT_EQ(colorAt(g, 8, 0), 0);
    EXPECT_EQ(colorAt(g, 9, 1), 0);
    EXPECT_TRUE(g.cellAlignment(1, 1) & Qt::AlignLeft);
    EXPECT_TRUE(g.cellAlignment(9, 1) & Qt::AlignHCenter);
    EXPECT_TRUE(g.cellAlignment(0, 0) & Qt::AlignHCenter);
}

// As on the main window: the head row and the number column are grey fixed cells that stay in view.
TEST_F(DrillWindowTest, TheHeadsAndTheNumberColumnAreFixedGreyCells) {
    open(mainTrend(), {.graph = false, .summary = false});
    const platform::FlexGrid& g = browse();
    EXPECT_EQ(g.fixedRows(), 1);
    EXPECT_EQ(g.fixedCols(), 1);
    const QVariant grey = g.model()->index(0, 1).data(Qt::BackgroundRole);
    ASSERT_TRUE(grey.isValid());
    for (const int row : {1, 360, 361, 720})
        EXPECT_EQ(g.model()->index(row, 0).data(Qt::BackgroundRole), grey) << row;
    EXPECT_NE(g.model()->index(360, 1).data(Qt::BackgroundRole), grey);
}

TEST_F(DrillWindowTest, TheDataTableShowsEverySampleWithTheAlarmRowRedAndInView) {
    open(mainTrend(), {.graph = false, .summary = false});
    const platform::FlexGrid& g = browse();
    EXPECT_EQ(window->IconName(), "AlarmG");
    EXPECT_TRUE(g.isVisible());
    EXPECT_FALSE(window->vokGraph->isVisible());
    for (QCheckBox* box : window->chkBrowse) EXPECT_FALSE(box->isVisible());
    EXPECT_FALSE(window->lblTitle1->isVisible());
    EXPECT_FALSE(window->cmbBrowse->isVisible());
    ASSERT_EQ(g.rows(), 721);
    ASSERT_EQ(g.cols(), 6);
    struct Row {
        int row;
        QStringList texts;
    };
    const Row rows[] = {
        {0, {"No", "Date/Time", "CH4(100%LEL)", "O2(25.0vol%)", "H2S(30.0ppm)", "----(---)"}},
        {1, {"1", "2024/06/23 9:00:40", "0 %LEL", "20.9 vol%", "0.0 ppm", "-----"}},
        {101, {"101", "2024/06/23 9:17:20", "OVER", "20.9 vol%", "0.0 ppm", "-----"}},
        {201, {"201", "2024/06/23 9:34:00", "-----", "*****", "0.0 ppm", "-----"}},
        // The alarm moment: CH4 at its full scale, the fifth gas reads in its place.
        {361, {"361", "2024/06/23 10:00:40", "0.25 vol%", "20.9 vol%", "0.0 ppm", "-----"}},
        {362, {"362", "2024/06/23 10:00:50", "OVER", "20.9 vol%", "0.0 ppm", "-----"}},
        {363, {"363", "2024/06/23 10:01:00", "OVER", "20.9 vol%", "0.0 ppm", "-----"}},
        {364, {"364", "2024/06/23 10:01:10", "2.37 vol%", "20.9 vol%", "0.0 ppm", "-----"}},
        {365, {"365", "2024/06/23 10:01:20", "40 %LEL", "20.9 vol%", "0.0 ppm", "-----"}},
        {366, {"366", "2024/06/23 10:01:30", "0.50 vol%", "25.0 vol%", "0.0 ppm", "-----"}},
        {367, {"367", "2024/06/23 10:01:40", "16 %LEL", "OVER", "0.0 ppm", "-----"}},
        {720, {"720", "2024/06/23 11:00:30", "19 %LEL", "20.9 vol%", "0.0 ppm", "-----"}},
    };
    for (const Row& r : rows) EXPECT_EQ(rowTexts(g, r.row), r.texts) << "row " << r.row;
    EXPECT_TRUE(g.colHidden(4) && g.colHidden(5));
    EXPECT_TRUE(g.isColumnHidden(4) && g.isColumnHidden(5));
    EXPECT_EQ(colorAt(g, 361, 0), 0);
    for (int c = 1; c <= 5; ++c) EXPECT_EQ(colorAt(g, 361, c), 255) << c;
    EXPECT_EQ(colorAt(g, 360, 1), 0);
    EXPECT_EQ(colorAt(g, 362, 1), 0);
    EXPECT_TRUE(g.cellAlignment(5, 1) & Qt::AlignLeft);
    EXPECT_TRUE(g.cellAlignment(5, 2) & Qt::AlignHCenter);
    EXPECT_TRUE(g.cellAlignment(0, 1) & Qt::AlignHCenter);

    // Row 361 stands about the middle of the rows in view.
    const int top = g.rowAt(0), bottom = g.rowAt(g.viewport()->height() - 1);
    ASSERT_GT(top, 1);
    EXPECT_LE(std::abs((top + bottom) / 2 - 361), 2) << top << " .. " << bottom;
}

TEST_F(DrillWindowTest, TheGraphDrawsTheTrendWithItsAlarmFlagTitlesAndGaps) {
    open(mainTrend(), {.graph = true, .summary = false, .events = true, .cursor = true});
    graph::uclVokGraph& g = *window->vokGraph;
    EXPECT_EQ(g.SampleDataCount(), 4);
    EXPECT_EQ(g.SampleCount(), 720);
    EXPECT_EQ(g.ValueName(0), "CH4");
    EXPECT_EQ(g.FormatY(1), "##0.0");
    EXPECT_EQ(g.FullScale(0), 100.0f);
    EXPECT_EQ(g.ValueColor(1), 16711680);
    EXPECT_EQ(g.valueX(360), platform::makeDate(2024, 6, 23, 10, 0, 40));
    EXPECT_EQ(g.EventFlag(graph::uclVokGraph::kFlagSeries, 360), "Alarm");
    struct Point {
        int gas, sample;
        float y;
    };
    const Point points[] = {
        {0, 0, 0},
        {0, 49, 49},
        {0, 100, 100} /* over before the alarm: its full scale */,
        {0, 200, -0.01f} /* no reading: a gap */,
        {1, 200, -0.01f} /* DD DD: a gap */,
        {0, 360, 500} /* 0.25 vol% x 1e6 / 500 */,
        {0, 361, 100},
        {0, 362, 100},
        {0, 363, float(double(2.37f) * 1000000.0 / 500)},
        {0, 364, 40},
        {0, 365, 1000},
        {1, 365, 25},
        {1, 366, 25} /* over: its full scale */,
        {1, 0, 20.9f},
    };
    for (const Point& p : points) EXPECT_EQ(g.valueY(p.gas, p.sample), p.y) << p.gas << " " << p.sample;

    QStringList texts = drawnTexts();
    EXPECT_TRUE(texts.contains("Data Browse (al23100040_SN-VIEW) - Alarm Trend"))
        << texts.join('|').toStdString();
    EXPECT_TRUE(texts.contains("Sampling Date/Time: 23-Jun-24 09:00:40 to 23-Jun-24 11:00:30"))
        << texts.join('|').toStdString();
    EXPECT_EQ(texts.count("Alarm"), 1);
    EXPECT_TRUE(texts.contains("06/23 09:00:40")) << "time labels as month/day and time";
    EXPECT_TRUE(texts.contains("H2S")) << "the scale of each shown series is named";
    auto linesIn = [&](long color) {
        int n = 0;
        for (const DrawCall& c : picture.calls) n += c.kind == DrawCall::Line && c.color == color;
        return n;
    };
    EXPECT_GT(linesIn(65280), 300) << "CH4's line, broken at its gap";
    EXPECT_GT(linesIn(16711680), 300) << "O2's line";
    EXPECT_EQ(linesIn(8388736), 0) << "the empty fourth slot draws nothing";
    int triangles = 0;
    for (const DrawCall& c : picture.calls) triangles += c.kind == DrawCall::Polygon;
    EXPECT_EQ(triangles, 1) << "the Alarm flag's mark";

    // Event box off: the flag goes; on again: it comes back.
    window->chkBrowse[5]->setChecked(false);
    EXPECT_EQ(drawnTexts().count("Alarm"), 0);
    window->chkBrowse[5]->setChecked(true);
    EXPECT_EQ(drawnTexts().count("Alarm"), 1);
    // A series box hides and shows its series; the Cursor box the cursor.
    window->chkBrowse[2]->setChecked(false);
    EXPECT_FALSE(g.SampleVisible(2));
    window->chkBrowse[2]->setChecked(true);
    EXPECT_TRUE(g.SampleVisible(2));
    window->chkBrowse[6]->setChecked(false);
    EXPECT_FALSE(g.CursorVisible());

    // Zoom 3 shows the first 240 points with the scroll bar; zoom 1 the whole trend again.
    window->cmbBrowse->setCurrentIndex(1);
    EXPECT_EQ(g.Zoom(), 3);
    EXPECT_TRUE(g.scrollBar()->isVisible());
    EXPECT_EQ(g.scrollBar()->maximum(), 479);
    EXPECT_EQ(g.scrollBar()->pageStep(), 239);
    EXPECT_EQ(g.MaxX(), 2390.0f);
    window->cmbBrowse->setCurrentIndex(0);
    EXPECT_EQ(g.Zoom(), 1);
    EXPECT_FALSE(g.scrollBar()->isVisible());
}

// A first gas stored without a name keeps its slot and is not drawn; every other gas stays in its
// own slot, under its own name and scale.
TEST_F(DrillWindowTest, AFirstGasWithoutANameMovesNoOtherGas) {
    const qint64 seq = mainTrend();
    open(seq, {.graph = true});
    struct Slot {
        QString name, format;
        std::vector<float> values;
        bool operator==(const Slot&) const = default;
    };
    // Each opening makes the window anew: its graph is always asked of the window open now.
    auto shownGraph = [&]() -> graph::uclVokGraph& { return *window->vokGraph; };
    auto slot = [&](int s) {
        graph::uclVokGraph& g = shownGraph();
        Slot out{g.ValueName(s), g.FormatY(s), {}};
        for (int i = 0; i < g.SampleCount(); ++i) out.values.push_back(g.valueY(s, i));
        return out;
    };
    const Slot o2 = slot(1), h2s = slot(2);
    ASSERT_EQ(o2.name, "O2");
    platform::Database::open(modMain::DatabasePath)
        .execute("UPDATE Log_Head SET Gas1Name = '' WHERE SeqNo = ?", {seq});

    open(seq, {.graph = true});
    ASSERT_TRUE(window->Loaded());
    EXPECT_EQ(dialogs.prompts, QStringList{});
    graph::uclVokGraph& g = shownGraph();
    EXPECT_EQ(g.SampleDataCount(), 4);
    EXPECT_EQ(g.ValueName(0), QString());
    EXPECT_FALSE(g.SampleVisible(0));
    EXPECT_FALSE(window->chkBrowse[0]->isVisible());
    EXPECT_EQ(slot(1), o2);
    EXPECT_EQ(slot(2), h2s);
    EXPECT_TRUE(g.SampleVisible(1) && g.SampleVisible(2));
    const QStringList texts = drawnTexts();
    EXPECT_TRUE(texts.contains("O2") && texts.contains("H2S")) << texts.join('|').toStdString();
    EXPECT_EQ(window->chkBrowse[1]->text(), "O2(25.0vol%)");
}

TEST_F(DrillWindowTest, ACombustibleGasWithoutRatioLeavesAGapWhereItsOverRangeValueWouldBe) {
    open(noRatioTrend(), {.graph = true});
    EXPECT_EQ(window->vokGraph->valueY(0, 360), -0.01f);
    EXPECT_EQ(window->vokGraph->valueY(0, 361), 100.0f) << "the fifth gas at 0: full scale";
    EXPECT_EQ(browse().textMatrix(361, 2), "0.25 vol%");
}

TEST_F(DrillWindowTest, TheSwitchBetweenTableAndGraphKeepsTheTableAndRefillsTheGraph) {
    open(mainTrend(), {.graph = false, .summary = true});
    browse().setTextMatrix(5, 2, "kept");  // the switch never refills the table
    window->optBrowse[1]->setChecked(true);
    EXPECT_EQ(window->IconName(), "Alarm0");
    EXPECT_TRUE(window->vokGraph->isVisible());
    EXPECT_FALSE(browse().isVisible());
    EXPECT_TRUE(window->chkBrowse[5]->isVisible());
    EXPECT_EQ(window->vokGraph->SampleCount(), 720);
    window->vokGraph->setValueY(0, 5, 99);  // the next switch to the graph fills it anew
    window->optBrowse[0]->setChecked(true);
    EXPECT_EQ(window->IconName(), "AlarmG");
    EXPECT_EQ(browse().textMatrix(5, 2), "kept");
    for (QCheckBox* box : window->chkBrowse) EXPECT_FALSE(box->isVisible());
    window->optBrowse[1]->setChecked(true);
    EXPECT_EQ(window->vokGraph->valueY(0, 5), 5.0f);
}

TEST_F(DrillWindowTest, ShortMissingAndOverlongTrendFilesShowWhatTheyHold) {
    struct Case {
        int records;  // -1: no file
        int extraBytes;
        int rows;
        bool graph;
        bool redRow;
        int told;  // the text that tells the file, 0: none; a count's texts name whole records and 720
    };
    const Case cases[] = {
        {-1, 0, 1, false, false, 5798},
        {0, 0, 1, false, false, 5798} /* an alarm trend holds its alarm moment at least */,
        {4, 27, 5, false, false, 5808} /* and a record cut short */,
        {5, 0, 6, true, false, 5808},
        {360, 0, 361, true, false, 5808},
        {361, 13, 362, true, true, 5808},
        {720, 27, 721, true, true, 5961} /* every stored record whole, the bytes after them not as stored */,
        {900, 0, 721, true, true, 5960} /* never more shown than an alarm trend holds, and told so */,
    };
    const qint64 seq = mainTrend();
    const QString path = trendFileOf(seq);
    QByteArray stored;
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        stored = f.readAll();
    }
    ASSERT_EQ(stored.size(), 720 * 28);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.records << " records");
        dialogs.prompts.clear();
        if (c.records < 0)
            ASSERT_TRUE(QFile::remove(path));
        else
            writeTrendFile(path, stored, c.records, c.extraBytes);
        open(seq, {.graph = true, .summary = true});
        ASSERT_TRUE(window->Loaded()) << "the log's head is shown whatever its samples";
        EXPECT_EQ(browse().rows(), c.rows);
        EXPECT_EQ(summary().textMatrix(6, 1), QString::number(c.rows - 1));
        EXPECT_EQ(summary().textMatrix(1, 1), "al23100040_SN-VIEW");
        EXPECT_EQ(window->optBrowse[1]->isEnabled(), c.graph);
        EXPECT_EQ(window->optBrowse[1]->isChecked(), c.graph) << "a short trend opens as a table";
        EXPECT_EQ(window->IconName(), c.graph ? "Alarm0" : "AlarmG");
        EXPECT_EQ(browse().rows() > 361 && colorAt(browse(), 361, 1) == 255, c.redRow);
        if (!c.graph) {
            for (QCheckBox* box : window->chkBrowse) EXPECT_FALSE(box->isVisible());
            EXPECT_FALSE(window->cmbBrowse->isVisible());
        }
        EXPECT_EQ(dialogs.prompts,
                  c.told ? QStringList{modMain::LoadResText(c.told, c.records, 720, 720)} : QStringList{});
    }
}

// Found by its head row, a trend whose file is missing or a dangling link is told as the Data View
// tells it for the same log (its file cannot be read), never as a trend not found; with its file
// back the same location shows it whole without a word.
TEST_F(DrillWindowTest, ATrendWhoseFileCannotBeReadIsToldAsTheDataViewTellsIt) {
    const qint64 seq = mainTrend();
    const QString path = trendFileOf(seq);
    const QString kept = root + "/kept.Dat";
    ASSERT_TRUE(QFile::rename(path, kept));
    DataViewHost host;
    host.window = dataView.get();
    host.currentInstrument = [this]() -> clsInstrument& { return *instrument; };
    host.selectedDataType = [] { return records::kTypeAlarmTrend; };
    host.selectedSeqNo = [seq] { return seq; };
    DataViewControl dataViewControl(*dataView, host);
    const struct {
        const char* what;
        QString target;  // the link's target; empty: no file at all
    } cases[] = {{"missing", QString()}, {"dangling link", root + "/gone.Dat"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(path);
        if (!c.target.isEmpty()) {
            ASSERT_TRUE(QFile::link(c.target, path));
        }
        dialogs.prompts.clear();
        dataViewControl.cmdDetail_Click();
        const QStringList dataViewTold = dialogs.prompts;
        EXPECT_EQ(dataViewTold, QStringList{modMain::LoadResText(5798)});

        dialogs.prompts.clear();
        open(seq, {.graph = true, .summary = true});
        ASSERT_TRUE(window->Loaded()) << "the log's head is shown";
        EXPECT_EQ(dialogs.prompts, dataViewTold);
        EXPECT_EQ(dialogs.titles.last(), modMain::LoadResText(5151));
        EXPECT_EQ(summary().textMatrix(1, 1), "al23100040_SN-VIEW");
        EXPECT_EQ(browse().rows(), 1);
    }
    QFile::remove(path);
    ASSERT_TRUE(QFile::rename(kept, path));
    dialogs.prompts.clear();
    open(seq, {.graph = true, .summary = true});
    ASSERT_TRUE(window->Loaded());
    EXPECT_EQ(dialogs.prompts, QStringList{});
    EXPECT_EQ(browse().rows(), 721);
}

// The file is also the old-named file of a log stored before "*" was escaped, whose present file is
// missing: it may hold that log's readings, so it is not shown, and told as a file not read.
TEST_F(DrillWindowTest, AnotherLogsOldNamedFileIsToldAsNotRead) {
    const qint64 seq = mainTrend();
    const QString names = query("SELECT Names FROM Log_Head WHERE SeqNo = ?", {seq}).toText(0, "Names");
    ASSERT_EQ(names, "al23100040_SN-VIEW");
    {
        platform::Database db = platform::Database::open(modMain::DatabasePath);
        db.execute(
            "INSERT INTO Log_Head (SeqNo, Types, Names, Dates, FolderID, SerialNo, StationID, UserID) "
            "SELECT ?, Types, ?, Dates, FolderID, 'SN*VIEW', StationID, UserID FROM Log_Head WHERE SeqNo = ?",
            {db.nextSeqNo("Log_Head"), QStringLiteral("al23100040*SN-VIEW"), seq});
    }
    open(seq, {.graph = true, .summary = true});
    ASSERT_TRUE(window->Loaded());
    EXPECT_EQ(browse().rows(), 1);
    EXPECT_EQ(dialogs.prompts, QStringList{modMain::LoadResText(5798)});
}

TEST_F(DrillWindowTest, ATrendFileWithARecordDatedPastTheCalendarShowsTheRecordsBeforeItAndSaysSo) {
    const qint64 seq = mainTrend();
    const QString path = trendFileOf(seq);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray stored = f.readAll();
    qToLittleEndian(1e300, stored.data() + 400 * 28);  // record 401
    ASSERT_TRUE(f.seek(0));
    ASSERT_EQ(f.write(stored), stored.size());
    f.close();
    open(seq, {.graph = true, .summary = true});
    ASSERT_TRUE(window->Loaded());
    EXPECT_EQ(browse().rows(), 401);
    EXPECT_TRUE(window->optBrowse[1]->isChecked());
    EXPECT_EQ(dialogs.prompts, QStringList{modMain::LoadResText(5165)});
}

TEST_F(DrillWindowTest, ATrendGoneFromTheDatabaseIsReportedAndNothingOpens) {
    const qint64 seq = mainTrend();
    {
        platform::Database db = platform::Database::open(modMain::DatabasePath);
        db.execute("DELETE FROM Log_Head WHERE SeqNo = ?", {seq});
    }
    // A number now held by a log of another kind names no alarm trend either.
    const qint64 interval =
        query("SELECT SeqNo FROM Log_Head WHERE Types = ?", {records::kTypeInterval}).toInt(0, "SeqNo");
    ASSERT_GT(interval, 0);
    for (qint64 s : {seq, qint64(1) << 32, qint64(0), interval}) {
        dialogs.prompts.clear();
        open(s, {.graph = true});
        EXPECT_FALSE(window->Loaded()) << s;
        EXPECT_EQ(dialogs.prompts, QStringList{"Trend data not found"});
        EXPECT_EQ(dialogs.titles.last(), "Trend search");
    }
}

TEST_F(DrillWindowTest, AnAlarmTrendNumberedBeyond32BitsOpens) {
    const qint64 seq = mainTrend() + lognumbers::k2To40;
    lognumbers::moveAll(lognumbers::k2To40);
    open(seq, {.graph = true, .summary = true});
    ASSERT_TRUE(window->Loaded());
    EXPECT_EQ(summary().textMatrix(1, 1), "al23100040_SN-VIEW");
    EXPECT_EQ(browse().rows(), 721);
    EXPECT_EQ(frmIntermittence::WindowFields().AlarmData->SeqNo(), seq);
    EXPECT_EQ(dialogs.prompts, QStringList{});
}

TEST_F(DrillWindowTest, ASecondOpeningKeepsNothingOfTheFirst) {
    open(mainTrend(), {.graph = true, .summary = true});
    open(shortTrend(), {.graph = true, .summary = true});
    EXPECT_EQ(summary().textMatrix(1, 1), "al01120000_SN-VIEW");
    EXPECT_EQ(rowTexts(browse(), 361, 2, 3), (QStringList{"-----", "-----"}));
    EXPECT_EQ(colorAt(browse(), 361, 1), 255);
    EXPECT_EQ(window->vokGraph->valueY(0, 360), -0.01f);
    EXPECT_EQ(window->vokGraph->EventFlag(graph::uclVokGraph::kFlagSeries, 360), "Alarm");
    EXPECT_EQ(frmIntermittence::WindowFields().AlarmData->SeqNo(), shortTrend());
    EXPECT_EQ(frmIntermittence::WindowFields().Kind, records::kTypeAlarmTrend);
}

TEST_F(DrillWindowTest, TheSummaryButtonSharesTheAreaAndTwoPressesRestoreTheLayout) {
    open(mainTrend(), {.graph = false, .summary = false});
    const QRect before = browse().geometry();
    window->cmdBrowse[3]->click();
    EXPECT_TRUE(summary().isVisible());
    EXPECT_GT(browse().geometry().top(), before.top());
    EXPECT_EQ(browse().geometry().bottom(), before.bottom());
    window->cmdBrowse[3]->click();
    EXPECT_FALSE(summary().isVisible());
    EXPECT_EQ(browse().geometry(), before);
}

// On a screen smaller than the window's least size (1280x720 at a scale of 2 leaves 640x360) the
// table and the summary cut no date or value: a column whose texts need more than its share takes
// it from those with room.
TEST_F(DrillWindowTest, OnASmallScreenNoColumnCutsItsTexts) {
    for (const bool japanese : {false, true}) {
        SCOPED_TRACE(japanese ? "ja" : "en");
        platform::setUiLanguage(japanese ? platform::UiLanguage::Japanese : platform::UiLanguage::English);
        open(mainTrend(), {.graph = false, .summary = true});
        window->setMinimumSize(0, 0);  // as the screen bounds it
        window->resize(620, 330);
        QCoreApplication::processEvents();
        for (const platform::FlexGrid* g : {&browse(), &summary()}) {
            SCOPED_TRACE(g->objectName().toStdString());
            ASSERT_TRUE(g->isVisible());
            const std::vector<double> needs = g->textWidthsTwips(g->rows());
            for (int c = 0; c < g->cols(); ++c)
                if (!g->colHidden(c)) EXPECT_GE(g->colWidthTwips(c) + 15, needs[size_t(c)]) << "column " << c;
        }
    }
}

TEST_F(DrillWindowTest, TheJapaneseTableNamesItsOwnPartNumber) {
    platform::setUiLanguage(platform::UiLanguage::Japanese);
    open(mainTrend(), {.graph = true});
    EXPECT_TRUE(window->windowTitle().endsWith(" [P.No.47219]")) << window->windowTitle().toStdString();
    EXPECT_EQ(window->fraMenu->title(), modMain::LoadResText(5151) + "(" + modMain::LoadResText(5625) + ")");
    EXPECT_EQ(window->cmdBrowse[4]->text(), modMain::LoadResText(9101));
    EXPECT_NE(window->cmdBrowse[4]->text(), "Return");
}

}  // namespace
