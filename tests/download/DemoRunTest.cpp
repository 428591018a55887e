// "scripts/run --demo" as the script starts it: the demo launcher (here with --fast) starts the
// instrument simulator with every log kind in its memory and the program, offscreen, in zd4410-demo/
// under the current folder. With the automatic download and termination ticked in that folder's
// settings and "-4410", the program downloads everything and ends; every log kind is then stored in
// the demo folder's database, a second run stores nothing twice, and no simulator is left running,
// however the program ended.
#include <QDirIterator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <functional>
#include <set>

#include "records/LogType.h"
#include "tests/download/ProgramRunFixture.h"

namespace {

// A process that has ended (or waits only to be reaped) within the time given.
bool ended(qint64 pid, int withinMs = testsupport::kProcessWaitMs) {
    QElapsedTimer clock;
    clock.start();
    do {
        if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH) return true;
        const QString stat = testsupport::fileText(QStringLiteral("/proc/%1/stat").arg(pid));
        if (stat.section(QLatin1Char(')'), -1).trimmed().startsWith(QLatin1Char('Z'))) return true;
        QThread::msleep(50);
    } while (clock.elapsed() < withinMs);
    return false;
}

// How long one demo run may take before the test ends it.
constexpr int kRunBoundMs = 2 * testsupport::kProcessWaitMs;

struct DemoRun {
    bool ended = false;  // the launcher ended
    int exitCode = -1;
    qint64 simulator = 0, program = 0;  // their process numbers, as the launcher names them
    QString output;
};

class DemoRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(current.isValid());
        ASSERT_TRUE(runtime.isValid());
    }

    QString demoFolder() const { return current.filePath(QStringLiteral("zd4410-demo")); }

    // The automatic download ticked; by default with termination and no data removal.
    void tickAutomaticMode(bool removal = false, bool termination = true) const {
        QDir().mkpath(demoFolder());
        QFile ini(QDir(demoFolder()).filePath(QStringLiteral("ZD4410.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write(QStringLiteral("Auto Load Mode\tTrue\t%1\t%2\r\nDelay\t1\r\n")
                      .arg(removal ? "True" : "False", termination ? "True" : "False")
                      .toLatin1());
    }
    QString serialLog() const {
        return testsupport::fileText(QDir(demoFolder()).filePath(QStringLiteral("SerialLog.log")));
    }

    // One demo run from the current folder; once the launcher has named its two processes, `act`
    // may end one of them. Once `enough` holds, the launcher is interrupted as the user does; a
    // launcher still running after limitMs is killed (a bound for a busy machine: a quiet one takes
    // seconds). `more` goes to the launcher too.
    DemoRun run(const std::function<void(QProcess&, const DemoRun&)>& act = {}, int limitMs = kRunBoundMs,
                std::function<bool()> enough = {}, const QStringList& more = {}) {
        DemoRun r;
        QProcess launcher;
        launcher.setProcessEnvironment(testsupport::programEnvironment(runtime.path()));
        launcher.setWorkingDirectory(current.path());
        launcher.setProcessChannelMode(QProcess::MergedChannels);
        testsupport::startTied(launcher, QStringLiteral(ZD4410_DEMO),
                               QStringList{QStringLiteral("--fast"), QStringLiteral("-4410")} + more);
        if (!launcher.waitForStarted(testsupport::kProcessWaitMs)) return r;
        static const QRegularExpression named(
            QStringLiteral("instrument simulator \\(process (\\d+)\\).*program \\(process (\\d+)\\)"));
        QElapsedTimer clock;
        clock.start();
        while (launcher.state() != QProcess::NotRunning && clock.elapsed() < limitMs) {
            launcher.waitForFinished(100);
            r.output += QString::fromLocal8Bit(launcher.readAll());
            if (r.simulator == 0) {
                const QRegularExpressionMatch m = named.match(r.output);
                if (m.hasMatch()) {
                    r.simulator = m.captured(1).toLongLong();
                    r.program = m.captured(2).toLongLong();
                    if (act) act(launcher, r);
                }
            }
            if (enough && enough()) {
                ::kill(pid_t(launcher.processId()), SIGINT);
                enough = nullptr;
            }
        }
        r.ended = launcher.state() == QProcess::NotRunning;
        if (!r.ended) {
            launcher.kill();
            launcher.waitForFinished(5000);
        }
        r.output += QString::fromLocal8Bit(launcher.readAll());
        r.exitCode = launcher.exitStatus() == QProcess::NormalExit ? launcher.exitCode() : -1;
        return r;
    }

    QTemporaryDir current;  // the folder the user starts the demo from
    QTemporaryDir runtime;
};

TEST_F(DemoRunTest, EveryLogKindIsStoredInTheDemoFolderAndNothingTwice) {
    tickAutomaticMode();
    const DemoRun first = run();
    ASSERT_TRUE(first.ended) << first.output.toStdString();
    EXPECT_EQ(first.exitCode, 0) << first.output.toStdString();
    ASSERT_NE(first.simulator, 0) << first.output.toStdString();
    EXPECT_TRUE(ended(first.simulator, 0)) << "the simulator ended with the program";
    EXPECT_TRUE(ended(first.program, 0));
    EXPECT_TRUE(serialLog().contains(QLatin1String("---Automatic Mode Camplate Finished---")))
        << serialLog().right(2500).toStdString();

    // Interval trend, alarm trend, calibration history, alarm, trouble and power events, bar hole,
    // bump test, snapshot.
    const QString db = QDir(demoFolder()).filePath(QStringLiteral("ZD4410.db"));
    std::set<qint64> kinds;
    {
        platform::Database d = platform::Database::open(db);
        const platform::RecordSet rs = d.query(QStringLiteral("SELECT DISTINCT Types FROM Log_Head"));
        for (int r = 0; r < rs.rowCount(); ++r) kinds.insert(rs.toInt(r, QStringLiteral("Types")));
    }
    EXPECT_EQ(kinds, (std::set<qint64>{records::kTypeInterval, records::kTypeAlarmTrend,
                                       records::kTypeHistory, records::kTypeAlarmEvents,
                                       records::kTypeTroubleEvents, records::kTypePowerEvents,
                                       records::kTypeBarHole, records::kTypeBump, records::kTypeSnapShot}));
    const auto stored = databaseContent(db);
    for (const char* t :
         {"interval_event", "cHistory", "bump", "snapshot", "alarm_event", "trouble_event", "power_event"})
        EXPECT_FALSE(stored.at(QString::fromLatin1(t).toLower()).isEmpty()) << t;
    QDirIterator files(QDir(demoFolder()).filePath(QStringLiteral("Data")), {QStringLiteral("*.Dat")},
                       QDir::Files, QDirIterator::Subdirectories);
    int trendFiles = 0;
    for (; files.hasNext(); files.next()) ++trendFiles;
    EXPECT_EQ(trendFiles, 5 + 1 + 2) << "five interval trends, a bar hole, two alarm trends";
    // The folder the demo was started from holds the demo folder alone.
    EXPECT_EQ(QDir(current.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QStringLiteral("zd4410-demo")});

    // The demo folder is kept: a second run downloads the same logs and stores nothing new.
    const DemoRun second = run();
    EXPECT_TRUE(second.ended && second.exitCode == 0) << second.output.toStdString();
    EXPECT_TRUE(ended(second.simulator, 0));
    const auto again = databaseContent(db);
    EXPECT_TRUE(again == stored) << difference(again, stored);
}

TEST_F(DemoRunTest, TheSimulatorEndsHoweverTheProgramEnds) {
    struct Case {
        const char* how;
        std::function<void(QProcess&, const DemoRun&)> act;
    };
    const Case cases[] = {
        {"program killed", [](QProcess&, const DemoRun& r) { ::kill(pid_t(r.program), SIGKILL); }},
        {"launcher interrupted", [](QProcess& l, const DemoRun&) { ::kill(pid_t(l.processId()), SIGINT); }},
        {"launcher terminated", [](QProcess& l, const DemoRun&) { l.terminate(); }},
        {"launcher killed", [](QProcess& l, const DemoRun&) { l.kill(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        const DemoRun r = run(c.act);
        EXPECT_TRUE(r.ended) << r.output.toStdString();
        ASSERT_NE(r.simulator, 0) << r.output.toStdString();
        EXPECT_TRUE(ended(r.program));
        EXPECT_TRUE(ended(r.simulator));
    }
}

// The demo instrument's logs lead up to the day of the first run in the demo folder, kept there: a
// run on a later day meets the same logs, so a download stores none of them twice.
TEST_F(DemoRunTest, TheLogsLeadUpToTheDayOfTheFirstRunOnEveryRun) {
    tickAutomaticMode();
    const QDate firstRun = QDate::currentDate().addDays(-10);
    {
        QFile day(QDir(demoFolder()).filePath(QStringLiteral("DemoInstrument.day")));
        ASSERT_TRUE(day.open(QIODevice::WriteOnly));
        day.write(firstRun.toString(Qt::ISODate).toLatin1() + "\n");
    }
    const DemoRun r = run();
    ASSERT_TRUE(r.ended && r.exitCode == 0) << r.output.toStdString();
    platform::Database d = platform::Database::open(QDir(demoFolder()).filePath(QStringLiteral("ZD4410.db")));
    const platform::RecordSet newest =
        d.query(QStringLiteral("SELECT MAX(Dates) AS Newest FROM Log_Head WHERE Types IN (1, 2, 9, 11)"));
    EXPECT_EQ(platform::toQDateTime(newest.toDate(0, QStringLiteral("Newest"))).date(), firstRun.addDays(-1));
    EXPECT_EQ(
        testsupport::fileText(QDir(demoFolder()).filePath(QStringLiteral("DemoInstrument.day"))).trimmed(),
        firstRun.toString(Qt::ISODate));
}

// With the automatic download ticked and the termination not, the instrument switched off at the
// end of an automatic download is switched on again later, as a user would (here after 3 s rather
// than the demo's 20): the program connects again and downloads again, the memory as the first
// run's erase left it.
TEST_F(DemoRunTest, TheAutomaticModeRunsAgainWhenTheInstrumentIsSwitchedOnAgain) {
    tickAutomaticMode(/*removal=*/true, /*termination=*/false);
    const QString done = QStringLiteral("---Automatic Mode Camplate Finished---");
    const DemoRun r = run({}, kRunBoundMs, [&] { return serialLog().count(done) >= 2; },
                          {QStringLiteral("--power-on-after"), QStringLiteral("3000")});
    EXPECT_TRUE(r.ended) << r.output.toStdString();
    const QString log = serialLog();
    ASSERT_GE(log.count(done), 2) << log.right(3000).toStdString();
    EXPECT_FALSE(log.contains(QLatin1String("---Automatic Mode Failed Finished---")));
    // The first run stored everything and erased it; the second found nothing more to store.
    EXPECT_EQ(log.count(QLatin1String("--- Data Remove Start Sequence---")), log.count(done));
    const QString db = QDir(demoFolder()).filePath(QStringLiteral("ZD4410.db"));
    EXPECT_GT(databaseContent(db).at(QStringLiteral("interval_event")).size(), 0u);
    EXPECT_TRUE(ended(r.simulator));
}

// The demo instrument erases at once: the demo folder's settings carry the erase-check pause that
// suits it where they hold none, or the 30 s the program writes when it held none; a pause the user
// chose stays.
TEST_F(DemoRunTest, TheSettingsCarryAnEraseCheckPauseThatSuitsTheDemoInstrument) {
    struct Case {
        const char* before;  // the settings file's lines, or nullptr for no file
        const char* delay;   // its "Delay" line when the program starts
    };
    const Case cases[] = {
        {nullptr, "Delay\t10"},
        {"Auto Load Mode\tFalse\tFalse\tFalse\r\n", "Delay\t10"},
        {"Timeout\t3\r\nDelay\t300\r\nRetry\t3\r\n", "Delay\t10"},
        {"Delay\t25\r\n", "Delay\t25"},
    };
    const QString ini = QDir(demoFolder()).filePath(QStringLiteral("ZD4410.ini"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before ? c.before : "no file");
        QDir(demoFolder()).removeRecursively();
        QDir().mkpath(demoFolder());
        if (c.before) {
            QFile f(ini);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.before);
        }
        QString atStart;
        const DemoRun r = run([&](QProcess& l, const DemoRun&) {
            atStart = testsupport::fileText(ini);
            ::kill(pid_t(l.processId()), SIGINT);
        });
        EXPECT_TRUE(r.ended) << r.output.toStdString();
        const QStringList lines = atStart.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        EXPECT_EQ(lines.filter(QRegularExpression(QStringLiteral("^Delay\t"))),
                  QStringList{QString::fromLatin1(c.delay)})
            << atStart.toStdString();
        if (c.before) {  // the other lines as they were
            for (const QString& l :
                 QString::fromLatin1(c.before).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
                if (!l.startsWith(QLatin1String("Delay"))) EXPECT_TRUE(lines.contains(l)) << l.toStdString();
        }
    }
}

}  // namespace
