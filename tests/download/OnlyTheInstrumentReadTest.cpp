// Every command that reads the memory or writes into the instrument acts only on the instrument read.
// Just before it acts, the serial number on the link is read again, and a memory read is stored only
// when the serial number right after it is the one before: another instrument behind the same port (a
// cradle, a hub: the line shows no change) is read, written and erased nothing, told on the screen,
// and the pages show no instrument until it is read; an instrument that does not answer that read is
// sent nothing more. A question answered after the link changed acts on nothing, and the buttons a
// question gives back offer no command on the logs of an instrument not read since it connected.
#include <QTimer>

#include <utility>

#include "tests/download/AutomaticModeFixture.h"
#include "tests/settings/SetFixture.h"

namespace {

constexpr long R = DownloadControl::kRed;

QByteArray padded(const QByteArray& text, const QByteArray& like) {
    return text.leftJustified(like.size(), ' ');
}

// The commands the instrument was sent that write into it (the clock, settings, the power-off) or
// erase it.
QList<QByteArray> writesAndErases(const QList<QByteArray>& asked) {
    QList<QByteArray> out;
    for (const QByteArray& b : asked)
        if (b.mid(2, 3) == ",W," || b.startsWith("XC,")) out << b;
    return out;
}

// Answers every question Yes; while the next one is open, `whileAsked` runs first: what happens at the
// desk while the person reads it.
class ActingDialogs final : public platform::Dialogs {
public:
    ActingDialogs() { platform::setDialogs(this); }
    ~ActingDialogs() override { platform::setDialogs(nullptr); }

    int msgBox(const QString& prompt, int, const QString&) override {
        prompts << prompt;
        // Once: the box that tells what came of the answer is asked nothing more.
        if (const auto act = std::exchange(whileAsked, nullptr)) act();
        return platform::vbYes;
    }
    QString openFileName(const QString&, const QString&, const QString&, int*) override { return {}; }
    QString saveFileName(const QString&, const QString&, const QString&, int*) override { return {}; }
    bool chooseFont(QFont*) override { return false; }
    bool chooseColor(QColor*) override { return false; }

    std::function<void()> whileAsked;
    QStringList prompts;
};

// On the Set page's fixture: set points "Update" takes.
class OnlyTheInstrumentRead : public SetFixture {
protected:
    // Another instrument takes the first one's place: its own serial number and memory.
    void becomeAnother() {
        sim.setValue("IN", padded("SIM0002", sim.value("IN")));
        sim.setImage(imageB);
        sim.clearLog();
    }
    QString serialNoOfA() const { return QString::fromLatin1(sim.value("IN")).trimmed(); }

    // The person's commands, each as a click inside the event loop with the ticks running.
    enum class Command { CompleteDownload, DownloadLoggerData, Clear, PowerOff, Update, DateTimeSet };
    void run(Command command) {
        switch (command) {
            case Command::CompleteDownload:
                return click(DownloadControl::kCompleteDownload);
            case Command::DownloadLoggerData:
                return click(DownloadControl::kDownloadLoggerData);
            case Command::Clear:
                return click(DownloadControl::kClearLoggerData);
            case Command::PowerOff:
                return click(DownloadControl::kPowerOff);
            case Command::Update:
                withTicks([this] { return setControl().UpdateInstrument(); });
                return;
            case Command::DateTimeSet:
                withTicks([this] { return setControl().SetInstrumentClock(); });
                return;
        }
    }
    qint64 logsOf(const QString& serialNo) const {
        return platform::Database::open(modMain::DatabasePath)
            .query(QStringLiteral("SELECT COUNT(*) AS n FROM Log_Head WHERE SerialNo = ?"), {serialNo})
            .toInt(0, "n");
    }
    // An edit on the Set page for "Update" to write.
    void editUserId() { ins().setUserID(QStringLiteral("OPERATOR")); }

