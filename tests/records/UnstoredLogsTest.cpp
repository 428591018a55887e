// The logs a walk leaves unstored are listed with what the person is told of them: a full interval
// ring whose newest log stopped at its page's last byte (its end cannot be told) lists that log alone,
// by its kind, serial number, start and header; a sound ring lists none. In the other regions every
// log in which damage was named is marked Error (so it stores nothing) and listed with its place,
// whatever named it, and so is an alarm trend whose trend file cannot be written. Which lines of
// FailLine name damage and which name a log kept for its untold end.

#include <QDir>
#include <QFile>

#include <cmath>

#include "records/Damage.h"
#include "records/LogBatch.h"
#include "records/LogType.h"
#include "records/UnstoredLogs.h"
#include "records/clsAlarmEvents.h"
#include "records/clsAlarms.h"
#include "records/clsHistorys.h"
#include "records/clsIntervals.h"
#include "records/clsPowerEvents.h"
#include "records/clsSnapShots.h"
#include "records/clsTroubleEvents.h"
#include "tests/download/EveryKindImage.h"
#include "tests/records/RecordsTestBase.h"
#include "tests/support/image/IntervalRingWriter.h"
#include "tests/support/image/NextRingLog.h"

namespace {

using testimage::FullRingWish;
using testimage::IntervalRingWriter;
using testimage::Ring;

class UnstoredLogsTest : public RecordsDbTest {
protected:
    // The ring read by a fresh collection.
    void read(const Ring& ring, clsIntervals& logs) {
        testimage::MemoryImageBuilder b;
        b.put(0x40000, ring.bytes);
        freshImage(b.image());
        logs.ReadBinaryLog(imagePath);
    }
};

TEST_F(UnstoredLogsTest, ANewestLogStoppedAtItsPagesLastByteIsListedAloneWithItsStartAndPlace) {
    int kept = 0;
    for (quint32 seed = 3200; seed < 3204; ++seed) {
        SCOPED_TRACE(seed);
        const Ring ring =
            IntervalRingWriter(seed).full({.minGapPages = 1, .newestStop = FullRingWish::Stop::NoRoom});
        clsIntervals logs;
        read(ring, logs);
        ASSERT_TRUE(logs.FailLine().contains(QLatin1String(records::kNewestEndUnknown)))
            << logs.FailLine().toStdString();
        const testimage::StoredInterval& newest = ring.logs.back();
        ASSERT_EQ(logs.Unstored().size(), 1u);
        const records::UnstoredLog& log = logs.Unstored().front();
        EXPECT_EQ(log.kind, newest.barHole ? records::kTypeBarHole : records::kTypeInterval);
        EXPECT_EQ(log.why, records::UnstoredWhy::EndCutOff);
        EXPECT_TRUE(log.endUntold());
        EXPECT_EQ(log.place, newest.header);
        EXPECT_EQ(qint64(std::llround(log.start * 86400.0)), newest.start);
        EXPECT_TRUE(newest.names.endsWith(QLatin1Char('_') + log.serialNo)) << log.serialNo.toStdString();
        ++kept;
    }
    EXPECT_EQ(kept, 4);
}

// What the screen says comes next: once the instrument has written its next log after the kept one,
// the ring tells where the kept log ended, and a read stores every log whose header the next log did
// not write over, the kept one too, and names nothing. Rings of several shapes: the clock set back,
// the overwritten log without its trailer, the oldest header near the ring's end.
TEST_F(UnstoredLogsTest, TheInstrumentsNextLogSettlesTheKeptLog) {
    for (quint32 seed = 3200; seed < 3216; ++seed) {
        SCOPED_TRACE(seed);
        IntervalRingWriter writer(seed);
        FullRingWish wish{.minGapPages = 1, .newestStop = FullRingWish::Stop::NoRoom};
        wish.clockSetBack = seed % 3 == 1;
        wish.tailWithoutTrailer = seed % 4 == 2;
        if (seed % 5 == 3) wish.oldestPage = std::pair{0x4F000, 0x4FF00};
        const Ring ring = writer.full(wish);
        clsIntervals kept;
        read(ring, kept);
        ASSERT_EQ(kept.Unstored().size(), 1u) << kept.FailLine().toStdString();

        Ring next = ring;
        const testimage::RingLog nextLog = testimage::NextLogOf(ring, writer, 12);
        next.bytes = testimage::WithNextLog(ring, nextLog);
        QFile::remove(modMain::DatabasePath);
        modMain::CreateLogDatabase(modMain::DatabasePath);
        clsIntervals logs;
        read(next, logs);
        EXPECT_TRUE(logs.FailLine().isEmpty()) << logs.FailLine().toStdString();
        EXPECT_TRUE(logs.Unstored().empty());
        EXPECT_TRUE(records::StoreEachLog(logs, instrument,
                                          [](clsInterval& l, platform::Database& db) { l.StoreInto(db); }));
        const auto storedAs = [this](const QString& names) {
            return query(QStringLiteral("SELECT COUNT(*) AS n FROM Log_Head WHERE Names = ?"), {names})
                .toInt(0, "n");
        };
        EXPECT_EQ(storedAs(testimage::expectedStore(nextLog).names), 1) << "the next log";
        for (const testimage::StoredInterval& log : ring.logs) {
            const qint32 at = log.header - 0x40000;
            if (!log.stored || next.bytes.mid(at, 0x40) != ring.bytes.mid(at, 0x40)) continue;
            EXPECT_EQ(storedAs(log.names), 1)
                << log.names.toStdString() << (&log == &ring.logs.back() ? ", the log kept before" : "");
        }
    }
}

TEST_F(UnstoredLogsTest, ASoundFullRingListsNone) {
    for (quint32 seed = 3210; seed < 3212; ++seed) {
        clsIntervals logs;
        read(IntervalRingWriter(seed).full(), logs);
        EXPECT_TRUE(logs.FailLine().isEmpty()) << logs.FailLine().toStdString();
        EXPECT_TRUE(logs.Unstored().empty());
    }
}

// What one walk of a region left: its FailLine, the logs it listed, the keys of those marked Error.
struct Walked {
    QString failLine;
    records::UnstoredLogs unstored;
    QStringList errors;
};

template <class Collection>
Walked walk(const QString& path) {
    Collection logs;
    try {
        logs.ReadBinaryLog(path);
    } catch (...) {
        // A trend file that cannot be written ends the walk; what it listed counts.
    }
    Walked w{logs.FailLine(), logs.Unstored(), {}};
    for (const auto& [key, log] : logs)
        if (log->Error()) w.errors << key;
    return w;
}

// The byte of a header's month, and the first byte of a page's list after the header.
qint32 month(const testimage::LogHeader& h) {
    return h.size() - 6;
}
qint32 listOf(const testimage::LogHeader& h) {
    return h.size() + 2;
}

TEST_F(UnstoredLogsTest, EachLogInWhichAPageOrBlockWalkNamedDamageIsListedAndStoresNothing) {
    using records::UnstoredWhy;
    struct Case {
        const char* name;
        Walked (*walk)(const QString&);
        std::function<void(testimage::MemoryImageBuilder&)> damage;
        int kind;
        qint64 place;
        UnstoredWhy why = UnstoredWhy::Damaged;
    };
    const testimage::LogHeader event = everykind::eventPage(0).header,
                               history = everykind::historyPage(0, false).header;
    const testimage::LogHeader snapshot = everykind::snapshotPage(0).header,
                               alarm = everykind::alarmLog(1).header;
    auto at = [](qint32 address, quint8 value) {
        return [address, value](testimage::MemoryImageBuilder& b) { b.putByte(address, value); };
    };
    const Case cases[] = {
        {"a power event's month 13", &walk<clsPowerEvents>, at(0x200 + 3, 13), records::kTypePowerEvents,
         0x200},
        {"an alarm event list read short", &walk<clsAlarmEvents>, at(0x50100 + listOf(event) + 2, 0xFF),
         records::kTypeAlarmEvents, 0x50100},
        // Gas tags to the page's end: the header runs past it.
        {"an alarm event header past its page", &walk<clsAlarmEvents>,
         [](testimage::MemoryImageBuilder& b) { b.fill(0x50000 + 60, 0x100 - 60, 0x02); },
         records::kTypeAlarmEvents, 0x50000},
        {"an alarm event header's CH4 tag of the sixth slot", &walk<clsAlarmEvents>, at(0x50000 + 60, 0x07),
         records::kTypeAlarmEvents, 0x50000},
        {"a trouble event page's month 13", &walk<clsTroubleEvents>, at(0x60100 + month(event), 13),
         records::kTypeTroubleEvents, 0x60100},
        {"a snapshot's year FFh", &walk<clsSnapShots>, at(0x30100 + month(snapshot) - 1, 0xFF),
         records::kTypeSnapShot, 0x30100},
        {"a snapshot's O2 tag of the sixth slot", &walk<clsSnapShots>, at(0x30000 + 60 + 26, 0x37),
         records::kTypeSnapShot, 0x30000},
        // A bar-hole tag among the snapshot's: 02h-05h and one 42h.
        {"a snapshot's tags of both sampling modes", &walk<clsSnapShots>,
         [](testimage::MemoryImageBuilder& b) {
             testimage::SnapshotLog log = everykind::snapshotPage(1);
             log.header = testimage::LogHeader::withFourGases(0x02);
             log.header.serialNo = "SN-E2E";
             b.placeSnapshotPage(1, log);
             b.putByte(0x30100 + 60 + 26, 0x43);
         },
         records::kTypeSnapShot, 0x30100},
        {"a calibration entry of a gas entered already", &walk<clsHistorys>,
         at(0x70000 + listOf(history) + 5, 0x60), records::kTypeHistory, 0x70000},
        {"a bump test page's month 13", &walk<clsHistorys>, at(0x70100 + month(history), 13),
         records::kTypeBump, 0x70100},
        {"an alarm trend's month 13", &walk<clsAlarms>, at(0x13000 + month(alarm), 13),
         records::kTypeAlarmTrend, 0x13000},
        {"an alarm trend header's kind byte 11h", &walk<clsAlarms>, at(0x13004, 0x11),
         records::kTypeAlarmTrend, 0x13000},
        {"an alarm trend's O2 tag of the sixth slot", &walk<clsAlarms>, at(0x10000 + 60 + 26, 0x07),
         records::kTypeAlarmTrend, 0x10000},
        // A folder where the first alarm trend's file should be: the walk ends there.
        {"an alarm trend whose file cannot be opened", &walk<clsAlarms>,
         [](testimage::MemoryImageBuilder&) {
             QDir().mkpath(QDir(modMain::DataFolder).filePath(QStringLiteral("24/06/al01120000_SN-E2E.Dat")));
         },
         records::kTypeAlarmTrend, 0x10000, UnstoredWhy::FileNotWritten},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testimage::MemoryImageBuilder b;
        b.image() = everykind::image(2);
        freshImage(b.image());
        c.damage(b);
        image.image() = b.image();
        saveImage();
        const Walked w = c.walk(imagePath);
        EXPECT_EQ(w.failLine.isEmpty(), c.why == UnstoredWhy::FileNotWritten) << w.failLine.toStdString();
        ASSERT_EQ(w.unstored.size(), 1u) << w.failLine.toStdString();
        const records::UnstoredLog& log = w.unstored.front();
        EXPECT_EQ(log.kind, c.kind);
        EXPECT_EQ(log.place, c.place);
        EXPECT_EQ(log.why, c.why);
        EXPECT_EQ(w.errors, QStringList{records::ImageKey(c.place)});
    }
}

// Headers in a row whose mark changed, in a linear ring and before a wrapped ring's oldest whole
// header: each begins a log that is named, listed and not stored, however many stand in a row. Read
// damaged twice into one data location, then sound: every log stored once.
TEST_F(UnstoredLogsTest, EachOfDamagedHeadersInARowIsNamedAndListed) {
    struct Shape {
        const char* name;
        qint32 from;  // where the first log is placed
        int first;    // the first damaged header's log
        // What the first is named: after a trailer, where a record mark is due, a changed mark is
        // a place without its mark.
        const char* firstWhat;
    };
    const Shape shapes[] = {{"linear", 0x40000, 1, records::kNoRecordMark},
                            {"wrapped, before its oldest whole header", 0x4F000, 0, records::kDamagedHeader}};
    for (const Shape& shape : shapes) {
        for (int row : {2, 3}) {
            SCOPED_TRACE(std::string(shape.name) + ", " + std::to_string(row) + " in a row");
            std::vector<testimage::IntervalLog> logs;
            for (int n = 0; n < 14; ++n) {
                logs.push_back(everykind::intervalLog(n, 60));
                logs.back().startOnNewPage = n == 0;
            }
            testimage::MemoryImageBuilder b;
            const std::vector<testimage::IntervalPlacement> at = b.placeIntervalLogs(logs, shape.from);
            const QByteArray sound = b.image();
            std::vector<qint64> damaged;
            QStringList lines;
            for (int n = shape.first; n < shape.first + row; ++n) {
                const qint32 h = at[size_t(n)].header;
                b.putByte(h + 1, 0xEF);
                damaged.push_back(h);
                lines << records::DamageLine(records::kIntervalPage, h,
                                             n == shape.first ? shape.firstWhat : records::kDamagedHeader);
            }
            QFile::remove(modMain::DatabasePath);
            modMain::CreateLogDatabase(modMain::DatabasePath);
            QDir(modMain::DataFolder).removeRecursively();
            QDir().mkpath(modMain::DataFolder);
            const auto readStored = [&](const QByteArray& bytes) {
                image.image() = bytes;
                saveImage();
                clsIntervals read;
                read.ReadBinaryLog(imagePath);
                EXPECT_TRUE(records::StoreEachLog(
                    read, instrument, [](clsInterval& l, platform::Database& db) { l.StoreInto(db); }));
                std::vector<qint64> listed;
                for (const records::UnstoredLog& log : read.Unstored()) {
                    EXPECT_EQ(log.why, records::UnstoredWhy::Damaged);
                    EXPECT_EQ(log.serialNo, QStringLiteral("SN-E2E"));
                    listed.push_back(log.place);
                }
                return std::pair{read.FailLine(), listed};
            };
            for (int pass = 0; pass < 2; ++pass) {
                const auto [failLine, listed] = readStored(b.image());
                EXPECT_EQ(failLine.toStdString(), lines.join(QStringLiteral("\r\n")).toStdString());
                EXPECT_EQ(listed, damaged);
                EXPECT_EQ(rowCount("Log_Head"), int(logs.size()) - row);
            }
            const auto [failLine, listed] = readStored(sound);
            EXPECT_TRUE(failLine.isEmpty()) << failLine.toStdString();
            EXPECT_TRUE(listed.empty());
            EXPECT_EQ(rowCount("Log_Head"), int(logs.size()));
        }
    }
}

TEST(NamesDamage, OnlyTheLinesOfAKeptLogAndItsDisputedPlacesNameNoDamage) {
    using records::DamageLine;
    using records::kIntervalPage;
    const struct {
        QString line;
        bool damage;
    } cases[] = {
        {DamageLine(kIntervalPage, 0x4F300, records::kNewestEndUnknown), false},
        {DamageLine(kIntervalPage, 0x4F300, records::kLogEndUntold), false},
        {DamageLine(kIntervalPage, 0x4F400, records::kSeamDisputed), false},
        {DamageLine(kIntervalPage, 0x4F400, records::kDamagedTrailer), true},
        {DamageLine(kIntervalPage, 0x49900, 0x4AFFF, 1472, records::kRecordOfUnlistedGas), true},
        {DamageLine(records::kAlarmTrendBlock, 0x13000, records::kBlockWordPastRing), true},
        {QStringLiteral("Interval Trend log iv31230350_WILD damaged, not stored: interval trend sample dated "
                        "past 9999-12-31"),
         true},
    };
    for (const auto& c : cases) EXPECT_EQ(records::NamesDamage(c.line), c.damage) << c.line.toStdString();
}

}  // namespace
