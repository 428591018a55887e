// The Last Calibration page from a database that the real download wrote (the simulated
// instrument's latest calibration) together with rows the same writer stored for further
// instruments: the three views' rows, texts and colours, the deletion of one row behind the
// password, and the printed list as a PDF file read back with pdftotext.
#include <QApplication>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QSet>

#include "core/clsInstrument.h"
#include "core/modGasCommon.h"
#include "core/modMain.h"
#include "core/modMainSettings.h"
#include "platform/OleDate.h"
#include "platform/VbFormat.h"
#include "platform/widgets/FlexGrid.h"
#include "print/Printers.h"
#include "settings/LastCalibrationControl.h"
#include "settings/LastCalibrationPage.h"
#include "tests/core/CalDueCases.h"
#include "tests/download/DownloadFixture.h"
#include "tests/navigator/PasswordAnswer.h"
#include "tests/print/PrintTestSupport.h"
#include "tests/view/PdfText.h"

namespace {

using navtest::answerPassword;
using platform::makeDate;

const platform::OleDate kNow = makeDate(2024, 6, 1, 12, 0, 0);
const QColor kRed(255, 0, 0), kOrange(255, 128, 0), kPink(255, 64, 224);

struct Gas {
    double calAgo;  // days before now (negative: later than now); NAN: no date (1999)
    bool enabled = true;
};

class LastCalibrationTest : public DownloadFixture {
protected:
    void SetUp() override {
        DownloadFixture::SetUp();
        platform::setNowForTesting(kNow);
        start();
        // The simulated instrument, read by the real download: calibrated 2024-03-01, 30-day limit.
        ASSERT_TRUE(plugIn());
        click(1);
        ASSERT_TRUE(window->CurrentInstrument().CommFlags());
        modMain::LimitDays = 5;
        store("SN-OK", 1, 180, {{10}, {10}, {0, false}, {0, false}, {0, false}});
        store("SN-DUE", 2, 30, {{40}, {10}, {0, false}, {0, false}, {0, false}});
        store("SN-SOON", 3, 30, {{27}, {400, false}, {0, false}, {0, false}, {1}});
        store("SN-FUTURE", 4, 30, {{-1.0 / 24}, {1}, {0, false}, {0, false}, {0, false}});
        store("SN-OLD", 5, 30, {{NAN}, {1}, {0, false}, {0, false}, {0, false}});
        store("SN-GAS3", 100, 30, {{1}, {1}, {40}, {0, false}, {0, false}});
        modMain::SetPassword("secret");
    }
    void TearDown() override {
        platform::setNowForTesting(-1);
        modMain::LimitDays = 0;
        DownloadFixture::TearDown();
    }

    // A further instrument's row, stored by the writer the download uses, written `writtenAgo`
    // days before now.
    void store(const QString& serial, double writtenAgo, int calLimit, const std::vector<Gas>& gases,
               const QString& station = "ST-1") {
        std::vector<std::pair<platform::OleDate, bool>> dates;
        for (const Gas& gas : gases)
            dates.emplace_back(std::isnan(gas.calAgo) ? makeDate(1999, 12, 31, 0, 0, 0) : kNow - gas.calAgo,
                               gas.enabled);
        storeAt(serial, kNow - writtenAgo, calLimit, dates, station);
        platform::setNowForTesting(kNow);
    }
    // The same with the calibration dates of gases 1 to 5 (and whether each is enabled) as they are,
    // written at `writtenAt`, which the clock then stays at.
    void storeAt(const QString& serial, platform::OleDate writtenAt, int calLimit,
                 const std::vector<std::pair<platform::OleDate, bool>>& dates,
                 const QString& station = "ST-1") {
        clsInstrument ins;
        ins.setSerialNo(serial);
        ins.setUserID("ANN");
        ins.setStationID(station);
        ins.setCalLimit(qint16(calLimit));
        // The simulated instrument's gas set, so every row stands under the one head.
        const char* names[5] = {"HC", "O2", "H2S", "CO", ""};
        for (int g = 0; g < 5; ++g) {
            ins.setGasName(g, names[g]);
            ins.setGasPoint(g, 1);
            ins.setGasEnabled(g, dates[size_t(g)].second);
            ins.setCalibDate(g, dates[size_t(g)].first);
            ins.setCalibBefore(g, 10.5f + g);
            ins.setCalibAfter(g, 50.0f);
            ins.setAutoCalib(g, 50.0f);
        }
        platform::setNowForTesting(writtenAt);
        ins.HistoryUpdate();
    }
    void clearTable() { platform::Database::open(modMain::DatabasePath).execute("DELETE FROM cLatestHist"); }

