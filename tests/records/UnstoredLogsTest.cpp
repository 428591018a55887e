// The logs a walk leaves unstored are listed with what the person is told of them: a full interval
// ring whose newest log stopped at its page's last byte (its end cannot be told) lists that log alone,
// by its kind, serial number, start and header; a sound ring lists none. Which lines of FailLine name
// damage and which name a log kept for its untold end.

#include <QDir>
#include <QFile>

#include <cmath>

#include "records/Damage.h"
#include "records/LogBatch.h"
#include "records/LogType.h"
#include "records/UnstoredLogs.h"
#include "records/clsIntervals.h"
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
