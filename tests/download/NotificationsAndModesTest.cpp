// The answers to the device control's notifications, the automatic-mode boxes and the commands'
// edges: erase and power-off, the clock check, a connect during a sequence and the window's close.
#include <QCheckBox>
#include <QStatusBar>

#include "core/clsInstrument.h"
#include "platform/widgets/Shape.h"
#include "tests/download/DownloadFixture.h"

namespace {

constexpr long G = DownloadControl::kGreen, R = DownloadControl::kRed;

InfoLine line(int text, long colour) {
    return {modMain::LoadResText(text).trimmed(), colour};
}

class NotificationsTest : public DownloadFixture {
protected:
    QCheckBox* box(int i) { return page().chkAutoLoad[size_t(i)]; }
    // A click on a box; its question opens from the event loop, right after.
    void clickBox(int i) {
        box(i)->click();
        QCoreApplication::processEvents();
    }
    QColor lamp(int i) { return page().shpStatus[size_t(i)]->backColor(); }
    QPushButton* update() { return window->setPage()->cmdOption[0]; }
    QPushButton* dateTime() { return window->setPage()->cmdOption[1]; }
};

TEST_F(NotificationsTest, ConnectAndLinkLoss) {
    start();
    EXPECT_EQ(buttons(), QStringLiteral("0 0 0 0 0 0 | set 1"));
    EXPECT_FALSE(dateTime()->isEnabled());
    ASSERT_TRUE(plugIn());
    EXPECT_EQ(buttons(), QStringLiteral("1 1 0 0 1 0 | set 1"));
    EXPECT_EQ(lamp(0), QColor(0, 255, 0));
    EXPECT_EQ(lamp(1), QColor(0, 255, 0));
    // Update and Date/Time Set write only into the instrument the Set page shows: not before it is read.
    EXPECT_FALSE(update()->isEnabled());
    EXPECT_FALSE(dateTime()->isEnabled());
    EXPECT_EQ(stepLines().front(), (InfoLine{modMain::LoadResText(5432, modMain::InstrumentIdText).trimmed(),
                                             DownloadControl::kBlue}));
    click(1);  // Instrument Information
    EXPECT_TRUE(update()->isEnabled());
    EXPECT_TRUE(dateTime()->isEnabled());

    port->setCableConnected(false);
    ASSERT_TRUE(runUntil([&] { return !device().Connected(); }));
    EXPECT_EQ(buttons(), QStringLiteral("0 0 0 0 0 0 | set 1"));
    EXPECT_EQ(lamp(0), QColor(0, 255, 0));
    EXPECT_EQ(lamp(1), QColor(160, 160, 160));
    EXPECT_FALSE(update()->isEnabled());
    EXPECT_FALSE(dateTime()->isEnabled());
    // The boxes still act on their settings after the link loss.
    dialogs.msgBoxAnswers.push_back(platform::vbYes);
    clickBox(0);
    EXPECT_TRUE(modMain::AutoLoad);
    EXPECT_EQ(dialogs.prompts.size(), 1);

    // A connect notification without a connected link changes nothing.
    const size_t before = infoLines().size();
    control->OnConnect();
    EXPECT_EQ(infoLines().size(), before);
}

TEST_F(NotificationsTest, MessagesRetriesAndPortErrors) {
    start();
    control->ConnectRetry(2);
    control->InstMessage(QStringLiteral("reading"));
    control->IrDAError(10061);  // any other number is passed over
    EXPECT_EQ(infoLines(), (std::vector<InfoLine>{{QStringLiteral("Connect Sequence ZD-4410 ...(2)"), G},
                                                  {QStringLiteral("reading"), DownloadControl::kProgress}}));
    EXPECT_TRUE(dialogs.prompts.isEmpty());
    control->IrDAError(10060);
    EXPECT_EQ(infoLines().back(), line(5371, R));
    EXPECT_EQ(lamp(0), QColor(254, 0, 0));
    EXPECT_EQ(lamp(1), QColor(160, 160, 160));
    EXPECT_EQ(dialogs.titles, QStringList{modMain::LoadResText(5372)});
}

TEST_F(NotificationsTest, AutomaticModeBoxes) {
    StartSwitches::ModelSwitch = true;
    start();
    EXPECT_FALSE(box(1)->isEnabled());
    // Ticked, answered No: unticked again, no second question.
    dialogs.msgBoxAnswers = {platform::vbNo};
    clickBox(0);
    EXPECT_FALSE(box(0)->isChecked());
    EXPECT_FALSE(modMain::AutoLoad);
    EXPECT_FALSE(box(1)->isEnabled());
    EXPECT_EQ(dialogs.prompts.size(), 1);
    // Ticked with Yes, then the two others ticked with Yes.
    dialogs.msgBoxAnswers = {platform::vbYes, platform::vbYes, platform::vbYes};
    clickBox(0);
    clickBox(1);
    clickBox(2);
    EXPECT_TRUE(modMain::AutoLoad && modMain::AutoRemoveData && modMain::AutoTerminate);
    // Unticked, answered Yes: every switch off, the two others unticked and disabled.
    dialogs.msgBoxAnswers = {platform::vbYes};
    clickBox(0);
    EXPECT_FALSE(modMain::AutoLoad || modMain::AutoRemoveData || modMain::AutoTerminate);
    EXPECT_FALSE(box(1)->isChecked() || box(2)->isChecked());
    EXPECT_FALSE(box(1)->isEnabled() || box(2)->isEnabled());
    EXPECT_EQ(dialogs.prompts.size(), 5);
}

TEST_F(NotificationsTest, ClearLoggerDataFailureIsRedEvenAfterAReply) {
    start();
    ASSERT_TRUE(plugIn());
    click(1);
    sim.addFault({zdsim::SimFault::NoiseLine, "XC,C,", 0, -1});  // answered, but never usably
    dialogs.msgBoxAnswers.push_back(platform::vbYes);
    click(3);
    const auto l = stepLines();
    // Between the start and the result: the device control's resend lines for the garbled replies.
    EXPECT_NE(std::find(l.begin(), l.end(), line(5433, G)), l.end());
    EXPECT_EQ(std::find(l.begin(), l.end(), line(5434, G)), l.end());
    EXPECT_EQ(l.back(), line(5435, R));
    EXPECT_EQ(serialSections().filter(modMain::LoadResText(5559).trimmed()).size(), 1);
    EXPECT_EQ(buttons(), QStringLiteral("1 1 1 1 1 1 | set 1"));
}

TEST_F(NotificationsTest, PowerOffReturnsToTheStartState) {
    start();
    ASSERT_TRUE(plugIn());
    click(1);
    dialogs.msgBoxAnswers.push_back(platform::vbNo);
    click(4);  // No: nothing happens
    EXPECT_FALSE(sim.poweredOff());
    dialogs.msgBoxAnswers.push_back(platform::vbYes);
    click(4);
    EXPECT_TRUE(sim.poweredOff());
    EXPECT_TRUE(infoLines().empty());
    EXPECT_EQ(buttons(), QStringLiteral("0 0 0 0 0 0 | set 1"));
    EXPECT_TRUE(window->cmdInst[5]->isEnabled());
    EXPECT_FALSE(update()->isEnabled());
    EXPECT_FALSE(dateTime()->isEnabled());
    EXPECT_FALSE(window->CurrentInstrument().CommFlags());
    EXPECT_EQ(serialLog().filter(QStringLiteral("Serial Port Standby")).size(), 2);
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("ZD4410.ini"))));
}

