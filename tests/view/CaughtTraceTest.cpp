// A failure the Data View rides over (an empty or partial table, and a word to the user) is written
// once to the "zd.caught" category, naming what failed, so a developer can learn why.
#include <QFile>

#include <functional>

#include "records/LogType.h"
#include "records/clsInterval.h"
#include "tests/support/CaughtTraces.h"
#include "tests/view/ShownViewFixture.h"

namespace {

class CaughtTraceTest : public ShownViewFixture {};

TEST_F(CaughtTraceTest, AFailureBehindAnEmptyTableIsWrittenOnceWithItsReason) {
    const qint64 interval = seqOf(records::kTypeInterval), events = seqOf(records::kTypeAlarmEvents);
    clsInterval log;
    log.setSeqNo(interval);
    log.ReLoad();
    const QString trendFile = log.TrendFilePath();
    const struct {
        const char* what;
        std::function<void()> damage;
        int kind;
        qint64 seqNo;
        QString named;  // in the one line written
        int told;       // the text the user is shown
    } cases[] = {
        {"a trend file gone", [&] { ASSERT_TRUE(QFile::remove(trendFile)); }, records::kTypeInterval,
         interval, trendFile, 5798},
        {"an event table gone",
         [] { platform::Database::open(modMain::DatabasePath).execute("DROP TABLE Alarm_Event"); },
         records::kTypeAlarmEvents, events, "Alarm_Event", 5797},
        {"a database file written over",
         [] {
             QFile db(modMain::DatabasePath);
             ASSERT_TRUE(db.open(QIODevice::WriteOnly | QIODevice::Truncate));
             ASSERT_EQ(db.write(QByteArray(4096, 'x')), 4096);
         },
         records::kTypeInterval, interval, "not a database", 5797},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.damage();
        CaughtTraces traces;
        dialogs.prompts.clear();
        kind = c.kind;
        seqNo = c.seqNo;
        control->cmdDetail_Click();
        ASSERT_EQ(traces.lines().size(), 1) << traces.lines().join('\n').toStdString();
        EXPECT_TRUE(traces.lines()[0].contains(c.named)) << traces.lines()[0].toStdString();
        EXPECT_EQ(dialogs.prompts, QStringList{modMain::LoadResText(c.told)});
        EXPECT_EQ(page->cmdBrowse[2]->isEnabled(), c.told == 5798) << "no export of a log not read";
    }
}

}  // namespace
