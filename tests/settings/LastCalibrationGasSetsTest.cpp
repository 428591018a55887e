// The Last Calibration list of instruments with different gas sets: every date under its own
// instrument's gas name, on the screen (a head row for each run of rows of another gas set, gases 3
// and 4 shown) and on paper (a PDF file read back with pdftotext), and every gas in the record view.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QHash>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <optional>
#include <vector>

#include "core/clsInstrument.h"
#include "core/modMain.h"
#include "core/modMainDatabase.h"
#include "core/modMainSettings.h"
#include "platform/Database.h"
#include "platform/OleDate.h"
#include "platform/UiLanguage.h"
#include "platform/VbFormat.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/widgets/ScriptedDialogs.h"
#include "print/Printers.h"
#include "settings/LastCalibrationControl.h"
#include "settings/LastCalibrationPage.h"
#include "tests/print/PrintTestSupport.h"
#include "tests/support/ProcessWait.h"
#include "tests/view/PdfText.h"

namespace {

using platform::makeDate;

const platform::OleDate kNow = makeDate(2024, 6, 1, 12, 0, 0);
const QColor kRed(255, 0, 0);

struct Gas {
    const char* name;
    double calAgo = 10;  // days before now
};

class LastCalibrationGasSetsTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        m_oldPath = modMain::DatabasePath;
        modMain::DatabasePath = dir.filePath("ZD4410.db");
        modMain::CreateLogDatabase(modMain::DatabasePath);
        platform::setNowForTesting(kNow);
        modMain::LimitDays = 5;
        // Newest first: a four-gas instrument, an oxygen-only one overdue on O2, and another
        // four-gas one overdue on H2S.
        const std::vector<Gas> fourGases{{"CH4"}, {"O2"}, {"H2S"}, {"CO"}, {""}};
        store("SN-A", 1, fourGases);
        store("SN-B", 2, {{"O2", 40}, {""}, {""}, {""}, {""}});
        store("SN-C", 3, {{"CH4"}, {"O2"}, {"H2S", 40}, {"CO"}, {""}});
    }
    void TearDown() override {
        platform::setNowForTesting(-1);
        modMain::LimitDays = 0;
        modMain::DatabasePath = m_oldPath;
    }

    // An instrument's row as the download stores it, written `writtenAgo` days before now; a gas
    // without a name is not fitted.
    static void store(const QString& serial, double writtenAgo, const std::vector<Gas>& gases) {
        clsInstrument ins;
        ins.setSerialNo(serial);
        ins.setUserID("ANN");
        ins.setStationID("ST-1");
        ins.setCalLimit(30);
        for (int g = 0; g < 5; ++g) {
            const Gas& gas = gases[size_t(g)];
            ins.setGasName(g, gas.name);
            ins.setGasPoint(g, 1);
            ins.setGasEnabled(g, *gas.name != 0);
            ins.setCalibDate(g, kNow - gas.calAgo);
            ins.setCalibBefore(g, 10.5f + g);
            ins.setCalibAfter(g, 50.0f);
            ins.setAutoCalib(g, 50.0f);
        }
        platform::setNowForTesting(kNow - writtenAgo);
        ins.HistoryUpdate();
        platform::setNowForTesting(kNow);
    }

    // `count` instruments M0000 on, newest first, as copies of SN-A (four gases) and SN-B (oxygen
    // only) in runs of one to seven; the three instruments of SetUp stay, older than them all. Gives
    // each instrument's gas set: true for oxygen only.
    std::vector<bool> storeMany(int count) {
        platform::Database db = platform::Database::open(modMain::DatabasePath);
        QStringList copied;
        const platform::RecordSet columns = db.query("PRAGMA table_info(cLatestHist)");
        for (int c = 0; c < columns.rowCount(); ++c) {
            const QString name = columns.toText(c, "name");
            if (name != "SeqNo" && name != "SerialNo" && name != "WriteDates") copied << name;
        }
        const QString list = copied.join(',');
        platform::Transaction tx = db.transaction();
        db.execute("DELETE FROM cLatestHist WHERE SerialNo LIKE 'M%'");
        std::vector<bool> oxygenOnly;
        for (int run = 0; int(oxygenOnly.size()) < count; ++run)
            for (int i = 0; i < 1 + run * 5 % 7 && int(oxygenOnly.size()) < count; ++i)
                oxygenOnly.push_back(run % 2 == 1);
        for (int k = 0; k < count; ++k)
            db.execute(
                "INSERT INTO cLatestHist (SerialNo, WriteDates, " + list + ") SELECT ?, ?, " + list +
                    " FROM cLatestHist WHERE SerialNo = ?",
                {QStringLiteral("M%1").arg(k, 4, 10, QLatin1Char('0')),
                 platform::SqlDate{kNow - 0.5 - k / 86400.0}, oxygenOnly[size_t(k)] ? "SN-B" : "SN-A"});
        tx.commit();
        return oxygenOnly;
    }

    void showView(int view) {
        page.optHistory[size_t(view)]->setChecked(true);
        control.ShowCalHistory();
    }
    platform::FlexGrid& grid() { return *page.vfgHistory; }
    QStringList row(int r) {
        QStringList out;
        for (int c = 0; c < grid().cols(); ++c) out << grid().textMatrix(r, c);
        return out;
    }
    static QString date(double ago) { return platform::formatDate(kNow - ago, "General Date"); }
    static QStringList head(const QStringList& gases) {
        return QStringList{"No.", "SerialNo", "UserID", "StationID"} + gases + QStringList{"Last Download"};
    }

    QTemporaryDir dir;
    platform::ScriptedDialogs dialogs;
    LastCalibrationPage page;
    LastCalibrationControl control{LastCalibrationHost{nullptr, &page}};

