// Alarm trends: the ring walk, the trend files, storing once and loading back.

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <random>

#include <sys/wait.h>
#include <unistd.h>

#include "TrendTestSupport.h"
#include "core/modBinaryDump.h"
#include "core/modTrendFile.h"
#include "platform/OleDate.h"
#include "records/Damage.h"
#include "records/LogBatch.h"
#include "records/LogType.h"
#include "records/ReplacedTrendFiles.h"
#include "records/UnstoredLogs.h"
#include "records/clsAlarm.h"
#include "records/clsAlarms.h"
#include "tests/download/DatabaseContent.h"
#include "tests/records/KilledStore.h"
#include "tests/support/FsyncProbe.h"
#include "tests/support/RenameProbe.h"

using namespace testimage;
using platform::makeDate;

namespace {

constexpr int kInterval = 10;

// Sample i of a test log: gas 0 counts up (0 stored as -100), gas 1 20.9, gas 2 no data, gas 3 over
// range, gas 4 (no gas block) the word 0 under its mask bit, which reads as no data (any other word
// but a marker would be a sample of a gas the header does not list: damage).
AlarmSample sampleAt(int i) {
    AlarmSample s;
    s.mask = 0x1F;
    s.words = {quint16(i), 209, kWordNoData, kWordOver, 0};
    return s;
}

AlarmTrendLog alarmLog(int block, QByteArray serial = "SN001") {
    AlarmTrendLog log;
    log.header = LogHeader::withFourGases();
    log.header.logNo = quint16(block);
    log.header.serialNo = serial;
    log.header.interval = kInterval;
    log.header.date = RawDate::of(2014, 3, 7, 9, 5, block);
    for (int i = 0; i < 720; ++i) log.samples.push_back(sampleAt(i));
    return log;
}

QString keyOf(int block) {
    return QString::number(0x10000 + 0x3000 * block) + " L";
}

}  // namespace

class AlarmTrendTest : public TrendRecordsTest {
protected:
    // One download's import: parse, then store every log with the current instrument.
    bool import(clsAlarms& logs) {
        const bool ok = logs.ReadBinaryLog(imagePath);
        for (int i = 1; i <= logs.Count(); ++i) {
            logs.Item(i)->setInstrument(instrument);
            logs.Item(i)->Update();
        }
        return ok;
    }
};

TEST_F(AlarmTrendTest, WrappedRingParsesInRingOrderAndWritesFullTrendFiles) {
    MemoryImageBuilder b;
    for (int block = 0; block < 10; ++block)
        if (block != 4) b.placeAlarmTrend(block, alarmLog(block));
    ASSERT_TRUE(save(b));

    clsAlarms logs;
    ASSERT_TRUE(logs.ReadBinaryLog(imagePath));
    const int order[] = {5, 6, 7, 8, 9, 0, 1, 2, 3};
    ASSERT_EQ(logs.Count(), 9);
    for (int i = 0; i < 9; ++i) {
        const auto log = logs.Item(i + 1);
        EXPECT_EQ(logs.Item(keyOf(order[i])), log) << i;
        // The walk clears each log after adding it, which empties its own Key.
        EXPECT_EQ(log->Key(), "");
        EXPECT_EQ(log->SeqNo(), 0);
        EXPECT_EQ(log->Instrument(), nullptr);
    }

    const auto log = logs.Item(keyOf(5));
    EXPECT_EQ(log->GasBaseInfo(records::kBaseNames).toString(), "al07090505_SN001");
    EXPECT_EQ(log->GasBaseInfo(records::kBaseFolderID).toString(), "03/14");
    EXPECT_EQ(log->GasBaseInfo(records::kBaseLogNo).toInt(), 5);
    EXPECT_TRUE(records::isNullValue(log->GasBaseInfo(records::kBaseLast)));
    EXPECT_EQ(log->DataCount(), 0);

    const QString path = modMain::DataFolder + "/14/03/al07090505_SN001.Dat";
    ASSERT_EQ(log->TrendFilePath(), path);
    const QByteArray file = fileBytes(path);
    ASSERT_EQ(file.size(), 20160);
    const double alarmMoment = makeDate(2014, 3, 7, 9, 5, 5);
    EXPECT_EQ(storedRecord(file, 361).date, alarmMoment);
    EXPECT_EQ(storedRecord(file, 1).date, platform::addSeconds(alarmMoment, -360.0 * kInterval));
    EXPECT_EQ(storedRecord(file, 720).date, platform::addSeconds(alarmMoment, 359.0 * kInterval));
    const StoredRecord first = storedRecord(file, 1);
    EXPECT_EQ(first.values[0], -100.0f);  // 0 is stored as -100
    EXPECT_EQ(first.values[1], 20.9f);
    EXPECT_EQ(first.values[2], -101.0f);
    EXPECT_EQ(first.values[3], -121.0f);
    EXPECT_EQ(first.values[4], -101.0f);  // no gas block: no scale for the word
    EXPECT_EQ(storedRecord(file, 700).values[0], 699.0f);
}

