// Damage in the memory image (blocks come without a checksum, so one bad byte on the line reaches
// the readers): every collection names each damaged page, block or date in its FailLine, one line
// with the region and the address, and keeps every sound log; a log in which damage was named is
// found (and marked Error, so it stores nothing: UnstoredLogsTest). An ordinary image names nothing.

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <vector>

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

namespace {

// What one scan of a collection gave.
struct Scan {
    bool ok = false;
    QStringList keys;  // the logs made, in order
    QString failLine;
};

template <class Collection>
Scan scan(const QString& path) {
    Collection logs;
    Scan s;
    s.ok = logs.ReadBinaryLog(path);
    for (const auto& [key, log] : logs) s.keys << key;
    s.failLine = logs.FailLine();
    return s;
}

using Scanner = Scan (*)(const QString&);

// The byte of a header's month, from the header's start.
qint32 headerMonth(const LogHeader& h) {
    return h.size() - 6;  // the date's six bytes, then one byte more
}

QString key(qint32 address) {
    return QString::number(address) + " L";
}

// The keys of count logs, one every step bytes from first on, but for those at the addresses missing.
QStringList keys(qint32 first, int count, qint32 step, std::initializer_list<qint32> missing = {}) {
    QStringList out;
    for (int n = 0; n < count; ++n)
        if (std::find(missing.begin(), missing.end(), first + n * step) == missing.end())
            out << key(first + n * step);
    return out;
}
QStringList pages(qint32 region, std::initializer_list<qint32> missing = {}) {
    return keys(region, 4, 0x100, missing);  // pages 0 to 3
}
QStringList powerPages(std::initializer_list<qint32> missing = {}) {
    return keys(0, 6, 0x100, missing);  // pages 0 to 5
}
QStringList alarmBlocks(std::initializer_list<qint32> missing = {}) {
    return keys(0x10000, 4, 0x3000, missing);  // blocks 0 to 3
}

struct Case {
    const char* name;
    Scanner scan;
    std::function<void(MemoryImageBuilder&)> damage;
    QStringList keys;  // every sound log, and what the Parts keep of a damaged one
    QString failLine;
};

// The ordinary image of every kind, the logs of each page region on its pages 0 to 3 (power events
// on 0 to 5), four alarm trends in ring blocks 0 to 3 and six interval logs from 40000h on.
class DamagedImageTest : public RecordsDbTest {
protected:
    void runCases(const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            image.image() = everykind::image(2);
            c.damage(image);
            saveImage();
            const Scan s = c.scan(imagePath);
            EXPECT_EQ(s.keys.join(", ").toStdString(), c.keys.join(", ").toStdString());
            EXPECT_EQ(s.failLine.toStdString(), c.failLine.toStdString());
        }
    }
};

constexpr qint32 kAlarmEvents = 0x50000, kTroubles = 0x60000, kHistory = 0x70000, kSnapshots = 0x30000;

TEST_F(DamagedImageTest, AnOrdinaryImageNamesNoDamage) {
    image.image() = everykind::image(2);
    saveImage();
    for (Scanner s : {&scan<clsPowerEvents>, &scan<clsAlarmEvents>, &scan<clsTroubleEvents>,
                      &scan<clsHistorys>, &scan<clsSnapShots>, &scan<clsAlarms>, &scan<clsIntervals>}) {
        const Scan r = s(imagePath);
        EXPECT_TRUE(r.ok);
        EXPECT_FALSE(r.keys.isEmpty());
        EXPECT_EQ(r.failLine, QString());
    }
}

