// An erase reaches only the instrument read. "Clear Logger Data" and the automatic download read the
// serial number on the link again just before the erase: another instrument behind the same port (a
// cradle, a hub: the line shows no change) is asked nothing more, told on the screen and left with
// its logs, and the pages show no instrument until it is read. A question answered after the link
// changed acts on nothing, and the buttons a question gives back offer no command on the logs of an
// instrument not read since it connected.
#include <QTimer>

#include "tests/download/AutomaticModeFixture.h"
#include "tests/download/DownloadFixture.h"

namespace {

constexpr long R = DownloadControl::kRed;

QByteArray padded(const QByteArray& text, const QByteArray& like) {
    return text.leftJustified(like.size(), ' ');
}

// The commands the instrument was sent that erase it or switch it off.
QList<QByteArray> erasesAndPowerOffs(const QList<QByteArray>& asked) {
    QList<QByteArray> out;
    for (const QByteArray& b : asked)
        if (b.startsWith("XC,") || b.startsWith("RO,")) out << b;
    return out;
}

// Answers every question Yes; while it is open, `whileAsked` runs first: what happens at the desk
// while the person reads it.
class ActingDialogs final : public platform::Dialogs {
public:
    ActingDialogs() { platform::setDialogs(this); }
    ~ActingDialogs() override { platform::setDialogs(nullptr); }

    int msgBox(const QString& prompt, int, const QString&) override {
        prompts << prompt;
        if (whileAsked) whileAsked();
        return platform::vbYes;
    }
    QString openFileName(const QString&, const QString&, const QString&, int*) override { return {}; }
    QString saveFileName(const QString&, const QString&, const QString&, int*) override { return {}; }
    bool chooseFont(QFont*) override { return false; }
    bool chooseColor(QColor*) override { return false; }

    std::function<void()> whileAsked;
    QStringList prompts;
};

class EraseOnlyTheInstrumentRead : public DownloadFixture {
protected:
    // Another instrument takes the first one's place: its own serial number and memory.
    void becomeAnother() {
        sim.setValue("IN", padded("SIM0002", sim.value("IN")));
        sim.setImage(imageB);
        sim.clearLog();
    }
    QString serialNoOfA() const { return QString::fromLatin1(sim.value("IN")).trimmed(); }

