// Snapshot logs: parsing pages of the memory image, storing each snapshot once as a head and one
// SnapShot row, and loading it back with its values and statuses.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "core/modBinaryDump.h"
#include "core/modGasCommon.h"
#include "records/LogHeader.h"
#include "records/LogType.h"
#include "records/UnstoredLogs.h"
#include "records/clsSnapShots.h"
#include "tests/records/HistoryRecordsFixture.h"

using platform::makeDate;
using platform::OleDate;
using testimage::RawDate;
using testimage::SnapshotLog;
using testimage::SnapshotReading;

namespace {

// Pages are addressed from here in steps of 256 bytes, and the expected strings depend on it: page
// 0 is 30000h, 196608 in decimal and so the key "196608 L", while page 1 is the 30100h of the
// damage lines. Moving the region means changing those literals too.
constexpr qint32 kRegion = 0x30000;

using Readings = std::array<SnapshotReading, 5>;

// CH4 (0 decimals), O2 (1), H2S (1), CO (0); gas 4 has no block and its word is 0, which reads as no
// data (any other word but a marker is a reading of a gas the header does not list: damage).
const Readings kReadings{{{0x0032, 0x02},
                          {0x00D1, 0x00},
                          {testimage::kWordFailed, 0xFF},
                          {testimage::kWordOver, 0x01},
                          {0x0000, 0x00}}};

// Builds one sound page whose identity is user, station, serial number and date. Callers vary the
// date or serial number to get a different snapshot. Two pages that differ in their readings alone
// count as the same one when stored.
SnapshotLog snapshotPage(const RawDate& date, const Readings& readings = kReadings,
                         const QByteArray& serial = "A123", quint8 tagBase = 0x42) {
    SnapshotLog log;
    log.header = testimage::LogHeader::withFourGases(tagBase);
    log.header.userId = "USER A";
    log.header.stationId = "ST 7";
    log.header.serialNo = serial;
    log.header.date = date;
    log.readings = readings;
    return log;
}

// Page 3, for example, gives 30000h + 3 * 256 = 30300h, which is 197376, the number in the key
// looked up for that page.
qint32 pageAddress(int page) {
    return kRegion + page * 256;
}

// The three moments differ so that snapshots with the same serial number are still stored apart.
// Day and time also form the stored name: 9 January 09:30:15 with serial A123 becomes
// ss09093015_A123, and month and year become folder 01/15.
const RawDate kRaw1 = RawDate::of(2015, 1, 9, 9, 30, 15);
const RawDate kRaw2 = RawDate::of(2015, 1, 10, 7, 0, 0);
const RawDate kRaw3 = RawDate::of(2015, 1, 11, 18, 20, 0);
// The same moment as kRaw1 in the form the records return, so the two must be changed together.
OleDate date1() {
    return makeDate(2015, 1, 9, 9, 30, 15);
}

}  // namespace

class SnapShotTest : public HistoryRecordsTest {
protected:
    // Reads the image and then stores what was found, leaving the collection with the caller for
    // checks on its items and damage lists. The result is that of the read alone; whether a log
    // reached the database has to be checked by querying it.
    bool importSnapshots(clsSnapShots& logs) {
        const bool ok = logs.ReadBinaryLog(imagePath);
        // Items are numbered from 1, so the loop runs up to and including Count().
        for (int i = 1; i <= logs.Count(); ++i) {
            // The instrument has to be set before Update, which throws std::logic_error for a log
            // without one.
            logs.Item(i)->setInstrument(instrument);
            logs.Item(i)->Update();
        }
        return ok;
    }
    // For tests that look at the database alone: the collection is gone when this returns.
    bool importSnapshots() {
        clsSnapShots logs;
        return importSnapshots(logs);
    }
};

