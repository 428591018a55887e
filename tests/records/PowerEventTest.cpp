// Power on/off events: one event per used page of the power region, stored under the attached
// instrument's power-event head once per date-time, and the head loaded back.
#include <gtest/gtest.h>

#include "records/LogHeader.h"
#include "records/LogType.h"
#include "records/clsPowerEvents.h"
#include "tests/records/EventTestFixture.h"

using platform::makeDate;
using testimage::PowerEvent;
using testimage::RawDate;

namespace {

// Made on use, after static initialisation.
platform::OleDate kOn() {
    return makeDate(2014, 3, 7, 9, 5, 9);
}
// Pages 1 and 2 of the standard image both carry this moment, so it is the date-time that shows
// how a repeat is handled.
platform::OleDate kOff() {
    return makeDate(2014, 3, 7, 17, 40, 0);
}

}  // namespace

// Each test places pages in the image, saves it and then reads or imports it. The reading tests
// look at the records in memory, the importing ones at the rows left in Log_Head and Power_Event.
class PowerEventTest : public EventDbTest {
protected:
    // Seven pages are written, and they part in two steps: the scan makes records of six (0, 1, 2,
    // 4, 6 and 255), and an import stores three of those (0, 1 and 255). It saves the image
    // itself, so a page placed after this call needs another save to be seen.
    void placeStandardPages() {
        // 0x012C is 300, the count the tests expect for this page.
        image.placePowerEvent(0, {0x012C, RawDate::of(2014, 3, 7, 9, 5, 9), 0x01});
        image.placePowerEvent(1, {301, RawDate::of(2014, 3, 7, 17, 40, 0), 0x00});
        image.placePowerEvent(2, {302, RawDate::of(2014, 3, 7, 17, 40, 0), 0x01});  // same moment: not stored
        image.placePowerEvent(4, {303, RawDate::invalid(), 0x02});  // no date: named, not stored
        RawDate noMonth = RawDate::of(2014, 3, 7, 9, 5, 9);
        noMonth.mm = 0;
        image.placePowerEvent(6, {304, noMonth, 0xFF});  // the same
        image.putWord(10 * 256, 0xFFFF);                 // FF FF: no event even with a record behind it
        image.put(10 * 256 + 2, RawDate::of(2015, 1, 1).bytes());
        // Page 255 starts at 255 * 256 = 65280, which is also 0xFF00, so this record's key and its
        // count show the same number. The count must come back as 65280, not as a negative 16-bit
        // value.
        image.placePowerEvent(255, {0xFF00, RawDate::of(2015, 2, 3, 4, 5, 6), 0x01});  // FF 00 is in use
        saveImage();
    }
};