private:
    QString m_oldPath;
};

const QStringList kFourGases{"CH4", "O2", "H2S", "CO", ""};

// Of each page of a printed PDF file, in points from the sheet's top: the top of its lowest word, and
// the height past which a table goes on on a new page (95 % of the printable height, inside margins
// of a sixth of an inch).
struct PageDepth {
    double lowestTop = 0;
    double breakLine = 0;
};
std::vector<PageDepth> pageDepths(const QString& file) {
    static const QRegularExpression mark(
        R"re(<page width="([^"]*)" height="([^"]*)">|<word xMin="[^"]*" yMin="([^"]*)")re");
    constexpr double kMargin = 72.0 / 6;
    std::vector<PageDepth> depths;
    for (const auto& m :
         mark.globalMatch(QString::fromUtf8(testsupport::runTied("pdftotext", {"-bbox", file, "-"}).out))) {
        if (!m.captured(2).isEmpty())
            depths.push_back({0, kMargin + 0.95 * (m.captured(2).toDouble() - 2 * kMargin)});
        else if (!depths.empty())
            depths.back().lowestTop = std::max(depths.back().lowestTop, m.captured(3).toDouble());
    }
    return depths;
}
const QStringList kOxygenOnly{"O2", "", "", "", ""};

TEST_F(LastCalibrationGasSetsTest, EachRunOfAnotherGasSetHasItsOwnHeadRow) {
    showView(1);
    const std::vector<QStringList> expected{
        head(kFourGases),
        {"1", "SN-A", "ANN", "ST-1", date(10), date(10), date(10), date(10), "-----", date(1)},
        head(kOxygenOnly),
        {"2", "SN-B", "ANN", "ST-1", date(40), "-----", "-----", "-----", "-----", date(2)},
        head(kFourGases),
        {"3", "SN-C", "ANN", "ST-1", date(10), date(10), date(40), date(10), "-----", date(3)},
    };
    ASSERT_EQ(grid().rows(), int(expected.size()));
    for (int r = 0; r < grid().rows(); ++r) EXPECT_EQ(row(r), expected[size_t(r)]) << r;
    // The overdue O2 is red under "O2", the overdue H2S under "H2S", which is shown.
    EXPECT_EQ(grid().cellBackColor(3, 4), kRed);
    EXPECT_EQ(grid().cellBackColor(5, 6), kRed);
    EXPECT_EQ(grid().cellBackColor(5, 4), std::nullopt);
    for (int c = 0; c < 10; ++c) EXPECT_FALSE(grid().colHidden(c)) << c;

    // A head row is no instrument: its Delete asks nothing and removes nothing.
    grid().select(2, 1);
    control.mnuHistDel_Click();
    EXPECT_TRUE(dialogs.prompts.isEmpty());
    EXPECT_EQ(grid().rows(), int(expected.size()));
}

TEST_F(LastCalibrationGasSetsTest, TheDueListTakesItsHeadFromTheFirstRowListed) {
    showView(0);
    ASSERT_EQ(grid().rows(), 4);
    EXPECT_EQ(row(0), head(kOxygenOnly));
    EXPECT_EQ(row(1).mid(0, 5), (QStringList{"2", "SN-B", "ANN", "ST-1", date(40)}));
    EXPECT_EQ(row(2), head(kFourGases));
    EXPECT_EQ(row(3).mid(0, 2), (QStringList{"3", "SN-C"}));
}

