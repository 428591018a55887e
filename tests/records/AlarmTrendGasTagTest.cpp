// One damaged gas tag in an alarm-trend header (header +3Ch, +56h, +70h, +8Ah) changed to another
// valid tag moves its gas block to another slot: onto a slot that has a block already (the header
// reader's rule keeps the later block: one gas read with another's decimals, the other left without
// its block), onto the sixth slot, which no gas channel fills, or onto the empty fifth (its own gas
// then has samples under set mask bits and no block, an error of the sample scan, unless the tag's
// family puts an interval trend's tag among a bar-hole measurement's). Each is damage: the log is named, the
// erase is held (a non-empty FailLine), and nothing stored changes: no gas's samples are stored as no data or
// with another gas's decimals, a copy of the log stored by an earlier download keeps its samples, and the
// other logs are stored as a read of the sound memory stores them.
//
// Every tag byte of the damaged header gets every value that moves it: the tags 02h-07h, 22h-27h and
// 42h-47h of the other five slots (15 values), in rings whose newest block is whole and partly
// written, the damaged log at the ring's first, a middle and its newest block.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <map>
#include <vector>

#include "core/modBinaryDump.h"
#include "core/modMainDatabase.h"
#include "records/Damage.h"
#include "records/LogBatch.h"
#include "records/LogType.h"
#include "records/clsAlarms.h"
#include "tests/download/DatabaseContent.h"
#include "tests/download/EveryKindImage.h"
#include "tests/records/RecordsTestBase.h"

using namespace testimage;
namespace bd = modBinaryDump;

namespace {

// An alarm trend of everykind's, dated `day` of June 2024, with `samples` samples written (the rest of
// its block erased, as in a newest block the instrument is still writing).
AlarmTrendLog alarmLog(int block, int day, int samples = 720, quint8 tagBase = 0x02) {
    AlarmTrendLog log = everykind::alarmLog(block, tagBase);
    log.header.date = RawDate::of(2024, 6, day, 12, 0, 0);
    log.samples.resize(size_t(samples));
    return log;
}

struct Layout {
    const char* name;
    QByteArray image;
    int damaged;  // the ring block whose header's tags are changed
};

// Four logs in blocks 0 to 3, the newest in block 3, whole or partly written; block 1's tags are
// 22h-25h, the others' 02h-05h.
QByteArray linearRing(int newestSamples) {
    MemoryImageBuilder b;
    for (int k = 0; k < 4; ++k)
        b.placeAlarmTrend(k, alarmLog(k, 1 + k, k == 3 ? newestSamples : 720, k == 1 ? 0x22 : 0x02));
    return b.image();
}

// A ring written round: the older logs in blocks 6 to 9, the newest partly written in block 0, the
// blocks between erased.
QByteArray wrappedRing() {
    MemoryImageBuilder b;
    for (int k = 6; k < 10; ++k) b.placeAlarmTrend(k, alarmLog(k, k));
    b.placeAlarmTrend(0, alarmLog(0, 20, 500));
    return b.image();
}

std::vector<Layout> layouts() {
    return {
        {"newest block whole, the damaged log the ring's first", linearRing(720), 0},
        {"newest block whole, the damaged log a middle one (tags 22h-25h)", linearRing(720), 1},
        {"newest block whole, the damaged log the newest", linearRing(720), 3},
        {"newest block partly written, the damaged log the newest", linearRing(400), 3},
        {"ring written round, newest block partly written at the ring's first, the damaged log the newest",
         wrappedRing(), 0},
    };
}

qint32 blockAddress(int block) {
    return bd::kAlarmTrendStart + block * bd::kAlarmBlockSize;
}

// What a data location holds after an import: its database's rows and every trend file's bytes.
struct Stored {
    std::map<QString, QStringList> rows;
    std::map<QString, QByteArray> files;  // by path under the data folder
};

class AlarmTrendGasTagTest : public RecordsDbTest {
protected:
    void SetUp() override {
        RecordsDbTest::SetUp();
        if (QFileInfo(QStringLiteral("/dev/shm")).isWritable() && m_memory.isValid())
            imagePath = m_memory.filePath(QStringLiteral("ZD4410.DAT"));
    }

    // A data location of its own, fresh or a copy of `from`, the program's paths pointing into it: in
    // memory where the system offers it, as every case stores twice.
    QString locationPath(const QString& name) const {
        const bool memory = QFileInfo(QStringLiteral("/dev/shm")).isWritable() && m_memory.isValid();
        return memory ? m_memory.filePath(name) : tempDir().filePath(name);
    }
    void useLocation(const QString& name, const QString& from = QString()) {
        const QString path = locationPath(name);
        QDir(path).removeRecursively();
        QDir().mkpath(path + "/Data");
        modMain::DataFolder = path + "/Data";
        modMain::DatabasePath = path + "/ZD4410.db";
        if (from.isEmpty()) {
            modMain::CreateLogDatabase(modMain::DatabasePath);
            return;
        }
        ASSERT_TRUE(QFile::copy(from + "/ZD4410.db", modMain::DatabasePath));
        QDirIterator it(from + "/Data", QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            const QString to = modMain::DataFolder + '/' + QDir(from + "/Data").relativeFilePath(file);
            QDir().mkpath(QFileInfo(to).path());
            ASSERT_TRUE(QFile::copy(file, to));
        }
    }