TEST_F(NotificationsTest, ClockCheckAfterEachCommand) {
    const struct {
        double daysBehind;
        bool line;
    } cases[] = {{1.5, true}, {0.98, false}};
    for (const auto& c : cases) {
        sim.setClock(QDateTime::currentDateTime().addSecs(qint64(-c.daysBehind * 86400)));
        if (!window) {
            start();
            ASSERT_TRUE(plugIn());
        }
        click(1);
        EXPECT_EQ(stepLines().back() == line(5591, R), c.line) << c.daysBehind;
    }
    // No answered to the erase question: no clock line, even with the clocks days apart.
    sim.setClock(QDateTime::currentDateTime().addDays(-3));
    click(1);
    const size_t n = infoLines().size();
    dialogs.msgBoxAnswers.push_back(platform::vbNo);
    click(3);
    EXPECT_EQ(infoLines().size(), n);
}

TEST_F(NotificationsTest, AConnectDuringASequenceWaitsAndTheWindowStays) {
    start();
    ASSERT_TRUE(plugIn());
    const size_t connectLines = 1;
    bool closed = true;
    onTick = [&, done = false]() mutable {
        if (done || !sim.requestBodies().contains("HC,R,")) return;
        done = true;
        control->OnConnect();      // a second connect in the middle of the read
        closed = window->close();  // and the user closes the window
    };
    click(1);
    onTick = nullptr;
    EXPECT_FALSE(closed);
    EXPECT_TRUE(dialogs.prompts.isEmpty());
    auto blueLines = [&] {
        size_t n = 0;
        for (const InfoLine& l : infoLines()) n += l.colour == DownloadControl::kBlue;
        return n;
    };
    EXPECT_EQ(blueLines(), connectLines);  // not handled inside the sequence
    runUntil([&] { return blueLines() > connectLines; }, 50);
    EXPECT_EQ(blueLines(), connectLines + 1);  // handled once it ended
    // The connection may carry another instrument: the commands on the logs wait for its read.
    EXPECT_EQ(buttons(), QStringLiteral("1 1 0 0 1 1 | set 1"));
}

}  // namespace

