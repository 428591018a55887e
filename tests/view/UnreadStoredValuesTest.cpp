// Stored values the program can no longer read, as a database written over by something else holds
// them: a date that reads as no date, a null event date, a number past a single's range. Each shows as
// the damaged-data word "*****" (a reading past its full scale as "OVER", as readings above it read),
// the same on the screen, in the exported file and on the printed page; the page says that values
// are damaged; a log whose start cannot be read keeps its events. Put back as stored, the same log
// shows its values without a word.
#include "records/LogType.h"
#include "tests/view/SeenEverywhereFixture.h"

namespace {

class UnreadStoredValuesTest : public SeenEverywhereFixture {
protected:
    void execute(const QString& sql, const platform::SqlParams& params) const {
        platform::Database::open(modMain::DatabasePath).execute(sql, params);
    }
    QVariant stored(const QString& sql, const platform::SqlParams& params) const {
        return query(sql, params).value(0, 0);
    }

    QStringList damagedPrompt() const { return {modMain::LoadResText(5795)}; }
};

TEST_F(UnreadStoredValuesTest, AnUnreadableStartShowsAsDamagedAndTheLogKeepsItsEvents) {
    const qint64 seq = seqOf(records::kTypeInterval, 0);
    const QVariant start = stored(QStringLiteral("SELECT Dates FROM Log_Head WHERE SeqNo = ?"), {seq});
    ASSERT_EQ(start.toString(), "2024-06-23 10:00:00");
    for (const char* damaged : {"2024-06-23 25:00:00", "not a date", "2024-02-30 10:00:00"}) {
        SCOPED_TRACE(damaged);
        execute(QStringLiteral("UPDATE Log_Head SET Dates = ? WHERE SeqNo = ?"),
                {QString::fromLatin1(damaged), seq});
        const Seen seen = view(records::kTypeInterval, 0, "start");
        EXPECT_EQ(seen.prompts, damagedPrompt());
        // The table ends at the failure of 10:01:00, as the sound log's does.
        EXPECT_EQ(rowTexts(summary(), 2, 0, 1),
                  QStringList({"Sampling Date/Time", "***** to 2024/06/23 10:01:00"}));
        // Its events stay: the ALARM row, and the count of the sound log.
        EXPECT_EQ(rowTexts(summary(), 6, 0, 1), QStringList({"Data Count", "9"}));
        EXPECT_EQ(rowTexts(browse(), 4, 1, 3), QStringList({"2024/06/23 10:00:30", "-----", "ALARM"}));
        EXPECT_TRUE(seen.exported.contains("\r\nSampling Date/Time,***** to 2024/06/23 10:01:00\r\n"))
            << seen.exported.toStdString();
        EXPECT_TRUE(seen.exported.contains("\r\nData Count,11\r\n"));
        EXPECT_TRUE(seen.exported.contains("\r\n4,2024/06/23 10:00:30,-----,ALARM\r\n"));
        EXPECT_TRUE(seen.printed.contains("Sampling Date/Time ***** to 2024/06/23 10:01:00"))
            << seen.printed.toStdString();
        EXPECT_TRUE(seen.printed.contains("4 2024/06/23 10:00:30 ----- ALARM"));
        EXPECT_FALSE(seen.printed.contains("1899") || seen.exported.contains("1899"));
    }
    execute(QStringLiteral("UPDATE Log_Head SET Dates = ? WHERE SeqNo = ?"), {start.toString(), seq});
    const Seen sound = view(records::kTypeInterval, 0, "start-sound");
    EXPECT_EQ(sound.prompts, QStringList{});
    EXPECT_EQ(rowTexts(summary(), 2, 1, 1), QStringList({"2024/06/23 10:00:00 to 2024/06/23 10:01:00"}));
    EXPECT_TRUE(sound.printed.contains("Sampling Date/Time 2024/06/23 10:00:00 to"));
}

TEST_F(UnreadStoredValuesTest, AnEventDateShowsAlikeOnScreenInTheExportAndOnPaper) {
    const qint64 head = seqOf(records::kTypeAlarmEvents);
    const platform::RecordSet earliest =
        query(QStringLiteral("SELECT SeqNo, Dates FROM Alarm_Event WHERE RelNo = ? ORDER BY Dates LIMIT 1"),
              {head});
    ASSERT_EQ(earliest.toText(0, "Dates"), "2024-03-01 08:00:00");
    const qint64 event = earliest.toInt(0, "SeqNo");
    const struct {
        platform::SqlParam value;
        const char* name;
        const char* shown;     // on the screen and on paper
        const char* exported;  // in the export
        bool damaged;
    } cases[] = {
        {nullptr, "null", "", "", false},
        {QStringLiteral("2024-03-01 08:00:99"), "unreadable", "*****", "*****", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        execute(QStringLiteral("UPDATE Alarm_Event SET Dates = ? WHERE SeqNo = ?"), {c.value, event});
        const Seen seen = view(records::kTypeAlarmEvents, 0, "events");
        EXPECT_EQ(seen.prompts, c.damaged ? damagedPrompt() : QStringList{});
        // The latest first: the damaged event is the last of three.
        ASSERT_EQ(browse().rows(), 4);
        EXPECT_EQ(browse().textMatrix(3, 1), QString::fromLatin1(c.shown));
        EXPECT_TRUE(seen.exported.contains(QStringLiteral("\r\n3,%1,").arg(QLatin1String(c.exported))))
            << seen.exported.toStdString();
        EXPECT_TRUE(seen.printed.contains(QStringLiteral(" 3 %1").arg(QLatin1String(c.shown)).simplified() +
                                          " CH4(100%LEL)"))
            << seen.printed.toStdString();
        EXPECT_FALSE(seen.printed.contains("1899") || seen.exported.contains("1899"));
        execute(QStringLiteral("UPDATE Alarm_Event SET Dates = ? WHERE SeqNo = ?"),
                {QStringLiteral("2024-03-01 08:00:00"), event});
    }
    const Seen sound = view(records::kTypeAlarmEvents, 0, "events-sound");
    EXPECT_EQ(sound.prompts, QStringList{});
    EXPECT_EQ(browse().textMatrix(3, 1), "2024/03/01 8:00:00");
    EXPECT_TRUE(sound.printed.contains("3 2024/03/01 8:00:00 CH4(100%LEL)")) << sound.printed.toStdString();
}

TEST_F(UnreadStoredValuesTest, ANumberPastASinglesRangeShowsAsDamagedOrOverItsFullScale) {
    const qint64 seq = seqOf(records::kTypeInterval, 0);
    const char* columns[] = {"Gas1Avr", "Gas2Min", "Gas2Warning"};
    std::vector<QVariant> kept;
    for (const char* column : columns)
        kept.push_back(stored(
            QStringLiteral("SELECT %1 FROM Log_Head WHERE SeqNo = ?").arg(QLatin1String(column)), {seq}));
    for (double past : {1e300, -1e300, 1e39}) {
        SCOPED_TRACE(past);
        for (const char* column : columns)
            execute(QStringLiteral("UPDATE Log_Head SET %1 = ? WHERE SeqNo = ?").arg(QLatin1String(column)),
                    {past, seq});
        const Seen seen = view(records::kTypeInterval, 0, "past");
        EXPECT_EQ(seen.prompts, damagedPrompt());
        // A reading tested against its full scale is over it; the set point, never tested so, and the
        // sheet's minimum are damaged (the export tests its minimum, as its own rule says).
        EXPECT_EQ(rowTexts(summary(), 9, 1, 1), QStringList({"OVER"}));
        EXPECT_EQ(rowTexts(summary(), 12, 2, 2), QStringList({"*****"}));
        EXPECT_EQ(rowTexts(summary(), 14, 2, 2), QStringList({"*****"}));
        EXPECT_TRUE(seen.exported.contains("\r\nCH4(100%LEL),OVER,")) << seen.exported.toStdString();
        EXPECT_TRUE(
            seen.exported.contains("\r\nO2(25.0vol%),20.5 vol%,20.9 vol%,06/23 10:00:10,OVER,06/23 "
                                   "10:01:00,*****,18.0 vol%\r\n"))
            << seen.exported.toStdString();
        EXPECT_TRUE(seen.printed.contains("Avg OVER 20.5 vol%")) << seen.printed.toStdString();
        EXPECT_TRUE(seen.printed.contains("Min ***** *****")) << seen.printed.toStdString();
        // The printed sheet tests its set points against the full scale too, as its own rule says.
        EXPECT_TRUE(seen.printed.contains("Warning 10 %LEL OVER")) << seen.printed.toStdString();
        for (const QString& text : {seen.exported, seen.printed})
            EXPECT_FALSE(text.contains("inf", Qt::CaseInsensitive) ||
                         text.contains("nan", Qt::CaseInsensitive));
    }
    for (size_t i = 0; i < kept.size(); ++i)
        execute(QStringLiteral("UPDATE Log_Head SET %1 = ? WHERE SeqNo = ?").arg(QLatin1String(columns[i])),
                {kept[i].toDouble(), seq});
    const Seen sound = view(records::kTypeInterval, 0, "past-sound");
    EXPECT_EQ(sound.prompts, QStringList{});
    EXPECT_EQ(rowTexts(summary(), 9, 1, 1), QStringList({"12 %LEL"}));
    EXPECT_TRUE(sound.printed.contains("Min ***** 18.0 vol%")) << sound.printed.toStdString();
}

// What the row holds where a value should be and cannot be read as one: a text in a gas number, no
// start, a text in a maximum's date. Each is said (the page's word on damaged values, never the trend
// file blamed) and shows as "*****", never as a value it is not: a full scale that cannot be read tests
// no reading, so none is OVER for it.
TEST_F(UnreadStoredValuesTest, AStoredValueThatIsNoValueIsSaidAndNeverShownAsOne) {
    const qint64 seq = seqOf(records::kTypeInterval, 0);
    const struct {
        const char* column;
        platform::SqlParam value;
        int row, col;  // of the summary
        const char* shown;
        const char* exported;
        const char* printed;
    } cases[] = {
        {"Gas2Full", QStringLiteral("abc"), 8, 2, "O2(*****vol%)", "O2(*****vol%),20.5 vol%",
         "O2(*****vol%)"},
        {"Gas1Avr", QStringLiteral("n/a"), 9, 1, "*****", "CH4(100%LEL),*****,", "Avg *****"},
        {"Gas2Max", QStringLiteral("x"), 10, 2, "*****", "O2(25.0vol%),20.5 vol%,*****,",
         "Max 2.5 vol% *****"},
        {"Gas2Min", QStringLiteral(" "), 12, 2, "*****", "10:00:10,*****,", "Min ***** *****"},
        {"Gas2MaxDate", QStringLiteral("not a date"), 11, 2, "*****", "20.9 vol%,*****,", "*****"},
        {"Dates", nullptr, 2, 1, "***** to 2024/06/23 10:01:00",
         "Sampling Date/Time,***** to 2024/06/23 10:01:00",
         "Sampling Date/Time ***** to 2024/06/23 10:01:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column);
        const QString column = QLatin1String(c.column);
        const QVariant kept =
            stored(QStringLiteral("SELECT %1 FROM Log_Head WHERE SeqNo = ?").arg(column), {seq});
        execute(QStringLiteral("UPDATE Log_Head SET %1 = ? WHERE SeqNo = ?").arg(column), {c.value, seq});
        const Seen seen = view(records::kTypeInterval, 0, "no-value");
        EXPECT_EQ(seen.prompts, damagedPrompt());
        EXPECT_EQ(summary().textMatrix(c.row, c.col), QLatin1String(c.shown));
        EXPECT_TRUE(seen.exported.contains(QLatin1String(c.exported))) << seen.exported.toStdString();
        EXPECT_TRUE(seen.printed.contains(QLatin1String(c.printed))) << seen.printed.toStdString();
        // The oxygen readings stay what they are; its events and their count stay the log's.
        EXPECT_EQ(rowTexts(browse(), 1, 1, 3), QStringList({"2024/06/23 10:00:10", "12 %LEL", "20.9 vol%"}));
        EXPECT_EQ(rowTexts(summary(), 6, 0, 1), QStringList({"Data Count", "9"}));
        for (int row = 1; row < browse().rows(); ++row) EXPECT_NE(browse().textMatrix(row, 3), "OVER") << row;
        for (const QString& text : {seen.exported, seen.printed})
            EXPECT_TRUE(text.contains("20.9 vol%")) << text.toStdString();
        const platform::SqlParam back = kept.isNull() ? platform::SqlParam(nullptr)
                                        : kept.typeId() == QMetaType::QString
                                            ? platform::SqlParam(kept.toString())
                                            : platform::SqlParam(kept.toDouble());
        execute(QStringLiteral("UPDATE Log_Head SET %1 = ? WHERE SeqNo = ?").arg(column), {back, seq});
    }
    const Seen sound = view(records::kTypeInterval, 0, "no-value-sound");
    EXPECT_EQ(sound.prompts, QStringList{});
}

// The other kinds read their stored numbers alike: a text is no number, shown as "*****" and said.
TEST_F(UnreadStoredValuesTest, EveryKindSaysAStoredNumberThatIsNoNumber) {
    const struct {
        int types;
        const char* table;
        const char* column;
        const char* key;  // the column that names the log
        bool shown;       // the value is one the view shows
    } cases[] = {
        {records::kTypeAlarmEvents, "Log_Head", "Gas1Full", "SeqNo", false},
        {records::kTypeHistory, "cHistory", "Gas2After", "RelNo", true},
        {records::kTypeSnapShot, "SnapShot", "Gas2val", "RelNo", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.table << "." << c.column);
        const qint64 seq = seqOf(c.types);
        const QString table = QLatin1String(c.table), column = QLatin1String(c.column),
                      key = QLatin1String(c.key);
        const QVariant kept =
            stored(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(column, table, key), {seq});
        ASSERT_TRUE(kept.isValid() && !kept.isNull());
        execute(QStringLiteral("UPDATE %2 SET %1 = 'n/a' WHERE %3 = ?").arg(column, table, key), {seq});
        const Seen seen = view(c.types, 0, "kinds");
        EXPECT_EQ(seen.prompts, damagedPrompt());
        EXPECT_EQ(seen.exported.contains("*****"), c.shown) << seen.exported.toStdString();
        execute(QStringLiteral("UPDATE %2 SET %1 = ? WHERE %3 = ?").arg(column, table, key),
                {kept.toDouble(), seq});
        EXPECT_EQ(view(c.types, 0, "kinds-sound").prompts, QStringList{});
    }
}

}  // namespace
