/*
 * Checks how the log database is built and how an unusable one is explained. Each test gets its
 * own temporary folder, lets modMain::CreateLogDatabase build the file there, and reads it back
 * through platform::Database or as raw bytes. The layout is compared with tables written out here,
 * so a change to the schema has to be made in both places. Later tests damage, replace or lock the
 * file and compare what CheckLogDatabase reports; they switch the process-wide UI language to
 * English first, since the causes are compared as text, and set it back at the end.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "core/modMainDatabase.h"
#include "platform/Database.h"
#include "platform/UiLanguage.h"
#include "tests/support/FatLikeFileSystem.h"

using platform::Database;
using platform::DatabaseError;
using platform::RecordSet;

namespace {

using Columns = std::vector<std::pair<QString, QString>>;  // name, declared SQLite type

// SQLite keeps a declared type as it was written and the layout test compares it as text, so these
// must match the schema's spelling exactly.
constexpr const char* INT = "INTEGER";
constexpr const char* REAL = "REAL";
constexpr const char* TEXT = "TEXT";

// Expected layouts, written out independently of the schema code. "#" is the gas channel digit.
Columns expand(Columns head, const Columns& gasGroup = {}) {
    // All columns of gas 1 come before those of gas 2, since the layout test compares by position:
    // Gas1Name, Gas1Full and so on, then Gas2Name. Without a gas group the head is returned as it
    // came.
    for (int gas = 1; gas <= 5; ++gas)
        for (const auto& [name, type] : gasGroup)
            head.emplace_back(QString(name).replace('#', QString::number(gas)), type);
    return head;
}

// The order of the entries is the order of creation, because the layout test pairs entry t with
// the t-th table in the file. The list is built once and handed out by reference.
const std::vector<std::pair<QString, Columns>>& expectedTables() {
    static const std::vector<std::pair<QString, Columns>> tables = {
        {"Log_head", expand({{"SeqNo", INT},     {"Names", TEXT},    {"UserID", TEXT},    {"StationID", TEXT},
                             {"SerialNo", TEXT}, {"RomNum", INT},    {"Types", INT},      {"LogNo", INT},
                             {"Dcount", INT},    {"FolderID", TEXT}, {"Dates", TEXT},     {"Last", TEXT},
                             {"Interval", INT},  {"Sampling", INT},  {"LunchBreak", INT}, {"LEL_lo", INT},
                             {"LEL_hi", INT},    {"ppm_lo", INT},    {"ppm_hi", INT},     {"vol_lo", INT},
                             {"vol_hi", INT}},
                            {{"Gas#Name", TEXT},
                             {"Gas#Full", REAL},
                             {"Gas#Desit", REAL},
                             {"Gas#Enable", INT},
                             {"Gas#Point", INT},
                             {"Gas#Unit", TEXT},
                             {"Gas#Avr", REAL},
                             {"Gas#Max", REAL},
                             {"Gas#Min", REAL},
                             {"Gas#Warning", REAL},
                             {"Gas#Alarm", REAL},
                             {"Gas#TWA", REAL},
                             {"Gas#STEL", REAL},
                             {"Gas#MaxDate", TEXT},
                             {"Gas#MinDate", TEXT},
                             {"Gas#Ratio", REAL}})},
        {"Interval_Data", expand({{"SeqNo", INT}, {"RelNo", INT}, {"Datetimes", TEXT}, {"EvtTime", TEXT}},
                                 {{"Gas#Value", REAL}, {"Gas#cnt", INT}})},
        {"Interval_Event",
         {{"SeqNo", INT},
          {"RelNo", INT},
          {"Datetimes", TEXT},
          {"BaseDate", TEXT},
          {"Gas1Event", INT},
          {"Gas2Event", INT},
          {"Gas3Event", INT},
          {"Gas4Event", INT},
          {"Gas5Event", INT}}},
        {"Alarm_Data",
         {{"SeqNo", INT},
          {"RelNo", INT},
          {"Datetimes", TEXT},
          {"Gas1Value", REAL},
          {"Gas2Value", REAL},
          {"Gas3Value", REAL},
          {"Gas4Value", REAL},
          {"Gas5Value", REAL}}},
        {"SnapShot", expand({{"SeqNo", INT},
                             {"RelNo", INT},
                             {"UserID", TEXT},
                             {"StationID", TEXT},
                             {"SerialNo", TEXT},
                             {"WriteDates", TEXT},
                             {"Dates", TEXT}},
                            {{"Gas#Name", TEXT},
                             {"Gas#Full", REAL},
                             {"Gas#Desit", REAL},
                             {"Gas#Point", INT},
                             {"Gas#Unit", TEXT},
                             {"Gas#Enable", INT},
                             {"Gas#val", REAL},
                             {"Gas#sts", INT}})},
        {"Bump", expand({{"SeqNo", INT},
                         {"RelNo", INT},
                         {"UserID", TEXT},
                         {"StationID", TEXT},
                         {"SerialNo", TEXT},
                         {"WriteDates", TEXT},
                         {"Dates", TEXT}},
                        {{"Gas#Name", TEXT},
                         {"Gas#Desit", REAL},
                         {"Gas#Point", INT},
                         {"Gas#Unit", TEXT},
                         {"Gas#Enable", INT},
                         {"Gas#Before", REAL},
                         {"Gas#After", REAL},
                         {"Gas#Judge", INT}})},
        {"cHistory", expand({{"SeqNo", INT},
                             {"RelNo", INT},
                             {"UserID", TEXT},
                             {"StationID", TEXT},
                             {"SerialNo", TEXT},
                             {"WriteDates", TEXT},
                             {"Dates", TEXT}},
                            {{"Gas#Name", TEXT},
                             {"Gas#Desit", REAL},
                             {"Gas#Point", INT},
                             {"Gas#Unit", TEXT},
                             {"Gas#Enable", INT},
                             {"Gas#Before", REAL},
                             {"Gas#After", REAL}})},
        {"cLatestHist", expand({{"SeqNo", INT},
                                {"UserID", TEXT},
                                {"StationID", TEXT},
                                {"SerialNo", TEXT},
                                {"WriteDates", TEXT},
                                {"CalLimit", INT}},
                               {{"Gas#Name", TEXT},
                                {"Gas#Desit", REAL},
                                {"Gas#Point", INT},
                                {"Gas#Unit", TEXT},
                                {"Gas#Enable", INT},
                                {"Gas#AutoCal", REAL},
                                {"Gas#CalDate", TEXT},
                                {"Gas#Before", REAL},
                                {"Gas#After", REAL}})},
        {"Alarm_Event",
         {{"SeqNo", INT},
          {"RelNo", INT},
          {"GasNo", INT},
          {"GasName", TEXT},
          {"Alarm_Type", INT},
          {"Dates", TEXT}}},
        {"Trouble_Event",
         {{"SeqNo", INT},
          {"RelNo", INT},
          {"GasNo", INT},
          {"GasName", TEXT},
          {"Alarm_Type", INT},
          {"Dates", TEXT}}},
        {"Power_Event",
         {{"SeqNo", INT}, {"RelNo", INT}, {"LogCnt", INT}, {"Dates", TEXT}, {"Power_Type", INT}}},
    };
    return tables;
}

// An empty result stands both for an empty file and for one that cannot be opened.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

// GoogleTest makes a new fixture for each test, so each starts with an empty folder, which goes
// with its files when the test ends. path() only names the file; nothing exists there until a test
// makes it.
class CreateLogDatabaseTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path() const { return dir.filePath("ZD4410.db"); }
};

TEST_F(CreateLogDatabaseTest, NewFileHoldsExactlyTheElevenTablesInColumnOrder) {
    modMain::CreateLogDatabase(path());
    Database db = Database::open(path());

    // Row numbers in sqlite_master follow the order of creation in a new file, which lets the loop
    // check that order. SQLite's own tables, whose names begin with sqlite_, are left out.
    const RecordSet tables = db.query(
        "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%' ORDER BY rowid");
    // This stops the test on a mismatch, because the loop below reads eleven rows by index.
    ASSERT_EQ(tables.rowCount(), 11);
    const auto& expected = expectedTables();
    for (int t = 0; t < 11; ++t) {
        const auto& [name, columns] = expected[size_t(t)];
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(tables.toText(t, "name"), name) << "tables are created in the documented order";

        const RecordSet info =
            db.query("SELECT name, type, pk FROM pragma_table_info(?) ORDER BY cid", {name});
        ASSERT_EQ(info.rowCount(), int(columns.size()));
        for (int c = 0; c < info.rowCount(); ++c) {
            EXPECT_EQ(info.toText(c, "name"), columns[size_t(c)].first) << "column " << c;
            EXPECT_EQ(info.toText(c, "type"), columns[size_t(c)].second)
                << columns[size_t(c)].first.toStdString();
            // pk is a column's place in the primary key, counted from 1, and 0 outside it. So the
            // first column, SeqNo, must be the whole key.
            EXPECT_EQ(info.toInt(c, "pk"), c == 0 ? 1 : 0);
        }
        // A table name cannot be bound as a parameter, so it is joined to the statement; it comes
        // from the fixed list above.
        EXPECT_EQ(db.query("SELECT COUNT(*) AS n FROM " + name).toInt(0, "n"), 0);
        const QString sql =
            db.query("SELECT sql FROM sqlite_master WHERE type='table' AND name=?", {name}).toText(0, "sql");
        EXPECT_TRUE(sql.contains("SeqNo INTEGER CONSTRAINT SeqNoKey PRIMARY KEY")) << sql.toStdString();
    }
    // 21 columns of the head and 5 gases with 16 each: 21 + 80 = 101.
    EXPECT_EQ(expected[0].second.size(), 101u);
    EXPECT_TRUE(db.tableExists("Log_Head")) << "table names compare without case";
    EXPECT_FALSE(db.tableExists("SensorHistory"));
}

TEST_F(CreateLogDatabaseTest, IdentitiesCompareWithoutCaseAndSeqNoIsWide) {
    modMain::CreateLogDatabase(path());
    Database db = Database::open(path());
    // The number is above 2147483647, so it comes back whole only if binding, storing and reading
    // all use 64 bits.
    db.execute(
        "INSERT INTO Log_head (SeqNo, Names, UserID, StationID, SerialNo, FolderID) VALUES (?,?,?,?,?,?)",
        {qint64(3000000000LL), "trend a", "user", "station", "sn-01", "06/15"});
    // SQLite's = tells upper from lower case unless the column declares another collation. The row
    // is found only if Names, UserID, StationID and SerialNo each do so.
    const RecordSet rs = db.query(
        "SELECT SeqNo FROM Log_head WHERE Names=? AND UserID=? AND StationID=? AND SerialNo=? AND FolderID=?",
        {"TREND A", "USER", "Station", "SN-01", "06/15"});
    ASSERT_EQ(rs.rowCount(), 1);
    EXPECT_EQ(rs.toInt(0, "SeqNo"), 3000000000LL);
    // The next number follows the highest one stored, here also past 32 bits, and the table is
    // found under another letter case.
    EXPECT_EQ(db.nextSeqNo("Log_Head"), 3000000001LL);
}

TEST_F(CreateLogDatabaseTest, UsesTheRollbackJournalAndLeavesNoBuildFiles) {
    modMain::CreateLogDatabase(path());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"ZD4410.db"});
    // A commit is final when it returns: the journal cut to nothing and synced, never left to be
    // deleted, which a power cut could undo and so roll the commit back.
    Database db = Database::open(path());
    // These two settings belong to a connection and are not stored in the file, so this checks
    // what Database::open sets up each time rather than what the build left behind.
    EXPECT_EQ(db.query("PRAGMA journal_mode").toText(0, "journal_mode"), "truncate");
    EXPECT_EQ(db.query("PRAGMA synchronous").toInt(0, "synchronous"), 2);  // full
    // A real write is needed, since the journal comes into use only when a transaction changes the
    // file.
    platform::Transaction tx = db.transaction();
    db.execute("INSERT INTO cLatestHist (SerialNo) VALUES ('SN')");
    tx.commit();
    EXPECT_EQ(QFileInfo(path() + "-journal").size(), 0);
}

// What a start killed while it built the database left goes at a later start, which holds the
// location's lock as every build does: every file of that shape, whatever process made it (a number
// of another computer's process says nothing here), and nothing else.
TEST_F(CreateLogDatabaseTest, ABuildAKillInterruptedIsRemovedUnderTheLock) {
    const QString running = QString::number(::getppid());  // a number some process here has
    const QStringList gone = {"ZD4410.db.4711.new", "ZD4410.db.4711.new-journal",
                              "ZD4410.db." + running + ".new", "ZD4410.db." + running + ".new-journal"};
    // Each name misses the shape in one point: a letter in the process number, something after
    // .new, another database's name, and 0, which is no build's process number.
    const QStringList kept = {"ZD4410.db.x4711.new", "ZD4410.db.4711.new.bak", "other.db.4711.new",
                              "ZD4410.db.0.new"};
    for (const QString& name : gone + kept) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    modMain::RemoveInterruptedBuilds(path());
    for (const QString& name : gone) EXPECT_FALSE(QFile::exists(dir.filePath(name))) << name.toStdString();
    for (const QString& name : kept) EXPECT_TRUE(QFile::exists(dir.filePath(name))) << name.toStdString();
    // A build after the clean-up must still succeed, even with the names that were kept lying
    // beside it.
    modMain::CreateLogDatabase(path());
    EXPECT_TRUE(QFileInfo(path()).isFile());
}

TEST_F(CreateLogDatabaseTest, AnExistingFileIsLeftUntouched) {
    // The empty file matters as much as the text: SQLite takes a file of no bytes for an empty
    // database and would fill it with tables. The build has to go by the file being there, not by
    // what it holds, and must return without an error.
    for (const QByteArray& content : {QByteArray(), QByteArray("not a database at all")}) {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
        f.close();
        modMain::CreateLogDatabase(path());
        EXPECT_EQ(readAll(path()), content);
    }
}

TEST_F(CreateLogDatabaseTest, AMissingFolderFailsAndLeavesNothing) {
    const QString missing = dir.filePath("no/such/folder/ZD4410.db");
    EXPECT_THROW(modMain::CreateLogDatabase(missing), DatabaseError);
    EXPECT_FALSE(QFileInfo::exists(missing));
    // Folders are listed too, so parent folders made on the way to the missing path would show.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(CreateLogDatabaseTest, OpeningAMissingPathNeverCreatesAFile) {
    // SQLite's plain open creates a missing file, so the absence of the file afterwards is checked
    // as well as the error.
    EXPECT_THROW(Database::open(path()), DatabaseError);
    EXPECT_FALSE(QFileInfo::exists(path()));
}

// A database the import cannot use is told by its cause, whatever it is instead of ours: each case
// into one folder, then the sound database made there and taken.
TEST_F(CreateLogDatabaseTest, ADatabaseThatCannotTakeTheLogsIsToldByItsCause) {
    platform::setUiLanguage(platform::UiLanguage::English);
    // Opening for writing alone empties the file first, which is how the "cut short" case gets its
    // shorter content. The file is closed when the lambda returns, so the check sees all the
    // bytes.
    const auto write = [&](const QByteArray& bytes) {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    // The connection closes when the lambda returns, so it cannot hold the file when the check
    // runs.
    const auto sqlite = [&](const QStringList& statements) {
        Database db = Database::create(path());
        for (const QString& sql : statements) db.execute(sql);
    };
    struct Case {
        const char* name;
        std::function<void()> make;
        QString cause;
    };
    // A file of zeros and an empty one differ: 8192 zero bytes lack SQLite's header and are
    // refused, while no bytes at all open as a database without tables and fail later, at the
    // search for Log_head.
    const std::vector<Case> cases = {
        {"missing", [] {}, "No such file or directory"},
        {"zeroed", [&] { write(QByteArray(8192, '\0')); }, "file is not a database"},
        {"a text file", [&] { write("Station,Name\r\n1,North\r\n"); }, "file is not a database"},
        {"empty", [&] { write({}); }, "it holds no table Log_head, so it is not a database of this program"},
        {"another program's", [&] { sqlite({"CREATE TABLE Contacts (Id INTEGER, Name TEXT)"}); },
         "it holds no table Log_head, so it is not a database of this program"},
        {"another layout",
         [&] {
             // A right database with one column gone, in the table created last, so the check has
             // to compare columns through to the end of the layout.
             modMain::CreateLogDatabase(path());
             Database db = Database::open(path());
             db.execute("ALTER TABLE Power_Event DROP COLUMN Power_Type");
         },
         "its table Power_Event has no column Power_Type, so it is not a database of this program"},
        {"cut short",
         [&] {
             // The first half keeps the header, so the file still opens as a database and the
             // damage shows only when the lost pages are needed.
             modMain::CreateLogDatabase(path());
             const QByteArray whole = readAll(path());
             write(whole.left(whole.size() / 2));
         },
         "database disk image is malformed"},
        {"a folder", [&] { QDir().mkpath(path()); }, "Is a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.make();
        // The callback is how CheckLogDatabase asks whether to go on waiting. It would allow two
        // more tries, so a count of 0 proves it was not asked.
        int tries = 0;
        const auto unusable = modMain::CheckLogDatabase(path(), [&] { return ++tries < 3; });
        ASSERT_TRUE(unusable.has_value());
        EXPECT_EQ(unusable->cause.toStdString(), c.cause.toStdString());
        EXPECT_FALSE(unusable->busy);
        EXPECT_EQ(tries, 0) << "only a busy database is waited for";
        // This removes the folder of the last case and does nothing for a plain file, which the
        // next line removes. The path must be free, because CreateLogDatabase leaves whatever it
        // finds there alone.
        QDir(path()).removeRecursively();
        QFile::remove(path());
        modMain::CreateLogDatabase(path());
        EXPECT_FALSE(modMain::CheckLogDatabase(path(), {}).has_value());
        // Clears the path for the next case; "missing" relies on an empty place, and the cases
        // that build their own database would otherwise get this one.
        QFile::remove(path());
    }
    platform::setUiLanguage(platform::UiLanguage::System);
}

// Where the file system cannot rename without replacing nor link (a FAT or exFAT stick, an NFS share),
// the new database takes its place as on the disk, and nothing of its build stays beside it.
TEST_F(CreateLogDatabaseTest, ANewDatabaseTakesItsPlaceWhereTheFileSystemCannotRenameWithoutReplacing) {
    // Puts the whole schema into comparable lines, in order of creation, so that a difference in a
    // table, a column or a constraint shows up.
    const auto layout = [](const QString& path) {
        QStringList out;
        const RecordSet rs =
            Database::open(path).query("SELECT type, name, sql FROM sqlite_master ORDER BY rowid");
        for (int r = 0; r < rs.rowCount(); ++r)
            out << rs.toText(r, "type") + ' ' + rs.toText(r, "name") + ' ' + rs.toText(r, "sql");
        return out;
    };
    QTemporaryDir onDisk;
    modMain::CreateLogDatabase(onDisk.filePath("ZD4410.db"));
    EXPECT_TRUE(testsupport::inFatLikeChild([&] { EXPECT_NO_THROW(modMain::CreateLogDatabase(path())); }));
    // Hidden files are listed too, so a leftover whose name starts with a dot would also be seen.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"ZD4410.db"});
    EXPECT_EQ(layout(path()), layout(onDisk.filePath("ZD4410.db")));
    EXPECT_FALSE(modMain::CheckLogDatabase(path(), {}).has_value());
}

// A new database that cannot take its name (a link holds it, a dangling one) is told by the build's own
// cause, naming the new file, and so is the database when a download then checks it; the link stays.
TEST_F(CreateLogDatabaseTest, ADatabaseThatCannotBeMadeIsToldByTheBuildsCause) {
    platform::setUiLanguage(platform::UiLanguage::English);
    // The link points to nothing, so a test that follows it finds no file, yet the name is taken
    // and the new file cannot have it.
    ASSERT_TRUE(QFile::link(dir.filePath("nowhere"), path()));
    // The build file carries the process number, the same shape RemoveInterruptedBuilds looks for,
    // and the reason is the system's own text for EEXIST, taken at run time because it can vary
    // with the platform.
    const QString cause = QStringLiteral("the new database ZD4410.db.%1.new could not take its name: %2")
                              .arg(QCoreApplication::applicationPid())
                              .arg(QString::fromLocal8Bit(std::strerror(EEXIST)));
    // The message itself is compared, which EXPECT_THROW does not offer; reaching the line after
    // the call counts as a failure.
    try {
        modMain::CreateLogDatabase(path());
        ADD_FAILURE() << "made";
    } catch (const DatabaseError& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), cause);
    }
    // Without the build's cause this would read "No such file or directory", as in the "missing"
    // case above, and hide why there is no database.
    const auto unusable = modMain::CheckLogDatabase(path(), {});
    ASSERT_TRUE(unusable.has_value());
    EXPECT_EQ(unusable->cause, cause);
    EXPECT_TRUE(QFileInfo(path()).isSymLink());
    // Opening the path through the link would have created the file it points to.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("nowhere")));
    // Qt lists a link to a missing file only when QDir::System is in the filter; without it the
    // list would be empty even though the link stays.
    EXPECT_EQ(
        QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
        QStringList{"ZD4410.db"});
    platform::setUiLanguage(platform::UiLanguage::System);
}

// A database of this layout that takes a write but holds a damaged page among its logs: the check
// reads it whole and names what it found, as a store that reaches the page would fail part way.
TEST_F(CreateLogDatabaseTest, ADatabaseWithADamagedPageIsToldAsNotWhole) {
    platform::setUiLanguage(platform::UiLanguage::English);
    modMain::CreateLogDatabase(path());
    qint64 root = 0, pageSize = 0;
    {
        // The block closes the connection before the file is changed by hand, so no open
        // connection holds the old page.
        Database db = Database::open(path());
        platform::Transaction tx = db.transaction();
        // 300 names of 100 characters are about 30,000 bytes, more than one page of SQLite's
        // default 4096, so the table spreads over several pages below its root.
        for (int n = 1; n <= 300; ++n)
            db.execute("INSERT INTO Log_Head (SeqNo, Names) VALUES (?, ?)",
                       {n, QString(100, QChar('a' + n % 26))});
        tx.commit();
        root = db.query("SELECT rootpage FROM sqlite_master WHERE name = 'Log_head'").toInt(0, "rootpage");
        pageSize = db.query("PRAGMA page_size").value(0, 0).toLongLong();
    }
    // 0 would mean the table was not found, and page 1 begins with the file header, where the
    // first byte is not a page kind.
    ASSERT_GT(root, 1);
    QFile f(path());
    // Opened for reading and writing, since writing alone would empty the file before the seek.
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // Pages are counted from 1, so page 2 with 4096 bytes a page starts at byte 4096. The first
    // byte of a b-tree page tells its kind.
    ASSERT_TRUE(f.seek((root - 1) * pageSize));
    ASSERT_EQ(f.write(QByteArray(1, '\0')), 1);  // a page kind no b-tree page has
    f.close();

    const auto unusable = modMain::CheckLogDatabase(path(), {});
    ASSERT_TRUE(unusable.has_value());
    // Only the start is compared; what follows in the bracket is the detail of the damage found.
    EXPECT_TRUE(unusable->cause.startsWith("it does not read whole (")) << unusable->cause.toStdString();
    EXPECT_FALSE(unusable->busy);
    platform::setUiLanguage(platform::UiLanguage::System);
}

// Another connection holding a write: waited for while the caller says so, between tries; taken once
// it lets go, told as busy when it does not.
TEST_F(CreateLogDatabaseTest, ADatabaseAnotherConnectionWritesIsWaitedForThenToldBusy) {
    modMain::CreateLogDatabase(path());
    // Held in an optional so that the callback further down can close the connection in the middle
    // of a check.
    std::optional<Database> other(Database::open(path()));
    // Takes the write lock at once, before anything is written; a plain BEGIN would hold no lock
    // yet and the check would pass.
    other->execute("BEGIN IMMEDIATE");
    int tries = 0;
    // The callback is asked after each failed try: it answers yes at 1 and 2 and no at 3, so the
    // check gives up with three calls counted.
    auto unusable = modMain::CheckLogDatabase(path(), [&] { return ++tries < 3; });
    ASSERT_TRUE(unusable.has_value());
    EXPECT_TRUE(unusable->busy);
    EXPECT_EQ(unusable->cause, "database is locked");
    EXPECT_EQ(tries, 3);

    // Both callbacks count in the same variable, so it starts again from 0.
    tries = 0;
    unusable = modMain::CheckLogDatabase(path(), [&] {
        // The lock goes during the second call, so the next try succeeds and the callback is not
        // asked again, which leaves the count at 2.
        if (++tries == 2) other.reset();  // its transaction rolled back with it
        return true;
    });
    EXPECT_FALSE(unusable.has_value());
    EXPECT_EQ(tries, 2);
}
