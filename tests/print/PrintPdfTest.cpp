// Every printed report as a real PDF file: a database filled by importing a memory image that
// holds every log kind, the print form driven through its chooser to the PDF file target, and
// the file read back with pdftotext (texts, page breaks) and pdfinfo (orientation).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <unistd.h>

#include "core/clsInstrument.h"
#include "core/modGasCommon.h"
#include "core/modMain.h"
#include "core/modMainDatabase.h"
#include "core/modMainSettings.h"
#include "platform/Database.h"
#include "platform/UiLanguage.h"
#include "platform/VbFormat.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/widgets/ScriptedDialogs.h"
#include "print/frmPrint.h"
#include "records/LogType.h"
#include "records/clsAlarmEvents.h"
#include "records/clsAlarms.h"
#include "records/clsHistorys.h"
#include "records/clsIntervals.h"
#include "records/clsPowerEvents.h"
#include "records/clsSnapShots.h"
#include "records/clsTroubleEvents.h"
#include "tests/download/EveryKindImage.h"
#include "tests/print/PrintTestSupport.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/FsyncProbe.h"
#include "tests/support/ProcessWait.h"
#include "tests/support/SmallDisk.h"

namespace {

// The image of every kind, with a bar-hole measurement among the interval logs.
QByteArray imageWithBarHole() {
    using namespace testimage;
    // Builds one memory image that feeds all the importers below. The log kinds sit side by side
    // in it, so each importer also has to find its own kind among the others.
    MemoryImageBuilder b;
    std::vector<IntervalLog> intervals;
    for (int n = 0; n < 3; ++n) intervals.push_back(everykind::intervalLog(n, n == 0 ? 400 : 60));
    // The bar-hole log goes into the same list as the interval trends and is read back by the same
    // collection. Its own header and trailer are what set it apart.
    IntervalLog barHole = everykind::intervalLog(3, 6);
    barHole.header = LogHeader::withFourGases(0x42);
    barHole.header.serialNo = "SN-E2E";
    barHole.header.date = RawDate::of(2024, 7, 9, 11, 0, 0);
    IntervalTrailer trailer;
    TrailerGas gas;
    gas.tag = 0x60;
    // One gas with the same value for its average, maximum and minimum is enough, since the
    // bar-hole test looks at the layout and not at these numbers.
    gas.avr = gas.max = gas.min = 12;
    trailer.gases = {gas};
    trailer.endTag = 0x66;
    barHole.trailer = trailer;
    intervals.push_back(barHole);
    b.placeIntervalLogs(intervals);
    for (int k = 0; k < 2; ++k) b.placeAlarmTrend(k, everykind::alarmLog(k));
    for (int p = 0; p < 2; ++p) {
        b.placeAlarmEventPage(p, everykind::eventPage(p));
        // The trouble pages are built from 100 and 101 and the alarm pages from 0 and 1, so the
        // two lists do not share their page arguments.
        b.placeTroubleEventPage(p, everykind::eventPage(p + 100));
        b.placeSnapshotPage(p, everykind::snapshotPage(p));
    }
    // Three power events on 1, 2 and 3 February at 0, 1 and 2 o'clock. The last field alternates
    // 0, 1, 0, which puts both ON and OFF into the printed list.
    for (int p = 0; p < 3; ++p)
        b.placePowerEvent(p, {quint16(p + 1), RawDate::of(2024, 2, 1 + p, p, 0, 0), quint8(p % 2)});
    // The flag alternates, so three of the six history pages are made with it and three without.
    for (int p = 0; p < 6; ++p) b.placeHistoryPage(p, everykind::historyPage(p, p % 2 == 1));
    return b.image();
}

// Reads all logs of one collection from the image and saves them one at a time. The save is passed
// in as a callable because the record classes name it differently: Update() for most,
// HistoryUpdate() for the history.
template <class Collection, class Store>
void importAll(const QString& image, const std::shared_ptr<clsInstrument>& instrument, Store store) {
    Collection logs;
    logs.ReadBinaryLog(image);
    // The collections count from 1, so the last log is Item(Count()).
    for (int i = 1; i <= logs.Count(); ++i) {
        // The instrument has to be set before the save, because the save writes the record as it
        // stands.
        logs.Item(i)->setInstrument(instrument);
        store(*logs.Item(i));
    }
}

// What the tests know of a printed file. When the file is missing everything stays at its default,
// so a test asserts exists before it looks at a page.
struct PrintedPdf {
    QStringList pages;             // the text of each page
    QString raw;                   // the text in reading order, where touching texts run together
    double width = 0, height = 0;  // points
    bool exists = false;
};

QString run(const QString& program, const QStringList& args) {
    // Only the tool's standard output is passed on. A tool that fails shows up as missing text in
    // the expectations, not as an error here.
    return QString::fromUtf8(testsupport::runTied(program, args).out);
}

PrintedPdf readPdf(const QString& file) {
    PrintedPdf pdf;
    pdf.exists = QFile::exists(file);
    if (!pdf.exists) return pdf;
    // pdftotext ends each page with a form feed, so the split yields one empty piece after the
    // last page. It is dropped below, which makes pages.size() the page count: "A\fB\f" splits
    // into three pieces and leaves two.
    pdf.pages = run("pdftotext", {"-layout", file, "-"}).split(QLatin1Char('\f'));
    if (!pdf.pages.isEmpty() && pdf.pages.last().trimmed().isEmpty()) pdf.pages.removeLast();
    // The -raw text follows the order of drawing without layout blanks, so a row number touching
    // its date appears as "1002024/..." and a check for "100 2024/..." fails.
    pdf.raw = run("pdftotext", {"-raw", file, "-"}).simplified();
    const QRegularExpressionMatch m =
        QRegularExpression(R"(Page size:\s+([\d.]+) x ([\d.]+) pts)").match(run("pdfinfo", {file}));
    // pdfinfo prints a line such as "Page size: 595 x 842 pts", read here as width 595 and height
    // 842. Without a match both become 0, which portrait() rejects.
    pdf.width = m.captured(1).toDouble();
    pdf.height = m.captured(2).toDouble();
    return pdf;
}

// Blanks in a row of pdftotext's layout vary with the column positions: compare with them squeezed.
QString squeezed(const QString& text) {
    // simplified() also turns line breaks into single blanks, so an expected text may run from the
    // end of one printed row into the next.
    return text.simplified();
}

// Millimetres between a page's marks and each edge of the sheet.
struct Margins {
    // Distances inwards from the sheet's edges, in millimetres, whichever of the two functions
    // below measured them.
    double left = 0, right = 0, top = 0, bottom = 0;
};

// PDF lengths are in points, 72 to the inch, so one point is about 0.353 mm.
constexpr double kMmPerPoint = 25.4 / 72;

// The marks of one page (rules, texts, the graph) as they come out on paper: the page rendered at
// 200 dpi, and the margins around every pixel that is not white.
Margins inkMargins(const QString& pdf, int page) {
    // At 200 dpi one pixel is 0.127 mm, fine enough for the tolerance of 0.3 mm that the margin
    // test allows.
    constexpr int dpi = 200;
    const QString picture = pdf + QStringLiteral("-ink");
    // With -singlefile pdftoppm adds just ".png" to the given name and no page number, so the
    // picture can be found again whatever the page count is.
    run("pdftoppm", {"-r", QString::number(dpi), "-gray", "-png", "-singlefile", "-f", QString::number(page),
                     "-l", QString::number(page), pdf, picture});
    const QImage image = QImage(picture + ".png").convertToFormat(QImage::Format_Grayscale8);
    // The picture is removed before the check for a failed load, so neither way out leaves it in
    // the shared folder.
    QFile::remove(picture + ".png");
    // A page that could not be rendered gives margins of 0, which fail the margin checks instead
    // of slipping through.
    if (image.isNull()) return {};
    // The limits start beyond the opposite edges, so the first dark pixel sets all four of them.
    int left = image.width(), right = -1, top = image.height(), bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const uchar* line = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            // Pixels lighter than 224 count as paper, so the faint rim that smoothing leaves
            // around a line does not widen the measured area.
            if (line[x] > 224) continue;
            left = std::min(left, x), right = std::max(right, x);
            top = std::min(top, y), bottom = std::max(bottom, y);
        }
    }
    const double mm = 25.4 / dpi;
    // right and bottom are the indexes of the last inked column and row, hence the -1: in a
    // picture 1000 pixels wide with ink up to column 966, 33 white columns remain.
    return {left * mm, (image.width() - 1 - right) * mm, top * mm, (image.height() - 1 - bottom) * mm};
}

