// The alarm-trend window's commands on a trend stored by the real import of a memory image: the
// export texts of every entry of the save dialog against texts written by hand, the proposed file
// names, the overwrite question, Cancel, a write that fails halfway, the graph saved as a picture,
// printing through the real print form to a PDF file read back with pdftotext, and a failure inside
// a command that is traced and leaves the window usable.
#include <QDir>
#include <QFileInfo>
#include <QImage>

#include <stdexcept>

#include "print/Printers.h"
#include "tests/drilldown/DrillFixture.h"
#include "tests/print/PrintTestSupport.h"
#include "tests/support/CaughtTraces.h"
#include "tests/view/ExportFiles.h"
#include "tests/view/PdfText.h"
#include "tests/view/SaveDialogs.h"

namespace {

// The expected texts lie in this folder's data/.
QByteArray expected(const char* name, bool tabs) {
    return exportfiles::expectedIn(QDir(QStringLiteral(ZD_TEST_DIR)), name, tabs);
}
using exportfiles::fileBytes;

class DrillCommandsTest : public DrillFixture {
protected:
    QString target(const char* name) const { return root + "/out/" + QLatin1String(name); }
    void SetUp() override {
        DrillFixture::SetUp();
        ASSERT_TRUE(QDir().mkpath(root + "/out"));
    }
    // The files of the output folder, sorted.
    QString outFiles() const {
        QStringList files = QDir(root + "/out").entryList(QDir::Files | QDir::Hidden);
        files.sort();
        return files.join(' ');
    }
};

TEST_F(DrillCommandsTest, EveryEntryOfTheSaveDialogWritesItsText) {
    struct Case {
        int entry;
        const char* file;
        bool tabs;
    };
    const Case cases[] = {{1, "alarm.csv", false},
                          {2, "alarm.csv", true},
                          {3, "alarm.csv", false},
                          {4, "alarm_lel.csv", false},
                          {5, "alarm_units.csv", false}};
    open(mainTrend(), {.graph = false, .summary = true});
    SaveDialogs save;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "entry " << c.entry);
        save.path = target("trend.csv");
        QFile::remove(save.path);
        save.entry = c.entry;
        window->cmdBrowse[2]->click();
        EXPECT_EQ(fileBytes(save.path), expected(c.file, c.tabs));
        EXPECT_EQ(save.openedOn, 1);
        EXPECT_EQ(save.filters.last(), modMain::LoadResText(5703));
        EXPECT_EQ(frmIntermittence::WindowFields().LastExportPath, save.path);
    }
    EXPECT_TRUE(save.prompts.isEmpty()) << "no question for a new file, no message after a finished one";
}

TEST_F(DrillCommandsTest, TheProposedNameFollowsTheLastExportAcrossOpenings) {
    SaveDialogs save;
    open(mainTrend(), {.graph = false});
    save.path = target("trend.csv");
    window->cmdBrowse[2]->click();
    window->optBrowse[1]->setChecked(true);
    save.path = target("trend.txt");
    window->cmdBrowse[2]->click();  // a picture under a name of the user's choice
    // The last path outlives the window.
    open(shortTrend(), {.graph = false});
    save.path.clear();  // Cancel
    window->cmdBrowse[2]->click();
    save.path = target("TREND.CSV");
    window->cmdBrowse[2]->click();
    save.path.clear();
    window->cmdBrowse[2]->click();

    EXPECT_EQ(save.proposed, (QStringList{root + "/Sample.csv", target("trend.bmp"), target("trend.csv"),
                                          target("trend.csv"), target("TREND.CSV")}));
    EXPECT_EQ(save.filters[1], modMain::LoadResText(5712));
    EXPECT_EQ(frmIntermittence::WindowFields().LastExportPath, target("TREND.CSV"))
        << "Cancel keeps the last path";
    QImage picture(target("trend.txt"), "BMP");
    EXPECT_FALSE(picture.isNull()) << "the graph, saved as a bitmap";
}

