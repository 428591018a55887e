// An instrument used for months without an erase, its page rings full or their pages in use
// anywhere: the automatic download with data removal stores, through the simulated instrument,
// exactly the rows a complete read of the same memory stores, and only then erases it; a read that
// cannot finish a region, or a log passed over as damaged, leaves the logs in the instrument and
// says so.
#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QSet>
#include <QTextEdit>

#include "platform/OleDate.h"
#include "platform/VbFormat.h"
#include "records/LogType.h"
#include "tests/download/DatabaseContent.h"
#include "tests/download/DownloadFixture.h"

namespace {

constexpr long R = DownloadControl::kRed;

class FullRingDownload : public DownloadFixture {};

TEST_F(FullRingDownload, TheFastReadStoresWhatACompleteReadStoresBeforeTheErase) {
    struct Case {
        const char* name;
        int newest, count;  // of each page ring (MemoryImageBuilder::ringPages)
    };
    const Case cases[] = {
        {"full, the newest log in the first half", 60, 256},
        {"full, the newest log in the second half", 200, 256},
        {"the newest in the first half, the rest of it erased", 60, 189},
        {"the newest in the second half, the rest of it erased", 200, 201},
        {"60 in use, the newest at page 20: the arc wraps from page 255 to 0", 20, 60},
        {"30 in use from page 11: inside the first half after a blank first block", 40, 30},
        {"50 in use from page 171: in the second half past its first blocks", 220, 50},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim.setImage(everykind::fullRingImage(c.newest, c.count));
        const auto reference = completeRead(QStringLiteral("complete%1").arg(n));
        for (const char* t : {"alarm_event", "trouble_event", "power_event", "chistory", "bump"})
            ASSERT_FALSE(reference.at(QString::fromLatin1(t)).isEmpty()) << t;

        const int erased = sim.eraseCount();
        automaticRun(QStringLiteral("automatic%1").arg(n++));
        EXPECT_EQ(sim.eraseCount(), erased + 1);
        // The fast read: blocks that can hold no log are not read.
        const QList<int> read = sim.blockRequests();
        EXPECT_LT(QSet<int>(read.begin(), read.end()).size(), 1024);
        const auto stored = databaseContent(modMain::DatabasePath);
        EXPECT_TRUE(stored == reference) << difference(reference, stored);
        EXPECT_EQ(
            stepLines(),
            (std::vector<InfoLine>{{modMain::LoadResText(5410).trimmed(), DownloadControl::kAutoDone}}));
    }
}

// A block of the alarm events' second half that never comes: the memory read fails after its
// repeat, nothing is erased, and the result line says why.
TEST_F(FullRingDownload, AReadThatCannotFinishARegionLeavesTheLogsInTheInstrument) {
    const QByteArray image = everykind::fullRingImage(200);
    sim.setImage(image);
    sim.addFault({zdsim::SimFault::NoAnswer, "EP,R,02C1", 0, -1});
    for (auto language : {platform::UiLanguage::English, platform::UiLanguage::Japanese}) {
        platform::setUiLanguage(language);
        automaticRun(QStringLiteral("automatic%1").arg(int(language)));
        EXPECT_EQ(sim.eraseCount(), 0);
        EXPECT_TRUE(sim.image() == image);
        EXPECT_EQ(stepLines(), (std::vector<InfoLine>{{modMain::LoadResText(5472).trimmed(), R},
                                                      {modMain::LoadResText(5411).trimmed(), R}}));
        EXPECT_EQ(ends, 0);
    }
}

// An alarm trend whose block word names no ring block (one bad byte on the line is enough) is
// passed over; the other logs of every kind are stored, but the instrument keeps its memory. What
// the screen told of it outlives the reset after the power-off, and the run ends red.
TEST_F(FullRingDownload, ALogPassedOverAsDamagedLeavesTheLogsInTheInstrument) {
    testimage::MemoryImageBuilder b;
    b.image() = everykind::image();
    b.putWord(0x13000 + 2, 12);  // the second ring block's header
    const QByteArray image = b.image();
    int n = 0;
    for (auto language : {platform::UiLanguage::English, platform::UiLanguage::Japanese}) {
        platform::setUiLanguage(language);
        for (bool remove : {true, false}) {
            SCOPED_TRACE(remove ? "with data removal" : "without data removal");
            sim.setImage(image);
            const int erased = sim.eraseCount();
            modMain::AutoTerminate = true;
            automaticRun(QStringLiteral("automatic%1").arg(n++), remove);
            modMain::AutoTerminate = false;
            EXPECT_EQ(sim.eraseCount(), erased);
            EXPECT_TRUE(sim.image() == image);
            // The log not stored and the damaged place on the screen, that the others are stored and
            // the memory kept, what comes next, and the run's red end, with data removal or without.
            const QString start = platform::formatDate(platform::makeDate(2024, 6, 2, 12, 0, 0),
                                                       QStringLiteral("General Date"));
            const std::vector<InfoLine> wanted{
                {modMain::LoadResText(5475, modMain::LoadResText(5625), QStringLiteral("SN-E2E"), start,
                                      QStringLiteral("13000"), modMain::LoadResText(5479))
                     .trimmed(),
                 R},
                {modMain::LoadResText(5473, QStringLiteral("1")).trimmed(), R},
                {QStringLiteral("Alarm Trend block 13000h: a block word that names no block of the ring"), R},
                {modMain::LoadResText(5481).trimmed(), DownloadControl::kAutoStart},
                {modMain::LoadResText(5484).trimmed(), DownloadControl::kAutoStart},
                {modMain::LoadResText(5486).trimmed(), R}};
            EXPECT_EQ(stepLines(), wanted);
            EXPECT_EQ(ends, 0) << "a run that left a log unstored does not end the program";
            QFile log(QDir(modMain::ProgramFolder).filePath(QStringLiteral("SerialLog.log")));
            ASSERT_TRUE(log.open(QIODevice::ReadOnly));
            EXPECT_EQ(QString::fromUtf8(log.readAll())
                          .count(QLatin1String(
                              "Alarm Trend block 13000h: a block word that names no block of the ring")),
                      1);
            // The kind's other log and every other kind are stored.
            platform::Database db = platform::Database::open(modMain::DatabasePath);
            auto logsOf = [&db](int types) {
                return db.query(QStringLiteral("SELECT COUNT(*) AS n FROM Log_Head WHERE Types=?"), {types})
                    .toInt(0, "n");
            };
            EXPECT_EQ(logsOf(records::kTypeAlarmTrend), 1);
            EXPECT_EQ(logsOf(records::kTypeInterval), 3);
            EXPECT_GT(rows("Alarm_Event"), 0);
            EXPECT_GT(rows("Power_Event"), 0);
        }
    }
}

// For a look by eye (under a display, with --gtest_also_run_disabled_tests): the Download page after
// an automatic run that kept the logs in the instrument, and after an import that skipped a damaged
// alarm trend (and its place named), in both languages, saved as PNG files in $ZD4410_SHOTS (default
// /tmp/download).
TEST_F(FullRingDownload, DISABLED_SavesTheInformationLogForALook) {
    const QString folder = qEnvironmentVariable("ZD4410_SHOTS", QStringLiteral("/tmp/download"));
    QDir().mkpath(folder);
    sim.setImage(everykind::fullRingImage(200));
    sim.addFault({zdsim::SimFault::NoAnswer, "EP,R,02C1", 0, -1});
    for (auto language : {platform::UiLanguage::English, platform::UiLanguage::Japanese}) {
        const QString tag = language == platform::UiLanguage::English ? "en" : "ja";
        platform::setUiLanguage(language);
        automaticRun(QStringLiteral("look-") + tag);
        QCoreApplication::processEvents();
        EXPECT_TRUE(window->grab().save(QStringLiteral("%1/not-erased-%2.png").arg(folder, tag)));

        testimage::MemoryImageBuilder b;
        for (int block = 0; block < 3; ++block) b.placeAlarmTrend(block, everykind::alarmLog(block));
        b.putWord(0x13000 + 2, 12);
        ASSERT_TRUE(b.saveTo(window->DumpFilePath));
        control->cmdInportDat_Click();
        QCoreApplication::processEvents();
        EXPECT_TRUE(window->grab().save(QStringLiteral("%1/skipped-%2.png").arg(folder, tag)));
        // The damaged place named on the screen, scrolled into view.
        QTextEdit& log = *window->downloadPage()->rtbLog;
        const QTextBlock named =
            log.document()->find(modMain::LoadResText(5473, QStringLiteral("1")).trimmed()).block();
        ASSERT_TRUE(named.isValid());
        log.verticalScrollBar()->setValue(
            int(log.document()->documentLayout()->blockBoundingRect(named).top()));
        QCoreApplication::processEvents();
        EXPECT_TRUE(window->grab().save(QStringLiteral("%1/damage-named-%2.png").arg(folder, tag)));
    }
}

}  // namespace
