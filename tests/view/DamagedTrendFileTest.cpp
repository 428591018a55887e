// Trend files with a record dated where no calendar reaches (not a number, infinite, far past 9999 or
// before 0100, as a file written over by something else holds): the Data View shows the records before
// that record, as for a short file, and says that the file is damaged. A trend file that gives no
// record at all (gone, emptied, a folder in its place) is told too, not shown as a log without samples.
#include <QDir>
#include <QFileInfo>
#include <QtEndian>

#include <cmath>
#include <functional>
#include <limits>

#include "platform/Database.h"
#include "platform/OleDate.h"
#include "records/LogType.h"
#include "records/clsAlarm.h"
#include "records/clsInterval.h"
#include "tests/view/ShownViewFixture.h"

namespace {

class DamagedTrendFileTest : public ShownViewFixture {
protected:
    // Dates record n (1-based) of the file so.
    static void dateRecord(const QString& path, int n, double date) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_GE(f.size(), qint64(n) * 28);
        uchar bytes[8];
        qToLittleEndian(date, bytes);
        ASSERT_TRUE(f.seek(qint64(n - 1) * 28));
        ASSERT_EQ(f.write(reinterpret_cast<const char*>(bytes), 8), 8);
    }
    QStringList damagedPrompt() const { return {modMain::LoadResText(5165)}; }
};

constexpr double kInf = std::numeric_limits<double>::infinity();

// Dates no calendar the program stores holds; the days of 0100-01-01 and 9999-12-31 are the bounds.
const double kDamagedDates[] = {std::numeric_limits<double>::quiet_NaN(),
                                kInf,
                                -kInf,
                                1e300,
                                -1e300,
                                -700000,
                                -657435,            // 0099-12-31
                                2958466,            // 10000-01-01
                                2958465.99999999};  // 9999-12-31 23:59:59.999: the next year to the second

TEST_F(DamagedTrendFileTest, AnIntervalTrendShowsTheRecordsBeforeTheDamagedOneAndSaysSo) {
    const qint64 seq = seqOf(records::kTypeInterval, 3);  // five equal samples from 2024-06-27 08:00:10
    const QString path = trendFileOf<clsInterval>(seq);
    QFile original(path);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray stored = original.readAll();
    original.close();
    ASSERT_EQ(stored.size(), 5 * 28);
    for (double date : kDamagedDates) {
        SCOPED_TRACE(testing::Message() << "record 3 dated " << date);
        dialogs.prompts.clear();
        dialogs.titles.clear();
        dateRecord(path, 3, date);
        open(records::kTypeInterval, 3);
        ASSERT_EQ(browse().rows(), 3) << "the heads and the two records before the damaged one";
        EXPECT_EQ(rowTexts(browse(), 2, 0, 1), QStringList({"2", "2024/06/27 8:00:20"}));
        EXPECT_EQ(dialogs.prompts, damagedPrompt());
        EXPECT_EQ(dialogs.titles, QStringList{modMain::LoadResText(5151)});
    }
    // The first and the last second of the calendar are dates like any other: no damage. A sample
    // dated after the log's end ends the table there, as any late sample does.
    const std::pair<double, int> bounds[] = {{-657434.0, 6}, {2958465 + 86399 / 86400.0, 3}};
    for (const auto& [date, rows] : bounds) {
        SCOPED_TRACE(testing::Message() << "record 3 dated " << date);
        dialogs.prompts.clear();
        dateRecord(path, 3, date);
        open(records::kTypeInterval, 3);
        EXPECT_EQ(browse().rows(), rows);
        EXPECT_EQ(dialogs.prompts, QStringList{});
    }
}

TEST_F(DamagedTrendFileTest, AnAlarmTrendShowsTheRecordsBeforeTheDamagedOneAndSaysSo) {
    const qint64 seq = seqOf(records::kTypeAlarmTrend, 0);  // 720 samples
    const QString path = trendFileOf<clsAlarm>(seq);
    for (double date : kDamagedDates) {
        SCOPED_TRACE(testing::Message() << "record 401 dated " << date);
        dialogs.prompts.clear();
        dateRecord(path, 401, date);
        open(records::kTypeAlarmTrend, 0);
        EXPECT_EQ(browse().rows(), 401);
        EXPECT_TRUE(page->optBrowse[1]->isEnabled()) << "400 samples make a graph";
        EXPECT_EQ(dialogs.prompts, damagedPrompt());
    }
}