// The margins around the boxes of the words of one page, as pdftotext finds them.
Margins wordMargins(const QString& pdf, int page, double width, double height) {
    // The -bbox output is markup with one word element for each word, its box given in points from
    // the top left corner of the page.
    const QString html =
        run("pdftotext", {"-bbox", "-f", QString::number(page), "-l", QString::number(page), pdf, "-"});
    static const QRegularExpression word(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">)re");
    // The limits start at the opposite edges and close in word by word. A page without words
    // therefore gives the whole width and height as its margins.
    double left = width, right = 0, top = height, bottom = 0;
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        left = std::min(left, m.captured(1).toDouble());
        top = std::min(top, m.captured(2).toDouble());
        right = std::max(right, m.captured(3).toDouble());
        bottom = std::max(bottom, m.captured(4).toDouble());
    }
    // The right and bottom margins are measured from the far edges, which is why the caller has to
    // pass the page size that readPdf found.
    return {left * kMmPerPoint, (width - right) * kMmPerPoint, top * kMmPerPoint,
            (height - bottom) * kMmPerPoint};
}

// All tests share one folder and one database, made once for the suite. A test that adds rows or
// tables has to take them out again, and file names must differ between tests or a later print
// replaces an earlier one.
class PrintPdfTest : public ::testing::Test {
public:
    // Runs once before the first test. The order matters: the paths are set, the empty database is
    // made, the image is written, and then each importer reads the image and stores what it finds.
    static void SetUpTestSuite() {
        s_dir = new QTemporaryDir;
        const QString root = s_dir->path();
        QDir().mkpath(root + "/Data");
        // Update() and UpdateAll() are given no path, so these globals are set before any of them
        // is called.
        modMain::DataLocation = root;
        modMain::DataFolder = root + "/Data";
        modMain::DatabasePath = root + "/ZD4410.db";
        modMain::CreateLogDatabase(modMain::DatabasePath);
        const QString image = root + "/ZD4410.DAT";
        QFile f(image);
        f.open(QIODevice::WriteOnly);
        f.write(imageWithBarHole());
        // The importers open the image by its name, so the bytes have to be out of this object's
        // buffer before the first of them runs.
        f.close();
        auto instrument = std::make_shared<clsInstrument>();
        instrument->setRomNumber(4410);
        importAll<clsIntervals>(image, instrument, [](clsInterval& l) { l.Update(); });
        importAll<clsAlarms>(image, instrument, [](clsAlarm& l) { l.Update(); });
        importAll<clsSnapShots>(image, instrument, [](clsSnapShot& l) { l.Update(); });
        importAll<clsHistorys>(image, instrument, [](clsHistory& l) { l.HistoryUpdate(); });
        // Events are not stored one by one like the logs above: UpdateAll saves the whole list,
        // and its rows point to their entry in Log_Head through RelNo.
        clsAlarmEvents alarms;
        alarms.ReadBinaryLog(image);
        alarms.UpdateAll(instrument);
        clsTroubleEvents troubles;
        troubles.ReadBinaryLog(image);
        troubles.UpdateAll(instrument);
        clsPowerEvents powers;
        powers.ReadBinaryLog(image);
        powers.UpdateAll(instrument);
    }
    static void TearDownTestSuite() {
        // Deleting the object also removes the folder with the database and all PDF files in it.
        delete s_dir;
        s_dir = nullptr;
    }

protected:
    void SetUp() override {
        platform::setUiLanguage(platform::UiLanguage::English);
        // An empty list means that no printer is installed, so the tests behave alike on a machine
        // with printers and on one without, and the chooser's OK leads to the PDF file.
        Printers::SetInstalledForTesting(QStringList());
        Printers::ResetCurrentForTesting();
        // Colours, widths and the chooser's selection are program-wide values, so they are set
        // again for each test and none depends on what ran before it.
        modMain::GraphColor = {65280, 16711680, 33023, 255, 16711935};
        modMain::PrtWidth = {1, 1};
        frmSetPrinter::setSelNo(0);
    }
    void TearDown() override {
        // nullopt ends the override, while an empty list would go on saying that there are no
        // printers.
        Printers::SetInstalledForTesting(std::nullopt);
        platform::setUiLanguage(platform::UiLanguage::System);
    }

    // Finds the nth entry of a kind in Log_Head, counted from 0 in the order of the sequence
    // numbers. It answers 0 when there is no such entry, and tests that depend on one assert a
    // number above 0.
    static qint64 seqNoOf(int kind, int nth = 0) {
        platform::Database db = platform::Database::open(modMain::DatabasePath);
        const platform::RecordSet rows =
            db.query("SELECT SeqNo FROM Log_Head WHERE Types=? ORDER BY SeqNo", {kind});
        return nth < rows.rowCount() ? rows.toInt(nth, "SeqNo") : 0;
    }

    // Loads the first stored log of a kind into its record.
    template <class Log>
    static void loadFirst(Log& log, int kind) {
        // ReLoad() takes no argument and goes by the record's own number, so the number must be
        // set first.
        log.setSeqNo(qint32(seqNoOf(kind)));
        log.ReLoad();
    }

    // Prints with the form as it is set to a PDF file chosen through the dialog seam.
    PrintedPdf print(const QString& name, frmPrint::Outcome expected = frmPrint::Outcome::Printed) {
        // GoPrinter runs the chooser and the file dialog itself, so both answers have to be in
        // place before the call. For an expected failure the result describes whatever file is
        // then under that name, perhaps none.
        const QString file = s_dir->filePath(name + ".pdf");
        dialogs.fileAnswers.push_back(file);
        printtest::answerChooser([](frmSetPrinter& c) { c.cmdOk->click(); });
        EXPECT_EQ(form.GoPrinter(), expected);
        return readPdf(file);
    }

    // The Data View's table of an interval trend: samples and events in time order.
    void fillIntervalTable(clsInterval& log) {
        // Walks the log in time order and collects the rows first, because the number of grid rows
        // is known only at the end. event remembers which of them came from an event.
        std::vector<QStringList> rows;
        std::vector<bool> event;
        // Puts the walk back to its start. The same log is walked again for the second language,
        // which would otherwise begin where the first walk ended.
        log.setOrder(0);
        const auto& gas = log.Header().Gas;
        // Each getOrder() call moves one step on: a positive number is a sample, a negative one an
        // event, and 0 is the end.
        for (qint32 step = log.getOrder(); step != 0; step = log.getOrder()) {
            const bool isEvent = step < 0;
            // The steps count from 1 in both directions and the records from 0: step 5 is sample 4
            // and step -3 is event 2.
            const qint32 i = isEvent ? -step - 1 : step - 1;
            QStringList cells = {
                QString::number(rows.size() + 1),
                platform::formatDate(isEvent ? log.EventDateTimes(i) : log.DateTimes(i), "General Date")};
            for (int g = 0; g < 2; ++g) {
                const float v = isEvent ? log.GasEvent(g, i).toFloat() : log.GasValue(g, i).toFloat();
                // An event that holds -101 for a gas has no value to show and leaves the cell
                // empty. The same number in a sample is formatted like any other value.
                cells << (isEvent && v == -101 ? QString()
                                               : modGasCommon::GasValueText(v, gas[size_t(g)].Point));
            }
            rows.push_back(cells);
            event.push_back(isEvent);
        }
        // The table is filled before the colouring below, since filling it sets the grid's size.
        // Grid row 0 holds the heads, so record r is in row r + 1.
        fillTable(rows);
        for (size_t r = 0; r < rows.size(); ++r)
            if (event[r]) grid.setCellBackColor(int(r) + 1, 2, QColor(Qt::yellow));
    }
    // The rows of an alarm trend's table: number, date and the first two gases.
    static std::vector<QStringList> alarmRows(const clsAlarm& log) {
        // The decimals are fixed at 0 for the first gas and 1 for the second, in line with the
        // heads "CH4(100%LEL)" and "O2(25.0vol%)" that fillTable writes.
        std::vector<QStringList> rows;
        for (int k = 0; k < log.DataCount(); ++k)
            rows.push_back({QString::number(k + 1), platform::formatDate(log.DateTimes(k), "General Date"),
                            modGasCommon::GasValueText(log.value(0, k), 0),
                            modGasCommon::GasValueText(log.value(1, k), 1)});
        return rows;
    }
    // A list of the latest calibrations as the Last Calibration page shows it: ten columns.
    static void fillCalibrationList(platform::FlexGrid& list) {
        list.setCols(10);
        list.setRows(4);
        // The text resource takes the five gas names and gives all ten heads in one string,
        // divided by "|".
        const QStringList heads = modMain::LoadResText(5661, "CH4", "O2", "H2S", "CO", "-").split('|');
        for (int c = 0; c < 10; ++c) list.setTextMatrix(0, c, heads[c]);
        for (int r = 1; r < 4; ++r) {
            const QStringList cells = {QString::number(r),
                                       "SN-" + QString::number(r),
                                       "USER",
                                       "STATION",
                                       "2024/01/02",
                                       "-----",
                                       "x",
                                       "x",
                                       "2024/01/05",
                                       "2024/03/01 10:00:00"};
            for (int c = 0; c < 10; ++c) list.setTextMatrix(r, c, cells[c]);
        }
    }
    // The rows under the heads the Data View's table gives the first two gases of these logs.
    void fillTable(const std::vector<QStringList>& rows) {
        // The size is set from the rows plus one for the heads, so a grid that held a longer table
        // before keeps none of its extra rows.
        grid.setCols(4);
        grid.setRows(int(rows.size()) + 1);
        // Only the heads of the two gas columns are written here.
        grid.setTextMatrix(0, 2, QStringLiteral("CH4(100%LEL)"));
        grid.setTextMatrix(0, 3, QStringLiteral("O2(25.0vol%)"));
        for (size_t r = 0; r < rows.size(); ++r)
            for (int c = 0; c < 4; ++c) grid.setTextMatrix(int(r) + 1, c, rows[r].value(c));
    }

