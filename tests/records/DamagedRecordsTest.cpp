// One bad byte inside the records of a log (blocks come without a checksum): the event lists, the
// calibration-history and bump-test entry lists and the dates of every region. Each case damages one
// page of the ordinary image and imports it: the page is named once, every sound log is stored, the
// damaged one not at all (its rows come whole with a later sound read), and nothing is invented (no
// entry read out of erased memory).

#include <functional>
#include <optional>
#include <vector>

#include "core/modGasCommon.h"
#include "records/Damage.h"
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

constexpr qint32 kAlarmEvents = 0x50000, kTroubles = 0x60000, kHistory = 0x70000;
constexpr int kPages = 4;  // pages 0 to 3 of each region in everykind::image(2)

qint32 pageAddress(qint32 region, int page) {
    return region + page * 0x100;
}

QString sqlDate(const RawDate& d) {
    return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", 2000 + d.yy, d.mm, d.dd, d.hh, d.nn, d.ss);
}

QString damageLine(const records::DamagePlace& place, qint32 address, const char* what) {
    return what ? records::DamageLine(place, address, what) : QString();
}

// The byte of a header's year, from the header's start: the date's six bytes, then one byte more.
qint32 headerYear(const LogHeader& h) {
    return h.size() - 7;
}

// Damage of one byte at an offset from the start of a page's list.
std::function<void(MemoryImageBuilder&, qint32)> at(int offset, quint8 value) {
    return [offset, value](MemoryImageBuilder& b, qint32 list) { b.putByte(list + offset, value); };
}

// ---- Event lists

struct EventCase {
    const char* name;
    int page;
    // Damages the page whose event list (its first record's gas byte) begins at `list`.
    std::function<void(MemoryImageBuilder&, qint32 list)> damage;
    std::vector<EventRecord> stored;  // what the page stores: nothing where damage is named
    const char* what;                 // the damage named at the page
};

EventLog ordinaryEventPage(qint32 region, int page) {
    return everykind::eventPage(region == kAlarmEvents ? page : page + 100);
}

qint32 eventList(qint32 region, int page) {
    return pageAddress(region, page) + ordinaryEventPage(region, page).header.size() + 2;
}

// One text per stored event row: gas, value code, date.
QString eventRow(qint64 gas, qint64 code, const QString& date) {
    return QStringLiteral("gas %1 code %2 at %3").arg(gas).arg(code).arg(date);
}

// ---- Entry lists

struct HistoryCase {
    const char* name;
    int page;
    // Lays the page out anew when set (a sound layout of the instrument's, as entries with mark pairs).
    std::function<HistoryLog()> layout;
    // Damages the page whose entry list (after the two unread bytes) begins at `list`.
    std::function<void(MemoryImageBuilder&, qint32 list)> damage;
    std::optional<std::vector<int>> stored;  // the gases of the damaged page's stored row; none: no row
                                             // (a damaged page stores nothing, so its whole row comes
                                             // with the download after the next clear of its memory)
    const char* what;
    bool otherKind = false;  // that row is stored as the other kind
};

HistoryLog ordinaryHistoryPage(int page) {
    return everykind::historyPage(page, page % 2 == 1);
}

qint32 entryList(int page) {
    return pageAddress(kHistory, page) + ordinaryHistoryPage(page).header.size() + 2;
}

// One text per stored history row: kind, date and the gases that hold a reading.
QString historyRow(bool bump, const QString& date, const std::vector<int>& gases) {
    QStringList g;
    for (const int gas : gases) g << QString::number(gas);
    return QStringLiteral("%1 at %2, gases %3").arg(bump ? "bump" : "calibration", date, g.join(' '));
}

std::vector<int> gasesOf(const HistoryLog& log) {
    std::vector<int> out;
    for (const HistoryEntry& e : log.entries) out.push_back(e.gas);
    return out;
}

// ---- Dates

struct Scan {
    QString failLine;
    int logs = 0;
};

template <class Collection>
Scan scan(const QString& path) {
    Collection logs;
    logs.ReadBinaryLog(path);
    return {logs.FailLine(), logs.Count()};
}

