// Damaged memory images: a scan never reads outside the page or the file. An event page that breaks
// off is named and the scan goes on with the next page; the power scan stops at a record the file
// cuts. The sound logs are stored as usual.
#include <gtest/gtest.h>

#include <functional>

#include "records/clsAlarmEvents.h"
#include "records/clsPowerEvents.h"
#include "records/clsTroubleEvents.h"
#include "tests/records/EventTestFixture.h"

using testimage::EventLog;
using testimage::LogHeader;
using testimage::MemoryImageBuilder;
using testimage::PowerEvent;
using testimage::RawDate;

namespace {

constexpr qint32 kAlarmRegion = 0x50000;
constexpr qint32 kTroubleRegion = 0x60000;

EventLog page(int day, std::vector<testimage::EventRecord> events, quint8 endTag = 0x08) {
    EventLog log;
    log.header = LogHeader::withFourGases();
    log.header.endTag = endTag;
    log.header.date = RawDate::of(2023, 7, day, 8, 0, 0);
    log.events = std::move(events);
    return log;
}

enum class Kind { Alarm, Trouble, Power };

struct BadImage {
    const char* name;
    Kind kind;
    std::function<void(MemoryImageBuilder&)> damage;  // places the pages, good and bad
    qint64 cutAt;                                     // file size, -1 for the whole image
    bool expectedOk;
    int expectedLogs;  // log objects in the collection after the scan
    int expectedRows;  // event rows stored by the import
    const char* failLine = "";
};

// Three good pages 0..2 of an event region, each with one distinct event.
void goodEventPages(MemoryImageBuilder& b, qint32 region) {
    for (int p = 0; p < 3; ++p) {
        const EventLog log = page(p + 1, {{p, 2}});
        region == kAlarmRegion ? b.placeAlarmEventPage(p, log) : b.placeTroubleEventPage(p, log);
    }
}

const BadImage kBadImages[] = {
    {"file ends inside the header of the third alarm page", Kind::Alarm,
     [](MemoryImageBuilder& b) { goodEventPages(b, kAlarmRegion); }, kAlarmRegion + 2 * 256 + 40, true, 3, 2,
     "Alarm Event page 50200h: runs past the end of its page"},
    {"file ends inside the header of the second trouble page", Kind::Trouble,
     [](MemoryImageBuilder& b) { goodEventPages(b, kTroubleRegion); }, kTroubleRegion + 256 + 100, true, 2, 1,
     "Trouble Event page 60100h: runs past the end of its page"},
    {"file ends before the region: no page, no log", Kind::Trouble,
     [](MemoryImageBuilder& b) { goodEventPages(b, kTroubleRegion); }, kTroubleRegion, true, 0, 0},
    {"event list runs to the page end without FFh", Kind::Alarm,
     [](MemoryImageBuilder& b) {
         goodEventPages(b, kAlarmRegion);
         // No range words: events begin at an even offset, so the FFh test would fall on byte 256.
         EventLog open = page(9, {{1, 2}}, 0x09);
         open.terminate = false;
         b.placeAlarmEventPage(1, open);
         const qint32 first = kAlarmRegion + 256 + open.header.size() + 2;
         for (qint32 a = first; a < kAlarmRegion + 512; a += 2) b.putWord(a, 0x7102);
     },
     // The open page stores none of its events (its rows come whole with a sound read), and page 2
     // is read.
     -1, true, 3, 2, "Alarm Event page 50100h: event list not well formed"},
    {"last event record straddles the page end", Kind::Trouble,
     [](MemoryImageBuilder& b) {
         goodEventPages(b, kTroubleRegion);
         // Range words: events begin at an odd offset, so the last record's status lies on byte 256.
         EventLog open = page(9, {{15, 16}});
         open.terminate = false;
         b.placeTroubleEventPage(1, open);
         const qint32 rest = open.header.size() + 4;
         b.fill(kTroubleRegion + 256 + rest, 256 - rest, 0x7F);  // gas 15, unknown status 127
     },
     -1, true, 3, 2, "Trouble Event page 60100h: event list not well formed"},
    {"gas tags run past the page end", Kind::Alarm,
     [](MemoryImageBuilder& b) {
         goodEventPages(b, kAlarmRegion);
         b.fill(kAlarmRegion + 256 + 60, 196, 0x22);
     },
     -1, true, 3, 2, "Alarm Event page 50100h: runs past the end of its page"},
    {"file ends inside the fourth power record", Kind::Power,
     [](MemoryImageBuilder& b) {
         for (int p = 0; p < 4; ++p) b.placePowerEvent(p, {quint16(p), RawDate::of(2023, 7, p + 1), 1});
     },
     3 * 256 + 5, false, 4, 3},
    {"file ends at a page boundary of the power region", Kind::Power,
     [](MemoryImageBuilder& b) {
         for (int p = 0; p < 4; ++p) b.placePowerEvent(p, {quint16(p), RawDate::of(2023, 7, p + 1), 1});
     },
     2 * 256, true, 2, 2},
};

class EventBadImageTest : public EventDbTest, public ::testing::WithParamInterface<BadImage> {};

}  // namespace

