// Calibration-history and bump-test logs: parsing pages of the memory image, storing one head per
// instrument and kind with dated rows that are never doubled, and loading the history back newest first.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "core/modBinaryDump.h"
#include "core/modGasCommon.h"
#include "records/LogHeader.h"
#include "records/LogType.h"
#include "records/clsHistorys.h"
#include "tests/records/HistoryRecordsFixture.h"

using platform::makeDate;
using platform::OleDate;
using testimage::HistoryEntry;
using testimage::HistoryLog;
using testimage::RawDate;

namespace {

// The address doubles as the offset in the image file. Pages are 256 bytes and the tests use
// numbers 0 to 255, so the last page starts at 458752 + 255 * 256 = 524032.
constexpr qint32 kRegion = 0x70000;

// Before and after are the raw words of the page, not readings: for O2, which has one decimal, 209
// is read back as 20.9. The result byte stays 0, as a calibration has no verdict. With markBefore
// a two-byte mark pair goes ahead of the entry.
HistoryEntry cal(int gas, quint16 before, quint16 after, bool markBefore = false) {
    return HistoryEntry{false, gas, before, after, 0, markBefore};
}

// A result of 0 or 1 is read back through Judge as 1 or 2, which leaves 0 for a gas that has no
// bump entry.
HistoryEntry bump(int gas, quint16 before, quint16 after, quint8 result) {
    return HistoryEntry{true, gas, before, after, result, false};
}

// Builds one page with a four-gas header, so gas numbers 0 to 3 have a block and 4 has none. The
// defaults keep instrument and user the same, which makes pages of one kind fall under one head; a
// test passes another serial or user to split them.
HistoryLog historyPage(const RawDate& date, std::vector<HistoryEntry> entries,
                       const QByteArray& serial = "SN-A", quint16 logNo = 1,
                       const QByteArray& user = "USER A") {
    HistoryLog log;
    log.header = testimage::LogHeader::withFourGases(0x02);
    log.header.userId = user;
    log.header.stationId = "ST 7";
    log.header.serialNo = serial;
    log.header.logNo = logNo;
    log.header.date = date;
    log.entries = std::move(entries);
    return log;
}

// Calibration entries of exactly `bytes` bytes (5 each, a mark pair of 2 before some of them), for
// pages filled to a chosen byte: one kind, as the instrument writes a page.
std::vector<HistoryEntry> entriesFilling(int bytes) {
    // Takes off one pair of 2 until the rest divides by 5. For 28 bytes that is 4 pairs: 28 - 8 =
    // 20, so 4 entries, all marked. There must be at least as many entries as pairs, or the result
    // is too short; 28 bytes or more are enough for that.
    int pairs = 0;
    while ((bytes - 2 * pairs) % 5 != 0) ++pairs;
    std::vector<HistoryEntry> out;
    // The gas numbers repeat after four entries, so a filled page holds several entries for the
    // same gas. The case that ends such a list properly counts on this for its message.
    for (int i = 0; i < (bytes - 2 * pairs) / 5; ++i) out.push_back(cal(i % 4, 10, 20, i < pairs));
    return out;
}

// Measured on a fresh header without the texts historyPage sets. Offsets derived from it hold for
// those pages only as long as user, station and serial leave the header's size unchanged.
int headerSize() {
    return testimage::LogHeader::withFourGases(0x02).size();
}

qint32 pageAddress(int page) {
    return kRegion + page * 256;
}

// The three dates rise in time, and each has a function below giving the same moment as an
// OleDate. Change a pair together, or the parse and store checks stop matching.
const RawDate kRaw1 = RawDate::of(2015, 3, 15, 14, 5, 9);
const RawDate kRaw2 = RawDate::of(2015, 3, 20, 8, 0, 0);
const RawDate kRaw3 = RawDate::of(2015, 4, 2, 16, 45, 30);
OleDate date1() {
    return makeDate(2015, 3, 15, 14, 5, 9);
}
OleDate date2() {
    return makeDate(2015, 3, 20, 8, 0, 0);
}
OleDate date3() {
    return makeDate(2015, 4, 2, 16, 45, 30);
}

}  // namespace

