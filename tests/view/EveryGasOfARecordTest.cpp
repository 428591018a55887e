// Calibrations and bump tests of a four-gas instrument (CH4, O2, H2S, CO): every gas the record holds
// under its own name on the screen, in the export file and on the printed page (a real PDF read back
// with pdftotext); and a full scale stored as Null, shown as damaged with the word that says so,
// never as a value and never hiding the gas's readings.
#include <QDir>
#include <QPushButton>

#include "core/modMain.h"
#include "platform/Database.h"
#include "platform/UiLanguage.h"
#include "records/LogType.h"
#include "tests/view/SeenEverywhereFixture.h"

namespace {

using namespace testimage;

HistoryLog fourGasLog(bool bumps, int page) {
    HistoryLog log = viewimage::history(bumps, page);
    if (bumps)
        // H2S failed its bump test, CO passed.
        log.entries = {HistoryEntry{true, 0, 48, 50, 1, false}, HistoryEntry{true, 1, 209, 180, 1, false},
                       HistoryEntry{true, 2, 125, 250, 0, false}, HistoryEntry{true, 3, 240, 250, 1, false}};
    else
        log.entries = {HistoryEntry{false, 0, 0, 50, 0, false}, HistoryEntry{false, 1, 200, 209, 0, false},
                       HistoryEntry{false, 2, 0, 250, 0, false}, HistoryEntry{false, 3, 0, 250, 0, false}};
    return log;
}

class EveryGasOfARecordTest : public SeenEverywhereFixture {
protected:
    QByteArray testImage() const override {
        MemoryImageBuilder b;
        b.placeIntervalLogs({viewimage::intervalTrend()});
        b.placeHistoryPage(0, fourGasLog(false, 0));
        b.placeHistoryPage(1, fourGasLog(true, 1));
        return b.image();
    }
    QStringList tableRow(int r) const {
        QStringList cells;
        for (int c = 0; c < browse().cols(); ++c) cells << browse().textMatrix(r, c);
        return cells;
    }
    void expectSeenEverywhere(const Seen& seen, const std::vector<QStringList>& rows, const QString& date) {
        ASSERT_EQ(browse().rows(), int(rows.size()));
        for (int r = 0; r < browse().rows(); ++r) {
            EXPECT_EQ(tableRow(r), rows[size_t(r)]) << r;
            for (int c = 0; c < browse().cols(); ++c) EXPECT_FALSE(browse().colHidden(c)) << c;
            // The file writes the row's cells, its date in the export's form.
            QStringList cells = rows[size_t(r)];
            if (!cells[1].isEmpty() && r > 0) cells[1] = date;
            EXPECT_TRUE(seen.exported.contains(cells.join(',') + "\r\n"))
                << cells.join(',').toStdString() << "\n"
                << seen.exported.toStdString();
            // The page prints them in one line, empty cells left out.
            cells = rows[size_t(r)];
            cells.removeAll(QString());
            EXPECT_TRUE(seen.printed.contains(cells.join(' '))) << cells.join(' ').toStdString() << "\n"
                                                                << seen.printed.toStdString();
        }
    }
};

const QStringList kHeads{"No",           "Date/Time",    "",           "CH4(100%LEL)",
                         "O2(25.0vol%)", "H2S(30.0ppm)", "CO(500ppm)", "----(---)"};

TEST_F(EveryGasOfARecordTest, CalibrationsOfEveryGasOnScreenInTheFileAndOnPaper) {
    const Seen seen = view(records::kTypeHistory, 0, "calibrations");
    expectSeenEverywhere(
        seen,
        {kHeads,
         {"1", "2024/04/01 9:00:00", "Before", "0 %LEL", "20.0 vol%", "0.0 ppm", "0 ppm", "-----"},
         {"", "", "After", "50 %LEL", "20.9 vol%", "25.0 ppm", "250 ppm", "-----"}},
        "2024/04/01 09:00:00");
}

TEST_F(EveryGasOfARecordTest, AFailedH2SBumpTestOnScreenInTheFileAndOnPaper) {
    const Seen seen = view(records::kTypeBump, 0, "bumps");
    expectSeenEverywhere(
        seen,
        {kHeads,
         {"1", "2024/04/02 9:00:00", "Test Result", "48 %LEL", "20.9 vol%", "12.5 ppm", "240 ppm", "-----"},
         {"", "", "Concentration", "50 %LEL", "18.0 vol%", "25.0 ppm", "250 ppm", "-----"},
         {"", "", "Judge", "PASS", "PASS", "FAIL", "PASS", "-----"}},
        "2024/04/02 09:00:00");
}

// An entry stored while slot 3 held another sensor (SO2, whole ppm): under its own name, with its own
// decimals, on every desk; never as a reading of the H2S the head names now.
TEST_F(EveryGasOfARecordTest, AnEntryOfAnotherSensorKeepsItsOwnGasName) {
    {
        platform::Database db = platform::Database::open(modMain::DatabasePath);
        db.execute("UPDATE cHistory SET Gas3Name = 'SO2', Gas3Point = 0");
    }
    const Seen seen = view(records::kTypeHistory, 0, "sensor");
    EXPECT_EQ(browse().textMatrix(0, 5), "H2S(30.0ppm)");
    EXPECT_EQ(browse().textMatrix(1, 5), "SO2 0 ppm");
    EXPECT_EQ(browse().textMatrix(2, 5), "SO2 25 ppm");
    EXPECT_TRUE(seen.exported.contains(",20.9 vol%,SO2 25 ppm,250 ppm,")) << seen.exported.toStdString();
    EXPECT_TRUE(seen.printed.contains("20.9 vol% SO2 25 ppm 250 ppm")) << seen.printed.toStdString();
}

// Entries of sensors other than the head names, each under its own name with its own decimals on
// every desk: a one-decimal SO2 in the place of the whole-ppm CO, and an older HCN in slot 5, which
// the head no longer lists.
TEST_F(EveryGasOfARecordTest, EntriesOfOtherSensorsKeepTheirOwnNamesAndDecimals) {
    {
        platform::Database db = platform::Database::open(modMain::DatabasePath);
        db.execute("UPDATE Bump SET Gas4Name = 'SO2', Gas4Point = 1, Gas4Before = 12.5");
        db.execute(
            "UPDATE Bump SET Gas5Name = 'HCN', Gas5Point = 1, Gas5Unit = 'ppm', Gas5Before = 0.5, "
            "Gas5After = 9.7, Gas5Judge = 2");
    }
    const Seen seen = view(records::kTypeBump, 0, "other-sensors");
    expectSeenEverywhere(
        seen,
        {kHeads,
         {"1", "2024/04/02 9:00:00", "Test Result", "48 %LEL", "20.9 vol%", "12.5 ppm", "SO2 12.5 ppm",
          "HCN 0.5 ppm"},
         {"", "", "Concentration", "50 %LEL", "18.0 vol%", "25.0 ppm", "SO2 250.0 ppm", "HCN 9.7 ppm"},
         {"", "", "Judge", "PASS", "PASS", "FAIL", "PASS", "PASS"}},
        "2024/04/02 09:00:00");
}

// Gas heads too wide for a fifth of the page: each row goes on over a second line, gases 4 and 5
// under gases 1 and 2, and no gas is left out.
TEST_F(EveryGasOfARecordTest, WideGasHeadsGoOnOverASecondLineOfPaper) {
    {
        platform::Database db = platform::Database::open(modMain::DatabasePath);
        db.execute("UPDATE Log_Head SET Gas1Name = 'WWWWWWWWWWW', Gas4Name = 'MMMMMMMMMMM' WHERE Types = ?",
                   {records::kTypeHistory});
        db.execute("UPDATE cHistory SET Gas1Name = 'WWWWWWWWWWW', Gas4Name = 'MMMMMMMMMMM'");
    }
    const Seen seen = view(records::kTypeHistory, 0, "wide");
    for (const char* text :
         {"No Date/Time WWWWWWWWWWW(100%LEL) O2(25.0vol%) H2S(30.0ppm) MMMMMMMMMMM(500ppm) ----(---)",
          "1 2024/04/01 9:00:00 Before 0 %LEL 20.0 vol% 0.0 ppm 0 ppm -----",
          "After 50 %LEL 20.9 vol% 25.0 ppm 250 ppm -----"})
        EXPECT_TRUE(seen.printed.contains(text)) << text << "\n" << seen.printed.toStdString();
    const QStringList lines =
        QString::fromUtf8(testsupport::runTied("pdftotext", {"-layout", root + "/wide.pdf", "-"}).out)
            .split('\n');
    const auto lineWith = [&lines](const QString& text) {
        for (const QString& line : lines)
            if (line.contains(text)) return line.simplified();
        return QString();
    };
    EXPECT_EQ(lineWith("MMMMMMMMMMM"), "MMMMMMMMMMM(500ppm) ----(---)");
    EXPECT_EQ(lineWith("250 ppm"), "250 ppm -----");
}

// A named gas whose full scale is stored as Null: "*****" in its head on every desk, the page says
// some values are damaged, and its readings are shown as read.
TEST_F(EveryGasOfARecordTest, AFullScaleStoredAsNullIsDamagedAndHidesNoReading) {
    const QString damaged = modMain::LoadResText(5795);
    {
        platform::Database db = platform::Database::open(modMain::DatabasePath);
        db.execute("UPDATE Log_Head SET Gas3Full = NULL WHERE Types = ?", {records::kTypeHistory});
        db.execute("UPDATE Log_Head SET Gas2Full = NULL WHERE Types = ?", {records::kTypeInterval});
    }
    const Seen history = view(records::kTypeHistory, 0, "null-history");
    EXPECT_TRUE(history.prompts.contains(damaged)) << history.prompts.join('\n').toStdString();
    EXPECT_EQ(browse().textMatrix(0, 5), "H2S(*****ppm)");
    EXPECT_EQ(browse().textMatrix(2, 5), "25.0 ppm");
    EXPECT_TRUE(history.exported.contains(",H2S(*****ppm),")) << history.exported.toStdString();
    EXPECT_TRUE(history.exported.contains(",25.0 ppm,")) << history.exported.toStdString();
    EXPECT_TRUE(history.printed.contains("O2(25.0vol%) H2S(*****ppm) CO(500ppm)"))
        << history.printed.toStdString();

    const Seen trend = view(records::kTypeInterval, 0, "null-trend");
    EXPECT_TRUE(trend.prompts.contains(damaged)) << trend.prompts.join('\n').toStdString();
    EXPECT_EQ(browse().textMatrix(0, 3), "O2(*****vol%)");
    EXPECT_EQ(browse().textMatrix(1, 3), "20.9 vol%");  // once "-----": no full scale hid it
    EXPECT_TRUE(trend.exported.contains("O2(*****vol%)")) << trend.exported.toStdString();
    EXPECT_TRUE(trend.exported.contains(",20.9 vol%")) << trend.exported.toStdString();
    EXPECT_TRUE(trend.printed.contains("O2(*****vol%)")) << trend.printed.toStdString();
    EXPECT_TRUE(trend.printed.contains("20.9 vol%")) << trend.printed.toStdString();
}

// Pictures of the calibration and bump-test tables in English and Japanese, for a look by eye
// (/tmp/gases/*.png; run with --gtest_also_run_disabled_tests).
TEST_F(EveryGasOfARecordTest, DISABLED_TablesForTheEye) {
    QDir().mkpath("/tmp/gases");
    page->resize(1000, 500);
    for (const auto language : {platform::UiLanguage::English, platform::UiLanguage::Japanese}) {
        platform::setUiLanguage(language);
        const QString tag = language == platform::UiLanguage::English ? "en" : "ja";
        for (const int kind : {records::kTypeHistory, records::kTypeBump}) {
            const QString name = QStringLiteral("dataview_%1_%2").arg(tag).arg(kind);
            view(kind, 0, name);
            for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
            page->grab().save("/tmp/gases/" + name + ".png");
            QFile::remove("/tmp/gases/" + name + ".pdf");
            QFile::copy(root + "/" + name + ".pdf", "/tmp/gases/" + name + ".pdf");
        }
    }
    platform::setUiLanguage(platform::UiLanguage::English);
}

}  // namespace