    // Static, because the suite's set-up and tear-down run without a test object.
    static QTemporaryDir* s_dir;
    // Stands in for the dialogs: it answers file questions from fileAnswers in turn and keeps the
    // messages shown in prompts.
    platform::ScriptedDialogs dialogs;
    platform::FlexGrid grid;
    frmPrint form;
};

QTemporaryDir* PrintPdfTest::s_dir = nullptr;

bool portrait(const PrintedPdf& pdf) {
    // The check for a width above 0 keeps a file whose size could not be read from passing as
    // portrait.
    return pdf.width > 0 && pdf.width < pdf.height;
}

TEST_F(PrintPdfTest, AnIntervalTrendPrintsItsHeaderAndTableOverPages) {
    clsInterval log;
    log.setSeqNo(qint32(seqNoOf(records::kTypeInterval)));
    log.ReLoad();
    ASSERT_GT(log.DataCount(), 10);
    // The grid is filled from the same record that the header reads, so the table and the header
    // describe one log.
    fillIntervalTable(log);
    form.setDataType(records::kTypeInterval);
    // A print type of 0 asks for the table and -1 for the graph.
    form.setPrintType(0);
    form.setIntervalData(&log);
    form.setBrowseGrid(&grid);
    const PrintedPdf pdf = print("interval-table");

    ASSERT_TRUE(pdf.exists);
    EXPECT_TRUE(portrait(pdf));
    ASSERT_GE(pdf.pages.size(), 2);
    const QString first = squeezed(pdf.pages[0]);
    EXPECT_TRUE(first.startsWith("ZD-4410 Data Logger (Interval Trend)")) << first.toStdString();
    for (const QString& part :
         {QString("Property Value"), "Name " + log.Header().Names, QString("Serial No. SN-E2E"),
          "Data Count " + QString::number(log.DataCount() + log.EventCount()),
          QString("Interval Time (sec) 10"), QString("Gas(FullScale) CH4(100%LEL) O2(25.0vol%)"),
          QString("No Date/Time CH4(100%LEL) O2(25.0vol%)"),
          squeezed(grid.textMatrix(1, 0) + " " + grid.textMatrix(1, 1) + " " + grid.textMatrix(1, 2) + " " +
                   grid.textMatrix(1, 3))})
        EXPECT_TRUE(first.contains(part)) << part.toStdString() << "\n" << first.toStdString();
    // Sampling time: start " to " end.
    EXPECT_TRUE(first.contains(platform::formatDate(log.Header().Dates, "General Date") + " to "));
    // Later pages: the title and the column heads again, no header block.
    for (int p = 1; p < pdf.pages.size(); ++p) {
        // The break repeats the title and column heads, while the property rows belong to the
        // first page alone.
        const QString page = squeezed(pdf.pages[p]);
        EXPECT_TRUE(page.startsWith("ZD-4410 Data Logger (Interval Trend)"));
        EXPECT_TRUE(page.contains("No Date/Time CH4(100%LEL) O2(25.0vol%)"));
        EXPECT_FALSE(page.contains("Property"));
    }
    // Finding the grid's last row on the last page shows that the table was not cut short at a
    // page break.
    const int last = grid.rows() - 1;
    EXPECT_TRUE(squeezed(pdf.pages.last())
                    .contains(squeezed(grid.textMatrix(last, 0) + " " + grid.textMatrix(last, 1))));
}

TEST_F(PrintPdfTest, AnAlarmTrendPrintsAsTableAndAsGraph) {
    clsAlarm log;
    log.setSeqNo(qint32(seqNoOf(records::kTypeAlarmTrend)));
    log.ReLoad();
    ASSERT_EQ(log.DataCount(), 720);
    // The rows are kept beside the grid because the page checks below compare against them.
    const std::vector<QStringList> rows = alarmRows(log);
    fillTable(rows);
    form.setDataType(records::kTypeAlarmTrend);
    form.setAlarmData(&log);
    form.setBrowseGrid(&grid);

    form.setPrintType(0);
    const PrintedPdf table = print("alarm-table");
    ASSERT_TRUE(table.exists);
    EXPECT_TRUE(squeezed(table.pages[0]).startsWith("ZD-4410 Data Logger (Alarm Trend)"));
    EXPECT_TRUE(squeezed(table.pages[0]).contains("Alarm Date/Time"));
    // 720 rows on at least 12 pages means no more than 60 rows to a page on average.
    EXPECT_GE(table.pages.size(), 720 / 60);
    // Three-digit row numbers stand apart from the date beside them.
    for (int row : {100, 442, 720})
        EXPECT_TRUE(table.raw.contains(rows[size_t(row - 1)].mid(0, 2).join(' '))) << row;
    EXPECT_TRUE(squeezed(table.pages.last()).contains(squeezed(rows.back().mid(0, 2).join(' '))));

    form.setPrintType(-1);
    const PrintedPdf graph = print("alarm-graph");
    ASSERT_TRUE(graph.exists);
    ASSERT_EQ(graph.pages.size(), 1);  // a graph print has no continuation page
    EXPECT_TRUE(portrait(graph));
    const QString page = squeezed(graph.pages[0]);
    EXPECT_TRUE(page.startsWith("ZD-4410 Data Logger (Alarm Trend)"));
    EXPECT_TRUE(page.contains("Property Value"));
    EXPECT_TRUE(page.contains("Data Browse (" + log.Header().Names + ") - Alarm Trend"));
    EXPECT_TRUE(page.contains("Sampling Date/Time:"));
    EXPECT_TRUE(page.contains("Alarm"));
    EXPECT_FALSE(page.contains("No Date/Time"));
    // The plan of the last graph stays readable after the print: one x position for each of the
    // 720 samples, with the alarm mark at 360, halfway along.
    EXPECT_EQ(form.PrintGraphPlan().x.size(), 720u);
    EXPECT_EQ(form.PrintGraphPlan().alarmMarkAt, 360);
}

TEST_F(PrintPdfTest, AnIntervalGraphAndABarHoleHeader) {
    clsInterval log;
    log.setSeqNo(qint32(seqNoOf(records::kTypeInterval)));
    log.ReLoad();
    form.setDataType(records::kTypeInterval);
    form.setPrintType(-1);
    form.setIntervalData(&log);
    const PrintedPdf graph = print("interval-graph");
    ASSERT_TRUE(graph.exists);
    ASSERT_EQ(graph.pages.size(), 1);
    EXPECT_TRUE(
        squeezed(graph.pages[0]).contains("Data Browse (" + log.Header().Names + ") - Interval Trend"));

    clsInterval barHole;
    barHole.setSeqNo(qint32(seqNoOf(records::kTypeBarHole)));
    // 0 would mean that the import did not recognise the bar-hole log, and ReLoad() would then
    // have nothing to load.
    ASSERT_GT(barHole.SeqNo(), 0);
    barHole.ReLoad();
    form.setDataType(records::kTypeBarHole);
    form.setPrintType(0);
    // A bar-hole measurement is held in an interval record and handed over in the same way. No
    // grid is set in this test, so a print that tried to add a table would have none to read.
    form.setIntervalData(&barHole);
    const PrintedPdf pdf = print("bar-hole");
    ASSERT_TRUE(pdf.exists);
    ASSERT_EQ(pdf.pages.size(), 1);
    const QString page = squeezed(pdf.pages[0]);
    EXPECT_TRUE(page.startsWith("ZD-4410 Data Logger (Bar Hole)"));
    EXPECT_TRUE(page.contains("----- -----"));
    EXPECT_FALSE(page.contains("Data Count"));
    EXPECT_FALSE(page.contains("No Date/Time"));
}

