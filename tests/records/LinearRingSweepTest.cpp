// One bad byte in the first log's header of a linear interval ring, at several fills: the ring used
// up to a few pages, half of it, every page but the last, and every page (written round). Each changed
// byte is read as the import reads it; whenever what it would store differs from what the sound ring
// stores (a log lost, invented or stored with other samples, events or trend file length), the damage
// must be named: no silent case. The sample (scripts/test) tries every value of the mark and kind
// bytes and FFh, 00h and the lowest bit flipped elsewhere; ZD_SWEEP_FULL=1 (scripts/sweep) tries every
// value of every header byte.
//
// Then the ring writer's rings, as the instrument writes them: linear of each fill, and written round
// with a blank gap before the oldest header (at 4B100h right after the gap's FFh, and a gap of one page).
// Every mark pair at a unit start and every run byte of each log's last sample records: what is stored
// otherwise is named, nothing is stored past a log's end, and a run that keeps every gas within one
// sample of the others (or of a log of one gas) is counted apart.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <iterator>
#include <map>

#include "core/IntervalRing.h"
#include "core/IntervalRingUnits.h"
#include "core/modTrendFile.h"
#include "records/clsIntervals.h"
#include "tests/download/IntervalRingShapes.h"
#include "tests/records/RecordsTestBase.h"
#include "tests/support/image/IntervalRingWriter.h"
#include "tests/support/image/RingEdits.h"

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

// ---- The ring writer's rings: linear of each fill, and with a blank gap

// Rings the instrument writes, each log's runs and summary as it writes them: linear from 40000h up to
// a fill, and written round past 4FFFFh with a blank gap before the oldest header (at 4B100h right
// after the gap's FFh, as the usual image wrapped; or a gap of one page).
struct Layout {
    const char* name;
    int pages = 0;           // linear: pages used (256: every page, nothing written over)
    qint32 firstHeader = 0;  // with a gap: the oldest header, a page start
    int gapPages = 0;
    quint32 seed = 1;
    // The newest log without its trailer (the instrument still logging), after one that lost its
    // power while logging.
    bool open = false;
};
const Layout kLayouts[] = {
    {"Linear3", 3, 0, 0, 101},
    {"Linear16", 16, 0, 0, 102},
    {"Linear64", 64, 0, 0, 103},
    {"Linear128", 128, 0, 0, 104},
    {"Linear200", 200, 0, 0, 105},
    {"Linear255", 255, 0, 0, 106},
    {"Linear256", 256, 0, 0, 107},
    {"Gap4B100", 0, 0x4B100, 6, 108},
    {"GapOnePage", 0, 0x47000, 1, 109},
    {"Linear16Open", 16, 0, 0, 110, true},
    {"Linear200Open", 200, 0, 0, 111, true},
    {"Gap4B100Open", 0, 0x4B100, 6, 112, true},
};

Ring ringOfLayout(const Layout& l) {
    IntervalRingWriter writer(l.seed, {.newestWithoutTrailer = l.open});
    return l.pages ? writer.linearFilled(l.pages) : writer.gapped(l.firstHeader, l.gapPages);
}

// The open layouts again, the newest log and the one before it (both without a trailer) each listing
// four gases; with `cut`, each cut in an interval after its first gas's sample, which is then one ahead
// of the others, as the instrument leaves a log whose power is lost.
struct OpenLayout {
    Layout layout;
    bool cut = false;
};
const OpenLayout kOpenLayouts[] = {
    {{"Linear16OpenFourGases", 16, 0, 0, 120, true}},
    {{"Linear16OpenFourGasesCut", 16, 0, 0, 120, true}, true},
    {{"Linear200OpenFourGasesCut", 200, 0, 0, 140, true}, true},
    {{"Gap4B100OpenFourGasesCut", 0, 0x4B100, 6, 160, true}, true},
};

// Each gas's samples in the log whose header is at `header`, without its trailer, up to the next header
// or blank page, and its last sample record.
struct GasRuns {
    std::array<qint64, 6> count{};
    std::array<qint32, 6> last{-1, -1, -1, -1, -1, -1};
};
GasRuns gasRunsOf(const std::vector<bd::RingUnit>& all, qint32 header) {
    GasRuns runs;
    const auto h =
        std::find_if(all.begin(), all.end(), [&](const bd::RingUnit& u) { return u.at == header; });
    for (size_t step = 1, n = all.size(); step < n; ++step) {
        const bd::RingUnit& u = all[size_t(h - all.begin() + step) % n];
        const bool blankPage = u.unit == bd::IntervalUnit::BlankRest && u.at % kPage == 0;
        if (u.unit == bd::IntervalUnit::Header || u.unit == bd::IntervalUnit::Trailer || blankPage) break;
        if (!u.isSample() || u.slot() >= 6) continue;
        runs.count[size_t(u.slot())] += u.run;
        runs.last[size_t(u.slot())] = u.at;
    }
    return runs;
}

