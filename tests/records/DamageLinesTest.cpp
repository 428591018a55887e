// The lines that name damage: one line a place, and one line for a stretch of the same damage at the
// same kind of place that nothing else interrupts, its units one after the other or amid the sound
// ones of one log, with where it starts and ends and how many units it holds.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "records/Damage.h"

namespace {

using records::DamageLines;

// One row of the table: add feeds places into an empty DamageLines, and lines holds the text
// expected back, one entry a line.
struct Case {
    const char* name;
    // The lambdas stored here capture the test's locals by reference, so they may run only while
    // that test function is still active.
    std::function<void(DamageLines&)> add;
    QStringList lines;
};

// Each row adds places in rising address order and compares the whole text, so a stretch that is
// split, merged or counted wrongly shows up as a different line. The rows cover what joins two
// places (adjoining units, or the same log) and what parts them: a gap, another log, another
// damage, another kind of place or a line of its own.
TEST(DamageLinesTest, AStretchOfOneDamageIsOneLine) {
    const char* unlisted = records::kRecordOfUnlistedGas;
    const char* list = records::kEventListNotWellFormed;
    const Case cases[] = {
        {"one place keeps the line of a place",
         [&](DamageLines& d) { d.add(records::kIntervalPage, 0x4047C, unlisted, 4); },
         {"Interval Trend ring at 4047Ch: a data record of a gas the log's header does not list"}},
        {"1,472 records one after the other, across pages",
         [&](DamageLines& d) {
             // 49900h up to 4B000h is 1700h = 5,888 bytes, at 4 bytes a record 1,472 records. The
             // last starts at 4AFFCh, so the stretch ends at its last byte, 4AFFFh.
             for (qint64 a = 0x49900; a < 0x4B000; a += 4) d.add(records::kIntervalPage, a, unlisted, 4);
         },
         {"Interval Trend ring 49900h-4AFFFh: 1,472 data records of a gas the log's header does not list"}},
        {"records amid sound ones of their log",
         [&](DamageLines& d) {
             // One record in every 16 bytes, 16 in all, so no two adjoin. What joins them is the
             // last argument, the same log address 40300h for each. The end is the last record's
             // last byte: 404F4h + 3 = 404F7h.
             for (qint64 a = 0x40404; a < 0x40504; a += 16)
                 d.add(records::kIntervalPage, a, unlisted, 4, 0x40300);
         },
         {"Interval Trend ring 40404h-404F7h: 16 data records of a gas the log's header does not list"}},
        {"records of two logs with sound ones between",
         [&](DamageLines& d) {
             d.add(records::kIntervalPage, 0x40404, unlisted, 4, 0x40300);
             d.add(records::kIntervalPage, 0x40414, unlisted, 4, 0x40300);
             // The log address changes from 40300h to 40700h, so this record starts a line of its
             // own, and being alone it gets the wording of a single place.
             d.add(records::kIntervalPage, 0x40804, unlisted, 4, 0x40700);
         },
         {"Interval Trend ring 40404h-40417h: 2 data records of a gas the log's header does not list",
          "Interval Trend ring at 40804h: a data record of a gas the log's header does not list"}},
        {"pages with a sound one between",
         [&](DamageLines& d) {
             // The page at 50100h is not added and no log address is given, so nothing bridges the
             // gap and each page keeps its own line.
             d.add(records::kAlarmEventPage, 0x50000, list);
             d.add(records::kAlarmEventPage, 0x50200, list);
         },
         {"Alarm Event page 50000h: event list not well formed",
          "Alarm Event page 50200h: event list not well formed"}},
        {"two pages in a row",
         [&](DamageLines& d) {
             // No size is passed: the unit is the page's own 100h bytes, which makes 50100h adjoin
             // 50000h and puts the end at 501FFh.
             d.add(records::kAlarmEventPage, 0x50000, list);
             d.add(records::kAlarmEventPage, 0x50100, list);
         },
         {"Alarm Event pages 50000h-501FFh: 2 pages whose event list is not well formed"}},
        {"a place word in the count",
         [&](DamageLines& d) {
             // The plural here takes its noun from the kind of place ("3 pages without a record
             // mark").
             d.add(records::kSnapshotPage, 0x30000, records::kNoRecordMark);
             d.add(records::kSnapshotPage, 0x30100, records::kNoRecordMark);
             d.add(records::kSnapshotPage, 0x30200, records::kNoRecordMark);
         },
         {"Snapshot pages 30000h-302FFh: 3 pages without a record mark"}},
        {"alarm trend blocks",
         [&](DamageLines& d) {
             d.add(records::kAlarmTrendBlock, 0x10000, records::kNoLogHeader);
             // A block is 3000h bytes, so 13000h follows directly on 10000h and the stretch ends
             // at 15FFFh.
             d.add(records::kAlarmTrendBlock, 0x13000, records::kNoLogHeader);
         },
         {"Alarm Trend blocks 10000h-15FFFh: 2 blocks in use that hold no log header"}},
        {"another damage ends the stretch",
         [&](DamageLines& d) {
             d.add(records::kIntervalPage, 0x40400, unlisted, 4);
             d.add(records::kIntervalPage, 0x40404, unlisted, 4);
             // The bytes run on without a gap, but the damage differs. The record after it starts
             // a new stretch instead of rejoining the first, which keeps the lines in the order of
             // the adds.
             d.add(records::kIntervalPage, 0x40408, records::kNotARecord, 4);
             d.add(records::kIntervalPage, 0x4040C, unlisted, 4);
         },
         {"Interval Trend ring 40400h-40407h: 2 data records of a gas the log's header does not list",
          "Interval Trend ring at 40408h: neither a log header, a data record nor a trailer",
          "Interval Trend ring at 4040Ch: a data record of a gas the log's header does not list"}},
        {"another kind of place ends the stretch",
         [&](DamageLines& d) {
             d.add(records::kAlarmEventPage, 0x50000, list);
             d.add(records::kTroubleEventPage, 0x60000, list);
         },
         {"Alarm Event page 50000h: event list not well formed",
          "Trouble Event page 60000h: event list not well formed"}},
        {"a line of its own between ends the stretch",
         [&](DamageLines& d) {
             d.add(records::kIntervalPage, 0x40400, unlisted, 4);
             // Text given whole closes the open stretch, so the record at 40404h is not counted
             // with the one at 40400h although they adjoin.
             d.addLine("Interval Trend log iv01000000_SN not stored: its trend file belongs to another log");
             d.add(records::kIntervalPage, 0x40404, unlisted, 4);
             d.add(records::kIntervalPage, 0x40408, unlisted, 4);
         },
         {"Interval Trend ring at 40400h: a data record of a gas the log's header does not list",
          "Interval Trend log iv01000000_SN not stored: its trend file belongs to another log",
          "Interval Trend ring 40404h-4040Bh: 2 data records of a gas the log's header does not list"}},
        {"a damage without its own plural",
         [&](DamageLines& d) {
             // Without a size a place in this ring counts as one byte, so 4FF00h and 4FF01h
             // adjoin. With no plural wording to use, the line falls back to "2 places: " and the
             // wording for one.
             d.add(records::kIntervalPage, 0x4FF00, records::kNewestEndUnknown);
             d.add(records::kIntervalPage, 0x4FF01, records::kNewestEndUnknown);
         },
         {QStringLiteral("Interval Trend ring 4FF00h-4FF01h: 2 places: ") + records::kNewestEndUnknown}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new object for each case, so no open stretch carries over from the case before.
        DamageLines d;
        EXPECT_TRUE(d.isEmpty());
        c.add(d);
        EXPECT_FALSE(d.isEmpty());
        // Lines are parted by CR LF with none after the last, as join builds them.
        EXPECT_EQ(d.text().toStdString(), c.lines.join("\r\n").toStdString());
    }
}

// Replacing the text must also forget the open stretch: 50100h adjoins 50000h and has the same
// damage, yet it comes out as a single page after "given", not as two pages from 50000h. An empty
// text leaves the object empty again.
TEST(DamageLinesTest, SetTextStartsAnewAndTheLinesGoOnAfterIt) {
    DamageLines d;
    d.add(records::kAlarmEventPage, 0x50000, records::kEventListNotWellFormed);
    d.setText("given");
    EXPECT_EQ(d.text(), "given");
    d.add(records::kAlarmEventPage, 0x50100, records::kEventListNotWellFormed);
    EXPECT_EQ(d.text(), "given\r\nAlarm Event page 50100h: event list not well formed");
    d.setText(QString());
    EXPECT_TRUE(d.isEmpty());
}

// Every damage of the table has its own plural, with the place's word for its units where it names them.
TEST(DamageLinesTest, EveryPluralIsWordedForEachKindOfPlace) {
    for (const records::DamagePlural& p : records::kDamagePlurals) {
        SCOPED_TRACE(p.one);
        // One place that is worded as a ring and one worded as pages, so that a plural is tried
        // with both kinds of unit.
        for (const records::DamagePlace* place : {&records::kIntervalPage, &records::kAlarmEventPage}) {
            const QString line = records::DamageLine(*place, 0x100, 0x2FF, 2, p.one);
            EXPECT_TRUE(line.startsWith(QLatin1String(place->stretch) + " 00100h-002FFh: 2 "))
                << line.toStdString();
            // A brace left in the line would be a placeholder for the unit's word that was not
            // filled in.
            EXPECT_FALSE(line.contains('{')) << line.toStdString();
            // Ending in ": " and the singular wording is the fallback for a damage without a
            // plural, so a table entry that is not found fails here.
            EXPECT_FALSE(line.endsWith(QLatin1String(": ") + QLatin1String(p.one))) << line.toStdString();
        }
    }
}

}  // namespace