namespace {

// A close refused while a download runs says why, once per attempt, in the interface language, in
// the information log and in the status line, on the page the user looks at; the download goes on
// to its end, the window stays and the status line clears.
TEST_F(NotificationsTest, ExitDuringADownloadSaysWhyInEitherLanguage) {
    for (auto language : {platform::UiLanguage::English, platform::UiLanguage::Japanese}) {
        platform::setUiLanguage(language);
        window.reset();
        start();
        ASSERT_TRUE(plugIn());
        window->cmdInst_Click(2);  // the user looks at the Data page meanwhile
        int refused = 0;
        QStringList shown;  // the status line after each attempt, and at the end of the read
        onTick = [&, attempts = 0]() mutable {
            if (attempts == 2 || !sim.requestBodies().contains("HC,R,")) return;
            ++attempts;
            refused += !window->close();
            shown << window->sbrMain->currentMessage();
            EXPECT_FALSE(window->fraMenu(2)->isHidden());
        };
        click(0);
        onTick = nullptr;
        EXPECT_EQ(refused, 2);
        EXPECT_EQ(shown, QStringList(2, modMain::LoadResText(5818)));
        EXPECT_TRUE(dialogs.prompts.isEmpty());  // no "End ?" while it runs
        const InfoLine why{modMain::LoadResText(5782), R};
        const std::vector<InfoLine> lines = infoLines();
        EXPECT_EQ(std::count(lines.begin(), lines.end(), why), 2);
        EXPECT_TRUE(window->CurrentInstrument().CommFlags());  // the download finished
        EXPECT_TRUE(window->isVisible());
        for (int i = 0; i < 6; ++i) EXPECT_EQ(window->fraMenu(i)->isHidden(), i != 2) << i;
        EXPECT_EQ(window->sbrMain->currentMessage(), QString());
    }
}

TEST_F(NotificationsTest, LoggerDataIsNotImportedAfterAFailedInstrumentRead) {
    start();
    ASSERT_TRUE(plugIn());
    click(1);  // a good read enables every command
    sim.addFault({zdsim::SimFault::NoAnswer, "XZ,R,", 0, -1});
    click(1);  // this one fails: the model holds no instrument read
    EXPECT_EQ(stepLines().back(), line(5416, R));
    // The commands on the logs wait for a good read; called all the same, nothing is read.
    EXPECT_FALSE(page().cmdDown[2]->isEnabled());
    EXPECT_FALSE(page().cmdDown[3]->isEnabled());
    sim.clearLog();
    click(2);
    EXPECT_EQ(stepLines().back(), line(5466, R));
    EXPECT_TRUE(sim.blockRequests().isEmpty());
    EXPECT_EQ(rows("Log_Head"), 0);
}

// A link lost during a read: the end of the sequence gives back the commands that need no read,
// and an instrument connected after that has not been read, so its logs are not stored under the
// one read before.
TEST_F(NotificationsTest, LoggerDataAfterANewLinkWaitsForAnInstrumentRead) {
    start();
    ASSERT_TRUE(plugIn());
    click(1);
    onTick = [&, done = false]() mutable {
        if (done || sim.blockRequests().size() < 3) return;
        done = true;
        port->setCableConnected(false);
    };
    click(2);
    onTick = nullptr;
    ASSERT_FALSE(device().Connected());
    ASSERT_EQ(rows("Log_Head"), 0);
    ASSERT_TRUE(plugIn());
    EXPECT_EQ(buttons(), QStringLiteral("1 1 0 0 1 1 | set 1"));
    sim.clearLog();  // called all the same, the command reads nothing
    click(2);
    EXPECT_EQ(stepLines().back(), line(5466, R));
    EXPECT_TRUE(sim.blockRequests().isEmpty());
    EXPECT_EQ(rows("Log_Head"), 0);
    // Read again on this link: the logs come in.
    click(1);
    click(2);
    EXPECT_GT(rows("Log_Head"), 0);
}

}  // namespace
