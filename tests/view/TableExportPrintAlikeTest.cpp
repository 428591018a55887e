// One reading on the screen, in the export and on paper: every gas cell of a trend log's data table
// against the same row of its export, in every range of the combustible gas (%LEL, ppm, vol%), with
// the fifth gas in range, over its full scale or at 0, present or not, standing in for a first gas
// that is missing, and with its states joined to the first gas's events; the printed table read
// back from a real PDF file.
#include <QPushButton>

#include "print/Printers.h"
#include "records/LogType.h"
#include "tests/print/PrintTestSupport.h"
#include "tests/view/ExportFiles.h"
#include "tests/view/PdfText.h"
#include "tests/view/ViewFixture.h"
#include "tests/view/ViewImage.h"

namespace {

using namespace testimage;

// Status numbers of the instrument's events.
constexpr quint8 kWarning = 1, kAlarm = 2, kToLel = 51, kToPpm = 52, kToVol = 53;

// The view's usual header, its fifth gas read with two decimals up to 100.00 (vol%).
LogHeader header(quint8 tagBase, RawDate date, quint16 logNo) {
    LogHeader h = viewimage::header(tagBase, date);
    h.logNo = logNo;
    h.gases[4].point = 2;
    h.gases[4].full = 10000;
    return h;
}

// The gas slot of an interval trend's header block.
int slotOf(const GasBlock& g) {
    return g.tag - 0x02;
}

// One sample of every gas the header lists (words by slot; slots it lacks are left out).
void sample(std::vector<IntervalRecord>& r, const LogHeader& h, std::array<quint16, 5> words) {
    for (const GasBlock& g : h.gases)
        r.push_back(IntervalRecord::sample(slotOf(g), words[size_t(slotOf(g))], 1));
}

IntervalTrailer trailer(const LogHeader& h, RawDate first, RawDate last) {
    IntervalTrailer t;
    for (const GasBlock& g : h.gases) {
        const int slot = slotOf(g);
        // Summaries that bound the fixture's readings.
        const quint16 max = slot == 1 ? 209 : slot == 4 ? 15000 : 100;
        t.gases.push_back(
            TrailerGas{quint8(0x20 + slot), quint16(slot == 1 ? 209 : 10), max, 0, first, first});
    }
    t.last = last;
    return t;
}

// The combustible gas through its three ranges: %LEL, the fifth gas in ppm, in vol% (in range, over
// its full scale, at 0), its states beside the first gas's events, a range switch inside an event
// row of another gas, and back to %LEL.
IntervalLog throughTheRanges() {
    IntervalLog log;
    log.header = header(0x02, RawDate::of(2024, 8, 1, 10, 0, 0), 1);
    const LogHeader& h = log.header;
    std::vector<IntervalRecord> r;
    sample(r, h, {12, 209, 0, 0, 0});                    // 10:00:10
    r.push_back(IntervalRecord::event(0, 5, kToPpm));    // :15
    sample(r, h, {0, 209, 0, 0, 120});                   // :20  1.20 ppm
    sample(r, h, {1, 209, 0, 0, 250});                   // :30  2.50 ppm
    r.push_back(IntervalRecord::event(0, 5, kToVol));    // :35
    sample(r, h, {100, 209, 0, 0, 250});                 // :40  2.50 vol%
    sample(r, h, {100, 209, 0, 0, 15000});               // :50  over its full scale
    sample(r, h, {0, 209, 0, 0, 0});                     // 01:00  0.00 vol%
    r.push_back(IntervalRecord::event(4, 5, kAlarm));    // 01:05  the fifth gas alone
    sample(r, h, {5, 209, 0, 0, 300});                   // 01:10
    r.push_back(IntervalRecord::event(0, 5, kWarning));  // 01:15  both gases
    r.push_back(IntervalRecord::event(4, 5, kAlarm));
    sample(r, h, {5, 209, 0, 0, 300});                 // 01:20
    r.push_back(IntervalRecord::event(1, 5, kAlarm));  // 01:25  O2, and to ppm
    r.push_back(IntervalRecord::event(4, 5, kToPpm));
    sample(r, h, {3, 209, 0, 0, 75});                  // 01:30  0.75 ppm
    r.push_back(IntervalRecord::event(0, 5, kToLel));  // 01:35
    sample(r, h, {13, 209, 0, 0, 0});                  // 01:40
    log.sections = {r};
    log.trailer = trailer(h, RawDate::of(2024, 8, 1, 10, 0, 10), RawDate::of(2024, 8, 1, 10, 1, 40));
    return log;
}

// No fifth gas: the ranges switch, and the combustible column has nothing to show in ppm and vol%.
IntervalLog withoutTheFifthGas() {
    IntervalLog log;
    log.header = header(0x02, RawDate::of(2024, 8, 2, 10, 0, 0), 2);
    log.header.gases.pop_back();
    const LogHeader& h = log.header;
    std::vector<IntervalRecord> r;
    sample(r, h, {12, 209, 0, 0, 0});
    r.push_back(IntervalRecord::event(0, 5, kToPpm));
    sample(r, h, {3, 209, 0, 0, 0});
    r.push_back(IntervalRecord::event(0, 5, kToVol));
    sample(r, h, {4, 209, 0, 0, 0});
    log.sections = {r};
    log.trailer = trailer(h, RawDate::of(2024, 8, 2, 10, 0, 10), RawDate::of(2024, 8, 2, 10, 0, 30));
    return log;
}

// No first gas: the fifth gas heads the combustible column and reads there in vol%.
IntervalLog fifthGasInPlaceOfTheFirst() {
    IntervalLog log;
    log.header = header(0x02, RawDate::of(2024, 8, 3, 10, 0, 0), 3);
    log.header.gases.erase(log.header.gases.begin());
    const LogHeader& h = log.header;
    std::vector<IntervalRecord> r;
    sample(r, h, {0, 209, 0, 0, 0});
    r.push_back(IntervalRecord::event(4, 5, kToVol));
    sample(r, h, {0, 209, 0, 0, 250});
    sample(r, h, {0, 209, 0, 0, 15000});
    log.sections = {r};
    log.trailer = trailer(h, RawDate::of(2024, 8, 3, 10, 0, 10), RawDate::of(2024, 8, 3, 10, 0, 30));
    return log;
}

// Gases without a ratio: the units are the gases' own.
IntervalLog withoutRatios() {
    IntervalLog log;
    log.header = header(0x02, RawDate::of(2024, 8, 4, 10, 0, 0), 4);
    log.header.gases[0].ratio = 0;
    const LogHeader& h = log.header;
    std::vector<IntervalRecord> r;
    sample(r, h, {12, 209, 0, 0, 0});
    r.push_back(IntervalRecord::event(0, 5, kToVol));
    sample(r, h, {100, 209, 0, 0, 250});
    sample(r, h, {100, 209, 0, 0, 15000});
    log.sections = {r};
    log.trailer = trailer(h, RawDate::of(2024, 8, 4, 10, 0, 10), RawDate::of(2024, 8, 4, 10, 0, 30));
    return log;
}

// A failure of the instrument's memory (Fail(RAM)) at 10:00:25: the samples the instrument wrote
// after it, from 10:00:30 to 10:01:10, are no readings to keep as proof.
IntervalLog cutAtAFatalFailure() {
    constexpr quint8 kFailRam = 35;
    IntervalLog log;
    log.header = header(0x02, RawDate::of(2024, 8, 6, 10, 0, 0), 5);
    const LogHeader& h = log.header;
    std::vector<IntervalRecord> r;
    sample(r, h, {12, 209, 0, 0, 0});                              // 10:00:10
    sample(r, h, {13, 209, 0, 0, 0});                              // :20
    r.push_back(IntervalRecord::event(0, 5, kFailRam));            // :25
    for (int i = 0; i < 5; ++i) sample(r, h, {14, 209, 0, 0, 0});  // :30 to 01:10, cut
    log.sections = {r};
    log.trailer = trailer(h, RawDate::of(2024, 8, 6, 10, 0, 10), RawDate::of(2024, 8, 6, 10, 1, 10));
    return log;
}

// A sensor failure (Fail(Sen.) of O2) at 10:00:25, after two samples: the sampling ends there. The
// samples and the CH4 alarm the instrument wrote after it, to 10:01:10, are cut.
IntervalLog cutAtASensorFailureAfterASample() {
    constexpr quint8 kFailSensor = 18;
    IntervalLog log;
    log.header = header(0x02, RawDate::of(2024, 8, 7, 10, 0, 0), 6);
    const LogHeader& h = log.header;
    std::vector<IntervalRecord> r;
    sample(r, h, {12, 209, 0, 0, 0});                              // 10:00:10
    sample(r, h, {13, 209, 0, 0, 0});                              // :20
    r.push_back(IntervalRecord::event(1, 5, kFailSensor));         // :25
    for (int i = 0; i < 2; ++i) sample(r, h, {14, 209, 0, 0, 0});  // :30, :40, cut
    r.push_back(IntervalRecord::event(0, 5, kAlarm));              // :45, cut
    for (int i = 0; i < 3; ++i) sample(r, h, {60, 209, 0, 0, 0});  // :50 to 01:10, cut
    log.sections = {r};
    log.trailer = trailer(h, RawDate::of(2024, 8, 7, 10, 0, 10), RawDate::of(2024, 8, 7, 10, 1, 10));
    return log;
}

// A full alarm trend whose combustible gas reaches its full scale at samples 400 to 403 (rows 401 to
// 404): the fifth gas in range, over its full scale, at 0, exactly at its full scale.
AlarmTrendLog alarmAtFullScale() {
    AlarmTrendLog log = viewimage::alarmTrend(0, RawDate::of(2024, 8, 5, 12, 0, 0));
    log.header = header(0x22, RawDate::of(2024, 8, 5, 12, 0, 0), 0);
    log.samples[400].words = {100, 209, 0, 0, 250};
    log.samples[401].words = {100, 209, 0, 0, 15000};
    log.samples[402].words = {100, 209, 0, 0, 0};
    log.samples[403].words = {100, 209, 0, 0, 10000};
    return log;
}

class TableExportPrintAlikeTest : public ViewFixture {
protected:
    void SetUp() override {
        ViewFixture::SetUp();
        if (HasFatalFailure()) return;
        MemoryImageBuilder b;
        b.placeIntervalLogs({throughTheRanges(), withoutTheFifthGas(), fifthGasInPlaceOfTheFirst(),
                             withoutRatios(), cutAtAFatalFailure(), cutAtASensorFailureAfterASample()});
        b.placeAlarmTrend(0, alarmAtFullScale());
        image.image() = b.image();
        import();
        page->show();
    }
    void TearDown() override {
        Printers::SetInstalledForTesting(std::nullopt);
        Printers::ResetCurrentForTesting();
        ViewFixture::TearDown();
    }