// Adds the import step to the shared set-up. A test fills image, calls saveImage to write it to
// imagePath, and then imports; pages placed after saveImage are not seen until it is called again.
class HistoryTest : public HistoryRecordsTest {
protected:
    // What the download control does: scan, then attach the instrument and store each log in order.
    bool importHistory(clsHistorys& logs) {
        // The scan does not touch the database. It only fills the collection, and rows appear when
        // HistoryUpdate runs on the single logs.
        const bool ok = logs.ReadBinaryLog(imagePath);
        // Item counts from 1. The order of storing matters: the last log of a head gives the head
        // its LogNo, while the first log of a date gives the row its values.
        for (int i = 1; i <= logs.Count(); ++i) {
            // The scan leaves the instrument null, and HistoryUpdate throws std::logic_error
            // without one, so it has to be set first.
            logs.Item(i)->setInstrument(instrument);
            logs.Item(i)->HistoryUpdate();
        }
        // Reports the scan alone. A log that cannot be stored shows up as an exception from
        // HistoryUpdate, which also keeps the later logs from being stored.
        return ok;
    }
    // For tests that look at the database afterwards and do not need the parsed logs.
    bool importHistory() {
        clsHistorys logs;
        return importHistory(logs);
    }
};

TEST_F(HistoryTest, ParsesCalibrationAndBumpPages) {
    image.placeHistoryPage(0, historyPage(kRaw1, {cal(0, 0, 50), cal(1, 200, 209, true),
                                                  cal(2, testimage::kWordFailed, testimage::kWordOver),
                                                  cal(3, testimage::kWordNoData, 250)}));
    image.placeHistoryPage(4, historyPage(kRaw2, {bump(0, 0, 50, 1), bump(1, 209, 180, 0)}));
    // The last entry decides the kind; a later entry of a gas overwrites the earlier one.
    image.placeHistoryPage(7, historyPage(kRaw3, {cal(0, 1, 2), cal(0, 3, 4), bump(1, 200, 200, 1)}));
    image.putWord(pageAddress(9), 0xEE00);  // EE 00: no log
    // The last page of the region; gas 4 has no block in the header, so its entry is stepped over.
    image.placeHistoryPage(255, historyPage(kRaw1, {cal(4, 1, 2)}));
    saveImage();

    clsHistorys logs;
    ASSERT_TRUE(logs.ReadBinaryLog(imagePath));
    // Pages 0, 4, 7 and 255 count as logs; page 9 with EE 00 does not, so page 255 becomes item 4.
    ASSERT_EQ(logs.Count(), 4);
    // The key is the page's address in decimal followed by " L": page 0 gives 458752, and page 4
    // gives 458752 + 1024 = 459776.
    EXPECT_EQ(logs.Item(1)->Key(), QStringLiteral("458752 L"));
    EXPECT_EQ(logs.Item(2)->Key(), QStringLiteral("459776 L"));
    EXPECT_EQ(logs.Item(4)->Key(), QStringLiteral("524032 L"));

    const clsHistory& calibration = *logs.Item(1);
    EXPECT_EQ(calibration.GasBaseInfo(records::kBaseSampling).toInt(), 0);
    EXPECT_EQ(calibration.Dcount(), 1);
    EXPECT_EQ(calibration.Dates(0), date1());
    // Gas 0 has no decimals, so 50 stays 50, while gas 1 has one and 200 becomes 20.0. The scale
    // belongs to the gas, not to the entry.
    EXPECT_FLOAT_EQ(calibration.Before(0, 0), 0.0f);
    EXPECT_FLOAT_EQ(calibration.After(0, 0), 50.0f);
    EXPECT_FLOAT_EQ(calibration.Before(1, 0), 20.0f);
    EXPECT_FLOAT_EQ(calibration.After(1, 0), 20.9f);
    // Special words become negative codes and are not scaled. The no-data word gives -101, the
    // same value a gas without an entry has, so the two cannot be told apart after parsing.
    EXPECT_FLOAT_EQ(calibration.Before(2, 0), -118.0f);
    EXPECT_FLOAT_EQ(calibration.After(2, 0), -121.0f);
    EXPECT_FLOAT_EQ(calibration.Before(3, 0), -101.0f);
    EXPECT_FLOAT_EQ(calibration.After(3, 0), 250.0f);
    EXPECT_EQ(calibration.GasName(1, 0), QStringLiteral("O2"));
    EXPECT_FLOAT_EQ(calibration.Judge(0, 0), 0.0f);
    EXPECT_FLOAT_EQ(calibration.Before(4, 0), -101.0f);
    EXPECT_EQ(calibration.GasName(4, 0), QString());
    EXPECT_EQ(calibration.Instrument(), nullptr);
    EXPECT_FALSE(calibration.Error());
    EXPECT_EQ(modGasCommon::GasCaption(&calibration, 1), QStringLiteral("O2(25.0vol%)"));
    EXPECT_EQ(modGasCommon::GasCaption(&calibration, 4), QStringLiteral("----(---)"));
    // Index 4 is a valid but empty gas slot, whereas 5 is outside the list and gives an invalid
    // QVariant rather than an exception.
    EXPECT_FALSE(calibration.GasListInfo(5, records::kGasName).isValid());

    const clsHistory& bumpTest = *logs.Item(2);
    EXPECT_EQ(bumpTest.GasBaseInfo(records::kBaseSampling).toInt(), 1);
    EXPECT_FLOAT_EQ(bumpTest.Judge(0, 0), 2.0f);  // result byte 1 + 1
    EXPECT_FLOAT_EQ(bumpTest.Judge(1, 0), 1.0f);
    EXPECT_FLOAT_EQ(bumpTest.After(1, 0), 18.0f);

    const clsHistory& mixed = *logs.Item(3);
    // The kind comes from the closing bump entry, yet the values of the earlier calibration
    // entries are kept. Gas 0 therefore reads 3, from its second entry, and has judge 0.
    EXPECT_EQ(mixed.GasBaseInfo(records::kBaseSampling).toInt(), 1);
    EXPECT_EQ(mixed.Dcount(), 1);
    EXPECT_FLOAT_EQ(mixed.Before(0, 0), 3.0f);
    EXPECT_FLOAT_EQ(mixed.Judge(0, 0), 0.0f);
    EXPECT_FLOAT_EQ(mixed.Judge(1, 0), 2.0f);

    const clsHistory& noBlock = *logs.Item(4);
    // The page still counts as a log, but with its one entry stepped over there is no row to
    // store.
    EXPECT_EQ(noBlock.Dcount(), 0);
    EXPECT_EQ(noBlock.GasBaseInfo(records::kBaseSampling).toInt(), 0);

    // Indexes far outside the arrays throw. An index just past the filled rows does not: it reads
    // as an empty row, with date 0.0.
    EXPECT_THROW(calibration.Before(6, 0), std::out_of_range);
    EXPECT_THROW(calibration.Dates(301), std::out_of_range);
}