TEST_F(PrintPdfTest, ASnapshotPrintsItsHeaderAndTwoRows) {
    clsSnapShot snap;
    snap.setSeqNo(qint32(seqNoOf(records::kTypeSnapShot)));
    snap.ReLoad();
    // A snapshot's table has two rows: the values, and below them the state of each gas with
    // number and date left empty.
    fillTable({{"1", platform::formatDate(snap.Header().Dates, "General Date"), "5.0", "20.9"},
               {"", "", "WARNING", ""}});
    form.setDataType(records::kTypeSnapShot);
    form.setPrintType(-1);  // a snapshot always prints its table
    form.setSnapData(&snap);
    form.setBrowseGrid(&grid);
    const PrintedPdf pdf = print("snapshot");
    ASSERT_TRUE(pdf.exists);
    ASSERT_EQ(pdf.pages.size(), 1);
    const QString page = squeezed(pdf.pages[0]);
    EXPECT_TRUE(page.startsWith("ZD-4410 Data Logger (Snap Shot)"));
    // The count and the gas table belong to trends, and a snapshot's header leaves both out.
    EXPECT_FALSE(page.contains("Data Count"));
    EXPECT_FALSE(page.contains("Gas(FullScale)"));
    EXPECT_TRUE(
        page.contains("1 " + platform::formatDate(snap.Header().Dates, "General Date") + " 5.0 20.9"));
    EXPECT_TRUE(page.contains("WARNING"));
}