TEST_F(PowerEventTest, ScanMakesOneRecordPerUsedPage) {
    placeStandardPages();
    clsPowerEvents logs;
    ASSERT_TRUE(logs.ReadBinaryLog(imagePath));
    // Page 10 is left out for its FF FF, and the two pages without a valid date are still counted:
    // dates matter only when storing.
    ASSERT_EQ(logs.Count(), 6);
    // A key is the page's byte offset in the power region followed by " L", so page 4 gives 4 *
    // 256 = 1024. The unused pages between leave gaps in the keys.
    const QString keys[] = {"0 L", "256 L", "512 L", "1024 L", "1536 L", "65280 L"};
    const qint32 counts[] = {300, 301, 302, 303, 304, 65280};
    // Of the type bytes placed, 0x01 alone reads as on; 0x00, 0x02 and 0xFF all read as off.
    const bool flags[] = {true, false, true, false, false, true};
    const platform::OleDate dates[] = {
        kOn(), kOff(), kOff(), platform::kBadDate, platform::kBadDate, makeDate(2015, 2, 3, 4, 5, 6)};
    for (int i = 0; i < 6; ++i) {
        // Items count from 1, while the events inside a record count from 0.
        const auto log = logs.Item(i + 1);
        SCOPED_TRACE(keys[i].toStdString());
        EXPECT_EQ(log->Key(), keys[i]);
        EXPECT_EQ(log->DataCount(), 1);
        EXPECT_EQ(log->LogCnt(0), counts[i]);
        EXPECT_EQ(log->Flags(0), flags[i]);
        EXPECT_DOUBLE_EQ(log->Dates(0), dates[i]);
        EXPECT_EQ(log->SeqNo(), 0);
        // Reading attaches no instrument. One has to be attached before a record with events can
        // be stored.
        EXPECT_FALSE(log->Instrument());
    }
    // A power record has no header: every header field and gas slot stays cleared.
    const auto first = logs.Item(1);
    // Cleared has several forms: dashes for the serial number, null for Last, empty for a gas name
    // and -101 for a gas's full scale.
    EXPECT_EQ(first->GasBaseInfo(records::kBaseSerialNo).toString(), QString(20, '-'));
    EXPECT_TRUE(records::isNullValue(first->GasBaseInfo(records::kBaseLast)));
    EXPECT_TRUE(records::isEmptyValue(first->GasListInfo(5, records::kGasName)));
    EXPECT_FLOAT_EQ(first->GasListInfo(0, records::kGasFull).toFloat(), -101);
    // Outside the indexed events: zero date, 0, false; writes there change nothing.
    EXPECT_DOUBLE_EQ(first->Dates(1024), 0.0);
    EXPECT_EQ(first->LogCnt(-1), 0);
    EXPECT_FALSE(first->Flags(1024));
    first->setLogCnt(-1, 7);
    first->setFlags(1024, true);
    EXPECT_EQ(first->LogCnt(-1), 0);
    EXPECT_FALSE(first->Flags(1024));
    first->setDataCount(5000);
    // The count is held to 1024, so 1023 is the last valid index and the 1024 used above is the
    // first one outside.
    EXPECT_EQ(first->DataCount(), 1024);
}

TEST_F(PowerEventTest, ImportStoresEachDateTimeOnceUnderTheInstrumentsHead) {
    placeStandardPages();
    ASSERT_TRUE(importNew<clsPowerEvents>());

    const platform::RecordSet heads = query("SELECT * FROM Log_Head");
    ASSERT_EQ(heads.rowCount(), 1);
    EXPECT_EQ(heads.toInt(0, "SeqNo"), 1);
    EXPECT_EQ(heads.toText(0, "Names"), "Power Events");
    EXPECT_EQ(heads.toInt(0, "Types"), records::kTypePowerEvents);
    EXPECT_EQ(heads.toText(0, "FolderID"), "-----");
    EXPECT_DOUBLE_EQ(heads.toDate(0, "Dates"), kFirstImport());
    EXPECT_EQ(heads.toText(0, "UserID"), "INSTR-USER");
    EXPECT_EQ(heads.toText(0, "StationID"), "INSTR-STATION");
    EXPECT_EQ(heads.toText(0, "SerialNo"), "INSTR-SN");
    EXPECT_EQ(heads.toInt(0, "RomNum"), 4410);
    // The fields a power record lacks are not all stored alike: these two are NULL, the numbers
    // below are 0, gas texts are one blank, and a gas's full scale keeps its -101.
    EXPECT_TRUE(heads.isNull(0, "LogNo"));
    EXPECT_TRUE(heads.isNull(0, "Last"));
    for (const char* col : {"Interval", "Sampling", "Dcount", "LunchBreak", "LEL_lo", "vol_hi"})
        EXPECT_EQ(heads.toInt(0, col), 0) << col;
    EXPECT_EQ(heads.toText(0, "Gas1Name"), " ");
    EXPECT_EQ(heads.toText(0, "Gas5Unit"), " ");
    EXPECT_DOUBLE_EQ(heads.toDouble(0, "Gas3Full"), -101);
    EXPECT_FALSE(heads.toBool(0, "Gas1Enable"));
    EXPECT_DOUBLE_EQ(heads.toDate(0, "Gas1MaxDate"), platform::kBadDate);

    const platform::RecordSet events = query("SELECT * FROM Power_Event ORDER BY SeqNo");
    struct Row {
        qint64 logCnt;
        platform::OleDate dates;
        bool on;
    } const expected[] = {
        {300, kOn(), true}, {301, kOff(), false}, {65280, makeDate(2015, 2, 3, 4, 5, 6), true}};
    // Six records were read; page 2 repeats page 1's moment and pages 4 and 6 have no date. The
    // count 301 in the second row shows that the first record of a shared moment is the one kept.
    ASSERT_EQ(events.rowCount(), 3);
    for (int r = 0; r < 3; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(events.toInt(r, "SeqNo"), r + 1);
        // RelNo ties an event to its head's SeqNo.
        EXPECT_EQ(events.toInt(r, "RelNo"), 1);
        EXPECT_EQ(events.toInt(r, "LogCnt"), expected[r].logCnt);
        EXPECT_DOUBLE_EQ(events.toDate(r, "Dates"), expected[r].dates);
        EXPECT_EQ(events.toBool(r, "Power_Type"), expected[r].on);
    }

    // The same image again: nothing new, only the head's Dates moves.
    setNow(kSecondImport());
    ASSERT_TRUE(importNew<clsPowerEvents>());
    EXPECT_EQ(rowCount("Power_Event"), 3);
    const platform::RecordSet again = query("SELECT * FROM Log_Head");
    ASSERT_EQ(again.rowCount(), 1);
    EXPECT_DOUBLE_EQ(again.toDate(0, "Dates"), kSecondImport());
    // Every column but Dates is compared, so a second import that rewrote any other head field
    // would show here.
    for (int c = 0; c < again.columnCount(); ++c)
        if (again.columns()[c] != "Dates") {
            EXPECT_EQ(again.value(0, c), heads.value(0, c)) << again.columns()[c].toStdString();
        }

    // A changed station is another identity: a new head, and the events are stored again under it.
    instrument->setStationID(QStringLiteral("ST'2 \"north\""));
    // The first import makes the new head and the second must find it again. The quotes in the
    // station would break a lookup that pasted the text into its SQL, or lead to a third head.
    ASSERT_TRUE(importNew<clsPowerEvents>());
    ASSERT_TRUE(importNew<clsPowerEvents>());
    const platform::RecordSet second = query("SELECT * FROM Log_Head WHERE SeqNo=2");
    ASSERT_EQ(second.rowCount(), 1);
    EXPECT_EQ(second.toText(0, "StationID"), "ST'2 \"north\"");
    EXPECT_EQ(query("SELECT * FROM Power_Event WHERE RelNo=2").rowCount(), 3);
    EXPECT_EQ(rowCount("Log_Head"), 2);
}