TEST_F(HistoryTest, StoresOneHeadPerInstrumentAndKindAndNoRowTwice) {
    image.placeHistoryPage(0, historyPage(kRaw1, {cal(0, 0, 50), cal(1, 200, 209)}, "SN-A", 1));
    image.placeHistoryPage(4, historyPage(kRaw2, {bump(0, 0, 50, 1), bump(1, 209, 180, 0)}, "SN-A", 2));
    image.placeHistoryPage(9, historyPage(kRaw3, {cal(0, 5, 45)}, "SN-A", 3));
    image.placeHistoryPage(10, historyPage(kRaw3, {cal(0, 7, 77)}, "SN-A", 4));       // same date: no new row
    image.placeHistoryPage(12, historyPage(kRaw1, {cal(3, 0, 500)}, "SN-A", 5, ""));  // another (blank) user
    saveImage();

    // Both passes import the same image and expect the same heads and rows. Only the clock
    // differs, so the second pass shows what a repeated import renews and what it leaves alone.
    for (OleDate storedAt : {firstImport(), secondImport()}) {
        SCOPED_TRACE(platform::toSqlText(storedAt).toStdString());
        platform::setNowForTesting(storedAt);
        ASSERT_TRUE(importHistory());

        const platform::RecordSet heads = query(QStringLiteral("SELECT * FROM Log_Head ORDER BY SeqNo"));
        // Five logs give three heads: logs 1, 3 and 4 share the first, log 2 is the bump test, and
        // log 5 gets its own because its user differs, although instrument and kind are those of
        // the first.
        ASSERT_EQ(heads.rowCount(), 3);
        // A head takes the LogNo of the last log stored under it, here 4 after 1 and 3. The
        // sequence numbers must survive the second import, as the detail rows point to them
        // through RelNo.
        const qint64 seqNos[] = {1, 2, 3}, logNos[] = {4, 2, 5};
        const int types[] = {records::kTypeHistory, records::kTypeBump, records::kTypeHistory};
        const char* const names[] = {"Calibration Histories", "Bump Test", "Calibration Histories"};
        for (int r = 0; r < 3; ++r) {
            EXPECT_EQ(heads.toInt(r, "SeqNo"), seqNos[r]);
            EXPECT_EQ(heads.toInt(r, "Types"), types[r]);
            EXPECT_EQ(heads.toInt(r, "LogNo"), logNos[r]);
            EXPECT_EQ(heads.toText(r, "Names"), QLatin1String(names[r]));
            EXPECT_EQ(heads.toText(r, "FolderID"), QStringLiteral("-----"));
            // The head is renewed with the time of this import, unlike WriteDates in the detail
            // rows, which stays at the first.
            EXPECT_EQ(heads.toDate(r, "Dates"), storedAt);
            EXPECT_TRUE(heads.isNull(r, "Last"));
            EXPECT_EQ(heads.toInt(r, "RomNum"), 4410);
        }
        EXPECT_EQ(heads.toInt(1, "Sampling"), 1);
        EXPECT_EQ(heads.toText(2, "UserID"), QString(16, QLatin1Char('-')));
        // Columns number the gases from 1 and the methods from 0, so Gas2 is index 1 and Gas5 is
        // the slot without a block.
        EXPECT_EQ(heads.toText(0, "Gas2Name"), QStringLiteral("O2"));
        EXPECT_EQ(heads.toInt(0, "Gas2Point"), 1);
        EXPECT_DOUBLE_EQ(heads.toDouble(0, "Gas2Full"), 25.0);
        EXPECT_EQ(heads.toText(0, "Gas5Name"), QStringLiteral(" "));
        EXPECT_EQ(heads.toText(0, "Gas5Unit"), QStringLiteral(" "));
        EXPECT_FALSE(heads.toBool(0, "Gas5Enable"));
        // A history carries no peak values, so the head gets the no-data value and the bad date in
        // those columns.
        EXPECT_DOUBLE_EQ(heads.toDouble(0, "Gas1Max"), -101.0);
        EXPECT_EQ(heads.toDate(0, "Gas1MaxDate"), platform::kBadDate);

        const platform::RecordSet rows = query(QStringLiteral("SELECT * FROM cHistory ORDER BY SeqNo"));
        ASSERT_EQ(rows.rowCount(), 3);
        // The third row has the same date as the first but hangs on head 3. A date counts as
        // stored already only within its own head.
        const qint64 relNos[] = {1, 1, 3};
        const OleDate dates[] = {date1(), date3(), date1()};
        for (int r = 0; r < 3; ++r) {
            EXPECT_EQ(rows.toInt(r, "SeqNo"), r + 1);
            EXPECT_EQ(rows.toInt(r, "RelNo"), relNos[r]);
            EXPECT_EQ(rows.toDate(r, "Dates"), dates[r]);
            EXPECT_EQ(rows.toDate(r, "WriteDates"), firstImport());  // written once, by the first import
        }
        EXPECT_DOUBLE_EQ(rows.toDouble(0, "Gas1After"), 50.0);
        EXPECT_DOUBLE_EQ(rows.toDouble(0, "Gas2After"), 20.9);  // the single's shortest decimal
        EXPECT_DOUBLE_EQ(rows.toDouble(0, "Gas3Before"), -101.0);
        EXPECT_EQ(rows.toText(0, "Gas3Name"), QStringLiteral("H2S"));
        EXPECT_EQ(rows.toText(0, "Gas5Name"), QString());  // the detail row keeps an empty name empty
        EXPECT_EQ(rows.toInt(0, "Gas5Point"), -101);
        // Logs 3 and 4 both carry the third date. Log 3 came first and its 45 stays; the 77 of log
        // 4 is dropped, although log 4 did set the head's LogNo.
        EXPECT_DOUBLE_EQ(rows.toDouble(1, "Gas1After"), 45.0);  // the first log of that date, not the second
        EXPECT_DOUBLE_EQ(rows.toDouble(2, "Gas4After"), 500.0);

        const platform::RecordSet bumps = query(QStringLiteral("SELECT * FROM Bump"));
        ASSERT_EQ(bumps.rowCount(), 1);
        EXPECT_EQ(bumps.toInt(0, "RelNo"), 2);
        EXPECT_EQ(bumps.toDate(0, "Dates"), date2());
        EXPECT_EQ(bumps.toInt(0, "Gas1Judge"), 2);
        EXPECT_EQ(bumps.toInt(0, "Gas2Judge"), 1);
        // Gas 3 had no bump entry, so its 0 differs from the 1 that stands for a result byte of 0.
        EXPECT_EQ(bumps.toInt(0, "Gas3Judge"), 0);
        EXPECT_DOUBLE_EQ(bumps.toDouble(0, "Gas2After"), 18.0);
    }
}