TEST_F(PrintPdfTest, CalibrationHistoryAndBumpTests) {
    // The first label in labels is also the row in which the channel without a gas is looked up,
    // so the row that begins an entry has to come first.
    struct Case {
        int kind;
        const char* title;
        QStringList labels;
    };
    const Case cases[] = {
        {records::kTypeHistory, "ZD-4410 Data Logger (Calibration History)", {"Before", "After"}},
        {records::kTypeBump, "ZD-4410 Data Logger (Bump Test)", {"Test Result", "Concentration", "Judge"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        form.setDataType(c.kind);
        form.setSeqNo(seqNoOf(c.kind));
        // form.SeqNo() is 0 when the database holds no entry of this kind, and the page checks
        // below would then fail without a clear cause.
        ASSERT_GT(form.SeqNo(), 0);
        const PrintedPdf pdf = print(QString("history-%1").arg(c.kind));
        ASSERT_TRUE(pdf.exists);
        // One entry of either kind has to fit on a single page, with all of its rows.
        ASSERT_EQ(pdf.pages.size(), 1);
        EXPECT_TRUE(portrait(pdf));
        const QString page = squeezed(pdf.pages[0]);
        EXPECT_TRUE(page.startsWith(c.title)) << page.toStdString();
        EXPECT_TRUE(page.contains("Serial No. SN-E2E"));
        EXPECT_TRUE(page.contains("Last Download"));
        // Every gas of the record, in one line on a portrait page.
        EXPECT_TRUE(page.contains("No Date/Time CH4(100%LEL) O2(25.0vol%) H2S(30.0ppm) CO(500ppm) ----(---)"))
            << page.toStdString();
        // Each label stands apart from the value after it.
        for (const QString& label : c.labels)
            EXPECT_TRUE(page.contains(QRegularExpression(label + R"( (\d|-----|PASS|FAIL))")))
                << label.toStdString() << "\n"
                << page.toStdString();
        // Channel 4 has no gas: "-----" in its column, the fifth gas cell of the line.
        EXPECT_TRUE(page.contains(QRegularExpression(c.labels[0] + R"( \S+ \S+ \S+ \S+ ----- ----- -----)")))
            << page.toStdString();
    }
}

TEST_F(PrintPdfTest, TheEventListsNewestFirst) {
    // The heads differ between the three lists: the gas column is "Gas/Body" for troubles and is
    // missing for power events.
    struct Case {
        int kind;
        const char* title;
        const char* heads;
    };
    const Case cases[] = {
        {records::kTypeAlarmEvents, "ZD-4410 Data Logger (Alarm Event)", "No Date/Time Gas Event"},
        {records::kTypeTroubleEvents, "ZD-4410 Data Logger (Trouble Event)", "No Date/Time Gas/Body Event"},
        {records::kTypePowerEvents, "ZD-4410 Data Logger (Power Event)", "No Date/Time Power"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        form.setDataType(c.kind);
        form.setPrintType(-1);  // event lists always print as lists
        form.setSeqNo(seqNoOf(c.kind));
        const PrintedPdf pdf = print(QString("events-%1").arg(c.kind));
        ASSERT_TRUE(pdf.exists);
        // Only the first page is read, and the oldest event is looked for on it too, so the whole
        // list has to fit there.
        const QString page = squeezed(pdf.pages[0]);
        EXPECT_TRUE(page.startsWith(c.title));
        EXPECT_TRUE(page.contains("Property Value"));
        EXPECT_TRUE(page.contains("Serial No. ")) << page.toStdString();
        EXPECT_TRUE(page.contains(c.heads)) << page.toStdString();

        // Row 1 is the newest event.
        platform::Database db = platform::Database::open(modMain::DatabasePath);
        // The list's rows are read straight from its own table, so the expected order does not
        // come from the code that prints.
        const char* table = c.kind == records::kTypeAlarmEvents     ? "Alarm_Event"
                            : c.kind == records::kTypeTroubleEvents ? "Trouble_Event"
                                                                    : "Power_Event";
        const platform::RecordSet rows = db.query(
            QString("SELECT Dates FROM %1 WHERE RelNo=? ORDER BY Dates DESC").arg(table), {form.SeqNo()});
        // With a single event the newest and the oldest would be the same row, and the checks on
        // the order would prove nothing.
        ASSERT_GT(rows.rowCount(), 1);
        EXPECT_TRUE(page.contains("1 " + platform::formatDate(rows.toDate(0, "Dates"), "General Date")));
        // The list is numbered from the newest, so the oldest event carries the row count as its
        // number.
        EXPECT_TRUE(
            page.contains(QString::number(rows.rowCount()) + " " +
                          platform::formatDate(rows.toDate(rows.rowCount() - 1, "Dates"), "General Date")));
        if (c.kind == records::kTypeTroubleEvents) {
            EXPECT_TRUE(page.contains("Body"));
        }
        if (c.kind == records::kTypePowerEvents) {
            EXPECT_TRUE(page.contains(" ON") && page.contains(" OFF"));
        }
    }
}

// The lists read from the database, on pages so short that they must continue: every later page
// has the title and the column heads at 0.1 x the width, never the identity block, and no page
// follows the last row.
TEST_F(PrintPdfTest, DatabaseListsContinueOnNewPages) {
    // rowsPerEntry is how many printed rows one entry takes up, from which the height of the short
    // page is worked out.
    struct Case {
        int kind;
        int rowsPerEntry;
    };
    const Case cases[] = {{records::kTypeAlarmEvents, 1},
                          {records::kTypeTroubleEvents, 1},
                          {records::kTypeHistory, 2},
                          {records::kTypeBump, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        form.setDataType(c.kind);
        form.setSeqNo(seqNoOf(c.kind));
        // One row is 237.6 twips high. With one row to an entry the page is (12 + 2) x 237.6 /
        // 0.95, about 3501 twips, so 14 rows take up 95 % of its height.
        const double w = 11520, row = 1.1 * 9 * 24;
        // Room for the title, the identity block, the heads and one or two entries.
        const bool history = c.kind == records::kTypeHistory || c.kind == records::kTypeBump;
        platform::RecordingTarget page(w, history ? 3000 : (12 * row + 2 * c.rowsPerEntry * row) / 0.95,
                                       true);
        // The title is drawn before the list, in the same order as on a real first page.
        form.PrintPageTitle(page);
        if (history)
            form.PrintCalHistory(page);
        else
            form.PrintEventList(page);
        const QStringList texts = page.texts();
        // The identity block begins with "Property", so a count of 1 over all pages shows that no
        // later page repeats it.
        EXPECT_EQ(texts.count("Property"), 1);
        int pages = 1;
        for (size_t i = 0; i < page.calls.size(); ++i) {
            if (page.calls[i].kind != platform::DrawCall::NewPage) continue;
            ++pages;
            // The title has to be the first thing drawn after a break. at() also turns a break
            // with nothing after it into an error instead of a read past the end.
            EXPECT_EQ(page.calls.at(i + 1).text, "ZD-4410 Data Logger");
            // The search starts at the break, so it finds the heads of this page and not those of
            // an earlier one. They are expected at 0.1 x 11520 = 1152.
            auto head = std::find_if(page.calls.begin() + long(i), page.calls.end(),
                                     [](const platform::DrawCall& d) { return d.text == "No"; });
            ASSERT_NE(head, page.calls.end());
            EXPECT_DOUBLE_EQ(head->y1, 0.1 * w);
        }
        EXPECT_GE(pages, 2);
        // A break as the last call would put an empty sheet after the list.
        EXPECT_NE(page.calls.back().kind, platform::DrawCall::NewPage);
        // Every entry is printed once, numbered from 1 in order.
        int number = 0;
        // Counts only a number that is the next one due and stands in the leftmost tenth of the
        // page. After 1, 2, 4 the count stays at 2, so a gap in the numbering keeps it low.
        for (const platform::DrawCall& d : page.calls)
            if (d.kind == platform::DrawCall::Text && d.x1 < 0.1 * w && d.text.toInt() == number + 1)
                ++number;
        // Fewer than three numbered entries would mean that the list was cut off or its numbering
        // broken.
        EXPECT_GE(number, 3);
    }
}

// Every table that reads the database or a log, in both languages: no two texts of a row touch and
// no row touches a rule.
TEST_F(PrintPdfTest, NoTwoTextsOfAPrintedRowTouch) {
    // Both logs are loaded once and stay in the form for the whole test, while the grid is filled
    // again for each kind because they share it.
    clsInterval interval;
    loadFirst(interval, records::kTypeInterval);
    clsAlarm alarm;
    loadFirst(alarm, records::kTypeAlarmTrend);
    form.setIntervalData(&interval);
    form.setAlarmData(&alarm);
    form.setBrowseGrid(&grid);
    for (const auto language : {platform::UiLanguage::English, platform::UiLanguage::Japanese}) {
        // Labels have other widths in Japanese, so columns that stand apart in English may touch
        // there.
        platform::setUiLanguage(language);
        for (int kind :
             {records::kTypeInterval, records::kTypeAlarmTrend, records::kTypeHistory, records::kTypeBump,
              records::kTypeAlarmEvents, records::kTypeTroubleEvents, records::kTypePowerEvents}) {
            SCOPED_TRACE(QString("%1 %2").arg(kind).arg(int(language)).toStdString());
            form.setDataType(kind);
            form.setSeqNo(seqNoOf(kind));
            platform::RecordingTarget page(printtest::kPortraitWidth, printtest::kPortraitHeight, true);
            form.PrintPageTitle(page);
            // Trends need their header and take the table from the grid. The other kinds read
            // their rows from the database by the sequence number set above.
            if (kind == records::kTypeInterval || kind == records::kTypeAlarmTrend) {
                if (kind == records::kTypeInterval)
                    fillIntervalTable(interval);
                else
                    fillTable(alarmRows(alarm));
                form.PrintLogHeader(page);
                form.PrintTrendTable(page);
            } else if (kind == records::kTypeHistory || kind == records::kTypeBump) {
                form.PrintCalHistory(page);
            } else {
                form.PrintEventList(page);
            }
            // The helpers describe the places they find, so comparing with an empty string also
            // names the texts at fault when the check fails.
            EXPECT_EQ(printtest::touchingTexts(page).toStdString(), "");
            EXPECT_EQ(printtest::textsOnRules(page).toStdString(), "");
        }
    }
}

TEST_F(PrintPdfTest, StoredTextsPrintAsPlainText) {
    // The new event is attached to the existing alarm list, so it is printed along with the
    // imported ones.
    const qint64 head = seqNoOf(records::kTypeAlarmEvents);
    {
        // The block closes this connection before the form reads the same database for the print.
        platform::Database db = platform::Database::open(modMain::DatabasePath);
        // The gas name holds a tag and an entity, which would vanish or change if the text were
        // laid out as markup. The year 2030 makes it the newest event, so it is printed as row 1
        // on the first page, and its time of midnight prints as a bare date.
        db.execute(
            "INSERT INTO Alarm_Event (RelNo, GasNo, GasName, Alarm_Type, Dates) VALUES (?, 0, ?, -104, ?)",
            {head, "<b>CO</b>&amp;", platform::SqlDate{platform::makeDate(2030, 1, 1, 0, 0, 0)}});
    }
    form.setDataType(records::kTypeAlarmEvents);
    form.setSeqNo(head);
    const PrintedPdf pdf = print("plain-text");
    ASSERT_TRUE(pdf.exists);
    EXPECT_TRUE(squeezed(pdf.pages[0]).contains("1 2030/01/01 <b>CO</b>&amp; ALARM"))
        << pdf.pages[0].toStdString();
    platform::Database db = platform::Database::open(modMain::DatabasePath);
    // The database is shared by the suite, so the extra event must not stay for the tests that
    // compare the alarm list.
    db.execute("DELETE FROM Alarm_Event WHERE GasName=?", {"<b>CO</b>&amp;"});
}

TEST_F(PrintPdfTest, SensorHistoryIsListedFromADatabaseThatHoldsIt) {
    // The image brings no sensor history of its own, so the head of the power events lends its
    // number to the rows made here.
    const qint64 head = seqNoOf(records::kTypePowerEvents);
    form.setDataType(records::kTypeSensorHistory);
    form.setSeqNo(head);
    // The program never makes this table: without it the print stops and says why.
    print("no-sensor-history", frmPrint::Outcome::Failed);
    // A single message has to appear, and it must name the missing table.
    ASSERT_EQ(dialogs.prompts.size(), 1);
    EXPECT_TRUE(dialogs.prompts[0].contains("SensorHistory"));

    platform::Database db = platform::Database::open(modMain::DatabasePath);
    db.execute(
        "CREATE TABLE SensorHistory (RelNo INTEGER, Dates TEXT, SensorNo INTEGER, GasName TEXT, FullScale "
        "REAL)");
    // The older entry goes in first and is expected second on the page, so the order comes from
    // the dates and not from the order of storing.
    db.execute("INSERT INTO SensorHistory VALUES (?, ?, 3, 'CO', 500)",
               {head, platform::SqlDate{platform::makeDate(2024, 5, 1, 9, 0, 0)}});
    db.execute("INSERT INTO SensorHistory VALUES (?, ?, 4, 'H2S', 30.5)",
               {head, platform::SqlDate{platform::makeDate(2024, 6, 1, 9, 0, 0)}});
    const PrintedPdf pdf = print("sensor-history");
    // The table is dropped before the first assertion, because a failed ASSERT leaves the test at
    // once and would leave the table in the shared database.
    db.execute("DROP TABLE SensorHistory");
    ASSERT_TRUE(pdf.exists);
    const QString page = squeezed(pdf.pages[0]);
    EXPECT_TRUE(page.startsWith("ZD-4410 Data Logger (Sensor History)"));
    EXPECT_TRUE(page.contains("No Date/Time SensorNO Gas FullScale"));
    EXPECT_TRUE(page.contains("1 2024/06/01 9:00:00 4 H2S 30.5")) << page.toStdString();
    EXPECT_TRUE(page.contains("2 2024/05/01 9:00:00 3 CO 500"));
}

TEST_F(PrintPdfTest, TheLatestCalibrationListIsLandscape) {
    grid.setCols(10);
    grid.setRows(5);
    // Writes as many cells as it is given and leaves the rest of the row as it was, so the short
    // last row has just a number and a serial number.
    auto setRow = [this](int r, const QStringList& cells) {
        for (int c = 0; c < cells.size(); ++c) grid.setTextMatrix(r, c, cells[c]);
    };
    setRow(0, modMain::LoadResText(5661, "CH4", "O2", "H2S", "CO", "-").split('|'));
    setRow(1, {"1", "SN-A", "USER-A", "ST-A", "2024/01/02", "-----", "2024/01/03", "2024/01/04", "2024/01/05",
               "2024/03/01 10:00:00"});
    // A row of another gas set, under a head row of its own.
    setRow(2, modMain::LoadResText(5661, "O2", "", "", "", "").split('|'));
    setRow(3, {"2", "SN-B", "USER-B", "ST-B", "2024/02/02", "-----", "-----", "-----", "-----",
               "2024/03/02 10:00:00"});
    setRow(4, {"3", "SN-C"});
    form.setDataType(records::kTypeLastCalibration);
    form.setHistoryGrid(&grid);
    const PrintedPdf pdf = print("last-calibration");
    ASSERT_TRUE(pdf.exists);
    // The list has ten columns, and it is the one print in these tests expected to be wider than
    // high.
    EXPECT_GT(pdf.width, pdf.height);
    ASSERT_EQ(pdf.pages.size(), 1);
    const QString page = squeezed(pdf.pages[0]);
    EXPECT_TRUE(page.startsWith("ZD-4410 Data Logger (Last Calibration)"));
    // Every gas, gases 3 and 4 too, each under its own instrument's gas name.
    EXPECT_TRUE(
        page.contains("No. SerialNo UserID StationID CH4 O2 H2S CO - Last Download 1 SN-A USER-A ST-A "
                      "2024/01/02 ----- 2024/01/03 2024/01/04 2024/01/05 2024/03/01 10:00:00"))
        << page.toStdString();
    EXPECT_TRUE(
        page.contains("No. SerialNo UserID StationID O2 Last Download 2 SN-B USER-B ST-B 2024/02/02 "
                      "----- ----- ----- ----- 2024/03/02 10:00:00 3 SN-C"))
        << page.toStdString();
}

// A PDF file comes out as a usual office printer prints: nothing within a sixth of an inch of the
// sheet's edges, where such a printer puts no ink, and the rules across the page as far from the
// left edge as from the right. Wide reports in both languages: an alarm trend's table over pages
// and its graph, and the landscape list of the latest calibrations.
TEST_F(PrintPdfTest, EveryMarkLiesInsideAPrintersPrintableAreaWithEqualSideMargins) {
    // A sixth of an inch is about 4.23 mm. The tolerance of 0.3 mm is a little over two pixels of
    // the rendered page.
    constexpr double kPrinterMargin = 25.4 / 6, kTolerance = 0.3;  // millimetres
    clsAlarm alarm;
    loadFirst(alarm, records::kTypeAlarmTrend);
    const std::vector<QStringList> alarmTable = alarmRows(alarm);
    platform::FlexGrid list;
    fillCalibrationList(list);
    for (const auto language : {platform::UiLanguage::English, platform::UiLanguage::Japanese}) {
        platform::setUiLanguage(language);
        // The language is part of the file name, so the Japanese prints do not replace the English
        // ones while both are being measured.
        const QString lang = language == platform::UiLanguage::English ? "en" : "ja";
        // The names are kept with the results because the pages are rendered from the files
        // themselves.
        std::vector<std::pair<QString, PrintedPdf>> printed;
        form.setDataType(records::kTypeAlarmTrend);
        form.setAlarmData(&alarm);
        fillTable(alarmTable);
        form.setBrowseGrid(&grid);
        form.setPrintType(0);
        printed.emplace_back("margins-table-" + lang, print("margins-table-" + lang));
        form.setPrintType(-1);
        printed.emplace_back("margins-graph-" + lang, print("margins-graph-" + lang));
        form.setDataType(records::kTypeLastCalibration);
        form.setHistoryGrid(&list);
        printed.emplace_back("margins-list-" + lang, print("margins-list-" + lang));

        for (const auto& [name, pdf] : printed) {
            ASSERT_TRUE(pdf.exists) << name.toStdString();
            const QString file = s_dir->filePath(name + ".pdf");
            // The first page and one continuation page stand for the whole print, and a document
            // of one page is measured once.
            for (int page = 1; page <= std::min<int>(2, int(pdf.pages.size())); ++page) {
                SCOPED_TRACE(name.toStdString() + " page " + std::to_string(page));
                const Margins ink = inkMargins(file, page);
                // The rules run across the printable area, from one side of it to the other.
                EXPECT_NEAR(ink.left, kPrinterMargin, kTolerance);
                EXPECT_NEAR(ink.right, kPrinterMargin, kTolerance);
                // The top and bottom have just a lower limit, since a page need not be full: the
                // ink must begin at least 3.93 mm from the edge.
                EXPECT_GE(ink.top, kPrinterMargin - kTolerance);
                EXPECT_GE(ink.bottom, kPrinterMargin - kTolerance);
                const Margins words = wordMargins(file, page, pdf.width, pdf.height);
                // Words get no tolerance: they stand inside the rules, so their boxes have to
                // clear the full margin.
                EXPECT_GE(words.left, kPrinterMargin);
                EXPECT_GE(words.right, kPrinterMargin);
                EXPECT_GE(words.top, kPrinterMargin);
                EXPECT_GE(words.bottom, kPrinterMargin);
            }
        }
    }
}

TEST_F(PrintPdfTest, AFailureLeavesNoFileAndKeepsAnOlderOne) {
    const QString file = s_dir->filePath("failed.pdf");
    QFile older(file);
    ASSERT_TRUE(older.open(QIODevice::WriteOnly));
    // This text stands for an earlier print under the same name and shows at the end whether the
    // file was touched.
    older.write("older print");
    older.close();
    const QString damaged = s_dir->filePath("damaged.db");
    QFile junk(damaged);
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // 4096 bytes of "x" are not a database, so the print fails while it reads its rows, after the
    // file has already been chosen.
    junk.write(QByteArray(4096, 'x'));
    junk.close();

    form.setDataType(records::kTypeAlarmEvents);
    form.setSeqNo(seqNoOf(records::kTypeAlarmEvents));
    form.setDatabasePath(damaged);
    print("failed", frmPrint::Outcome::Failed);
    QFile kept(file);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "older print");
    // The pattern takes in names that begin with the chosen one, hidden files too, so a part file
    // left behind would be found.
    EXPECT_EQ(QDir(s_dir->path()).entryList({"failed.pdf*"}, QDir::Files | QDir::Hidden),
              QStringList{"failed.pdf"});
    ASSERT_EQ(dialogs.prompts.size(), 1);
    EXPECT_TRUE(dialogs.prompts[0].startsWith("The print was stopped"));
    // A failed print does not undo the choice of the output: the PDF file is still the current
    // device.
    EXPECT_EQ(Printers::CurrentDeviceName(), "PDF file");
}

using testsupport::SmallDisk;

// An ASSERT here leaves just this helper and not the test that called it, though the failure is
// still recorded. The file is closed when f goes out of scope.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

QByteArray readBytes(const QString& path) {
    QFile f(path);
    // The marker keeps a missing file apart from an empty one in the comparisons.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The PDF engine says nothing of the writes it could not make: a print to a full disk, a disk that
// fills part way, a file-size limit or a folder that cannot be written is told with the file and the
// cause the system gave, leaves no file under the chosen name and keeps an older one. Then, the disk
// sound again, the same print into the same folder makes the whole document.
TEST_F(PrintPdfTest, APdfNotWrittenWholeIsToldWithItsCauseAndTakesNoName) {
    clsInterval log;
    loadFirst(log, records::kTypeInterval);
    fillIntervalTable(log);
    form.setDataType(records::kTypeInterval);
    form.setPrintType(0);
    form.setIntervalData(&log);
    form.setBrowseGrid(&grid);
    // Mounting a small disk needs root, while root is not held back by permission bits. So root
    // runs the disk cases and other users run the permission case.
    const bool root = ::geteuid() == 0;

    struct Case {
        const char* name;
        int cause;
    };
    // The size limit belongs to the process and needs no mount, so this case runs for any user.
    std::vector<Case> cases = {{"file-size limit", EFBIG}};
    if (root) {
        cases.push_back({"full disk", ENOSPC});
        cases.push_back({"disk that fills part way", ENOSPC});
        cases.push_back({"read-only mount", EROFS});
    } else {
        cases.push_back({"folder without write permission", EACCES});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The folder is named after the error number. Two cases share ENOSPC, so the one whose
        // name begins with "d" gets a "b" at the end and a disk of its own.
        const QString folder =
            s_dir->filePath(QString("disk-%1").arg(c.cause) + (c.name[0] == 'd' ? "b" : ""));
        std::optional<SmallDisk> disk;
        // The size limit and the permission case work in an ordinary folder, and the other cases
        // get a mounted disk of 64 KiB.
        if (c.cause != EFBIG && c.cause != EACCES) {
            disk.emplace(folder, "64k");
            ASSERT_TRUE(disk->mounted());
        }
        QDir().mkpath(folder);
        const QString file = folder + "/r.pdf";
        // The older print is written while the disk is still sound, since after the steps below
        // nothing more could be written there.
        writeFile(file, "older print");
        // Full: nothing more fits. Nearly full: 12 KiB left, far less than the document.
        if (QString(c.name) == "full disk") {
            QFile filler(folder + "/filler");
            ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
            // flush() is part of the condition because QFile buffers: without it a write could
            // seem to succeed after the disk is full.
            while (filler.write(QByteArray(4096, 'f')) == 4096 && filler.flush()) {
            }
        } else if (QString(c.name) == "disk that fills part way") {
            // 48 KiB of filler and one 4 KiB block for the older print leave 12 KiB of the 64.
            writeFile(folder + "/filler", QByteArray(48 * 1024, 'f'));
        }
        if (c.cause == EROFS) ASSERT_TRUE(disk->remount("ro"));
        // Read and execute without write: files in the folder can still be listed and read, but
        // none can be made or renamed.
        if (c.cause == EACCES) QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);

        dialogs.prompts.clear();
        dialogs.fileAnswers.push_back(file);
        printtest::answerChooser([](frmSetPrinter& chooser) { chooser.cmdOk->click(); });
        {
            // The limit lasts until the end of this block, so it applies to the print and not to
            // the steps that follow. At 16 KiB it stops the document part way.
            std::optional<testsupport::FileSizeLimit> limit;
            if (c.cause == EFBIG) limit.emplace(16 * 1024);
            EXPECT_EQ(form.GoPrinter(), frmPrint::Outcome::Failed);
        }
        ASSERT_EQ(dialogs.prompts.size(), 1);
        EXPECT_EQ(dialogs.prompts[0],
                  "The print was stopped and nothing was printed.\r\nThe file " + file +
                      " could not be written: " + QString::fromLocal8Bit(std::strerror(c.cause)) +
                      ". No file was left under that name; an older file of that name is kept.");
        // The older print has its full content, so the document was never written into it.
        EXPECT_EQ(readBytes(file), "older print");
        EXPECT_EQ(QDir(folder).entryList({"r.pdf*"}, QDir::Files | QDir::Hidden), QStringList{"r.pdf"});

        // Sound again: the whole document under its name.
        if (c.cause == EROFS) ASSERT_TRUE(disk->remount("rw"));
        if (disk) ASSERT_TRUE(disk->remount("size=64m"));
        QFile::remove(folder + "/filler");
        if (c.cause == EACCES)
            QFile::setPermissions(folder,
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        dialogs.prompts.clear();
        dialogs.fileAnswers.push_back(file);
        printtest::answerChooser([](frmSetPrinter& chooser) { chooser.cmdOk->click(); });
        EXPECT_EQ(form.GoPrinter(), frmPrint::Outcome::Printed);
        EXPECT_TRUE(dialogs.prompts.isEmpty());
        // "%%EOF" is the last thing in a complete PDF, so a file that ends with it was written to
        // its end.
        EXPECT_TRUE(readBytes(file).trimmed().endsWith("%%EOF"));
        const PrintedPdf pdf = readPdf(file);
        ASSERT_GE(pdf.pages.size(), 2);
        EXPECT_TRUE(squeezed(pdf.pages[0]).startsWith("ZD-4410 Data Logger (Interval Trend)"));
        // The filler is gone and the successful print has left no part file, so the document is
        // the only file.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"r.pdf"});
    }
}

// The document is made new under a free name beside the chosen one: a person's files there, of
// whatever name, stay as they were, and a hard link there is never written through.
TEST_F(PrintPdfTest, APersonsFilesBesideTheChosenOneAreLeftAsTheyWere) {
    form.setDataType(records::kTypeAlarmEvents);
    form.setSeqNo(seqNoOf(records::kTypeAlarmEvents));
    const QString folder = s_dir->filePath("beside");
    QDir().mkpath(folder);
    const QString file = folder + "/r.pdf";
    writeFile(folder + "/elsewhere.txt", "a person's text");
    writeFile(file + ".backup", "a person's copy");
    // Makes r.pdf.part a second name for elsewhere.txt. A print that opened this name for its part
    // file would overwrite the content that both names share.
    ASSERT_EQ(::link(QFile::encodeName(folder + "/elsewhere.txt").constData(),
                     QFile::encodeName(file + ".part").constData()),
              0);
    dialogs.fileAnswers.push_back(file);
    printtest::answerChooser([](frmSetPrinter& chooser) { chooser.cmdOk->click(); });
    EXPECT_EQ(form.GoPrinter(), frmPrint::Outcome::Printed);
    EXPECT_TRUE(readBytes(file).trimmed().endsWith("%%EOF"));
    EXPECT_EQ(readBytes(folder + "/elsewhere.txt"), "a person's text");
    EXPECT_EQ(readBytes(file + ".part"), "a person's text");
    EXPECT_EQ(readBytes(file + ".backup"), "a person's copy");
    // The list is exact: the person's files are all still there and the print has added nothing
    // but r.pdf.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"elsewhere.txt", "r.pdf", "r.pdf.backup", "r.pdf.part"}));
}

// The document is on the disk before it takes its name: a failed sync of it is a failed print that
// keeps the older file; a failed sync of its folder after the rename leaves the whole document under
// its name and says the disk may not keep it yet.
TEST_F(PrintPdfTest, APdfIsSyncedBeforeItsNameAndItsFolderAfter) {
    form.setDataType(records::kTypeAlarmEvents);
    form.setSeqNo(seqNoOf(records::kTypeAlarmEvents));
    // The probe's paths are compared as text, so links in the temporary folder's path are resolved
    // first.
    const QString folder = QFileInfo(s_dir->path()).canonicalFilePath() + "/synced";
    QDir().mkpath(folder);
    const QString file = folder + "/r.pdf";
    for (const bool failFile : {true, false}) {
        SCOPED_TRACE(failFile ? "the document's sync fails" : "its folder's sync fails");
        // Written again for each turn, so both start from an older file under the chosen name.
        writeFile(file, "older print");
        QStringList synced;
        dialogs.prompts.clear();
        dialogs.fileAnswers.push_back(file);
        printtest::answerChooser([](frmSetPrinter& chooser) { chooser.cmdOk->click(); });
        {
            // The probe watches syncs until the end of this block. The number returned is the
            // error the sync reports, and 0 lets it succeed.
            const testsupport::FsyncProbe probe([&](const testsupport::FsyncCall& call) {
                // The document is synced while it still has a name such as "r.pdf.x", longer than
                // the chosen one, and it must be complete by then.
                if (!call.folder && call.path.startsWith(file + ".")) {
                    EXPECT_TRUE(call.contents().trimmed().endsWith("%%EOF"));
                    synced << "document";
                    return failFile ? EIO : 0;
                }
                if (call.folder && call.path == folder) {
                    // When the folder is synced the chosen name already holds the new document, so
                    // the rename came before it.
                    EXPECT_TRUE(readBytes(file).trimmed().endsWith("%%EOF"));
                    synced << "folder";
                    return EIO;
                }
                // Other syncs go through, so the one chosen failure is all that disturbs the
                // print.
                return 0;
            });
            // A folder that could not be synced still counts as printed, because the document is
            // whole under its name.
            EXPECT_EQ(form.GoPrinter(), failFile ? frmPrint::Outcome::Failed : frmPrint::Outcome::Printed);
        }
        const QString cause = QString::fromLocal8Bit(std::strerror(EIO));
        ASSERT_EQ(dialogs.prompts.size(), 1);
        if (failFile) {
            // After the document's sync has failed, the folder is not synced at all.
            EXPECT_EQ(synced, QStringList{"document"});
            EXPECT_EQ(dialogs.prompts[0],
                      "The print was stopped and nothing was printed.\r\nThe file " + file +
                          " could not be written: " + cause +
                          ". No file was left under that name; an older file of that name is kept.");
            EXPECT_EQ(readBytes(file), "older print");
        } else {
            // The order in this list is the rule under test: first the document, then its folder.
            EXPECT_EQ(synced, (QStringList{"document", "folder"}));
            EXPECT_EQ(dialogs.prompts[0],
                      "The file " + file + " was written, but its folder could not be synced to the disk: " +
                          cause + ". A power cut now may lose the file.");
            EXPECT_TRUE(readBytes(file).trimmed().endsWith("%%EOF"));
        }
        EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"r.pdf"});
    }
}

// A PDF chosen over a file the person made read-only is refused as a folder that cannot be written
// is: told with the file and the cause, the file kept, nothing left beside it; once the person
// makes it writable again, the same print replaces it.
TEST_F(PrintPdfTest, APdfOverAReadOnlyFileIsToldByNameAndKeepsIt) {
    form.setDataType(records::kTypeAlarmEvents);
    form.setSeqNo(seqNoOf(records::kTypeAlarmEvents));
    const QString folder = s_dir->filePath("readonly");
    QDir().mkpath(folder);
    const QString file = folder + "/r.pdf";
    writeFile(file, "older print");
    // Replacing a file by a rename needs write permission on the folder and not on the file, so
    // the system would not refuse this by itself.
    ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    dialogs.prompts.clear();
    dialogs.fileAnswers.push_back(file);
    printtest::answerChooser([](frmSetPrinter& chooser) { chooser.cmdOk->click(); });
    EXPECT_EQ(form.GoPrinter(), frmPrint::Outcome::Failed);
    ASSERT_EQ(dialogs.prompts.size(), 1);
    // The message is the same as for a folder without write permission, with the same cause.
    EXPECT_EQ(dialogs.prompts[0],
              "The print was stopped and nothing was printed.\r\nThe file " + file +
                  " could not be written: " + QString::fromLocal8Bit(std::strerror(EACCES)) +
                  ". No file was left under that name; an older file of that name is kept.");
    EXPECT_EQ(readBytes(file), "older print");
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"r.pdf"});

    // With write permission given back, the print has to succeed without any other change in the
    // folder.
    ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    dialogs.prompts.clear();
    dialogs.fileAnswers.push_back(file);
    printtest::answerChooser([](frmSetPrinter& chooser) { chooser.cmdOk->click(); });
    EXPECT_EQ(form.GoPrinter(), frmPrint::Outcome::Printed);
    EXPECT_TRUE(dialogs.prompts.isEmpty());
    EXPECT_TRUE(readBytes(file).trimmed().endsWith("%%EOF"));
}

