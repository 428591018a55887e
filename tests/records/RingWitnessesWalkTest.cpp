// What the ring's witnesses tell the walk, read in seconds from sound rings the instrument writes and
// from one changed byte of them: a newest log that lost its power before its trailer in a ring written
// past its end is stored; a run raised in a full ring's newest log, stopped without its trailer, is
// weighed where the writing stopped; a trailer's summary of a gas its header lacks is named as such;
// a changed log number in a ring with a blank page names its own log, which is kept back. Each is read
// into a real database and the stored logs compared with the ring's own list.

#include <map>
#include <optional>
#include <set>

#include "core/IntervalRingUnits.h"
#include "core/modBinaryDump.h"
#include "records/Damage.h"
#include "records/LogBatch.h"
#include "records/clsIntervals.h"
#include "tests/records/RecordsTestBase.h"
#include "tests/support/image/IntervalRingWriter.h"

namespace {

namespace bd = modBinaryDump;
using testimage::FullRingWish;
using testimage::IntervalRingWriter;
using testimage::Ring;
using testimage::StoredInterval;

constexpr qint32 kRing = 0x40000;

struct Imported {
    QString failLine;
    std::vector<qint64> listed;  // the places of the logs listed unstored
    std::set<QString> stored;    // names in Log_Head
};

class RingWitnessesWalkTest : public RecordsDbTest {
protected:
    // The ring (its bytes, or changed ones) read and stored into a fresh database.
    Imported import(const QByteArray& ringBytes) {
        QFile::remove(modMain::DatabasePath);
        modMain::CreateLogDatabase(modMain::DatabasePath);
        testimage::MemoryImageBuilder b;
        b.put(kRing, ringBytes);
        freshImage(b.image());
        clsIntervals logs;
        logs.ReadBinaryLog(imagePath);
        EXPECT_TRUE(records::StoreEachLog(logs, instrument,
                                          [](clsInterval& l, platform::Database& db) { l.StoreInto(db); }));
        Imported r{logs.FailLine(), {}, {}};
        for (const records::UnstoredLog& log : logs.Unstored()) r.listed.push_back(log.place);
        const platform::RecordSet rows = query(QStringLiteral("SELECT Names FROM Log_Head"));
        for (int i = 0; i < rows.rowCount(); ++i) r.stored.insert(rows.toText(i, "Names"));
        return r;
    }

