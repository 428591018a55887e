// A field that names something names only what the instrument writes: an interval record's gas, an
// alarm-trend header's block word and gas tags, an interval header's gas tag and its interval. (An
// event's status is any the instrument may write: StatusOutsideTableProgramTest.)
// One byte changed in such a field, and the real program's automatic download with data removal,
// against the simulator program on a pseudo-terminal, stores every sound log as a complete read of the
// sound memory stores it, names the damaged place in the serial log, and erases nothing.
#include <QRegularExpression>

#include "tests/download/ProgramRunFixture.h"

namespace {

struct Case {
    const char* name;
    qint32 address;
    quint8 was, value;
    // The place the serial log names: the exact line, or for the interval ring any line naming a place
    // from `from` to `to` (the damaged log's bytes), as the walk names the unit where it found it.
    QString line;
    qint32 from = -1, to = -1;
    // The rows of the sound memory's read that belong to the damaged log: they may be missing or differ.
    QString damagedRows;
};

using Content = std::map<QString, QStringList>;

// True when the serial log names a place of the interval ring from `from` to `to`.
bool namesIntervalPlace(const QString& serialLog, qint32 from, qint32 to) {
    static const QRegularExpression place(QStringLiteral("Interval Trend ring at ([0-9A-F]{5})h: "));
    for (auto it = place.globalMatch(serialLog); it.hasNext();) {
        const qint32 at = it.next().captured(1).toInt(nullptr, 16);
        if (at >= from && at < to) return true;
    }
    return false;
}

class DamagedFieldDownloadTest : public ProgramRunFixture {};

TEST_F(DamagedFieldDownloadTest, EachFieldNamingWhatTheInstrumentNeverWritesIsNamedAndNothingErased) {
    const std::vector<testimage::IntervalPlacement> interval = everykind::intervalPlacements();
    const testimage::IntervalPlacement& second = interval[1];  // the log of 2024-01-02 01:00
    const qint32 records = second.sections[0] + 2;             // its first data record
    const QString secondLogRows = QStringLiteral("2024-01-02");
    const Case cases[] = {
        // The second record of gas 1 named as gas 4, which the header does not list.
        {"a record's gas", records + 4 + 2, 0x81, 0x84, {}, second.header, second.next, secondLogRows},
        // The second ring block's header names the first, which holds another log's header.
        {"an alarm-trend header's block word", 0x13000 + 3, 0x01, 0x00,
         QStringLiteral("Alarm Trend block 13000h: a block word that names another log's block"), -1, -1,
         QStringLiteral("2024-06-02")},
        // The second gas block's tag names slot 0, listed already.
        {"a header's gas tag",
         second.header + 60 + 26,
         0x03,
         0x02,
         {},
         second.header,
         second.next,
         secondLogRows},
        // An interval word of 0.
        {"a header's interval word of 0",
         second.header + 59,
         0x0A,
         0x00,
         {},
         second.header,
         second.next,
         secondLogRows},
        // The first sample record's run of one sample read as a run of none.
        {"a sample record's run", records + 3, 0x01, 0x00, {}, second.header, second.next, secondLogRows},
    };

    // What a complete read of the sound memory stores, in process.
    sim.setImage(image);
    const Content reference = completeRead(QStringLiteral("reference"));

    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray damaged = everykind::image(2);
        ASSERT_EQ(quint8(damaged[c.address]), c.was);
        damaged[c.address] = char(c.value);
        const QString folder = newFolder(QStringLiteral("program%1").arg(n++));
        const RunResult r = runOn(damaged, folder);
        EXPECT_TRUE(r.failed) << r.serialLog.right(2500).toStdString();
        EXPECT_FALSE(r.complete);
        EXPECT_FALSE(r.erased);
        if (!c.line.isEmpty())
            EXPECT_EQ(r.serialLog.count(c.line), 1) << c.line.toStdString();
        else
            EXPECT_TRUE(namesIntervalPlace(r.serialLog, c.from, c.to))
                << "no place from " << std::hex << c.from << " to " << c.to << " named:\n"
                << r.serialLog.right(2500).toStdString();
        // Every sound log as the complete read of the sound memory stores it, nothing invented.
        const QRegularExpression damagedRows(c.damagedRows);
        const Content stored = databaseContent(QDir(folder).filePath(QStringLiteral("ZD4410.db")));
        const Content soundStored = without(stored, damagedRows);
        const Content soundReference = without(reference, damagedRows);
        EXPECT_TRUE(soundStored == soundReference) << difference(soundReference, soundStored);
    }
}

