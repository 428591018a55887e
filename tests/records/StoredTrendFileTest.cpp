// When a stored interval log counts as whole on the disk: its trend file exactly as long as the records
// its head row counts, and its first and last records samples of that log. Anything a power cut or a
// disk that lost writes leaves (a file short by a few bytes, missing, empty, zeros at its length) is
// not: the next read writes it again, and after that read the one stored copy is whole.

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>

#include <sys/wait.h>
#include <unistd.h>

#include "TrendTestSupport.h"
#include "core/modMainDatabase.h"
#include "core/modTrendFile.h"
#include "records/Damage.h"
#include "records/LogBatch.h"
#include "records/ReplacedTrendFiles.h"
#include "records/clsIntervals.h"
#include "tests/download/DatabaseContent.h"
#include "tests/download/EveryKindImage.h"
#include "tests/records/KilledStore.h"
#include "tests/support/FatLikeFileSystem.h"
#include "tests/support/FsyncProbe.h"
#include "tests/support/RenameProbe.h"

using namespace testimage;
namespace tf = modTrendFile;

namespace {

constexpr qint64 kPage = 4096;

// One closed interval log of four gases: `samples` 1200, with events, a trend file of several pages;
// 4, one sample of each gas, a file of one record.
QByteArray oneLogImage(int samples = 1200, quint16 interval = 10) {
    MemoryImageBuilder b;
    IntervalLog log = everykind::intervalLog(0, samples);
    log.header.interval = interval;
    b.placeIntervalLogs({log});
    return b.image();
}

bool zeroBytes(const QString& path, qint64 from, qint64 to) {
    QFile f(path);
    return f.open(QIODevice::ReadWrite) && f.seek(from) && f.write(QByteArray(to - from, '\0')) == to - from;
}

}  // namespace

class StoredTrendFileTest : public TrendRecordsTest {
protected:
    // Reads the image and stores what it read: the logs the read wrote again, by start.
    std::vector<records::RewrittenLog> readAndStore() {
        clsIntervals logs;
        logs.ReadBinaryLog(imagePath);
        EXPECT_EQ(logs.Count(), 1);
        EXPECT_TRUE(records::StoreEachLog(logs, instrument,
                                          [](auto& log, platform::Database& db) { log.StoreInto(db); }));
        return logs.WrittenAgain();
    }
    // Whether the stored copy of the log counts as whole, as the next read asks before it writes.
    static clsInterval::StoredCopy storedCopy(const clsInterval& log) {
        records::DatabaseOnce db(modMain::DatabasePath);
        return log.StoredSamples(db);
    }
    // The image's one log stored, then its trend file damaged in every way a power cut or a disk
    // that lost writes leaves it, each followed by a sound read.
    void checkEveryDamage(const QByteArray& image);

    // The image's one log read and stored by a sound read: what the database and its trend file hold.
    struct StoredWhole {
        std::map<QString, QStringList> content;
        QString path;
        QByteArray file;
        qint32 records = 0;  // of the trend file
        int events = 0;
    };
    // The image's log stored short, as a read while it ran leaves it: half its samples and events, no
    // summary. What the database and its trend file then hold.
    std::pair<std::map<QString, QStringList>, QByteArray> storeShort(const QByteArray& image,
                                                                     const StoredWhole& whole);
    StoredWhole storeWhole(const QByteArray& image) {
        freshImage(image);
        EXPECT_TRUE(readAndStore().empty());
        StoredWhole w;
        w.content = databaseContent(modMain::DatabasePath);
        const platform::RecordSet head = rows(QStringLiteral("SELECT Names, FolderID FROM Log_Head"));
        w.path = modTrendFile::TrendFilePath(head.toText(0, "FolderID"), head.toText(0, "Names"));
        w.file = fileBytes(w.path);
        w.records = qint32(w.file.size() / tf::kRecordSize);
        w.events = rowCount("Interval_Event");
        return w;
    }
};

// Of a log of many records and of one: a one-record file is judged by its record as any other.
TEST_F(StoredTrendFileTest, OnlyAFileOfExactlyItsCountedLengthWithItsOwnFirstAndLastRecordsIsWhole) {
    for (const int samples : {1200, 4}) {
        SCOPED_TRACE(samples);
        checkEveryDamage(oneLogImage(samples));
        if (HasFatalFailure()) return;
    }
}

