// Alarm-event and trouble-event logs: parsing pages of the memory image, storing them under one head
// per instrument and kind without doubling events, and loading the head back.
#include <gtest/gtest.h>
#include <cmath>

#include "core/modBinaryDump.h"
#include "core/modGasCommon.h"
#include "records/LogHeader.h"
#include "records/LogType.h"
#include "records/clsAlarmEvents.h"
#include "records/clsTroubleEvents.h"
#include "tests/records/EventTestFixture.h"

using platform::makeDate;
using testimage::EventLog;
using testimage::EventRecord;
using testimage::LogHeader;
using testimage::RawDate;

namespace {

EventLog eventPage(const RawDate& date, std::vector<EventRecord> events, const QByteArray& user = "USER A") {
    EventLog log;
    log.header = LogHeader::withFourGases(0x22);
    log.header.userId = user;
    log.header.stationId = "ST 7";
    log.header.serialNo = "SN123";
    log.header.date = date;
    log.events = std::move(events);
    return log;
}

const RawDate kPageDate0 = RawDate::of(2024, 4, 10, 9, 15, 30);
const RawDate kPageDate1 = RawDate::of(2024, 4, 11, 17, 2, 0);
// The same moments as dates; made on use, after static initialisation.
platform::OleDate kDate0() {
    return makeDate(2024, 4, 10, 9, 15, 30);
}
platform::OleDate kDate1() {
    return makeDate(2024, 4, 11, 17, 2, 0);
}

struct StoredEvent {
    qint64 seqNo, relNo, gasNo;
    QString gasName;
    qint64 alarmType;
    platform::OleDate dates;
};

}  // namespace

class AlarmEventTest : public EventDbTest {
protected:
    // Two alarm pages and two trouble pages of one instrument, plus a page that only looks like a log.
    void placeStandardPages() {
        // Repeated event (gas 0 ALARM twice), the status numbers at two ends of the table (10 and 58),
        // gas 10 without a slot.
        image.placeAlarmEventPage(0,
                                  eventPage(kPageDate0, {{0, 2}, {1, 1}, {0, 2}, {2, 10}, {3, 58}, {10, 0}}));
        image.placeAlarmEventPage(5, eventPage(kPageDate1, {{0, 3}, {3, 50}}));
        image.putWord(0x50000 + 3 * 256, 0xEEFF);  // EE FF: no log
        // Trouble: the body (gas 15) twice on a new head, a gas event, gas 9 without a slot.
        image.placeTroubleEventPage(0, eventPage(kPageDate0, {{15, 16}, {15, 16}, {0, 48}, {9, 32}}));
        image.placeTroubleEventPage(1, eventPage(kPageDate1, {{15, 16}, {15, 16}, {2, 40}}));
        saveImage();
    }

    std::vector<StoredEvent> storedEvents(const char* table) {
        const platform::RecordSet rs =
            query(QStringLiteral("SELECT * FROM %1 ORDER BY SeqNo").arg(QLatin1String(table)));
        std::vector<StoredEvent> out;
        for (int r = 0; r < rs.rowCount(); ++r)
            out.push_back({rs.toInt(r, "SeqNo"), rs.toInt(r, "RelNo"), rs.toInt(r, "GasNo"),
                           rs.toText(r, "GasName"), rs.toInt(r, "Alarm_Type"), rs.toDate(r, "Dates")});
        return out;
    }

    void expectEvents(const char* table, const std::vector<StoredEvent>& expected) {
        const std::vector<StoredEvent> got = storedEvents(table);
        ASSERT_EQ(got.size(), expected.size()) << table;
        for (size_t i = 0; i < got.size(); ++i) {
            SCOPED_TRACE(QStringLiteral("%1 row %2").arg(QLatin1String(table)).arg(i).toStdString());
            EXPECT_EQ(got[i].seqNo, expected[i].seqNo);
            EXPECT_EQ(got[i].relNo, expected[i].relNo);
            EXPECT_EQ(got[i].gasNo, expected[i].gasNo);
            EXPECT_EQ(got[i].gasName, expected[i].gasName);
            EXPECT_EQ(got[i].alarmType, expected[i].alarmType);
            EXPECT_DOUBLE_EQ(got[i].dates, expected[i].dates);
        }
    }
};