int gasesListed(const QByteArray& image, qint32 header) {
    return std::popcount(unsigned(bd::IntervalHeaderStampAt(image, header)->gases));
}

// The first ring from the layout's seed on whose two open logs list four gases each, cut as it asks.
Ring ringOfOpenLayout(const OpenLayout& o) {
    for (Layout l = o.layout;; ++l.seed) {
        Ring r = ringOfLayout(l);
        const QByteArray image = ImageOfRing(r.bytes);
        if (r.logs.size() < 2) continue;
        const std::vector<qint32> open = {r.logs[r.logs.size() - 2].header, r.logs.back().header};
        if (gasesListed(image, open[0]) != 4 || gasesListed(image, open[1]) != 4) continue;
        if (!o.cut) return r;
        const std::vector<bd::RingUnit> all = bd::DecodeRing(image).units;
        bool cut = true;
        for (qint32 header : open) {
            const GasRuns runs = gasRunsOf(all, header);
            int first = 0;
            while (runs.last[size_t(first)] < 0) ++first;
            const qint32 run = runs.last[size_t(first)] + 3 - kRing;
            cut = cut && quint8(r.bytes[run]) < 255;
            r.bytes[run] = char(quint8(r.bytes[run]) + 1);
        }
        if (cut) return r;
    }
}

// What a read stored of each log (by its key): whether it is stored, its trend file and events.
struct LogStore {
    bool stored = false;
    qint64 trendBytes = -1;
    size_t trendHash = 0;
    int events = 0;
    friend bool operator==(const LogStore&, const LogStore&) = default;
};
struct Store {
    std::map<QString, LogStore> logs;
    QString failLine;
};

// How a changed ring read against the sound one.
enum class Outcome {
    Same,          // stored alike, nothing named
    Named,         // damage named: the instrument keeps its memory
    WithinCounts,  // nothing named, a log stored otherwise but not past its end: as its witnesses allow
    Silent,        // nothing named, a log lost, added or stored with other events or length
};

class RingWitnessSweepTest : public RecordsDbTest, public ::testing::WithParamInterface<int> {
protected:
    virtual Ring ring() const { return ringOfLayout(kLayouts[GetParam()]); }

    void SetUp() override {
        RecordsDbTest::SetUp();
        QFile::remove(modMain::DatabasePath);
        if (QFileInfo(QStringLiteral("/dev/shm")).isWritable() && m_memory.isValid()) {
            modMain::DataFolder = m_memory.filePath(QStringLiteral("Data"));
            QDir().mkpath(modMain::DataFolder);
            imagePath = m_memory.filePath(QStringLiteral("ZD4410.DAT"));
        }
        m_ring = ring();
        image.image() = ImageOfRing(m_ring.bytes);
        saveImage();
        m_sound = read();
        m_file.setFileName(imagePath);
        ASSERT_TRUE(m_file.open(QIODevice::ReadWrite));
    }

    Store read() {
        clsIntervals logs;
        logs.ReadBinaryLog(imagePath);
        Store s;
        for (const auto& [key, log] : logs) {
            LogStore& l = s.logs[key];
            l.stored = !log->Error();
            l.events = int(log->EventCount());
            QFile f(log->TrendFilePath());
            if (f.open(QIODevice::ReadOnly)) {
                const QByteArray bytes = f.readAll();
                l.trendBytes = bytes.size();
                l.trendHash = qHash(bytes);
                f.close();
                f.remove();
            }
        }
        s.failLine = logs.FailLine();
        return s;
    }

