#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <limits>
#include <optional>
#include <stdexcept>
#include <utility>

#include "platform/Database.h"

using namespace platform;

class DatabaseTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path() const { return dir.filePath("t.db"); }
    Database makeTable() {
        Database db = Database::create(path());
        db.execute(
            "CREATE TABLE T (SeqNo INTEGER PRIMARY KEY, Name TEXT COLLATE NOCASE, D TEXT, F REAL, B "
            "INTEGER)");
        return db;
    }
};

TEST_F(DatabaseTest, OpeningAMissingFileNeverCreatesIt) {
    EXPECT_THROW(Database::open(path()), DatabaseError);
    EXPECT_FALSE(QFileInfo::exists(path()));
    EXPECT_THROW(Database::open(QString()), DatabaseError);
}

// A database file that is a link is refused: its journal would be written beside the link's target.
TEST_F(DatabaseTest, ADatabaseThatIsALinkIsRefused) {
    QTemporaryDir outside;
    const QString target = outside.filePath("t.db");
    Database::create(target).execute("CREATE TABLE T (X INTEGER)");
    ASSERT_TRUE(QFile::link(target, path()));
    EXPECT_THROW(Database::open(path()).execute("INSERT INTO T VALUES (1)"), DatabaseError);
    EXPECT_THROW(Database::create(path()), DatabaseError);
    EXPECT_EQ(Database::open(target).query("SELECT X FROM T").rowCount(), 0);
}

TEST_F(DatabaseTest, ValuesAreBoundVerbatim) {
    Database db = makeTable();
    const QString hostile = "O'Brien'); DROP TABLE T; --";
    db.execute("INSERT INTO T VALUES (?,?,?,?,?)",
               {1, hostile, SqlDate{makeDate(2010, 1, 2, 3, 4, 5)}, 1.5f, true});
    const RecordSet rs = Database::open(path()).query("SELECT * FROM T WHERE Name=?", {hostile.toLower()});
    ASSERT_EQ(rs.rowCount(), 1);
    EXPECT_EQ(rs.toText(0, "name"), hostile);
    EXPECT_DOUBLE_EQ(rs.toDate(0, "D"), makeDate(2010, 1, 2, 3, 4, 5));
    EXPECT_DOUBLE_EQ(rs.toDouble(0, "F"), 1.5);
    EXPECT_TRUE(rs.toBool(0, "B"));
    EXPECT_TRUE(rs.isNull(0, "Missing"));
}

// Dates are written as text that reads back: a null is no date, and anything else that reads as no
// date is damage, read as the bad-date marker.
TEST_F(DatabaseTest, AStoredDateThatReadsAsNoneIsTheBadDateMarker) {
    Database db = makeTable();
    const SqlParam stored[] = {SqlDate{makeDate(2024, 6, 23, 10, 0, 0)},
                               nullptr,
                               QStringLiteral("2024-06-23 25:00:00"),
                               QStringLiteral("2024-02-30 10:00:00"),
                               QStringLiteral("not a date"),
                               QStringLiteral("2024-06-23 10:00:00 "),
                               45466.0};
    for (int i = 0; i < int(std::size(stored)); ++i)
        db.execute("INSERT INTO T (SeqNo, D) VALUES (?,?)", {i, stored[i]});
    const RecordSet rs = db.query("SELECT D FROM T ORDER BY SeqNo");
    const double expected[] = {
        makeDate(2024, 6, 23, 10, 0, 0), 0, kBadDate, kBadDate, kBadDate, kBadDate, kBadDate};
    for (int i = 0; i < rs.rowCount(); ++i) {
        SCOPED_TRACE(rs.value(i, "D").toString().toStdString());
        EXPECT_DOUBLE_EQ(rs.toDate(i, "D"), expected[i]);
        EXPECT_EQ(rs.isUnreadableDate(i, "D"), i >= 2);
    }
}

TEST_F(DatabaseTest, TransactionWithoutCommitLeavesNothing) {
    Database db = makeTable();
    EXPECT_EQ(db.nextSeqNo("T"), 1);
    {
        Transaction tx = db.transaction();
        Statement ins = db.prepare("INSERT INTO T (SeqNo, Name) VALUES (?, ?)");
        ins.execute({1, "a"});
        ins.execute({2, "b"});
    }
    EXPECT_EQ(db.nextSeqNo("T"), 1);
    {
        Transaction tx = db.transaction();
        db.execute("INSERT INTO T (SeqNo) VALUES (?)", {41});
        tx.commit();
    }
    EXPECT_EQ(db.nextSeqNo("T"), 42);
    EXPECT_TRUE(db.tableExists("t"));
    EXPECT_FALSE(db.tableExists("SensorHistory"));
    EXPECT_THROW(db.execute("INSERT INTO T (SeqNo) VALUES (?)", {41}), DatabaseError);
}