// The stored copy is judged by the interval stored with it: a log read again with another interval
// (any the instrument may be set to) keeps the file its sound read wrote.
TEST_F(StoredTrendFileTest, AStoredCopyIsJudgedByTheIntervalStoredWithIt) {
    freshImage(oneLogImage());
    ASSERT_TRUE(readAndStore().empty());
    clsIntervals stored;
    stored.ReadBinaryLog(imagePath);
    ASSERT_EQ(stored.Count(), 1);
    const QByteArray sound = fileBytes(stored.Item(1)->TrendFilePath());
    ASSERT_FALSE(sound.isEmpty());
    for (const quint16 interval : {quint16(1), quint16(5), quint16(60)}) {
        SCOPED_TRACE(interval);
        MemoryImageBuilder b;
        b.image() = oneLogImage(1200, interval);
        ASSERT_TRUE(save(b));
        clsIntervals parsed;
        parsed.ReadBinaryLog(imagePath);
        ASSERT_EQ(parsed.Count(), 1);
        ASSERT_EQ(parsed.Item(1)->Header().Interval, interval);
        EXPECT_EQ(storedCopy(*parsed.Item(1)), clsInterval::StoredCopy::Whole);
        EXPECT_TRUE(readAndStore().empty());
        EXPECT_EQ(fileBytes(parsed.Item(1)->TrendFilePath()), sound);
        EXPECT_EQ(rows(QStringLiteral("SELECT SeqNo FROM Log_Head")).rowCount(), 1);
    }
}