    const QByteArray imageB = everykind::image(2);
    ActingDialogs acting;
};

// A is downloaded; B takes its place behind the port that stays. "Clear Logger Data", Yes: B is
// asked its serial number and nothing else, its memory is as it was, the information log says why,
// and the pages show no instrument: the commands on the logs wait for a read. Once B is read, its
// own erase goes ahead.
TEST_F(OnlyTheInstrumentRead, ClearErasesNothingWhenAnotherInstrumentAnswersBehindThePort) {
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

// While the question of the erase, the power-off, "Update" or "Date/Time Set" is open, the cable is
// pulled, and another instrument may be plugged in: the Yes sends it nothing, the information log
// says so, and the commands on the instrument read stay disabled, as none was read on the new link.
TEST_F(OnlyTheInstrumentRead, AnAnswerGivenAfterTheLinkChangedActsOnNothing) {
    struct Case {
        const char* name;
        Command command;
        bool another;  // plugged in while the question is open
    };
    const Case cases[] = {{"clear, cable pulled", Command::Clear, false},
                          {"clear, another plugged in", Command::Clear, true},
                          {"power off, cable pulled", Command::PowerOff, false},
                          {"power off, another plugged in", Command::PowerOff, true},
                          {"update, another plugged in", Command::Update, true},
                          {"date/time set, cable pulled", Command::DateTimeSet, false},
                          {"date/time set, another plugged in", Command::DateTimeSet, true}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim.setImage(everykind::image());
        sim.setValue("IN", padded("ZD4410-000123", sim.value("IN")));
        startIn(QStringLiteral("asked%1").arg(n++));
        ASSERT_TRUE(plugIn());
        click(DownloadControl::kInstrumentInformation);
        ASSERT_EQ(buttons(), QStringLiteral("1 1 1 1 1 1 | set 1"));
        if (c.command == Command::Update) editUserId();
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
        run(c.command);
        acting.whileAsked = nullptr;
        ASSERT_TRUE(runUntil([&] { return !control->SequenceRunning(); }, 50));
        runUntil([] { return false; }, 50);  // a connect held by the question is handled now
        EXPECT_EQ(writesAndErases(sim.requestBodies()), QList<QByteArray>{});
        EXPECT_FALSE(sim.poweredOff());
        EXPECT_TRUE(sim.image() == (c.another ? imageB : everykind::image()));
        const std::vector<InfoLine> lines = stepLines();
        EXPECT_NE(std::find(lines.begin(), lines.end(), InfoLine{modMain::LoadResText(5888).trimmed(), R}),
                  lines.end());
        EXPECT_EQ(device().Connected(), c.another);
        EXPECT_FALSE(window->CurrentInstrument().CommFlags());
        EXPECT_FALSE(page().cmdDown[DownloadControl::kDownloadLoggerData]->isEnabled());
        EXPECT_FALSE(page().cmdDown[DownloadControl::kClearLoggerData]->isEnabled());
        for (QPushButton* write : {window->setPage()->cmdOption[0], window->setPage()->cmdOption[1]})
            EXPECT_FALSE(write->isEnabled()) << write->text().toStdString();
        if (c.another)
            for (int offered : {DownloadControl::kCompleteDownload, DownloadControl::kInstrumentInformation,
                                DownloadControl::kPowerOff})
                EXPECT_TRUE(page().cmdDown[size_t(offered)]->isEnabled()) << offered;
    }
}

// Every command on the instrument read, by hand and automatic: just before it acts, or while it reads
// the memory, the instrument behind the port changes (another answers from that request on) or stops
// answering its serial-number read. Nothing is written into the instrument or erased, nothing read
// from another, no log of a memory read that two instruments answered (or whose end no serial number
// confirmed) is stored, and the person is told; another instrument empties the pages.
TEST_F(OnlyTheInstrumentRead, EveryCommandActsOnlyOnTheInstrumentRead) {
    enum class Run { ByHand, Automatic, AutomaticWithRemoval };
    // What the database holds afterwards: what it held before the command, the logs of A only (read
    // whole before the erase's check), or no log at all.
    enum class Stored { AsBefore, LogsOfA, Nothing };
    struct Case {
        const char* name;
        Run run;
        Command command;  // by hand: the command; "Update" and "Date/Time Set" after an edit and a read
        bool another;     // another instrument answers, or none answers the serial-number read
        const char* at;   // from the nth request that begins so
        int nth;
        int told;  // the text the information log tells it with
        Stored stored;
    };
    using enum Command;
    using enum Run;
    using enum Stored;
    const Case cases[] = {
        {"download logger data, another", ByHand, DownloadLoggerData, true, "IN,R,", 1, 5889, Nothing},
        {"download logger data, no answer", ByHand, DownloadLoggerData, false, "IN,R,", 1, 5466, Nothing},
        {"complete download, another before the read", ByHand, CompleteDownload, true, "IN,R,", 2, 5889,
         Nothing},
        {"complete download, no answer before the read", ByHand, CompleteDownload, false, "IN,R,", 2, 5466,
         Nothing},
        {"complete download, another during the read", ByHand, CompleteDownload, true, "EP,R,", 2, 5890,
         Nothing},
        {"complete download, no answer after the read", ByHand, CompleteDownload, false, "IN,R,", 3, 5891,
         Nothing},
        {"clear, another", ByHand, Clear, true, "IN,R,", 1, 5887, AsBefore},
        {"clear, no answer", ByHand, Clear, false, "IN,R,", 1, 5435, AsBefore},
        {"update, another", ByHand, Update, true, "IN,R,", 1, 5882, AsBefore},
        {"update, no answer", ByHand, Update, false, "IN,R,", 1, 5430, AsBefore},
        {"date/time set, another", ByHand, DateTimeSet, true, "IN,R,", 1, 5882, AsBefore},
        {"date/time set, no answer", ByHand, DateTimeSet, false, "IN,R,", 1, 5439, AsBefore},
        {"automatic, another before the read", Automatic, {}, true, "IN,R,", 2, 5889, Nothing},
        {"automatic, no answer before the read", Automatic, {}, false, "IN,R,", 2, 5466, Nothing},
        {"automatic, another during the read", AutomaticWithRemoval, {}, true, "EP,R,", 2, 5890, Nothing},
        {"automatic, no answer after the read", AutomaticWithRemoval, {}, false, "IN,R,", 3, 5891, Nothing},
        {"automatic erase, another", AutomaticWithRemoval, {}, true, "IN,R,", 4, 5887, LogsOfA},
        {"automatic erase, no answer", AutomaticWithRemoval, {}, false, "IN,R,", 4, 5435, LogsOfA},
    };
    const QByteArray serialInA = sim.value("IN");
    const QString serialA = serialNoOfA();
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim.setValue("IN", serialInA);
        sim.setImage(everykind::image());
        sim.powerOn();
        const int erasesBefore = sim.eraseCount();
        qsizetype changedAt = -1;  // the request from which the instrument changed
        int seen = 0;
        const auto change = [&](const QByteArray& body) {
            if (!body.startsWith(c.at) || ++seen != c.nth) return;
            changedAt = sim.requestBodies().size() - 1;
            if (c.another) {
                sim.setValue("IN", padded("SIM0002", serialInA));
                sim.setImage(imageB);
            } else {
                sim.addFault(zdsim::SimFault{zdsim::SimFault::NoAnswer, "IN,R,", 0, -1});
            }
        };
        const QString folder = QStringLiteral("case%1").arg(n++);
        qint64 logsBefore = 0, powerEventsBefore = 0;
        if (c.run == ByHand) {
            modMain::AutoLoad = modMain::AutoRemoveData = false;
            startIn(folder);
            ASSERT_TRUE(plugIn());
            // Clear and the writes act on an instrument downloaded, "Download Logger Data" on one read.
            const bool downloaded = c.command == Command::Clear || c.command == Command::Update ||
                                    c.command == Command::DateTimeSet;
            if (c.command != Command::CompleteDownload)
                click(downloaded ? DownloadControl::kCompleteDownload
                                 : DownloadControl::kInstrumentInformation);
            ASSERT_EQ(ins().CommFlags(), c.command != Command::CompleteDownload);
            if (c.command == Command::Update) editUserId();
            logsBefore = rows("Log_Head");
            powerEventsBefore = rows("Power_Event");
            sim.clearLog();
            sim.setBeforeAnswer(change);
            run(c.command);
        } else {
            sim.setBeforeAnswer(change);
            automaticRun(folder, c.run == AutomaticWithRemoval);
            modMain::AutoLoad = modMain::AutoRemoveData = false;
        }
        sim.setBeforeAnswer({});
        sim.clearFaults();
        ASSERT_GE(changedAt, 0) << "the instrument never changed";
        const QList<QByteArray> afterChange = sim.requestBodies().mid(changedAt);

        // Nothing written or erased but the automatic download's power-off, nothing read from another.
        const QList<QByteArray> powerOff = c.run == ByHand ? QList<QByteArray>{} : QList<QByteArray>{"RO,W,"};
        EXPECT_EQ(writesAndErases(afterChange), powerOff) << QByteArray(afterChange.join(' ')).toStdString();
        EXPECT_EQ(sim.eraseCount(), erasesBefore);
        if (QByteArray(c.at) != "EP,R,")
            for (const QByteArray& b : afterChange) EXPECT_FALSE(b.startsWith("EP,R,")) << b.toStdString();
        switch (c.stored) {
            case AsBefore:
                EXPECT_EQ(rows("Log_Head"), logsBefore);
                EXPECT_EQ(rows("Power_Event"), powerEventsBefore);
                break;
            case LogsOfA:
                EXPECT_GT(rows("Log_Head"), 0);
                EXPECT_GT(logsOf(serialA), 0) << "A's power events";
                EXPECT_EQ(logsOf(QStringLiteral("SIM0002")), 0);
                break;
            case Nothing:
                EXPECT_EQ(rows("Log_Head"), 0);
                EXPECT_EQ(rows("Power_Event"), 0);
                break;
        }
        const QString told = c.another ? modMain::LoadResText(c.told, QStringLiteral("SIM0002"), serialA)
                                       : modMain::LoadResText(c.told);
        const std::vector<InfoLine> lines = stepLines();
        EXPECT_NE(std::find(lines.begin(), lines.end(), InfoLine{told.trimmed(), R}), lines.end())
            << told.toStdString();
        if (c.another) EXPECT_FALSE(ins().CommFlags()) << "the pages show the one read";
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
    EXPECT_EQ(writesAndErases(askedOfB), QList<QByteArray>{"RO,W,"})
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