TEST_F(HistoryTest, ReLoadGivesEveryRowNewestFirstAndClearsBetweenLogs) {
    // The dates are deliberately out of order across pages 0 to 2, so that neither page order nor
    // SeqNo order, forward or backward, gives the expected sequence.
    image.placeHistoryPage(0, historyPage(RawDate::of(2014, 1, 5), {cal(0, 1, 10)}));
    image.placeHistoryPage(1, historyPage(RawDate::of(2015, 2, 1), {cal(0, 2, 20)}));
    image.placeHistoryPage(2, historyPage(RawDate::of(2014, 7, 30), {cal(0, 3, 30)}));
    image.placeHistoryPage(3, historyPage(kRaw2, {bump(0, 10, 20, 1)}));
    image.placeHistoryPage(4, historyPage(kRaw1, {}, "SN-EMPTY"));  // a head without rows
    saveImage();
    ASSERT_TRUE(importHistory());

    // The data view keeps one object and clears it before every log.
    clsHistory view;
    // Heads are numbered in the order they were stored: 1 is the calibration history, 2 the bump
    // test and 3 the one without rows.
    view.setSeqNo(1);
    view.ReLoad();
    ASSERT_EQ(view.DataCount(), 3);
    EXPECT_EQ(view.Dates(0), makeDate(2015, 2, 1));
    EXPECT_EQ(view.Dates(1), makeDate(2014, 7, 30));
    EXPECT_EQ(view.Dates(2), makeDate(2014, 1, 5));
    EXPECT_FLOAT_EQ(view.Before(0, 0), 2.0f);
    // The second argument is the row after sorting. Row 1 is 30 July 2014, whose after value is
    // 30.
    EXPECT_FLOAT_EQ(view.After(0, 1), 30.0f);
    EXPECT_FLOAT_EQ(view.Before(1, 2), -101.0f);
    EXPECT_EQ(view.GasName(1, 0), QStringLiteral("O2"));
    EXPECT_EQ(view.GasBaseInfo(records::kBaseSerialNo).toString(), QStringLiteral("SN-A"));
    EXPECT_EQ(view.GasBaseInfo(records::kBaseFolderID).toString(), QStringLiteral("-----"));
    EXPECT_EQ(records::toOleDate(view.GasBaseInfo(records::kBaseDates)), firstImport());
    EXPECT_EQ(view.GasListInfo(1, records::kGasPoint).toInt(), 1);
    EXPECT_EQ(view.GasListInfo(1, records::kGasUnit).toString(), QStringLiteral("vol%"));

    view.ClearDatas();
    view.setSeqNo(2);
    view.ReLoad();
    ASSERT_EQ(view.DataCount(), 1);
    EXPECT_FLOAT_EQ(view.Judge(0, 0), 2.0f);
    EXPECT_FLOAT_EQ(view.Before(0, 0), 10.0f);
    // Reads 0.0 because ClearDatas removed the three calibration rows; otherwise the second of
    // them would still show here.
    EXPECT_EQ(view.Dates(1), 0.0);

    // A head without rows after one with rows shows none.
    view.ClearDatas();
    view.setSeqNo(3);
    view.ReLoad();
    EXPECT_EQ(view.DataCount(), 0);
    EXPECT_EQ(view.Dates(0), 0.0);
    EXPECT_FLOAT_EQ(view.Before(0, 0), -101.0f);
    EXPECT_FLOAT_EQ(view.Judge(0, 0), 0.0f);
    EXPECT_EQ(view.GasBaseInfo(records::kBaseSerialNo).toString(), QStringLiteral("SN-EMPTY"));

    // No such head and no rows: nothing changes.
    view.setSeqNo(99);
    // ClearDatas is left out on purpose, so the serial number of head 3 is still there to show
    // that the load changed nothing.
    view.ReLoad();
    EXPECT_EQ(view.GasBaseInfo(records::kBaseSerialNo).toString(), QStringLiteral("SN-EMPTY"));

    // No database file: nothing happens.
    modMain::DatabasePath = dirPath(QStringLiteral("missing.db"));
    // A fresh object, so the dashes checked below are the starting value of the serial number and
    // not something left from an earlier load.
    clsHistory detached;
    detached.setSeqNo(1);
    detached.ReLoad();
    EXPECT_EQ(detached.DataCount(), 0);
    EXPECT_EQ(detached.GasBaseInfo(records::kBaseSerialNo).toString(), QString(20, QLatin1Char('-')));
}