TEST_F(LastCalibrationGasSetsTest, TheRecordViewShowsEveryGasUnderItsName) {
    showView(2);
    ASSERT_EQ(grid().rows(), 5 * 3 + 1);
    EXPECT_EQ(row(1),
              (QStringList{"1", "SN-A", "ANN", "ST-1", "CH4", "10.5", "50.0", "50.0", "Remaining 20 Day"}));
    EXPECT_EQ(row(4), (QStringList{"", "", "", "", "CO", "13.5", "50.0", "50.0", "Remaining 20 Day"}));
    EXPECT_EQ(row(6), (QStringList{"2", "SN-B", "ANN", "ST-1", "O2", "10.5", "50.0", "50.0", "Now"}));
    EXPECT_EQ(row(13), (QStringList{"", "", "", "", "H2S", "12.5", "50.0", "50.0", "Now"}));
    EXPECT_EQ(grid().cellBackColor(13, 8), kRed);
}

TEST_F(LastCalibrationGasSetsTest, ThePrintedListNamesEachGasSetAboveItsRows) {
    Printers::SetInstalledForTesting(QStringList{});
    Printers::ResetCurrentForTesting();
    showView(1);
    const QString file = dir.filePath("last-calibration.pdf");
    dialogs.fileAnswers.push_back(file);
    printtest::answerChooser([](frmSetPrinter& c) { c.cmdOk->click(); });
    page.cmdLastCal->click();
    Printers::SetInstalledForTesting(std::nullopt);
    Printers::ResetCurrentForTesting();
    ASSERT_TRUE(QFile::exists(file));
    const QString text = pdfText(file);
    const QString heads = "No. SerialNo UserID StationID ";
    for (const QString& line :
         {heads + "CH4 O2 H2S CO Last Download 1 SN-A ANN ST-1 " + date(10) + " " + date(10) + " " +
              date(10) + " " + date(10) + " ----- " + date(1),
          heads + "O2 Last Download 2 SN-B ANN ST-1 " + date(40) + " ----- ----- ----- ----- " + date(2),
          heads + "CH4 O2 H2S CO Last Download 3 SN-C ANN ST-1 " + date(10) + " " + date(10) + " " +
              date(40) + " " + date(10) + " ----- " + date(3)})
        EXPECT_TRUE(text.contains(line)) << line.toStdString() << "\n" << text.toStdString();
}