    LastCalibrationPage& page() { return *window->lastCalibrationPage(); }
    platform::FlexGrid& grid() { return *page().vfgHistory; }
    void showView(int view) {
        window->cmdInst_Click(3);
        page().optHistory[size_t(view)]->setChecked(true);
        window->ShowCalHistory();
    }
    QStringList row(int r) {
        QStringList out;
        for (int c = 0; c < grid().cols(); ++c) out << grid().textMatrix(r, c);
        return out;
    }
    QString date(double ago) { return platform::formatDate(kNow - ago, "General Date"); }
    // The list of the view shown, printed by its Print button into a PDF file, as pdftotext reads it.
    QString printedList(const QString& name) {
        Printers::SetInstalledForTesting(QStringList{});
        Printers::ResetCurrentForTesting();
        const QString file = dir.filePath(name);
        dialogs.fileAnswers.push_back(file);
        printtest::answerChooser([](frmSetPrinter& c) { c.cmdOk->click(); });
        page().cmdLastCal->click();
        Printers::SetInstalledForTesting(std::nullopt);
        Printers::ResetCurrentForTesting();
        EXPECT_TRUE(QFile::exists(file));
        return pdfText(file);
    }
};

TEST_F(LastCalibrationTest, CalibrationDateViewListsEveryInstrumentNewestFirst) {
    showView(1);
    ASSERT_EQ(grid().rows(), 8);
    ASSERT_EQ(grid().cols(), 10);
    // The heads carry the gas names of the newest row: the instrument just read.
    const clsInstrument& sim = window->CurrentInstrument();
    EXPECT_EQ(row(0), (QStringList{"No.", "SerialNo", "UserID", "StationID", sim.GasName(0), sim.GasName(1),
                                   sim.GasName(2), sim.GasName(3), sim.GasName(4), "Last Download"}));
    EXPECT_EQ(row(1).mid(0, 3), (QStringList{"1", "ZD4410-000123", "USER01"}));
    EXPECT_EQ(grid().textMatrix(1, 4), platform::formatDate(makeDate(2024, 3, 1, 10, 15, 0), "General Date"));
    EXPECT_EQ(grid().cellBackColor(1, 4), kRed);  // 92 days after a 30-day limit
    EXPECT_EQ(row(3), (QStringList{"3", "SN-DUE", "ANN", "ST-1", date(40), date(10), "-----", "-----",
                                   "-----", date(2)}));
    EXPECT_EQ(grid().cellBackColor(3, 4), kRed);
    EXPECT_EQ(grid().cellBackColor(3, 5), std::nullopt);
    EXPECT_EQ(grid().cellBackColor(4, 4), kOrange);  // 3 days left, limit 5
    EXPECT_EQ(grid().textMatrix(4, 5), "-----");     // disabled, overdue date: no colour
    EXPECT_EQ(grid().cellBackColor(4, 5), std::nullopt);
    EXPECT_EQ(grid().cellBackColor(5, 4), kRed);  // calibrated an hour from now
    EXPECT_EQ(grid().textMatrix(6, 4), "");       // 1999: no date, no colour
    EXPECT_EQ(grid().cellBackColor(6, 4), std::nullopt);
    EXPECT_EQ(grid().cellBackColor(7, 9), kPink);  // read 100 days ago
    EXPECT_EQ(grid().cellBackColor(2, 9), std::nullopt);
    EXPECT_FALSE(grid().colHidden(6) || grid().colHidden(7));  // every gas is shown
    EXPECT_TRUE(page().cmdLastCal->isEnabled());
}

TEST_F(LastCalibrationTest, NeedCalibrationViewKeepsTheDueInstrumentsWithTheirPositions) {
    showView(0);
    QStringList listed;
    for (int r = 1; r < grid().rows(); ++r) listed << grid().textMatrix(r, 0) + ":" + grid().textMatrix(r, 1);
    // Due only on gas 3, whose column shows the red date.
    EXPECT_EQ(listed, (QStringList{"1:ZD4410-000123", "3:SN-DUE", "4:SN-SOON", "5:SN-FUTURE", "7:SN-GAS3"}));
    EXPECT_EQ(grid().cellBackColor(5, 6), kRed);
    EXPECT_EQ(grid().cellBackColor(5, 4), std::nullopt);
}

TEST_F(LastCalibrationTest, CalibrationRecordViewShowsEveryGasOfEachInstrument) {
    showView(1);
    showView(2);
    ASSERT_EQ(grid().rows(), 5 * 7 + 1);
    ASSERT_EQ(grid().cols(), 9);
    for (int c = 0; c < 9; ++c) EXPECT_FALSE(grid().colHidden(c)) << c;
    EXPECT_EQ(row(0), (QStringList{"No.", "SerialNo", "UserID", "StationID", "Gas", "Before", "After",
                                   "A.Cal.", "Cal.Due(Days)"}));
    // SN-DUE at position 2: grid rows 11 to 15 for gases 1 to 5.
    EXPECT_EQ(row(11), (QStringList{"3", "SN-DUE", "ANN", "ST-1", "HC", "10.5", "50.0", "50.0", "Now"}));
    EXPECT_EQ(grid().cellBackColor(11, 8), kRed);
    EXPECT_EQ(row(12), (QStringList{"", "", "", "", "O2", "11.5", "50.0", "50.0", "Remaining 20 Day"}));
    EXPECT_EQ(row(13), (QStringList{"", "", "", "", "H2S", "-----", "-----", "-----", "-----"}));
    EXPECT_EQ(grid().textMatrix(16, 8), "Remaining 3 Day");  // SN-SOON
    EXPECT_EQ(grid().cellBackColor(16, 8), kOrange);
    EXPECT_EQ(grid().textMatrix(21, 8), "Now");  // calibrated later than now
    EXPECT_EQ(grid().textMatrix(26, 8), "");     // 1999
    EXPECT_FALSE(page().cmdLastCal->isEnabled());
}

// One serial number and user ID recorded at several stations is several rows: Delete removes the
// row shown and selected, never its neighbours of the same serial number and user ID.
TEST_F(LastCalibrationTest, DeletingARowBehindThePasswordRemovesExactlyThatRow) {
    store("SN-DUE", 6, 30, {{40}, {10}, {0, false}, {0, false}, {0, false}}, "ST-2");
    store("SN-DUE", 7, 30, {{40}, {10}, {0, false}, {0, false}, {0, false}}, "ST-3");
    showView(1);
    auto rowOf = [this](const QString& serial, const QString& station) {
        for (int r = 1; r < grid().rows(); ++r)
            if (grid().textMatrix(r, 1) == serial && grid().textMatrix(r, 3) == station) return r;
        return -1;
    };
    const int target = rowOf("SN-DUE", "ST-1");
    ASSERT_GT(target, 0);
    grid().select(target, 1);

    answerPassword("wrong");  // refused, then the window closed: nothing happens
    dialogs.msgBoxAnswers = {platform::vbOK};
    page().mnuHistDel->trigger();
    EXPECT_EQ(rows("cLatestHist"), 9);

    dialogs.prompts.clear();
    answerPassword("SECRET");  // the password without regard to case
    dialogs.msgBoxAnswers = {platform::vbNo};
    page().mnuHistDel->trigger();
    EXPECT_EQ(dialogs.prompts, QStringList{"Delete History : SerialNo=SN-DUE"});
    EXPECT_EQ(rows("cLatestHist"), 9);

    grid().select(rowOf("SN-DUE", "ST-1"), 1);
    answerPassword("secret");
    page().mnuHistDel->trigger();
    EXPECT_EQ(rows("cLatestHist"), 8);
    EXPECT_EQ(rowOf("SN-DUE", "ST-1"), -1);  // the list was refilled
    EXPECT_GT(rowOf("SN-DUE", "ST-2"), 0);
    EXPECT_GT(rowOf("SN-DUE", "ST-3"), 0);

    // In the Need Calibration view, whose rows skip the instruments not due, the same.
    showView(0);
    grid().select(rowOf("SN-DUE", "ST-3"), 1);
    answerPassword("secret");
    page().mnuHistDel->trigger();
    EXPECT_EQ(rows("cLatestHist"), 7);
    EXPECT_EQ(rowOf("SN-DUE", "ST-3"), -1);
    EXPECT_GT(rowOf("SN-DUE", "ST-2"), 0);
    const platform::RecordSet left =
        platform::Database::open(modMain::DatabasePath)
            .query("SELECT StationID FROM cLatestHist WHERE SerialNo = 'SN-DUE'");
    ASSERT_EQ(left.rowCount(), 1);
    EXPECT_EQ(left.toText(0, "StationID"), "ST-2");

    // The head row is no row to delete: no password is asked.
    grid().select(0, 1);
    dialogs.prompts.clear();
    page().mnuHistDel->trigger();
    EXPECT_TRUE(dialogs.prompts.isEmpty());
}

// Each case of the due rule in the three views: the date cell and its colour, whether the instrument
// needs calibration, the due text of the record view; a reset clock's date and one after the
// computer's clock on paper as on the screen.
TEST_F(LastCalibrationTest, EveryDueCaseInEveryViewAndOnPaper) {
    using caldue::Due;
    const std::pair<platform::OleDate, bool> off{makeDate(2024, 1, 1), false};
    for (const caldue::Case& c : caldue::cases()) {
        SCOPED_TRACE(c.what);
        clearTable();
        storeAt("SN-CASE", c.now, c.calLimit, {{c.cal, true}, off, off, off, off});
        modMain::LimitDays = qint16(c.limitDays);
        const std::optional<QColor> colour = c.due == Due::Now    ? std::optional(kRed)
                                             : c.due == Due::Soon ? std::optional(kOrange)
                                                                  : std::nullopt;
        showView(1);
        ASSERT_EQ(grid().rows(), 2);
        const QString date = c.due == Due::NoDate ? QString()
                             : modCalDue::IsResetClockDate(c.cal)
                                 ? QStringLiteral("No date (clock reset)")
                                 : platform::formatDate(c.cal, "General Date");
        EXPECT_EQ(grid().textMatrix(1, 4), date);
        EXPECT_EQ(grid().cellBackColor(1, 4), colour);
        showView(0);
        EXPECT_EQ(grid().rows(), colour ? 2 : 1);
        showView(2);
        const QString text = c.due == Due::NoDate ? QString()
                             : c.due == Due::Now  ? QStringLiteral("Now")
                                                  : QStringLiteral("Remaining %1 Day").arg(c.daysLeft);
        EXPECT_EQ(grid().textMatrix(1, 8), text);
        EXPECT_EQ(grid().cellBackColor(1, 8), colour);
    }

    clearTable();
    const platform::OleDate future = makeDate(2026, 6, 1, 9, 30, 0);
    storeAt("SN-RESET", kNow - 1, 30, {{makeDate(2000, 1, 1), true}, off, off, off, off});
    storeAt("SN-AHEAD", kNow, 30, {{future, true}, off, off, off, off});
    showView(0);
    ASSERT_EQ(grid().rows(), 3);
    const QString printed = printedList("due-cases.pdf").simplified();
    EXPECT_TRUE(printed.contains("1 SN-AHEAD ANN ST-1 " + platform::formatDate(future, "General Date")))
        << printed.toStdString();
    EXPECT_TRUE(printed.contains("2 SN-RESET ANN ST-1 No date (clock reset)")) << printed.toStdString();
    EXPECT_FALSE(printed.contains("2000/01/01"));
}

TEST_F(LastCalibrationTest, EmptyTableSaysSoInEveryView) {
    {
        platform::Database db = platform::Database::open(modMain::DatabasePath);
        db.execute("DELETE FROM cLatestHist");
    }
    for (int view : {0, 1, 2}) {
        dialogs.prompts.clear();
        showView(view);
        EXPECT_EQ(dialogs.prompts.value(0), "Calibration data not found.") << view;
        EXPECT_EQ(grid().rows(), 1) << view;
    }
    EXPECT_EQ(grid().textMatrix(0, 8), "Cal.Due(Days)");
}

TEST_F(LastCalibrationTest, ThePrintedListAsAPdfFile) {
    showView(1);
    const QString text = printedList("last-calibration.pdf");
    EXPECT_TRUE(text.startsWith("ZD-4410 Data Logger (Last Calibration)")) << text.toStdString();
    EXPECT_TRUE(text.contains("No. SerialNo UserID StationID")) << text.toStdString();
    EXPECT_TRUE(
        text.contains("3 SN-DUE ANN ST-1 " + date(40) + " " + date(10) + " ----- ----- ----- " + date(2)))
        << text.toStdString();
    EXPECT_TRUE(text.contains("7 SN-GAS3")) << text.toStdString();
}

}  // namespace

