// The user's way out while the instrument is in use, and the last word before an erase: a close
// refused during a sequence names what the user can do in that step, "End ?" answered Yes drops a
// connect that came meanwhile and ends the program once a running sequence is over, and "Clear
// Logger Data" says first when the last download did not store every log, whatever the reason.
#include <QFile>

#include <limits>

#include "tests/download/DownloadFixture.h"

namespace {

constexpr long R = DownloadControl::kRed;

InfoLine line(int text, long colour) {
    return {modMain::LoadResText(text).trimmed(), colour};
}

class LeavingAndClearing : public DownloadFixture {
protected:
    // "Clear Logger Data" answered No: the question it asked.
    QString clearAsked() {
        dialogs.prompts.clear();
        dialogs.msgBoxAnswers.push_back(platform::vbNo);
        click(3);
        return dialogs.prompts.value(0);
    }
};

// During the automatic download: while the progress window offers Cancel (the memory read) the
// refusal names it; in the steps that have none (the 2 s waits, the erase) it says to wait.
TEST_F(LeavingAndClearing, ACloseRefusedDuringARunNamesWhatTheUserCanDoInThatStep) {
    int runs = 0;
    for (auto language : {platform::UiLanguage::English, platform::UiLanguage::Japanese}) {
        platform::setUiLanguage(language);
        modMain::AutoLoad = modMain::AutoRemoveData = true;
        startIn(QStringLiteral("run%1").arg(++runs));
        sim.setImage(everykind::image());
        sim.clearLog();
        sim.powerOn();
        std::map<QString, InfoLine> refusals;  // the step -> the line the refusal wrote
        onTick = [&] {
            const QList<QByteArray> asked = sim.requestBodies();
            const bool reading = std::any_of(asked.begin(), asked.end(),
                                             [](const QByteArray& b) { return b.startsWith("EP,R,"); });
            const char* step = asked.contains("XC,W,") ? "erase" : reading ? "read" : nullptr;
            if (!step || refusals.count(QString::fromLatin1(step))) return;
            EXPECT_FALSE(window->close()) << step;
            refusals[QString::fromLatin1(step)] = stepLines().back();
        };
        port->setCableConnected(true);
        ASSERT_TRUE(runUntil([&] { return sim.poweredOff() && !control->SequenceRunning(); }, 20000));
        onTick = nullptr;
        EXPECT_EQ(refusals[QStringLiteral("read")], line(5782, R));
        EXPECT_EQ(refusals[QStringLiteral("erase")], line(5801, R));
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(sim.eraseCount(), runs);
        EXPECT_TRUE(dialogs.prompts.isEmpty());
    }
}

// "End ?" answered Yes while a run is under way: the log says the program ends once it is over; the
// run goes on to its end, then the window closes without asking again, and the instrument switched
// on after it is not downloaded.
TEST_F(LeavingAndClearing, AnEndAnsweredDuringARunEndsTheProgramOnceItIsOver) {
    modMain::AutoLoad = modMain::AutoRemoveData = true;
    start();
    bool endedAtOnce = true;
    onTick = [&, asked = false]() mutable {
        if (asked || !sim.requestBodies().contains("XZ,R,")) return;
        asked = true;
        endedAtOnce = control->EndWhenIdle();
    };
    port->setCableConnected(true);
    ASSERT_TRUE(runUntil([&] { return !window->isVisible(); }, 20000));
    onTick = nullptr;
    EXPECT_FALSE(endedAtOnce);
    EXPECT_TRUE(sim.poweredOff());
    EXPECT_EQ(sim.eraseCount(), 1);  // the run went on to its end
    EXPECT_TRUE(dialogs.prompts.isEmpty());
    EXPECT_FALSE(device().PortOpen());
    sim.powerOn();
    runUntil([] { return false; }, 100);
    EXPECT_EQ(sim.eraseCount(), 1);
}

// "Clear Logger Data" after a download that passed a damaged log over (an alarm trend whose block
// word names no ring block) says so before its question, in either language; after a download
// without damage, and on a new link, the question stands alone.
TEST_F(LeavingAndClearing, ClearingAfterADownloadThatPassedDamageOverSaysSoFirst) {
    testimage::MemoryImageBuilder b;
    b.image() = everykind::image();
    b.putWord(0x13000 + 2, 12);  // the second alarm-trend ring block's header
    const QByteArray damaged = b.image();
    int n = 0;
    for (auto language : {platform::UiLanguage::English, platform::UiLanguage::Japanese}) {
        platform::setUiLanguage(language);
        const QString question = modMain::LoadResText(5343);
        const QString warned = modMain::LoadResText(5803) + question;
        // The warning and its question name the erase with one word.
        if (language == platform::UiLanguage::Japanese) {
            EXPECT_EQ(warned.count(QStringLiteral("消去")), 2) << warned.toStdString();
            EXPECT_FALSE(warned.contains(QStringLiteral("削除"))) << warned.toStdString();
        }
        sim.setImage(damaged);
        startIn(QStringLiteral("clear%1").arg(n++));
        ASSERT_TRUE(plugIn());
        click(0);
        EXPECT_EQ(clearAsked(), warned);
        EXPECT_EQ(sim.eraseCount(), 0);
        // Only the last download counts: the instrument downloaded again without the damage.
        sim.setImage(everykind::image());
        click(2);
        EXPECT_EQ(clearAsked(), question);
        sim.setImage(damaged);
        click(2);
        EXPECT_EQ(clearAsked(), warned);
        // Another link may carry another instrument: it is read (the erase goes only to an
        // instrument read on its link), not downloaded.
        port->setCableConnected(false);
        ASSERT_TRUE(runUntil([&] { return !device().Connected(); }));
        ASSERT_TRUE(plugIn());
        click(1);
        EXPECT_EQ(clearAsked(), question);
        EXPECT_EQ(sim.eraseCount(), 0);
    }
}

// The same warning after a download that met no damage but did not store every log: a trend ring
// whose walk failed (its trend folder cannot be made: a file holds its name) or a log the database
// could not take (no record number left), in the real main window.
TEST_F(LeavingAndClearing, ClearingAfterADownloadNotStoredWholeForAnyReasonSaysSoFirst) {
    const QString question = modMain::LoadResText(5343);
    const QString warned = modMain::LoadResText(5803) + question;
    struct Case {
        const char* name;
        std::function<void()> spoil;  // after the start, before the download
        int failedText;               // the line that tells the kind was not stored whole
    };
    const std::vector<Case> cases{
        {"a trend walk that failed",
         [] {
             QFile blocker(modMain::DataFolder + QStringLiteral("/24"));
             ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
         },
         5426},  // "Alarm Trend Download Failed."
        {"logs the database could not take",
         [] {
             platform::Database db = platform::Database::open(modMain::DatabasePath);
             db.execute(QStringLiteral("INSERT INTO Log_Head (SeqNo, Types) VALUES (?, 2)"),
                        {std::numeric_limits<qint64>::max()});
         },
         5786},  // no record number left
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim.setImage(everykind::image());
        startIn(QStringLiteral("whole%1").arg(n++));
        ASSERT_TRUE(plugIn());
        c.spoil();
        click(0);
        const std::vector<InfoLine> lines = infoLines();
        EXPECT_NE(std::find(lines.begin(), lines.end(), line(c.failedText, R)), lines.end());
        EXPECT_EQ(clearAsked(), warned);
        EXPECT_EQ(sim.eraseCount(), 0);
    }
}

}  // namespace
