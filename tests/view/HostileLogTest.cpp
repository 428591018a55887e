// Logs whose stored rows hold values no record holds ('nan', 1e300, 40000, -32769: a database written
// over by something else), opened through the Data View page. An event code or a snapshot state that
// no 16-bit code holds is damage: it shows as "*****" on the table, in the export and on the graph, and
// the page says so. A head row that cannot be read at all leaves the page on what was read of the log,
// with nothing of the log opened before still offered, the page says why, and no handler lets a
// failure out of its slot.
#include <QPushButton>

#include "graph/TrendPlot.h"
#include "records/LogType.h"
#include "records/clsInterval.h"
#include "records/clsSnapShot.h"
#include "tests/view/ShownViewFixture.h"

namespace {

using platform::vbRgb;

constexpr long kRed = vbRgb(255, 0, 0);

struct Hostile {
    platform::SqlParam value;
    const char* name;
};

// What a damaged store holds: a text SQLite keeps as text in a number column (read back as not a
// number), numbers past what a float holds, and whole numbers just past 16 bits on either side.
const Hostile kHostile[] = {{QStringLiteral("nan"), "'nan'"},
                            {1e300, "1e300"},
                            {-1e300, "-1e300"},
                            {40000, "40000"},
                            {32768, "32768"},
                            {-32769, "-32769"}};

// A value read back, to be written again as it was.
platform::SqlParam asParam(const QVariant& v) {
    if (v.isNull()) return nullptr;
    if (v.typeId() == QMetaType::LongLong) return v.toLongLong();
    if (v.typeId() == QMetaType::Double) return v.toDouble();
    return v.toString();
}

class HostileLogTest : public ShownViewFixture {
protected:
    void execute(const QString& sql, const platform::SqlParams& params) const {
        platform::Database::open(modMain::DatabasePath).execute(sql, params);
    }
    QStringList damagedPrompt() const { return {modMain::LoadResText(5795)}; }
    QString exported() { return control->MakeExportText(QLatin1Char(','), ExportText::Variant{}, nullptr); }
};

TEST_F(HostileLogTest, AnEventCodeNoSixteenBitCodeHoldsShowsAsDamagedAndThePageSaysSo) {
    const qint64 seq = seqOf(records::kTypeInterval, 0);
    for (const auto& [value, name] : kHostile) {
        SCOPED_TRACE(name);
        dialogs.prompts.clear();
        dialogs.titles.clear();
        // The O2 ALARM row of 10:00:30: CH4 (shown) and H2S (a hidden column) damaged.
        execute(QStringLiteral("UPDATE Interval_Event SET Gas1Event = ?, Gas3Event = ? "
                               "WHERE RelNo = ? AND Gas2Event = -104"),
                {value, value, seq});
        open(records::kTypeInterval, 0);
        EXPECT_EQ(dialogs.prompts, damagedPrompt());
        EXPECT_EQ(dialogs.titles, QStringList{modMain::LoadResText(5151)});

        // The row stays, no colour on its damaged cells; the Fail(Sen.) still ends the table.
        ASSERT_EQ(browse().rows(), 9);
        EXPECT_EQ(rowTexts(browse(), 4),
                  QStringList({"4", "2024/06/23 10:00:30", "*****", "ALARM", "*****", "-----"}));
        EXPECT_EQ(colorAt(browse(), 4, 2), 0);
        EXPECT_EQ(colorAt(browse(), 4, 3), kRed);
        EXPECT_EQ(colorAt(browse(), 4, 4), 0);
        EXPECT_EQ(rowTexts(browse(), 8, 2, 3), QStringList({"Fail(Sen.)", "-----"}));

        EXPECT_TRUE(exported().contains("\r\n4,2024/06/23 10:00:30,*****,ALARM\r\n"));
        // The graph marks the damaged event as damaged too, on screen and on paper.
        const graph::TrendPlot plot = graph::TrendPlot::Interval(control->IntervalData());
        QStringList marks;
        for (const auto& m : plot.marks[0]) marks << m.flag;
        EXPECT_EQ(marks, QStringList({"*****", "Fail(Sen.)"}));
    }
    // Codes a damaged store never made open as before, without a word.
    dialogs.prompts.clear();
    execute(QStringLiteral("UPDATE Interval_Event SET Gas1Event = -101, Gas3Event = -101 WHERE RelNo = ?"),
            {seq});
    open(records::kTypeInterval, 0);
    EXPECT_EQ(dialogs.prompts, QStringList{});
    EXPECT_EQ(rowTexts(browse(), 4, 2, 4), QStringList({"-----", "ALARM", "-----"}));
}

TEST_F(HostileLogTest, ADamagedCodeOfTheFifthGasShowsAsDamagedInTheCombustibleColumn) {
    const qint64 seq = seqOf(records::kTypeInterval, 0);
    execute(QStringLiteral("UPDATE Interval_Event SET Gas5Event = ? WHERE RelNo = ? AND Gas2Event = -104"),
            {QStringLiteral("nan"), seq});
    open(records::kTypeInterval, 0);
    EXPECT_EQ(rowTexts(browse(), 4, 2, 3), QStringList({"*****", "ALARM"}));
    EXPECT_EQ(colorAt(browse(), 4, 2), 0);
    EXPECT_EQ(dialogs.prompts, damagedPrompt());
}

TEST_F(HostileLogTest, ASnapshotStateNoSixteenBitCodeHoldsShowsAsDamagedAndThePageSaysSo) {
    const qint64 seq = seqOf(records::kTypeSnapShot);
    for (const auto& [value, name] : kHostile) {
        SCOPED_TRACE(name);
        dialogs.prompts.clear();
        execute(QStringLiteral("UPDATE SnapShot SET Gas1sts = ?, Gas3sts = ? WHERE RelNo = ?"),
                {value, value, seq});
        open(records::kTypeSnapShot);
        EXPECT_EQ(dialogs.prompts, damagedPrompt());
        EXPECT_EQ(rowTexts(browse(), 1, 2, 3), QStringList({"50 %LEL", "20.9 vol%"}));
        EXPECT_EQ(rowTexts(browse(), 2, 2, 4), QStringList({"*****", "STEL", "*****"}));
        EXPECT_EQ(colorAt(browse(), 2, 2), 0);
        EXPECT_EQ(colorAt(browse(), 2, 3), vbRgb(255, 192, 192));
        EXPECT_TRUE(exported().endsWith("\r\n,,*****,STEL\r\n")) << exported().toStdString();
    }
}

struct UnreadCase {
    int types;
    int n;
    const char* column;
    const char* title;
};

TEST_F(HostileLogTest, ALogWhoseHeadCannotBeReadLeavesNothingOfTheLogBeforeOffered) {
    const UnreadCase cases[] = {
        {records::kTypeInterval, 3, "Interval", "Data View(Interval Trend)"},
        {records::kTypeInterval, 3, "Dcount", "Data View(Interval Trend)"},
        {records::kTypeInterval, 3, "Sampling", "Data View(Interval Trend)"},
        {records::kTypeInterval, 3, "LunchBreak", "Data View(Interval Trend)"},
        {records::kTypeInterval, 3, "LEL_lo", "Data View(Interval Trend)"},
        {records::kTypeInterval, 3, "vol_hi", "Data View(Interval Trend)"},
        {records::kTypeAlarmTrend, 0, "Interval", "Data View(Alarm Trend)"},
        {records::kTypeAlarmTrend, 0, "Sampling", "Data View(Alarm Trend)"},
        {records::kTypeSnapShot, 0, "LunchBreak", "Data View(SnapShot)"},
        {records::kTypeSnapShot, 0, "ppm_hi", "Data View(SnapShot)"},
    };
    for (const UnreadCase& c : cases)
        for (const Hostile& h : {kHostile[0], kHostile[1]}) {
            SCOPED_TRACE(testing::Message() << c.title << " " << c.column << " " << h.name);
            const qint64 damaged = seqOf(c.types, c.n);
            const platform::SqlParam kept = asParam(
                query(QStringLiteral("SELECT %1 FROM Log_Head WHERE SeqNo = ?").arg(QLatin1String(c.column)),
                      {damaged})
                    .value(0, QLatin1String(c.column)));
            // The log before: an interval trend on its graph, every command offered.
            open(records::kTypeInterval, 0);
            page->optBrowse[1]->setChecked(true);
            ASSERT_TRUE(page->vokGraph->isVisible());
            execute(QStringLiteral("UPDATE Log_Head SET %1 = ? WHERE SeqNo = ?").arg(QLatin1String(c.column)),
                    {h.value, damaged});

            dialogs.prompts.clear();
            dialogs.titles.clear();
            open(c.types, c.n);
            EXPECT_EQ(page->title(), c.title);
            EXPECT_FALSE(page->optBrowse[1]->isEnabled());
            EXPECT_FALSE(page->optBrowse[1]->isChecked());
            EXPECT_TRUE(page->optBrowse[0]->isChecked());
            EXPECT_FALSE(page->vokGraph->isVisible());
            EXPECT_TRUE(browse().isVisible());
            EXPECT_FALSE(page->cmdBrowse[0]->isEnabled()) << "no print of a log not read";
            EXPECT_FALSE(page->cmdBrowse[2]->isEnabled()) << "no export of a log not read";
            EXPECT_FALSE(page->chkEvent->isEnabled() || page->chkOutline->isEnabled());
            EXPECT_TRUE(page->cmdBrowse[4]->isEnabled());
            // The tables are the unread log's, not the log before's.
            EXPECT_NE(browse().rows(), 9);
            EXPECT_FALSE(rowTexts(summary(), 1).join(' ').contains("iv23100000"));
            EXPECT_EQ(dialogs.prompts, QStringList{modMain::LoadResText(5797)}) << "the user is told why";
            EXPECT_EQ(dialogs.titles, QStringList{modMain::LoadResText(5151)});

            // Even a handler run where the page offers nothing lets no failure out of its slot.
            EXPECT_NO_THROW(page->optBrowse[1]->setChecked(true));
            EXPECT_NO_THROW(page->cmdBrowse[3]->click());
            EXPECT_EQ(dialogs.prompts.size(), 1);

            execute(QStringLiteral("UPDATE Log_Head SET %1 = ? WHERE SeqNo = ?").arg(QLatin1String(c.column)),
                    {kept, damaged});
        }
    // A log read whole offers everything again.
    dialogs.prompts.clear();
    open(records::kTypeInterval, 0);
    EXPECT_TRUE(page->optBrowse[1]->isEnabled());
    EXPECT_TRUE(page->cmdBrowse[0]->isEnabled() && page->cmdBrowse[2]->isEnabled());
    EXPECT_EQ(dialogs.prompts, QStringList{});
}

}  // namespace
