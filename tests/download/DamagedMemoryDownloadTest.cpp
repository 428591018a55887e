// Damage in the instrument's memory (its blocks come without a checksum, so one bad byte on the line
// reaches the readers) is never skipped in silence: the automatic download with data removal stores
// every sound log, names each damaged page, block or date in the serial log, counts it in the
// information log, tells each log in which damage was named as not stored (outside the interval ring
// none of it is), and leaves the instrument unerased. Each run damages an ordinary image of every
// kind in a few places: once through the in-process instrument (where the information log is seen),
// then through the real program against the simulator program on a pseudo-terminal, whose database
// must hold the same.
#include "records/LogType.h"
#include "tests/download/ProgramRunFixture.h"

namespace {

constexpr long R = DownloadControl::kRed;
constexpr long A = DownloadControl::kAutoStart;
const QString kBadDate = QStringLiteral(": a date no calendar holds");
constexpr const char* kSimSerial = "ZD4410-000123";  // the simulated instrument's serial number

// The line that tells a log not stored for damaged bytes.
QString notStored(const char* kind, const char* serialNo, const char* start, const char* place) {
    return QStringLiteral(
               "ZD-4410 Not stored: %1 log of serial number %2, begun %3, at %4h in the log memory. "
               "The log memory holds damaged bytes in it.")
        .arg(QLatin1String(kind), QLatin1String(serialNo), QLatin1String(start), QLatin1String(place));
}
// A power event carries no identity: it is told with the instrument's.
QString powerNotStored(const char* place) {
    return notStored("Power Events", kSimSerial, "1900/01/01", place);
}

// The month byte of a header at the start of its page or block.
qint32 headerMonth(const testimage::LogHeader& h) {
    return h.size() - 6;
}

QString hex(qint32 address) {
    return QString::number(address, 16).toUpper().rightJustified(5, QLatin1Char('0'));
}

// Where the six interval logs of everykind::image(2) begin.
std::vector<qint32> intervalHeaders() {
    testimage::MemoryImageBuilder b;
    std::vector<testimage::IntervalLog> logs;
    for (int n = 0; n < 6; ++n) logs.push_back(everykind::intervalLog(n, 400));
    std::vector<qint32> out;
    for (const auto& p : b.placeIntervalLogs(logs)) out.push_back(p.header);
    return out;
}

// The first `n` data records of the second interval log of everykind::image(2), where the walk meets
// them: four bytes each, on to the next page where a record no longer fits.
std::vector<qint32> secondLogRecords(int n) {
    testimage::MemoryImageBuilder b;
    std::vector<testimage::IntervalLog> logs;
    for (int k = 0; k < 6; ++k) logs.push_back(everykind::intervalLog(k, 400));
    qint32 at = b.placeIntervalLogs(logs)[1].sections[0] + 2;
    std::vector<qint32> out;
    for (int k = 0; k < n; ++k, at += 4) {
        if (at % 0x100 + 4 > 0x100) at += 0x100 - at % 0x100;
        out.push_back(at);
    }
    return out;
}

struct LogHeaderMonths {
    qint32 event, alarm;  // in an event page's header and an alarm trend's
};

struct Case {
    const char* name;
    std::function<void(testimage::MemoryImageBuilder&)> damage;
    QStringList serialLines;               // one each in the serial log
    QStringList notices;                   // the counts of text 5473, in the order of the imports
    std::map<QString, qint64> storedRows;  // "table" or "Log_Head:types": the rows the sound logs give
    // The logs told as not stored, by import: before the count of the same index.
    std::vector<QStringList> unstored = {};
};

class DamagedMemoryDownloadTest : public ProgramRunFixture {
protected:
    qint64 storedRows(const QString& what) const {
        platform::Database db = platform::Database::open(modMain::DatabasePath);
        const QStringList p = what.split(QLatin1Char(':'));
        if (p.size() == 2)
            return db
                .query(QStringLiteral("SELECT COUNT(*) AS n FROM Log_Head WHERE Types=?"), {p[1].toInt()})
                .toInt(0, "n");
        return db.query(QStringLiteral("SELECT COUNT(*) AS n FROM %1").arg(what)).toInt(0, "n");
    }
};

QString types(int kind) {
    return QStringLiteral("Log_Head:%1").arg(kind);
}

TEST_F(DamagedMemoryDownloadTest, DamageIsNamedTheSoundLogsStoredAndNothingErased) {
    const LogHeaderMonths months{headerMonth(everykind::eventPage(0).header),
                                 headerMonth(everykind::alarmLog(0).header)};
    const std::vector<qint32> interval = intervalHeaders();
    const qint32 ivMonth = headerMonth(everykind::intervalLog(0, 400).header);
    // Where the lists begin: an event page's records, a history page's entries (after two unread bytes).
    const qint32 events = everykind::eventPage(0).header.size() + 2;
    const qint32 entries = everykind::historyPage(0, false).header.size() + 2;
    const std::vector<qint32> stretch = secondLogRecords(100);
    const QString secondIntervalNotStored =
        notStored("Interval Trend", "SN-E2E", "2024/01/02 1:00:00", hex(interval[1]).toLatin1().constData());
    ASSERT_GT(stretch.back() / 0x100, stretch.front() / 0x100);  // across a page
    const Case cases[] = {
        // A stretch of records of the second interval log read as samples of gas 4, which its header
        // does not list: one line names it, with where it starts and ends and how many it holds.
        {"a stretch of 100 records of a gas the header does not list",
         [stretch](testimage::MemoryImageBuilder& b) {
             for (const qint32 record : stretch) b.putByte(record + 2, 0x84);
         },
         {"Interval Trend ring " + hex(stretch.front()) + "h-" + hex(stretch.back() + 3) +
          "h: 100 data records of a gas the log's header does not list"},
         {"1"},
         // The struck log is not stored: a sound download stores it whole.
         {{types(records::kTypeInterval), 5}, {"Alarm_Event", 12}},
         {{secondIntervalNotStored}}},
        {"a page without its mark in each region of one log per page",
         [](testimage::MemoryImageBuilder& b) {
             b.putByte(0x50101, 0xEF);    // alarm events, page 1
             b.putByte(0x60001, 0x00);    // trouble events, page 0
             b.putByte(0x70101, 0xEF);    // bump tests, page 1
             b.putByte(0x30101, 0xEF);    // snapshots, page 1
             b.putWord(0x00100, 0xFFFF);  // power events, page 1: reads blank at its start
         },
         {"Snapshot page 30100h: no record mark", "Alarm Event page 50100h: no record mark",
          "Trouble Event page 60000h: no record mark", "Calibration History page 70100h: no record mark",
          "Power Event page 00100h: reads blank at its start but holds other bytes"},
         {"1", "1", "1", "1", "1"},
         {{"SnapShot", 3},
          {"Alarm_Event", 9},
          {"Trouble_Event", 9},
          {"cHistory", 2},
          {"Bump", 1},
          {"Power_Event", 5},
          {types(records::kTypeInterval), 6},
          {types(records::kTypeAlarmTrend), 4}}},
        {"a block of 00h in the alarm-trend ring and in the power region",
         [](testimage::MemoryImageBuilder& b) {
             b.fill(0x10000, 0x3000, 0x00);  // the first alarm-trend block
             b.fill(0x00000, 0x200, 0x00);   // power-event pages 0 and 1
         },
         {"Alarm Trend block 10000h: in use but holds no log header",
          "Power Event pages 00000h-001FFh: 2 dates no calendar holds"},
         {"1", "1"},
         // The power pages 2 to 5; the two of 00h read as events of count 0 dated with no date.
         {{types(records::kTypeAlarmTrend), 3}, {"Power_Event", 4}, {"Alarm_Event", 12}, {"SnapShot", 4}},
         {{}, {powerNotStored("0"), powerNotStored("100")}}},
        {"a damaged interval header and months of 13",
         [&interval, ivMonth, months](testimage::MemoryImageBuilder& b) {
             b.putByte(interval[1] + 1, 0xEF);       // the second interval log's mark
             b.putByte(interval[3] + ivMonth, 13);   // the fourth interval log's month
             b.putByte(0x13000 + months.alarm, 13);  // the second alarm trend's month
             b.putByte(0x60100 + months.event, 13);  // trouble events, page 1
             b.putByte(0x00200 + 3, 13);             // power events, page 2
         },
         {"Interval Trend ring at " + hex(interval[1]) + "h: no record mark",
          "Interval Trend ring at " + hex(interval[3]) + "h" + kBadDate,
          "Alarm Trend block 13000h" + kBadDate, "Trouble Event page 60100h" + kBadDate,
          "Power Event page 00200h" + kBadDate},
         {"2", "1", "1", "1"},
         {{types(records::kTypeInterval), 4},
          {types(records::kTypeAlarmTrend), 3},
          {"Trouble_Event", 9},
          {"Power_Event", 5}},
         {{secondIntervalNotStored,
           notStored("Interval Trend", "SN-E2E", "1900/01/01", hex(interval[3]).toLatin1().constData())},
          {notStored("Alarm Trend", "SN-E2E", "1900/01/01", "13000")},
          {notStored("Trouble Events", "SN-E2E", "1900/01/01", "60100")},
          {powerNotStored("200")}}},
        {"one byte inside an event list, and a year",
         [events](testimage::MemoryImageBuilder& b) {
             b.putByte(0x50000 + events + 2, 0xFF);  // alarm events, page 0: the second gas byte
             b.putByte(0x50100 + events + 7, 0x00);  // alarm events, page 1: the byte after the end mark
             b.putByte(0x60200 + events, 0xFF);      // trouble events, page 2: the first gas byte
             b.putByte(0x30300 + headerMonth(everykind::snapshotPage(3).header) - 1, 0xFF);  // a year
         },
         // The two alarm pages in a row are one stretch.
         {"Snapshot page 30300h" + kBadDate,
          "Alarm Event pages 50000h-501FFh: 2 pages whose event list is not well formed",
          "Trouble Event page 60200h: event list not well formed"},
         {"1", "1", "1"},
         // None of the three event pages keeps an event.
         {{"SnapShot", 3}, {"Alarm_Event", 6}, {"Trouble_Event", 9}},
         {{notStored("SnapShot", "SN-E2E", "1900/01/01", "30300")},
          {notStored("Alarm Events", "SN-E2E", "2024/03/01 8:00:00", "50000"),
           notStored("Alarm Events", "SN-E2E", "2024/03/02 8:01:00", "50100")},
          {notStored("Trouble Events", "SN-E2E", "2024/03/19 8:42:00", "60200")}}},
        {"a calibration history's mark pair before its entries read as FFh",
         [entries](testimage::MemoryImageBuilder& b) {
             testimage::HistoryLog paired = everykind::historyPage(2, false);
             paired.entries[0].markBefore = true;
             b.placeHistoryPage(2, paired);
             b.putByte(0x70200 + entries, 0xFF);
         },
         {"Calibration History page 70200h: entry list not well formed"},
         {"1"},
         // A damaged page stores nothing: its row comes whole with a later download.
         {{"cHistory", 1}, {"Bump", 2}},
         {{notStored("Calibration History", "SN-E2E", "2024/04/03 9:00:00", "70200")}}},
        // Once "Data Download Failed." and the pages after it unread.
        {"a bump test's entry lead byte read as 00h",
         [entries](testimage::MemoryImageBuilder& b) { b.putByte(0x70100 + entries + 6, 0x00); },
         {"Calibration History page 70100h: entry list not well formed"},
         {"1"},
         // Page 1 stores nothing; page 3 after it is read.
         {{"cHistory", 2}, {"Bump", 1}},
         {{notStored("BumpTest", "SN-E2E", "2024/04/02 9:00:00", "70100")}}},
        // The header the alarm-trend walk starts at: its log is found as any other, named and not stored.
        {"an alarm-trend header's kind byte 11h",
         [](testimage::MemoryImageBuilder& b) { b.putByte(0x10004, 0x11); },
         {"Alarm Trend block 10000h: a log header of a kind the instrument never writes"},
         {"1"},
         {{types(records::kTypeAlarmTrend), 3}, {types(records::kTypeInterval), 6}, {"Alarm_Event", 12}},
         {{notStored("Alarm Trend", "SN-E2E", "2024/06/01 12:00:00", "10000")}}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testimage::MemoryImageBuilder b;
        b.image() = everykind::image(2);
        c.damage(b);
        image = b.image();
        {
            QFile f(source);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(f.write(image), image.size());
        }

        // In process: the information log counts the damage and says why nothing was erased.
        sim.setImage(image);
        const int erased = sim.eraseCount();
        automaticRun(QStringLiteral("inprocess%1").arg(n));
        EXPECT_EQ(sim.eraseCount(), erased);
        // Each kind's count, then its places, as the serial log names them; that the others are stored,
        // what comes next, and the run's red end.
        std::vector<InfoLine> wanted;
        qsizetype place = 0;
        for (qsizetype i = 0; i < c.notices.size(); ++i) {
            const QString& count = c.notices[i];
            if (size_t(i) < c.unstored.size())
                for (const QString& line : c.unstored[size_t(i)]) wanted.push_back({line, R});
            wanted.push_back({modMain::LoadResText(5473, count).trimmed(), R});
            for (int k = 0; k < count.toInt() && place < c.serialLines.size(); ++k)
                wanted.push_back({c.serialLines[place++], R});
        }
        wanted.push_back({modMain::LoadResText(5481).trimmed(), A});
        wanted.push_back({modMain::LoadResText(5484).trimmed(), A});
        wanted.push_back({modMain::LoadResText(5486).trimmed(), R});
        EXPECT_EQ(stepLines(), wanted);
        for (const auto& [what, count] : c.storedRows)
            EXPECT_EQ(storedRows(what), count) << what.toStdString();
        const auto reference = databaseContent(modMain::DatabasePath);

        // The real program against the simulator program: the same rows, the damage named, no erase.
        const QString folder = newFolder(QStringLiteral("program%1").arg(n++));
        const RunResult r = run(folder, {}, testsupport::kProgramRunMs);
        EXPECT_TRUE(r.failed) << r.serialLog.right(2500).toStdString();
        EXPECT_FALSE(r.complete);
        EXPECT_FALSE(r.erased);
        for (const QString& line : c.serialLines) EXPECT_EQ(r.serialLog.count(line), 1) << line.toStdString();
        const auto stored = databaseContent(QDir(folder).filePath(QStringLiteral("ZD4410.db")));
        EXPECT_TRUE(stored == reference) << difference(reference, stored);
    }
}

}  // namespace
