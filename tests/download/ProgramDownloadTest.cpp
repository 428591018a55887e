// End to end, out of process: the real program on the offscreen platform and the simulated
// instrument as its own program on a pseudo-terminal, found through ZD4410_PORTS. With the
// automatic download, data removal and termination ticked in the settings file and "-4410" on
// the command line, the program connects, downloads, imports every kind, erases, powers off and
// ends. Its database then holds what the same image gives in process; a second run with the same
// image adds nothing; a run with faults on the line ends complete and correct, or failed with no
// erase; pages in use anywhere in the event rings are all stored before the erase.
#include <QDirIterator>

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
        return ProgramRunFixture::run(folder, simArgs, 90000);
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

// The four page rings (power, alarm and trouble events, calibration history with bump tests) with
// their pages in use anywhere, the rest of each ring erased: the automatic run stores what a
// "Completely Read" of the same memory stores, and erases the instrument once, after the read.
TEST_F(ProgramDownloadTest, PagesInUseAnywhereInTheRingsAreStoredBeforeTheErase) {
    struct Case {
        const char* name;
        int newest, count;  // MemoryImageBuilder::ringPages
    };
    const Case cases[] = {
        {"50 in use from page 151: starts mid-half", 200, 50},
        {"60 in use, the newest at page 20: wraps from page 255 to 0", 20, 60},
        {"30 in use from page 11: inside the first half after a blank first block", 40, 30},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        image = everykind::fullRingImage(c.newest, c.count);
        {
            QFile f(source);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(f.write(image), image.size());
        }
        sim.setImage(image);
        const auto reference = completeRead(QStringLiteral("complete%1").arg(n));
        for (const char* t : {"alarm_event", "trouble_event", "power_event", "chistory", "bump"})
            ASSERT_FALSE(reference.at(QString::fromLatin1(t)).isEmpty()) << t;

        const QString folder = newFolder(QStringLiteral("automatic%1").arg(n++));
        const RunResult r = run(folder);
        EXPECT_TRUE(r.ended && r.complete) << r.serialLog.right(2500).toStdString();
        EXPECT_EQ(r.exitCode, 0);
        const auto stored = databaseContent(QDir(folder).filePath(QStringLiteral("ZD4410.db")));
        EXPECT_TRUE(stored == reference) << difference(reference, stored);
        const QString eraseLine = QStringLiteral("--- Data Remove Start Sequence---");
        EXPECT_EQ(r.serialLog.count(eraseLine), 1);
        EXPECT_GT(r.serialLog.indexOf(eraseLine),
                  r.serialLog.lastIndexOf(QLatin1String("--- Dump List Download Finished. ---(")));
    }
}

}  // namespace
