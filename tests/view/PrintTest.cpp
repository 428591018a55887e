// "Print" of the Data View through the real print form, its printer chooser and the PDF file target:
// the shown log's table reaches the printed page; the graph view prints the graph.

#include "print/Printers.h"
#include "records/LogType.h"
#include "tests/print/PrintTestSupport.h"
#include "tests/support/ProcessWait.h"
#include "tests/view/PdfText.h"
#include "tests/view/ShownViewFixture.h"
#include "tests/view/ViewImage.h"

namespace {

class PrintTest : public ShownViewFixture {
protected:
    void SetUp() override {
        ShownViewFixture::SetUp();
        Printers::SetInstalledForTesting(QStringList{});
        Printers::ResetCurrentForTesting();
    }
    void TearDown() override {
        Printers::SetInstalledForTesting(std::nullopt);
        Printers::ResetCurrentForTesting();
        ShownViewFixture::TearDown();
    }
    // Presses "Print" with the real print form and answers its chooser and file dialog.
    QString print(const QString& name) {
        control.reset();
        // Without the fixture's print hook, so the real print form prints.
        control = std::make_unique<DataViewControl>(*page, baseHost());
        control->cmdDetail_Click();
        if (name.endsWith("graph")) page->optBrowse[1]->setChecked(true);
        const QString file = root + "/" + name + ".pdf";
        dialogs.fileAnswers.push_back(file);
        printtest::answerChooser([](frmSetPrinter& c) { c.cmdOk->click(); });
        page->cmdBrowse[0]->click();
        return pdfText(file);
    }
};

TEST_F(PrintTest, TheShownTableAndTheGraphReachThePrintedPage) {
    kind = records::kTypeInterval;
    seqNo = seqOf(records::kTypeInterval);
    const QString table = print("interval-table");
    EXPECT_TRUE(table.startsWith("ZD-4410 Data Logger (Interval Trend)")) << table.toStdString();
    EXPECT_TRUE(table.contains("4 2024/06/23 10:00:30 ----- ALARM")) << table.toStdString();
    EXPECT_TRUE(table.contains("8 2024/06/23 10:01:00 Fail(Sen.) -----")) << table.toStdString();

    const QString graph = print("interval-graph");
    EXPECT_TRUE(graph.contains("Interval Trend")) << graph.toStdString();
    EXPECT_FALSE(graph.contains("10:00:30 ----- ALARM")) << "the graph, not the table";

    kind = records::kTypeAlarmEvents;
    seqNo = seqOf(records::kTypeAlarmEvents);
    const QString events = print("alarm-events");
    EXPECT_TRUE(events.contains("O2(25.0vol%) -WARNING")) << events.toStdString();
}

// An interval trend whose sensor failed at its third sample: 600 more samples follow, which the
// table leaves out.
testimage::IntervalLog cutEarlyTrend() {
    using namespace testimage;
    IntervalLog log;
    log.header = viewimage::header(0x02, RawDate::of(2024, 6, 1, 9, 0, 0));
    auto samples = [](std::vector<IntervalRecord>& r, quint16 ch4, quint8 run) {
        for (int g = 0; g < 5; ++g) r.push_back(IntervalRecord::sample(g, g == 1 ? 209 : ch4, run));
    };
    std::vector<IntervalRecord> r;
    samples(r, 7, 3);                              // 09:00:10 :20 :30
    r.push_back(IntervalRecord::event(0, 0, 18));  // 09:00:30 CH4 Fail(Sen.)
    for (int i = 0; i < 3; ++i) samples(r, 8, 200);
    log.sections = {r};
    IntervalTrailer t;
    t.gases = {
        TrailerGas{0x20, 7, 8, 7, RawDate::of(2024, 6, 1, 9, 0, 40), RawDate::of(2024, 6, 1, 9, 0, 10)},
        TrailerGas{0x21, 209, 209, 209, RawDate::of(2024, 6, 1, 9, 0, 10),
                   RawDate::of(2024, 6, 1, 9, 0, 10)}};
    t.last = RawDate::of(2024, 6, 1, 10, 40, 30);
    log.trailer = t;
    return log;
}

class CutTrendPrintTest : public ViewFixture {
protected:
    void SetUp() override {
        ViewFixture::SetUp();
        if (HasFatalFailure()) return;
        testimage::MemoryImageBuilder b;
        b.placeIntervalLogs({cutEarlyTrend()});
        image.image() = b.image();
        import();
        page->show();
        Printers::SetInstalledForTesting(QStringList{});
        Printers::ResetCurrentForTesting();
    }
    void TearDown() override {
        Printers::SetInstalledForTesting(std::nullopt);
        Printers::ResetCurrentForTesting();
        ViewFixture::TearDown();
    }
};

// The table ends at the failure with the rows it filled, and so does its print: one page, no pages
// of heads over empty rows.
TEST_F(CutTrendPrintTest, ATableCutAtAFailureHoldsAndPrintsOnlyItsRows) {
    control = std::make_unique<DataViewControl>(*page, baseHost());
    open(records::kTypeInterval);
    EXPECT_EQ(browse().rows(), 5);
    EXPECT_EQ(rowTexts(browse(), 4, 0, 3), QStringList({"4", "2024/06/01 9:00:30", "Fail(Sen.)", "-----"}));
    EXPECT_EQ(rowTexts(summary(), 6, 0, 1), QStringList({"Data Count", "604"}));

    const QString file = root + "/cut.pdf";
    dialogs.fileAnswers.push_back(file);
    printtest::answerChooser([](frmSetPrinter& c) { c.cmdOk->click(); });
    page->cmdBrowse[0]->click();
    const testsupport::RunResult text = testsupport::runTied("pdftotext", {"-layout", file, "-"});
    ASSERT_TRUE(text.ok);
    QStringList pages = QString::fromUtf8(text.out).split('\f');
    pages.removeIf([](const QString& page) { return page.trimmed().isEmpty(); });
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages[0].simplified().endsWith("4 2024/06/01 9:00:30 Fail(Sen.) -----"))
        << pages[0].toStdString();
}

TEST_F(PrintTest, TheLogSelectedIsPrintedWhateverTheWidthOfItsNumber) {
    const qint64 history = seqOf(records::kTypeHistory), bump = seqOf(records::kTypeBump);
    numberAsTwins();  // every other log moved up by 2^40
    // Copies where the low 32 bits of the history's and the bump test's numbers lead.
    lognumbers::copyAs(history + lognumbers::k2To40, history, "SN-OTHER");
    lognumbers::copyAs(bump + lognumbers::k2To40, bump, "SN-OTHER");
    struct Case {
        int types;
        qint64 seqNo;
        const char* file;
        const char* text;
    };
    const Case cases[] = {
        {records::kTypeInterval, lognumbers::twins::kInterval, "interval-table",
         "4 2024/06/23 10:00:30 ----- ALARM"},
        {records::kTypeAlarmTrend, lognumbers::twins::kShortAlarm, "alarm-table", "al01120000_SN-VIEW"},
        {records::kTypeHistory, history + lognumbers::k2To40, "history", "1 2024/04/01 9:00:00"},
        {records::kTypeBump, bump + lognumbers::k2To40, "bump", "1 2024/04/02 9:00:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        kind = c.types;
        seqNo = c.seqNo;
        const QString text = print(c.file);
        EXPECT_TRUE(text.contains(c.text)) << text.toStdString();
        EXPECT_FALSE(text.contains("SN-OTHER")) << text.toStdString();
    }
}

}  // namespace