// The next SeqNo is the largest plus one, never a number wrapped round past the 64-bit limit.
TEST_F(DatabaseTest, NoSeqNoFollowsTheLargestNumberThereIs) {
    constexpr qint64 kLast = std::numeric_limits<qint64>::max();
    Database db = makeTable();
    db.execute("INSERT INTO T (SeqNo) VALUES (?)", {kLast - 2});
    SeqNumbers numbers = db.seqNumbers("T");
    EXPECT_EQ(numbers.next(), kLast - 1);
    EXPECT_EQ(numbers.next(), kLast);
    EXPECT_THROW(numbers.next(), SeqNumbersExhausted);
    EXPECT_THROW(numbers.next(), SeqNumbersExhausted);

    db.execute("INSERT INTO T (SeqNo) VALUES (?)", {kLast});
    try {
        db.nextSeqNo("T");
        ADD_FAILURE() << "a number after the last one";
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith("T holds SeqNo 9223372036854775807")) << e.what();
    }

    // A table whose SeqNo is no integer key may hold a real: one past the 64-bit numbers ends them too.
    db.execute("CREATE TABLE R (SeqNo REAL)");
    EXPECT_EQ(db.nextSeqNo("R"), 1);
    db.execute("INSERT INTO R (SeqNo) VALUES (41.0)");
    EXPECT_EQ(db.nextSeqNo("R"), 42);
    db.execute("INSERT INTO R (SeqNo) VALUES (1e19)");
    EXPECT_THROW(db.nextSeqNo("R"), SeqNumbersExhausted);
}

// Another connection holds the database while a connection opens: the open cannot cut the journal at
// each commit, so it fails as a statement another connection holds back does, and no connection runs
// with a journal that a commit deletes. Once the lock is gone, a commit leaves its journal cut to nothing.
TEST_F(DatabaseTest, AnOpenThatCannotSetItsJournalModeFailsAsABusyStatementDoes) {
    makeTable();
    std::optional<Database> other(Database::open(path()));
    other->execute("BEGIN EXCLUSIVE");
    try {
        Database::open(path(), 0);
        ADD_FAILURE() << "opened with the journal another connection holds";
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.busy()) << e.what();
    }
    other.reset();
    Database db = Database::open(path(), 0);
    Transaction tx = db.transaction();
    db.execute("INSERT INTO T (SeqNo) VALUES (1)");
    tx.commit();
    const QFileInfo journal(path() + "-journal");
    EXPECT_TRUE(journal.exists());
    EXPECT_EQ(journal.size(), 0);
}

// While failures are kept, a database that failed of itself is not asked again, even after the other
// connection let it go; a refused statement, another database and the time after the scope are not
// touched by it.
TEST_F(DatabaseTest, ADatabaseThatFailedIsAskedNothingMoreWhileFailuresAreKept) {
    makeTable();
    const QString second = dir.filePath("second.db");
    Database::create(second).execute("CREATE TABLE T (X INTEGER)");
    std::optional<Database> other(Database::open(path()));
    {
        const DatabaseFailuresKept kept;
        Database earlier = Database::open(path(), 0);
        EXPECT_THROW(earlier.execute("INSERT INTO Missing VALUES (1)"), DatabaseError);
        EXPECT_NO_THROW(Database::open(path(), 0)) << "a refused statement is no failure of the database";
        other->execute("BEGIN EXCLUSIVE");
        try {
            earlier.execute("INSERT INTO T (SeqNo) VALUES (1)");
            ADD_FAILURE() << "wrote past the other connection's lock";
        } catch (const DatabaseError& e) {
            EXPECT_TRUE(e.busy());
        }
        other.reset();
        for (int i = 0; i < 2; ++i) {
            try {
                Database::open(path(), 0);
                ADD_FAILURE() << "the failed database asked again";
            } catch (const DatabaseError& e) {
                EXPECT_TRUE(e.busy());
                EXPECT_STREQ(e.what(), "database is locked");
            }
        }
        EXPECT_NO_THROW(Database::open(second, 0).execute("INSERT INTO T VALUES (1)"));
    }
    Database db = Database::open(path(), 0);
    db.execute("INSERT INTO T (SeqNo) VALUES (1)");
    EXPECT_EQ(db.query("SELECT SeqNo FROM T").rowCount(), 1);
}

// A long statement calls the progress handler as it runs, also after the connection moved; an
// exception out of the handler stops the statement as a database error and writes nothing; without a
// handler it runs whole.
TEST_F(DatabaseTest, ALongStatementCallsItsProgressHandlerAndAnExceptionStopsIt) {
    const char* const kLong =
        "INSERT INTO T (SeqNo) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
        "20000) SELECT i FROM n";
    int calls = 0;
    Database made = makeTable();
    made.setProgressHandler([&] { ++calls; });
    Database db = std::move(made);
    db.execute(kLong);
    EXPECT_GT(calls, 10);

    db.execute("DELETE FROM T");
    db.setProgressHandler([] { throw std::runtime_error("stop"); });
    EXPECT_THROW(db.execute(kLong), DatabaseError);
    EXPECT_EQ(db.query("SELECT SeqNo FROM T").rowCount(), 0);

    db.setProgressHandler({});
    db.execute(kLong);
    EXPECT_EQ(db.query("SELECT SeqNo FROM T").rowCount(), 20000);
}
