// Selecting a key on the Data page: which sheet it gets, the current log, "View Data", and what
// the grid keeps when a key names nothing or the database fails.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScrollBar>

#include "navigator/LogKinds.h"
#include "platform/widgets/Twips.h"
#include "records/LogType.h"
#include "tests/navigator/PropertySheetFixture.h"

namespace {

using namespace testimage;

class LogPropertySheetTest : public PropertySheetFixture {
protected:
    void SetUp() override {
        PropertySheetFixture::SetUp();
        MemoryImageBuilder b;
        IntervalLog barHole = everykind::intervalLog(7, 40);
        barHole.header = LogHeader::withFourGases(0x42);
        barHole.header.logNo = 1;
        barHole.header.date = RawDate::of(2024, 2, 2, 2, 0, 0);
        b.placeIntervalLogs({everykind::intervalLog(0, 60), barHole});
        b.placeAlarmTrend(0, everykind::alarmLog(0));
        b.placeAlarmEventPage(0, everykind::eventPage(0));
        b.placeTroubleEventPage(0, everykind::eventPage(100));
        b.placeSnapshotPage(0, everykind::snapshotPage(0));
        b.placePowerEvent(0, {1, RawDate::of(2024, 2, 1, 1, 0, 0), 1});
        b.placeHistoryPage(0, everykind::historyPage(0, false));
        b.placeHistoryPage(1, everykind::historyPage(1, true));
        import(b);
    }
    void expectPlainHeading() const {
        EXPECT_EQ(rows(), (std::vector<QStringList>{{"Property", "Value"}, {"", ""}}));
    }
};

TEST_F(LogPropertySheetTest, EveryLogLetterGetsItsKindsSheetAndBecomesTheCurrentLog) {
    struct Case {
        const char* letter;
        int kind;
        int cols;
        std::vector<int> hidden;
        QString firstHead;
    };
    const Case cases[] = {
        {"G", records::kTypeInterval, 5, {3, 4}, "Property"},
        {"a", records::kTypeBarHole, 5, {3, 4}, "Property"},
        {"b", records::kTypeBump, 5, {}, "DateTime"},
        {"c", records::kTypeSnapShot, 5, {3, 4}, "Property"},
        {"K", records::kTypeAlarmTrend, 5, {3, 4}, "Property"},
        {"H", records::kTypeHistory, 4, {}, "DateTime"},
        {"V", records::kTypeAlarmEvents, 3, {}, "DateTime"},
        {"W", records::kTypeTroubleEvents, 3, {}, "DateTime"},
        {"P", records::kTypePowerEvents, 2, {}, "DateTime"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.letter);
        const qint64 seqNo = seqNoOf(c.kind);
        cmdDetail.setEnabled(false);
        const int layoutsBefore = layouts;
        show(seqNo, c.letter);
        EXPECT_EQ(selectedDataType, c.kind);
        EXPECT_EQ(selectedSeqNo, seqNo);
        EXPECT_TRUE(cmdDetail.isEnabled());
        EXPECT_TRUE(cmdLogInst.isEnabled());
        EXPECT_EQ(grid.cols(), c.cols);
        EXPECT_EQ(hiddenCols(), c.hidden);
        EXPECT_EQ(grid.textMatrix(0, 0), c.firstHead);
        EXPECT_FALSE(row(1).join("").isEmpty());  // every stored log shows rows of its own
        EXPECT_EQ(layouts, layoutsBefore + 1);
    }
}

TEST_F(LogPropertySheetTest, RootGroupingAndCategoryKeysGetTheNodeSheetAndLeaveTheCurrentLog) {
    const qint64 log = seqNoOf(records::kTypeInterval);
    for (const char* key : {"0 #", "SN-E2E S", "STATION T", "USER U", "02/24 M", "1 I", "1 J", "1 N", "1 O",
                            "1 A", "1 D", "1 E", "1 B", "1 R", "1 X", "SN E2E 7 S"}) {
        SCOPED_TRACE(key);
        show(log, "G");
        ASSERT_EQ(selectedDataType, records::kTypeInterval);
        show(QString::fromLatin1(key));
        EXPECT_EQ(rows(), (std::vector<QStringList>{{"Property", "Value"}, {"Type", "Folder"}}));
        EXPECT_FALSE(cmdDetail.isEnabled());
        EXPECT_FALSE(cmdLogInst.isEnabled());
        EXPECT_EQ(selectedDataType, records::kTypeInterval);
        EXPECT_EQ(selectedSeqNo, log);
        EXPECT_TRUE(centred(0, 0) && centred(0, 1));
        EXPECT_TRUE(left(1, 0) && left(1, 1));
        EXPECT_EQ(hiddenCols(), std::vector<int>{});
        EXPECT_EQ(span(0, 0), 1);  // nothing of the log sheet's merged rows is left
    }
    // A log again: "View Data" comes back.
    show(seqNoOf(records::kTypeAlarmTrend), "K");
    EXPECT_TRUE(cmdDetail.isEnabled());
    EXPECT_EQ(selectedDataType, records::kTypeAlarmTrend);
}

TEST_F(LogPropertySheetTest, AKeyThatNamesNothingLeavesTheHeadingOverOneEmptyRow) {
    const qint64 log = seqNoOf(records::kTypeBump);
    // Unknown letters (case counts: "g" is not "G"), keys too short to hold a body, and log letters
    // whose body is no sequence number.
    for (const char* key : {"12 Z", "12 g", "12 GG", "", "G", "12", " G", "1x G", "-1 K", "1 2 H", "+5 V",
                            "99999999999999999999 b", "1.0 c"}) {
        SCOPED_TRACE(key);
        show(log, "b");
        show(QStringLiteral("0 #"));  // "View Data" disabled
        show(QString::fromLatin1(key));
        expectPlainHeading();
        EXPECT_TRUE(cmdDetail.isEnabled());
        EXPECT_TRUE(cmdLogInst.isEnabled());
        EXPECT_EQ(selectedDataType, records::kTypeBump);
        EXPECT_EQ(selectedSeqNo, log);
    }
}

TEST_F(LogPropertySheetTest, ALogKeyWithoutItsHeadRowShowsTheSheetsEmptyForm) {
    const std::vector<QStringList> eventHeads = {{"DateTime", "Gas", "Event"}, {"", "", ""}};
    const QStringList valueHead{"Property", "Value", "Value", "Value", "Value"};
    struct Case {
        const char* letter;
        int kind;
        int rows;
        std::vector<QStringList> firstRows;
    };
    const Case cases[] = {
        {"G", records::kTypeInterval, 16, {valueHead, QStringList(5)}},
        {"a", records::kTypeBarHole, 16, {valueHead, QStringList(5)}},
        {"K", records::kTypeAlarmTrend, 12, {valueHead, QStringList(5)}},
        {"c", records::kTypeSnapShot, 10, {valueHead, QStringList(5)}},
        {"b",
         records::kTypeBump,
         2,
         {{"DateTime", "Gas", "Test Result", "Concentration", "Judge"}, QStringList(5)}},
        {"H", records::kTypeHistory, 2, {{"DateTime", "Gas", "Before", "After"}, QStringList(4)}},
        {"V", records::kTypeAlarmEvents, 2, eventHeads},
        {"W", records::kTypeTroubleEvents, 2, {{"DateTime", "Gas/Body", "Event"}, {"", "", ""}}},
        {"P", records::kTypePowerEvents, 2, {{"DateTime", "Power"}, {"", ""}}},
    };
    // A sequence number beyond 32 bits is still a sequence number.
    const qint64 missing = 5'000'000'000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.letter);
        show(missing, c.letter);
        EXPECT_EQ(selectedDataType, c.kind);
        EXPECT_EQ(selectedSeqNo, missing);
        ASSERT_EQ(grid.rows(), c.rows);
        for (size_t r = 0; r < c.firstRows.size(); ++r) EXPECT_EQ(row(int(r)), c.firstRows[r]) << r;
        for (int r = int(c.firstRows.size()); r < grid.rows(); ++r) EXPECT_EQ(row(r).join(""), "") << r;
        EXPECT_TRUE(cmdDetail.isEnabled());
    }
}

