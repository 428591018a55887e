// A "Download Logger Data" refused as the instrument on the link is not the one read (another answers,
// none answers, or garbage comes back, just before the memory read, during it or right after it)
// leaves nothing behind: no image file that the debug start's "LOCAL BIN.DAT IMPORT" would store, and
// no warning of Clear's question about a download that read nothing of the instrument shown. A read of
// that instrument's memory that failed on the way does leave the warning, as its logs are in no database,
// and is heard: one beep for each read that failed.
#include <QFile>

#include "platform/widgets/Beep.h"
#include "tests/download/DownloadFixture.h"

namespace {

QByteArray padded(const QByteArray& text, const QByteArray& like) {
    return text.leftJustified(like.size(), ' ');
}

class RefusedRead : public DownloadFixture {
protected:
    // "Clear Logger Data" answered No: the question it asked.
    std::string clearAsked() {
        dialogs.prompts.clear();
        dialogs.msgBoxAnswers.push_back(platform::vbNo);
        click(DownloadControl::kClearLoggerData);
        return dialogs.prompts.value(0).toStdString();
    }
    // Every stored row, table by table, and the log heads of each instrument.
    std::string stored() const {
        QStringList out;
        platform::Database db = platform::Database::open(modMain::DatabasePath);
        for (const char* table : {"Log_Head", "Power_Event", "Alarm_Event", "Trouble_Event", "cLatestHist"})
            out << QStringLiteral("%1 %2").arg(QLatin1String(table)).arg(rows(table));
        const platform::RecordSet rs = db.query(QStringLiteral(
            "SELECT SerialNo, COUNT(*) AS n FROM Log_Head GROUP BY SerialNo ORDER BY SerialNo"));
        for (int r = 0; r < rs.rowCount(); ++r)
            out << rs.toText(r, QStringLiteral("SerialNo")) + QLatin1Char(' ') +
                       QString::number(rs.toInt(r, QStringLiteral("n")));
        return out.join(QStringLiteral(", ")).toStdString();
    }
};

TEST_F(RefusedRead, LeavesNoImageToImportAndNoWarningOfADownloadThatReadNothing) {
    enum class Fault { Another, NoAnswer, Garbage };
    struct Case {
        const char* name;
        const char* at;  // from the nth request that begins so
        int nth;
        Fault fault;
        bool readTheMemory;  // a read of the memory of the instrument shown, refused or failed after it
        bool warned;         // Clear's question then warns that not every log was stored
        int beeps;           // each memory read that failed is heard once
    };
    using enum Fault;
    const Case cases[] = {
        {"another before the read", "IN,R,", 1, Another, false, false, 0},
        {"no answer before the read", "IN,R,", 1, NoAnswer, false, false, 0},
        {"garbage before the read", "IN,R,", 1, Garbage, false, false, 0},
        {"another at the first block", "EP,R,", 1, Another, true, false, 0},
        {"another amid the read", "EP,R,", 400, Another, true, false, 0},
        {"another right after the read", "IN,R,", 2, Another, true, false, 0},
        {"no answer right after the read", "IN,R,", 2, NoAnswer, true, false, 0},
        {"garbage right after the read", "IN,R,", 2, Garbage, true, false, 0},
        // The instrument shown stops answering its blocks: its memory was read in part, nothing stored.
        // Read twice (the second "One more time !"), each read heard once.
        {"no answer amid the read", "EP,R,", 3, NoAnswer, true, true, 2},
    };
    const QByteArray imageA = everykind::image();
    const QByteArray imageB = everykind::image(2);
    const QByteArray serialA = sim.value("IN");
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both languages, one case in each in turn.
        platform::setUiLanguage(n % 2 ? platform::UiLanguage::Japanese : platform::UiLanguage::English);
        sim.setValue("IN", serialA);
        sim.setImage(imageA);
        modMain::AutoLoad = modMain::AutoRemoveData = false;
        modMain::CompletelyRead = true;  // every block: the later ones come after the nth
        startIn(QStringLiteral("case%1").arg(n++));
        ASSERT_TRUE(plugIn());
        click(DownloadControl::kCompleteDownload);
        const QString question = modMain::LoadResText(5343);
        ASSERT_EQ(clearAsked(), question.toStdString()) << "A's logs all stored";
        const std::string storedOfA = stored();
        ASSERT_GT(rows("Power_Event"), 0) << storedOfA;

        int seen = 0;
        sim.setBeforeAnswer([&](const QByteArray& body) {
            if (!body.startsWith(c.at) || ++seen != c.nth) return;
            if (c.fault == Another) {
                sim.setValue("IN", padded("SIM0002", serialA));
                sim.setImage(imageB);
            } else {
                sim.addFault(zdsim::SimFault{
                    c.fault == NoAnswer ? zdsim::SimFault::NoAnswer : zdsim::SimFault::NoiseLine, c.at, 0,
                    -1});
            }
        });
        {
            const platform::BeepCount beeps;
            click(DownloadControl::kDownloadLoggerData);
            EXPECT_EQ(beeps.count(), c.beeps);
        }
        sim.setBeforeAnswer({});
        sim.clearFaults();
        ASSERT_GE(seen, c.nth) << "the instrument never changed";
        EXPECT_EQ(stored(), storedOfA) << "nothing of the refused read stored";
        EXPECT_EQ(QFile::exists(window->DumpFilePath), !c.readTheMemory)
            << "an image not stored is taken away; one stored before stays";

        // A in its place again and read: Clear's question speaks of the last download that read its memory.
        sim.setValue("IN", serialA);
        sim.setImage(imageA);
        click(DownloadControl::kInstrumentInformation);
        ASSERT_TRUE(window->CurrentInstrument().CommFlags());
        EXPECT_EQ(clearAsked(), (c.warned ? modMain::LoadResText(5803) + question : question).toStdString());
        EXPECT_EQ(sim.eraseCount(), 0);

        // The debug start's import of the image file there now stores nothing more.
        control->cmdInportDat_Click();
        EXPECT_EQ(stored(), storedOfA);
        modMain::CompletelyRead = false;
    }
}

// The warning is about the instrument whose memory that download read: another one read on the same
// link (a cradle) is asked the question alone, and the first, back and read again, is warned again.
TEST_F(RefusedRead, ClearWarnsOnlyOfTheInstrumentWhoseMemoryWasNotStored) {
    const QByteArray serialA = sim.value("IN");
    modMain::AutoLoad = modMain::AutoRemoveData = false;
    start();
    ASSERT_TRUE(plugIn());
    sim.addFault(zdsim::SimFault{zdsim::SimFault::NoAnswer, "EP,R,", 2, -1});
    click(DownloadControl::kCompleteDownload);
    sim.clearFaults();
    const std::string question = modMain::LoadResText(5343).toStdString();
    const std::string warned = (modMain::LoadResText(5803) + modMain::LoadResText(5343)).toStdString();
    ASSERT_EQ(clearAsked(), warned);

    sim.setValue("IN", padded("SIM0002", serialA));
    sim.setImage(everykind::image(2));
    click(DownloadControl::kInstrumentInformation);
    ASSERT_EQ(window->CurrentInstrument().SerialNo(), QStringLiteral("SIM0002"));
    EXPECT_EQ(clearAsked(), question);

    sim.setValue("IN", serialA);
    sim.setImage(everykind::image());
    click(DownloadControl::kInstrumentInformation);
    EXPECT_EQ(clearAsked(), warned);
    EXPECT_EQ(sim.eraseCount(), 0);
}

}  // namespace
