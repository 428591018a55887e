// Storing a whole import in one transaction must leave exactly the rows that storing every log in a
// transaction of its own leaves: interval trends, snapshots, alarm trends and calibration histories of
// a busy image, first as they are, then with the database refusing one log half-way through.

#include <QFile>
#include <QRegularExpression>

#include <functional>

#include "records/LogBatch.h"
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
