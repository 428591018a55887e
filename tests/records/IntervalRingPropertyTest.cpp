// Sound interval rings, written as the instrument writes them by a writer of their own (random gas
// sets, both trailer forms, sample words and event seconds over their whole range with EEh and DDh
// bytes and the markers, bar-hole logs, rings linear, wrapped and full with the oldest surviving
// header anywhere): the walk names no damage and stores every log whole, as the writer says it must
// be stored. Each ring comes from a seed; a failure names it.

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "core/IntervalRingUnits.h"
#include "records/Damage.h"
#include "records/LogBatch.h"
#include "records/clsIntervals.h"
#include "tests/records/RecordsTestBase.h"
#include "tests/support/image/IntervalRingWriter.h"
#include "tests/support/image/PowerLostRings.h"

using namespace testimage;

namespace {

constexpr qint32 kRingStart = 0x40000;

qint64 secondsOf(platform::OleDate date) {
    return qint64(std::llround(date * 86400.0));
}

struct Imported {
    bool ok = false;
    QString failLine;
};

class IntervalRingPropertyTest : public RecordsDbTest {
protected:
    // A fresh database and data folder (unless told to import into what a read before left), the ring
    // in a blank image, and the import the download runs.
    Imported import(const QByteArray& ringBytes, bool fresh = true) {
        if (fresh) {
            QFile::remove(modMain::DatabasePath);
            modMain::CreateLogDatabase(modMain::DatabasePath);
            QDir(modMain::DataFolder).removeRecursively();
            QDir().mkpath(modMain::DataFolder);
        }
        MemoryImageBuilder b;
        b.put(kRingStart, ringBytes);
        EXPECT_TRUE(b.saveTo(imagePath));
        clsIntervals logs;
        Imported out;
        out.ok = logs.ReadBinaryLog(imagePath);
        out.failLine = logs.FailLine();
        const bool stored = records::StoreEachLog(
            logs, instrument, [](clsInterval& l, platform::Database& db) { l.StoreInto(db); });
        out.ok = out.ok && stored;
        return out;
    }