void StoredTrendFileTest::checkEveryDamage(const QByteArray& image) {
    freshImage(image);
    ASSERT_TRUE(QFile::remove(modMain::DatabasePath));  // the log of an earlier image has its start
    modMain::CreateLogDatabase(modMain::DatabasePath);
    ASSERT_TRUE(readAndStore().empty());
    // The log as a read finds it, asked below without a walk that would write its file.
    clsIntervals parsed;
    parsed.ReadBinaryLog(imagePath);
    ASSERT_EQ(parsed.Count(), 1);
    const clsInterval& log = *parsed.Item(1);
    const QString path = log.TrendFilePath();
    const QByteArray sound = fileBytes(path);
    const qint64 size = sound.size();
    ASSERT_EQ(size % tf::kRecordSize, 0);
    const qint32 records = qint32(size / tf::kRecordSize);
    ASSERT_TRUE(records == 1 || size > kPage);  // one record, or a last page apart from the first
    const platform::RecordSet head = rows(QStringLiteral("SELECT Dcount, Dates, Interval FROM Log_Head"));
    ASSERT_EQ(head.rowCount(), 1);
    const platform::OleDate start = head.toDate(0, QStringLiteral("Dates"));
    const qint32 interval = head.toInt(0, QStringLiteral("Interval"));
    // The store counts the file's records, the check wants exactly that length back.
    EXPECT_EQ(tf::TrendRecordsOf(size), records);
    EXPECT_EQ(tf::TrendFileLength(records), size);
    EXPECT_TRUE(records::TrendFileWhole(path, records, start, interval));

    // The last record dated one interval past the log's span.
    QByteArray lateLast = sound;
    const double late = records::SecondClock(start).after(qint64(records + 1) * interval);
    std::memcpy(lateLast.data() + size - tf::kRecordSize, &late, sizeof late);

    struct Case {
        const char* name;
        std::function<bool()> damage;  // false when the damage could not be made
        bool whole;
    };
    const qint64 lastPage = (size - 1) / kPage * kPage;
    const Case cases[] = {
        {"sound", [] { return true; }, true},
        {"short by 4 bytes", [&] { return QFile::resize(path, size - 4); }, false},
        {"short by 12 bytes", [&] { return QFile::resize(path, size - 12); }, false},
        {"short by a record", [&] { return QFile::resize(path, size - tf::kRecordSize); }, false},
        {"4 bytes over", [&] { return QFile::resize(path, size + 4); }, false},
        {"empty", [&] { return QFile::resize(path, 0); }, false},
        {"missing", [&] { return QFile::remove(path); }, false},
        {"zeros throughout", [&] { return zeroBytes(path, 0, size); }, false},
        {"zeros in the last page", [&] { return zeroBytes(path, lastPage, size); }, false},
        {"zeros in the first page", [&] { return zeroBytes(path, 0, std::min(kPage, size)); }, false},
        // A lost page that starts inside the last record: its date kept, its values zeros.
        {"the last record's values zeros, its date kept",
         [&] { return zeroBytes(path, size - tf::kRecordSize + 8, size); }, false},
        {"the last record past the log's span",
         [&] {
             QFile f(path);
             return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(lateLast) == size;
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.damage());
        EXPECT_EQ(records::TrendFileWhole(path, records, start, interval), c.whole);
        // The views judge the file by the same rule: one the next read writes again is named.
        clsInterval view;
        view.setSeqNo(rows(QStringLiteral("SELECT SeqNo FROM Log_Head")).toInt(0, QStringLiteral("SeqNo")));
        view.ReLoad();
        EXPECT_EQ(records::TrendFileNote(view.TrendFile()).isEmpty(), c.whole);
        EXPECT_EQ(storedCopy(log),
                  c.whole ? clsInterval::StoredCopy::Whole : clsInterval::StoredCopy::NotWhole);
        // Then a sound read into the same data location: the file written again where it was not
        // whole, told once, and one whole copy stored.
        EXPECT_EQ(readAndStore().size(), c.whole ? 0u : 1u);
        EXPECT_EQ(fileBytes(path), sound);
        EXPECT_EQ(rows(QStringLiteral("SELECT SeqNo FROM Log_Head")).rowCount(), 1);
        EXPECT_EQ(rows(QStringLiteral("SELECT Dcount FROM Log_Head")).toInt(0, QStringLiteral("Dcount")),
                  head.toInt(0, QStringLiteral("Dcount")));
        EXPECT_EQ(storedCopy(log), clsInterval::StoredCopy::Whole);
        EXPECT_TRUE(readAndStore().empty());
    }
}

namespace {

// The summary columns a row stored without its trailer holds.
QString unclosedSql() {
    QString sql = QStringLiteral("UPDATE Log_Head SET Last = '1900-01-01 00:00:00'");
    for (int g = 1; g <= 5; ++g)
        sql += QStringLiteral(
                   ", Gas%1Avr = -101, Gas%1Max = -101, Gas%1Min = -101, Gas%1MaxDate = "
                   "'1900-01-01 00:00:00', Gas%1MinDate = '1900-01-01 00:00:00'")
                   .arg(g);
    return sql;
}

// Samples the instrument no longer holds, as a sound file of more records ends: its last record again.
void appendLastRecord(const QString& path, qint32 times) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const QByteArray last = file.readAll().right(tf::kRecordSize);
    for (qint32 k = 0; k < times; ++k) ASSERT_EQ(file.write(last), last.size());
}

}  // namespace