// everykind::image(2) whose interval ring holds one log, a bar-hole measurement of one gas; `tag` is
// set to the place of its one gas tag.
QByteArray oneGasBarHoleImage(qint32& tag) {
    testimage::MemoryImageBuilder b;
    b.image() = everykind::image(2);
    b.fill(modBinaryDump::kIntervalStart, 0x10000, 0xFF);
    testimage::IntervalLog log = everykind::intervalLog(0, 60);
    log.header = testimage::LogHeader::withFourGases(0x42);
    log.header.gases.resize(1);
    log.header.serialNo = "SN-E2E";
    log.header.interval = 10;
    log.header.date = testimage::RawDate::of(2024, 2, 1, 0, 30, 0);
    for (testimage::IntervalRecord& r : log.sections[0]) r.b2 &= 0xF0;
    testimage::TrailerGas summary{.tag = 0x60, .avr = 100, .max = 106, .min = 100};
    summary.maxDate = summary.minDate = log.header.date;
    testimage::IntervalTrailer trailer;
    trailer.gases = {summary};
    trailer.endTag = 0x66;
    trailer.last = log.header.date;
    log.trailer = trailer;
    tag = b.placeIntervalLog(log).header + 60;
    return b.image();
}

// A byte changed into another the instrument writes, which nothing in the image tells from the one
// written: the log is stored as read, nothing named, and the memory erased.
// - A data record into another: the second log's first record, a sample of gas 0, read as an event of
//   gas 1 (its value word as the seconds, its run as the status). The walk does not weigh a log's
//   samples per gas against each other.
// - A one-gas log's tag into its slot's tag of the other kind: a bar-hole measurement read as an
//   interval trend. No other byte tells the kind.
TEST_F(DamagedFieldDownloadTest, AChangeNoByteTellsIsStoredAsReadAndTheMemoryErased) {
    struct Untold {
        const char* name;
        QByteArray image;
        qint32 address;
        quint8 was, value;
    };
    const qint32 firstRecord = everykind::intervalPlacements()[1].sections[0] + 2;
    qint32 tag = -1;
    const QByteArray barHole = oneGasBarHoleImage(tag);
    const Untold cases[] = {
        {"a sample read as an event", everykind::image(2), firstRecord + 2, 0x80, 0x01},
        {"a bar hole's one tag read as an interval trend's", barHole, tag, 0x42, 0x02},
    };
    int n = 0;
    for (const Untold& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray changed = c.image;
        ASSERT_EQ(quint8(changed[c.address]), c.was);
        changed[c.address] = char(c.value);
        sim.setImage(changed);
        const Content asRead = completeRead(QStringLiteral("reference%1").arg(n));
        const QString folder = newFolder(QStringLiteral("program%1").arg(n++));
        const RunResult r = runOn(changed, folder);
        EXPECT_TRUE(r.complete) << r.serialLog.right(2500).toStdString();
        EXPECT_TRUE(r.erased);
        EXPECT_FALSE(namesIntervalPlace(r.serialLog, modBinaryDump::kIntervalStart,
                                        modBinaryDump::kIntervalLastPage + modBinaryDump::kPageSize));
        const Content stored = databaseContent(QDir(folder).filePath(QStringLiteral("ZD4410.db")));
        EXPECT_TRUE(stored == asRead) << difference(asRead, stored);
    }
}