// A chosen name up to the system's limit is printed under that name: the part file beside it fits.
TEST_F(PrintPdfTest, ANameUpToTheSystemsLimitIsPrinted) {
    form.setDataType(records::kTypePowerEvents);
    form.setSeqNo(seqNoOf(records::kTypePowerEvents));
    // 255 bytes is the usual limit for one file name. At that length no ending can be added to the
    // chosen name, so the part file needs a name made in another way. At 237 bytes there is room
    // for 18 more.
    for (const int bytes : {237, 255}) {
        SCOPED_TRACE(bytes);
        const QString folder = s_dir->filePath(QString("long-%1").arg(bytes));
        QDir().mkpath(folder);
        // The ending takes 4 bytes, so 251 letters and ".pdf" make 255. Each letter is one byte,
        // which makes the length in characters the length in bytes.
        const QString name = QString(bytes - 4, QLatin1Char('p')) + ".pdf";
        dialogs.prompts.clear();
        dialogs.fileAnswers.push_back(folder + "/" + name);
        printtest::answerChooser([](frmSetPrinter& chooser) { chooser.cmdOk->click(); });
        EXPECT_EQ(form.GoPrinter(), frmPrint::Outcome::Printed);
        EXPECT_TRUE(dialogs.prompts.isEmpty()) << dialogs.prompts.join('\n').toStdString();
        // The full name has to appear unshortened, with nothing beside it.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{name});
        EXPECT_TRUE(squeezed(readPdf(folder + "/" + name).pages.value(0)).startsWith("ZD-4410 Data Logger"));
    }
}

