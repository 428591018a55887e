// The interval walk on rings of each shape, read by the one decode of the ring, and the fields a
// trailer or a sample record names, with every value: what the instrument writes is stored as before,
// anything else is named and no log is stored with what was misread.

#include <QFile>

#include <map>

#include "core/IntervalRing.h"
#include "records/Damage.h"
#include "records/clsIntervals.h"
#include "tests/download/IntervalRingShapes.h"
#include "tests/records/RecordsTestBase.h"

using namespace testimage;
namespace bd = modBinaryDump;

namespace {

struct Read {
    std::map<QString, bool> stored;       // by log name: stored (not marked Error)
    std::map<QString, QByteArray> files;  // by log name: its trend file
    std::map<QString, float> avr;         // by log name: gas 0's and gas 1's averages, added
    QString failLine;
};

class IntervalRingShapesTest : public RecordsDbTest {
protected:
    Read read(const QByteArray& bytes) {
        freshImage(bytes);
        clsIntervals logs;
        logs.ReadBinaryLog(imagePath);
        Read r;
        for (const auto& [key, log] : logs) {
            const QString name = log->Header().Names;
            r.stored[name] = !log->Error();
            QFile f(log->TrendFilePath());
            r.files[name] = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
            r.avr[name] = log->Header().Gas[0].Avr + log->Header().Gas[1].Avr;
        }
        r.failLine = logs.FailLine();
        return r;
    }