namespace {

TEST_F(LastCalibrationTest, ThePopUpMenuAndPrintOnlyInTheListViews) {
    LastCalibrationControl& c = *window->lastCalibrationControl();
    showView(2);
    c.vfgHistory_MouseDown(2, QPoint(10, 10));
    EXPECT_FALSE(page().mnuHistDels->isVisible());
    EXPECT_FALSE(page().cmdLastCal->isEnabled());
    showView(0);
    EXPECT_TRUE(page().cmdLastCal->isEnabled());
    c.vfgHistory_MouseDown(1, QPoint(10, 10));  // the left button offers nothing
    EXPECT_FALSE(page().mnuHistDels->isVisible());
    c.vfgHistory_MouseDown(2, QPoint(10, 10));
    EXPECT_TRUE(page().mnuHistDels->isVisible());
    page().mnuHistDels->hide();
    // One row selected at a time, whatever the drag covered.
    grid().select(2, 1);
    grid().selectionModel()->select(QItemSelection(grid().model()->index(1, 0), grid().model()->index(3, 9)),
                                    QItemSelectionModel::Select);
    QSet<int> selectedRows;
    for (const QModelIndex& i : grid().selectionModel()->selectedIndexes()) selectedRows << i.row();
    EXPECT_EQ(selectedRows, QSet<int>{2});
}

}  // namespace
