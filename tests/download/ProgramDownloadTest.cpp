// End to end, out of process: the real program on the offscreen platform and the simulated
// instrument as its own program on a pseudo-terminal, found through ZD4410_PORTS. With the
// automatic download, data removal and termination ticked in the settings file and "-4410" on
// the command line, the program connects, downloads, imports every kind, erases, powers off and
// ends. Its database then holds what the same image gives in process; a second run with the same
// image adds nothing; a run with faults on the line ends complete and correct, or failed with no
// erase; pages in use anywhere in the page rings are all stored before the erase.
#include <QDirIterator>

#include <vector>

#include "core/modBinaryDump.h"
#include "tests/download/EveryKindImage.h"
#include "tests/download/ProgramRunFixture.h"

namespace {

// The trend files under a data folder, by relative path, with their bytes' size.
std::map<QString, qint64> trendFiles(const QString& dataFolder) {
    std::map<QString, qint64> out;
    QDirIterator it(dataFolder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString p = it.next();
        out[QDir(dataFolder).relativeFilePath(p)] = QFileInfo(p).size();
    }
    return out;
}

// Each run with its own faults on the simulated line, given 90 s to end.
class ProgramDownloadTest : public ProgramRunFixture {
protected:
    RunResult run(const QString& folder, const QStringList& faults = {}) {
        QStringList simArgs;
        for (const QString& f : faults) simArgs << QStringLiteral("--fault") << f;
        return ProgramRunFixture::run(folder, simArgs, testsupport::kProgramRunMs);
    }
};

TEST_F(ProgramDownloadTest, AutomaticRunStoresTheImageOnceErasesAndEnds) {
    referenceDownload();
    const auto reference = databaseContent(modMain::DatabasePath);
    const auto referenceFiles = trendFiles(modMain::DataFolder);
    for (const char* t :
         {"Log_Head", "SnapShot", "Bump", "cHistory", "Alarm_Event", "Trouble_Event", "Power_Event"})
        ASSERT_FALSE(reference.at(QString::fromLatin1(t).toLower()).isEmpty()) << t;

    const QString folder = newFolder(QStringLiteral("field"));
    const RunResult first = run(folder);
    EXPECT_TRUE(first.ended) << first.serialLog.right(2500).toStdString();
    EXPECT_TRUE(first.errors.isEmpty()) << first.errors.toStdString();
    EXPECT_EQ(first.exitCode, 0);
    EXPECT_TRUE(first.complete);
    EXPECT_TRUE(first.erased);
    EXPECT_TRUE(first.serialLog.contains(QLatin1String("---Auto Power OFF Finished---")));
    EXPECT_FALSE(first.portLockLeft);  // the automatic termination closed the port
    const QString db = QDir(folder).filePath(QStringLiteral("ZD4410.db"));
    const auto stored = databaseContent(db);
    EXPECT_TRUE(stored == reference) << difference(stored, reference);
    EXPECT_EQ(trendFiles(QDir(folder).filePath(QStringLiteral("Data"))), referenceFiles);

    // The same image again: nothing is stored twice.
    const RunResult second = run(folder);
    EXPECT_TRUE(second.ended && second.complete) << second.serialLog.right(3000).toStdString();
    const auto again = databaseContent(db);
    EXPECT_TRUE(again == reference) << difference(again, reference);
}

TEST_F(ProgramDownloadTest, FaultsOnTheLineEndCompleteAndCorrectOrFailedWithoutErase) {
    referenceDownload();
    const auto reference = databaseContent(modMain::DatabasePath);
    const QStringList faultSets[] = {
        {QStringLiteral("noise:VP,R,:1"), QStringLiteral("split:GJ,R,:1:0:2:7"),
         QStringLiteral("noanswer:EP,R,:1:5")},
        {QStringLiteral("noanswer:EP,R,:-1:5")},  // a block that never comes
    };
    int n = 0;
    for (const QStringList& faults : faultSets) {
        const QString folder = newFolder(QStringLiteral("faults%1").arg(n++));
        const RunResult r = run(folder, faults);
        ASSERT_TRUE(r.complete || r.failed) << r.serialLog.toStdString();
        if (r.complete) {
            EXPECT_TRUE(r.ended);
            EXPECT_TRUE(r.erased);
            const auto stored = databaseContent(QDir(folder).filePath(QStringLiteral("ZD4410.db")));
            EXPECT_TRUE(stored == reference)
                << faults.join(' ').toStdString() << difference(stored, reference);
        } else {
            EXPECT_FALSE(r.ended);  // a failed run does not end the program
            EXPECT_FALSE(r.erased) << faults.join(' ').toStdString();
        }
    }
}

// The trend files under a data folder, by relative path, with their bytes.
std::map<QString, QByteArray> trendFileBytes(const QString& dataFolder) {
    std::map<QString, QByteArray> out;
    for (const auto& [path, size] : trendFiles(dataFolder)) {
        QFile f(QDir(dataFolder).filePath(path));
        out[path] = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    return out;
}

// The lightly used instrument with its snapshots on the given pages and its interval logs laid from
// intervalStart on (the rest of both regions erased), as an instrument that keeps its write position
// across an erase lays its next logs; and an alarm trend in ring block 4 whose samples lie in ring
// block 7, whose head is blank, samples 400 to 499 of them FFh throughout.
QByteArray afterBlankPages(const std::vector<int>& snapshotPages, qint32 intervalStart, int intervalLogs) {
    testimage::MemoryImageBuilder b;
    b.image() = everykind::image();
    b.fill(modBinaryDump::kSnapshotStart, 0x10000, 0xFF);
    b.fill(modBinaryDump::kIntervalStart, 0x10000, 0xFF);
    for (int page : snapshotPages) b.placeSnapshotPage(page, everykind::snapshotPage(page));
    std::vector<testimage::IntervalLog> logs;
    for (int n = 0; n < intervalLogs; ++n) logs.push_back(everykind::intervalLog(n, 60));
    b.placeIntervalLogs(logs, intervalStart);
    testimage::AlarmTrendLog alarm = everykind::alarmLog(4);
    alarm.header.logNo = 7;
    for (int i = 400; i < 500; ++i) {
        testimage::AlarmSample& s = alarm.samples[size_t(i)];
        s.byte0 = s.mask = 0xFF;
        s.words.fill(0xFFFF);
        s.tail.fill(0xFF);
    }
    b.placeAlarmTrend(4, alarm);
    return b.image();
}

// The page rings (power, alarm and trouble events, calibration history with bump tests, snapshots,
// interval trends) with their pages in use anywhere, the rest of each ring erased: the automatic run
// stores every log and trend file as a "Completely Read" of the same memory stores them, and erases
// the instrument once, after the read.
TEST_F(ProgramDownloadTest, PagesInUseAnywhereInTheRingsAreStoredBeforeTheErase) {
    const std::vector<const char*> eventTables = {"alarm_event", "trouble_event", "power_event", "chistory",
                                                  "bump"};
    struct Case {
        const char* name;
        QByteArray image;
        std::vector<const char*> tables;  // tables the memory fills
        int trendFiles;                   // at least
    };
    const Case cases[] = {
        {"50 in use from page 151: starts mid-half", everykind::fullRingImage(200, 50), eventTables, 0},
        {"60 in use, the newest at page 20: wraps from page 255 to 0", everykind::fullRingImage(20, 60),
         eventTables, 0},
        {"30 in use from page 11: inside the first half after a blank first block",
         everykind::fullRingImage(40, 30), eventTables, 0},
        {"snapshots on pages 40 and 41; interval logs from 40600h, after a blank start of 3 blocks",
         afterBlankPages({40, 41}, 0x40600, 17),
         {"snapshot"},
         17},
        {"snapshots on pages 200 and 201; interval logs from 44000h",
         afterBlankPages({200, 201}, 0x44000, 14),
         {"snapshot"},
         14},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        image = c.image;
        {
            QFile f(source);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(f.write(image), image.size());
        }
        sim.setImage(image);
        const auto reference = completeRead(QStringLiteral("complete%1").arg(n));
        const auto referenceFiles = trendFileBytes(modMain::DataFolder);
        for (const char* t : c.tables) ASSERT_FALSE(reference.at(QString::fromLatin1(t)).isEmpty()) << t;
        ASSERT_GE(int(referenceFiles.size()), c.trendFiles);

        const QString folder = newFolder(QStringLiteral("automatic%1").arg(n++));
        const RunResult r = run(folder);
        EXPECT_TRUE(r.ended && r.complete) << r.serialLog.right(2500).toStdString();
        EXPECT_EQ(r.exitCode, 0);
        const auto stored = databaseContent(QDir(folder).filePath(QStringLiteral("ZD4410.db")));
        EXPECT_TRUE(stored == reference) << difference(reference, stored);
        EXPECT_TRUE(trendFileBytes(QDir(folder).filePath(QStringLiteral("Data"))) == referenceFiles);
        const QString eraseLine = QStringLiteral("--- Data Remove Start Sequence---");
        EXPECT_EQ(r.serialLog.count(eraseLine), 1);
        EXPECT_GT(r.serialLog.indexOf(eraseLine),
                  r.serialLog.lastIndexOf(QLatin1String("--- Dump List Download Finished. ---(")));
    }
}

}  // namespace