    // The data rows of the export text: from the line after the column heads on, each cell by cell.
    static std::vector<QStringList> exportRows(const QString& text) {
        const QStringList lines = text.split(QStringLiteral("\r\n"));
        std::vector<QStringList> rows;
        for (const QString& line : lines)
            if (!rows.empty() ? !line.isEmpty() : line.startsWith(QStringLiteral("No,")))
                rows.push_back(line.split(QLatin1Char(',')));
        return rows;
    }
    QString exportText(ExportText::Variant variant) {
        return control->MakeExportText(QLatin1Char(','), variant, nullptr);
    }
    // The page's own commands print through the real print form, into a PDF file.
    void withTheRealPrintForm() {
        Printers::SetInstalledForTesting(QStringList{});
        Printers::ResetCurrentForTesting();
        control = std::make_unique<DataViewControl>(*page, baseHost());
    }
    // The n-th log of a kind (an interval trend unless told) opened, exported as CSV and printed
    // through the page's commands: the file's text and the printed page's.
    std::pair<QString, QString> savedAndPrinted(int n, const QString& name,
                                                int types = records::kTypeInterval) {
        open(types, n);
        const QString csv = root + "/" + name + ".csv", pdf = root + "/" + name + ".pdf";
        dialogs.fileAnswers.push_back(csv);
        dialogs.filterAnswers.push_back(1);
        page->cmdBrowse[2]->click();
        dialogs.fileAnswers.push_back(pdf);
        printtest::answerChooser([](frmSetPrinter& c) { c.cmdOk->click(); });
        page->cmdBrowse[0]->click();
        return {QString::fromUtf8(exportfiles::fileBytes(csv)), pdfText(pdf)};
    }
    // The two gas columns of the table's row r.
    QStringList tableGases(int r) const { return {browse().textMatrix(r, 2), browse().textMatrix(r, 3)}; }
};

// Each row of the export names the table's row: its number and the texts of its two gas cells,
// each value with its unit (or with unit columns the two joined), heads included.
TEST_F(TableExportPrintAlikeTest, TheExportWritesEveryGasCellAsTheTableShowsIt) {
    const struct {
        int types, n;
        const char* what;
        // Cells of the table (row, column 2): what the comparison rests on.
        std::vector<std::pair<int, const char*>> shown;
    } logs[] = {
        {records::kTypeInterval,
         0,
         "through the ranges",
         {{1, "12 %LEL"},
          {2, "1.20 ppm"},
          {3, "2.50 ppm"},
          {4, "2.50 vol%"},
          {5, "OVER"},
          {6, "0.00 vol%"},
          {7, "ALARM <vol%>"},
          {9, "WARNING/ALARM <vol%>"},
          {11, "-----"},
          {12, "0.75 ppm"},
          {13, "13 %LEL"}}},
        {records::kTypeInterval, 1, "without the fifth gas", {{1, "12 %LEL"}, {2, "-----"}, {3, "-----"}}},
        {records::kTypeInterval,
         2,
         "the fifth gas in place of the first",
         {{0, "CH4(100.00vol%)"}, {1, "-----"}, {2, "2.50 vol%"}, {3, "OVER"}}},
        {records::kTypeInterval, 3, "without ratios", {{1, "12 %LEL"}, {2, "2.50 vol%"}, {3, "OVER"}}},
        {records::kTypeInterval, 4, "cut at a fatal failure", {{2, "13 %LEL"}, {3, "Fail(RAM)"}}},
        {records::kTypeAlarmTrend,
         0,
         "an alarm trend at full scale",
         {{1, "0 %LEL"}, {401, "2.50 vol%"}, {402, "100 %LEL"}, {403, "100 %LEL"}, {404, "100.00 vol%"}}},
    };
    for (const auto& log : logs) {
        SCOPED_TRACE(log.what);
        open(log.types, log.n);
        for (const auto& [row, text] : log.shown)
            EXPECT_EQ(browse().textMatrix(row, 2), text) << "row " << row;

        const std::vector<QStringList> plain = exportRows(exportText({}));
        const std::vector<QStringList> units = exportRows(exportText({.unitColumns = true}));
        ASSERT_EQ(int(plain.size()), browse().rows()) << "a line for every row and the heads";
        ASSERT_EQ(units.size(), plain.size());
        EXPECT_EQ(plain[0].mid(2), tableGases(0));
        for (int r = 1; r < browse().rows(); ++r) {
            SCOPED_TRACE(testing::Message() << "row " << r);
            ASSERT_EQ(plain[size_t(r)].size(), 4);
            ASSERT_EQ(units[size_t(r)].size(), 6);
            EXPECT_EQ(plain[size_t(r)][0], browse().textMatrix(r, 0));
            EXPECT_EQ(plain[size_t(r)].mid(2), tableGases(r));
            const QStringList& u = units[size_t(r)];
            EXPECT_EQ(QStringList({u[2] + u[3], u[4] + u[5]}), tableGases(r));
        }
    }
}

// The %LEL file type converts the fifth gas's vol% reading where the table shows it as a number, with
// the first gas's ratio; every other cell is the table's.
TEST_F(TableExportPrintAlikeTest, TheLelVariantConvertsOnlyTheVolReadingsTheTableShows) {
    const struct {
        int types, row;
        const char* cells;  // the first gas's value and unit cells
    } cases[] = {
        {records::kTypeInterval, 1, "12, %LEL"},      {records::kTypeInterval, 2, "1.20, ppm"},
        {records::kTypeInterval, 4, "100, %LEL"},     {records::kTypeInterval, 5, "OVER,"},
        {records::kTypeInterval, 6, "0, %LEL"},       {records::kTypeAlarmTrend, 401, "100, %LEL"},
        {records::kTypeAlarmTrend, 402, "100, %LEL"}, {records::kTypeAlarmTrend, 404, "4000, %LEL"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.types << " row " << c.row);
        open(c.types);
        const std::vector<QStringList> rows = exportRows(exportText({.unitColumns = true, .lel = true}));
        ASSERT_GT(int(rows.size()), c.row);
        EXPECT_EQ(rows[size_t(c.row)].mid(2, 2).join(','), c.cells);
    }
}

// Through the page's own commands: the export file and the printed PDF hold the screen's readings in
// ppm and vol% (over the full scale too), and the fifth gas's name heads its readings on paper.
TEST_F(TableExportPrintAlikeTest, TheFileAndThePrintedPageHoldTheScreensReadings) {
    withTheRealPrintForm();
    const auto [ranges, rangesPrinted] = savedAndPrinted(0, "ranges");
    for (const char* row :
         {"2,2024/08/01 10:00:20,1.20 ppm,20.9 vol%", "5,2024/08/01 10:00:50,OVER,20.9 vol%",
          "7,2024/08/01 10:01:05,ALARM <vol%>,-----"})
        EXPECT_TRUE(ranges.contains(row)) << row << "\n" << ranges.toStdString();
    for (const char* row : {"2 2024/08/01 10:00:20 1.20 ppm 20.9 vol%",
                            "5 2024/08/01 10:00:50 OVER 20.9 vol%", "No Date/Time CH4(100%LEL) O2(25.0vol%)"})
        EXPECT_TRUE(rangesPrinted.contains(row)) << row << "\n" << rangesPrinted.toStdString();

    const auto [fifth, fifthPrinted] = savedAndPrinted(2, "fifth");
    EXPECT_TRUE(fifth.contains("3,2024/08/03 10:00:30,OVER,20.9 vol%")) << fifth.toStdString();
    for (const char* row :
         {"No Date/Time CH4(100.00vol%) O2(25.0vol%)", "3 2024/08/03 10:00:30 OVER 20.9 vol%"})
        EXPECT_TRUE(fifthPrinted.contains(row)) << row << "\n" << fifthPrinted.toStdString();

    // The fifth gas exactly at its full scale stands for the combustible gas at its own.
    const auto [alarm, alarmPrinted] = savedAndPrinted(0, "alarm", records::kTypeAlarmTrend);
    const QRegularExpression atFullScale(R"(404,[^,]+,100\.00 vol%,20\.9 vol%\r\n)");
    EXPECT_TRUE(alarm.contains(atFullScale)) << alarm.mid(alarm.indexOf("\r\n403,"), 200).toStdString();
    EXPECT_TRUE(alarmPrinted.contains(QRegularExpression(R"( 404 \S+ \S+ 100\.00 vol% 20\.9 vol%)")))
        << alarmPrinted.mid(alarmPrinted.indexOf(" 403 "), 200).toStdString();
}

// After a fatal failure the table ends with the failure's row, and so do the exported file and the
// printed page: the same rows, and the same end of the sampling above them.
TEST_F(TableExportPrintAlikeTest, AfterAFatalFailureTheFileAndThePageEndWhereTheTableEnds) {
    withTheRealPrintForm();
    const auto [file, printed] = savedAndPrinted(4, "fatal");
    ASSERT_EQ(browse().rows(), 4);
    EXPECT_EQ(browse().textMatrix(3, 2), "Fail(RAM)");
    const QString sampled = "2024/08/06 10:00:00 to 2024/08/06 10:00:25";
    EXPECT_EQ(summary().textMatrix(2, 1), sampled);

    EXPECT_TRUE(file.contains("\r\nSampling Date/Time," + sampled + "\r\n")) << file.toStdString();
    const std::vector<QStringList> rows = exportRows(file);
    ASSERT_EQ(rows.size(), 4u) << file.toStdString();
    EXPECT_EQ(rows.back().join(','), "3,2024/08/06 10:00:25,Fail(RAM),-----");
    EXPECT_FALSE(file.contains("10:00:30"));

    EXPECT_TRUE(printed.contains("Sampling Date/Time " + sampled)) << printed.toStdString();
    EXPECT_TRUE(printed.contains("3 2024/08/06 10:00:25 Fail(RAM)")) << printed.toStdString();
    EXPECT_FALSE(printed.contains("10:00:30")) << printed.toStdString();
}

// A sensor failure after a sample ends the sampling in both modes of the table: with "Event Only"
// ticked the table and its page hold the events up to the failure and end with it, the export (which
// writes the samples whatever the box says) ends there too, and all three name the same end of the
// sampling.
TEST_F(TableExportPrintAlikeTest, ASensorFailureAfterASampleEndsEveryModeAlike) {
    withTheRealPrintForm();
    const QString sampled = "2024/08/07 10:00:00 to 2024/08/07 10:00:25";
    const struct {
        bool eventOnly;
        std::vector<QStringList> rows;  // the table's rows below its head: number, time, two gases
    } modes[] = {
        {false,
         {{"1", "2024/08/07 10:00:10", "12 %LEL", "20.9 vol%"},
          {"2", "2024/08/07 10:00:20", "13 %LEL", "20.9 vol%"},
          {"3", "2024/08/07 10:00:25", "-----", "Fail(Sen.)"}}},
        {true, {{"1", "2024/08/07 10:00:25", "-----", "Fail(Sen.)"}}},
    };
    for (const auto& mode : modes) {
        SCOPED_TRACE(mode.eventOnly ? "event only" : "samples and events");
        open(records::kTypeInterval, 5);
        page->chkEvent->setChecked(mode.eventOnly);
        const auto [file, printed] = savedAndPrinted(5, mode.eventOnly ? "sensor-events" : "sensor");
        ASSERT_EQ(page->chkEvent->isChecked(), mode.eventOnly);
        ASSERT_EQ(browse().rows(), int(mode.rows.size()) + 1);
        for (int r = 1; r < browse().rows(); ++r) {
            const QStringList& cells = mode.rows[size_t(r - 1)];
            EXPECT_EQ((QStringList{browse().textMatrix(r, 0), browse().textMatrix(r, 1)} + tableGases(r)),
                      cells);
            EXPECT_TRUE(printed.contains(cells.join(' '))) << cells.join(' ').toStdString() << "\n"
                                                           << printed.toStdString();
        }
        EXPECT_EQ(summary().textMatrix(2, 1), sampled);
        EXPECT_TRUE(printed.contains("Sampling Date/Time " + sampled)) << printed.toStdString();
        EXPECT_FALSE(printed.contains("10:00:45")) << printed.toStdString();
        EXPECT_FALSE(printed.contains("ALARM")) << printed.toStdString();

        EXPECT_TRUE(file.contains("\r\nSampling Date/Time," + sampled + "\r\n")) << file.toStdString();
        const std::vector<QStringList> rows = exportRows(file);
        ASSERT_EQ(rows.size(), 4u) << file.toStdString();
        EXPECT_EQ(rows.back().join(','), "3,2024/08/07 10:00:25,-----,Fail(Sen.)");
        EXPECT_FALSE(file.contains("10:00:30")) << file.toStdString();
        EXPECT_FALSE(file.contains("ALARM")) << file.toStdString();
    }
}

}  // namespace