TEST_F(SnapShotTest, ParsesSnapshotPages) {
    image.placeSnapshotPage(0, snapshotPage(kRaw1));
    // Pages 1 and 2 begin with a word of EEh and 00h, in either order. Neither yields a snapshot
    // and neither stops the scan, so the snapshot on page 3 is still found and the count is 2.
    image.putWord(pageAddress(1), 0xEE00);
    image.putWord(pageAddress(2), 0x00EE);
    // The snapshot header keeps a 03h in the serial number, and 32h tags leave Sampling alone.
    image.placeSnapshotPage(3, snapshotPage(kRaw2, kReadings, QByteArray("ABCDEFGHIJKL\x03", 13), 0x32));
    saveImage();

    clsSnapShots logs;
    ASSERT_TRUE(logs.ReadBinaryLog(imagePath));
    ASSERT_EQ(logs.Count(), 2);
    const clsSnapShot& s = *logs.Item(1);
    // The key is the page's address in decimal followed by " L", so it tells where a log lay in
    // the image and not its place in the collection: the second item has the key of page 3.
    EXPECT_EQ(s.Key(), QStringLiteral("196608 L"));
    EXPECT_EQ(logs.Item(2)->Key(), QStringLiteral("197376 L"));
    EXPECT_EQ(s.GasBaseInfo(records::kBaseNames).toString(), QStringLiteral("ss09093015_A123"));
    EXPECT_EQ(s.GasBaseInfo(records::kBaseFolderID).toString(), QStringLiteral("01/15"));
    EXPECT_EQ(records::toOleDate(s.GasBaseInfo(records::kBaseDates)), date1());
    // A snapshot has a single moment, its start; Last holds the time of the import instead.
    EXPECT_EQ(records::toOleDate(s.GasBaseInfo(records::kBaseLast)), firstImport());
    EXPECT_EQ(s.GasBaseInfo(records::kBaseSampling).toInt(), 1);
    // The record count is still null after parsing. The stored head row has 1 there, as the next
    // test checks.
    EXPECT_TRUE(records::isNullValue(s.GasBaseInfo(records::kBaseDcount)));
    EXPECT_TRUE(records::isNullValue(s.GasBaseInfo(18)));

    // What kReadings must turn into, gas by gas: 0032h is 50 with no decimals, 00D1h is 209 and
    // with one decimal 20.9. The marker words become the codes -118 (failed) and -121 (over), and
    // the gas without a block becomes -101.
    const float values[] = {50.0f, 20.9f, -118.0f, -121.0f, -101.0f};
    const float statuses[] = {2, 0, 255, 1, 0};
    for (int g = 0; g < 5; ++g) {
        SCOPED_TRACE(g);
        EXPECT_FLOAT_EQ(s.GasValue(g).toFloat(), values[g]);
        EXPECT_FLOAT_EQ(s.GasEvent(g, 0).toFloat(), statuses[g]);
    }
    EXPECT_EQ(s.GasListInfo(4, records::kGasPoint).toInt(), -101);
    EXPECT_FALSE(s.GasListInfo(5, records::kGasName).isValid());
    // The bounds differ by accessor: index 5, one past the last gas, reads as 0 here but as an
    // invalid value from GasListInfo, and index 6 throws. The second index of GasEvent accepts 0
    // and 1 and throws at 2.
    EXPECT_FLOAT_EQ(s.GasValue(5).toFloat(), 0.0f);
    EXPECT_FLOAT_EQ(s.GasEvent(0, 1).toFloat(), 0.0f);
    EXPECT_THROW(s.GasValue(6), std::out_of_range);
    EXPECT_THROW(s.GasEvent(0, 2), std::out_of_range);
    EXPECT_EQ(modGasCommon::GasCaption(&s, 3), QStringLiteral("CO(500ppm)"));

    const clsSnapShot& marked = *logs.Item(2);
    EXPECT_EQ(marked.GasBaseInfo(records::kBaseSerialNo).toString(), QStringLiteral("ABCDEFGHIJKL\x03"));
    EXPECT_EQ(marked.GasBaseInfo(records::kBaseSampling).toInt(), 0);
}

