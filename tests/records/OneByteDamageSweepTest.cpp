// One bad byte anywhere in the log memory: every byte of every page in use of an ordinary image and of
// a wrapped one is changed in turn, the region that holds it is read as the import reads it, and
// whenever a kind then stores a different number of logs (or events, in the lists of events and
// history entries) than from the unchanged image, damage must be named. A silent loss or invention is
// the fault: the automatic download would erase the instrument after it.
//
// The values tried at each byte: FFh, the erased byte and every list's end mark, what a dropped-out
// line reads; 00h, a stuck line; and the byte with its lowest bit flipped, the smallest change, which
// turns a mark into a near-mark (EEh into EFh), a gas tag or gas byte into its neighbour and a header
// kind byte 00h or 40h into one the instrument never writes. The alarm-trend samples, read at fixed
// places whatever they hold, get one value each (isAlarmSampleByte).
//
// Each changed byte is written into the image file in place and put back after, and only the reader
// of the region holding it runs, as no reader looks outside its region; each image and region is a
// test of its own, so ctest -j runs them side by side. Set ZD_SWEEP_LIST=1 to print every silent case.

#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <ostream>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/modBinaryDump.h"
#include "records/clsAlarmEvents.h"
#include "records/clsAlarms.h"
#include "records/clsHistorys.h"
#include "records/clsIntervals.h"
#include "records/clsPowerEvents.h"
#include "records/clsSnapShots.h"
#include "records/clsTroubleEvents.h"
#include "tests/download/EveryKindImage.h"
#include "tests/records/RecordsTestBase.h"

using namespace testimage;
namespace bd = modBinaryDump;

namespace {

// What one read of a region would store.
struct Tally {
    int logs = 0;    // logs the import stores
    int events = 0;  // their events, or the rows of their history entries
    bool named = false;
    friend bool operator==(const Tally& a, const Tally& b) {
        return a.logs == b.logs && a.events == b.events;
    }
};

// The events a log of each kind stores, where one byte can change their number only through damage:
// the event and history lists end at a mark. An interval log's events are records among its samples,
// so a byte may turn one into the other soundly; a power event, a snapshot and an alarm trend have none.
template <class Log>
int eventsOf(const Log& log) {
    if constexpr (std::is_base_of_v<records::EventLogBase, Log>) return int(log.DataCount());
    // A history log stores a row per date its entries carry.
    if constexpr (std::is_same_v<Log, clsHistory>) return log.Dcount();
    return 0;
}

// A log the import stores: not marked Error, and for the event lists one that holds an event.
template <class Log>
bool stored(const Log& log) {
    if (log.Error()) return false;
    if constexpr (std::is_base_of_v<records::EventLogBase, Log>) return log.DataCount() > 0;
    return true;
}

template <class Collection>
Tally tally(const QString& path) {
    Collection logs;
    Tally t;
    try {
        logs.ReadBinaryLog(path);
    } catch (...) {
        // The import catches it as a failed kind; what the walk made so far still counts.
    }
    for (const auto& [key, log] : logs) {
        if (!stored(*log)) continue;
        ++t.logs;
        t.events += eventsOf(*log);
    }
    t.named = !logs.FailLine().isEmpty();
    return t;
}

struct Region {
    const char* name;
    qint32 start, end;  // end: the region's last byte
    Tally (*read)(const QString&);
};

const std::vector<Region>& regions() {
    static const std::vector<Region> all{
        {"power events", bd::kPowerEventStart, bd::kAlarmTrendStart - 1, &tally<clsPowerEvents>},
        {"alarm trends", bd::kAlarmTrendStart, bd::kAlarmLastBlock + bd::kAlarmBlockSize - 1,
         &tally<clsAlarms>},
        {"snapshots", bd::kSnapshotStart, bd::kIntervalStart - 1, &tally<clsSnapShots>},
        {"interval trends", bd::kIntervalStart, bd::kAlarmEventStart - 1, &tally<clsIntervals>},
        {"alarm events", bd::kAlarmEventStart, bd::kTroubleEventStart - 1, &tally<clsAlarmEvents>},
        {"trouble events", bd::kTroubleEventStart, bd::kHistoryStart - 1, &tally<clsTroubleEvents>},
        {"history", bd::kHistoryStart, bd::kImageSize - 1, &tally<clsHistorys>},
    };
    return all;
}

// The values tried at a byte that holds b (see the head of this file).
std::vector<quint8> valuesFor(quint8 b) {
    std::vector<quint8> out;
    for (quint8 v : {quint8(0xFF), quint8(0x00), quint8(b ^ 0x01)})
        if (v != b && std::find(out.begin(), out.end(), v) == out.end()) out.push_back(v);
    return out;
}

// The alarm-trend samples: 720 records of 16 bytes from 180h of a ring block, which the reader takes
// at their places whatever they hold, so a byte there can change a reading only. One value shows
// that: FFh, which a reader could take for the erased end of the samples (the byte XOR 01h where it
// is FFh already). The three values at each of these 23,040 bytes would take most of the sweep's time.
bool isAlarmSampleByte(qint32 address) {
    if (address < bd::kAlarmTrendStart || address > bd::kAlarmLastBlock + bd::kAlarmBlockSize - 1)
        return false;
    const qint32 offset = (address - bd::kAlarmTrendStart) % bd::kAlarmBlockSize;
    return offset >= bd::kAlarmSampleOffset &&
           offset < bd::kAlarmSampleOffset + bd::kAlarmSampleCount * bd::kAlarmSampleSize;
}

std::vector<quint8> valuesAt(const QByteArray& image, qint32 address) {
    const quint8 b = quint8(image[address]);
    if (isAlarmSampleByte(address)) return {b == 0xFF ? quint8(0xFE) : quint8(0xFF)};
    return valuesFor(b);
}

struct Silent {
    qint32 address;
    quint8 was, value;
    Tally sound, changed;
};

struct SweepResult {
    int cases = 0;
    std::vector<Silent> silent;
};

// A wrapped ring of each kind: interval logs from the ring's last pages on across its end (the later
// headers sharing a page with the log before, as the instrument writes on), the alarm ring's newest log
// in block 0 after the oldest in block 9, and the four page rings with their newest log on page 1 after
// pages 254 and 255.
QByteArray wrappedImage() {
    MemoryImageBuilder b;
    b.image() = everykind::fullRingImage(1, 4);
    b.fill(bd::kIntervalStart, 0x10000, 0xFF);
    std::vector<IntervalLog> intervals;
    for (int n = 0; n < 4; ++n) {
        IntervalLog log = everykind::intervalLog(n, 60);
        log.startOnNewPage = n == 0;
        intervals.push_back(log);
    }
    b.placeIntervalLogs(intervals, bd::kIntervalLastPage - bd::kPageSize);
    b.fill(bd::kAlarmTrendStart, bd::kAlarmBlockCount * bd::kAlarmBlockSize, 0xFF);
    b.placeAlarmTrend(9, everykind::alarmLog(9));
    b.placeAlarmTrend(0, everykind::alarmLog(0));
    return b.image();
}

// One sweep: an image and one of its regions, each a test of its own so that they run side by side.
struct SweepCase {
    const char* image;
    QByteArray (*make)();
    int region;  // index into regions()
};

void PrintTo(const SweepCase& c, std::ostream* os) {
    *os << c.image << " image, " << regions()[size_t(c.region)].name;
}

QByteArray ordinaryImage() {
    return everykind::image();
}

std::vector<SweepCase> sweepCases() {
    std::vector<SweepCase> out;
    for (const auto& [name, make] :
         {std::pair{"Ordinary", &ordinaryImage}, std::pair{"Wrapped", &wrappedImage}})
        for (int r = 0; r < int(regions().size()); ++r) out.push_back({name, make, r});
    return out;
}

class OneByteDamageSweep : public RecordsDbTest, public ::testing::WithParamInterface<SweepCase> {
protected:
    void SetUp() override {
        RecordsDbTest::SetUp();
        // Read as the import reads, without storing: no database, so no log's trend file is another's.
        QFile::remove(modMain::DatabasePath);
    }