    const QByteArray imageB = everykind::image(2);
    ActingDialogs acting;
};

// A is downloaded; B takes its place behind the port that stays. "Clear Logger Data", Yes: B is
// asked its serial number and nothing else, its memory is as it was, the information log says why,
// and the pages show no instrument: the commands on the logs wait for a read. Once B is read, its
// own erase goes ahead.
TEST_F(EraseOnlyTheInstrumentRead, ClearErasesNothingWhenAnotherInstrumentAnswersBehindThePort) {
    start();
    ASSERT_TRUE(plugIn());
    click(DownloadControl::kCompleteDownload);
    ASSERT_EQ(buttons(), QStringLiteral("1 1 1 1 1 1 | set 1"));
    const QString serialA = serialNoOfA();
    becomeAnother();

    click(DownloadControl::kClearLoggerData);
    EXPECT_EQ(acting.prompts, QStringList{modMain::LoadResText(5343)});
    EXPECT_EQ(sim.requestBodies(), QList<QByteArray>{"IN,R,"});
    EXPECT_EQ(sim.eraseCount(), 0);
    EXPECT_TRUE(sim.image() == imageB);
    ASSERT_FALSE(stepLines().empty());
    EXPECT_EQ(stepLines().back(),
              (InfoLine{modMain::LoadResText(5887, QStringLiteral("SIM0002"), serialA).trimmed(), R}));
    EXPECT_FALSE(window->CurrentInstrument().CommFlags());
    EXPECT_EQ(buttons(), QStringLiteral("1 1 0 0 1 1 | set 1"));
    EXPECT_FALSE(window->setPage()->cmdOption[0]->isEnabled()) << "Update";

    // Called all the same (the button is disabled): nothing asked, nothing sent.
    sim.clearLog();
    click(DownloadControl::kClearLoggerData);
    EXPECT_EQ(acting.prompts.size(), 1);
    EXPECT_TRUE(sim.requestBodies().isEmpty());
    EXPECT_EQ(stepLines().back(), (InfoLine{modMain::LoadResText(5821), R}));

    click(DownloadControl::kInstrumentInformation);
    ASSERT_EQ(buttons(), QStringLiteral("1 1 1 1 1 1 | set 1"));
    click(DownloadControl::kClearLoggerData);
    EXPECT_EQ(sim.eraseCount(), 1);
    EXPECT_EQ(stepLines().back(), (InfoLine{modMain::LoadResText(5434).trimmed(), DownloadControl::kGreen}));
}

// While the erase's or the power-off's question is open, the cable is pulled, and another instrument
// may be plugged in: the Yes sends it nothing, the information log says so, and "Download Logger
// Data" and "Clear Logger Data" stay disabled, as no instrument was read on the new link.
TEST_F(EraseOnlyTheInstrumentRead, AnAnswerGivenAfterTheLinkChangedActsOnNothing) {
    struct Case {
        const char* name;
        int command;
        bool another;  // plugged in while the question is open
    };
    const Case cases[] = {{"clear, cable pulled", DownloadControl::kClearLoggerData, false},
                          {"clear, another plugged in", DownloadControl::kClearLoggerData, true},
                          {"power off, cable pulled", DownloadControl::kPowerOff, false},
                          {"power off, another plugged in", DownloadControl::kPowerOff, true}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim.setImage(everykind::image());
        sim.setValue("IN", padded("ZD4410-000123", sim.value("IN")));
        startIn(QStringLiteral("asked%1").arg(n++));
        ASSERT_TRUE(plugIn());
        click(DownloadControl::kInstrumentInformation);
        ASSERT_EQ(buttons(), QStringLiteral("1 1 1 1 1 1 | set 1"));
        sim.clearLog();
        acting.whileAsked = [&] {
            port->setCableConnected(false);
            EXPECT_TRUE(runUntil([&] { return !device().Connected(); }));
            if (c.another) {
                becomeAnother();
                port->setCableConnected(true);
                EXPECT_TRUE(runUntil([&] { return device().Connected(); }));
            }
            ticker.start();  // the click's ticks go on
        };
        click(c.command);
        acting.whileAsked = nullptr;
        ASSERT_TRUE(runUntil([&] { return !control->SequenceRunning(); }, 50));
        runUntil([] { return false; }, 50);  // a connect held by the question is handled now
        EXPECT_EQ(erasesAndPowerOffs(sim.requestBodies()), QList<QByteArray>{});
        EXPECT_FALSE(sim.poweredOff());
        EXPECT_TRUE(sim.image() == (c.another ? imageB : everykind::image()));
        const std::vector<InfoLine> lines = stepLines();
        EXPECT_NE(std::find(lines.begin(), lines.end(), InfoLine{modMain::LoadResText(5888).trimmed(), R}),
                  lines.end());
        EXPECT_EQ(device().Connected(), c.another);
        EXPECT_FALSE(window->CurrentInstrument().CommFlags());
        EXPECT_FALSE(page().cmdDown[DownloadControl::kDownloadLoggerData]->isEnabled());
        EXPECT_FALSE(page().cmdDown[DownloadControl::kClearLoggerData]->isEnabled());
        if (c.another) EXPECT_EQ(buttons(), QStringLiteral("1 1 0 0 1 1 | set 1"));
    }
}

// The automatic download with data removal, the demo instrument on a pseudo-terminal through the
// real serial port: once the memory is read, another instrument takes its place behind the port
// that stays. The run stores the first one's logs, asks the other its serial number before the
// erase, erases nothing, switches it off, and ends red, saying why after the reset.
class AutomaticEraseBehindAPortThatStays : public AutomaticModeFixture {
protected:
    void SetUp() override {
        AutomaticModeFixture::SetUp();
        setUpAutomaticMode(-1);  // switched off, it stays off: one run
    }
    QString infoText() const { return window->downloadPage()->rtbLog->logText(); }
};

TEST_F(AutomaticEraseBehindAPortThatStays, TheRunErasesNothingWhenAnotherInstrumentAnswersAfterTheRead) {
    const QByteArray imageB = demoinstrument::image("SIM0002", "STATION-B", "USERB", QDate::currentDate());
    const QString serialA = pty.withSimulator(
        [](zdsim::InstrumentSimulator& s) { return QString::fromLatin1(s.value("IN")).trimmed(); });
    bool swapped = false;
    QTimer swap;
    swap.setInterval(10);
    QObject::connect(&swap, &QTimer::timeout, [&] {
        // The memory read over (its progress window gone), the run not yet at its erase.
        if (swapped || !window || !running() || window->downloadControl()->Upload().Loaded()) return;
        swapped = pty.withSimulator([&](zdsim::InstrumentSimulator& s) {
            if (s.blockRequests().isEmpty()) return false;
            s.setValue("IN", padded("SIM0002", s.value("IN")));
            s.setValue("XZ", padded("USERB", s.value("XZ")));
            s.setImage(imageB);
            s.clearLog();
            return true;
        });
    });
    swap.start();
    ASSERT_TRUE(startWindow());
    ASSERT_TRUE(waitFor([&] { return swapped && poweredOff() && !running(); }, 120000))
        << infoText().toStdString();
    swap.stop();

    const QList<QByteArray> askedOfB =
        pty.withSimulator([](zdsim::InstrumentSimulator& s) { return s.requestBodies(); });
    EXPECT_TRUE(askedOfB.contains("IN,R,"));
    EXPECT_EQ(erasesAndPowerOffs(askedOfB), QList<QByteArray>{"RO,W,"})
        << QByteArray(askedOfB.join(' ')).toStdString();
    EXPECT_EQ(runs(), 0);
    EXPECT_TRUE(pty.withSimulator([&](zdsim::InstrumentSimulator& s) { return s.image() == imageB; }));
    const QString told = modMain::LoadResText(5887, QStringLiteral("SIM0002"), serialA).trimmed();
    EXPECT_TRUE(infoText().contains(told)) << infoText().toStdString();
    EXPECT_TRUE(infoText().contains(modMain::LoadResText(5411).trimmed())) << infoText().toStdString();
    EXPECT_GT(query(QStringLiteral("SELECT COUNT(*) AS n FROM Log_Head WHERE SerialNo = ?"), {serialA})
                  .toInt(0, "n"),
              0);
    EXPECT_EQ(
        query(QStringLiteral("SELECT COUNT(*) AS n FROM Log_Head WHERE SerialNo = 'SIM0002'")).toInt(0, "n"),
        0);
}

}  // namespace