// A row a read left holding less of a closed log than the instrument holds (no samples, fewer of
// them, no events, no summary) is not the log stored: the next sound read stores the log again, row,
// summary, events and trend file, tells it once, and leaves exactly what one sound read stores. A row
// is never replaced by less than it holds, and a row stored with its summary is kept as it is.
TEST_F(StoredTrendFileTest, ARowHoldingLessThanTheInstrumentIsStoredAgainNeverByLess) {
    const StoredWhole whole = storeWhole(oneLogImage());
    const auto& sound = whole.content;
    const QString& path = whole.path;
    const QByteArray& file = whole.file;
    const qint32 records = whole.records;
    const int events = whole.events;
    ASSERT_GT(events, 2);
    ASSERT_EQ(rows(QStringLiteral("SELECT Dcount FROM Log_Head")).toInt(0, "Dcount"), records + events);
    const QString unclosed = unclosedSql();
    const QString firstEvents = QStringLiteral(
        "DELETE FROM Interval_Event WHERE SeqNo > (SELECT MIN(SeqNo) + %1 FROM Interval_Event)");
    struct Case {
        const char* name;
        std::vector<QString> sql;
        qint32 fileRecords;  // -1: the file taken away
        bool storedAgain;
    };
    const Case cases[] = {
        {"no samples, events or summary, no trend file",
         {unclosed, QStringLiteral("UPDATE Log_Head SET Dcount = 0"),
          QStringLiteral("DELETE FROM Interval_Event")},
         -1,
         true},
        {"half its samples and events, no summary",
         {unclosed, firstEvents.arg(events / 2 - 1),
          QStringLiteral("UPDATE Log_Head SET Dcount = %1").arg(records / 2 + events / 2)},
         records / 2,
         true},
        {"every sample and event, no summary", {unclosed}, records, true},
        // Kept as they are: closed when stored, or holding more than the read finds.
        {"closed with half its samples",
         {QStringLiteral("UPDATE Log_Head SET Dcount = %1").arg(records / 2 + events)},
         records / 2,
         false},
        {"no summary, one event more than the instrument holds",
         {unclosed,
          QStringLiteral(
              "INSERT INTO Interval_Event (SeqNo, RelNo, Datetimes, BaseDate, Gas1Event, Gas2Event, "
              "Gas3Event, Gas4Event, Gas5Event) SELECT SeqNo + 1000, RelNo, Datetimes, BaseDate, "
              "Gas1Event, Gas2Event, Gas3Event, Gas4Event, Gas5Event FROM Interval_Event LIMIT 1"),
          QStringLiteral("UPDATE Log_Head SET Dcount = Dcount + 1")},
         records,
         false},
        // The ring has begun to overwrite the log since: its stored file is never cut to what is left.
        {"no summary, two samples more than the instrument holds",
         {unclosed, QStringLiteral("UPDATE Log_Head SET Dcount = Dcount + 2")},
         records + 2,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        execute(QStringLiteral("DELETE FROM Log_Head"));
        execute(QStringLiteral("DELETE FROM Interval_Event"));
        ASSERT_TRUE(readAndStore().empty());
        for (const QString& sql : c.sql) execute(sql);
        if (c.fileRecords < 0)
            ASSERT_TRUE(QFile::remove(path));
        else if (c.fileRecords <= records)
            ASSERT_TRUE(QFile::resize(path, tf::TrendFileLength(c.fileRecords)));
        else
            appendLastRecord(path, c.fileRecords - records);
        const auto left = databaseContent(modMain::DatabasePath);
        const QByteArray leftFile = fileBytes(path);

        const std::vector<records::RewrittenLog> told = readAndStore();
        ASSERT_EQ(told.size(), c.storedAgain ? 1u : 0u);
        if (!c.storedAgain) {
            EXPECT_EQ(databaseContent(modMain::DatabasePath), left);
            EXPECT_EQ(fileBytes(path), leftFile);
            continue;
        }
        EXPECT_TRUE(told[0].rowReplaced);
        EXPECT_EQ(difference(sound, databaseContent(modMain::DatabasePath)), "");
        EXPECT_EQ(fileBytes(path), file);
        // Stored whole now: the next read finds nothing to store again.
        EXPECT_TRUE(readAndStore().empty());
        EXPECT_EQ(difference(sound, databaseContent(modMain::DatabasePath)), "");
    }
}

// The log stored short while it ran (half its samples and events, no summary), then read closed with one
// byte of its trailer changed on the line, each way a trailer strikes its log: read whole behind a
// changed mark, its kind byte changed, a summary of a gas the header does not list, a last date no
// calendar holds, its end tag changed. The read names the place and writes nothing of the log: the
// stored row and trend file stay byte for byte as they were. The next sound read stores the log again
// whole.
TEST_F(StoredTrendFileTest, ADamagedTrailerWritesNothingOfALogStoredShort) {
    MemoryImageBuilder b;
    const IntervalPlacement at = b.placeIntervalLogs({everykind::intervalLog(0, 1200)})[0];
    const QByteArray sound = b.image();
    const qint32 trailer = at.trailer, endTag = trailer + 4 + 19;
    ASSERT_EQ(quint8(sound[trailer + 4]), 0x20);
    ASSERT_EQ(quint8(sound[endTag]), 0x26);
    const StoredWhole whole = storeWhole(sound);
    const QString& path = whole.path;
    struct Case {
        const char* name;
        qint32 address;
        quint8 value;
        const char* what;
    };
    const Case cases[] = {
        {"the trailer's mark EE EF", trailer + 1, 0xEF, records::kDamagedTrailer},
        {"its kind 20h read as 70h", trailer + 4, 0x70, records::kDamagedTrailer},
        {"its summary tag 20h read as 24h, a gas the header does not list", trailer + 4, 0x24,
         records::kSummaryOfUnlistedGas},
        {"its last date of month 13", endTag + 2, 13, records::kBadDate},
        {"its end tag 26h read as 27h", endTag, 0x27, records::kTrailerWithoutEnd},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [shortRow, shortFile] = storeShort(sound, whole);
        if (HasFatalFailure()) return;

        // The damaged read, into the same data folder.
        QByteArray damaged = sound;
        damaged[c.address] = char(c.value);
        image.image() = damaged;
        saveImage();
        clsIntervals logs;
        logs.ReadBinaryLog(imagePath);
        EXPECT_TRUE(logs.FailLine().startsWith(records::DamageLine(records::kIntervalPage, trailer, c.what)))
            << logs.FailLine().toStdString();
        EXPECT_TRUE(records::StoreEachLog(logs, instrument,
                                          [](auto& log, platform::Database& db) { log.StoreInto(db); }));
        EXPECT_TRUE(logs.WrittenAgain().empty());
        EXPECT_EQ(difference(shortRow, databaseContent(modMain::DatabasePath)), "");
        EXPECT_TRUE(fileBytes(path) == shortFile) << fileBytes(path).size() << " bytes";

        // The sound read mends it.
        image.image() = sound;
        saveImage();
        const std::vector<records::RewrittenLog> told = readAndStore();
        ASSERT_EQ(told.size(), 1u);
        EXPECT_TRUE(told[0].rowReplaced);
        EXPECT_EQ(difference(whole.content, databaseContent(modMain::DatabasePath)), "");
        EXPECT_TRUE(fileBytes(path) == whole.file);
    }
}

std::pair<std::map<QString, QStringList>, QByteArray> StoredTrendFileTest::storeShort(
    const QByteArray& image, const StoredWhole& whole) {
    execute(QStringLiteral("DELETE FROM Log_Head"));
    execute(QStringLiteral("DELETE FROM Interval_Event"));
    freshImage(image);
    EXPECT_TRUE(readAndStore().empty());
    execute(unclosedSql());
    execute(QStringLiteral("DELETE FROM Interval_Event WHERE SeqNo > (SELECT MIN(SeqNo) + %1 FROM "
                           "Interval_Event)")
                .arg(whole.events / 2 - 1));
    execute(QStringLiteral("UPDATE Log_Head SET Dcount = %1").arg(whole.records / 2 + whole.events / 2));
    EXPECT_TRUE(QFile::resize(whole.path, tf::TrendFileLength(whole.records / 2)));
    return {databaseContent(modMain::DatabasePath), fileBytes(whole.path)};
}

// Where the file system cannot rename without replacing nor link (a FAT or exFAT stick, an NFS share),
// a log stored short while it ran is stored again whole by the sound read of it closed, as on the
// disk: its row, summary, events and trend file, and nothing of the program's beside it.
TEST_F(StoredTrendFileTest, ALogStoredShortIsStoredAgainWhereTheFileSystemCannotRenameWithoutReplacing) {
    const QByteArray sound = oneLogImage();
    const StoredWhole whole = storeWhole(sound);
    storeShort(sound, whole);
    if (HasFatalFailure()) return;
    EXPECT_TRUE(testsupport::inFatLikeChild([this] {
        const std::vector<records::RewrittenLog> told = readAndStore();
        ASSERT_EQ(told.size(), 1u);
        EXPECT_TRUE(told[0].rowReplaced);
    }));
    EXPECT_EQ(difference(whole.content, databaseContent(modMain::DatabasePath)), "");
    EXPECT_TRUE(fileBytes(whole.path) == whole.file) << fileBytes(whole.path).size() << " bytes";
    EXPECT_EQ(QDir(QFileInfo(whole.path).path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QFileInfo(whole.path).fileName()});
}

// The log stored short, then a sound read of it closed whose store fails: the log's row refused (its
// savepoint undone), the database full under it (the transaction given up whole), the commit refused
// after its savepoint was released. The new trend file takes the short one's place only inside the
// store, so the failure leaves the short row and its file byte for byte, and nothing of the program's
// beside it. The next sound read, into the same location, stores the log whole.
TEST_F(StoredTrendFileTest, AStoreThatFailsLeavesTheRowAndFileOfALogStoredShort) {
    const QByteArray sound = oneLogImage();
    const StoredWhole whole = storeWhole(sound);
    const QString folder = QFileInfo(whole.path).path();
    struct Case {
        const char* name;
        std::vector<QString> sql;  // on the store's own connection, after the read
        bool givenUp;              // the whole transaction given up, and StoreEachLog throws
    };
    const Case cases[] = {
        {"its row refused",
         {QStringLiteral(
             "CREATE TRIGGER refuse BEFORE INSERT ON Log_Head BEGIN SELECT RAISE(ABORT, 'no'); END")},
         false},
        {"the database full under it",
         {QStringLiteral("CREATE TABLE filler(b)"),
          QStringLiteral("CREATE TRIGGER refuse AFTER INSERT ON Log_Head BEGIN INSERT INTO filler "
                         "VALUES (zeroblob(1000000)); END"),
          QStringLiteral("PRAGMA max_page_count = %1")},
         true},
        {"its commit refused",
         {QStringLiteral("PRAGMA foreign_keys = ON"),
          QStringLiteral("CREATE TABLE parent(y INTEGER PRIMARY KEY)"),
          QStringLiteral("CREATE TABLE child(x INTEGER REFERENCES parent(y) DEFERRABLE INITIALLY DEFERRED)"),
          QStringLiteral(
              "CREATE TRIGGER refuse AFTER INSERT ON Log_Head BEGIN INSERT INTO child VALUES (1); END")},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [shortRow, shortFile] = storeShort(sound, whole);
        if (HasFatalFailure()) return;
        ASSERT_EQ(shortFile.size(), tf::TrendFileLength(whole.records / 2));

        clsIntervals logs;
        logs.ReadBinaryLog(imagePath);
        ASSERT_EQ(logs.Count(), 1);
        platform::Database* db = logs.sharedDatabase(modMain::DatabasePath);
        ASSERT_NE(db, nullptr);
        const qint64 pages = db->query(QStringLiteral("PRAGMA page_count")).toInt(0, "page_count");
        for (const QString& sql : c.sql) db->query(sql.contains("%1") ? sql.arg(pages) : sql);
        const auto store = [&] {
            return records::StoreEachLog(logs, instrument,
                                         [](auto& log, platform::Database& db) { log.StoreInto(db); });
        };
        if (c.givenUp)
            EXPECT_THROW(store(), platform::DatabaseError);
        else
            EXPECT_FALSE(store());
        for (const char* sql : {"DROP TRIGGER IF EXISTS refuse", "DROP TABLE IF EXISTS filler",
                                "DROP TABLE IF EXISTS child", "DROP TABLE IF EXISTS parent"})
            execute(QString::fromLatin1(sql));
        EXPECT_EQ(difference(shortRow, databaseContent(modMain::DatabasePath)), "");
        EXPECT_TRUE(fileBytes(whole.path) == shortFile) << fileBytes(whole.path).size() << " bytes";
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden),
                  QStringList{QFileInfo(whole.path).fileName()});

        // Sound, into the same location: stored again whole, told once.
        const std::vector<records::RewrittenLog> told = readAndStore();
        ASSERT_EQ(told.size(), 1u);
        EXPECT_TRUE(told[0].rowReplaced);
        EXPECT_EQ(difference(whole.content, databaseContent(modMain::DatabasePath)), "");
        EXPECT_TRUE(fileBytes(whole.path) == whole.file);
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden),
                  QStringList{QFileInfo(whole.path).fileName()});
    }
}