    // What one stored log differs in from what the writer says, or empty.
    std::string compare(const StoredInterval& want, const platform::RecordSet& heads, int row) {
        std::ostringstream out;
        auto field = [&](const char* name) { return QString::fromLatin1(name); };
        const QString names = heads.toText(row, field("Names"));
        auto check = [&](bool same, const std::string& what) {
            if (!same) out << names.toStdString() << ": " << what << "; ";
        };
        check(heads.toInt(row, field("Types")) == (want.barHole ? 9 : 1), "kind");
        check(heads.toInt(row, field("LogNo")) == want.logNo, "log number");
        check(heads.toInt(row, field("Interval")) == want.interval, "interval");
        check(secondsOf(heads.toDate(row, field("Dates"))) == want.start, "start");
        check(secondsOf(heads.toDate(row, field("Last"))) == want.last, "last date");
        for (int g = 0; g < 5; ++g) {
            const QString p = QStringLiteral("Gas%1").arg(g + 1);
            const QString name = heads.toText(row, p + "Name").trimmed();
            check(name == QString::fromLatin1(want.gasNames[size_t(g)]), "gas name " + std::to_string(g));
            const auto& s = want.summary[size_t(g)];
            if (!s) continue;
            auto single = [&](const char* c) { return float(heads.toDouble(row, p + c)); };
            check(single("Avr") == s->avr && single("Max") == s->max && single("Min") == s->min,
                  "summary of gas " + std::to_string(g));
            check(secondsOf(heads.toDate(row, p + "MaxDate")) == s->maxDate &&
                      secondsOf(heads.toDate(row, p + "MinDate")) == s->minDate,
                  "summary dates of gas " + std::to_string(g));
        }

        // The trend file, record by record.
        QFile file(QDir(modMain::DataFolder).filePath(want.folder + "/" + want.fileName()));
        const QByteArray trend = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        check(trend.size() == qsizetype(want.records()) * 28,
              "trend file of " + std::to_string(trend.size()) + " bytes, " +
                  std::to_string(want.records() * 28) + " wanted");
        std::array<int, 5> samples{};
        for (int n = 1; n * 28 <= trend.size(); ++n) {
            double date = 0;
            float values[5];
            std::memcpy(&date, trend.constData() + (n - 1) * 28, 8);
            std::memcpy(values, trend.constData() + (n - 1) * 28 + 8, 20);
            const std::array<float, 5> wanted = want.recordValues(n);
            bool same = secondsOf(date) == want.recordDate(n);
            for (int g = 0; g < 5; ++g) {
                same = same && values[g] == wanted[size_t(g)];
                if (values[g] != 0) ++samples[size_t(g)];
            }
            if (!same) {
                check(false, "trend record " + std::to_string(n));
                break;
            }
        }
        for (int g = 0; g < 5; ++g)
            check(samples[size_t(g)] == int(want.samples[size_t(g)].size()),
                  "samples of gas " + std::to_string(g) + ": " + std::to_string(samples[size_t(g)]) + " of " +
                      std::to_string(want.samples[size_t(g)].size()));

        // The events, one gas at a time.
        const platform::RecordSet rows =
            query(QStringLiteral("SELECT * FROM Interval_Event WHERE RelNo=? ORDER BY SeqNo"),
                  {platform::SqlParam(heads.toInt(row, field("SeqNo")))});
        std::vector<StoredInterval::Event> events;
        for (int r = 0; r < rows.rowCount(); ++r)
            for (int g = 0; g < 5; ++g) {
                const float code = float(rows.toDouble(r, QStringLiteral("Gas%1Event").arg(g + 1)));
                if (code != -101)
                    events.push_back({secondsOf(rows.toDate(r, QStringLiteral("Datetimes"))), g, code});
            }
        std::vector<StoredInterval::Event> wantedEvents = want.events;
        std::sort(events.begin(), events.end());
        std::sort(wantedEvents.begin(), wantedEvents.end());
        check(events == wantedEvents,
              "events: " + std::to_string(events.size()) + " of " + std::to_string(wantedEvents.size()));
        return out.str();
    }