using Scanner = Scan (*)(const QString&);

}  // namespace

class DamagedRecordsTest : public RecordsDbTest {
protected:
    // The ordinary image with one page damaged, imported as the download does; the collection's
    // FailLine is returned.
    template <class Collection>
    QString importImage(const std::function<void(MemoryImageBuilder&)>& damage,
                        const std::function<void(Collection&)>& store) {
        for (const char* table : {"Log_Head", "Alarm_Event", "Trouble_Event", "cHistory", "Bump"})
            execute(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
        image.image() = everykind::image(2);
        damage(image);
        saveImage();
        Collection logs;
        EXPECT_TRUE(logs.ReadBinaryLog(imagePath));
        store(logs);
        return logs.FailLine();
    }

    QStringList storedEvents(const char* table) const {
        const platform::RecordSet rs =
            query(QStringLiteral("SELECT * FROM %1 ORDER BY SeqNo").arg(QLatin1String(table)));
        QStringList out;
        for (int r = 0; r < rs.rowCount(); ++r)
            out << eventRow(rs.toInt(r, "GasNo"), rs.toInt(r, "Alarm_Type"), rs.toText(r, "Dates"));
        return out;
    }

    QStringList storedHistory() const {
        QStringList out;
        for (const bool bump : {false, true}) {
            const platform::RecordSet rs =
                query(QStringLiteral("SELECT * FROM %1 ORDER BY Dates").arg(bump ? "Bump" : "cHistory"));
            for (int r = 0; r < rs.rowCount(); ++r) {
                std::vector<int> gases;
                for (int g = 0; g < records::kVisibleGases; ++g)
                    if (rs.toDouble(r, QStringLiteral("Gas%1After").arg(g + 1)) != records::kNoData)
                        gases.push_back(g);
                out << historyRow(bump, rs.toText(r, "Dates"), gases);
            }
        }
        out.sort();
        return out;
    }

    template <class Collection>
    void runEventCases(qint32 region, const records::DamagePlace& place, const char* table,
                       const std::vector<EventCase>& cases) {
        for (const EventCase& c : cases) {
            SCOPED_TRACE(c.name);
            const QString failLine = importImage<Collection>(
                [&](MemoryImageBuilder& b) { c.damage(b, eventList(region, c.page)); },
                [&](Collection& logs) { logs.UpdateAll(instrument); });
            EXPECT_EQ(failLine.toStdString(),
                      damageLine(place, pageAddress(region, c.page), c.what).toStdString());

            QStringList wanted;
            for (int p = 0; p < kPages; ++p) {
                const EventLog page = ordinaryEventPage(region, p);
                for (const EventRecord& e : p == c.page ? c.stored : page.events)
                    wanted << eventRow(e.gas, modGasCommon::StatusCodeToValue(QString::number(e.status)),
                                       sqlDate(page.header.date));
            }
            EXPECT_EQ(storedEvents(table).join('\n').toStdString(), wanted.join('\n').toStdString());
        }
    }
};

// Alarm events: everykind's pages hold gas 0 status 2, gas 1 status 3 and the instrument (15) status 1,
// then the end mark FFh; the header lists gases 0 to 3. Only the list's end is checked: every first
// byte but FFh is an event of the gas it computes, every status one of the code the table gives.
TEST_F(DamagedRecordsTest, AnAlarmEventListNotAsWrittenIsNamedAndItsSoundEventsStored) {
    const EventRecord e0{0, 2}, e1{1, 3}, e2{15, 1};
    const char* bad = records::kEventListNotWellFormed;
    runEventCases<clsAlarmEvents>(
        kAlarmEvents, records::kAlarmEventPage, "Alarm_Event",
        {
            {"sound", 1, [](MemoryImageBuilder&, qint32) {}, {e0, e1, e2}, nullptr},
            // The list ends at the first FFh, as the reader reads it; what follows is not blank.
            {"a gas byte read as FFh", 1, at(2, 0xFF), {}, bad},
            {"the first gas byte read as FFh", 1, at(0, 0xFF), {}, bad},
            {"a byte after the end mark", 0, at(40, 0x00), {}, bad},
            // What the instrument may write, stored as read: an event of gas -112 and of no state
            // (the end mark read as 00h, with the FFh after it as its status), gas 4 that the header
            // does not list, a status outside the table.
            {"the end mark read as 00h", 1, at(6, 0x00), {e0, e1, e2, {-0x70, 0xFF}}, nullptr},
            {"a gas byte of a gas the header does not list, 74h", 1, at(2, 0x74), {e0, {4, 3}, e2}, nullptr},
            {"a gas byte read as 00h", 1, at(2, 0x00), {e0, {-0x70, 3}, e2}, nullptr},
            {"a status byte read as FFh", 3, at(3, 0xFF), {e0, {1, 0xFF}, e2}, nullptr},
        });
}

TEST_F(DamagedRecordsTest, ATroubleEventListNotAsWrittenIsNamedAndItsSoundEventsStored) {
    const EventRecord e0{0, 2}, e1{1, 3}, e2{15, 1};
    const char* bad = records::kEventListNotWellFormed;
    runEventCases<clsTroubleEvents>(
        kTroubles, records::kTroubleEventPage, "Trouble_Event",
        {
            {"the first gas byte read as FFh", 2, at(0, 0xFF), {}, bad},
            {"the last gas byte read as FFh", 2, at(4, 0xFF), {}, bad},
            {"the end mark read as 71h", 0, at(6, 0x71), {e0, e1, e2, {1, 0xFF}}, nullptr},
            {"a gas byte read as 80h", 3, at(2, 0x80), {e0, {16, 3}, e2}, nullptr},
        });
}

// Calibration history (even pages: gases 0 and 1, 5-byte entries) and bump tests (odd pages: 6-byte
// entries); a mark pair may stand before an entry.
TEST_F(DamagedRecordsTest, AnEntryListNotAsWrittenIsNamedAndTheOtherPagesStored) {
    auto withPairs = [](int page, bool beforeFirst, bool beforeSecond) {
        return [=] {
            HistoryLog log = ordinaryHistoryPage(page);
            log.entries[0].markBefore = beforeFirst;
            log.entries[1].markBefore = beforeSecond;
            return log;
        };
    };
    const char* bad = records::kEntryListNotWellFormed;
    const std::vector<int> both{0, 1}, first{0};
    const std::vector<int> none;
    const std::vector<HistoryCase> cases{
        {"sound, a mark pair before each entry", 2, withPairs(2, true, true), [](auto&, qint32) {}, both,
         nullptr},
        {"the pair before the entries read as FF EE", 2, withPairs(2, true, false), at(0, 0xFF), std::nullopt,
         bad},
        {"the pair before the entries read as EE FF", 2, withPairs(2, true, false), at(1, 0xFF), std::nullopt,
         bad},
        {"the first entry's lead byte read as FFh", 1, nullptr, at(0, 0xFF), std::nullopt, bad},
        {"the second entry's lead byte read as 00h", 1, nullptr, at(6, 0x00), std::nullopt, bad},
        {"the first entry's lead byte read as 00h", 0, nullptr, at(0, 0x00), std::nullopt, bad},
        {"the end mark read as 00h", 2, nullptr, at(10, 0x00), std::nullopt, bad},
        // Not an entry of gas 2 read out of erased memory (nor a calibration turned bump test).
        {"the end mark read as a lead byte, 72h", 2, nullptr, at(10, 0x72), std::nullopt, bad},
        {"a lead byte of a gas the header does not list, 64h", 0, nullptr, at(5, 0x64), std::nullopt, bad},
        {"a byte after the end mark", 3, nullptr, at(30, 0x00), std::nullopt, bad},
        // A 6-byte bump entry that takes the end mark for its result byte: a page of two kinds.
        {"the last calibration entry's lead byte read as 71h", 2, nullptr, at(5, 0x71), std::nullopt, bad},
        // A bump test's result neither pass (01h) nor fail (00h): its verdict cannot be told.
        {"a bump test's result byte read as 05h", 1, nullptr, at(5, 0x05), std::nullopt,
         records::kBumpResultNeverWritten},
        {"a bump test's result byte read as 00h", 1, nullptr, at(5, 0x00), both, nullptr},
    };
    for (const HistoryCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString failLine = importImage<clsHistorys>(
            [&](MemoryImageBuilder& b) {
                if (c.layout) {
                    b.fill(pageAddress(kHistory, c.page), 0x100, 0xFF);
                    b.placeHistoryPage(c.page, c.layout());
                }
                c.damage(b, entryList(c.page));
            },
            [&](clsHistorys& logs) {
                for (int i = 1; i <= logs.Count(); ++i) {
                    logs.Item(i)->setInstrument(instrument);
                    logs.Item(i)->HistoryUpdate();
                }
            });
        EXPECT_EQ(failLine.toStdString(),
                  damageLine(records::kHistoryPage, pageAddress(kHistory, c.page), c.what).toStdString());
        QStringList wanted;
        for (int p = 0; p < kPages; ++p) {
            const HistoryLog page = ordinaryHistoryPage(p);
            if (p != c.page)
                wanted << historyRow(p % 2 == 1, sqlDate(page.header.date), gasesOf(page));
            else if (c.stored)
                wanted << historyRow((p % 2 == 1) != c.otherKind, sqlDate(page.header.date), *c.stored);
        }
        wanted.sort();
        EXPECT_EQ(storedHistory().join('\n').toStdString(), wanted.join('\n').toStdString());
    }
}

// A date byte out of its range is damage wherever the instrument writes a date: a year byte above 99
// is no year (FFh is not 2055). The log is found (and stores nothing: UnstoredLogsTest); the interval
// ring's walk still keeps its log as the reader reads it, dated 1900-01-01.
TEST_F(DamagedRecordsTest, AYearByteAbove99IsNamedWhereverADateIsWritten) {
    struct Case {
        const char* name;
        qint32 yearByte;
        quint8 value;
        Scanner scan;
        QString line;
        int logs;  // every log of the region is kept
    };
    const QString badDate = QStringLiteral(": a date no calendar holds");
    const LogHeader eventHeader = everykind::eventPage(0).header;
    MemoryImageBuilder layout;
    std::vector<IntervalLog> intervals;
    for (int n = 0; n < 6; ++n) intervals.push_back(everykind::intervalLog(n, 400));
    const qint32 interval = layout.placeIntervalLogs(intervals)[1].header;
    const std::vector<Case> cases{
        {"alarm event header, FFh", 0x50000 + headerYear(eventHeader), 0xFF, &scan<clsAlarmEvents>,
         "Alarm Event page 50000h" + badDate, 4},
        {"trouble event header, 64h", 0x60100 + headerYear(eventHeader), 0x64, &scan<clsTroubleEvents>,
         "Trouble Event page 60100h" + badDate, 4},
        {"calibration history header, 9Ah", 0x70200 + headerYear(ordinaryHistoryPage(2).header), 0x9A,
         &scan<clsHistorys>, "Calibration History page 70200h" + badDate, 4},
        {"snapshot header, FFh", 0x30300 + headerYear(everykind::snapshotPage(3).header), 0xFF,
         &scan<clsSnapShots>, "Snapshot page 30300h" + badDate, 4},
        {"alarm trend header, 64h", 0x13000 + headerYear(everykind::alarmLog(1).header), 0x64,
         &scan<clsAlarms>, "Alarm Trend block 13000h" + badDate, 4},
        {"power event, FFh", 0x200 + 2, 0xFF, &scan<clsPowerEvents>, "Power Event page 00200h" + badDate, 6},
        {"interval header, FFh", interval + headerYear(intervals[1].header), 0xFF, &scan<clsIntervals>,
         "Interval Trend ring at " + QString::number(interval, 16).toUpper() + "h" + badDate, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        image.image() = everykind::image(2);
        image.putByte(c.yearByte, c.value);
        saveImage();
        const Scan r = c.scan(imagePath);
        EXPECT_EQ(r.failLine.toStdString(), c.line.toStdString());
        EXPECT_EQ(r.logs, c.logs);
    }
}