TEST_F(HistoryTest, NullColumnsLoadTheirDefaults) {
    // Type 10 sends the load to the Bump table. Rows are found there by RelNo 50; the row's own
    // SeqNo of 7 plays no part.
    execute(QStringLiteral("INSERT INTO Log_Head (SeqNo, Types) VALUES (50, 10)"));
    execute(QStringLiteral("INSERT INTO Bump (SeqNo, RelNo) VALUES (7, 50)"));
    execute(QStringLiteral("INSERT INTO Log_Head (SeqNo) VALUES (51)"));

    clsHistory history;
    history.setSeqNo(50);
    history.ReLoad();
    EXPECT_EQ(history.GasBaseInfo(records::kBaseUserID).toString(), QString(16, QLatin1Char('-')));
    EXPECT_EQ(history.GasBaseInfo(records::kBaseSerialNo).toString(), QString(20, QLatin1Char('-')));
    // A null folder loads as 00/00, which differs from the dashes an import writes into that
    // column.
    EXPECT_EQ(history.GasBaseInfo(records::kBaseFolderID).toString(), QStringLiteral("00/00"));
    // Null dates, in the head as in the row below, load as the current time. The pinned clock is
    // what makes this testable.
    EXPECT_EQ(records::toOleDate(history.GasBaseInfo(records::kBaseDates)), firstImport());
    EXPECT_EQ(history.GasListInfo(0, records::kGasName).toString(), QString());
    EXPECT_FLOAT_EQ(history.GasListInfo(0, records::kGasFull).toFloat(), -101.0f);
    EXPECT_EQ(history.GasListInfo(0, records::kGasPoint).toInt(), -101);
    EXPECT_TRUE(history.GasListInfo(0, records::kGasEnable).toBool());
    ASSERT_EQ(history.DataCount(), 1);
    EXPECT_EQ(history.Dates(0), firstImport());
    EXPECT_FLOAT_EQ(history.Before(2, 0), -101.0f);
    // A null verdict loads as -101, not as the 0 that a gas without a bump entry has.
    EXPECT_FLOAT_EQ(history.Judge(0, 0), -101.0f);
    EXPECT_EQ(history.GasName(0, 0), QString());

    // A head without its kind cannot say which table holds its rows.
    clsHistory broken;
    broken.setSeqNo(51);
    EXPECT_THROW(broken.ReLoad(), platform::DatabaseError);
}

