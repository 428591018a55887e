// Each attempt of a memory read proves its own instrument. Behind a port that stays (a cradle, a
// hub) the instrument can change within one read: pulled, so that a block times out, another docked,
// the first docked back with no gap. The repeat after a time-out is an attempt of its own and asks
// who answers before it reads, as the first attempt does: an image two instruments answered is never
// stored, nothing of the other is filed under the first, and the first is erased only once every log
// of its is stored. By hand ("Download Logger Data", "Complete Download") and automatic, on the fast
// and the complete read; the real program over a pseudo-terminal in SwapsWithinOneReadProgramTest.
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include "tests/download/DownloadFixture.h"
#include "tests/download/OtherInstrument.h"
#include "tests/support/FileSizeLimit.h"

namespace {

using Change = zdsim::InstrumentSimulator::Change;
constexpr long R = DownloadControl::kRed;

class EachAttempt : public DownloadFixture {
protected:
    void SetUp() override {
        DownloadFixture::SetUp();
        a = sim.docked();
    }
    // A docked again as it was, nothing waiting, no change to come.
    void dockA() {
        sim.setChanges({}, {});
        sim.setValue("IN", a.serialNo);
        sim.setValue("XZ", a.userId);
        sim.setStationId(a.stationId);
        sim.setImage(a.image);
        sim.clearFaults();
        sim.powerOn();
    }
    QString serialA() const { return QString::fromLatin1(a.serialNo).trimmed(); }

    enum class Run { LoggerData, LoggerDataCompletely, Complete, Automatic };
    // The run in a start folder of its own, the changes behind the port waiting for their requests.
    void run(Run how, const QString& folder, zdsim::InstrumentSimulator::Docked other,
             std::vector<Change> changes) {
        dockA();
        modMain::AutoLoad = modMain::AutoRemoveData = false;
        modMain::CompletelyRead = false;
        if (how == Run::Automatic) {
            sim.setChanges(other, std::move(changes));
            automaticRun(folder, true);
            modMain::AutoLoad = modMain::AutoRemoveData = false;
            return;
        }
        startIn(folder);
        ASSERT_TRUE(plugIn());
        if (how != Run::Complete) click(DownloadControl::kInstrumentInformation);
        modMain::CompletelyRead = how == Run::LoggerDataCompletely;
        sim.setChanges(other, std::move(changes));
        click(how == Run::Complete ? DownloadControl::kCompleteDownload
                                   : DownloadControl::kDownloadLoggerData);
        modMain::CompletelyRead = false;
    }

    // The logs a download stores, without the latest calibration that reading the instrument stores.
    static std::map<QString, QStringList> logsIn(const QString& database) {
        std::map<QString, QStringList> content = databaseContent(database);
        content.erase(QStringLiteral("clatesthist"));
        return content;
    }