// A log stored whole whose trend file a power cut then left short (not whole) is written again by the
// next sound read, its new file taking the place only inside the log's store: a store undone (the new
// file's sync fails before the commit) leaves the cut file byte for byte, nothing beside it, and tells
// nothing as written again; the next sound read writes it whole, told once.
TEST_F(StoredTrendFileTest, AFileNotWholeIsReplacedOnlyByAStoreThatCommits) {
    const StoredWhole whole = storeWhole(oneLogImage());
    const QString folder = QFileInfo(whole.path).path();
    ASSERT_TRUE(QFile::resize(whole.path, whole.file.size() - 4));
    const QByteArray cut = fileBytes(whole.path);
    tf::SyncWrittenFiles();
    {
        const testsupport::FsyncProbe probe([&](const testsupport::FsyncCall& call) {
            return !call.folder && call.contents() == whole.file ? EIO : 0;
        });
        clsIntervals logs;
        const auto readAndStoreFailing = [&] {
            logs.ReadBinaryLog(imagePath);
            return records::StoreEachLog(logs, instrument,
                                         [](auto& log, platform::Database& db) { log.StoreInto(db); });
        };
        EXPECT_THROW(readAndStoreFailing(), tf::TrendFileError);
        EXPECT_TRUE(logs.WrittenAgain().empty());
    }
    EXPECT_TRUE(fileBytes(whole.path) == cut) << fileBytes(whole.path).size() << " bytes";
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden),
              QStringList{QFileInfo(whole.path).fileName()});
    EXPECT_EQ(difference(whole.content, databaseContent(modMain::DatabasePath)), "");

    const std::vector<records::RewrittenLog> told = readAndStore();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_FALSE(told[0].rowReplaced);
    EXPECT_TRUE(fileBytes(whole.path) == whole.file);
    EXPECT_EQ(difference(whole.content, databaseContent(modMain::DatabasePath)), "");
}