TEST_F(AlarmEventTest, ScanMakesOneLogPerMarkedPageWithHeaderDatedEvents) {
    placeStandardPages();
    image.placeAlarmEventPage(255, eventPage(kPageDate1, {}));  // header only: a log without events
    saveImage();

    clsAlarmEvents logs;
    ASSERT_TRUE(logs.ReadBinaryLog(imagePath));
    ASSERT_EQ(logs.Count(), 3);
    EXPECT_EQ(logs.Item(1)->Key(), "327680 L");
    EXPECT_EQ(logs.Item(2)->Key(), QString::number(0x50000 + 5 * 256) + " L");
    EXPECT_EQ(logs.Item(3)->Key(), QString::number(327680 + 255 * 256) + " L");
    EXPECT_EQ(logs.Item(3)->DataCount(), 0);

    const auto log = logs.Item("327680 L");
    ASSERT_TRUE(log);
    EXPECT_EQ(log->SeqNo(), 0);
    EXPECT_FALSE(log->Instrument());
    EXPECT_EQ(log->GasBaseInfo(records::kBaseSerialNo).toString(), "SN123");
    EXPECT_EQ(log->GasListInfo(1, records::kGasName).toString(), "O2");
    EXPECT_EQ(log->GasBaseInfo(records::kBaseNames).toString(), "");
    EXPECT_EQ(log->GasBaseInfo(records::kBaseFolderID).toString(), "");
    ASSERT_EQ(log->DataCount(), 6);
    const qint16 gas[] = {0, 1, 0, 2, 3, 10};
    const qint16 code[] = {-104, -103, -104, -197, -180, -102};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(log->GasNo(i), gas[i]) << i;
        EXPECT_EQ(log->Events(i), code[i]) << i;
        EXPECT_DOUBLE_EQ(log->Dates(i), kDate0()) << i;
    }
    // Outside the rows: now, 0, 0; writes there change nothing.
    EXPECT_DOUBLE_EQ(log->Dates(1024), kFirstImport());
    EXPECT_EQ(log->Events(-1), 0);
    EXPECT_EQ(log->GasNo(1024), 0);
    log->setEvents(-1, 5);
    log->setGasNo(1024, 5);
    EXPECT_EQ(log->Events(-1), 0);

    clsTroubleEvents trouble;
    ASSERT_TRUE(trouble.ReadBinaryLog(imagePath));
    ASSERT_EQ(trouble.Count(), 2);
    const auto t = trouble.Item("393216 L");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->GasNo(0), 15);
    EXPECT_EQ(t->Events(0), -130);
    EXPECT_EQ(t->Events(2), -170);
    EXPECT_DOUBLE_EQ(t->DateTimes(3), kDate0());
    EXPECT_DOUBLE_EQ(t->DateTimes(1024), 0.0);
    t->setDataCount(5000);
    EXPECT_EQ(t->DataCount(), 1024);
}

