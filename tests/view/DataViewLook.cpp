// Pictures of the Data View page in the real main window, in English and Japanese, for a look by eye
// (run by hand under a display: QT_QPA_PLATFORM=xcb DISPLAY=... --gtest_also_run_disabled_tests).
// Saves PNGs to /tmp/view/. The cells also reach the accessibility layer through the item model.
#include <QAccessible>
#include <QDir>
#include <QMessageBox>
#include <QScreen>

#include "app/frmMain.h"
#include "core/modTrendFile.h"
#include "drilldown/frmIntermittence.h"
#include "navigator/DataControl.h"
#include "navigator/DataPage.h"
#include "print/Printers.h"
#include "records/LogType.h"
#include "records/clsAlarm.h"
#include "records/clsInterval.h"
#include "tests/print/PrintTestSupport.h"
#include "tests/support/ProcessWait.h"
#include "tests/view/ViewFixture.h"
#include "tests/view/ViewImage.h"
#include "view/DrillDown.h"

namespace {

void shoot(QWidget& w, const QString& name) {
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    QDir().mkpath("/tmp/view");
    w.grab().save("/tmp/view/" + name + ".png");
}

class DataViewLookTest : public ViewFixture {
protected:
    // The real main window in a language over the test's data location, Event and Cursor ticked.
    std::unique_ptr<frmMain> mainWindow(bool japanese, int width, int height) {
        platform::setUiLanguage(japanese ? platform::UiLanguage::Japanese : platform::UiLanguage::English);
        auto w = std::make_unique<frmMain>();
        w->Show();
        modMain::DatabasePath = root + "/ZD4410.db";
        w->resize(width, height);
        w->dataViewPage()->chkBrowse[5]->setChecked(true);
        w->dataViewPage()->chkBrowse[6]->setChecked(true);
        return w;
    }
    // Message boxes of the Data View's words, each as <lang>-message-<number>.png.
    static void shootMessages(QWidget& parent, const QString& lang,
                              const std::vector<std::pair<QString, QString>>& said) {
        for (const auto& [number, text] : said) {
            QMessageBox box(QMessageBox::Warning, modMain::LoadResText(5151), text, QMessageBox::Ok, &parent);
            box.show();
            shoot(box, lang + "-message-" + number);
        }
    }
    // The alarm-trend window over an alarm trend, in its table and on its graph: <name>-table.png and
    // <name>-graph.png.
    static void shootDrill(frmMain& w, qint64 alarm, const QString& name) {
        DrillDown::DrillSeqNo = alarm;
        DrillDown::DrillKind = records::kTypeAlarmTrend;
        DrillDown::DrillBaseDate = platform::makeDate(2024, 6, 23, 10, 0, 10);
        for (bool graph : {false, true}) {
            w.dataViewPage()->optBrowse[graph ? 1 : 0]->setChecked(true);
            frmIntermittence drill(&w, *w.dataViewPage());
            drill.resize(900, 640);
            drill.show();
            shoot(drill, name + (graph ? "-graph" : "-table"));
        }
    }
    // The Data View's "Print" into /tmp/view/<name>.pdf, its page rendered as <name>.png.
    void printToPicture(frmMain& w, const QString& name) {
        const QString path = "/tmp/view/" + name;
        Printers::SetInstalledForTesting(QStringList{});
        dialogs.fileAnswers.push_back(path + ".pdf");
        printtest::answerChooser([](frmSetPrinter& c) { c.cmdOk->click(); });
        w.dataViewPage()->cmdBrowse[0]->click();
        Printers::SetInstalledForTesting(std::nullopt);
        testsupport::runTied("pdftoppm", {"-r", "100", "-png", "-singlefile", path + ".pdf", path});
    }
};

TEST_F(DataViewLookTest, DISABLED_PagesInEnglishAndJapanese) {
    image.image() = viewimage::image();
    import();
    for (bool japanese : {false, true}) {
        const QString lang = japanese ? "ja" : "en";
        const std::unique_ptr<frmMain> window = mainWindow(japanese, 1280, 860);
        frmMain& w = *window;
        auto view = [&](int types, int n, bool graph, const QString& name) {
            w.SelectedDataType = types;
            w.SelectedSeqNo = seqOf(types, n);
            w.dataViewControl()->cmdDetail_Click();
            if (graph) w.dataViewPage()->optBrowse[1]->setChecked(true);
            shoot(w, lang + "-" + name);
            if (graph) w.dataViewPage()->optBrowse[0]->setChecked(true);
        };
        view(records::kTypeInterval, 0, false, "interval-table");
        w.dataViewPage()->cmdBrowse[3]->click();
        shoot(w, lang + "-interval-summary");
        w.dataViewPage()->cmdBrowse[3]->click();
        view(records::kTypeInterval, 0, true, "interval-graph");
        view(records::kTypeAlarmTrend, 0, false, "alarm-table");
        view(records::kTypeAlarmTrend, 0, true, "alarm-graph");
        view(records::kTypeBarHole, 0, false, "barhole");
        w.dataViewPage()->cmdBrowse[3]->click();
        view(records::kTypeHistory, 0, false, "history");
        view(records::kTypeBump, 0, false, "bump");
        view(records::kTypeTroubleEvents, 0, false, "trouble");
        view(records::kTypeSnapShot, 0, false, "snapshot");
        // The graphs with their four gases in the smallest window the program is used at.
        w.resize(840, 600);
        view(records::kTypeInterval, 0, true, "interval-graph-840");
        view(records::kTypeAlarmTrend, 0, true, "alarm-graph-840");
        // The same graph printed to a PDF file, its page rendered as a picture.
        w.dataViewPage()->optBrowse[1]->setChecked(true);
        printToPicture(w, lang + "-printed-graph");
        // The alarm-trend window on the same four-gas trend, as the drill-down opens it.
        DrillDown::DrillSeqNo = seqOf(records::kTypeAlarmTrend, 0);
        DrillDown::DrillKind = records::kTypeAlarmTrend;
        DrillDown::DrillBaseDate = platform::makeDate(2024, 6, 23, 10, 0, 30);
        w.dataViewPage()->optBrowse[1]->setChecked(true);
        {
            frmIntermittence drill(&w, *w.dataViewPage());
            drill.resize(840, 600);
            drill.show();
            shoot(drill, lang + "-drill-graph-840");
        }
        w.dataViewPage()->optBrowse[0]->setChecked(true);

        // What a screen reader reads of the data table: the cells through the item model.
        QAccessibleInterface* table = QAccessible::queryAccessibleInterface(w.dataViewPage()->vfgBrowse);
        ASSERT_TRUE(table);
        EXPECT_TRUE(table->tableInterface());
        EXPECT_GT(table->childCount(), 0);
        w.Form_Unload();
    }
}

TEST_F(DataViewLookTest, DISABLED_DamagedLogsInEnglishAndJapanese) {
    image.image() = viewimage::image();
    import();
    {
        // The CH4 event of the ALARM row and the CH4 state of the snapshot hold what no code holds;
        // the steady trend's head cannot be read.
        platform::Database db = platform::Database::open(modMain::DatabasePath);
        db.execute("UPDATE Interval_Event SET Gas1Event = 'nan' WHERE RelNo = ? AND Gas2Event = -104",
                   {seqOf(records::kTypeInterval, 0)});
        db.execute("UPDATE SnapShot SET Gas1sts = 1e300 WHERE RelNo = ?", {seqOf(records::kTypeSnapShot)});
        db.execute("UPDATE Log_Head SET Interval = 'nan' WHERE SeqNo = ?",
                   {seqOf(records::kTypeInterval, 3)});
    }
    for (bool japanese : {false, true}) {
        platform::setUiLanguage(japanese ? platform::UiLanguage::Japanese : platform::UiLanguage::English);
        const QString lang = japanese ? "ja" : "en";
        frmMain w;
        w.Show();
        modMain::DatabasePath = root + "/ZD4410.db";
        w.resize(840, 600);
        w.dataViewPage()->chkBrowse[5]->setChecked(true);
        auto view = [&](int types, int n, const QString& name) {
            w.SelectedDataType = types;
            w.SelectedSeqNo = seqOf(types, n);
            w.dataViewControl()->cmdDetail_Click();
            if (!name.isEmpty()) shoot(w, lang + "-" + name);
        };
        view(records::kTypeInterval, 0, "damaged-interval-table");
        w.dataViewPage()->optBrowse[1]->setChecked(true);
        shoot(w, lang + "-damaged-interval-graph");
        view(records::kTypeSnapShot, 0, "damaged-snapshot");
        // The unread trend opened after a trend on its graph.
        view(records::kTypeInterval, 0, "");
        w.dataViewPage()->optBrowse[1]->setChecked(true);
        view(records::kTypeInterval, 3, "unread-interval");
        w.dataViewPage()->cmdBrowse[3]->click();
        shoot(w, lang + "-unread-interval-summary");
        w.dataViewPage()->cmdBrowse[3]->click();
        // What the page says of damaged parts, of a log it could not read, and of a trend file that
        // gave no sample.
        for (int text : {5795, 5797, 5798}) {
            QMessageBox said(QMessageBox::Warning, modMain::LoadResText(5151), modMain::LoadResText(text),
                             QMessageBox::Ok, &w);
            said.show();
            shoot(said, lang + "-message-" + QString::number(text));
        }
        w.Form_Unload();
    }
}

TEST_F(DataViewLookTest, DISABLED_UnreadValuesAndTrendFilesInEnglishAndJapanese) {
    image.image() = viewimage::image();
    import();
    const qint64 interval = seqOf(records::kTypeInterval, 0), steady = seqOf(records::kTypeInterval, 3);
    const qint64 alarm = seqOf(records::kTypeAlarmTrend, 1);
    {
        // The interval trend's start cannot be read and its CH4 average lies past a single's range; the
        // steady trend's file lost two of its five records, the second alarm trend's all but 200.
        platform::Database db = platform::Database::open(modMain::DatabasePath);
        db.execute("UPDATE Log_Head SET Dates = 'not a date', Gas1Avr = 1e300 WHERE SeqNo = ?", {interval});
        clsInterval log;
        log.setSeqNo(steady);
        log.ReLoad();
        ASSERT_TRUE(QFile::resize(log.TrendFilePath(), 3 * modTrendFile::kRecordSize));
        clsAlarm trend;
        trend.setSeqNo(alarm);
        trend.ReLoad();
        ASSERT_TRUE(QFile::resize(trend.TrendFilePath(), 200 * modTrendFile::kRecordSize));
    }
    for (bool japanese : {false, true}) {
        const QString lang = japanese ? "ja" : "en";
        const std::unique_ptr<frmMain> window = mainWindow(japanese, 1024, 700);
        frmMain& w = *window;
        // The Data page: the month's list and the damaged log's property sheet.
        w.dataControl()->MakeLogTree();
        w.dataControl()->ShowLogList("06/24 I");
        w.dataControl()->ShowLogProperties(QString::number(interval) + " G");
        w.ShowFrame(2);
        shoot(w, lang + "-unread-start-data-page");
        auto view = [&](qint64 seq, const QString& name) {
            w.SelectedDataType = records::kTypeInterval;
            w.SelectedSeqNo = seq;
            w.dataViewControl()->cmdDetail_Click();
            w.dataViewPage()->cmdBrowse[3]->click();
            shoot(w, lang + "-" + name);
            w.dataViewPage()->cmdBrowse[3]->click();
        };
        view(interval, "unread-start-summary");
        view(steady, "short-trend-file-summary");
        shootMessages(w, lang,
                      {{"5795", modMain::LoadResText(5795)},
                       {"5808", modMain::LoadResText(5808, 3, 5)},
                       {"5809", modMain::LoadResText(5809, 225, 25)}});
        // The short file's note on paper.
        printToPicture(w, lang + "-short-trend-file");
        // The alarm-trend window over the cut alarm trend, in its table and on its graph.
        shootDrill(w, alarm, lang + "-short-drill");
        w.Form_Unload();
    }
}

// Trend files of zeros where samples were, a full scale stored as a text and a row without its start:
// the page, its words, the paper and the alarm-trend window over a file of zeros.
TEST_F(DataViewLookTest, DISABLED_ZerosAndNumbersThatAreNoNumbersInEnglishAndJapanese) {
    image.image() = viewimage::image();
    import();
    const qint64 interval = seqOf(records::kTypeInterval, 0), zeroed = seqOf(records::kTypeInterval, 3);
    const qint64 alarm = seqOf(records::kTypeAlarmTrend, 1);
    {
        platform::Database db = platform::Database::open(modMain::DatabasePath);
        db.execute("UPDATE Log_Head SET Dates = NULL, Gas2Full = 'abc', Gas1Avr = 'n/a' WHERE SeqNo = ?",
                   {interval});
        // The steady trend's last two records and the alarm trend's from its alarm moment on are zeros.
        auto zeroFrom = [](const QString& path, qint64 record) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            const qint64 size = f.size();
            ASSERT_TRUE(f.seek(record * modTrendFile::kRecordSize));
            f.write(QByteArray(size - record * modTrendFile::kRecordSize, '\0'));
        };
        clsInterval log;
        log.setSeqNo(zeroed);
        log.ReLoad();
        zeroFrom(log.TrendFilePath(), 3);
        clsAlarm trend;
        trend.setSeqNo(alarm);
        trend.ReLoad();
        zeroFrom(trend.TrendFilePath(), 360);
    }
    for (bool japanese : {false, true}) {
        const QString lang = japanese ? "ja" : "en";
        const std::unique_ptr<frmMain> window = mainWindow(japanese, 1024, 700);
        frmMain& w = *window;
        auto view = [&](qint64 seq, const QString& name) {
            w.SelectedDataType = records::kTypeInterval;
            w.SelectedSeqNo = seq;
            w.dataViewControl()->cmdDetail_Click();
            shoot(w, lang + "-" + name);
            w.dataViewPage()->cmdBrowse[3]->click();
            shoot(w, lang + "-" + name + "-summary");
            w.dataViewPage()->cmdBrowse[3]->click();
        };
        view(interval, "no-start-text-full-scale");
        printToPicture(w, lang + "-no-start-text-full-scale");
        view(zeroed, "zeroed-trend-file");
        printToPicture(w, lang + "-zeroed-trend-file");
        shootMessages(w, lang,
                      {{"5165", modMain::LoadResText(5165)},
                       {"5960", modMain::LoadResText(5960, 920, 720, 720)},
                       {"5961", modMain::LoadResText(5961)}});
        shootDrill(w, alarm, lang + "-zeroed-drill");
        w.Form_Unload();
    }
}