    // Every log of the ring stored whole, nothing else stored, no damage named; or, where a log's
    // header is given, every log but that one, and the one line wanted. Imported fresh, or into what a
    // read before left.
    bool checkRing(const Ring& ring, qint32 keptOnInstrument = -1, const QString& wantedFailLine = {},
                   bool fresh = true) {
        SCOPED_TRACE(ring.describe().toStdString());
        // The shape as the writer names it: a full ring has no page that begins erased, the others have.
        int blankPages = 0;
        for (int page = 0; page < ring.bytes.size(); page += 0x100)
            blankPages += ring.bytes.mid(page, 2) == QByteArray(2, char(0xFF));
        EXPECT_EQ(blankPages == 0, ring.shape == RingShape::Full);
        const Imported got = import(ring.bytes, fresh);
        EXPECT_TRUE(got.ok);
        EXPECT_EQ(got.failLine.toStdString(), wantedFailLine.toStdString());
        const platform::RecordSet heads = query(QStringLiteral("SELECT * FROM Log_Head ORDER BY Dates"));
        std::vector<const StoredInterval*> stored;
        for (const StoredInterval& log : ring.logs)
            if (log.stored && log.header != keptOnInstrument) stored.push_back(&log);
        std::string differences;
        std::vector<bool> met(size_t(heads.rowCount()), false);
        for (const StoredInterval* want : stored) {
            // A name holds the day and time only: logs a clock set back by years began may share it.
            int row = -1;
            for (int r = 0; r < heads.rowCount(); ++r)
                if (heads.toText(r, QStringLiteral("Names")) == want->names &&
                    (row < 0 || secondsOf(heads.toDate(r, QStringLiteral("Dates"))) == want->start))
                    row = r;
            if (row < 0) {
                differences += want->names.toStdString() + " (header at " +
                               QString::number(want->header, 16).toStdString() + "h) not stored; ";
                continue;
            }
            met[size_t(row)] = true;
            differences += compare(*want, heads, row);
        }
        for (int r = 0; r < heads.rowCount(); ++r)
            if (!met[size_t(r)])
                differences +=
                    heads.toText(r, QStringLiteral("Names")).toStdString() + " stored, not written; ";
        EXPECT_EQ(differences, "");
        EXPECT_EQ(heads.rowCount(), int(stored.size()));
        return got.ok && got.failLine == wantedFailLine && differences.empty() &&
               heads.rowCount() == int(stored.size());
    }
};

// A few hundred rings of every shape.
TEST_F(IntervalRingPropertyTest, EverySoundRingIsStoredWholeWithNoDamageNamed) {
    int failing = 0;
    for (quint32 seed = 1; seed <= 150; ++seed) {
        IntervalRingWriter writer(seed);
        const Ring ring = seed % 3 == 0 ? writer.linear() : seed % 3 == 1 ? writer.wrapped() : writer.full();
        // A few failing seeds are enough to look into; the rest would only repeat the story.
        if (!checkRing(ring) && ++failing >= 5) break;
    }
}

// Full rings with the oldest surviving header at the places that have gone wrong before.
TEST_F(IntervalRingPropertyTest, AFullRingIsStoredWholeWhereverItsOldestHeaderLies) {
    struct Case {
        const char* name;
        FullRingWish wish;
    };
    const Case cases[] = {
        {"at a page start", {std::nullopt, true, false, false, 1}},
        {"inside a page", {std::nullopt, false, false, false, 1}},
        {"near 40000h", {std::pair{0x40000, 0x40300}, std::nullopt, false, false, 0}},
        {"near 4FFFFh, its log across the ring's end",
         {std::pair{0x4FD00, 0x4FF00}, std::nullopt, false, false, 0, true}},
        {"the log across the ring's end a bar hole", {std::nullopt, std::nullopt, true, false, 0}},
        {"the newest log ending at 4FFFFh", {std::nullopt, std::nullopt, false, true, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (quint32 seed = 1000; seed < 1005; ++seed) {
            IntervalRingWriter writer(seed);
            checkRing(writer.full(c.wish));
        }
    }
}

// The newest log stopped without its trailer (the instrument's power lost while logging), the erased
// rest of its last page room for the overwritten log's first unit after it: it ends there, stored
// with what it wrote and no summary, and what follows up to the oldest header passes as the tail. And
// a clock set back, the newest logs dated years before the others: the ring's seam is found from the
// ring itself. Nothing named either way.
TEST_F(IntervalRingPropertyTest, ANewestLogWithoutItsTrailerAndAClockSetBack) {
    using Stop = FullRingWish::Stop;
    struct Case {
        const char* name;
        FullRingWish wish;
    };
    const Case cases[] = {
        {"stopped, the tail's record of a gas it lists, the oldest header at a page start",
         {.oldestAtPageStart = true, .minGapPages = 1, .newestStop = Stop::WithRoom, .tailGasListed = true}},
        {"stopped, the tail's record of a gas it lacks, the oldest header inside a page",
         {.oldestAtPageStart = false,
          .minGapPages = 1,
          .newestStop = Stop::WithRoom,
          .tailGasListed = false}},
        {"stopped, the tail across the ring's end",
         {.oldestPage = std::pair{0x40000, 0x40400},
          .newestStop = Stop::WithRoom,
          .tailCrossesRingEnd = true}},
        {"the clock set back", {.clockSetBack = true}},
        {"the clock set back, the ring showing nothing of the seam",
         {.newestEndsAtRingEnd = true, .clockSetBack = true}},
        {"the clock set back, the newest log stopped", {.newestStop = Stop::WithRoom, .clockSetBack = true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (quint32 seed = 3000; seed < 3004; ++seed) {
            IntervalRingWriter writer(seed);
            checkRing(writer.full(c.wish));
        }
    }
    RingWriterOptions setBack;
    setBack.clockSetBack = true;
    for (quint32 seed = 3100; seed < 3104; ++seed) {
        SCOPED_TRACE("a wrapped ring, the clock set back");
        IntervalRingWriter writer(seed, setBack);
        checkRing(writer.wrapped());
    }
}

// A log of the ring lost its power while logging (the oldest, one in the middle, the one before the
// newest, two in a row; no trailer, the next header right after its last sample), the next log begun
// with the clock reset, set back years, days or a minute before that log's last sample, at it or after
// it: in every ring shape every log is stored as the instrument wrote it, the lost log without its
// summary, and nothing is named (where the newest stopped
// at its page's last byte, only the newest is kept, as in any such ring). With the next header's mark
// or log number changed on the line, the damage is named and the lost log is not stored; the sound
// read after it stores every log as a single sound read does.
TEST_F(IntervalRingPropertyTest, ALogThatLostItsPowerIsStoredAsWrittenHoweverTheClockWasSet) {
    namespace pl = testimage::powerlost;
    pl::forEachRing(5000, [this](const pl::Shape& shape, const pl::Place& place, const pl::Clock& clock,
                                 const Ring& ring) {
        SCOPED_TRACE(std::string(shape.name) + ", " + place.name + ", " + clock.name);
        ASSERT_GE(pl::nextHeader(ring), 0) << ring.describe().toStdString();
        const qint32 newest = ring.logs.back().header;
        const qint32 kept = shape.newestKept ? newest : -1;
        const QString keptLine =
            shape.newestKept ? records::DamageLine(records::kIntervalPage, newest, records::kNewestEndUnknown)
                             : QString();
        checkRing(ring, kept, keptLine);
        if (place.at != pl::At::Middle || (!clock.set.clockReset && clock.set.clockBy != -60)) return;
        for (pl::Witness w : {pl::Witness::Mark, pl::Witness::LogNumber}) {
            SCOPED_TRACE(pl::witnessName(w));
            const Imported damaged = import(pl::changed(ring, w));
            EXPECT_FALSE(damaged.failLine.isEmpty());
            const StoredInterval* lost = nullptr;
            for (const StoredInterval& log : ring.logs)
                if (log.header == ring.powerLost) lost = &log;
            EXPECT_EQ(query(QStringLiteral("SELECT SeqNo FROM Log_Head WHERE Names=?"),
                            {platform::SqlParam(lost->names)})
                          .rowCount(),
                      0);
            checkRing(ring, kept, keptLine, false);
        }
    });
}

// A full ring with nothing written over, its open newest running without its trailer to 4FFFFh and so
// up to the oldest header at 40000h, which fails its own checks (a logging interval of 0): the header
// is named, the newest, whose end no witness tells, is kept, neither is stored; every other log is
// stored whole.
TEST_F(IntervalRingPropertyTest, AnOpenNewestRunningToAnOldestHeaderThatFailsItsChecksIsNotStored) {
    RingWriterOptions options;
    options.newestWithoutTrailer = true;
    for (quint32 seed = 4400; seed < 4403; ++seed) {
        IntervalRingWriter writer(seed, options);
        const Ring ring = writer.linearFilled(256);
        SCOPED_TRACE(ring.describe().toStdString());
        const qint32 oldest = ring.logs.front().header, newest = ring.logs.back().header;
        ASSERT_EQ(oldest, kRingStart);
        QByteArray bytes = ring.bytes;
        SetWord(bytes, oldest + modBinaryDump::kHeaderIntervalOffset, 0);
        const Imported imported = import(bytes);
        EXPECT_TRUE(imported.failLine.contains(records::DamageLine(
            records::kIntervalPage, oldest + modBinaryDump::kHeaderIntervalOffset, records::kIntervalOfZero)))
            << imported.failLine.toStdString();
        QStringList stored;
        const platform::RecordSet heads = query(QStringLiteral("SELECT Names FROM Log_Head"));
        for (int r = 0; r < heads.rowCount(); ++r) stored << heads.toText(r, QStringLiteral("Names"));
        QStringList others;
        for (const StoredInterval& log : ring.logs)
            if (log.stored && log.header != oldest && log.header != newest) others << log.names;
        stored.sort();
        others.sort();
        EXPECT_EQ(stored, others);
    }
}

// The newest log stopped without its trailer where its page's erased rest is no room for the next
// page's first unit: the overwritten log's records that follow could be its own, until that log's
// trailer, dated before the newest log began, shows they are not. Where the newest log ended cannot
// be told: it is named and not stored (the instrument keeps it), and every other log is stored whole.
TEST_F(IntervalRingPropertyTest, ANewestLogRunningIntoTheTailIsNamedAndKept) {
    for (quint32 seed = 3200; seed < 3204; ++seed) {
        IntervalRingWriter writer(seed);
        const Ring ring = writer.full({.minGapPages = 1, .newestStop = FullRingWish::Stop::NoRoom});
        const qint32 newest = ring.logs.back().header;
        checkRing(ring, newest,
                  records::DamageLine(records::kIntervalPage, newest, records::kNewestEndUnknown));
        QDir data(modMain::DataFolder);
        EXPECT_FALSE(data.exists(ring.logs.back().folder + "/" + ring.logs.back().fileName()));
    }
}

// The newest log stopped without its trailer at its page's last byte (or 1 to 3 bytes before it): the
// ring's structure shows no end, and the overwritten log's units on the next page could be its own.
// With a tail that ends in its trailer, dated before the newest log began or (the clock set back)
// after it could have ended, and with a tail of records alone: the newest log is stored as written
// where only its header's page can be its own, and otherwise named and kept; nothing beyond its end is
// ever stored as its own, and every other log is stored whole.
TEST_F(IntervalRingPropertyTest, ANewestLogStoppedAtItsPagesLastByteIsNeverStoredBeyondItsEnd) {
    using Stop = FullRingWish::Stop;
    struct Case {
        const char* name;
        FullRingWish wish;
    };
    const Case cases[] = {
        {"the oldest header near 40000h",
         {.oldestPage = std::pair{0x40000, 0x40800}, .newestStop = Stop::NoRoom}},
        {"the oldest header in the middle",
         {.oldestPage = std::pair{0x47000, 0x49000}, .newestStop = Stop::NoRoom}},
        {"the oldest header near 4FFFFh",
         {.oldestPage = std::pair{0x4F000, 0x4FF00}, .newestStop = Stop::NoRoom}},
        {"the clock set back", {.newestStop = Stop::NoRoom, .clockSetBack = true}},
        {"a tail without its trailer", {.newestStop = Stop::NoRoom, .tailWithoutTrailer = true}},
        {"a tail without its trailer, the clock set back",
         {.newestStop = Stop::NoRoom, .tailWithoutTrailer = true, .clockSetBack = true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (quint32 seed = 3300; seed < 3304; ++seed) {
            IntervalRingWriter writer(seed);
            const Ring ring = writer.full(c.wish);
            const qint32 newest = ring.logs.back().header;
            if (import(ring.bytes).failLine.isEmpty())
                checkRing(ring);
            else
                checkRing(ring, newest,
                          records::DamageLine(records::kIntervalPage, newest, records::kNewestEndUnknown));
        }
    }
}

// The trailer of the log before the newest, in the newest header's page, its record mark or kind byte
// changed to every other value: the damage is named (the memory kept), and the newest log, which has
// no trailer, is found and never stored with what lies beyond its end.
TEST_F(IntervalRingPropertyTest, ADamagedTrailerBeforeTheNewestHeaderHidesNoHeader) {
    for (quint32 seed = 3400; seed < 3402; ++seed) {
        IntervalRingWriter writer(seed);
        const Ring ring = writer.full({.newestStop = FullRingWish::Stop::WithRoom, .newestSharesPage = true});
        const StoredInterval& newest = ring.logs.back();
        qint32 trailer = -1;  // ring offset of the last trailer mark before the newest header in its page
        const qint32 header = newest.header - kRingStart;
        for (qint32 at = header - header % 0x100; at + 4 < header; ++at)
            if (quint8(ring.bytes[at]) == 0xEE && quint8(ring.bytes[at + 1]) == 0xEE &&
                modBinaryDump::IsIntervalTrailerTag(quint8(ring.bytes[at + 4])))
                trailer = at;
        ASSERT_GE(trailer, 0) << ring.describe().toStdString();
        // Every bit of the mark and the kind byte flipped, and the bytes a stuck or erased line gives
        // (the one-byte sweep tries every value). A kind byte turned into another trailer tag is a
        // trailer a sound instrument could write: not named, but no header hidden either.
        std::vector<std::pair<int, int>> changes;
        for (int offset : {0, 1, 4}) {
            for (int bit = 0; bit < 8; ++bit)
                changes.emplace_back(offset, quint8(ring.bytes[trailer + offset]) ^ (1 << bit));
            changes.emplace_back(offset, 0x00);
            changes.emplace_back(offset, 0xFF);
        }
        for (const auto& [offset, value] : changes) {
            if (value == quint8(ring.bytes[trailer + offset])) continue;
            SCOPED_TRACE(ring.describe().toStdString() + ": " + std::to_string(value) + " at +" +
                         std::to_string(offset));
            QByteArray bytes = ring.bytes;
            bytes[trailer + offset] = char(value);
            const Imported got = import(bytes);
            if (!(offset == 4 && modBinaryDump::IsIntervalTrailerTag(quint8(value))))
                EXPECT_FALSE(got.failLine.isEmpty());
            const platform::RecordSet heads = query(QStringLiteral("SELECT * FROM Log_Head WHERE Names=?"),
                                                    {platform::SqlParam(newest.names)});
            if (heads.rowCount() > 0) EXPECT_EQ(compare(newest, heads, 0), "") << got.failLine.toStdString();
        }
    }
}

// The newest log's header written only its first 2 to 4 bytes (the instrument's power lost as it began
// the log), what the overwritten log wrote there left after them (here its page the tail begins
// with, whose record words make no unit behind the mark). A ring with a blank gap after that page
// names the place; so does the full ring, where that page begins the tail: the erase is held, nothing
// is stored of the cut log, and every other log is stored whole.
TEST_F(IntervalRingPropertyTest, ANewestHeaderCutAsItWasWrittenIsNamedAsInARingWithAGap) {
    IntervalRingWriter writer(3600);
    const Ring ring = writer.full({.minGapPages = 1, .newestAlone = true});
    const qint32 newest = ring.logs.back().header - kRingStart;
    ASSERT_EQ(newest % 0x100, 0);
    const qint32 tail = (newest + 0x100) % 0x10000;
    for (int written : {2, 3, 4}) {
        SCOPED_TRACE(std::to_string(written) + " bytes of the header written");
        Ring cut = ring;
        cut.bytes.replace(newest + written, 0x100 - written, ring.bytes.mid(tail + written, 0x100 - written));
        QByteArray page = cut.bytes.mid(newest, 0x100);
        ASSERT_EQ(modBinaryDump::PassedIntervalUnitAt(page, 0).unit, modBinaryDump::IntervalUnit::Damaged)
            << page.toHex(' ').toStdString();
        // The same with the pages after it up to the oldest header's erased: a gap.
        QByteArray gapped = cut.bytes;
        for (qint32 p = tail;
             p != (ring.oldestHeader - kRingStart) - (ring.oldestHeader - kRingStart) % 0x100;
             p = (p + 0x100) % 0x10000)
            gapped.replace(p, 0x100, QByteArray(0x100, char(0xFF)));
        const Imported withGap = import(gapped);
        EXPECT_TRUE(withGap.failLine.startsWith(
            records::DamageLine(records::kIntervalPage, ring.logs.back().header, "")));
        checkRing(cut, ring.logs.back().header, withGap.failLine);
    }
}

// The ring cannot show where its newest log ends (its trailer, then the oldest header at 40000h), and
// an older log's page ends in a record erased to FFh: its structure shows a stop there, which the log
// numbers deny. The place is named, the memory kept, and every log stored is stored whole.
TEST_F(IntervalRingPropertyTest, AStopTheLogNumbersDenyIsNamedAndNothingWrongIsStored) {
    for (quint32 seed = 3500; seed < 3503; ++seed) {
        IntervalRingWriter writer(seed);
        const Ring ring = writer.full({.newestEndsAtRingEnd = true});
        for (const QByteArray& erased : {QByteArray::fromHex("FFFFFFFF"), QByteArray::fromHex("FFFF80FF")}) {
            // The last record of a page that an older log goes on from.
            qint32 page = -1;
            for (qint32 p = 0x100; p < ring.bytes.size() && page < 0; p += 0x100) {
                const QByteArray last = ring.bytes.mid(p - 4, 4);
                if (quint8(last[0]) != 0xFF && (quint8(last[2]) & 0x70) == 0 &&
                    quint8(ring.bytes[p]) != 0xEE && p - 0x100 > ring.logs.front().header - kRingStart &&
                    p < ring.logs.back().header - kRingStart)
                    page = p;
            }
            ASSERT_GE(page, 0);
            QByteArray bytes = ring.bytes;
            bytes.replace(page - 4, 4, erased);
            const Imported got = import(bytes);
            SCOPED_TRACE(ring.describe().toStdString() + " at " + std::to_string(page - 4));
            EXPECT_FALSE(got.failLine.isEmpty());
            // The struck log keeps at most what it got; every other log is stored whole.
            const StoredInterval* struck = nullptr;
            for (const StoredInterval& log : ring.logs)
                if (log.header < kRingStart + page - 4) struck = &log;
            for (const StoredInterval& log : ring.logs) {
                if (&log == struck || !log.stored) continue;
                const platform::RecordSet heads = query(
                    QStringLiteral("SELECT * FROM Log_Head WHERE Names=?"), {platform::SqlParam(log.names)});
                ASSERT_EQ(heads.rowCount(), 1) << log.names.toStdString();
                EXPECT_EQ(compare(log, heads, 0), "");
            }
        }
    }
}

}  // namespace

// Sound records that read, off their grid, as a record mark with a header kind or a trailer tag four
// bytes on (a run of EEh samples, then a word beginning EEh), in the newest log, in the logs before
// it and in the overwritten log's tail after it: records still, nothing named, nothing invented.
TEST_F(IntervalRingPropertyTest, RecordsThatReadAsAMarkOffTheirGridAreRecords) {
    RingWriterOptions options;
    options.markShapes = true;
    int failing = 0;
    for (quint32 seed = 2000; seed < 2090; ++seed) {
        IntervalRingWriter writer(seed, options);
        const Ring ring = seed % 3 == 0 ? writer.linear() : seed % 3 == 1 ? writer.wrapped() : writer.full();
        if (!checkRing(ring) && ++failing >= 5) break;
    }
}

// For a look at one ring by hand (with --gtest_also_run_disabled_tests): the ring of the seed in
// $ZD4410_RING_SEED, of the shape its seed gives above (with the planted mark shapes when
// $ZD4410_RING_MARK_SHAPES is set), saved as an image in $ZD4410_RING_FILE.
TEST(IntervalRingLook, DISABLED_SavesTheRingOfASeed) {
    const quint32 seed = qEnvironmentVariableIntValue("ZD4410_RING_SEED");
    RingWriterOptions options;
    options.markShapes = qEnvironmentVariableIsSet("ZD4410_RING_MARK_SHAPES");
    IntervalRingWriter writer(seed, options);
    const Ring ring = seed % 3 == 0 ? writer.linear() : seed % 3 == 1 ? writer.wrapped() : writer.full();
    MemoryImageBuilder b;
    b.put(kRingStart, ring.bytes);
    ASSERT_TRUE(b.saveTo(qEnvironmentVariable("ZD4410_RING_FILE", QStringLiteral("/tmp/ring.dat"))));
    for (const StoredInterval& log : ring.logs)
        std::printf("%05X %s %s\n", unsigned(log.header), qPrintable(log.names),
                    log.barHole ? "bar hole" : "");
}
