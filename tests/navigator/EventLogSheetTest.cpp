// The previews of the event logs: the newest events one per row, at most ten, else the newest
// eight and the total. Alarm (V), trouble (W) and power (P) events as the import stores them, and
// sensor changes (Q) from a file that brought that table along.
#include "records/LogType.h"
#include "tests/navigator/PropertySheetFixture.h"

namespace {

using namespace testimage;

class EventLogSheetTest : public PropertySheetFixture {
protected:
    void SetUp() override {
        PropertySheetFixture::SetUp();
        MemoryImageBuilder b;
        // Four pages of three events each: gas 1 ALARM, gas 2 STEL, the body WARNING.
        for (int p = 0; p < 4; ++p) {
            b.placeAlarmEventPage(p, everykind::eventPage(p));
            b.placeTroubleEventPage(p, everykind::eventPage(p));
        }
        for (int p = 0; p < 12; ++p)
            b.placePowerEvent(p,
                              {quint16(p + 1), RawDate::of(2024, 2, 1 + p, 8, 0, 0), quint8(p % 2 ? 0 : 1)});
        import(b);
        // Events of one page share their time: spread them so that newest first is one order.
        for (const char* table : {"Alarm_Event", "Trouble_Event"})
            execute(QStringLiteral(
                        "UPDATE %1 SET Dates = datetime('2024-03-01 00:00:00', '+' || SeqNo || ' minutes')")
                        .arg(QLatin1String(table)));
    }
    // Keeps the n events with the highest SeqNo, the newest.
    void keepNewest(const char* table, int n) const {
        execute(QStringLiteral(
                    "DELETE FROM %1 WHERE SeqNo NOT IN (SELECT SeqNo FROM %1 ORDER BY SeqNo DESC LIMIT ?)")
                    .arg(QLatin1String(table)),
                {n});
    }
    std::vector<QStringList> newest(const QString& sql, int n) const {
        const platform::RecordSet rs = query(sql);
        std::vector<QStringList> out;
        for (int i = 0; i < std::min(n, rs.rowCount()); ++i) {
            QStringList r;
            for (int c = 0; c < rs.columnCount(); ++c) r << rs.value(i, c).toString();
            out.push_back(r);
        }
        return out;
    }
    static QString minutes(int m) {
        return QStringLiteral("2024/03/01 %1:%2:00").arg(m / 60).arg(m % 60, 2, 10, QChar('0'));
    }
};

TEST_F(EventLogSheetTest, AlarmAndTroubleEventsByCount) {
    struct Kind {
        const char* letter;
        const char* table;
        int kind;
        QString gasHead;
    };
    for (const Kind& k : {Kind{"V", "Alarm_Event", records::kTypeAlarmEvents, "Gas"},
                          Kind{"W", "Trouble_Event", records::kTypeTroubleEvents, "Gas/Body"}}) {
        const qint64 log = seqNoOf(k.kind);
        const platform::RecordSet all =
            query(QStringLiteral("SELECT SeqNo, GasName, Alarm_Type FROM %1 ORDER BY SeqNo DESC")
                      .arg(QLatin1String(k.table)));
        ASSERT_EQ(all.rowCount(), 12);
        auto eventRow = [&](int i) {
            const QString type = QStringList{"", "", "NORMAL", "WARNING", "ALARM", "STEL"}.value(
                int(-all.toInt(i, "Alarm_Type") - 100));
            return QStringList{minutes(int(all.toInt(i, "SeqNo"))), all.toText(i, "GasName"), type};
        };
        for (int n : {12, 11, 10, 1, 0}) {
            SCOPED_TRACE(QStringLiteral("%1 with %2 events").arg(k.letter).arg(n).toStdString());
            keepNewest(k.table, n);
            show(log, k.letter);
            std::vector<QStringList> expected{{"DateTime", k.gasHead, "Event"}};
            for (int i = 0; i < (n > 10 ? 8 : n); ++i) expected.push_back(eventRow(i));
            if (n > 10) {
                expected.push_back({"", "", ""});
                expected.push_back({"...", "Total", QString::number(n) + " Datas"});
            }
            if (n == 0) expected.push_back({"", "", ""});
            EXPECT_EQ(rows(), expected);
            for (int r = 0; r < grid.rows(); ++r)
                for (int c = 0; c < 3; ++c) EXPECT_TRUE(r == 0 ? centred(r, c) : left(r, c)) << r << "," << c;
        }
    }
}

TEST_F(EventLogSheetTest, TheImportStoresTheTextsTheSheetShows) {
    show(seqNoOf(records::kTypeTroubleEvents), "W");
    // The newest page: the body's warning, gas 2's STEL, gas 1's alarm.
    EXPECT_EQ(grid.textMatrix(1, 1), "Body");
    EXPECT_EQ(grid.textMatrix(1, 2), "WARNING");
    EXPECT_EQ(grid.textMatrix(2, 2), "STEL");
    EXPECT_EQ(grid.textMatrix(3, 2), "ALARM");

    // A code without a short text shows an empty cell.
    execute(QStringLiteral("UPDATE Trouble_Event SET Alarm_Type = -999"));
    show(seqNoOf(records::kTypeTroubleEvents), "W");
    EXPECT_EQ(grid.textMatrix(1, 2), "");
    EXPECT_EQ(grid.textMatrix(1, 0).isEmpty(), false);
}

TEST_F(EventLogSheetTest, PowerEvents) {
    const qint64 log = seqNoOf(records::kTypePowerEvents);
    show(log, "P");
    std::vector<QStringList> expected{{"DateTime", "Power"}};
    // February 12th back to the 5th; the odd pages are the offs.
    for (int day = 12; day >= 5; --day)
        expected.push_back(
            {QStringLiteral("2024/02/%1 8:00:00").arg(day, 2, 10, QChar('0')), day % 2 ? "ON" : "OFF"});
    expected.push_back({"", ""});
    expected.push_back({"...", "Total 12 Datas"});
    EXPECT_EQ(rows(), expected);
    EXPECT_EQ(span(10, 0), 1);

    // Any non-zero value is yes; a missing one reads OFF.
    execute(QStringLiteral("UPDATE Power_Event SET Power_Type = 5 WHERE Dates LIKE '2024-02-12%'"));
    execute(QStringLiteral("UPDATE Power_Event SET Power_Type = NULL WHERE Dates LIKE '2024-02-11%'"));
    show(log, "P");
    EXPECT_EQ(grid.textMatrix(1, 1), "ON");
    EXPECT_EQ(grid.textMatrix(2, 1), "OFF");
}

TEST_F(EventLogSheetTest, SensorChangesFromAFileThatHoldsThem) {
    const qint64 log = seqNoOf(records::kTypePowerEvents);
    execute(QStringLiteral(
        "CREATE TABLE SensorHistory (RelNo INTEGER, Dates TEXT, SensorNo INTEGER, GasName TEXT, "
        "FullScale REAL)"));
    for (int i = 1; i <= 11; ++i)
        execute(QStringLiteral("INSERT INTO SensorHistory VALUES (?, ?, ?, ?, ?)"),
                {log, QStringLiteral("2024-07-%1 10:00:00").arg(i, 2, 10, QChar('0')), i, "CO",
                 i % 2 ? 500.0 : 30.5});
    execute(QStringLiteral("INSERT INTO SensorHistory VALUES (?, '2030-01-01 00:00:00', 99, 'other', 1)"),
            {log + 1});

    show(log, "Q");
    EXPECT_EQ(selectedDataType, records::kTypeSensorHistory);
    EXPECT_EQ(selectedSeqNo, log);
    ASSERT_EQ(grid.rows(), 11);
    EXPECT_EQ(row(0), (QStringList{"DateTime", "SensorNO", "Gas", "FullScale"}));
    EXPECT_EQ(row(1), (QStringList{"2024/07/11 10:00:00", "11", "CO", "500"}));
    EXPECT_EQ(row(2), (QStringList{"2024/07/10 10:00:00", "10", "CO", "30.5"}));
    EXPECT_EQ(row(8), (QStringList{"2024/07/04 10:00:00", "4", "CO", "30.5"}));
    EXPECT_EQ(row(9), QStringList(4));
    EXPECT_EQ(row(10), (QStringList{"...", "Total 11 Datas", "", ""}));
    for (int r = 1; r < 11; ++r) {
        EXPECT_TRUE(left(r, 0) && left(r, 1) && left(r, 2)) << r;
        EXPECT_TRUE(centred(r, 3)) << r;
    }
}

}  // namespace