    // One import of the image's alarm trends, as the download runs it: read, then every log stored in
    // one transaction. The collection stays for a look at its logs.
    void import(const QByteArray& bytes, clsAlarms& logs) {
        image.image() = bytes;
        saveImage();
        logs.ReadBinaryLog(imagePath);
        records::StoreEachLog(logs, instrument, [](clsAlarm& l, platform::Database& db) { l.StoreInto(db); });
    }

    static Stored stored() {
        Stored s;
        s.rows = databaseContent(modMain::DatabasePath);
        QDirIterator it(modMain::DataFolder, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            QFile f(file);
            EXPECT_TRUE(f.open(QIODevice::ReadOnly));
            s.files[QDir(modMain::DataFolder).relativeFilePath(file)] = f.readAll();
        }
        return s;
    }

    QTemporaryDir m_memory{QStringLiteral("/dev/shm/zd-alarm-tags-XXXXXX")};
};

// True when the four gas tags of the header at `block` hold an interval trend's (02h-07h) and a
// bar-hole measurement's (42h-47h).
bool modesMixed(const QByteArray& image, qint32 block) {
    bool mode[2] = {};
    for (int gas = 0; gas < 4; ++gas)
        if (const int m =
                bd::SamplingOfTag(quint8(image[block + bd::kHeaderGasOffset + gas * bd::kGasBlockSize]));
            m >= 0)
            mode[m] = true;
    return mode[0] && mode[1];
}

// The tags that move the gas block of slot `own` to another slot, with that slot.
std::vector<std::pair<quint8, int>> movingTags(int own) {
    std::vector<std::pair<quint8, int>> out;
    for (quint8 base : {quint8(0x02), quint8(0x22), quint8(0x42)})
        for (int slot = 0; slot < 6; ++slot)
            if (slot != own) out.emplace_back(quint8(base + slot), slot);
    return out;
}

TEST_F(AlarmTrendGasTagTest, EveryTagMovedToAnotherSlotIsNamedTheEraseHeldAndNothingStoredChanges) {
    int cases = 0;
    for (const Layout& layout : layouts()) {
        SCOPED_TRACE(layout.name);
        // What a read of the sound memory stores, into a fresh location.
        useLocation(QStringLiteral("sound"));
        clsAlarms soundLogs;
        import(layout.image, soundLogs);
        ASSERT_EQ(soundLogs.FailLine(), QString()) << "the sound ring names damage";
        const Stored sound = stored();
        const QString soundLocation = locationPath(QStringLiteral("sound"));
        const qint32 block = blockAddress(layout.damaged);
        const auto damagedLog = soundLogs.Item(records::ImageKey(block));
        ASSERT_TRUE(damagedLog);
        const QString names = damagedLog->Header().Names;
        const QString file = QDir(modMain::DataFolder).relativeFilePath(damagedLog->TrendFilePath());
        ASSERT_TRUE(sound.files.count(file));
        // The sound store without the damaged log: its head row and its trend file.
        Stored others = sound;
        others.files.erase(file);
        QStringList& heads = others.rows[QStringLiteral("log_head")];
        const qsizetype headsBefore = heads.size();
        heads.removeIf(
            [&](const QString& row) { return row.contains(QStringLiteral("Names=") + names + "|"); });
        ASSERT_EQ(heads.size(), headsBefore - 1);

        for (int gas = 0; gas < 4; ++gas) {
            const qint32 tagAt = block + bd::kHeaderGasOffset + gas * bd::kGasBlockSize;
            const quint8 was = quint8(layout.image[tagAt]);
            ASSERT_EQ(bd::GasSlotOfTag(was), gas);
            for (const auto& [tag, slot] : movingTags(gas)) {
                SCOPED_TRACE(QStringLiteral("%1h %2h -> %3h (slot %4 to %5)")
                                 .arg(tagAt, 5, 16, QLatin1Char('0'))
                                 .arg(was, 2, 16, QLatin1Char('0'))
                                 .arg(tag, 2, 16, QLatin1Char('0'))
                                 .arg(gas)
                                 .arg(slot)
                                 .toUpper()
                                 .toStdString());
                QByteArray damaged = layout.image;
                damaged[tagAt] = char(tag);
                ++cases;
                // Onto a slot with a block: two blocks for one slot. Onto the sixth: no channel has it.
                // Onto the fifth: tags of both sampling modes, or its own gas's samples under set mask
                // bits, without a block.
                const char* what = slot < 4                     ? records::kGasTagListedTwice
                                   : slot == 5                  ? records::kGasSlotNoChannel
                                   : modesMixed(damaged, block) ? records::kSamplingModesMixed
                                                                : records::kSampleOfUnlistedGas;
                const QString line = records::DamageLine(records::kAlarmTrendBlock, block, what);

                // A first download: the damaged log named and not stored, the others stored as usual.
                useLocation(QStringLiteral("first"));
                clsAlarms first;
                import(damaged, first);
                // A non-empty FailLine holds the erase.
                EXPECT_EQ(first.FailLine().toStdString(), line.toStdString());
                ASSERT_TRUE(first.Item(records::ImageKey(block)));
                EXPECT_TRUE(first.Item(records::ImageKey(block))->Error());
                // Listed for the person, at its header's block.
                ASSERT_EQ(first.Unstored().size(), 1u);
                EXPECT_EQ(first.Unstored().front().place, block);
                EXPECT_EQ(first.Unstored().front().serialNo, damagedLog->Header().SerialNo);
                EXPECT_EQ(first.Unstored().front().start, damagedLog->Header().Dates);
                EXPECT_EQ(first.Unstored().front().kind, records::kTypeAlarmTrend);
                const Stored firstStored = stored();
                EXPECT_TRUE(firstStored.rows == others.rows) << difference(others.rows, firstStored.rows);
                EXPECT_TRUE(firstStored.files == others.files) << "trend files differ";

                // A later download of the same memory, the log stored by an earlier one: it keeps its
                // samples, and nothing else changes either.
                useLocation(QStringLiteral("again"), soundLocation);
                clsAlarms again;
                import(damaged, again);
                EXPECT_EQ(again.FailLine().toStdString(), line.toStdString());
                const Stored againStored = stored();
                EXPECT_TRUE(againStored.rows == sound.rows) << difference(sound.rows, againStored.rows);
                EXPECT_TRUE(againStored.files == sound.files) << "trend files differ";
            }
        }
    }
    EXPECT_EQ(cases, 5 * 4 * 15);
}

// The samples of a gas the header has no block for under set mask bits: the word 0 and the markers are
// as the instrument writes them (no error); any other word is damage whatever changed, the
// tag, the mask or the word, and one such sample is enough.
TEST_F(AlarmTrendGasTagTest, ASampleOfAGasWithoutABlockIsDamageUnlessItsWordIsZeroOrAMarker) {
    struct Case {
        const char* name;
        int sample;
        quint8 mask;
        quint16 word4;  // the word of gas slot 4, which has no block
        bool damage;
    };
    const Case cases[] = {
        {"word 0 under its mask bit", 0, 0x1F, 0x0000, false},
        {"FF FF under its mask bit", 100, 0x1F, kWordNoData, false},
        {"FE FE under its mask bit", 100, 0x1F, kWordFailed, false},
        {"DD DD under its mask bit", 100, 0x1F, kWordOver, false},
        {"a plain word without its mask bit", 100, 0x0F, 0x1234, false},
        {"a plain word under its mask bit, the first sample", 0, 0x1F, 0x0001, true},
        {"a plain word under its mask bit, the last sample", 719, 0x1F, 0x1234, true},
        {"DD FE, no marker, under its mask bit", 360, 0x1F, 0xDDFE, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        useLocation(QStringLiteral("samples"));
        MemoryImageBuilder b;
        for (int k = 0; k < 3; ++k) {
            AlarmTrendLog log = alarmLog(k, 1 + k);
            if (k == 1) {
                log.samples[size_t(c.sample)].mask = c.mask;
                log.samples[size_t(c.sample)].words[4] = c.word4;
            }
            b.placeAlarmTrend(k, log);
        }
        clsAlarms logs;
        import(b.image(), logs);
        const QString line =
            c.damage ? records::DamageLine(records::kAlarmTrendBlock, 0x13000, records::kSampleOfUnlistedGas)
                     : QString();
        EXPECT_EQ(logs.FailLine().toStdString(), line.toStdString());
        EXPECT_EQ(logs.Item(records::ImageKey(0x13000))->Error(), c.damage);
        ASSERT_EQ(logs.Unstored().size(), c.damage ? 1u : 0u);
        if (c.damage) EXPECT_EQ(logs.Unstored().front().place, 0x13000);
        EXPECT_EQ(rowCount("Log_Head"), c.damage ? 2 : 3);
        EXPECT_EQ(QFile::exists(logs.Item(records::ImageKey(0x13000))->TrendFilePath()), !c.damage);
    }
}

// Two neighbouring logs with the same damage are one stretch, as every other alarm-trend damage is.
TEST_F(AlarmTrendGasTagTest, NeighbouringLogsWithSamplesOfAGasWithoutABlockAreOneLine) {
    useLocation(QStringLiteral("stretch"));
    MemoryImageBuilder b;
    for (int k = 0; k < 3; ++k) b.placeAlarmTrend(k, alarmLog(k, 1 + k));
    b.putByte(0x10000 + 0x8A, 0x06);  // the fourth block of each of the first two: slot 3 to slot 4
    b.putByte(0x13000 + 0x8A, 0x26);
    clsAlarms logs;
    import(b.image(), logs);
    EXPECT_EQ(logs.FailLine().toStdString(),
              "Alarm Trend blocks 10000h-15FFFh: 2 blocks holding samples of a gas their log's header "
              "does not list");
    EXPECT_EQ(rowCount("Log_Head"), 1);
}

}  // namespace