// One gas tag of an alarm-trend header changed to another slot's tag: onto a slot that has a block
// already (the later block wins, so one gas would be read with another's decimals and the other left
// without its block) or onto an empty one (its own gas's samples then stand under set mask bits without
// a block). Here the second alarm trend's tags are 22h-25h, the first's 02h-05h. Each is named, the
// damaged log is not stored (no gas's samples as no data or with another gas's decimals, no trend file),
// every other log is stored as the complete read of the sound memory stores it, and nothing is erased.
TEST_F(DamagedFieldDownloadTest, AnAlarmTrendGasTagMovedToAnotherSlotIsNamedAndNothingErased) {
    struct TagCase {
        const char* name;
        qint32 address;
        quint8 was, value;
        QString line;
        QString damagedRows;  // the damaged log's date
        QString trendFile;    // the damaged log's trend file under the start folder
    };
    const QString listedTwice = QStringLiteral(": a gas tag naming a slot the header lists already");
    const QString unlisted = QStringLiteral(": a sample of a gas the log's header does not list");
    const TagCase cases[] = {
        {"the second log's gas 1 onto gas 2's slot", 0x1303C, 0x22, 0x23,
         QStringLiteral("Alarm Trend block 13000h") + listedTwice, QStringLiteral("2024-06-02"),
         QStringLiteral("Data/24/06/al02120000_SN-E2E.Dat")},
        {"the second log's gas 4 to the empty fifth slot", 0x1308A, 0x25, 0x26,
         QStringLiteral("Alarm Trend block 13000h") + unlisted, QStringLiteral("2024-06-02"),
         QStringLiteral("Data/24/06/al02120000_SN-E2E.Dat")},
        {"the first log's gas 1 onto gas 3's slot", 0x1003C, 0x02, 0x04,
         QStringLiteral("Alarm Trend block 10000h") + listedTwice, QStringLiteral("2024-06-01"),
         QStringLiteral("Data/24/06/al01120000_SN-E2E.Dat")},
    };

    testimage::MemoryImageBuilder b;
    b.image() = everykind::image(2);
    b.placeAlarmTrend(1, everykind::alarmLog(1, 0x22));
    image = b.image();
    // What a complete read of the sound memory stores, in process.
    sim.setImage(image);
    const Content reference = completeRead(QStringLiteral("reference"));

    int n = 0;
    for (const TagCase& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray damaged = image;
        ASSERT_EQ(quint8(damaged[c.address]), c.was);
        damaged[c.address] = char(c.value);
        const QString folder = newFolder(QStringLiteral("tag%1").arg(n++));
        const RunResult r = runOn(damaged, folder);
        EXPECT_TRUE(r.failed) << r.serialLog.right(2500).toStdString();
        EXPECT_FALSE(r.complete);
        EXPECT_FALSE(r.erased);
        EXPECT_EQ(r.serialLog.count(c.line), 1) << c.line.toStdString() << "\n"
                                                << r.serialLog.right(2500).toStdString();
        const QRegularExpression damagedRows(c.damagedRows);
        const Content stored = databaseContent(QDir(folder).filePath(QStringLiteral("ZD4410.db")));
        // The damaged log is not stored, nor its trend file written.
        const QStringList heads =
            stored.count(QStringLiteral("log_head")) ? stored.at(QStringLiteral("log_head")) : QStringList();
        EXPECT_TRUE(heads.filter(damagedRows).isEmpty());
        EXPECT_FALSE(reference.at(QStringLiteral("log_head")).filter(damagedRows).isEmpty());
        EXPECT_FALSE(QFile::exists(QDir(folder).filePath(c.trendFile)));
        // Every other log as the complete read of the sound memory stores it, nothing invented.
        const Content soundStored = without(stored, damagedRows);
        const Content soundReference = without(reference, damagedRows);
        EXPECT_TRUE(soundStored == soundReference) << difference(soundReference, soundStored);
    }
}