TEST_F(DrillCommandsTest, TheGraphIsSavedAsTheBitmapOfItsPicture) {
    open(mainTrend(), {.graph = true});
    SaveDialogs save;
    save.path = target("graph.bmp");
    window->cmdBrowse[2]->click();
    const QImage saved(save.path, "BMP");
    ASSERT_FALSE(saved.isNull());
    const QImage shown = window->vokGraph->Picture();
    EXPECT_EQ(saved.size(), shown.size());
    EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32), shown.convertToFormat(QImage::Format_RGB32));
    EXPECT_EQ(fileBytes(save.path).left(2), "BM");
    EXPECT_EQ(outFiles(), "graph.bmp");
}

TEST_F(DrillCommandsTest, AnExistingFileIsReplacedOnlyAfterYesAndNeverLostByAFailedWrite) {
    open(mainTrend(), {.graph = false});
    SaveDialogs save;
    save.path = target("trend.csv");
    const QByteArray old = "the user's older export\r\n";
    {
        QFile f(save.path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(old);
    }
    save.answer = platform::vbNo;
    window->cmdBrowse[2]->click();
    EXPECT_EQ(fileBytes(save.path), old);
    EXPECT_EQ(save.prompts, QStringList{"File Found. Over Write OK?"});
    EXPECT_TRUE(frmIntermittence::WindowFields().LastExportPath.isEmpty());

    // A write that fails halfway (a full disk) keeps the old file whole and says so.
    save.answer = platform::vbYes;
    ExportText::Writer::FailAfterBytesForTesting = 300;
    window->cmdBrowse[2]->click();
    ExportText::Writer::FailAfterBytesForTesting = -1;
    EXPECT_EQ(fileBytes(save.path), old);
    EXPECT_EQ(outFiles(), "trend.csv") << "no temporary file is left behind";
    ASSERT_EQ(save.prompts.size(), 3);
    EXPECT_EQ(save.prompts[2], "Export Failed.");
    EXPECT_TRUE(frmIntermittence::WindowFields().LastExportPath.isEmpty());

    // A picture into a folder that does not exist fails the same way.
    window->optBrowse[1]->setChecked(true);
    save.path = target("gone/graph.bmp");
    window->cmdBrowse[2]->click();
    EXPECT_EQ(save.prompts.last(), "Export Failed.");
    EXPECT_FALSE(QFileInfo::exists(save.path));

    // Without the fault the file is replaced whole.
    window->optBrowse[0]->setChecked(true);
    save.path = target("trend.csv");
    window->cmdBrowse[2]->click();
    EXPECT_EQ(fileBytes(save.path), expected("alarm.csv", false));
    EXPECT_EQ(frmIntermittence::WindowFields().LastExportPath, save.path);
}

TEST_F(DrillCommandsTest, WithoutARatioTheLelColumnHasNoValueForTheFifthGas) {
    open(noRatioTrend(), {.graph = false});
    SaveDialogs save;
    save.path = target("noratio.csv");
    save.entry = 4;
    window->cmdBrowse[2]->click();
    const QByteArray text = fileBytes(save.path);
    EXPECT_TRUE(text.contains("\r\n361,2024/07/02 09:00:00,-----,,20.9, vol%\r\n"))
        << text.mid(9500, 400).data();
    EXPECT_TRUE(text.contains("\r\n365,2024/07/02 09:00:40,40, %LEL,20.9, vol%\r\n"));
    EXPECT_TRUE(save.prompts.isEmpty());
}

TEST_F(DrillCommandsTest, ReturnClosesTheWindow) {
    open(mainTrend(), {.graph = true});
    ASSERT_TRUE(window->isVisible());
    window->cmdBrowse[4]->click();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->result(), QDialog::Accepted);
}

