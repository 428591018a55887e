// Storing a whole import in one transaction must leave exactly the rows that storing every log in a
// transaction of its own leaves: interval trends, snapshots, alarm trends and calibration histories of
// a busy image, first as they are, then with the database refusing one log half-way through.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <functional>
#include <limits>

#include "core/modTrendFile.h"
#include "records/LogBatch.h"
#include "records/clsAlarmEvents.h"
#include "records/clsAlarms.h"
#include "records/clsHistorys.h"
#include "records/clsIntervals.h"
#include "records/clsSnapShots.h"
#include "tests/download/EveryKindImage.h"
#include "tests/records/RecordsTestBase.h"

namespace {

const char* const kTables[] = {"Log_Head", "Interval_Event", "SnapShot", "cHistory", "Bump"};

// Every row of every table the imports write, as text, in key order.
QStringList dump(const QString& path) {
    platform::Database db = platform::Database::open(path);
    QStringList out;
    for (const char* table : kTables) {
        const platform::RecordSet rs = db.query(QStringLiteral("SELECT * FROM %1 ORDER BY SeqNo").arg(table));
        for (int r = 0; r < rs.rowCount(); ++r) {
            QStringList cells{QLatin1String(table)};
            for (int c = 0; c < rs.columnCount(); ++c) cells << rs.value(r, c).toString();
            out << cells.join(QLatin1Char('|'));
        }
    }
    return out;
}

}  // namespace

class LogBatchTest : public RecordsDbTest {
protected:
    LogBatchTest() : RecordsDbTest(platform::makeDate(2025, 2, 3, 4, 5, 6)) {}

    // Parses every trend, snapshot and history log of the image into the database at path and stores
    // them, one transaction per log or one per import. False when any log failed to store.
    bool importInto(const QString& path, bool oneTransaction) {
        modMain::DatabasePath = path;
        bool ok = true;
        ok = importKind<clsIntervals>(
                 oneTransaction, [](clsInterval& l) { l.Update(); },
                 [](clsInterval& l, platform::Database& db) { l.StoreInto(db); }) &&
             ok;
        ok = importKind<clsSnapShots>(
                 oneTransaction, [](clsSnapShot& l) { l.Update(); },
                 [](clsSnapShot& l, platform::Database& db) { l.StoreInto(db); }) &&
             ok;
        ok = importKind<clsAlarms>(
                 oneTransaction, [](clsAlarm& l) { l.Update(); },
                 [](clsAlarm& l, platform::Database& db) { l.StoreInto(db); }) &&
             ok;
        ok = importKind<clsHistorys>(
                 oneTransaction, [](clsHistory& l) { l.HistoryUpdate(); },
                 [](clsHistory& l, platform::Database& db) { l.HistoryStoreInto(db); }) &&
             ok;
        return ok;
    }

    template <class Collection, class Update, class StoreInto>
    bool importKind(bool oneTransaction, Update update, StoreInto storeInto) {
        Collection logs;
        EXPECT_TRUE(logs.ReadBinaryLog(imagePath));
        EXPECT_GT(logs.Count(), 0);
        if (oneTransaction) return records::StoreEachLog(logs, instrument, storeInto);
        bool ok = true;
        for (int i = 1; i <= logs.Count(); ++i) {
            try {
                logs.Item(i)->setInstrument(instrument);
                update(*logs.Item(i));
            } catch (const std::exception&) {
                ok = false;
            }
        }
        return ok;
    }

    QString freshDatabase(const QString& name) {
        const QString path = root + "/" + name;
        modMain::CreateLogDatabase(path);
        return path;
    }
};