// Every status byte is an event with the code the status table gives it, -101 outside the table,
// and every gas byte but FFh an event of the gas it computes (byte - 70h), whatever the header lists:
// the instrument may write them, so the page is sound and names nothing. Each value on an alarm page
// and a trouble page, between two ordinary events.
TEST_F(AlarmEventTest, EveryStatusAndGasByteIsAnEventAsReadAndNamesNothing) {
    const qint16 outsideTable = -101;
    for (int value = 0; value < 256; ++value) {
        SCOPED_TRACE(value);
        const qint16 code = modGasCommon::StatusCodeToValue(QString::number(value));
        const bool inTable = (value <= 10) || (value >= 16 && value <= 23) || (value >= 32 && value <= 40) ||
                             (value >= 48 && value <= 58);
        EXPECT_EQ(code == outsideTable, !inTable);
        image.placeAlarmEventPage(0, eventPage(kPageDate0, {{1, 1}, {0, quint8(value)}, {2, 2}}));
        image.placeTroubleEventPage(0, eventPage(kPageDate0, {{15, 16}, {15, quint8(value)}, {2, 2}}));
        image.placeAlarmEventPage(1, eventPage(kPageDate1, {{value - 0x70, 2}, {3, 3}}));
        saveImage();
        clsAlarmEvents alarms;
        clsTroubleEvents troubles;
        ASSERT_TRUE(alarms.ReadBinaryLog(imagePath));
        ASSERT_TRUE(troubles.ReadBinaryLog(imagePath));
        EXPECT_EQ(troubles.FailLine(), "");
        ASSERT_EQ(troubles.Count(), 1);
        const auto t = troubles.Item(1);
        ASSERT_EQ(t->DataCount(), 3);
        EXPECT_EQ(t->Events(0), -130);
        EXPECT_EQ(t->Events(1), code);
        EXPECT_EQ(t->Events(2), -104);
        ASSERT_EQ(alarms.Count(), 2);
        const auto a = alarms.Item(1);
        ASSERT_EQ(a->DataCount(), 3);
        EXPECT_EQ(a->GasNo(1), 0);
        EXPECT_EQ(a->Events(1), code);
        EXPECT_EQ(a->Events(2), -104);
        // A gas byte FFh is the end mark: the page holds no event, and the bytes after it are not FFh.
        const auto g = alarms.Item(2);
        if (value == 0xFF) {
            EXPECT_EQ(alarms.FailLine(), "Alarm Event page 50100h: event list not well formed");
            EXPECT_EQ(g->DataCount(), 0);
        } else {
            EXPECT_EQ(alarms.FailLine(), "");
            ASSERT_EQ(g->DataCount(), 2);
            EXPECT_EQ(g->GasNo(0), value - 0x70);
            EXPECT_EQ(g->Events(0), -104);
            EXPECT_EQ(g->GasNo(1), 3);
        }
    }
}

TEST_F(AlarmEventTest, ScanningTwiceAppendsThePageEventsAgain) {
    image.placeAlarmEventPage(0, eventPage(kPageDate0, {{0, 2}, {1, 1}}));
    saveImage();
    clsAlarmEvents logs;
    ASSERT_TRUE(logs.ReadBinaryLog(imagePath));
    ASSERT_TRUE(logs.ReadBinaryLog(imagePath));
    ASSERT_EQ(logs.Count(), 1);
    EXPECT_EQ(logs.Item(1)->DataCount(), 4);
    EXPECT_EQ(logs.Item(1)->GasNo(3), 1);
}