// The cause in the Japanese table's words too.
TEST_F(PrintPdfTest, APdfNotWrittenWholeIsToldInJapanese) {
    // Set before the print, since the message is put together in the language in force at that
    // moment. TearDown puts the language back.
    platform::setUiLanguage(platform::UiLanguage::Japanese);
    form.setDataType(records::kTypeAlarmEvents);
    form.setSeqNo(seqNoOf(records::kTypeAlarmEvents));
    const QString file = s_dir->filePath("limited.pdf");
    dialogs.fileAnswers.push_back(file);
    printtest::answerChooser([](frmSetPrinter& chooser) { chooser.cmdOk->click(); });
    {
        // 2 KiB is less than the document needs, so the write fails on any machine and for any
        // user.
        const testsupport::FileSizeLimit limit(2048);
        EXPECT_EQ(form.GoPrinter(), frmPrint::Outcome::Failed);
    }
    ASSERT_EQ(dialogs.prompts.size(), 1);
    EXPECT_EQ(dialogs.prompts[0],
              "印刷を中止しました。何も印刷されていません。\r\nファイル " + file +
                  " を書き込めませんでした: " + QString::fromLocal8Bit(std::strerror(EFBIG)) +
                  "。その名前のファイルは残していません。同じ名前の以前のファイルはそのまま残っています。");
    // There was no older file this time, so a failed print has to leave nothing under names that
    // begin with this one.
    EXPECT_TRUE(QDir(s_dir->path()).entryList({"limited.pdf*"}, QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(PrintPdfTest, CancellingTheFileNamePrintsNothing) {
    form.setDataType(records::kTypePowerEvents);
    form.setSeqNo(seqNoOf(records::kTypePowerEvents));
    // The chooser is confirmed but no file name is queued, so the print goes as far as the file
    // dialog and ends there.
    printtest::answerChooser([](frmSetPrinter& c) { c.cmdOk->click(); });
    EXPECT_EQ(form.GoPrinter(), frmPrint::Outcome::Cancelled);  // the dialog seam answers no file
    // A person who cancels knows it already, so no message is expected.
    EXPECT_TRUE(dialogs.prompts.isEmpty());
}

// Not run by default: prints the reports in English and Japanese and renders their pages to PNG
// files in /tmp/print for a look by eye.
TEST_F(PrintPdfTest, DISABLED_PagesForTheEye) {
    QDir().mkpath("/tmp/print");
    clsInterval interval;
    loadFirst(interval, records::kTypeInterval);
    clsAlarm alarm;
    loadFirst(alarm, records::kTypeAlarmTrend);
    for (const auto language : {platform::UiLanguage::English, platform::UiLanguage::Japanese}) {
        platform::setUiLanguage(language);
        const QString lang = language == platform::UiLanguage::English ? "en" : "ja";
        // Takes a PDF made just before by print() under the same name, renders its first two pages
        // at 50 dpi and copies the document beside the pictures. The language goes in front of the
        // name, so both sets can lie in one folder.
        auto keep = [&](const QString& name) {
            const QString pdf = s_dir->filePath(name + ".pdf");
            run("pdftoppm",
                {"-r", "50", "-png", "-f", "1", "-l", "2", pdf, "/tmp/print/" + lang + "-" + name});
            // QFile::copy does not replace an existing file, so a copy from an earlier run has to
            // be removed first.
            QFile::remove("/tmp/print/" + lang + "-" + name + ".pdf");
            QFile::copy(pdf, "/tmp/print/" + lang + "-" + name + ".pdf");
        };
        form.setIntervalData(&interval);
        form.setAlarmData(&alarm);
        form.setBrowseGrid(&grid);
        fillIntervalTable(interval);
        form.setDataType(records::kTypeInterval);
        form.setPrintType(0);
        print("interval-table");
        keep("interval-table");
        // The graph setting stays in force for the alarm trend after it, and is changed back to
        // the table further down.
        form.setPrintType(-1);
        print("interval-graph");
        keep("interval-graph");
        form.setDataType(records::kTypeAlarmTrend);
        print("alarm-graph");
        keep("alarm-graph");
        // The grid still holds the interval's rows, so it has to be filled again before the alarm
        // table is printed.
        fillTable(alarmRows(alarm));
        form.setPrintType(0);
        print("alarm-table");
        keep("alarm-table");
        platform::FlexGrid list;
        fillCalibrationList(list);
        // The list lives for one turn of the loop and the form is given its address, so it is
        // handed over anew in each language.
        form.setHistoryGrid(&list);
        form.setDataType(records::kTypeLastCalibration);
        print("kind4");
        keep("kind4");
        // These kinds need neither a grid nor a record from the test: the sequence number is
        // enough for the form to read them from the database.
        for (int kind : {records::kTypeHistory, records::kTypeBump, records::kTypeAlarmEvents,
                         records::kTypeTroubleEvents, records::kTypePowerEvents}) {
            form.setDataType(kind);
            form.setSeqNo(seqNoOf(kind));
            print(QString("kind%1").arg(kind));
            keep(QString("kind%1").arg(kind));
        }
    }
}

}  // namespace