TEST_F(LogBatchTest, OneTransactionPerImportStoresTheRowsOfOneTransactionPerLog) {
    {
        QFile f(imagePath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(everykind::image(5));
    }
    const QString perLog = freshDatabase("perLog.db");
    const QString perImport = freshDatabase("perImport.db");
    ASSERT_TRUE(importInto(perLog, false));
    ASSERT_TRUE(importInto(perImport, true));
    const QStringList rows = dump(perLog);
    EXPECT_EQ(rows.filter(QRegularExpression("^Log_Head")).size(), 15 + 10 + 10 + 2);
    EXPECT_EQ(dump(perImport), rows);

    // A second import of the same image finds every log stored: nothing changes either way.
    ASSERT_TRUE(importInto(perLog, false));
    ASSERT_TRUE(importInto(perImport, true));
    EXPECT_EQ(dump(perImport), dump(perLog));
    EXPECT_EQ(dump(perImport), rows);
}

TEST_F(LogBatchTest, ALogTheDatabaseRefusesHalfWayIsUndoneAndTheNextOnesAreStored) {
    {
        QFile f(imagePath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(everykind::image(5));
    }
    // The second interval trend's head row goes in, then its first event row is refused.
    auto refusing = [this](const QString& name) {
        const QString path = freshDatabase(name);
        platform::Database db = platform::Database::open(path);
        db.execute(
            QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Interval_Event "
                           "WHEN (SELECT Names FROM Log_Head WHERE SeqNo = NEW.RelNo) = 'iv02010000_SN-E2E' "
                           "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        return path;
    };
    const QString perLog = refusing("perLog.db");
    const QString perImport = refusing("perImport.db");
    EXPECT_FALSE(importInto(perLog, false));
    EXPECT_FALSE(importInto(perImport, true));
    const QStringList rows = dump(perImport);
    EXPECT_EQ(rows, dump(perLog));

    const platform::RecordSet heads = platform::Database::open(perImport).query(
        QStringLiteral("SELECT COUNT(*) AS n FROM Log_Head WHERE Types=1"));
    EXPECT_EQ(heads.toInt(0, "n"), 14);  // all but the refused one
    EXPECT_EQ(rows.filter(QStringLiteral("iv02010000_SN-E2E")).size(), 0);
}

// A table whose largest SeqNo is the largest 64-bit number numbers no row after it: a log that needs
// such a number is refused whole (its head row, its detail rows and the trend file its walk made),
// the import says so, and no number wraps round to a negative one.
TEST_F(LogBatchTest, ALogThatFindsNoNumberLeftIsRefusedWholeAndLeavesNoTrendFile) {
    {
        QFile f(imagePath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(everykind::image(5));
    }
    constexpr qint64 kLast = std::numeric_limits<qint64>::max();
    auto trendFiles = [this] {
        QStringList out;
        QDirIterator it(modMain::DataFolder, {"*.Dat"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) out << it.next();
        out.sort();
        return out;
    };
    auto storeIntervals = [this] {
        clsIntervals intervals;
        EXPECT_TRUE(intervals.ReadBinaryLog(imagePath));
        EXPECT_THROW(records::StoreEachLog(intervals, instrument,
                                           [](clsInterval& l, platform::Database& db) { l.StoreInto(db); }),
                     platform::DatabaseError);
    };

    {
        SCOPED_TRACE("Log_Head");
        execute("INSERT INTO Log_Head (SeqNo, Types) VALUES (?, 5)", {kLast});
        storeIntervals();
        clsAlarms alarms;
        EXPECT_TRUE(alarms.ReadBinaryLog(imagePath));
        EXPECT_THROW(records::StoreEachLog(alarms, instrument,
                                           [](clsAlarm& l, platform::Database& db) { l.StoreInto(db); }),
                     platform::DatabaseError);
        EXPECT_EQ(rowCount("Log_Head"), 1);
        EXPECT_EQ(rowCount("Interval_Event"), 0);
        EXPECT_EQ(trendFiles().join('\n').toStdString(), "");
        execute("DELETE FROM Log_Head");
    }
    {
        SCOPED_TRACE("Interval_Event");  // every interval trend of the image has events
        execute("INSERT INTO Interval_Event (SeqNo, RelNo) VALUES (?, 0)", {kLast});
        storeIntervals();
        EXPECT_EQ(rowCount("Interval_Event"), 1);
        EXPECT_EQ(rowCount("Log_Head"), 0) << "no head row without its events";
        EXPECT_EQ(trendFiles().join('\n').toStdString(), "");
    }
    {
        SCOPED_TRACE("Alarm_Event");
        execute("INSERT INTO Alarm_Event (SeqNo, RelNo) VALUES (?, 0)", {kLast - 1});
        clsAlarmEvents events;
        ASSERT_TRUE(events.ReadBinaryLog(imagePath));
        EXPECT_THROW(events.UpdateAll(instrument), platform::DatabaseError);
        const platform::RecordSet rs = query("SELECT MIN(SeqNo) AS low, COUNT(*) AS n FROM Alarm_Event");
        EXPECT_EQ(rs.toInt(0, "low"), kLast - 1);
        EXPECT_LE(rs.toInt(0, "n"), 2);
    }
}