    static QString line(qint32 at, const char* what) {
        return records::DamageLine(records::kIntervalPage, at, what);
    }
};

// A linear ring whose one log uses every page but the last: read from 40000h whatever stands there, so
// a changed mark byte of its header is named and the log kept, never an empty ring.
TEST_F(IntervalRingShapesTest, ANearlyFullLinearRingIsNeverEmpty) {
    IntervalPlacement placed;
    const QByteArray sound = ringshapes::nearlyFullLinearRing(&placed);
    ASSERT_EQ(placed.header, 0x40000);
    ASSERT_TRUE(bd::IsBlankPage(sound, 0x4FF00));
    ASSERT_FALSE(bd::IsBlankPage(sound, 0x4FE00));
    const Read whole = read(sound);
    ASSERT_EQ(whole.failLine, QString());
    ASSERT_EQ(whole.stored.size(), 1u);
    EXPECT_TRUE(whole.stored.begin()->second);
    for (const auto& [at, value] :
         {std::pair{0x40001, 0xEF}, std::pair{0x40000, 0x00}, std::pair{0x40001, 0xFF}}) {
        SCOPED_TRACE(value);
        QByteArray damaged = sound;
        damaged[at - 0] = char(value);
        EXPECT_EQ(bd::FindIntervalTrendRange(damaged), (bd::RingRange{0x40000, 0x4FE00, 1}));
        const Read r = read(damaged);
        EXPECT_EQ(r.failLine, line(0x40000, records::kNoRecordMark));
        EXPECT_TRUE(r.stored.empty());
    }
}

// Every value of a trailer's second summary block tag, of an interval trend and of a bar-hole
// measurement: its own gas's tag (either family) reads as before; an end tag ends the trailer early,
// named; any other byte can only be a second block for a gas (by the trailer's rule, the previous
// block's gas): named, and that log is not stored with the other gas's summary in place of its own.
TEST_F(IntervalRingShapesTest, ASummaryBlockOfNoGasOfItsOwnIsNamedAndItsLogNotStored) {
    std::vector<IntervalPlacement> placed;
    const QByteArray sound = ringshapes::summarisedRing(&placed);
    const Read whole = read(sound);
    ASSERT_EQ(whole.failLine, QString());
    ASSERT_EQ(whole.stored.size(), 3u);
    for (const auto& [name, stored] : whole.stored) ASSERT_TRUE(stored) << name.toStdString();
    for (int log : {0, 1}) {
        const qint32 tag = placed[size_t(log)].trailer + 4 + 19;
        for (int v = 0; v < 256; ++v) {
            SCOPED_TRACE(QStringLiteral("log %1, tag %2h").arg(log).arg(v, 2, 16).toStdString());
            QByteArray changed = sound;
            changed[tag] = char(v);
            const Read r = read(changed);
            if (v == 0x21 || v == 0x61) {
                EXPECT_EQ(r.failLine, QString());
                EXPECT_EQ(r.stored, whole.stored);
                EXPECT_EQ(r.avr, whole.avr);
                continue;
            }
            EXPECT_NE(r.failLine, QString());
            if (v == 0x26 || v == 0x66) continue;  // the trailer ends there: named as a trailer without end
            EXPECT_EQ(r.failLine, line(placed[size_t(log)].trailer, records::kSummaryOfUnlistedGas));
            int storedLogs = 0;
            for (const auto& [name, stored] : r.stored) storedLogs += stored;
            EXPECT_EQ(storedLogs, 2);
            for (const auto& [name, stored] : r.stored)
                if (stored) EXPECT_EQ(r.avr.at(name), whole.avr.at(name)) << name.toStdString();
        }
    }
}

// Every value of a sample record's run byte, in an interval trend and in a bar-hole measurement: a run
// of 0 is no sample record the instrument writes: named. A run of one or more is a sound record of as
// many samples as far as the count rule allows: its gas's samples (15 with a run of 1, as many as the
// other gases) up to one past the others' count (an interval the log's end cut); a run that brings them
// further is named at the log's header, and the log is not stored.
TEST_F(IntervalRingShapesTest, ASampleRecordOfARunOfZeroOrPastTheLogsEndIsNamed) {
    std::vector<IntervalPlacement> placed;
    const QByteArray sound = ringshapes::summarisedRing(&placed);
    const Read whole = read(sound);
    ASSERT_EQ(whole.failLine, QString());
    for (int log : {0, 1}) {
        const qint32 record = placed[size_t(log)].sections[0] + 2 + 4;  // its second record: gas 1
        ASSERT_NE(quint8(sound[record + 2]) & 0x80, 0);
        ASSERT_EQ(quint8(sound[record + 3]), 1);
        for (int v = 0; v < 256; ++v) {
            SCOPED_TRACE(QStringLiteral("log %1, run %2").arg(log).arg(v).toStdString());
            QByteArray changed = sound;
            changed[record + 3] = char(v);
            const Read r = read(changed);
            if (v == 0) {
                EXPECT_EQ(r.failLine, line(record, records::kSampleRunOfZero));
            } else if (v <= 2) {
                EXPECT_EQ(r.failLine, QString());
                EXPECT_EQ(r.stored, whole.stored);
            } else {
                EXPECT_EQ(r.failLine, line(placed[size_t(log)].header, records::kSampleCountsApart));
                int storedLogs = 0;
                for (const auto& [name, stored] : r.stored) storedLogs += stored;
                EXPECT_EQ(storedLogs, 2);
            }
        }
    }
}

// A ring written past its end: log A's header behind the overwritten log's records at the start after
// the gap. A record there made no record (one byte, every value) hides nothing: both logs are read and
// stored, nothing named. Two of them lose the page's grid before log A's header, which is still found:
// the loss is named, both logs stored.
TEST_F(IntervalRingShapesTest, AHeaderBehindTheOverwrittenRecordsAtAWrappedStartIsRead) {
    const ringshapes::WrappedRing w = ringshapes::wrappedBehindTail();
    ASSERT_FALSE(w.image.isEmpty());
    const bd::RingRange range = bd::FindIntervalTrendRange(w.image);
    EXPECT_EQ(range.start, w.a);
    EXPECT_EQ(range.mode, 3);
    const Read whole = read(w.image);
    ASSERT_EQ(whole.failLine, QString());
    ASSERT_EQ(whole.stored.size(), 2u);
    for (qint32 at : {w.tail + 2, w.tail + 0x22}) {
        for (int v = 0; v < 256; ++v) {
            SCOPED_TRACE(QStringLiteral("%1h: %2h").arg(at, 0, 16).arg(v, 2, 16).toStdString());
            QByteArray changed = w.image;
            changed[at] = char(v);
            EXPECT_EQ(bd::FindIntervalTrendRange(changed).start, w.a);
            const Read r = read(changed);
            EXPECT_EQ(r.failLine, QString());
            EXPECT_EQ(r.stored, whole.stored);
            EXPECT_EQ(r.files, whole.files);
        }
    }
    QByteArray lost = w.image;
    lost[w.tail + 2] = char(0x30);
    lost[w.tail + 6] = char(0x30);
    EXPECT_EQ(bd::FindIntervalTrendRange(lost).start, w.a);
    const Read r = read(lost);
    EXPECT_EQ(r.failLine, line(w.tail, records::kNotARecord));
    EXPECT_EQ(r.stored, whole.stored);
    EXPECT_EQ(r.files, whole.files);
}

}  // namespace