    // The image with `bytes` at ring address `at`, read, and put back as it was.
    Outcome readChanged(qint32 at, const QByteArray& bytes, QString* beyond) {
        const QByteArray was = m_ring.bytes.mid(at - kRing, bytes.size());
        EXPECT_TRUE(m_file.seek(at) && m_file.write(bytes) == bytes.size() && m_file.flush());
        const Store changed = read();
        EXPECT_TRUE(m_file.seek(at) && m_file.write(was) == was.size() && m_file.flush());
        // Nothing stored past a log's end: no stored log's trend file longer than the sound read's.
        for (const auto& [key, log] : changed.logs) {
            const auto sound = m_sound.logs.find(key);
            if (log.stored && (sound == m_sound.logs.end() || log.trendBytes > sound->second.trendBytes))
                *beyond = key;
        }
        if (!changed.failLine.isEmpty()) return Outcome::Named;
        if (changed.logs == m_sound.logs) return Outcome::Same;
        if (changed.logs.size() != m_sound.logs.size()) return Outcome::Silent;
        for (const auto& [key, log] : changed.logs) {
            const auto sound = m_sound.logs.find(key);
            if (sound == m_sound.logs.end()) return Outcome::Silent;
            const LogStore& s = sound->second;
            if (log.stored != s.stored || log.events != s.events || log.trendBytes != s.trendBytes)
                return Outcome::Silent;
        }
        return Outcome::WithinCounts;
    }

    struct Tally {
        int cases = 0, named = 0, within = 0;
        std::vector<QString> silent, beyond;
        void add(Outcome o, const QString& what, const QString& beyondKey) {
            ++cases;
            named += o == Outcome::Named;
            within += o == Outcome::WithinCounts;
            if (o == Outcome::Silent) silent.push_back(what);
            if (!beyondKey.isEmpty()) beyond.push_back(what + QStringLiteral(" (log ") + beyondKey + ')');
        }
        void report(const char* what) const {
            std::printf(
                "%s: %d cases, %d named, %d stored as their witnesses allow, %d silent, %d stored past "
                "a log's end\n",
                what, cases, named, within, int(silent.size()), int(beyond.size()));
            for (const QString& s : silent) std::printf("    silent: %s\n", s.toUtf8().constData());
            for (const QString& s : beyond) std::printf("    past the end: %s\n", s.toUtf8().constData());
        }
    };

    std::vector<bd::RingUnit> units() const { return bd::DecodeRing(ImageOfRing(m_ring.bytes)).units; }

    static bool full() { return qEnvironmentVariableIntValue("ZD_SWEEP_FULL") != 0; }

    Ring m_ring;
    Store m_sound;
    QFile m_file;
    QTemporaryDir m_memory{QStringLiteral("/dev/shm/zd-witness-sweep-XXXXXX")};
};

// The values a mark pair takes: both bytes alike (FF FF among them, as a page's erased rest begins) and
// one byte changed, of a few values; with every, each value of each byte alone and of both alike.
std::vector<std::pair<quint8, quint8>> pairValues(bool every) {
    std::vector<std::pair<quint8, quint8>> out;
    const std::vector<int> some{0x00, 0xDD, 0xEF, 0xFF};
    for (int v = 0; v < 256; ++v) {
        if (v == 0xEE) continue;
        const bool take = every || std::find(some.begin(), some.end(), v) != some.end();
        if (!take) continue;
        out.push_back({quint8(v), quint8(v)});
        out.push_back({0xEE, quint8(v)});
        out.push_back({quint8(v), 0xEE});
    }
    return out;
}

// Every mark at a unit start (each log's header, its sections' marks and its trailer), changed: what is
// stored otherwise is named, and nothing is stored past a log's end. Pages in use are never read as
// blank on their first bytes. The sample takes every header and trailer and every eighth section's mark
// with a few values of the pair; the long form every value of each byte alone and of both alike at every
// header and trailer, and the few at every section's mark.
TEST_P(RingWitnessSweepTest, EveryMarkPairAtAUnitStartIsNamedOrChangesNothing) {
    ASSERT_EQ(m_sound.failLine, QString()) << m_ring.describe().toStdString();
    ASSERT_EQ(m_sound.logs.size(), m_ring.logs.size()) << m_ring.describe().toStdString();
    for (const auto& [key, log] : m_sound.logs) ASSERT_TRUE(log.stored) << key.toStdString();
    Tally t;
    int sections = 0;
    for (const bd::RingUnit& u : units()) {
        const bool section = u.unit == bd::IntervalUnit::SectionMark;
        if (!section && u.unit != bd::IntervalUnit::Header && u.unit != bd::IntervalUnit::Trailer) continue;
        if (section && !full() && sections++ % 8 != 0) continue;
        for (const auto& [a, b] : pairValues(full() && !section)) {
            const char pair[2] = {char(a), char(b)};
            QString beyond;
            const Outcome o = readChanged(u.at, QByteArray(pair, 2), &beyond);
            t.add(o,
                  QStringLiteral("%1h %2 %3")
                      .arg(u.at, 0, 16)
                      .arg(a, 2, 16, QLatin1Char('0'))
                      .arg(b, 2, 16, QLatin1Char('0')),
                  beyond);
        }
    }
    t.report((std::string(kLayouts[GetParam()].name) + ", mark pairs").c_str());
    EXPECT_GT(t.cases, 0);
    EXPECT_TRUE(t.silent.empty());
    EXPECT_TRUE(t.beyond.empty());
}