// Many instruments in runs of the two gas sets, the runs one to seven rows long, so that page ends
// fall on every place in a run: read back page by page, no page ends with a head row, no head row
// stands over another, and every instrument is printed once, in the list's order.
TEST_F(LastCalibrationGasSetsTest, AHeadRowNeverEndsAPrintedPage) {
    Printers::SetInstalledForTesting(QStringList{});
    Printers::ResetCurrentForTesting();
    static const QRegularExpression rowLine(R"(^\d+ (\S+) ANN )");
    for (const int instruments : {300, 1000}) {
        SCOPED_TRACE(instruments);
        // Each instrument's gas set (true for oxygen only), in the list's order: the many, then the
        // three of SetUp.
        std::vector<std::pair<QString, bool>> listed;
        const std::vector<bool> oxygenOnly = storeMany(instruments);
        for (int k = 0; k < instruments; ++k)
            listed.emplace_back(QStringLiteral("M%1").arg(k, 4, 10, QLatin1Char('0')), oxygenOnly[size_t(k)]);
        listed.insert(listed.end(), {{"SN-A", false}, {"SN-B", true}, {"SN-C", false}});
        QHash<QString, bool> setOf;
        for (const auto& [serial, oxygen] : listed) setOf.insert(serial, oxygen);

        showView(1);
        const QString file = dir.filePath(QStringLiteral("many-%1.pdf").arg(instruments));
        dialogs.fileAnswers.push_back(file);
        printtest::answerChooser([](frmSetPrinter& c) { c.cmdOk->click(); });
        page.cmdLastCal->click();
        ASSERT_TRUE(QFile::exists(file));
        const QStringList pages =
            QString::fromUtf8(testsupport::runTied("pdftotext", {"-layout", file, "-"}).out).split('\f');
        ASSERT_GT(pages.size(), 3);

        QStringList serials;
        int breaksAtAnotherSet = 0;
        std::optional<bool> setBefore;  // the gas set of the row that ended the page before
        for (int p = 0; p < pages.size(); ++p) {
            SCOPED_TRACE(testing::Message() << "page " << p + 1 << ":\n" << pages[p].toStdString());
            QStringList kinds;  // "head" or "row", in the page's order
            bool headOxygenOnly = false;
            for (const QString& line : pages[p].split('\n')) {
                const QString text = line.simplified();
                if (text.startsWith(QStringLiteral("No. SerialNo"))) {
                    EXPECT_TRUE(kinds.isEmpty() || kinds.last() != "head") << "a head over a head";
                    kinds << "head";
                    headOxygenOnly = !text.contains(QStringLiteral(" CH4 "));
                } else if (const auto m = rowLine.match(text); m.hasMatch()) {
                    const QString serial = m.captured(1);
                    ASSERT_TRUE(setOf.contains(serial)) << serial.toStdString();
                    EXPECT_EQ(headOxygenOnly, setOf[serial])
                        << serial.toStdString() << " under another set's heads";
                    if (!kinds.contains("row") && setBefore && *setBefore != setOf[serial])
                        ++breaksAtAnotherSet;
                    serials << serial;
                    kinds << "row";
                    setBefore = setOf[serial];
                }
            }
            if (kinds.isEmpty()) continue;  // the empty text after the last page
            EXPECT_EQ(kinds.first(), "head") << "every page begins with the heads of its first row";
            EXPECT_EQ(kinds.last(), "row") << "a page ends with a head row";
        }
        QStringList expected;
        for (const auto& [serial, oxygen] : listed) expected << serial;
        EXPECT_EQ(serials, expected);
        // No line begins below the height at which a page goes on on the next, a head's first row
        // included: the page ends before a head that would leave it no room, not a row past it.
        const std::vector<PageDepth> depths = pageDepths(file);
        ASSERT_EQ(depths.size(), size_t(pages.size() - 1));
        for (size_t p = 0; p < depths.size(); ++p)
            EXPECT_LE(depths[p].lowestTop, depths[p].breakLine + 3) << "page " << p + 1;
        // Page ends meet the ends of runs too, where a head row would end a page.
        EXPECT_GT(breaksAtAnotherSet, 0);
    }
    Printers::SetInstalledForTesting(std::nullopt);
    Printers::ResetCurrentForTesting();
}

// Pictures of the three views in English and Japanese, for a look by eye (/tmp/gases/*.png; run
// with --gtest_also_run_disabled_tests).
TEST_F(LastCalibrationGasSetsTest, DISABLED_ViewsForTheEye) {
    QDir().mkpath("/tmp/gases");
    page.resize(1100, 420);
    page.show();
    for (const auto language : {platform::UiLanguage::English, platform::UiLanguage::Japanese}) {
        platform::setUiLanguage(language);
        const QString tag = language == platform::UiLanguage::English ? "en" : "ja";
        for (int view : {0, 1, 2}) {
            showView(view);
            for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
            page.grab().save(QStringLiteral("/tmp/gases/lastcal_%1_%2.png").arg(tag).arg(view));
        }
    }
    platform::setUiLanguage(platform::UiLanguage::English);
}

// The printed list of 300 instruments in runs of the two gas sets, in English and Japanese, for a look
// by eye at its page ends (/tmp/gases/lastcal_<language>.pdf; run with
// --gtest_also_run_disabled_tests).
TEST_F(LastCalibrationGasSetsTest, DISABLED_PrintedPagesForTheEye) {
    QDir().mkpath("/tmp/gases");
    Printers::SetInstalledForTesting(QStringList{});
    Printers::ResetCurrentForTesting();
    storeMany(300);
    for (const auto language : {platform::UiLanguage::English, platform::UiLanguage::Japanese}) {
        platform::setUiLanguage(language);
        showView(1);
        const QString tag = language == platform::UiLanguage::English ? "en" : "ja";
        QFile::remove(QStringLiteral("/tmp/gases/lastcal_%1.pdf").arg(tag));
        dialogs.fileAnswers.push_back(QStringLiteral("/tmp/gases/lastcal_%1.pdf").arg(tag));
        printtest::answerChooser([](frmSetPrinter& c) { c.cmdOk->click(); });
        page.cmdLastCal->click();
    }
    platform::setUiLanguage(platform::UiLanguage::English);
    Printers::SetInstalledForTesting(std::nullopt);
    Printers::ResetCurrentForTesting();
}

}  // namespace