TEST_F(PowerEventTest, BlankOrPaddedIdentityIsStoredAndFoundTrimmed) {
    image.placePowerEvent(0, {1, RawDate::of(2020, 1, 1), 1});
    saveImage();
    instrument->setStationID(QStringLiteral("   "));
    instrument->setUserID(QStringLiteral("  OP 1  "));
    ASSERT_TRUE(importNew<clsPowerEvents>());
    // The lookup has to use the same trimmed and dashed texts as the stored head; comparing the
    // raw ones would miss it and add a second head.
    ASSERT_TRUE(importNew<clsPowerEvents>());
    const platform::RecordSet heads = query("SELECT * FROM Log_Head");
    ASSERT_EQ(heads.rowCount(), 1);
    EXPECT_EQ(heads.toText(0, "StationID"), QString(16, '-'));
    EXPECT_EQ(heads.toText(0, "UserID"), "OP 1");
    EXPECT_EQ(rowCount("Power_Event"), 1);
}

TEST_F(PowerEventTest, StoreWithoutInstrumentFailsAndWritesNothing) {
    image.placePowerEvent(0, {1, RawDate::of(2020, 1, 1), 1});
    saveImage();
    clsPowerEvents logs;
    ASSERT_TRUE(logs.ReadBinaryLog(imagePath));
    EXPECT_THROW(logs.Item(1)->Update(), std::logic_error);
    // The failed update must not leave a head without events behind.
    EXPECT_EQ(rowCount("Log_Head"), 0);
    EXPECT_EQ(rowCount("Power_Event"), 0);

    clsPowerEvent empty;
    EXPECT_NO_THROW(empty.Update());  // no events: nothing to store, no instrument needed
}