TEST_F(LogPropertySheetTest, ADatabaseErrorKeepsWhatWasWrittenAndThePageGoesOn) {
    // The sensor-change table exists only in files that brought it along: here the query fails
    // after the sheet's heading is written.
    show(seqNoOf(records::kTypePowerEvents), "Q");
    EXPECT_EQ(selectedDataType, records::kTypeSensorHistory);
    EXPECT_EQ(rows(),
              (std::vector<QStringList>{{"DateTime", "SensorNO", "Gas", "FullScale"}, {"", "", "", ""}}));
    EXPECT_EQ(layouts, 1);

    // A database that cannot be opened: the frame's heading stays, the log is still the current log.
    const qint64 alarm = seqNoOf(records::kTypeAlarmTrend);
    context.databasePath = root + "/missing.db";
    show(alarm, "K");
    expectPlainHeading();
    EXPECT_EQ(selectedDataType, records::kTypeAlarmTrend);
    EXPECT_EQ(selectedSeqNo, alarm);
    EXPECT_EQ(layouts, 2);
    EXPECT_FALSE(QFileInfo::exists(context.databasePath));  // opening never creates a database

    // A file that is no database at all fails at its open (its journal mode cannot be set), as a
    // missing one does: the frame's heading stays.
    QFile garbage(root + "/garbage.db");
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write(QByteArray(4096, 'x'));
    garbage.close();
    context.databasePath = garbage.fileName();
    show(alarm, "K");
    expectPlainHeading();
    EXPECT_EQ(selectedSeqNo, alarm);
    EXPECT_EQ(layouts, 3);

    // The same key once the database is back.
    context.databasePath = modMain::DatabasePath;
    show(alarm, "K");
    EXPECT_EQ(grid.rows(), 12);
    EXPECT_EQ(grid.textMatrix(1, 0), "Name");
}