TEST_F(DataViewLookTest, DISABLED_UnnamedGasesAndAnUnreadTrendFileInEnglishAndJapanese) {
    image.image() = viewimage::image();
    import();
    const qint64 interval = seqOf(records::kTypeInterval, 0), alarm = seqOf(records::kTypeAlarmTrend, 0);
    {
        // Gas 1 of the interval trend and of the alarm trend stored without a name; the other alarm
        // trend's file gone.
        platform::Database db = platform::Database::open(modMain::DatabasePath);
        db.execute("UPDATE Log_Head SET Gas1Name = '' WHERE SeqNo IN (?, ?)", {interval, alarm});
        clsAlarm other;
        other.setSeqNo(seqOf(records::kTypeAlarmTrend, 2));
        other.ReLoad();
        QFile::remove(other.TrendFilePath());
    }
    for (bool japanese : {false, true}) {
        const QString lang = japanese ? "ja" : "en";
        const std::unique_ptr<frmMain> window = mainWindow(japanese, 1024, 720);
        frmMain& w = *window;
        auto view = [&](int types, int n, const QString& name) {
            w.SelectedDataType = types;
            w.SelectedSeqNo = seqOf(types, n);
            w.dataViewControl()->cmdDetail_Click();
            w.dataViewPage()->optBrowse[1]->setChecked(true);
            shoot(w, lang + "-" + name);
        };
        view(records::kTypeInterval, 0, "unnamed-interval-graph");
        printToPicture(w, lang + "-unnamed-printed-graph");
        view(records::kTypeAlarmTrend, 0, "unnamed-alarm-graph");
        DrillDown::DrillKind = records::kTypeAlarmTrend;
        DrillDown::DrillBaseDate = platform::makeDate(2024, 6, 23, 10, 0, 30);
        for (const auto& [n, name] : {std::pair{0, "unnamed-drill-graph"}, std::pair{2, "unread-drill"}}) {
            DrillDown::DrillSeqNo = seqOf(records::kTypeAlarmTrend, n);
            frmIntermittence drill(&w, *w.dataViewPage());
            drill.resize(900, 640);
            drill.show();
            shoot(drill, lang + "-" + name);
        }
        w.Form_Unload();
    }
}

}  // namespace