// The regions of one log per page: a page that is neither blank nor begins with the record mark.
TEST_F(DamagedImageTest, APageWithoutItsMarkIsNamedAndTheOtherPagesKept) {
    const QString badDate = QStringLiteral(": a date no calendar holds");
    const qint32 month = headerMonth(everykind::eventPage(0).header);
    auto at = [](qint32 address, quint8 value) {
        return [address, value](MemoryImageBuilder& b) { b.putByte(address, value); };
    };
    runCases({
        {"alarm event, mark EE EF", &scan<clsAlarmEvents>, at(0x50101, 0xEF), pages(kAlarmEvents, {0x50100}),
         "Alarm Event page 50100h: no record mark"},
        {"alarm event, mark EE 00", &scan<clsAlarmEvents>, at(0x50001, 0x00), pages(kAlarmEvents, {0x50000}),
         "Alarm Event page 50000h: no record mark"},
        {"alarm event, mark FF FF before the rest of its page", &scan<clsAlarmEvents>,
         [](MemoryImageBuilder& b) { b.putWord(0x50100, 0xFFFF); }, pages(kAlarmEvents, {0x50100}),
         "Alarm Event page 50100h: no record mark"},
        {"trouble event, mark EE EF", &scan<clsTroubleEvents>, at(0x60001, 0xEF), pages(kTroubles, {0x60000}),
         "Trouble Event page 60000h: no record mark"},
        {"calibration history, mark EE 00", &scan<clsHistorys>, at(0x70001, 0x00), pages(kHistory, {0x70000}),
         "Calibration History page 70000h: no record mark"},
        {"bump test, mark EE EF", &scan<clsHistorys>, at(0x70101, 0xEF), pages(kHistory, {0x70100}),
         "Calibration History page 70100h: no record mark"},
        {"snapshot, mark EE EF", &scan<clsSnapShots>, at(0x30101, 0xEF), pages(kSnapshots, {0x30100}),
         "Snapshot page 30100h: no record mark"},
        {"snapshot, one stray byte in a blank page", &scan<clsSnapShots>, at(0x3C800 + 77, 0x12),
         pages(kSnapshots), "Snapshot page 3C800h: no record mark"},
        {"power event, first bytes FF FF", &scan<clsPowerEvents>,
         [](MemoryImageBuilder& b) { b.putWord(0x100, 0xFFFF); }, powerPages({0x100}),
         "Power Event page 00100h: reads blank at its start but holds other bytes"},
        // Read as the Parts read it (count 0, dated 1900-01-01), and named: the two pages in a row as
        // one stretch.
        {"power events, a block of 00h", &scan<clsPowerEvents>,
         [](MemoryImageBuilder& b) { b.fill(0x000, 0x200, 0x00); }, powerPages(),
         "Power Event pages 00000h-001FFh: 2 dates no calendar holds"},
        // A month of 13 where the instrument wrote a date: named, its log found.
        {"trouble event, month 13", &scan<clsTroubleEvents>, at(0x60100 + month, 13), pages(kTroubles),
         "Trouble Event page 60100h" + badDate},
        {"alarm event, month 13", &scan<clsAlarmEvents>, at(0x50000 + month, 13), pages(kAlarmEvents),
         "Alarm Event page 50000h" + badDate},
        {"history, month 13", &scan<clsHistorys>, at(0x70100 + month, 13), pages(kHistory),
         "Calibration History page 70100h" + badDate},
        {"snapshot, month 13", &scan<clsSnapShots>, at(0x30000 + month, 13), pages(kSnapshots),
         "Snapshot page 30000h" + badDate},
        {"power event, month 13", &scan<clsPowerEvents>, at(0x200 + 3, 13), powerPages(),
         "Power Event page 00200h" + badDate},
    });
}

// The alarm-trend ring: a block in use without a log header, and a header's month of 13.
TEST_F(DamagedImageTest, AnAlarmTrendBlockWithoutItsHeaderIsNamedAndTheOtherLogsRead) {
    const qint32 month = headerMonth(everykind::alarmLog(0).header);
    runCases({
        {"the first block 00h throughout", &scan<clsAlarms>,
         [](MemoryImageBuilder& b) { b.fill(0x10000, 0x3000, 0x00); }, alarmBlocks({0x10000}),
         "Alarm Trend block 10000h: in use but holds no log header"},
        {"the second block 00h throughout", &scan<clsAlarms>,
         [](MemoryImageBuilder& b) { b.fill(0x13000, 0x3000, 0x00); }, alarmBlocks({0x13000}),
         "Alarm Trend block 13000h: in use but holds no log header"},
        {"the first header's mark EE EF", &scan<clsAlarms>,
         [](MemoryImageBuilder& b) { b.putByte(0x10001, 0xEF); }, alarmBlocks({0x10000}),
         "Alarm Trend block 10000h: in use but holds no log header"},
        {"a header's month 13", &scan<clsAlarms>,
         [month](MemoryImageBuilder& b) { b.putByte(0x13000 + month, 13); }, alarmBlocks(),
         "Alarm Trend block 13000h: a date no calendar holds"},
    });
}