TEST_F(AlarmEventTest, ImportStoresHeadsAndEachNewEventOnceWithCaptionsAndCodes) {
    placeStandardPages();
    ASSERT_TRUE(importNew<clsAlarmEvents>());
    ASSERT_TRUE(importNew<clsTroubleEvents>());

    // Alarm kind: head 1; the repeated ALARM of gas 0 is stored once; gas 10 has no slot: placeholder.
    expectEvents("Alarm_Event", {{1, 1, 0, "CH4(100%LEL)", -104, kDate0()},
                                 {2, 1, 1, "O2(25.0vol%)", -103, kDate0()},
                                 {3, 1, 2, "H2S(30.0ppm)", -197, kDate0()},
                                 {4, 1, 3, "CO(500ppm)", -180, kDate0()},
                                 {5, 1, 10, "----(---)", -102, kDate0()},
                                 {6, 1, 0, "CH4(100%LEL)", -105, kDate1()},
                                 {7, 1, 3, "CO(500ppm)", -172, kDate1()}});
    // Trouble kind: head 2; the repeated body event is stored twice, under the head the page has just
    // made as on the next page, whose head existed: what a page stores does not hang on which page
    // made the head.
    expectEvents("Trouble_Event", {{1, 2, 15, "Body", -130, kDate0()},
                                   {2, 2, 15, "Body", -130, kDate0()},
                                   {3, 2, 0, "CH4(100%LEL)", -170, kDate0()},
                                   {4, 2, 9, "----(---)", -150, kDate0()},
                                   {5, 2, 15, "Body", -130, kDate1()},
                                   {6, 2, 15, "Body", -130, kDate1()},
                                   {7, 2, 2, "H2S(30.0ppm)", -158, kDate1()}});

    const platform::RecordSet heads = query("SELECT * FROM Log_Head ORDER BY SeqNo");
    ASSERT_EQ(heads.rowCount(), 2);
    const char* names[] = {"Alarm Events", "Trouble Events"};
    const int kinds[] = {records::kTypeAlarmEvents, records::kTypeTroubleEvents};
    for (int r = 0; r < 2; ++r) {
        SCOPED_TRACE(names[r]);
        EXPECT_EQ(heads.toInt(r, "SeqNo"), r + 1);
        EXPECT_EQ(heads.toText(r, "Names"), names[r]);
        EXPECT_EQ(heads.toInt(r, "Types"), kinds[r]);
        EXPECT_EQ(heads.toText(r, "FolderID"), "-----");
        EXPECT_DOUBLE_EQ(heads.toDate(r, "Dates"), kFirstImport());
        EXPECT_EQ(heads.toText(r, "UserID"), "USER A");
        EXPECT_EQ(heads.toText(r, "StationID"), "ST 7");
        EXPECT_EQ(heads.toText(r, "SerialNo"), "SN123");
        EXPECT_EQ(heads.toInt(r, "RomNum"), 4410);
        EXPECT_EQ(heads.toInt(r, "Interval"), 60);
        EXPECT_EQ(heads.toInt(r, "LEL_hi"), 100);
        EXPECT_EQ(heads.toText(r, "Gas2Name"), "O2");
        EXPECT_DOUBLE_EQ(heads.toDouble(r, "Gas2Full"), 25.0);
        EXPECT_DOUBLE_EQ(heads.toDouble(r, "Gas2Warning"), 19.5);
        EXPECT_EQ(heads.toText(r, "Gas5Name"), " ");
        EXPECT_EQ(heads.toText(r, "Gas5Unit"), " ");
        EXPECT_FALSE(heads.toBool(r, "Gas5Enable"));
        EXPECT_TRUE(heads.isNull(r, "Last"));
    }
    EXPECT_FALSE(heads.isNull(0, "LogNo"));
    EXPECT_TRUE(heads.isNull(1, "LogNo"));  // the trouble head carries no log number

    // The same image again: no event rows, only the heads' Dates move.
    setNow(kSecondImport());
    ASSERT_TRUE(importNew<clsAlarmEvents>());
    ASSERT_TRUE(importNew<clsTroubleEvents>());
    EXPECT_EQ(rowCount("Alarm_Event"), 7);
    EXPECT_EQ(rowCount("Trouble_Event"), 7);
    const platform::RecordSet again = query("SELECT * FROM Log_Head ORDER BY SeqNo");
    ASSERT_EQ(again.rowCount(), 2);
    for (int r = 0; r < 2; ++r) {
        EXPECT_DOUBLE_EQ(again.toDate(r, "Dates"), kSecondImport());
        for (int c = 0; c < again.columnCount(); ++c)
            if (again.columns()[c] != "Dates") {
                EXPECT_EQ(again.value(r, c), heads.value(r, c)) << again.columns()[c].toStdString();
            }
    }
}

TEST_F(AlarmEventTest, QuotedIdentityIsStoredVerbatimAndFoundAgain) {
    image.placeAlarmEventPage(0, eventPage(kPageDate0, {{0, 2}}, "O'HARA'; --"));
    image.placeAlarmEventPage(1, eventPage(kPageDate1, {{1, 2}}, "O'HARA'; --"));
    saveImage();
    ASSERT_TRUE(importNew<clsAlarmEvents>());
    ASSERT_TRUE(importNew<clsAlarmEvents>());
    const platform::RecordSet heads = query("SELECT UserID FROM Log_Head");
    ASSERT_EQ(heads.rowCount(), 1);
    EXPECT_EQ(heads.toText(0, "UserID"), "O'HARA'; --");
    EXPECT_EQ(rowCount("Alarm_Event"), 2);
}