// A snapshot's, a history page's or an alarm trend's field that names a gas, a scale or a verdict,
// or a history entry's kind, changed to what the instrument never writes: a gas tag naming a slot
// listed already, decimals or a unit code no gas has, a bump test's result neither pass nor fail, a
// calibration entry read as a bump test with the end mark for its result, an empty page's mark pair
// read as a calibration. Each is named at its page or block, the damaged log is not stored, every
// other log is stored as the complete read of the sound memory stores it, and nothing is erased.
TEST_F(DamagedFieldDownloadTest, ASnapshotHistoryOrScaleFieldNotAsWrittenIsNamedAndNothingErased) {
    struct FieldCase {
        const char* name;
        qint32 address;
        quint8 was, value;
        QString line;
        QString damagedRows;  // the damaged log's rows
    };
    // everykind::image(2) with a calibration page that holds no entry, its end mark after a mark pair.
    testimage::MemoryImageBuilder b;
    b.image() = everykind::image(2);
    testimage::HistoryLog empty = everykind::historyPage(4, false);
    empty.entries.clear();
    b.placeHistoryPage(4, empty);
    const qint32 entries = empty.header.size() + 2;  // the entry list of every history page
    b.put(0x70400 + entries, QByteArray::fromHex("EEEEFF"));
    image = b.image();

    const QString listedTwice = QStringLiteral(": a gas tag naming a slot the header lists already");
    const FieldCase cases[] = {
        // O2's tag names CH4's slot: CH4 5 %LEL would be stored as O2 0.5 and O2 lost.
        {"a snapshot's gas tag", 0x30000 + 60 + 26, 0x33, 0x32,
         QStringLiteral("Snapshot page 30000h") + listedTwice, QStringLiteral("2024-05-01 10:00:00")},
        // O2's tag names CH4's slot: O2's bump test would be stored as CH4's.
        {"a bump-test page's gas tag", 0x70100 + 60 + 26, 0x03, 0x02,
         QStringLiteral("Calibration History page 70100h") + listedTwice,
         QStringLiteral("2024-04-02 09:00:00")},
        // CH4 passed (01h); 05h would be stored as a verdict no one can read.
        {"a bump test's result", 0x70100 + entries + 5, 0x01, 0x05,
         QStringLiteral("Calibration History page 70100h: a bump test result neither pass nor fail"),
         QStringLiteral("2024-04-02 09:00:00")},
        // CH4's decimals 15: its full scale would be 1e-13.
        {"a snapshot's decimals", 0x30100 + 60 + 15, 0x10, 0x1F,
         QStringLiteral("Snapshot page 30100h: a gas block with decimals the instrument never writes"),
         QStringLiteral("2024-05-02 10:01:00")},
        // CH4's unit code 5: a blank unit.
        {"an alarm trend's unit code", 0x13000 + 60 + 15, 0x10, 0x50,
         QStringLiteral("Alarm Trend block 13000h: a gas block with a unit code the instrument never writes"),
         QStringLiteral("2024-06-02")},
        // O2's calibration read as a bump test of H2S whose result is the end mark.
        {"a calibration entry's lead", 0x70000 + entries + 5, 0x61, 0x72,
         QStringLiteral("Calibration History page 70000h: entry list not well formed"),
         QStringLiteral("2024-04-01 09:00:00")},
        // The mark pair's first byte read as a calibration of CH4 "before 6118.3".
        {"an empty page's mark pair", 0x70400 + entries, 0xEE, 0x60,
         QStringLiteral("Calibration History page 70400h: entry list not well formed"),
         QStringLiteral("Types=3|2024-04-05 09:00:00")},
    };

    // What a complete read of the sound memory stores, in process.
    sim.setImage(image);
    const Content reference = completeRead(QStringLiteral("reference"));

    int n = 0;
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray damaged = image;
        ASSERT_EQ(quint8(damaged[c.address]), c.was);
        damaged[c.address] = char(c.value);
        const QString folder = newFolder(QStringLiteral("field%1").arg(n++));
        const RunResult r = runOn(damaged, folder);
        EXPECT_TRUE(r.failed) << r.serialLog.right(2500).toStdString();
        EXPECT_FALSE(r.complete);
        EXPECT_FALSE(r.erased);
        EXPECT_EQ(r.serialLog.count(c.line), 1) << c.line.toStdString() << "\n"
                                                << r.serialLog.right(2500).toStdString();
        // Nothing of the damaged log stored; every other log as the complete read of the sound memory
        // stores it, nothing invented.
        const QRegularExpression damagedRows(c.damagedRows);
        const Content stored = databaseContent(QDir(folder).filePath(QStringLiteral("ZD4410.db")));
        for (const auto& [table, rows] : stored)
            if (table != QLatin1String("log_head") || !c.damagedRows.startsWith(QLatin1String("Types")))
                EXPECT_TRUE(rows.filter(damagedRows).isEmpty()) << table.toStdString();
        bool inReference = false;
        for (const auto& [table, rows] : reference)
            inReference = inReference || !rows.filter(damagedRows).isEmpty();
        EXPECT_TRUE(inReference);
        const Content soundStored = without(stored, damagedRows);
        const Content soundReference = without(reference, damagedRows);
        EXPECT_TRUE(soundStored == soundReference) << difference(soundReference, soundStored);
    }
}

}  // namespace