TEST_F(PowerEventTest, ReLoadFillsHeaderAndGasesOneToFour) {
    image.placePowerEvent(0, {1, RawDate::of(2020, 1, 1), 1});
    saveImage();
    ASSERT_TRUE(importNew<clsPowerEvents>());
    // Written straight into the table, so the values loaded below can only have come from the
    // database.
    execute(
        "UPDATE Log_Head SET Gas1Name='CH4', Gas1Full=100, Gas1Point=0, Gas1Unit='%LEL', Gas1Enable=1, "
        "Gas1Ratio=1.5, Gas5Name='FIFTH'");

    clsPowerEvent log;
    // Slot 4 is the fifth gas. The head says FIFTH and the object says KEPT, so the check after
    // loading tells whether the slot was touched.
    log.setGasListInfo(4, records::kGasName, "KEPT");
    log.setSeqNo(1);
    log.ReLoad();
    EXPECT_EQ(log.GasBaseInfo(records::kBaseSerialNo).toString(), "INSTR-SN");
    EXPECT_EQ(log.GasBaseInfo(records::kBaseStationID).toString(), "INSTR-STATION");
    EXPECT_EQ(log.GasBaseInfo(records::kBaseUserID).toString(), "INSTR-USER");
    EXPECT_DOUBLE_EQ(records::toOleDate(log.GasBaseInfo(records::kBaseDates)), kFirstImport());
    EXPECT_EQ(log.GasBaseInfo(records::kBaseNames).toString(), "Power Events");
    EXPECT_EQ(log.GasBaseInfo(records::kBaseFolderID).toString(), "-----");
    EXPECT_EQ(log.GasListInfo(0, records::kGasName).toString(), "CH4");
    EXPECT_EQ(log.GasListInfo(0, records::kGasUnit).toString(), "%LEL");
    EXPECT_FLOAT_EQ(log.GasListInfo(0, records::kGasRatio).toFloat(), 1.5f);
    EXPECT_TRUE(log.GasListInfo(0, records::kGasEnable).toBool());
    EXPECT_EQ(log.GasListInfo(1, records::kGasName).toString(), " ");  // stored as one blank
    EXPECT_EQ(log.GasListInfo(4, records::kGasName).toString(), "KEPT");
    // Loading brings back the head alone; the event stored under it is not read into the record.
    EXPECT_EQ(log.DataCount(), 0);

    // Null columns: each its own default; an unknown SeqNo changes nothing.
    execute(
        "UPDATE Log_Head SET Gas2Name=NULL, Dcount=NULL, Gas1MaxDate=NULL, Gas1Enable=NULL, LEL_lo=NULL, "
        "Names=NULL");
    // The same object is loaded again, so a default such as "Name None" has to replace the value
    // from the first load.
    log.ReLoad();
    EXPECT_EQ(log.GasListInfo(1, records::kGasName).toString(), "");
    EXPECT_EQ(log.GasBaseInfo(records::kBaseDcount).toInt(), 0);
    EXPECT_EQ(log.GasBaseInfo(records::kBaseLEL_lo).toInt(), -101);
    EXPECT_EQ(log.GasBaseInfo(records::kBaseNames).toString(), "Name None");
    // This date is -101 as an OLE date, 101 days before 30 December 1899: the same number that a
    // NULL LEL_lo gives.
    EXPECT_DOUBLE_EQ(records::toOleDate(log.GasListInfo(0, records::kGasMaxDate)), makeDate(1899, 9, 20));
    EXPECT_TRUE(log.GasListInfo(0, records::kGasEnable).toBool());
    log.setSeqNo(42);
    // No head has SeqNo 42, so the values of the load before stay.
    log.ReLoad();
    EXPECT_EQ(log.GasBaseInfo(records::kBaseNames).toString(), "Name None");
}

TEST_F(PowerEventTest, OneTransactionImportStoresTheSameRows) {
    placeStandardPages();
    ASSERT_TRUE(importBatched<clsPowerEvents>());
    const platform::RecordSet events = query("SELECT LogCnt, Dates FROM Power_Event ORDER BY SeqNo");
    ASSERT_EQ(events.rowCount(), 3);
    // Row 2 is the event of page 255, the last one stored, so the batch keeps the page order.
    EXPECT_EQ(events.toInt(2, "LogCnt"), 65280);
    EXPECT_EQ(rowCount("Log_Head"), 1);
    // A second batch must recognise the date-times the first one stored, just as separate imports
    // do.
    ASSERT_TRUE(importBatched<clsPowerEvents>());
    EXPECT_EQ(rowCount("Power_Event"), 3);
}