    zdsim::InstrumentSimulator::Docked a;
};

TEST_F(EachAttempt, AnImageTwoInstrumentsAnsweredIsNeverStoredAndTheFirstIsErasedOnlyWhole) {
    // What a download of A alone stores.
    dockA();
    startIn(QStringLiteral("reference"));
    ASSERT_TRUE(plugIn());
    click(DownloadControl::kCompleteDownload);
    const std::map<QString, QStringList> ofA = logsIn(modMain::DatabasePath);
    ASSERT_GT(rows("Power_Event"), 0);
    const qsizetype fastBlocks = sim.blockRequests().size();
    ASSERT_GT(fastBlocks, 130) << "the block counts below lie within the fast read";

    enum class Stored { WholeOfA, Nothing };
    struct Case {
        const char* name;
        std::vector<Change> changes;
        Stored stored;
        int told;  // 5889: another answered before the repeat; 5890: after it; 5466: the repeat failed
    };
    using enum Stored;
    const Case cases[] = {
        {"B at a time-out of the first block, A back at the repeat's check",
         {{"EP,R,", 1, true}, {"", 1}},
         WholeOfA,
         0},
        {"B at a time-out of block 40, A back at the repeat's check",
         {{"EP,R,", 40, true}, {"", 1}},
         WholeOfA,
         0},
        {"B at a time-out of the first block, answering the repeat's check, A back after it",
         {{"EP,R,", 1, true}, {"", 2}},
         Nothing,
         5889},
        {"B at a time-out of block 40, A back after three requests",
         {{"EP,R,", 40, true}, {"", 4}},
         Nothing,
         5889},
        {"B at a time-out of block 130, A back after forty requests",
         {{"EP,R,", 130, true}, {"", 41}},
         Nothing,
         5889},
        // The first attempt's blocks of B go with its image: the repeat reads a new one.
        {"B with no gap at block 10, A back at a time-out twenty blocks on",
         {{"EP,R,", 10}, {"EP,R,", 20, true}},
         WholeOfA,
         0},
        {"A back at the repeat's check, B with no gap thirty blocks into the repeat",
         {{"EP,R,", 5, true}, {"", 1}, {"EP,R,", 30}},
         Nothing,
         5890},
        {"A back at the repeat's check, B at a time-out in the repeat",
         {{"EP,R,", 5, true}, {"", 1}, {"EP,R,", 30, true}},
         Nothing,
         5466},
    };
    const struct {
        const char* name;
        Run run;
    } runs[] = {{"download logger data", Run::LoggerData},
                {"download logger data, every block", Run::LoggerDataCompletely},
                {"complete download", Run::Complete},
                {"automatic with removal", Run::Automatic}};
    int n = 0;
    for (const auto& r : runs) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(r.name) + ": " + c.name);
            const int erasesBefore = sim.eraseCount();
            run(r.run, QStringLiteral("case%1").arg(n++), otherinstrument::docked(), c.changes);
            const int erases = sim.eraseCount() - erasesBefore;
            ASSERT_GE(sim.changesDone(), 1) << "the instrument never changed";
            if (c.stored == WholeOfA) {
                EXPECT_EQ(logsIn(modMain::DatabasePath), ofA)
                    << difference(logsIn(modMain::DatabasePath), ofA);
                EXPECT_TRUE(sim.docked().serialNo == a.serialNo);
                // Only A is erased, and only by the automatic download with removal.
                const bool erased = r.run == Run::Automatic;
                EXPECT_EQ(erases, erased ? 1 : 0);
                EXPECT_EQ(sim.docked().image == a.image, !erased);
            } else {
                EXPECT_EQ(rows("Log_Head"), 0);
                EXPECT_EQ(rows("Power_Event"), 0);
                EXPECT_EQ(erases, 0);
                EXPECT_FALSE(QFile::exists(window->DumpFilePath)) << "no image left for an import";
                const QString told =
                    c.told == 5466
                        ? modMain::LoadResText(c.told)
                        : modMain::LoadResText(c.told, QLatin1String(otherinstrument::kSerialNo), serialA());
                // The automatic run tells a failed read before the reset empties the log; the other
                // instrument again after it.
                const std::vector<InfoLine> lines = stepLines();
                if (r.run != Run::Automatic || c.told != 5466)
                    EXPECT_NE(std::find(lines.begin(), lines.end(), InfoLine{told.trimmed(), R}), lines.end())
                        << told.toStdString();
                if (r.run == Run::Automatic)
                    EXPECT_EQ(lines.back(), (InfoLine{modMain::LoadResText(5411).trimmed(), R}));
            }
        }
    }
}

// A block that comes after its time-out (a line that held it) comes before the answer to the next
// request, as the instrument answers in order: the repeat's check takes it, and it never lands in the
// repeat's first block, where it would stand for another block's bytes (a download that ends complete
// with logs lost, and the instrument erased). The download stores what a download of A alone stores.
TEST_F(EachAttempt, ABlockThatComesAfterItsTimeOutNeverLandsInTheRepeat) {
    dockA();
    startIn(QStringLiteral("reference"));
    ASSERT_TRUE(plugIn());
    click(DownloadControl::kCompleteDownload);
    const std::map<QString, QStringList> ofA = logsIn(modMain::DatabasePath);
    for (int lateMs : {3150, 3600, 6000}) {
        SCOPED_TRACE(lateMs);
        dockA();
        sim.addFault(zdsim::SimFault{zdsim::SimFault::LateReply, "EP,R,0005", 0, 1, 4, lateMs});
        uploadLabels.clear();
        startIn(QStringLiteral("late%1").arg(lateMs));
        ASSERT_TRUE(plugIn());
        click(DownloadControl::kCompleteDownload);
        ASSERT_TRUE(uploadLabels.contains(modMain::LoadResText(6032))) << "the block timed out";
        EXPECT_EQ(logsIn(modMain::DatabasePath), ofA) << difference(logsIn(modMain::DatabasePath), ofA);
    }
}