TEST_F(LogPropertySheetTest, ASequenceNumberBeyond32Bits) {
    const qint64 big = 5'000'000'001;
    cloneRow("Log_Head", seqNoOf(records::kTypeInterval), big);
    show(big, "G");
    EXPECT_EQ(selectedSeqNo, big);
    EXPECT_EQ(grid.textMatrix(3, 1), "SN-E2E");
    EXPECT_EQ(grid.textMatrix(8, 1), "CH4(100%LEL)");
}

TEST_F(LogPropertySheetTest, NothingOfThePreviousSheetSurvives) {
    show(seqNoOf(records::kTypeInterval), "G");
    ASSERT_TRUE(grid.cellBackColor(8, 1).has_value());
    ASSERT_EQ(span(1, 1), 4);
    ASSERT_EQ(hiddenCols(), (std::vector<int>{3, 4}));

    show(seqNoOf(records::kTypeBump), "b");  // five columns as well
    EXPECT_EQ(hiddenCols(), std::vector<int>{});
    for (int r = 0; r < grid.rows(); ++r)
        for (int c = 0; c < grid.cols(); ++c) {
            EXPECT_FALSE(grid.cellBackColor(r, c).has_value()) << r << "," << c;
            EXPECT_EQ(span(r, c), 1) << r << "," << c;
        }

    show(seqNoOf(records::kTypeAlarmTrend), "K");
    EXPECT_EQ(hiddenCols(), (std::vector<int>{3, 4}));
}

TEST_F(LogPropertySheetTest, TheNodeSheetOnItsOwnAfterALogSheet) {
    show(seqNoOf(records::kTypeSnapShot), "c");
    LogPropertySheet::ShowNonLogSheet(context);
    EXPECT_EQ(rows(), (std::vector<QStringList>{{"Property", "Value"}, {"Type", "Folder"}}));
    EXPECT_EQ(hiddenCols(), std::vector<int>{});
    EXPECT_FALSE(cmdDetail.isEnabled());
    EXPECT_EQ(selectedDataType, records::kTypeSnapShot);
    EXPECT_EQ(layouts, 2);
}