TEST_F(AlarmEventTest, BlankIdentitiesShareTheDashedHead) {
    image.placeAlarmEventPage(0, eventPage(kPageDate0, {{0, 2}}, QByteArray(16, '\0')));
    EventLog blank = eventPage(kPageDate1, {{1, 2}}, "   ");
    blank.header.stationId = QByteArray();
    blank.header.serialNo = "  ";
    image.placeAlarmEventPage(1, blank);
    EventLog blankStation = eventPage(kPageDate1, {{2, 2}}, "");
    blankStation.header.stationId = "";
    blankStation.header.serialNo = "";
    image.placeAlarmEventPage(2, blankStation);
    saveImage();
    ASSERT_TRUE(importNew<clsAlarmEvents>());
    const platform::RecordSet heads = query("SELECT * FROM Log_Head ORDER BY SeqNo");
    // Page 0 keeps station and serial, the other two are blank throughout and share one head.
    ASSERT_EQ(heads.rowCount(), 2);
    EXPECT_EQ(heads.toText(0, "UserID"), QString(16, '-'));
    EXPECT_EQ(heads.toText(1, "StationID"), QString(16, '-'));
    EXPECT_EQ(heads.toText(1, "SerialNo"), QString(20, '-'));
    EXPECT_EQ(query("SELECT * FROM Alarm_Event WHERE RelNo=2").rowCount(), 2);
}

TEST_F(AlarmEventTest, LogWithoutEventsStoresNothingAndLeavesTheHeadAlone) {
    image.placeAlarmEventPage(0, eventPage(kPageDate0, {{0, 2}}));
    saveImage();
    ASSERT_TRUE(importNew<clsAlarmEvents>());
    image.placeAlarmEventPage(0, eventPage(kPageDate0, {}));
    saveImage();
    setNow(kSecondImport());
    ASSERT_TRUE(importNew<clsAlarmEvents>());
    EXPECT_DOUBLE_EQ(query("SELECT Dates FROM Log_Head").toDate(0, "Dates"), kFirstImport());

    image.placeTroubleEventPage(0, eventPage(kPageDate0, {}));
    saveImage();
    ASSERT_TRUE(importNew<clsTroubleEvents>());
    EXPECT_EQ(rowCount("Log_Head"), 1);
}

TEST_F(AlarmEventTest, FailedStoreKeepsNothingOfThatLog) {
    image.placeAlarmEventPage(0, eventPage(kPageDate0, {{0, 2}, {1, 2}}));
    saveImage();
    clsAlarmEvents logs;
    ASSERT_TRUE(logs.ReadBinaryLog(imagePath));
    // A new head needs the instrument's firmware number: without it the whole store is undone.
    EXPECT_THROW(logs.Item(1)->Update(), std::logic_error);
    EXPECT_EQ(rowCount("Log_Head"), 0);
    EXPECT_EQ(rowCount("Alarm_Event"), 0);

    // A database file that is gone: the store fails before writing, loading does nothing.
    const auto log = logs.Item(1);
    log->setInstrument(instrument);
    QFile::remove(modMain::DatabasePath);
    EXPECT_THROW(log->Update(), platform::DatabaseError);
    log->setSeqNo(1);
    EXPECT_NO_THROW(log->ReLoad());
    EXPECT_EQ(log->GasListInfo(0, records::kGasName).toString(), "CH4");
    EXPECT_FALSE(QFile::exists(modMain::DatabasePath));
}