// Runs the same import twice at different times and expects identical tables after both. The
// interval head put in first has number 5, so the two snapshots get 6 and 7 and the heads come to
// three.
TEST_F(SnapShotTest, StoresEachSnapshotOnce) {
    // An interval log of the same moment and identity does not count as the snapshot.
    execute(
        QStringLiteral("INSERT INTO Log_Head (SeqNo, Types, Dates, UserID, StationID, SerialNo) "
                       "VALUES (5, 1, '2015-01-09 09:30:15', 'USER A', 'ST 7', 'A123')"));
    image.placeSnapshotPage(0, snapshotPage(kRaw1));
    Readings other = kReadings;
    // 63h would read as 99, so the later check that Gas1val is 50 shows that the page found first
    // is the one kept.
    other[0].word = 0x0063;
    image.placeSnapshotPage(1, snapshotPage(kRaw1, other));  // same moment and identity: not stored
    image.placeSnapshotPage(2, snapshotPage(kRaw2));
    saveImage();

    for (OleDate importAt : {firstImport(), secondImport()}) {
        SCOPED_TRACE(platform::toSqlText(importAt).toStdString());
        // Moving the clock shows whether the second import touches the rows: Last and WriteDates
        // must still hold the first import's time.
        platform::setNowForTesting(importAt);
        ASSERT_TRUE(importSnapshots());
        const platform::RecordSet heads = query(QStringLiteral("SELECT * FROM Log_Head ORDER BY SeqNo"));
        ASSERT_EQ(heads.rowCount(), 3);
        // Row 0 is the interval head, so the snapshots are rows 1 and 2 of this result.
        EXPECT_EQ(heads.toInt(1, "SeqNo"), 6);
        EXPECT_EQ(heads.toInt(2, "SeqNo"), 7);
        EXPECT_EQ(heads.toInt(1, "Types"), records::kTypeSnapShot);
        EXPECT_EQ(heads.toText(1, "Names"), QStringLiteral("ss09093015_A123"));
        EXPECT_EQ(heads.toDate(1, "Dates"), date1());
        EXPECT_EQ(heads.toDate(1, "Last"), firstImport());
        EXPECT_EQ(heads.toInt(1, "Dcount"), 1);
        EXPECT_EQ(heads.toInt(1, "RomNum"), 4410);
        EXPECT_EQ(heads.toInt(1, "Sampling"), 1);
        EXPECT_EQ(heads.toText(1, "FolderID"), QStringLiteral("01/15"));
        EXPECT_EQ(heads.toInt(1, "LEL_hi"), 100);
        // A gas without a block is stored with a single space as name and unit, -101 as its point
        // and its enable flag off, not with nulls.
        EXPECT_EQ(heads.toText(1, "Gas5Name"), QStringLiteral(" "));
        EXPECT_EQ(heads.toText(1, "Gas5Unit"), QStringLiteral(" "));
        EXPECT_EQ(heads.toInt(1, "Gas5Point"), -101);
        EXPECT_FALSE(heads.toBool(1, "Gas5Enable"));
        EXPECT_DOUBLE_EQ(heads.toDouble(1, "Gas2Warning"), 19.5);

        const platform::RecordSet rows = query(QStringLiteral("SELECT * FROM SnapShot ORDER BY SeqNo"));
        ASSERT_EQ(rows.rowCount(), 2);
        // SnapShot rows have their own numbering from 1. RelNo is the link to the head, here 6 and
        // 7.
        EXPECT_EQ(rows.toInt(0, "SeqNo"), 1);
        EXPECT_EQ(rows.toInt(0, "RelNo"), 6);
        EXPECT_EQ(rows.toInt(1, "RelNo"), 7);
        EXPECT_EQ(rows.toText(0, "UserID"), QStringLiteral("USER A"));
        EXPECT_EQ(rows.toDate(0, "WriteDates"), firstImport());
        EXPECT_EQ(rows.toDate(0, "Dates"), date1());
        EXPECT_DOUBLE_EQ(rows.toDouble(0, "Gas1val"), 50.0);
        EXPECT_EQ(rows.toInt(0, "Gas1sts"), 2);
        EXPECT_DOUBLE_EQ(rows.toDouble(0, "Gas2val"), 20.9);
        EXPECT_DOUBLE_EQ(rows.toDouble(0, "Gas3val"), -118.0);
        EXPECT_EQ(rows.toInt(0, "Gas3sts"), 255);
        EXPECT_EQ(rows.toText(0, "Gas2Unit"), QStringLiteral("vol%"));
        EXPECT_EQ(rows.toText(0, "Gas5Name"), QStringLiteral(" "));
        EXPECT_DOUBLE_EQ(rows.toDouble(0, "Gas5val"), -101.0);
    }

    // A snapshot marked in error, or without its instrument, writes nothing.
    image.placeSnapshotPage(3, snapshotPage(kRaw3));
    saveImage();
    clsSnapShots logs;
    ASSERT_TRUE(logs.ReadBinaryLog(imagePath));
    // The read finds the stored pages again as well, so the new snapshot is fetched by the key of
    // page 3, not by its position.
    const auto fresh = logs.Item(QStringLiteral("197376 L"));
    ASSERT_NE(fresh, nullptr);
    fresh->setInstrument(instrument);
    fresh->setError(true);
    fresh->Update();
    // The error mark is cleared first, since a marked log is skipped without a throw; the
    // exception below is then due to the missing instrument alone.
    fresh->setError(false);
    fresh->setInstrument(nullptr);
    EXPECT_THROW(fresh->Update(), std::logic_error);
    EXPECT_EQ(rowCount("Log_Head"), 3);
    EXPECT_EQ(rowCount("SnapShot"), 2);
}