// The sheet in a grid a few rows high, as the smallest window shows it: a log picked after another
// log's sheet was scrolled down and across shows its own first rows (Name, Date) and first value
// column, whatever the sheet before it.
TEST_F(LogPropertySheetTest, ANewlyPickedLogsSheetStartsAtItsFirstRow) {
    grid.resize(240, 110);
    grid.show();
    auto settle = [] { QApplication::processEvents(); };
    auto inView = [&](int r, int c) {
        const QRect cell = grid.visualRect(grid.model()->index(r, c));
        return cell.top() >= 0 && cell.bottom() < grid.viewport()->height() && cell.left() >= 0;
    };
    const std::pair<const char*, const char*> picks[] = {{"G", "a"}, {"a", "G"}, {"K", "c"},
                                                         {"G", "K"}, {"K", "K"}, {"c", "b"}};
    for (const auto& [from, to] : picks) {
        SCOPED_TRACE(std::string(from) + " then " + to);
        show(seqNoOf(LogKinds::byLog(QLatin1String(from))->code), from);
        settle();
        grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum());
        grid.horizontalScrollBar()->setValue(grid.horizontalScrollBar()->maximum());
        settle();
        ASSERT_GT(grid.verticalScrollBar()->value(), 0);  // the sheet before was scrolled down
        ASSERT_FALSE(inView(1, 1));

        show(seqNoOf(LogKinds::byLog(QLatin1String(to))->code), to);
        settle();
        EXPECT_EQ(grid.verticalScrollBar()->value(), grid.verticalScrollBar()->minimum());
        EXPECT_EQ(grid.horizontalScrollBar()->value(), grid.horizontalScrollBar()->minimum());
        EXPECT_TRUE(inView(1, 1));
        EXPECT_TRUE(inView(2, 1));
    }
}

TEST_F(LogPropertySheetTest, JapaneseTextsComeFromTheJapaneseTable) {
    platform::setUiLanguage(platform::UiLanguage::Japanese);
    show(QStringLiteral("0 #"));
    const std::vector<QStringList> node = rows();
    show(seqNoOf(records::kTypeBump) + 1000, "Z");
    const QStringList heading = row(0);
    platform::setUiLanguage(platform::UiLanguage::English);
    EXPECT_EQ(node, (std::vector<QStringList>{{"項目", "値"}, {"種類", "フォルダ"}}));
    EXPECT_EQ(heading, (QStringList{"項目", "値"}));
}

// For the eye: every kind's sheet as the Data page shows it, in both languages, saved as PNG
// files to /tmp/prop (run with --gtest_also_run_disabled_tests under a display).
TEST_F(LogPropertySheetTest, DISABLED_PicturesOfEverySheet) {
    QDir().mkpath(QStringLiteral("/tmp/prop"));
    grid.resize(620, 330);
    grid.show();
    const std::pair<int, const char*> logs[] = {
        {records::kTypeInterval, "G"},    {records::kTypeBarHole, "a"},
        {records::kTypeBump, "b"},        {records::kTypeSnapShot, "c"},
        {records::kTypeAlarmTrend, "K"},  {records::kTypeHistory, "H"},
        {records::kTypeAlarmEvents, "V"}, {records::kTypeTroubleEvents, "W"},
        {records::kTypePowerEvents, "P"}};
    for (const auto language : {platform::UiLanguage::English, platform::UiLanguage::Japanese}) {
        platform::setUiLanguage(language);
        const QString tag = language == platform::UiLanguage::English ? "en" : "ja";
        auto picture = [&](const QString& name) {
            // The layout's shares of the sheet width for its column count.
            const double w = platform::pixelsToTwips(grid.width(), platform::screenDpi());
            grid.setColWidthTwips(0, (grid.cols() == 5 ? 0.25 : 0.3) * w);
            for (int c = 1; c < grid.cols(); ++c)
                grid.setColWidthTwips(c, grid.cols() == 5 ? w * 0.7 / 2 : w * 0.7 / (grid.cols() - 1));
            QApplication::processEvents();
            grid.grab().save(QStringLiteral("/tmp/prop/%1_%2.png").arg(tag, name));
        };
        for (const auto& [kind, letter] : logs) {
            show(seqNoOf(kind), letter);
            picture(QLatin1String(letter) == QLatin1String("a") ? QStringLiteral("barhole")
                                                                : QLatin1String(letter));
        }
        show(QStringLiteral("0 #"));
        picture(QStringLiteral("root"));
    }
    platform::setUiLanguage(platform::UiLanguage::English);
}

}  // namespace
