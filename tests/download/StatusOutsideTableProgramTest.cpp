// A status number outside the status table is no damage: an instrument writes them (trouble pages
// with the body statuses 41 and 42, events of no state), and each is stored as the code of no state,
// -101. Through the real program in automatic mode with data removal, against the simulator program
// on a pseudo-terminal: every event region full, every event stored, nothing named, the instrument
// erased.
#include "records/LogType.h"
#include "tests/download/ProgramRunFixture.h"

namespace {

constexpr int kNoState = -101;
constexpr int kPages = 256;

// Alarm events: a warning, then statuses 47, 59 and FFh (the erased byte) on gases 1 to 3.
const std::vector<testimage::EventRecord> kAlarmEvents{{0, 1}, {1, 47}, {2, 59}, {3, 0xFF}};
// Trouble events: the body's status 41, gas 0's status 42, then gas 1's ALARM.
const std::vector<testimage::EventRecord> kTroubleEvents{{15, 41}, {0, 42}, {1, 2}};
// Interval events carry these, one after the other.
const quint8 kIntervalStatuses[] = {41, 59, 0xFF, 11, 24, 42};

// Every page of the power, alarm-event, trouble-event and history rings in use, the interval logs'
// events of statuses outside the table.
QByteArray fullRegionsImage() {
    testimage::MemoryImageBuilder b;
    b.image() = everykind::fullRingImage(40, kPages);
    for (int p = 0; p < kPages; ++p) {
        testimage::EventLog alarms = everykind::eventPage(p);
        alarms.header.date = testimage::RawDate::of(2023, 1 + p / 28 % 12, 1 + p % 28, 8, 0, 0);
        alarms.events = kAlarmEvents;
        b.placeAlarmEventPage(p, alarms);
        testimage::EventLog troubles = alarms;
        troubles.header.date.hh = 9;
        troubles.events = kTroubleEvents;
        b.placeTroubleEventPage(p, troubles);
    }
    b.fill(0x40000, 0x10000, 0xFF);
    std::vector<testimage::IntervalLog> logs;
    int k = 0;
    for (int n = 0; n < 3; ++n) {
        testimage::IntervalLog log = everykind::intervalLog(n, 200);
        for (testimage::IntervalRecord& r : log.sections[0])
            if ((r.b2 & 0x80) == 0) r.b3 = kIntervalStatuses[k++ % std::size(kIntervalStatuses)];
        logs.push_back(log);
    }
    b.placeIntervalLogs(logs);
    return b.image();
}

qint64 rowCount(platform::Database& db, const QString& sql, const platform::SqlParams& args = {}) {
    return db.query(sql, args).toInt(0, "n");
}

class StatusOutsideTableProgramTest : public ProgramRunFixture {};

TEST_F(StatusOutsideTableProgramTest, EveryEventIsStoredWithItsCodeNothingNamedAndTheInstrumentErased) {
    image = fullRegionsImage();
    {
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(image), image.size());
    }
    const QString folder = newFolder(QStringLiteral("program"));
    const RunResult r = run(folder, {}, testsupport::kProgramRunMs);
    EXPECT_TRUE(r.ended && r.complete) << r.serialLog.right(2500).toStdString();
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.serialLog.count(QLatin1String("--- Data Remove Start Sequence---")), 1);
    for (const char* place : {"Event page", "Event pages", "Interval Trend ring", "Calibration History page",
                              "Alarm Trend block", "not stored"})
        EXPECT_FALSE(r.serialLog.contains(QLatin1String(place))) << place << "\n"
                                                                 << r.serialLog.right(2500).toStdString();

    platform::Database db = platform::Database::open(QDir(folder).filePath(QStringLiteral("ZD4410.db")));
    // Every event of every page, each page dated apart: one row each.
    const QString rows = QStringLiteral("SELECT COUNT(*) AS n FROM %1");
    const QString noState = QStringLiteral("SELECT COUNT(*) AS n FROM %1 WHERE Alarm_Type=?");
    EXPECT_EQ(rowCount(db, rows.arg("Alarm_Event")), kPages * qint64(kAlarmEvents.size()));
    EXPECT_EQ(rowCount(db, noState.arg("Alarm_Event"), {kNoState}), kPages * 3);
    EXPECT_EQ(rowCount(db, rows.arg("Trouble_Event")), kPages * qint64(kTroubleEvents.size()));
    EXPECT_EQ(rowCount(db, noState.arg("Trouble_Event"), {kNoState}), kPages * 2);
    EXPECT_EQ(rowCount(db,
                       QStringLiteral("SELECT COUNT(*) AS n FROM Trouble_Event WHERE GasName='Body' AND "
                                      "GasNo=15 AND Alarm_Type=?"),
                       {kNoState}),
              kPages);
    EXPECT_EQ(rowCount(db, QStringLiteral(
                               "SELECT COUNT(*) AS n FROM Trouble_Event WHERE GasNo=1 AND Alarm_Type=-104")),
              kPages);
    EXPECT_EQ(rowCount(db, rows.arg("Power_Event")), kPages);
    EXPECT_EQ(rowCount(db, QStringLiteral("SELECT COUNT(*) AS n FROM Log_Head WHERE Types=?"),
                       {records::kTypeInterval}),
              3);
    // everykind's interval events are all of gas 3 (the fourth), 12 in each log of 200 records.
    EXPECT_EQ(rowCount(db, rows.arg("Interval_Event")), 3 * 12);
    EXPECT_EQ(rowCount(db, QStringLiteral("SELECT COUNT(*) AS n FROM Interval_Event WHERE Gas4Event=?"),
                       {kNoState}),
              3 * 12);
}

}  // namespace
