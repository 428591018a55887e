// The real program killed in the middle of an automatic run with data removal, then the computer's
// power cut: the program ends (SIGKILL) right after one of its commits to the database, chosen in
// turn, and every trend file is then cut to 0 bytes, as a file system that had not written them yet
// leaves them. Started again on the same data location and the instrument as the kill left it, the
// next run stores every row and every trend file as one clean download of the same memory does, tells
// once each stored log whose samples it wrote again, and only then erases the instrument.
#include <QDirIterator>

#include "records/LogType.h"
#include "tests/download/ProgramRunFixture.h"
#include "tests/download/TrendFiles.h"

namespace {

// More than an automatic run of every kind commits: the run past the last commit ends by itself.
constexpr int kMostCommits = 16;

// The interval logs and bar-hole measurements a database holds, with its alarm trends when asked.
int storedTrendLogs(const QString& path, bool alarmTrends = true) {
    platform::Database db = platform::Database::open(path);
    return int(db.query(QStringLiteral("SELECT SeqNo FROM Log_Head WHERE Types IN (?,?,?)"),
                        {records::kTypeInterval, records::kTypeBarHole,
                         alarmTrends ? records::kTypeAlarmTrend : records::kTypeInterval})
                   .rowCount());
}

// Every file under the folder cut to 0 bytes; how many there were.
int cutToNothing(const QString& folder) {
    int cut = 0;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) cut += QFile::resize(it.next(), 0) ? 1 : 0;
    return cut;
}

class PowerCutProgramTest : public ProgramRunFixture {};

TEST_F(PowerCutProgramTest, KilledAfterEachCommitAndTheTrendFilesCutTheNextRunStoresAllOnceThenErases) {
    referenceDownload();
    const auto reference = databaseContent(modMain::DatabasePath);
    const auto referenceFiles = trendFiles(modMain::DataFolder);
    ASSERT_GT(storedTrendLogs(modMain::DatabasePath, /*alarmTrends=*/false), 0);
    // The line's words before the log it names.
    const QString mark(QChar(1));
    const QString writtenAgain = modMain::LoadResText(5488, mark, mark, mark).section(mark, 0, 0);
    ASSERT_FALSE(writtenAgain.isEmpty());

    int killed = 0, toldInAll = 0;
    for (int commit = 1; commit <= kMostCommits; ++commit) {
        SCOPED_TRACE("killed after commit " + std::to_string(commit));
        const QString folder = newFolder(QStringLiteral("killed%1").arg(commit));
        programVariables = {{QStringLiteral("LD_PRELOAD"), QStringLiteral(ZD_KILL_AFTER_COMMIT_LIB)},
                            {QStringLiteral("ZD_KILL_AFTER_COMMIT"), QString::number(commit)},
                            {QStringLiteral("ASAN_OPTIONS"), QStringLiteral("verify_asan_link_order=0")}};
        const RunResult cut = run(folder, {}, testsupport::kProgramRunMs);
        ASSERT_TRUE(cut.ended) << cut.serialLog.right(2500).toStdString();
        if (cut.exitCode == 0) {
            // No commit left to kill after: the run went to its end.
            EXPECT_TRUE(cut.complete && cut.erased) << cut.serialLog.right(2500).toStdString();
            break;
        }
        ++killed;
        EXPECT_FALSE(cut.erased);
        EXPECT_FALSE(cut.complete);
        const QString db = QDir(folder).filePath(QStringLiteral("ZD4410.db"));
        // Its trend logs, an alarm trend's as an interval log's.
        const int rewritten = storedTrendLogs(db);
        cutToNothing(QDir(folder).filePath(QStringLiteral("Data")));

        programVariables.clear();
        QFile::remove(QDir(folder).filePath(QStringLiteral("SerialLog.log")));
        const RunResult next = run(folder, {}, testsupport::kProgramRunMs);
        EXPECT_TRUE(next.ended && next.complete) << next.serialLog.right(3000).toStdString();
        EXPECT_TRUE(next.erased);
        const auto stored = databaseContent(db);
        EXPECT_TRUE(stored == reference) << difference(stored, reference);
        EXPECT_TRUE(trendFiles(QDir(folder).filePath(QStringLiteral("Data"))) == referenceFiles);
        // Each stored log whose file the cut emptied is told once, before the erase.
        const qsizetype erase = next.serialLog.indexOf(QLatin1String("--- Data Remove Start Sequence---"));
        const QString beforeErase = next.serialLog.left(erase);
        EXPECT_EQ(beforeErase.count(writtenAgain), rewritten);
        EXPECT_EQ(next.serialLog.count(writtenAgain), rewritten);
        toldInAll += rewritten;
    }
    // Every kind's commit was among those killed after, the interval logs' among them.
    EXPECT_GE(killed, 7);
    EXPECT_GT(toldInAll, 0);
}

}  // namespace