// The dialogs of an Export, failing where the test says (a dialog that cannot be shown, a file system
// that fails under the question): each failing step throws as a failure deep in Qt or the system would.
class FailingDialogs : public SaveDialogs {
public:
    bool failSave = false, failQuestion = false;
    int msgBox(const QString& prompt, int style, const QString& title) override {
        if (failQuestion) throw std::runtime_error("the overwrite question could not be shown");
        return SaveDialogs::msgBox(prompt, style, title);
    }
    QString saveFileName(const QString& t, const QString& f, const QString& i, int* index) override {
        if (failSave) throw std::runtime_error("the save dialog could not be shown");
        return SaveDialogs::saveFileName(t, f, i, index);
    }
};

TEST_F(DrillCommandsTest, AFailureInsideACommandIsTracedAndTheWindowGoesOn) {
    open(mainTrend(), {.graph = false, .summary = true});
    const QByteArray old = "the user's older export\r\n";
    const struct {
        const char* what;
        bool failSave, failQuestion, existing;
    } cases[] = {{"the save dialog", true, false, false}, {"the overwrite question", false, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FailingDialogs failing;
        failing.failSave = c.failSave;
        failing.failQuestion = c.failQuestion;
        failing.path = target("trend.csv");
        QFile::remove(failing.path);
        if (c.existing) {
            QFile f(failing.path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(old);
        }
        const QString lastPath = frmIntermittence::WindowFields().LastExportPath;
        CaughtTraces traces;
        EXPECT_NO_THROW(window->cmdBrowse[2]->click());
        ASSERT_EQ(traces.lines().size(), 1) << traces.lines().join('\n').toStdString();
        EXPECT_TRUE(traces.lines()[0].contains("alarm-trend window") && traces.lines()[0].contains(c.what))
            << traces.lines()[0].toStdString();
        EXPECT_EQ(fileBytes(failing.path), c.existing ? old : QByteArray("no file"));
        EXPECT_EQ(outFiles(), c.existing ? "trend.csv" : "");
        EXPECT_EQ(frmIntermittence::WindowFields().LastExportPath, lastPath);
    }
    // The window goes on: its graph, its zoom and boxes, and an Export that now works.
    window->optBrowse[1]->setChecked(true);
    EXPECT_TRUE(window->vokGraph->isVisible());
    window->cmbBrowse->setCurrentIndex(window->cmbBrowse->count() - 1);
    window->chkBrowse[0]->setChecked(false);
    window->chkBrowse[0]->setChecked(true);
    window->optBrowse[0]->setChecked(true);
    EXPECT_TRUE(browse().isVisible());
    SaveDialogs save;
    save.path = target("after.csv");
    window->cmdBrowse[2]->click();
    EXPECT_EQ(fileBytes(save.path), expected("alarm.csv", false));
}

class DrillPrintTest : public DrillCommandsTest {
protected:
    void SetUp() override {
        DrillCommandsTest::SetUp();
        Printers::SetInstalledForTesting(QStringList{});
        Printers::ResetCurrentForTesting();
    }
    void TearDown() override {
        Printers::SetInstalledForTesting(std::nullopt);
        Printers::ResetCurrentForTesting();
        DrillCommandsTest::TearDown();
    }
    // Presses Print, chooses the PDF target and names its file; the text pdftotext reads back.
    QString print(const QString& name) {
        const QString file = target(name.toLatin1().constData());
        dialogs.fileAnswers.push_back(file);
        printtest::answerChooser([](frmSetPrinter& c) { c.cmdOk->click(); });
        window->cmdBrowse[0]->click();
        return pdfText(file);
    }
};

TEST_F(DrillPrintTest, TheTableAndTheGraphPrintToAPdfFile) {
    open(mainTrend(), {.graph = false, .summary = true});
    const QString table = print("table.pdf");
    EXPECT_TRUE(table.startsWith("ZD-4410 Data Logger (Alarm Trend)")) << table.left(300).toStdString();
    for (const char* line :
         {"SN-VIEW", "1 2024/06/23 9:00:40 0 %LEL 20.9 vol%", "361 2024/06/23 10:00:40 0.25 vol% 20.9 vol%",
          "364 2024/06/23 10:01:10 2.37 vol% 20.9 vol%", "720 2024/06/23 11:00:30 19 %LEL 20.9 vol%"})
        EXPECT_TRUE(table.contains(line)) << line;
    EXPECT_FALSE(table.contains("0.0 ppm")) << "the hidden columns are not printed";

    window->optBrowse[1]->setChecked(true);
    const QString graph = print("graph.pdf");
    EXPECT_TRUE(graph.startsWith("ZD-4410 Data Logger (Alarm Trend)")) << graph.left(300).toStdString();
    EXPECT_TRUE(graph.contains("Alarm")) << graph.toStdString();
    EXPECT_FALSE(graph.contains("10:00:40 0.25 vol%")) << "the graph, not the table";
    EXPECT_TRUE(dialogs.prompts.isEmpty());
}

// A trend file that does not hold what its row stored (cut short, zeros where its last samples were,
// longer than the window can show) is told in the window's words, in its export and on its printed
// table and graph, and no zero record is shown as a sample; put back as stored, into the same location,
// nothing is said anywhere.
TEST_F(DrillPrintTest, ATrendFileNotAsStoredIsToldInTheExportAndOnPaperAsInTheWindow) {
    const qint64 seq = mainTrend();
    const QString path = trendFileOf(seq);
    const QByteArray stored = fileBytes(path);
    ASSERT_EQ(stored.size(), 720 * 28);
    QByteArray zeroed = stored;
    zeroed.replace(300 * 28, 420 * 28, QByteArray(420 * 28, '\0'));
    const struct {
        const char* what;
        QByteArray bytes;
        QString note;
        int shown;  // the samples the window shows
        bool graph;
    } cases[] = {
        {"cut to 300 records", stored.left(300 * 28), modMain::LoadResText(5808, 300, 720), 300, true},
        {"zeros after 300 records", zeroed, modMain::LoadResText(5165), 300, true},
        {"zeros throughout", QByteArray(720 * 28, '\0'), modMain::LoadResText(5165), 0, false},
        {"200 records more", stored + stored.right(200 * 28), modMain::LoadResText(5960, 920, 720, 720), 720,
         true},
        {"as stored", stored, QString(), 720, true},
    };
    int opening = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const bool told = !c.note.isEmpty();
        const QString name = QStringLiteral("trend%1").arg(++opening);
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(f.write(c.bytes), c.bytes.size());
        }
        dialogs.prompts.clear();
        open(seq, {.graph = false, .summary = true});
        ASSERT_TRUE(window->Loaded());
        EXPECT_EQ(dialogs.prompts, told ? QStringList{c.note} : QStringList{});
        EXPECT_EQ(browse().rows(), 1 + c.shown);
        EXPECT_EQ(window->optBrowse[1]->isEnabled(), c.graph);

        const QString csv = target(qPrintable(name + ".csv"));
        dialogs.fileAnswers.push_back(csv);
        dialogs.filterAnswers.push_back(1);
        window->cmdBrowse[2]->click();
        const QString exported = QString::fromUtf8(fileBytes(csv));
        const QString count = QStringLiteral("\r\nData Count,%1\r\n").arg(c.shown);
        EXPECT_TRUE(exported.contains(told ? count + c.note + "\r\n" : count + "Interval Time"))
            << exported.left(600).toStdString();

        QStringList printed{print(name + "-table.pdf")};
        if (c.graph) {
            window->optBrowse[1]->setChecked(true);
            printed << print(name + "-graph.pdf");
        }
        for (const QString& text : printed)
            EXPECT_TRUE(told ? text.contains(c.note.left(60)) : !text.contains("trend file"))
                << text.left(900).toStdString();
        for (const QString& text : printed + QStringList{exported})
            EXPECT_FALSE(text.contains("1899") || text.contains("12/30")) << text.left(900).toStdString();
        EXPECT_EQ(dialogs.prompts, told ? QStringList{c.note} : QStringList{})
            << "told once, as the window opened";
    }
}

}  // namespace