TEST_F(AlarmEventTest, ReLoadFillsHeaderAndFirstFourGasesFromTheHead) {
    placeStandardPages();
    ASSERT_TRUE(importNew<clsAlarmEvents>());
    setNow(kSecondImport());
    ASSERT_TRUE(importNew<clsTroubleEvents>());

    clsAlarmEvent alarm;
    alarm.setSeqNo(1);
    alarm.ReLoad();
    EXPECT_EQ(alarm.GasBaseInfo(records::kBaseNames).toString(), "Alarm Events");
    EXPECT_EQ(alarm.GasBaseInfo(records::kBaseFolderID).toString(), "-----");
    EXPECT_DOUBLE_EQ(records::toOleDate(alarm.GasBaseInfo(records::kBaseDates)), kFirstImport());
    EXPECT_EQ(alarm.GasBaseInfo(records::kBaseUserID).toString(), "USER A");
    EXPECT_EQ(alarm.GasBaseInfo(records::kBaseStationID).toString(), "ST 7");
    EXPECT_EQ(alarm.GasBaseInfo(records::kBaseSerialNo).toString(), "SN123");
    EXPECT_EQ(alarm.GasBaseInfo(records::kBaseInterval).toInt(), 60);
    EXPECT_EQ(alarm.GasBaseInfo(records::kBaseLEL_hi).toInt(), 0);  // ranges are not read
    EXPECT_EQ(alarm.GasListInfo(3, records::kGasName).toString(), "CO");
    EXPECT_FLOAT_EQ(alarm.GasListInfo(3, records::kGasFull).toFloat(), 500);
    EXPECT_FLOAT_EQ(alarm.GasListInfo(1, records::kGasAlarm).toFloat(), 18.0f);
    EXPECT_EQ(alarm.GasListInfo(1, records::kGasPoint).toInt(), 1);
    EXPECT_TRUE(alarm.GasListInfo(0, records::kGasEnable).toBool());
    EXPECT_DOUBLE_EQ(records::toOleDate(alarm.GasListInfo(0, records::kGasMaxDate)), platform::kBadDate);
    // Not read: units, STEL/TWA/ratio, gas 5, the events.
    EXPECT_EQ(alarm.GasListInfo(0, records::kGasUnit).toString(), "");
    EXPECT_FLOAT_EQ(alarm.GasListInfo(2, records::kGasStel).toFloat(), -101);
    EXPECT_EQ(alarm.DataCount(), 0);

    clsTroubleEvent trouble;
    trouble.setSeqNo(2);
    trouble.ReLoad();
    EXPECT_EQ(trouble.GasBaseInfo(records::kBaseNames).toString(), "Trouble Events");
    EXPECT_DOUBLE_EQ(records::toOleDate(trouble.GasBaseInfo(records::kBaseDates)), kSecondImport());

    // A row of another kind loads all the same; an unknown SeqNo leaves everything as it was.
    trouble.setSeqNo(1);
    trouble.ReLoad();
    EXPECT_EQ(trouble.GasBaseInfo(records::kBaseNames).toString(), "Alarm Events");
    trouble.setSeqNo(99);
    trouble.ReLoad();
    EXPECT_EQ(trouble.GasBaseInfo(records::kBaseNames).toString(), "Alarm Events");
}

TEST_F(AlarmEventTest, ReLoadGivesEachNullColumnItsOwnDefault) {
    image.placeAlarmEventPage(0, eventPage(kPageDate0, {{0, 2}}));
    saveImage();
    ASSERT_TRUE(importNew<clsAlarmEvents>());
    execute(
        "UPDATE Log_Head SET Names=NULL, Dates=NULL, UserID=NULL, SerialNo=NULL, FolderID=NULL, "
        "Gas2Name=NULL, Gas1MaxDate=NULL, Gas1Enable=NULL, Gas1Full=NULL, Gas5Name='FIFTH'");
    setNow(kSecondImport());

    clsAlarmEvent log;
    log.setGasListInfo(4, records::kGasName, "KEPT");
    log.setSeqNo(1);
    log.ReLoad();
    EXPECT_EQ(log.GasBaseInfo(records::kBaseNames).toString(), "Name None");
    EXPECT_DOUBLE_EQ(records::toOleDate(log.GasBaseInfo(records::kBaseDates)), kSecondImport());
    EXPECT_EQ(log.GasBaseInfo(records::kBaseUserID).toString(), QString(16, '-'));
    EXPECT_EQ(log.GasBaseInfo(records::kBaseSerialNo).toString(), QString(20, '-'));
    EXPECT_EQ(log.GasBaseInfo(records::kBaseStationID).toString(), "ST 7");
    EXPECT_EQ(log.GasBaseInfo(records::kBaseFolderID).toString(), "00/00");
    EXPECT_EQ(log.GasListInfo(1, records::kGasName).toString(), "");
    EXPECT_DOUBLE_EQ(records::toOleDate(log.GasListInfo(0, records::kGasMaxDate)), makeDate(1899, 9, 20));
    EXPECT_TRUE(log.GasListInfo(0, records::kGasEnable).toBool());
    // A named gas's full scale stored as Null cannot be read: damaged, never the no-data -101.
    EXPECT_TRUE(std::isnan(log.GasListInfo(0, records::kGasFull).toFloat()));
    EXPECT_TRUE(log.Header().ValuesUnread);
    EXPECT_EQ(log.GasListInfo(4, records::kGasName).toString(), "KEPT");
}