// The instrument changes while the interval ring's deciding blocks are read a second time, in the
// automatic download with removal. Where A is back for the check after, the ring read once is not
// stored (its second read timed out, or came from B and differs) and A keeps its memory; where B
// answers that check, nothing is stored. Nothing of B is filed under A either way.
TEST_F(EachAttempt, AChangeDuringTheSecondReadStoresNothingOfTheOtherAndErasesNothing) {
    dockA();
    startIn(QStringLiteral("reference"));
    ASSERT_TRUE(plugIn());
    click(DownloadControl::kCompleteDownload);
    const std::map<QString, QStringList> ofA = logsIn(modMain::DatabasePath);
    // The blocks of the memory read: those asked before the first asked again.
    const QList<int> asked = sim.blockRequests();
    QSet<int> seen;
    int firstRead = 0;
    while (firstRead < asked.size() && !seen.contains(asked[firstRead])) seen.insert(asked[firstRead++]);
    ASSERT_LT(firstRead, asked.size()) << "the ring's blocks are read again";

    struct Case {
        const char* name;
        std::vector<Change> changes;
        bool restOfAStored;  // else nothing stored
        int told;            // 5491: not read a second time; 5490: read different; 5890: another after
    };
    const Case cases[] = {
        {"B at a time-out of the first block read again, A back at the check after",
         {{"EP,R,", firstRead + 1, true}, {"", 1}},
         true,
         5491},
        {"B with no gap at the first block read again, A back with no gap after it",
         {{"EP,R,", firstRead + 1}, {"", 1}},
         true,
         5490},
        {"B at a time-out of the first block read again, answering the check after",
         {{"EP,R,", firstRead + 1, true}},
         false,
         5890},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int erasesBefore = sim.eraseCount();
        run(Run::Automatic, QStringLiteral("again%1").arg(n++), otherinstrument::docked(), c.changes);
        ASSERT_GE(sim.changesDone(), 1);
        EXPECT_EQ(sim.eraseCount(), erasesBefore);
        const std::map<QString, QStringList> stored = logsIn(modMain::DatabasePath);
        platform::Database db = platform::Database::open(modMain::DatabasePath);
        EXPECT_EQ(db.query(QStringLiteral("SELECT COUNT(*) AS n FROM Log_Head WHERE SerialNo IN (?, 'SN-B')"),
                           {QString::fromLatin1(otherinstrument::kSerialNo)})
                      .toInt(0, "n"),
                  0);
        if (c.restOfAStored) {
            EXPECT_EQ(stored.at(QStringLiteral("power_event")), ofA.at(QStringLiteral("power_event")));
            EXPECT_EQ(stored.at(QStringLiteral("alarm_event")), ofA.at(QStringLiteral("alarm_event")));
            EXPECT_EQ(
                db.query(QStringLiteral("SELECT COUNT(*) AS n FROM Log_Head WHERE Types = 1")).toInt(0, "n"),
                0)
                << "no interval log of a ring not read alike";
        } else {
            EXPECT_EQ(rows("Log_Head"), 0);
        }
        const QString told =
            c.told == 5890
                ? modMain::LoadResText(c.told, QLatin1String(otherinstrument::kSerialNo), serialA())
                : modMain::LoadResText(c.told, QStringLiteral("@")).section(QLatin1Char('@'), 0, 0);
        const std::vector<InfoLine> lines = stepLines();
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const InfoLine& l) {
            return l.text.startsWith(told.trimmed());
        })) << told.toStdString();
    }
}

// The power events, which name no instrument, are filed under the identity answered just before the
// attempt that is stored: the repeat's, where another instrument with the same serial number took
// the first one's place at the time-out.
TEST_F(EachAttempt, TheRepeatIsFiledUnderTheIdentityAnsweredJustBeforeIt) {
    zdsim::InstrumentSimulator::Docked again = a;
    again.userId = QByteArray("USER02").leftJustified(16, ' ');
    for (Run how : {Run::LoggerData, Run::Automatic}) {
        SCOPED_TRACE(how == Run::Automatic ? "automatic" : "by hand");
        run(how, how == Run::Automatic ? QStringLiteral("automatic") : QStringLiteral("by hand"), again,
            {{"EP,R,", 20, true}});
        ASSERT_EQ(sim.changesDone(), 1);
        const QStringList heads = powerEventHeads();
        ASSERT_FALSE(heads.isEmpty());
        for (const QString& head : heads)
            EXPECT_EQ(head.toStdString(), (serialA() + QStringLiteral("|STATION-A|USER02")).toStdString());
    }
}

// The image file left by the download of another instrument is filed under that instrument by the
// debug start's "LOCAL BIN.DAT IMPORT", also after a read of the next instrument that could not make
// its own image (a disk that fills): what the file holds was never that one's.
TEST_F(EachAttempt, AnImageFileIsFiledUnderTheInstrumentThatAnsweredTheAttemptThatMadeIt) {
    dockA();
    sim.setChanges(otherinstrument::docked(), {{"", 1}});  // B docked from the first request on
    startIn(QStringLiteral("image left"));
    ASSERT_TRUE(plugIn());
    click(DownloadControl::kCompleteDownload);
    const QStringList headsOfB = powerEventHeads();
    ASSERT_EQ(headsOfB.size(), 1);
    ASSERT_TRUE(headsOfB.first().startsWith(QLatin1String(otherinstrument::kSerialNo)));

    dockA();
    click(DownloadControl::kInstrumentInformation);
    ASSERT_EQ(window->CurrentInstrument().SerialNo(), serialA());
    {
        const testsupport::FileSizeLimit limit(256 * 1024);  // no room for a new image
        click(DownloadControl::kDownloadLoggerData);
    }
    ASSERT_TRUE(QFile::exists(window->DumpFilePath)) << "the image there stays";
    control->cmdInportDat_Click();
    EXPECT_EQ(powerEventHeads().join(QStringLiteral(", ")).toStdString(),
              headsOfB.join(QStringLiteral(", ")).toStdString());
}

}  // namespace
