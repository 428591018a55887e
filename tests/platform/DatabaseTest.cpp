#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>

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