TEST_F(HistoryTest, FailedStoreKeepsTheHeadItReplaces) {
    image.placeHistoryPage(0, historyPage(kRaw1, {cal(0, 0, 50)}, "SN-A", 1));
    saveImage();
    ASSERT_TRUE(importHistory());

    image.placeHistoryPage(1, historyPage(kRaw2, {cal(0, 1, 51)}, "SN-A", 2));
    saveImage();
    // With the detail table renamed, the store fails at its rows. The head must then keep its old
    // content, so head and rows have to be written as one unit.
    execute(QStringLiteral("ALTER TABLE cHistory RENAME TO cHistoryAway"));
    platform::setNowForTesting(secondImport());
    clsHistorys logs;
    ASSERT_TRUE(logs.ReadBinaryLog(imagePath));
    ASSERT_EQ(logs.Count(), 2);
    // Page 0 is still in the image, so the loop tries a log that was stored before as well as a
    // new one. Both must throw.
    for (int i = 1; i <= logs.Count(); ++i) {
        logs.Item(i)->setInstrument(instrument);
        EXPECT_THROW(logs.Item(i)->HistoryUpdate(), platform::DatabaseError);
    }

    const platform::RecordSet heads = query(QStringLiteral("SELECT * FROM Log_Head"));
    ASSERT_EQ(heads.rowCount(), 1);
    EXPECT_EQ(heads.toInt(0, "SeqNo"), 1);
    // Still log 1 and, below, the first import's time: neither failed store left its LogNo or date
    // in the head.
    EXPECT_EQ(heads.toInt(0, "LogNo"), 1);
    EXPECT_EQ(heads.toDate(0, "Dates"), firstImport());

    // Without its instrument a log stores nothing either.
    execute(QStringLiteral("ALTER TABLE cHistoryAway RENAME TO cHistory"));
    // The table has its name back, so this exception comes from the missing instrument alone. The
    // one remaining row is that of the first import.
    logs.Item(2)->setInstrument(nullptr);
    EXPECT_THROW(logs.Item(2)->HistoryUpdate(), std::logic_error);
    EXPECT_EQ(rowCount("cHistory"), 1);
}