TEST_F(SnapShotTest, ReLoadGivesValuesAndStatuses) {
    image.placeSnapshotPage(0, snapshotPage(kRaw1));
    image.placeSnapshotPage(2, snapshotPage(kRaw2));
    saveImage();
    ASSERT_TRUE(importSnapshots());
    // Head 2 stays and loses its readings, which sets up the second load below.
    execute(QStringLiteral("DELETE FROM SnapShot WHERE RelNo=2"));

    clsSnapShot view;
    view.setSeqNo(1);
    view.ReLoad();
    EXPECT_EQ(view.GasBaseInfo(records::kBaseNames).toString(), QStringLiteral("ss09093015_A123"));
    EXPECT_EQ(records::toOleDate(view.GasBaseInfo(records::kBaseDates)), date1());
    EXPECT_EQ(records::toOleDate(view.GasBaseInfo(records::kBaseLast)), firstImport());
    EXPECT_EQ(view.GasBaseInfo(records::kBaseStationID).toString(), QStringLiteral("ST 7"));
    EXPECT_EQ(view.GasBaseInfo(records::kBaseFolderID).toString(), QStringLiteral("01/15"));
    EXPECT_EQ(view.GasBaseInfo(records::kBaseSampling).toInt(), 1);
    EXPECT_EQ(view.GasBaseInfo(records::kBasePpm_hi).toInt(), 2000);
    EXPECT_FLOAT_EQ(view.GasListInfo(1, records::kGasFull).toFloat(), 25.0f);
    EXPECT_EQ(records::toOleDate(view.GasListInfo(0, records::kGasMaxDate)), platform::kBadDate);
    EXPECT_FLOAT_EQ(view.GasValue(1).toFloat(), 20.9f);
    EXPECT_FLOAT_EQ(view.GasEvent(0, 0).toFloat(), 2.0f);
    EXPECT_FLOAT_EQ(view.GasEvent(2, 0).toFloat(), 255.0f);
    // This is the number of the SnapShot row, not of the head. Both are 1 here; the load of head
    // 90 further down gives 40 and tells them apart.
    EXPECT_EQ(view.DetailSeqNo(0), 1);

    // A snapshot without its SnapShot row shows no readings of the one loaded before.
    view.ClearDatas();
    // The same object is loaded again on purpose: a value left from head 1 would show as 20.9 or
    // status 2. With no row to read, the values are -101 and the statuses 255, which
    // AlarmBitsToCode turns into -101.
    view.setSeqNo(2);
    view.ReLoad();
    EXPECT_EQ(view.GasBaseInfo(records::kBaseNames).toString(), QStringLiteral("ss10070000_A123"));
    EXPECT_FLOAT_EQ(view.GasValue(1).toFloat(), -101.0f);
    EXPECT_FLOAT_EQ(view.GasEvent(0, 0).toFloat(), 255.0f);
    EXPECT_EQ(modGasCommon::AlarmBitsToCode(qint16(view.GasEvent(0, 0).toFloat())), -101);

    // Null columns take their defaults.
    execute(QStringLiteral("INSERT INTO Log_Head (SeqNo, Types) VALUES (90, 11)"));
    // Number and link are given and the rest is null. A row with null columns differs from a
    // missing row: its statuses read -101, not 255.
    execute(QStringLiteral("INSERT INTO SnapShot (SeqNo, RelNo) VALUES (40, 90)"));
    view.ClearDatas();
    view.setSeqNo(90);
    view.ReLoad();
    EXPECT_EQ(view.GasBaseInfo(records::kBaseNames).toString(), QStringLiteral("Name None"));
    // A row without its start shows the marker of a date that cannot be read, never the loading time.
    EXPECT_EQ(records::toOleDate(view.GasBaseInfo(records::kBaseDates)), platform::kBadDate);
    EXPECT_TRUE(view.Header().ValuesUnread);
    EXPECT_EQ(records::toOleDate(view.GasBaseInfo(records::kBaseLast)), platform::kBadDate);
    EXPECT_EQ(view.GasBaseInfo(records::kBaseUserID).toString(), QString(16, QLatin1Char('-')));
    EXPECT_EQ(view.GasBaseInfo(records::kBaseFolderID).toString(), QStringLiteral("00/00"));
    EXPECT_EQ(view.GasBaseInfo(records::kBaseLEL_lo).toInt(), -101);
    // A null enable flag counts as enabled, unlike the numbers, which fall back to -101.
    EXPECT_TRUE(view.GasListInfo(0, records::kGasEnable).toBool());
    // A null minimum date gives the number -101, not kBadDate as the null start and last dates of
    // the head do.
    EXPECT_EQ(records::toOleDate(view.GasListInfo(0, records::kGasMinDate)), -101.0);
    EXPECT_FLOAT_EQ(view.GasValue(0).toFloat(), -101.0f);
    EXPECT_FLOAT_EQ(view.GasEvent(4, 0).toFloat(), -101.0f);
    EXPECT_EQ(view.DetailSeqNo(0), 40);

    // No database file: nothing changes.
    modMain::DatabasePath = dirPath(QStringLiteral("missing.db"));
    view.ClearDatas();
    view.setSeqNo(1);
    view.ReLoad();
    // The name stays empty as ClearDatas left it. "Name None" would mean that a row had been found
    // with a null name.
    EXPECT_EQ(view.GasBaseInfo(records::kBaseNames).toString(), QString());
}