TEST_F(AlarmTrendTest, StoresOnceAndLoadsBack) {
    MemoryImageBuilder b;
    for (int block = 0; block < 3; ++block) b.placeAlarmTrend(block, alarmLog(block));
    ASSERT_TRUE(save(b));
    {
        clsAlarms logs;
        ASSERT_TRUE(import(logs));
    }
    ASSERT_EQ(rowCount("Log_Head"), 3);
    const QByteArray fileBefore = fileBytes(modMain::DataFolder + "/14/03/al07090501_SN001.Dat");
    {
        clsAlarms again;
        ASSERT_TRUE(import(again));
        ASSERT_EQ(again.Count(), 3);
    }
    EXPECT_EQ(rowCount("Log_Head"), 3);
    EXPECT_EQ(rowCount("Alarm_Data"), 0);
    EXPECT_EQ(fileBytes(modMain::DataFolder + "/14/03/al07090501_SN001.Dat"), fileBefore);

    const platform::RecordSet head =
        rows("SELECT * FROM Log_Head WHERE Names=?", {QStringLiteral("al07090501_SN001")});
    ASSERT_EQ(head.rowCount(), 1);
    EXPECT_EQ(head.toInt(0, "Types"), records::kTypeAlarmTrend);
    EXPECT_EQ(head.toInt(0, "Dcount"), 720);
    EXPECT_EQ(head.toInt(0, "RomNum"), 4410);
    EXPECT_EQ(head.toInt(0, "LogNo"), 1);
    EXPECT_TRUE(head.isNull(0, "Last"));
    EXPECT_EQ(head.toText(0, "SerialNo"), "SN001");
    EXPECT_EQ(head.toText(0, "Gas5Name"), " ");  // an unfitted gas is stored as a blank name

    clsAlarm loaded;
    loaded.ClearDatas();
    loaded.setSeqNo(qint32(head.toInt(0, "SeqNo")));
    EXPECT_EQ(loaded.ReLoad(), records::kTypeAlarmTrend);
    EXPECT_EQ(loaded.DataCount(), 720);
    EXPECT_EQ(loaded.GasBaseInfo(records::kBaseNames).toString(), "al07090501_SN001");
    EXPECT_EQ(records::toOleDate(loaded.GasBaseInfo(records::kBaseDates)), makeDate(2014, 3, 7, 9, 5, 1));
    EXPECT_EQ(loaded.GasBaseInfo(records::kBaseInterval).toInt(), kInterval);
    EXPECT_EQ(loaded.GasListInfo(1, records::kGasName).toString(), "O2");
    EXPECT_EQ(loaded.GasListInfo(1, records::kGasPoint).toInt(), 1);
    EXPECT_EQ(loaded.GasListInfo(1, records::kGasAlarm).toFloat(), 18.0f);
    EXPECT_TRUE(loaded.GasListInfo(0, records::kGasEnable).toBool());
    EXPECT_EQ(loaded.DateTimes(360), makeDate(2014, 3, 7, 9, 5, 1));
    EXPECT_EQ(loaded.value(0, 0), 0.0f);  // -100 in the file is a stored zero
    EXPECT_EQ(loaded.value(0, 719), 719.0f);
    EXPECT_EQ(loaded.value(1, 100), 20.9f);
    EXPECT_EQ(loaded.value(2, 100), -101.0f);
    EXPECT_EQ(loaded.value(3, 100), -121.0f);
    EXPECT_EQ(loaded.value(4, 359), -101.0f);
    EXPECT_EQ(loaded.value(5, 100), 0.0f);  // outside the gases
    EXPECT_EQ(loaded.value(0, 720), 0.0f);  // outside the rows
    EXPECT_EQ(loaded.DateTimes(720), 0.0);
}