TEST_F(HistoryTest, DetailNumbersGoPastSixteenBits) {
    // 40000 is past the signed 16-bit limit of 32767, and the 70000 used for Bump is past the
    // unsigned one of 65535. RelNo 999 belongs to no head here, so these rows serve only to raise
    // the highest number.
    execute(QStringLiteral(
        "INSERT INTO cHistory (SeqNo, RelNo, Dates) VALUES (40000, 999, '2010-01-01 00:00:00')"));
    execute(
        QStringLiteral("INSERT INTO Bump (SeqNo, RelNo, Dates) VALUES (70000, 999, '2010-01-01 00:00:00')"));
    image.placeHistoryPage(0, historyPage(kRaw1, {cal(0, 0, 50)}));
    image.placeHistoryPage(1, historyPage(kRaw2, {bump(0, 0, 50, 1)}));
    saveImage();
    ASSERT_TRUE(importHistory());
    // A new row takes the highest number in its table plus one, and the two tables count
    // separately.
    EXPECT_EQ(query(QStringLiteral("SELECT MAX(SeqNo) AS m FROM cHistory")).toInt(0, "m"), 40001);
    EXPECT_EQ(query(QStringLiteral("SELECT MAX(SeqNo) AS m FROM Bump")).toInt(0, "m"), 70001);
}

TEST_F(HistoryTest, LongHistoryLoadsEveryRow) {
    image.placeHistoryPage(0, historyPage(kRaw1, {cal(0, 0, 50)}));
    saveImage();
    ASSERT_TRUE(importHistory());
    constexpr int kOlder = 400;
    {
        // The block closes the connection before the history is loaded. The rows are written
        // directly, under RelNo 1, the head the import has just made.
        platform::Database db = platform::Database::open(modMain::DatabasePath);
        platform::Transaction tx = db.transaction();
        platform::Statement insert = db.prepare(
            QStringLiteral("INSERT INTO cHistory (SeqNo, RelNo, Dates, Gas1Before) VALUES (?, 1, ?, ?)"));
        // Row i is dated i days after 1 January 2000 and holds i as its value, so date and value
        // can be checked against each other after sorting.
        for (int i = 0; i < kOlder; ++i)
            insert.execute({i + 100, platform::SqlDate{makeDate(2000, 1, 1) + i}, double(i)});
        tx.commit();
    }

    clsHistory history;
    history.setSeqNo(1);
    history.ReLoad();
    ASSERT_EQ(history.DataCount(), kOlder + 1);
    EXPECT_EQ(history.Dates(0), date1());
    // The imported row of 2015 comes first, so index n from 1 on holds row 400 - n: index 1 is row
    // 399 and index 400 is row 0.
    EXPECT_EQ(history.Dates(1), makeDate(2000, 1, 1) + (kOlder - 1));
    EXPECT_EQ(history.Dates(kOlder), makeDate(2000, 1, 1));
    EXPECT_FLOAT_EQ(history.Before(0, kOlder), 0.0f);
    // Index 302 lies beyond the 301 that throws for a short log, so the arrays must have grown. It
    // holds row 400 - 302 = 98.
    EXPECT_FLOAT_EQ(history.Before(0, 302), float(kOlder - 302));
    EXPECT_THROW(history.Dates(kOlder + 1), std::out_of_range);
}