// The last `most` sample records of the log whose header is at `header`, the last first: up to its
// trailer, or without one up to the next header or blank page.
std::vector<qint32> lastSampleRecords(const std::vector<bd::RingUnit>& all, const QByteArray& image,
                                      qint32 header, int most) {
    std::vector<qint32> samples;
    const auto h =
        std::find_if(all.begin(), all.end(), [&](const bd::RingUnit& u) { return u.at == header; });
    for (size_t step = 1, n = all.size(); step < n; ++step) {
        const bd::RingUnit& u = all[size_t(h - all.begin() + step) % n];
        const bool blankPage = u.unit == bd::IntervalUnit::BlankRest && u.at % kPage == 0;
        if (u.unit == bd::IntervalUnit::Trailer || u.unit == bd::IntervalUnit::Header || blankPage) break;
        if (u.unit == bd::IntervalUnit::Record && (quint8(image[u.at + 2]) & 0x80)) samples.push_back(u.at);
    }
    std::reverse(samples.begin(), samples.end());
    if (int(samples.size()) > most) samples.resize(size_t(most));
    return samples;
}

// Why a changed run is stored as read with nothing named, each counted apart; None: it must be named.
enum class Leeway {
    None,
    WithinOne,  // its gas still within one sample of the others: an interval the log's end cut
    OneGas,     // no other gas to count against
};
const char* const kLeewayNames[] = {"", "within one sample of the other gases", "a log of one gas"};

// Every value of the run byte of each log's last sample records before its trailer, or, in a log without
// one, before its end (the next header, or a blank page). The instrument samples every listed gas each
// interval, so a run that leaves its gas more than one sample from another, with a trailer or without,
// is named and the log not stored, and so is a run of 0: nothing else is stored past a log's end. A run
// that keeps every gas within one of the others, or of a log of one gas, is stored as read and counted
// apart.
TEST_P(RingWitnessSweepTest, EveryRunOfEachLogsLastSampleRecords) {
    ASSERT_EQ(m_sound.failLine, QString()) << m_ring.describe().toStdString();
    const std::vector<bd::RingUnit> all = units();
    const QByteArray image = ImageOfRing(m_ring.bytes);
    const int last = full() ? 6 : 3;
    Tally t;
    std::array<Tally, std::size(kLeewayNames)> apart;
    std::vector<QString> unnamed;
    for (const StoredInterval& log : m_ring.logs) {
        const unsigned listed = bd::IntervalHeaderStampAt(image, log.header)->gases;
        const bool single = (listed & (listed - 1)) == 0;
        const GasRuns runs = gasRunsOf(all, log.header);
        // The sample records up to its trailer, or without one up to the next header or blank page, the
        // last first.
        for (qint32 record : lastSampleRecords(all, image, log.header, last)) {
            const int was = quint8(image[record + 3]);
            const int slot = quint8(image[record + 2]) & 0x0F;
            for (int v = 0; v < 256; ++v) {
                if (v == was || (!full() && v > 3 && v != was + 2 && v != 0x80 && v != 0xFE && v != 0xFF))
                    continue;
                std::array<qint64, 6> counts = runs.count;
                counts[size_t(slot)] += v - was;
                qint64 fewest = counts[size_t(slot)], most = fewest;
                for (int g = 0; g < 6; ++g) {
                    if (!(listed & (1u << g))) continue;
                    fewest = std::min(fewest, counts[size_t(g)]);
                    most = std::max(most, counts[size_t(g)]);
                }
                const Leeway why = v == 0               ? Leeway::None
                                   : single             ? Leeway::OneGas
                                   : most - fewest <= 1 ? Leeway::WithinOne
                                                        : Leeway::None;
                const char run = char(v);
                QString beyond;
                const Outcome o = readChanged(record + 3, QByteArray(&run, 1), &beyond);
                const QString what = QStringLiteral("%1h %2 -> %3").arg(record + 3, 0, 16).arg(was).arg(v);
                (why == Leeway::None ? t : apart[size_t(why)]).add(o, what, beyond);
                if (why == Leeway::None && o != Outcome::Named) unnamed.push_back(what);
            }
        }
    }
    const std::string layout = kLayouts[GetParam()].name;
    t.report((layout + ", runs").c_str());
    for (size_t k = 1; k < apart.size(); ++k)
        if (apart[k].cases)
            std::printf("  counted apart, %s: %d cases, %d named, %d stored as read\n", kLeewayNames[k],
                        apart[k].cases, apart[k].named, apart[k].cases - apart[k].named);
    for (const QString& s : unnamed) std::printf("    not named: %s\n", s.toUtf8().constData());
    EXPECT_GT(t.cases, 0);
    EXPECT_TRUE(t.silent.empty());
    EXPECT_TRUE(t.beyond.empty());
    EXPECT_TRUE(unnamed.empty());
}