    // The ring's logs stored, save the one whose header is at `except`.
    static std::set<QString> storedOf(const Ring& ring, qint32 except = -1) {
        std::set<QString> names;
        for (const StoredInterval& log : ring.logs)
            if (log.stored && log.header != except) names.insert(log.names);
        return names;
    }
};

QString line(qint32 address, const char* what) {
    return records::DamageLine(records::kIntervalPage, address, what);
}

// The decode's units of the log whose header is at `header` (a ring address): from its header up to
// the next header or `end`, round the ring's end.
std::vector<bd::RingUnit> unitsOfLog(const bd::DecodedRing& ring, qint32 header, qint32 end = -1) {
    const std::vector<bd::RingUnit>& units = ring.units;
    size_t first = 0;
    while (first < units.size() && units[first].at != header) ++first;
    std::vector<bd::RingUnit> out;
    if (first == units.size()) return out;
    out.push_back(units[first]);
    for (size_t k = (first + 1) % units.size(); k != first; k = (k + 1) % units.size()) {
        const bd::RingUnit& u = units[k];
        if (u.at == end || u.unit == bd::IntervalUnit::Header || u.unit == bd::IntervalUnit::DamagedHeader)
            break;
        out.push_back(u);
    }
    return out;
}

bd::DecodedRing decode(const Ring& ring) {
    testimage::MemoryImageBuilder b;
    b.put(kRing, ring.bytes);
    return bd::DecodeRing(b.image());
}

// Rings with blank pages whose newest log runs without its trailer: filled to a page, written past
// the ring's end after a log that lost its power, or written round with the pages between the newest
// log and the oldest header erased, the oldest header's page begun by the overwritten log's tail. The
// blank page ends the newest log: it is stored as written, never weighed with the tail after the blank
// pages (which would make its samples run ahead of its other gases).
TEST_F(RingWitnessesWalkTest, ANewestLogWithoutItsTrailerEndsAtTheBlankPages) {
    std::vector<Ring> rings;
    for (quint32 seed = 7300; seed < 7308; ++seed) {
        IntervalRingWriter writer(seed, {.newestWithoutTrailer = true});
        rings.push_back(seed % 2 ? writer.gapped(0x48000 + 0x1000 * qint32(seed % 5), 1 + int(seed % 3))
                                 : writer.linearFilled(160 + int(seed % 7) * 8));
    }
    // Rings whose oldest header's page begins with samples, and no trailer, of the log the newest
    // one wrote over, of gases the newest log lists.
    for (quint32 seed : {7306u, 7308u, 7313u, 7316u, 7322u}) {
        rings.push_back(IntervalRingWriter(seed).full({.oldestAtPageStart = false,
                                                       .minGapPages = 1,
                                                       .newestStop = FullRingWish::Stop::WithRoom,
                                                       .tailGasListed = true,
                                                       .tailWithoutTrailer = true}));
        rings.back().bytes = rings.back().gapErased();
    }
    for (const Ring& ring : rings) {
        SCOPED_TRACE(ring.describe().toStdString());
        bool trailer = false;
        for (const bd::RingUnit& u :
             unitsOfLog(decode(ring), ring.logs.back().header, ring.newestEnd % 0x10000 + kRing))
            trailer = trailer || u.unit == bd::IntervalUnit::Trailer;
        ASSERT_FALSE(trailer);
        ASSERT_TRUE(ring.logs.back().stored);
        const Imported got = import(ring.bytes);
        EXPECT_TRUE(got.failLine.isEmpty()) << got.failLine.toStdString();
        EXPECT_TRUE(got.listed.empty());
        EXPECT_EQ(got.stored, storedOf(ring));
    }
}

// The newest log of a full ring stopped without its trailer, its gases sampled alike, each gas's last
// run raised by one and by two: one ahead of the others is a read the instrument could write (an
// interval cut after that gas's sample), stored as read; two ahead are samples the instrument never
// took (it samples every gas each interval), named, and the log kept on the instrument. The newest log
// is weighed where its writing stopped, not up to the oldest header past the overwritten tail.
TEST_F(RingWitnessesWalkTest, ARunRaisedInAFullRingsStoppedNewestLogIsWeighedWhereTheWritingStopped) {
    int named = 0, storedAsRead = 0;
    for (quint32 seed = 7320; seed < 7328; ++seed) {
        const Ring ring = IntervalRingWriter(seed).full({.newestStop = FullRingWish::Stop::WithRoom});
        SCOPED_TRACE(ring.describe().toStdString());
        ASSERT_TRUE(import(ring.bytes).failLine.isEmpty());
        const StoredInterval& newest = ring.logs.back();
        std::map<int, int> count;    // samples per gas slot
        std::map<int, qint32> last;  // the last sample record of each gas slot
        for (const bd::RingUnit& u :
             unitsOfLog(decode(ring), newest.header, ring.newestEnd % 0x10000 + kRing)) {
            if (!u.isSample()) continue;
            count[u.slot()] += u.run;
            last[u.slot()] = u.at;
        }
        if (count.size() < 2) continue;  // one gas: no other count to weigh it against
        int fewest = count.begin()->second, most = fewest;
        for (const auto& [slot, n] : count) {
            fewest = std::min(fewest, n);
            most = std::max(most, n);
        }
        ASSERT_EQ(fewest, most);
        for (const auto& [slot, at] : last) {
            const qint32 run = at + 3 - kRing;
            if (quint8(ring.bytes[run]) > 0xFD) continue;
            for (int raise : {1, 2}) {
                SCOPED_TRACE("gas slot " + std::to_string(slot) + " raised by " + std::to_string(raise));
                QByteArray raised = ring.bytes;
                raised[run] = char(quint8(raised[run]) + raise);
                const Imported got = import(raised);
                if (raise == 2) {
                    EXPECT_EQ(got.failLine.toStdString(),
                              line(newest.header, records::kSampleCountsApart).toStdString());
                    EXPECT_EQ(got.listed, std::vector<qint64>{newest.header});
                    EXPECT_EQ(got.stored, storedOf(ring, newest.header));
                    ++named;
                } else {
                    EXPECT_TRUE(got.failLine.isEmpty()) << got.failLine.toStdString();
                    EXPECT_EQ(got.stored, storedOf(ring));
                    ++storedAsRead;
                }
            }
        }
    }
    EXPECT_GT(named, 8);
    EXPECT_EQ(storedAsRead, named);
}

// A trailer whose summary block names a gas its header does not list: in a ring with a blank page,
// named for that at the trailer; in a full ring the seam reads such a trailer as another log's, so the
// log's end cannot be told and it is named for that. Either way its log is not stored and is listed,
// and every other log is stored.
TEST_F(RingWitnessesWalkTest, ASummaryOfAGasTheHeaderLacksIsNamedForIt) {
    int cases = 0;
    for (quint32 seed = 7340; seed < 7352; ++seed) {
        IntervalRingWriter writer(seed);
        const Ring ring = seed % 3 == 0 ? writer.linear() : seed % 3 == 1 ? writer.wrapped() : writer.full();
        SCOPED_TRACE(ring.describe().toStdString());
        const bd::DecodedRing decoded = decode(ring);
        // A log between two others, with a trailer, listing fewer than five gases.
        for (size_t n = 1; n + 1 < ring.logs.size(); ++n) {
            const StoredInterval& log = ring.logs[n];
            if (!log.stored) continue;
            std::optional<bd::RingUnit> trailer;
            for (const bd::RingUnit& u : unitsOfLog(decoded, log.header))
                if (u.unit == bd::IntervalUnit::Trailer) trailer = u;
            int unlisted = -1;
            for (int slot = 4; slot >= 0 && unlisted < 0; --slot)
                if (log.gasNames[size_t(slot)].isEmpty()) unlisted = slot;
            if (!trailer || unlisted < 0) continue;
            const bd::RingTrailerFields& fields = decoded.trailer(*trailer);
            // The last block's tag names the unlisted gas, in the log's sampling mode.
            const qint32 tag = fields.layout.block(fields.layout.blocks - 1) +
                               (trailer->at - trailer->at % bd::kPageSize) - kRing;
            QByteArray changed = ring.bytes;
            changed[tag] = char((quint8(changed[tag]) & 0xF0) | unlisted);
            const Imported got = import(changed);
            const QString named = ring.shape == testimage::RingShape::Full
                                      ? line(log.header, records::kLogEndUntold)
                                      : line(trailer->at, records::kSummaryOfUnlistedGas);
            EXPECT_EQ(got.failLine.toStdString(), named.toStdString());
            EXPECT_EQ(got.listed, std::vector<qint64>{log.header});
            EXPECT_EQ(got.stored, storedOf(ring, log.header));
            ++cases;
            break;
        }
    }
    EXPECT_GE(cases, 8);
}

// One changed byte of a log number in a ring with a blank page (linear or written past its end): the
// oldest, a middle and the newest log's number breaks the count its neighbours keep. That log is
// named at its number, listed and not stored; every other log is stored.
TEST_F(RingWitnessesWalkTest, AChangedLogNumberInARingWithABlankPageNamesItsLogAndKeepsItBack) {
    int cases = 0;
    for (quint32 seed = 7360; seed < 7370; ++seed) {
        IntervalRingWriter writer(seed, {.minLogs = 4});
        const Ring ring = seed % 2 ? writer.wrapped() : writer.linear();
        SCOPED_TRACE(ring.describe().toStdString());
        if (ring.logs.size() < 4) continue;
        for (size_t n : {size_t(0), ring.logs.size() / 2, ring.logs.size() - 1}) {
            const StoredInterval& log = ring.logs[n];
            SCOPED_TRACE("log " + std::to_string(n));
            QByteArray changed = ring.bytes;
            changed[log.header + 2 - kRing] = char(quint8(changed[log.header + 2 - kRing]) ^ 0x40);
            const Imported got = import(changed);
            EXPECT_EQ(got.failLine.toStdString(),
                      line(log.header + 2, records::kLogNumberOutOfCount).toStdString());
            EXPECT_EQ(got.listed, std::vector<qint64>{log.header});
            EXPECT_EQ(got.stored, storedOf(ring, log.header));
            ++cases;
        }
    }
    EXPECT_GE(cases, 21);
}

}  // namespace