    // Changes every byte of every page in use of the region in turn and reads the region.
    SweepResult sweep(const QByteArray& original, const Region& region) {
        image.image() = original;
        saveImage();
        QFile file(imagePath);
        EXPECT_TRUE(file.open(QIODevice::ReadWrite));
        SweepResult r;
        const Tally sound = region.read(imagePath);
        EXPECT_FALSE(sound.named) << region.name << " names damage in the unchanged image";
        EXPECT_GT(sound.logs, 0) << region.name << " holds no log in the unchanged image";
        for (qint32 page = region.start; page < region.end; page += bd::kPageSize) {
            if (records::AllErased(original.mid(page, bd::kPageSize))) continue;
            for (qint32 a = page; a < page + bd::kPageSize; ++a) {
                const quint8 was = quint8(original[a]);
                for (quint8 v : valuesAt(original, a)) {
                    putByte(file, a, v);
                    const Tally changed = region.read(imagePath);
                    ++r.cases;
                    if (!(changed == sound) && !changed.named)
                        r.silent.push_back({a, was, v, sound, changed});
                }
                putByte(file, a, was);
            }
        }
        return r;
    }

    static void putByte(QFile& file, qint32 address, quint8 value) {
        const char c = char(value);
        ASSERT_TRUE(file.seek(address));
        ASSERT_EQ(file.write(&c, 1), 1);
        ASSERT_TRUE(file.flush());
    }

    static void print(const SweepCase& c, const SweepResult& r) {
        std::printf("%s image, %s: %d cases, %d silent\n", c.image, regions()[size_t(c.region)].name, r.cases,
                    int(r.silent.size()));
        const bool all = qEnvironmentVariableIntValue("ZD_SWEEP_LIST") != 0;
        int shown = 0;
        for (const Silent& s : r.silent) {
            if (!all && ++shown > 20) {
                std::printf("    ... (ZD_SWEEP_LIST=1 lists them all)\n");
                break;
            }
            std::printf("    %05Xh %02X -> %02X: logs %d -> %d, events %d -> %d\n", unsigned(s.address),
                        s.was, s.value, s.sound.logs, s.changed.logs, s.sound.events, s.changed.events);
        }
        std::fflush(stdout);
    }
};

TEST_P(OneByteDamageSweep, LosesOrInventsNothingSilently) {
    const SweepCase& c = GetParam();
    const SweepResult r = sweep(c.make(), regions()[size_t(c.region)]);
    print(c, r);
    EXPECT_GT(r.cases, 0);
    EXPECT_EQ(r.silent.size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(EveryRegion, OneByteDamageSweep, ::testing::ValuesIn(sweepCases()),
                         [](const ::testing::TestParamInfo<SweepCase>& info) {
                             std::string name = std::string(info.param.image) + "_" +
                                                regions()[size_t(info.param.region)].name;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

}  // namespace