// A page that runs past its end is named once and the scan goes on with the next page: the
// snapshots around it are stored, the damaged one found but not stored, and nothing reads outside the
// page or the file.
TEST_F(SnapShotTest, DamagedPagesAreNamedAndTheScanGoesOn) {
    // Where the readings begin within a page, so that a cut 7 bytes further on leaves the header
    // complete and the readings broken off.
    const int readingsStart = testimage::LogHeader::withFourGases(0x42).size() + 2;
    // One way to spoil page 1. An empty damage leaves the page as placed, cutAt is the length the
    // file is cut to, with -1 where it is not cut, and logs counts the snapshots found, including
    // a damaged one.
    struct Case {
        const char* name;
        std::function<void(testimage::MemoryImageBuilder&)> damage;  // page 1
        qint64 cutAt;
        int logs;
        QString failLine;
    };
    const QString runsPast = QStringLiteral("Snapshot page 30100h: runs past the end of its page");
    const Case cases[] = {
        {"file ends inside a header", nullptr, pageAddress(1) + 40, 2, runsPast},
        {"file ends inside the readings", nullptr, pageAddress(1) + readingsStart + 7, 2, runsPast},
        {"gas blocks run past the page end",
         [](auto& im) {
             im.placeSnapshotPage(1, snapshotPage(kRaw2, kReadings, "B456"));
             // 60 + 196 = 256, so gas tags fill the page up to its last byte and no end tag
             // follows the blocks.
             im.fill(pageAddress(1) + 60, 196, 0x42);
         },
         -1, 3, runsPast},
        {"readings run past the page end",
         [](auto& im) {
             testimage::LogHeader h = snapshotPage(kRaw2, kReadings, "B456").header;
             h.gases.push_back(testimage::GasBlock::combustible(0x46));
             h.gases.push_back(testimage::GasBlock::combustible(0x47));
             h.gases.push_back(testimage::GasBlock::combustible(0x37));
             h.endTag = 0x09;
             // The case rests on this size: 250 of the page's 256 bytes leave at most 6, while the
             // five reading words alone take 10. The header therefore fits and the readings do
             // not.
             ASSERT_EQ(h.size(), 250);
             im.put(pageAddress(1), h.bytes());
         },
         -1, 3, runsPast},
        // A word no decimals scale (an error that ends the scan): named, and that snapshot not stored.
        {"reading of a gas without a block",
         [](auto& im) {
             Readings wild = kReadings;
             wild[4].word = 0x1234;
             im.placeSnapshotPage(1, snapshotPage(kRaw2, wild, "B456"));
         },
         -1, 3, "Snapshot page 30100h: a reading of a gas the log's header does not list"},
        // A gas tag moved onto the slot without a block: the gas it left reads a plain word.
        {"gas tag moved to the slot without a block",
         [](auto& im) {
             im.placeSnapshotPage(1, snapshotPage(kRaw2, kReadings, "B456"));
             // The four gases have the tags 42h to 45h, so 46h belongs to the fifth slot.
             im.putByte(pageAddress(1) + 60, 0x46);
         },
         -1, 3, "Snapshot page 30100h: a reading of a gas the log's header does not list"},
        {"EE 00 at the page start", [](auto& im) { im.putWord(pageAddress(1), 0xEE00); }, -1, 2,
         "Snapshot page 30100h: no record mark"},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptying both tables matters because page 0 is the same snapshot in each case and would
        // otherwise count as already stored.
        execute(QStringLiteral("DELETE FROM Log_Head"));
        execute(QStringLiteral("DELETE FROM SnapShot"));
        image = testimage::MemoryImageBuilder();
        image.placeSnapshotPage(0, snapshotPage(kRaw1));
        image.placeSnapshotPage(1, snapshotPage(kRaw2, kReadings, "B456"));
        // Damage comes after page 1 is placed, or it would be overwritten, and before page 2, so
        // that page 2 is sound whatever the damage wrote. Calling an empty std::function would
        // throw, hence the test.
        if (c.damage) c.damage(image);
        image.placeSnapshotPage(2, snapshotPage(kRaw3, kReadings, "C789"));
        saveImage(c.cutAt);

        clsSnapShots logs;
        bool ok = false;
        ASSERT_NO_THROW(ok = importSnapshots(logs));
        // Damage in a page does not make the read fail; it is reported through FailLine, Error and
        // Unstored.
        EXPECT_TRUE(ok);
        EXPECT_EQ(logs.Count(), c.logs);
        EXPECT_EQ(logs.FailLine(), c.failLine);
        if (c.failLine.isEmpty() && c.logs == 3) {
            EXPECT_FLOAT_EQ(logs.Item(2)->GasValue(4).toFloat(), -101.0f);
        }
        // A snapshot in which damage was named (a page with no record mark holds none) is not stored,
        // and listed for the person: kind, serial number as far as its header was read, start and page.
        const bool damaged =
            !c.failLine.isEmpty() && !c.failLine.endsWith(QLatin1String(records::kNoRecordMark));
        if (damaged) {
            // The scan goes in page order, so item 2 is the snapshot of page 1. Its error mark is
            // what keeps Update from writing it.
            EXPECT_TRUE(logs.Item(2)->Error());
        }
        ASSERT_EQ(logs.Unstored().size(), damaged ? 1u : 0u);
        if (damaged) {
            const records::UnstoredLog& log = logs.Unstored().front();
            EXPECT_EQ(log.kind, records::kTypeSnapShot);
            // Compared with what the parser got, not with "B456", because a header that is cut
            // short may not give the whole serial number.
            EXPECT_EQ(log.serialNo, logs.Item(2)->Header().SerialNo);
            EXPECT_EQ(log.place, pageAddress(1));
            EXPECT_EQ(log.why, records::UnstoredWhy::Damaged);
            EXPECT_EQ(log.start, logs.Item(2)->Header().Dates);
        }
        // With three logs found and one damaged, two rows remain. A cut file gives 2 - 1 = 1, and
        // the page without a record mark gives 2 - 0 = 2.
        EXPECT_EQ(rowCount("SnapShot"), c.logs - (damaged ? 1 : 0));
        const platform::RecordSet first =
            query(QStringLiteral("SELECT s.Gas1val AS v FROM SnapShot s JOIN Log_Head h ON h.SeqNo = s.RelNo "
                                 "WHERE h.SerialNo = 'A123'"));
        ASSERT_EQ(first.rowCount(), 1);
        EXPECT_DOUBLE_EQ(first.toDouble(0, "v"), 50.0);
    }
}
