// One bad byte in the first log's header of a linear interval ring, at several fills: the ring used
// up to a few pages, half of it, every page but the last, and every page (written round). Each changed
// byte is read as the import reads it; whenever what it would store differs from what the sound ring
// stores (a log lost, invented or stored with other samples, events or trend file length), the damage
// must be named: no silent case. The sample (scripts/test) tries every value of the mark and kind
// bytes and FFh, 00h and the lowest bit flipped elsewhere; ZD_SWEEP_FULL=1 (scripts/sweep) tries every
// value of every header byte.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <map>

#include "core/modTrendFile.h"
#include "records/clsIntervals.h"
#include "tests/download/IntervalRingShapes.h"
#include "tests/records/RecordsTestBase.h"

using namespace testimage;
namespace bd = modBinaryDump;

namespace {

constexpr qint32 kRing = 0x40000, kPage = 0x100;

struct LogPrint {
    bool stored = false;
    qint64 trendBytes = -1;
    int events = 0;
    friend bool operator==(const LogPrint&, const LogPrint&) = default;
};

struct Tally {
    std::map<qint64, LogPrint> logs;  // by the page of the header
    QString failLine;
};

// A ring whose first log uses its pages up to the last but one of `pages`, the second log on the
// last; `pages` 256: no blank page is left.
QByteArray ringOf(int pages, qint32* header) {
    MemoryImageBuilder b = ringshapes::withBlankRing();
    const qint32 lastPage = kRing + (pages - 1) * kPage;
    for (int records = std::max(1, 64 * (pages - 2) - 80);; records += pages > 3 ? 4 : 1) {
        MemoryImageBuilder scratch;
        scratch.fill(kRing, 0x10000, 0xFF);
        IntervalLog first = ringshapes::summarisedLog(0, records);
        first.header.logNo = 1;
        const IntervalPlacement p = scratch.placeIntervalLog(first, kRing);
        if (p.next <= kRing + (pages - 2) * kPage) continue;
        if (p.next > lastPage) return {};
        // A short log of one summary block, whole in the last page.
        IntervalLog second = everykind::intervalLog(1, 8);
        second.header.logNo = 2;
        second.dateTrailerAsWritten();
        b.placeIntervalLog(first, kRing);
        b.placeIntervalLog(second, lastPage);
        *header = kRing;
        return b.image();
    }
}

class LinearRingSweepTest : public RecordsDbTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        RecordsDbTest::SetUp();
        QFile::remove(modMain::DatabasePath);
        if (QFileInfo(QStringLiteral("/dev/shm")).isWritable() && m_memory.isValid()) {
            modMain::DataFolder = m_memory.filePath(QStringLiteral("Data"));
            QDir().mkpath(modMain::DataFolder);
            imagePath = m_memory.filePath(QStringLiteral("ZD4410.DAT"));
        }
    }

    Tally read() {
        clsIntervals logs;
        logs.ReadBinaryLog(imagePath);
        Tally t;
        for (const auto& [key, log] : logs) {
            const qint64 at = key.section(QLatin1Char(' '), 0, 0).toLongLong();
            LogPrint& p = t.logs[at - at % kPage];
            p.stored = !log->Error();
            p.events = int(log->EventCount());
            QFile f(log->TrendFilePath());
            if (f.exists()) {
                p.trendBytes = f.size();
                f.remove();
            }
        }
        t.failLine = logs.FailLine();
        return t;
    }

    QTemporaryDir m_memory{QStringLiteral("/dev/shm/zd-linear-sweep-XXXXXX")};
};

std::vector<quint8> valuesAt(quint8 was, int offset, bool full) {
    std::vector<quint8> out;
    const bool every = full || offset <= 1 || offset == bd::kHeaderKindOffset;
    for (int v = 0; v < 256; ++v)
        if (v != was && (every || v == 0xFF || v == 0x00 || v == (was ^ 0x01))) out.push_back(quint8(v));
    return out;
}

TEST_P(LinearRingSweepTest, EveryByteOfTheFirstHeaderIsNamedOrChangesNothing) {
    const bool full = qEnvironmentVariableIntValue("ZD_SWEEP_FULL") != 0;
    const int pages = GetParam();
    qint32 header = -1;
    const QByteArray ring = ringOf(pages, &header);
    ASSERT_FALSE(ring.isEmpty());
    for (int p = 0; p < 256; ++p) ASSERT_EQ(bd::IsBlankPage(ring, kRing + p * kPage), p >= pages) << p;
    image.image() = ring;
    saveImage();
    const Tally sound = read();
    ASSERT_EQ(sound.failLine, QString());
    ASSERT_EQ(sound.logs.size(), 2u);
    for (const auto& [at, p] : sound.logs) ASSERT_TRUE(p.stored) << at;

    QFile file(imagePath);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const int size = ringshapes::summarisedLog(0, 1).header.size();
    int cases = 0;
    std::vector<QString> silent;
    for (int offset = 0; offset < size; ++offset) {
        const qint32 a = header + offset;
        const quint8 was = quint8(ring[a]);
        for (quint8 v : valuesAt(was, offset, full)) {
            const char c = char(v);
            ASSERT_TRUE(file.seek(a) && file.write(&c, 1) == 1 && file.flush());
            const Tally changed = read();
            ++cases;
            if (changed.failLine.isEmpty() && changed.logs != sound.logs)
                silent.push_back(QStringLiteral("%1h %2 -> %3").arg(a, 0, 16).arg(was, 2, 16).arg(v, 2, 16));
        }
        const char c = char(was);
        ASSERT_TRUE(file.seek(a) && file.write(&c, 1) == 1 && file.flush());
    }
    std::printf("ring used up to %d pages: %d cases, %d silent\n", pages, cases, int(silent.size()));
    for (const QString& s : silent) std::printf("    %s\n", s.toUtf8().constData());
    EXPECT_GT(cases, 0);
    EXPECT_TRUE(silent.empty());
}

INSTANTIATE_TEST_SUITE_P(Fills, LinearRingSweepTest, ::testing::Values(3, 16, 64, 128, 200, 255, 256),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Pages" + std::to_string(info.param);
                         });

}  // namespace