TEST_F(AlarmTrendTest, SampleMaskAndMarkersDecode) {
    AlarmTrendLog log = alarmLog(0);
    log.header.gases[0].point = 1;
    log.samples[0].mask = 0x00;
    log.samples[1] = AlarmSample{0, 0x01, {0x0123, 7, 7, 7, 7}, {}};
    log.samples[2] = AlarmSample{0, 0x1F, {kWordOver, kWordFailed, kWordNoData, 0, 0}, {}};
    MemoryImageBuilder b;
    b.placeAlarmTrend(0, log);
    ASSERT_TRUE(save(b));
    clsAlarms logs;
    ASSERT_TRUE(logs.ReadBinaryLog(imagePath));
    const QByteArray file = fileBytes(logs.Item(1)->TrendFilePath());
    const float expected[3][5] = {
        {-101, -101, -101, -101, -101}, {29.1f, -101, -101, -101, -101}, {-121, -118, -101, -100, -101}};
    for (int k = 0; k < 3; ++k)
        for (int g = 0; g < 5; ++g) EXPECT_EQ(storedRecord(file, k + 1).values[g], expected[k][g]) << k << g;
}

TEST_F(AlarmTrendTest, EmptyRingGivesFalseAndAFullOneIsReadWhole) {
    MemoryImageBuilder blank;
    ASSERT_TRUE(save(blank));
    clsAlarms none;
    EXPECT_FALSE(none.ReadBinaryLog(imagePath));
    EXPECT_EQ(none.Count(), 0);

    MemoryImageBuilder full;
    for (int block = 0; block < 10; ++block) full.placeAlarmTrend(block, alarmLog(block));
    ASSERT_TRUE(save(full));
    clsAlarms fullRing;
    EXPECT_TRUE(fullRing.ReadBinaryLog(imagePath));
    EXPECT_EQ(fullRing.Count(), 10);

    clsAlarms missing;
    EXPECT_FALSE(missing.ReadBinaryLog(imagePath + ".none"));
}

TEST_F(AlarmTrendTest, IdentityTextsStayVerbatimAndInsideTheDataFolder) {
    AlarmTrendLog quoted = alarmLog(0, "O'Brien");
    quoted.header.userId = "it's me";
    AlarmTrendLog escaping = alarmLog(1, "../x");
    MemoryImageBuilder b;
    b.placeAlarmTrend(0, quoted);
    b.placeAlarmTrend(1, escaping);
    ASSERT_TRUE(save(b));
    clsAlarms logs;
    ASSERT_TRUE(import(logs));

    const platform::RecordSet head = rows("SELECT SerialNo, UserID, Names FROM Log_Head ORDER BY SeqNo");
    ASSERT_EQ(head.rowCount(), 2);
    EXPECT_EQ(head.toText(0, "SerialNo"), "O'Brien");
    EXPECT_EQ(head.toText(0, "UserID"), "it's me");
    EXPECT_EQ(head.toText(1, "SerialNo"), "../x");

    // Everything the import wrote lies under the data location; the path-like serial names a plain file.
    for (const QString& f : allFiles()) EXPECT_TRUE(f.startsWith("location/")) << f.toStdString();
    EXPECT_TRUE(QFile::exists(modMain::DataFolder + "/14/03/al07090501_..%2Fx.Dat"));
    // A second import finds both again.
    clsAlarms again;
    ASSERT_TRUE(import(again));
    EXPECT_EQ(rowCount("Log_Head"), 2);
}