// A damaged page is named once and the scan goes on with the next page: the logs around it are stored,
// the damaged one found but not stored, and nothing reads outside the page or the file.
TEST_F(HistoryTest, DamagedPagesAreNamedAndTheScanGoesOn) {
    // Offset of the first entry byte within the page; the 2 are the bytes a page has besides its
    // header ahead of the entries. The room is what remains for entries and the end mark together.
    const int entriesStart = headerSize() + 2;
    const int room = 256 - entriesStart;
    struct Case {
        const char* name;
        std::function<void(testimage::MemoryImageBuilder&)> damage;  // page 1
        qint64 cutAt;                                                // file size, -1 whole image
        // Counts the damaged page too if it was recognised as a log. In the cut files that makes
        // 2, pages 0 and 1, since page 2 is missing.
        int logs;
        QString failLine;
    };
    const QString notWellFormed =
        QStringLiteral("Calibration History page 70100h: entry list not well formed");
    const QString runsPast = QStringLiteral("Calibration History page 70100h: runs past the end of its page");
    const Case cases[] = {
        {"file ends inside a header", nullptr, pageAddress(1) + 40, 2, runsPast},
        {"file ends inside an entry", nullptr, pageAddress(1) + entriesStart + 3, 2, notWellFormed},
        {"no end mark before the page end",
         [&](auto& im) {
             // Entries fill the page to its last byte and the end mark is left off, so a reader
             // that does not stop at the page end would run into page 2.
             auto log = historyPage(kRaw2, entriesFilling(room), "SN-C");
             log.terminate = false;
             im.placeHistoryPage(1, log);
         },
         -1, 3, notWellFormed},
        {"entry cut by the page end",
         [&](auto& im) {
             auto log = historyPage(kRaw2, entriesFilling(room - 3), "SN-C");
             log.terminate = false;
             im.placeHistoryPage(1, log);
             // Three bytes at 253 to 255 begin a five-byte entry that would need two more from the
             // next page. The length is given because the literal contains a zero byte.
             im.put(pageAddress(1) + 253, QByteArray("\x60\x00\x10", 3));
         },
         -1, 3, notWellFormed},
        {"byte that starts no entry",
         [&](auto& im) {
             auto log = historyPage(kRaw2, {cal(0, 1, 2)}, "SN-C");
             log.terminate = false;
             im.placeHistoryPage(1, log);
             // Right behind the single five-byte entry, where either another entry or the end mark
             // should stand.
             im.putByte(pageAddress(1) + entriesStart + 5, 0x50);
         },
         -1, 3, notWellFormed},
        {"two mark pairs in a row",
         [&](auto& im) {
             auto log = historyPage(kRaw2, {cal(0, 1, 2, true)}, "SN-C");
             im.placeHistoryPage(1, log);
             // The first two bytes are the mark pair already there; the next two overwrite the
             // start of the entry, which makes a second pair.
             im.put(pageAddress(1) + entriesStart, QByteArray(4, char(0xEE)));
         },
         -1, 3, notWellFormed},
        {"gas blocks run past the page end",
         [&](auto& im) {
             im.placeHistoryPage(1, historyPage(kRaw2, {}, "SN-C"));
             // 60 + 196 = 256, so the filling stops exactly at the page end and page 2 stays
             // intact.
             im.fill(pageAddress(1) + 60, 196, 0x02);
         },
         -1, 3, runsPast},
        // Read to the last byte and no further: named for its entries of one gas, as the instrument
        // writes one a gas, and no more entries fill a page.
        {"end mark in the page's last byte",
         [&](auto& im) { im.placeHistoryPage(1, historyPage(kRaw2, entriesFilling(room - 1), "SN-C")); }, -1,
         3,
         QStringLiteral(
             "Calibration History page 70100h: an entry of a gas the page has an entry for already")},
        {"EE 00 at the page start", [&](auto& im) { im.putWord(pageAddress(1), 0xEE00); }, -1, 2,
         "Calibration History page 70100h: no record mark"},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Heads and rows are emptied and the image is rebuilt for each case, so counts and
        // messages cannot come from the case before.
        execute(QStringLiteral("DELETE FROM Log_Head"));
        execute(QStringLiteral("DELETE FROM cHistory"));
        execute(QStringLiteral("DELETE FROM Bump"));
        image = testimage::MemoryImageBuilder();
        image.placeHistoryPage(0, historyPage(kRaw1, {cal(0, 0, 50)}, "SN-A"));
        image.placeHistoryPage(1, historyPage(kRaw2, {cal(1, 200, 209)}, "SN-C"));
        // The two cut cases have no function here; their damage comes from the file size passed to
        // saveImage.
        if (c.damage) c.damage(image);
        image.placeHistoryPage(2, historyPage(kRaw3, {cal(0, 1, 2)}, "SN-B"));
        saveImage(c.cutAt);

        clsHistorys logs;
        bool ok = false;
        // importHistory calls HistoryUpdate on the damaged log as well, so neither the scan nor
        // that call may throw. The scan still returns true, and the damage is reported through
        // FailLine.
        ASSERT_NO_THROW(ok = importHistory(logs));
        EXPECT_TRUE(ok);
        EXPECT_EQ(logs.Count(), c.logs);
        EXPECT_EQ(logs.FailLine(), c.failLine);
        const platform::RecordSet first = query(
            QStringLiteral("SELECT c.Gas1After AS a FROM cHistory c JOIN Log_Head h ON h.SeqNo = c.RelNo "
                           "WHERE h.SerialNo = 'SN-A'"));
        ASSERT_EQ(first.rowCount(), 1);
        EXPECT_DOUBLE_EQ(first.toDouble(0, "a"), 50.0);
        // The page after the damage is read, unless the file ends before it.
        const bool whole = c.cutAt < 0;
        EXPECT_EQ(query(QStringLiteral("SELECT 1 FROM Log_Head WHERE SerialNo = 'SN-B'")).rowCount(),
                  whole ? 1 : 0);
    }
}