TEST_F(DamagedTrendFileTest, ADamagedFirstRecordLeavesNoSampleAndNoGraph) {
    dateRecord(trendFileOf<clsInterval>(seqOf(records::kTypeInterval, 0)), 1,
               std::numeric_limits<double>::quiet_NaN());
    open(records::kTypeInterval, 0);
    EXPECT_FALSE(page->optBrowse[1]->isEnabled());
    EXPECT_EQ(dialogs.prompts, damagedPrompt());
}

TEST_F(DamagedTrendFileTest, ATrendFileThatGivesNoRecordIsToldAndTheLogsHeadIsShown) {
    const struct {
        const char* what;
        std::function<void(const QString&)> damage;
    } damages[] = {
        {"gone", [](const QString& path) { ASSERT_TRUE(QFile::remove(path)); }},
        {"emptied", [](const QString& path) { ASSERT_TRUE(QFile::resize(path, 0)); }},
        {"a folder in its place",
         [](const QString& path) { ASSERT_TRUE(QFile::remove(path) && QDir().mkdir(path)); }},
    };
    const struct {
        int types;
        QString path;
    } logs[] = {{records::kTypeInterval, trendFileOf<clsInterval>(seqOf(records::kTypeInterval, 0))},
                {records::kTypeAlarmTrend, trendFileOf<clsAlarm>(seqOf(records::kTypeAlarmTrend, 0))}};
    for (const auto& log : logs) {
        QFile original(log.path);
        ASSERT_TRUE(original.open(QIODevice::ReadOnly));
        const QByteArray stored = original.readAll();
        original.close();
        for (const auto& d : damages) {
            SCOPED_TRACE(testing::Message() << "kind " << log.types << ", trend file " << d.what);
            d.damage(log.path);
            dialogs.prompts.clear();
            dialogs.titles.clear();
            open(log.types, 0);
            EXPECT_EQ(dialogs.prompts, QStringList{modMain::LoadResText(5798)});
            EXPECT_EQ(dialogs.titles, QStringList{modMain::LoadResText(5151)});
            EXPECT_FALSE(page->optBrowse[1]->isEnabled());
            // The file as it was: the log opens whole, without a word.
            QDir().rmdir(log.path);
            QFile back(log.path);
            ASSERT_TRUE(back.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(back.write(stored), stored.size());
            back.close();
            dialogs.prompts.clear();
            open(log.types, 0);
            EXPECT_EQ(dialogs.prompts, QStringList{});
            EXPECT_GT(browse().rows(), 5);
        }
    }
}

// An event stored under a log's head with another start (its row written over since) is still one of
// the events the head counts beside its trend file's records: the view takes the row's records as the
// download counts them, so the whole file the download keeps is shown without a word, and the file
// that lost a record is told.
TEST_F(DamagedTrendFileTest, AnEventOfAnotherStartLeavesTheRecordsAsTheDownloadCountsThem) {
    const qint64 seq = seqOf(records::kTypeInterval, 0);
    const platform::RecordSet counted = query(
        "SELECT Dcount, (SELECT COUNT(*) FROM Interval_Event WHERE RelNo = Log_Head.SeqNo) AS n "
        "FROM Log_Head WHERE SeqNo = ?",
        {seq});
    ASSERT_GT(counted.toInt(0, "n"), 1) << "a log with events";
    const qint64 records = counted.toInt(0, "Dcount") - counted.toInt(0, "n");
    {
        platform::Database db = platform::Database::open(modMain::DatabasePath);
        db.execute(
            "UPDATE Interval_Event SET BaseDate = ? WHERE SeqNo = (SELECT MIN(SeqNo) FROM Interval_Event "
            "WHERE RelNo = ?)",
            {platform::SqlDate{platform::makeDate(2001, 1, 1)}, seq});
    }
    clsInterval log;
    log.setSeqNo(seq);
    log.ReLoad();
    EXPECT_EQ(log.TrendFile().stored, records);
    EXPECT_TRUE(log.TrendFile().whole);
    dialogs.prompts.clear();
    open(records::kTypeInterval, 0);
    EXPECT_EQ(dialogs.prompts, QStringList{});

    // One record short of the row's count: told, as the download would write the file again.
    const QString path = log.TrendFilePath();
    ASSERT_TRUE(QFile::resize(path, QFileInfo(path).size() - 28));
    open(records::kTypeInterval, 0);
    EXPECT_EQ(dialogs.prompts.size(), 1);
}

}  // namespace