namespace {

// The files of a folder beside the trend file: what a replacement left of the program's own.
QStringList filesOf(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

}  // namespace

// The replacing file of a store again cannot take the short copy's place (its rename fails with a
// read or write error): the log stays as it was, row and file byte for byte, nothing of the program's
// is left beside it (the old copy is not lost under a mark), and the failure names the file and the
// system's cause. The next sound read stores it whole.
TEST_F(StoredTrendFileTest, AReplacingFileThatCannotTakeItsPlaceLeavesTheShortCopyAndIsNamed) {
    const QByteArray sound = oneLogImage();
    const StoredWhole whole = storeWhole(sound);
    const auto [shortRow, shortFile] = storeShort(sound, whole);
    ASSERT_FALSE(HasFatalFailure());
    const QString folder = QFileInfo(whole.path).path();
    {
        const testsupport::FileCallProbe probe([&](const testsupport::FileCall& call) {
            return call.op == testsupport::FileCall::Op::Rename && call.to == whole.path &&
                           call.from.contains(QLatin1String(".~zd4410-new~"))
                       ? EIO
                       : 0;
        });
        clsIntervals logs;
        logs.ReadBinaryLog(imagePath);
        try {
            records::StoreEachLog(logs, instrument,
                                  [](auto& log, platform::Database& db) { log.StoreInto(db); });
            ADD_FAILURE() << "stored although its file could not take its place";
        } catch (const tf::TrendFileError& e) {
            EXPECT_EQ(e.failure().path, whole.path);
            EXPECT_EQ(e.failure().error, EIO);
        }
        EXPECT_TRUE(logs.WrittenAgain().empty());
    }
    EXPECT_EQ(difference(shortRow, databaseContent(modMain::DatabasePath)), "");
    EXPECT_TRUE(fileBytes(whole.path) == shortFile) << fileBytes(whole.path).size() << " bytes";
    EXPECT_EQ(filesOf(folder), QStringList{QFileInfo(whole.path).fileName()});

    ASSERT_EQ(readAndStore().size(), 1u);
    EXPECT_EQ(difference(whole.content, databaseContent(modMain::DatabasePath)), "");
    EXPECT_TRUE(fileBytes(whole.path) == whole.file);
}

// Stored means on disk: the replacing file's bytes, in its place, and the folder that took it are
// synced before the commit that counts them.
TEST_F(StoredTrendFileTest, AReplacingFileIsSyncedInItsPlaceBeforeTheCommit) {
    const QByteArray sound = oneLogImage();
    const StoredWhole whole = storeWhole(sound);
    storeShort(sound, whole);
    ASSERT_FALSE(HasFatalFailure());
    const QString folder = QFileInfo(whole.path).path();
    tf::SyncWrittenFiles();
    bool fileSynced = false, folderSynced = false, committed = false;
    bool fileBeforeCommit = false, folderBeforeCommit = false;
    const testsupport::FsyncProbe probe([&](const testsupport::FsyncCall& call) {
        if (committed) return 0;
        if (!call.folder && call.path == whole.path && call.contents() == whole.file) fileSynced = true;
        // The folder after the rename: it holds the new file under the trend file's name.
        if (call.folder && call.path == folder && fileBytes(whole.path) == whole.file) folderSynced = true;
        return 0;
    });
    platform::SetCommitProbe([&](const QString&) {
        committed = true;
        fileBeforeCommit = fileSynced;
        folderBeforeCommit = folderSynced;
    });
    const std::vector<records::RewrittenLog> told = readAndStore();
    platform::SetCommitProbe({});
    ASSERT_EQ(told.size(), 1u);
    EXPECT_TRUE(committed);
    EXPECT_TRUE(fileBeforeCommit);
    EXPECT_TRUE(folderBeforeCommit);
    EXPECT_TRUE(fileBytes(whole.path) == whole.file);
}

// A store again killed at each of its steps (SIGKILL in a child process that runs it: before the old
// file goes aside, before the new one takes its place, before their syncs, right after the commit,
// before the old copy is removed; and, for a store whose row is refused, before the old copy goes
// back), then the next start: row and file agree, the short ones where the store did not commit, the
// whole ones where it did, nothing of the program's left beside them, and a second start changes
// nothing. The next sound read then leaves what one sound read stores.
TEST_F(StoredTrendFileTest, AStoreAgainKilledAtEachStepIsPutRightByTheNextStart) {
    const QByteArray sound = oneLogImage();
    const StoredWhole whole = storeWhole(sound);
    const QString folder = QFileInfo(whole.path).path();
    const QString name = QFileInfo(whole.path).fileName();
    const QString committedMark = QDir(tempDir().path()).filePath(QStringLiteral("committed"));
    const auto nextStart = [&] {
        const QStringList deletions = records::PutRightTrendFiles(modMain::DatabasePath, modMain::DataFolder,
                                                                  QStringLiteral(".Dat.deleting"));
        EXPECT_TRUE(deletions.isEmpty());
    };
    for (const bool refused : {false, true}) {
        bool finished = false;
        for (int killAt = 1; !finished && killAt < 20; ++killAt) {
            SCOPED_TRACE((refused ? "its row refused, killed at step " : "killed at step ") +
                         std::to_string(killAt));
            const auto [shortRow, shortFile] = storeShort(sound, whole);
            ASSERT_FALSE(HasFatalFailure());
            if (refused)
                execute(QStringLiteral(
                    "CREATE TRIGGER refuse BEFORE INSERT ON Log_Head BEGIN SELECT RAISE(ABORT, 'no'); END"));
            const auto killed = testsupport::storeKilledAt(killAt, whole.path, folder, committedMark, [&] {
                clsIntervals logs;
                logs.ReadBinaryLog(imagePath);
                records::StoreEachLog(logs, instrument,
                                      [](auto& log, platform::Database& db) { log.StoreInto(db); });
            });
            finished = killed.finished;
            if (refused) execute(QStringLiteral("DROP TRIGGER refuse"));
            // A refused row's savepoint is undone and the transaction commits without it.
            const bool committed = !refused && killed.committed;

            for (int start = 0; start < 2; ++start) {
                nextStart();
                const auto rows = databaseContent(modMain::DatabasePath);
                EXPECT_EQ(difference(committed ? whole.content : shortRow, rows), "");
                EXPECT_TRUE(fileBytes(whole.path) == (committed ? whole.file : shortFile))
                    << fileBytes(whole.path).size() << " bytes";
                EXPECT_EQ(filesOf(folder), QStringList{name});
            }
        }
        EXPECT_TRUE(finished) << "the store was killed at every step it was asked to pass";
    }
    // A sound read into the same location: exactly what one sound read stores.
    storeShort(sound, whole);
    ASSERT_EQ(readAndStore().size(), 1u);
    EXPECT_EQ(difference(whole.content, databaseContent(modMain::DatabasePath)), "");
    EXPECT_TRUE(fileBytes(whole.path) == whole.file);
}