TEST_F(AlarmTrendTest, DamagedImagesKeepTheLogsBeforeTheDamage) {
    struct Case {
        const char* name;
        void (*damage)(MemoryImageBuilder&);
        qint64 fileSize;
        bool result;
        qint64 stored;
        const char* failLine;  // what the walk tells of a log it passed over
    };
    const Case cases[] = {
        // A block word that names no ring block costs that one log; the logs after it are still read.
        {"wild block word", [](MemoryImageBuilder& b) { b.putWord(0x13000 + 2, 0xFFFF); }, -1, true, 2,
         "Alarm Trend block 13000h: a block word that names no block of the ring"},
        {"block word just past the ring", [](MemoryImageBuilder& b) { b.putWord(0x13000 + 2, 10); }, -1, true,
         2, "Alarm Trend block 13000h: a block word that names no block of the ring"},
        {"gas blocks run to the block end",
         [](MemoryImageBuilder& b) { b.fill(0x13000 + 60, 0x3000 - 60, 0x02); }, -1, false, 1, ""},
        // Random sample bytes read as values of the listed gases, but set mask bits of gas 4, which has
        // no block, with plain words: a sample of a gas the header does not list, named, not stored.
        {"garbage samples",
         [](MemoryImageBuilder& b) {
             std::mt19937 rng(7);
             for (int i = 0x180; i < 0x3000; ++i) b.putByte(0x13000 + i, quint8(rng()));
         },
         -1, true, 2, "Alarm Trend block 13000h: a sample of a gas the log's header does not list"},
        // A cut image reads as zeros beyond its end: the ring has no blank block left and is read whole;
        // the cut log's missing samples read as no data.
        {"truncated inside the samples", [](MemoryImageBuilder&) {}, 0x16000 + 0x800, true, 3, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(modMain::DatabasePath);
        modMain::CreateLogDatabase(modMain::DatabasePath);
        MemoryImageBuilder b;
        for (int block = 0; block < 3; ++block) b.placeAlarmTrend(block, alarmLog(block));
        c.damage(b);
        ASSERT_TRUE(save(b, c.fileSize));
        clsAlarms logs;
        EXPECT_EQ(import(logs), c.result);
        EXPECT_EQ(rowCount("Log_Head"), c.stored);
        EXPECT_EQ(logs.FailLine(), QString::fromLatin1(c.failLine));
    }
}

TEST_F(AlarmTrendTest, EveryLogWithAWildBlockWordIsPassedOverAndNamed) {
    MemoryImageBuilder b;
    for (int block = 0; block < 4; ++block) b.placeAlarmTrend(block, alarmLog(block));
    b.putWord(0x13000 + 2, 12);
    b.putWord(0x19000 + 2, 40000);
    ASSERT_TRUE(save(b));
    clsAlarms logs;
    ASSERT_TRUE(import(logs));
    EXPECT_EQ(logs.Count(), 2);
    EXPECT_TRUE(logs.Item(keyOf(0)));
    EXPECT_FALSE(logs.Item(keyOf(1)));
    EXPECT_TRUE(logs.Item(keyOf(2)));
    EXPECT_EQ(logs.FailLine(),
              "Alarm Trend block 13000h: a block word that names no block of the ring\r\n"
              "Alarm Trend block 19000h: a block word that names no block of the ring");
    const platform::RecordSet head = rows("SELECT Names FROM Log_Head ORDER BY SeqNo");
    ASSERT_EQ(head.rowCount(), 2);
    EXPECT_EQ(head.toText(0, "Names"), "al07090500_SN001");
    EXPECT_EQ(head.toText(1, "Names"), "al07090502_SN001");
    // Each listed for the person, with its identity, start and place.
    ASSERT_EQ(logs.Unstored().size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        const records::UnstoredLog& log = logs.Unstored()[i];
        EXPECT_EQ(log.kind, records::kTypeAlarmTrend);
        EXPECT_EQ(log.serialNo.trimmed(), "SN001");
        EXPECT_EQ(log.why, records::UnstoredWhy::Damaged);
        EXPECT_EQ(log.place, i == 0 ? 0x13000 : 0x19000);
        EXPECT_FALSE(records::IsBadDate(log.start));
    }
    EXPECT_EQ(platform::toSqlText(logs.Unstored()[0].start),
              platform::toSqlText(platform::makeDate(2014, 3, 7, 9, 5, 1)));
}

// A block word names the block that holds its log's samples: the header's own block, or one that no
// header begins, that holds samples and that no other header names. A word naming another log's
// block, an erased block or a block another header names too would store the log with another's
// samples or with none: that log is named and not stored, the others are.
TEST_F(AlarmTrendTest, ABlockWordNamesOnlyABlockOfItsOwnSamples) {
    struct Log {
        int block, word;
        bool damaged = false;  // the word changed after the instrument wrote the log in its own block
    };
    struct Case {
        const char* name;
        std::vector<Log> logs;
        std::vector<int> stored;  // the header blocks whose logs are stored
        const char* failLine;
    };
    const Case cases[] = {
        {"each log in its own block", {{0, 0}, {1, 1}, {2, 2}}, {0, 1, 2}, ""},
        {"samples in a block whose head is blank", {{0, 0}, {1, 6}, {2, 2}}, {0, 1, 2}, ""},
        {"two logs whose samples lie in blank-headed blocks", {{0, 8}, {1, 9}}, {0, 1}, ""},
        {"the last block of the ring", {{0, 0}, {1, 9}}, {0, 1}, ""},
        {"another log's block",
         {{0, 1, true}, {1, 1}, {2, 2}},
         {1, 2},
         "Alarm Trend block 10000h: a block word that names another log's block"},
        {"the oldest log's block, named by the newest",
         {{0, 0}, {1, 1}, {2, 0, true}},
         {0, 1},
         "Alarm Trend block 16000h: a block word that names another log's block"},
        {"an erased block",
         {{0, 0}, {1, 5, true}, {2, 2}},
         {0, 2},
         "Alarm Trend block 13000h: a block word that names an erased block"},
        {"a blank-headed block two headers name",
         {{0, 6}, {1, 6, true}, {2, 2}},
         {2},
         // The two blocks one after the other are one stretch.
         "Alarm Trend blocks 10000h-15FFFh: 2 block words that name samples another header names too"},
        {"just past the ring",
         {{0, 0}, {1, 10, true}},
         {0},
         "Alarm Trend block 13000h: a block word that names no block of the ring"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(modMain::DatabasePath);
        modMain::CreateLogDatabase(modMain::DatabasePath);
        MemoryImageBuilder b;
        for (const Log& l : c.logs) {
            AlarmTrendLog log = alarmLog(l.block);
            log.header.logNo = quint16(l.damaged ? l.block : l.word);
            b.placeAlarmTrend(l.block, log);
            if (l.damaged) b.putWord(MemoryImageBuilder::alarmBlockAddress(l.block) + 2, quint16(l.word));
        }
        ASSERT_TRUE(save(b));
        clsAlarms logs;
        EXPECT_TRUE(import(logs));
        EXPECT_EQ(logs.FailLine(), QString::fromLatin1(c.failLine));
        std::vector<int> stored;
        for (int block = 0; block < 10; ++block)
            if (logs.Item(keyOf(block))) stored.push_back(block);
        EXPECT_EQ(stored, c.stored);
        EXPECT_EQ(rowCount("Log_Head"), qint64(c.stored.size()));
        // Every log not stored is listed, at its header's block.
        std::vector<qint64> listed, expected;
        for (const records::UnstoredLog& log : logs.Unstored()) listed.push_back(log.place);
        for (const Log& l : c.logs)
            if (std::find(c.stored.begin(), c.stored.end(), l.block) == c.stored.end())
                expected.push_back(MemoryImageBuilder::alarmBlockAddress(l.block));
        EXPECT_EQ(listed, expected);
    }
}

// The instrument dates its alarm trends apart. Of two headers with one date and identity, one was
// changed on the line, and which cannot be told: either would write over the other's trend file and be
// taken for it when stored. Both are named and not stored, and a copy stored before keeps its samples.
TEST_F(AlarmTrendTest, TwoHeadersWithOneDateAndIdentityAreNamedAndWriteNothing) {
    MemoryImageBuilder b;
    for (int block = 0; block < 3; ++block) b.placeAlarmTrend(block, alarmLog(block));
    AlarmTrendLog later = alarmLog(1);
    for (AlarmSample& s : later.samples) s.words[0] = 77;
    b.placeAlarmTrend(1, later);
    ASSERT_TRUE(save(b));
    clsAlarms sound;
    EXPECT_TRUE(import(sound));
    ASSERT_EQ(rowCount("Log_Head"), 3);

    b.putByte(0x13000 + later.header.size() - 2, 0);  // its seconds: the date of block 0's log
    ASSERT_TRUE(save(b));
    clsAlarms logs;
    EXPECT_TRUE(import(logs));
    EXPECT_EQ(logs.FailLine(), records::DamageLine(records::kAlarmTrendBlock, 0x10000, 0x15FFF, 2,
                                                   records::kDatedAsAnotherLog));
    EXPECT_TRUE(logs.Item(keyOf(0))->Error());
    EXPECT_TRUE(logs.Item(keyOf(1))->Error());
    EXPECT_FALSE(logs.Item(keyOf(2))->Error());
    ASSERT_EQ(logs.Unstored().size(), 2u);
    EXPECT_EQ(rowCount("Log_Head"), 3);
    const QString path = logs.Item(keyOf(0))->TrendFilePath();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(modTrendFile::ReadTrendValue(2, file, 1), 1.0f);  // block 0's own second sample
}

TEST_F(AlarmTrendTest, ReloadWithoutDatabaseOrTrendFile) {
    clsAlarm log;
    log.ClearDatas();
    log.setSeqNo(1);
    QFile::remove(modMain::DatabasePath);
    log.ClearDatas();
    log.setSeqNo(1);
    EXPECT_EQ(log.ReLoad(), std::nullopt);  // no database file: nothing happens
    EXPECT_EQ(log.DataCount(), 0);
    EXPECT_EQ(log.GasBaseInfo(records::kBaseUserID).toString(), QString(16, '-'));
    EXPECT_EQ(log.GasBaseInfo(records::kBaseSerialNo).toString(), QString(20, '-'));

    modMain::CreateLogDatabase(modMain::DatabasePath);
    MemoryImageBuilder b;
    b.placeAlarmTrend(0, alarmLog(0));
    ASSERT_TRUE(save(b));
    clsAlarms logs;
    ASSERT_TRUE(import(logs));
    // A trend file cut short (and one missing) gives the whole records it has.
    const QString path = logs.Item(1)->TrendFilePath();
    QFile f(path);
    ASSERT_TRUE(f.resize(28 * 10 + 5));
    log.ClearDatas();
    log.setSeqNo(1);
    log.ReLoad();
    EXPECT_EQ(log.DataCount(), 10);
    ASSERT_TRUE(QFile::remove(path));
    log.ClearDatas();
    log.setSeqNo(1);
    EXPECT_EQ(log.ReLoad(), records::kTypeAlarmTrend) << "the head row is there without its file";
    EXPECT_EQ(log.DataCount(), 0);
    EXPECT_EQ(log.GasBaseInfo(records::kBaseNames).toString(), "al07090500_SN001");
    log.setSeqNo(2);
    EXPECT_EQ(log.ReLoad(), std::nullopt) << "no head row";
}

TEST_F(AlarmTrendTest, RawExportWritesTheLoadedSamples) {
    MemoryImageBuilder b;
    b.placeAlarmTrend(0, alarmLog(0, "A*B"));
    ASSERT_TRUE(save(b));
    clsAlarms logs;
    ASSERT_TRUE(import(logs));
    records::RawExport = true;
    clsAlarm log;
    log.setSeqNo(1);
    log.ReLoad();
    // Named as the trend file is: the "*" escaped, apart from the export of a log of serial "A_B".
    const QByteArray csv = fileBytes(modMain::ProgramFolder + "/al07090500_A%2AB.csv");
    const QList<QByteArray> lines = csv.split('\n');
    ASSERT_EQ(lines.size(), 721);  // 720 lines and the empty rest after the last CR LF
    EXPECT_EQ(lines[0], "2014/03/07 8:05:00,0,20.9,-101,-121,-101\r");
    EXPECT_EQ(lines[360], "2014/03/07 9:05:00,360,20.9,-101,-121,-101\r");
}

TEST_F(AlarmTrendTest, CheckDuplicateLooksAtKindAndIdentity) {
    clsAlarm log;
    EXPECT_FALSE(log.CheckDuplicate());
    QFile::remove(modMain::DatabasePath);
    log.ClearDatas();
    EXPECT_FALSE(log.CheckDuplicate());  // no database file: no duplicate, nothing created
    EXPECT_FALSE(QFile::exists(modMain::DatabasePath));
    modMain::CreateLogDatabase(modMain::DatabasePath);
    log.setGasBaseInfo(records::kBaseDates, records::dateValue(makeDate(2015, 6, 23, 14, 5, 9)));
    {
        platform::Database db = platform::Database::open(modMain::DatabasePath);
        records::InsertLogHead(db, log.Header(), records::kTypeInterval, 1);
    }
    EXPECT_FALSE(log.CheckDuplicate());
    {
        platform::Database db = platform::Database::open(modMain::DatabasePath);
        records::InsertLogHead(db, log.Header(), records::kTypeAlarmTrend, 1);
    }
    EXPECT_TRUE(log.CheckDuplicate());
    // Stored without an instrument is an error to the caller, a duplicate is silently skipped.
    EXPECT_NO_THROW(log.Update());
    log.setGasBaseInfo(records::kBaseUserID, "someone");
    EXPECT_THROW(log.Update(), std::logic_error);
}

// A stored alarm trend whose file is not whole (cut short) is written again as an interval log's is:
// its new file takes the place only inside the store, so a store undone (its file's sync fails before
// the commit) leaves the cut file byte for byte and tells nothing as written again; the next sound
// read writes it whole, told once.
TEST_F(AlarmTrendTest, AFileNotWholeIsReplacedOnlyByAStoreThatCommits) {
    MemoryImageBuilder b;
    b.placeAlarmTrend(0, alarmLog(0));
    ASSERT_TRUE(save(b));
    const auto store = [&](clsAlarms& logs) {
        EXPECT_TRUE(logs.ReadBinaryLog(imagePath));
        return records::StoreEachLog(logs, instrument,
                                     [](auto& log, platform::Database& db) { log.StoreInto(db); });
    };
    {
        clsAlarms logs;
        ASSERT_TRUE(store(logs));
    }
    const QString path = modMain::DataFolder + "/14/03/al07090500_SN001.Dat";
    const QByteArray whole = fileBytes(path);
    ASSERT_EQ(whole.size(), 720 * modTrendFile::kRecordSize);
    ASSERT_TRUE(QFile::resize(path, whole.size() - 4));
    const QByteArray cut = fileBytes(path);
    modTrendFile::SyncWrittenFiles();
    {
        const testsupport::FsyncProbe probe([&](const testsupport::FsyncCall& call) {
            return !call.folder && call.contents() == whole ? EIO : 0;
        });
        clsAlarms logs;
        EXPECT_THROW(store(logs), modTrendFile::TrendFileError);
        EXPECT_TRUE(logs.WrittenAgain().empty());
    }
    EXPECT_TRUE(fileBytes(path) == cut);
    EXPECT_EQ(QDir(QFileInfo(path).path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QFileInfo(path).fileName()});
    clsAlarms logs;
    ASSERT_TRUE(store(logs));
    EXPECT_EQ(logs.WrittenAgain().size(), 1u);
    EXPECT_TRUE(fileBytes(path) == whole);
    EXPECT_EQ(rowCount("Log_Head"), 1);
}

// A store again of an alarm trend whose file is not whole, killed at each of its steps (SIGKILL in a
// child process that runs it: before the old file goes aside, before the new one takes its place, before
// their syncs, right after the commit, before the old copy is removed), then the next start's walk: row
// and file agree (the rows as before where the store did not commit, its rows where it did; the cut
// file only where the whole one had not yet taken its place), nothing of the program's left beside it,
// and a second start changes nothing.
TEST_F(AlarmTrendTest, AStoreAgainKilledAtEachStepIsPutRightByTheNextStart) {
    MemoryImageBuilder b;
    b.placeAlarmTrend(0, alarmLog(0));
    ASSERT_TRUE(save(b));
    const auto store = [&] {
        clsAlarms logs;
        logs.ReadBinaryLog(imagePath);
        return records::StoreEachLog(logs, instrument,
                                     [](auto& log, platform::Database& db) { log.StoreInto(db); });
    };
    ASSERT_TRUE(store());
    const QString path = modMain::DataFolder + "/14/03/al07090500_SN001.Dat";
    const QString folder = QFileInfo(path).path(), name = QFileInfo(path).fileName();
    const QByteArray whole = fileBytes(path);
    ASSERT_EQ(whole.size(), 720 * modTrendFile::kRecordSize);
    const QByteArray cut = whole.left(whole.size() - 4);

    // The location as the cut file left it, made again before each kill.
    const QString keptDb = QDir(tempDir().path()).filePath(QStringLiteral("cut.db"));
    ASSERT_TRUE(QFile::copy(modMain::DatabasePath, keptDb));
    const auto cutLocation = [&] {
        QFile::remove(modMain::DatabasePath + QStringLiteral("-journal"));
        QFile::remove(modMain::DatabasePath);
        ASSERT_TRUE(QFile::copy(keptDb, modMain::DatabasePath));
        QFile::remove(path);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(cut), cut.size());
    };
    cutLocation();
    const auto cutRows = databaseContent(modMain::DatabasePath);
    ASSERT_TRUE(store());
    ASSERT_TRUE(fileBytes(path) == whole);
    const auto wholeRows = databaseContent(modMain::DatabasePath);

    const QString committedMark = QDir(tempDir().path()).filePath(QStringLiteral("committed"));
    bool finished = false;
    for (int killAt = 1; !finished && killAt < 20; ++killAt) {
        SCOPED_TRACE("killed at step " + std::to_string(killAt));
        cutLocation();
        ASSERT_FALSE(HasFatalFailure());
        modTrendFile::SyncWrittenFiles();
        const auto killed = testsupport::storeKilledAt(killAt, path, folder, committedMark, [&] { store(); });
        finished = killed.finished;
        const bool committed = killed.committed;
        // The row counts every record of the log, the cut file's and the whole one's alike: a whole
        // file that took the cut one's place before the kill agrees with the row and stays.
        const bool wholeInPlace = fileBytes(path) == whole;

        for (int start = 0; start < 2; ++start) {
            EXPECT_TRUE(records::PutRightTrendFiles(modMain::DatabasePath, modMain::DataFolder,
                                                    QStringLiteral(".Dat.deleting"))
                            .isEmpty());
            EXPECT_EQ(difference(committed ? wholeRows : cutRows, databaseContent(modMain::DatabasePath)),
                      "");
            EXPECT_TRUE(fileBytes(path) == (committed || wholeInPlace ? whole : cut))
                << fileBytes(path).size() << " bytes";
            EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{name});
        }
    }
    EXPECT_TRUE(finished) << "the store was killed at every step it was asked to pass";
}
