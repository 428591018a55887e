// "Print" of the Data View through the real print form, its printer chooser and the PDF file target:
// the shown log's table reaches the printed page; the graph view prints the graph.
#include "print/Printers.h"
#include "tests/print/PrintTestSupport.h"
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
    kind = 1;
    seqNo = seqOf(1);
    const QString table = print("interval-table");
    EXPECT_TRUE(table.startsWith("ZD-4410 Data Logger (Interval Trend)")) << table.toStdString();
    EXPECT_TRUE(table.contains("4 2024/06/23 10:00:30 ----- ALARM")) << table.toStdString();
    EXPECT_TRUE(table.contains("8 2024/06/23 10:01:00 Fail(Sen.) -----")) << table.toStdString();

    const QString graph = print("interval-graph");
    EXPECT_TRUE(graph.contains("Interval Trend")) << graph.toStdString();
    EXPECT_FALSE(graph.contains("10:00:30 ----- ALARM")) << "the graph, not the table";

    kind = 5;
    seqNo = seqOf(5);
    const QString events = print("alarm-events");
    EXPECT_TRUE(events.contains("O2(25.0vol%) -WARNING")) << events.toStdString();
}

TEST_F(PrintTest, TheLogSelectedIsPrintedWhateverTheWidthOfItsNumber) {
    const qint64 history = seqOf(3), bump = seqOf(10);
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
        {1, lognumbers::twins::kInterval, "interval-table", "4 2024/06/23 10:00:30 ----- ALARM"},
        {2, lognumbers::twins::kShortAlarm, "alarm-table", "al01120000_SN-VIEW"},
        {3, history + lognumbers::k2To40, "history", "1 2024/04/01 9:00:00"},
        {10, bump + lognumbers::k2To40, "bump", "1 2024/04/02 9:00:00"},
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