// The alarm-trend ring: a header is a block that begins with the record mark, whatever its kind byte;
// a kind byte other than 00h or 40h is named, and its log found as any other (to be listed, not
// stored), also where the walk starts.
TEST_F(DamagedImageTest, AnAlarmTrendHeaderOfAnUnknownKindIsNamedAndItsLogFound) {
    const QString unknownKind = QStringLiteral(": a log header of a kind the instrument never writes");
    auto kindAt = [](qint32 block, quint8 value) {
        return [block, value](MemoryImageBuilder& b) { b.putByte(block + 4, value); };
    };
    // The ring as the instrument leaves it after a wrap or in long use: the logs in the blocks given,
    // the others erased, the kind byte of the block at damaged changed to 11h.
    auto ring = [](std::initializer_list<int> blocks, qint32 damaged) {
        return [blocks, damaged](MemoryImageBuilder& b) {
            b.fill(0x10000, 10 * 0x3000, 0xFF);
            for (int k : blocks) b.placeAlarmTrend(k, everykind::alarmLog(k));
            b.putByte(damaged + 4, 0x11);
        };
    };
    runCases({
        {"the first header's kind 11h", &scan<clsAlarms>, kindAt(0x10000, 0x11), alarmBlocks(),
         "Alarm Trend block 10000h" + unknownKind},
        {"the first header's kind FFh", &scan<clsAlarms>, kindAt(0x10000, 0xFF), alarmBlocks(),
         "Alarm Trend block 10000h" + unknownKind},
        {"the third header's kind 01h", &scan<clsAlarms>, kindAt(0x16000, 0x01), alarmBlocks(),
         "Alarm Trend block 16000h" + unknownKind},
        {"a wrapped ring, the oldest header's kind 11h",
         &scan<clsAlarms>,
         ring({9, 0}, 0x2B000),
         {key(0x2B000), key(0x10000)},
         "Alarm Trend block 2B000h" + unknownKind},
        {"a wrapped ring with the first block erased, the oldest header's kind 11h",
         &scan<clsAlarms>,
         ring({8, 9}, 0x28000),
         {key(0x28000), key(0x2B000)},
         "Alarm Trend block 28000h" + unknownKind},
        {"every block in use, the first header's kind 11h", &scan<clsAlarms>,
         ring({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 0x10000), keys(0x10000, 10, 0x3000),
         "Alarm Trend block 10000h" + unknownKind},
    });
}

// The interval ring: a log whose header mark is damaged is lost, named once; the others are read.
TEST_F(DamagedImageTest, AnIntervalLogWithADamagedHeaderIsNamedAndTheOthersRead) {
    MemoryImageBuilder layout;
    std::vector<IntervalLog> logs;
    for (int n = 0; n < 6; ++n) logs.push_back(everykind::intervalLog(n, 400));
    const std::vector<IntervalPlacement> at = layout.placeIntervalLogs(logs);
    QStringList all;
    for (const IntervalPlacement& p : at) all << key(p.header);
    auto without = [&all](int n) {
        QStringList k = all;
        k.removeAt(n);
        return k;
    };
    auto hex = [](qint32 a) { return QString::number(a, 16).toUpper(); };
    const qint32 second = at[1].header, month = headerMonth(logs[0].header);
    runCases({
        {"the first header's mark EE EF", &scan<clsIntervals>,
         [](MemoryImageBuilder& b) { b.putByte(0x40001, 0xEF); }, without(0),
         "Interval Trend ring at 40000h: no record mark"},
        {"the second header's mark EE 00", &scan<clsIntervals>,
         [second](MemoryImageBuilder& b) { b.putByte(second + 1, 0x00); }, without(1),
         "Interval Trend ring at " + hex(second) + "h: no record mark"},
        {"the second header's mark FF FF", &scan<clsIntervals>,
         [second](MemoryImageBuilder& b) { b.putWord(second, 0xFFFF); }, without(1),
         "Interval Trend ring at " + hex(second) + "h: no record mark"},
        {"the second header's kind byte 11h", &scan<clsIntervals>,
         [second](MemoryImageBuilder& b) { b.putByte(second + 4, 0x11); }, without(1),
         "Interval Trend ring at " + hex(second) +
             "h: a log header whose record mark or kind byte is damaged"},
        {"the second header's month 13", &scan<clsIntervals>,
         [second, month](MemoryImageBuilder& b) { b.putByte(second + month, 13); }, all,
         "Interval Trend ring at " + hex(second) + "h: a date no calendar holds"},
    });
}

}  // namespace