INSTANTIATE_TEST_SUITE_P(Layouts, RingWitnessSweepTest, ::testing::Range(0, int(std::size(kLayouts))),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(kLayouts[info.param].name);
                         });

class OpenLogCountsSweepTest : public RingWitnessSweepTest {
protected:
    Ring ring() const override { return ringOfOpenLayout(kOpenLayouts[GetParam()]); }
};

// Every value of the run byte of each gas's last sample record in the two logs without a trailer (the
// newest still logging, the one before it whose power was lost), four gases each: the instrument samples
// every listed gas each interval, so a read whose counts lie within one of each other, whichever gas
// leads, is stored as read, and any other (one gas two or more short of the others, or two ahead of any
// other; a run of 0) is named and the memory kept.
TEST_P(OpenLogCountsSweepTest, EveryRunOfEachGasesLastRecordIsNamedOrStoredAsRead) {
    ASSERT_EQ(m_sound.failLine, QString()) << m_ring.describe().toStdString();
    for (const auto& [key, log] : m_sound.logs) ASSERT_TRUE(log.stored) << key.toStdString();
    const std::vector<bd::RingUnit> all = units();
    int named = 0, stored = 0;
    std::vector<QString> wrong;
    for (qint32 header : {m_ring.logs[m_ring.logs.size() - 2].header, m_ring.logs.back().header}) {
        const GasRuns runs = gasRunsOf(all, header);
        for (int slot = 0; slot < 6; ++slot) {
            const qint32 record = runs.last[size_t(slot)];
            if (record < 0) continue;
            const int was = quint8(m_ring.bytes[record + 3 - kRing]);
            for (int v = 0; v < 256; ++v) {
                if (v == was) continue;
                std::array<qint64, 6> counts = runs.count;
                counts[size_t(slot)] += v - was;
                qint64 fewest = counts[size_t(slot)], most = fewest;
                for (int g = 0; g < 6; ++g) {
                    if (runs.last[size_t(g)] < 0) continue;
                    fewest = std::min(fewest, counts[size_t(g)]);
                    most = std::max(most, counts[size_t(g)]);
                }
                const bool damage = v == 0 || most - fewest > 1;
                const char run = char(v);
                QString beyond;
                const Outcome o = readChanged(record + 3, QByteArray(&run, 1), &beyond);
                const bool isNamed = o == Outcome::Named;
                named += isNamed;
                stored += !isNamed;
                if (isNamed != damage)
                    wrong.push_back(
                        QStringLiteral("%1h gas %2: %3 -> %4, %5")
                            .arg(record + 3, 0, 16)
                            .arg(slot)
                            .arg(was)
                            .arg(v)
                            .arg(isNamed ? QStringLiteral("named") : QStringLiteral("not named")));
            }
        }
    }
    std::printf("%s: %d named, %d stored as read, %d wrong\n", kOpenLayouts[GetParam()].layout.name, named,
                stored, int(wrong.size()));
    for (const QString& w : wrong) std::printf("    %s\n", w.toUtf8().constData());
    EXPECT_GT(named, 0);
    EXPECT_GT(stored, 0);
    EXPECT_TRUE(wrong.empty());
}

INSTANTIATE_TEST_SUITE_P(Layouts, OpenLogCountsSweepTest, ::testing::Range(0, int(std::size(kOpenLayouts))),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(kOpenLayouts[info.param].layout.name);
                         });

}  // namespace