TEST_F(AlarmEventTest, OneTransactionImportStoresTheSameRowsAsLogByLog) {
    placeStandardPages();
    ASSERT_TRUE(importNew<clsAlarmEvents>());
    ASSERT_TRUE(importNew<clsTroubleEvents>());
    const platform::RecordSet alarms = query("SELECT * FROM Alarm_Event ORDER BY SeqNo");
    const platform::RecordSet troubles = query("SELECT * FROM Trouble_Event ORDER BY SeqNo");
    const platform::RecordSet heads = query("SELECT * FROM Log_Head ORDER BY SeqNo");

    execute("DELETE FROM Alarm_Event");
    execute("DELETE FROM Trouble_Event");
    execute("DELETE FROM Log_Head");
    ASSERT_TRUE(importBatched<clsAlarmEvents>());
    ASSERT_TRUE(importBatched<clsTroubleEvents>());
    auto same = [](const platform::RecordSet& a, const platform::RecordSet& b) {
        if (a.rowCount() != b.rowCount() || a.columnCount() != b.columnCount()) return false;
        for (int r = 0; r < a.rowCount(); ++r)
            for (int c = 0; c < a.columnCount(); ++c)
                if (a.value(r, c) != b.value(r, c)) return false;
        return true;
    };
    EXPECT_TRUE(same(alarms, query("SELECT * FROM Alarm_Event ORDER BY SeqNo")));
    EXPECT_TRUE(same(troubles, query("SELECT * FROM Trouble_Event ORDER BY SeqNo")));
    EXPECT_TRUE(same(heads, query("SELECT * FROM Log_Head ORDER BY SeqNo")));

    setNow(kSecondImport());
    ASSERT_TRUE(importBatched<clsAlarmEvents>());
    EXPECT_EQ(rowCount("Alarm_Event"), 7);
}

// A statement the database refuses half-way through a log: that log is undone as a whole, the logs
// before it stay, and the error reaches the caller - whether stored log by log or in one transaction.
TEST_F(AlarmEventTest, RefusedStatementUndoesOnlyTheLogInHand) {
    image.placeAlarmEventPage(0, eventPage(kPageDate0, {{0, 2}, {1, 2}}));
    image.placeAlarmEventPage(1, eventPage(kPageDate1, {{2, 2}, {3, 2}, {4, 2}}));
    image.placeAlarmEventPage(2, eventPage(RawDate::of(2024, 4, 12), {{0, 3}}));
    saveImage();
    execute(
        "CREATE TRIGGER refuse BEFORE INSERT ON Alarm_Event WHEN NEW.GasNo = 3 "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END");

    for (const bool batched : {false, true}) {
        SCOPED_TRACE(batched ? "one transaction" : "log by log");
        execute("DELETE FROM Alarm_Event");
        execute("DELETE FROM Log_Head");
        clsAlarmEvents logs;
        ASSERT_TRUE(logs.ReadBinaryLog(imagePath));
        if (batched) {
            EXPECT_THROW(logs.UpdateAll(instrument), platform::DatabaseError);
        } else {
            EXPECT_THROW(import(logs), platform::DatabaseError);
        }
        const platform::RecordSet rows = query("SELECT GasNo FROM Alarm_Event ORDER BY SeqNo");
        ASSERT_EQ(rows.rowCount(), 2);  // page 0 only: gas 2 of page 1 was undone with its log
        EXPECT_EQ(rows.toInt(1, "GasNo"), 1);
        EXPECT_EQ(rowCount("Log_Head"), 1);
    }
}