TEST_P(EventBadImageTest, ScanStaysInsideThePageAndTheSoundLogsAreStored) {
    const BadImage& c = GetParam();
    c.damage(image);
    saveImage(c.cutAt);

    bool ok = false;
    int logs = 0;
    QString failLine;
    const char* table = "Alarm_Event";
    switch (c.kind) {
        case Kind::Alarm: {
            clsAlarmEvents col;
            ok = import(col);
            logs = col.Count();
            failLine = col.FailLine();
            break;
        }
        case Kind::Trouble: {
            clsTroubleEvents col;
            ok = import(col);
            logs = col.Count();
            failLine = col.FailLine();
            table = "Trouble_Event";
            break;
        }
        case Kind::Power: {
            clsPowerEvents col;
            ok = import(col);
            logs = col.Count();
            failLine = col.FailLine();
            table = "Power_Event";
            break;
        }
    }
    EXPECT_EQ(ok, c.expectedOk);
    EXPECT_EQ(logs, c.expectedLogs);
    EXPECT_EQ(rowCount(table), c.expectedRows);
    EXPECT_EQ(failLine.toStdString(), c.failLine);
}

INSTANTIATE_TEST_SUITE_P(Damaged, EventBadImageTest, ::testing::ValuesIn(kBadImages),
                         [](const ::testing::TestParamInfo<BadImage>& info) {
                             QString n = QString::fromLatin1(info.param.name);
                             for (QChar& ch : n)
                                 if (!ch.isLetterOrNumber()) ch = '_';
                             return n.toStdString();
                         });

TEST_F(EventDbTest, MissingImageGivesFalseAndNoLogs) {
    clsAlarmEvents alarms;
    clsTroubleEvents troubles;
    clsPowerEvents powers;
    EXPECT_FALSE(alarms.ReadBinaryLog(imagePath));
    EXPECT_FALSE(troubles.ReadBinaryLog(imagePath));
    EXPECT_FALSE(powers.ReadBinaryLog(imagePath));
    EXPECT_EQ(alarms.Count() + troubles.Count() + powers.Count(), 0);
}

TEST_F(EventDbTest, BlankImageGivesTrueAndNoLogs) {
    saveImage();
    clsAlarmEvents alarms;
    clsTroubleEvents troubles;
    clsPowerEvents powers;
    EXPECT_TRUE(alarms.ReadBinaryLog(imagePath));
    EXPECT_TRUE(troubles.ReadBinaryLog(imagePath));
    EXPECT_TRUE(powers.ReadBinaryLog(imagePath));
    EXPECT_EQ(alarms.Count() + troubles.Count() + powers.Count(), 0);
}
