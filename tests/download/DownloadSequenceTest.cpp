// The download sequences end to end in one process: the real main window and download control,
// the device control on the simulated instrument, the ticks driven by the test. Each case gives
// the information-log lines with their colours, the serial-log sections and the buttons after.
#include "tests/download/DownloadFixture.h"

namespace {

constexpr long G = DownloadControl::kGreen, R = DownloadControl::kRed, BLUE = DownloadControl::kBlue,
               AUTO_START = DownloadControl::kAutoStart, AUTO_DONE = DownloadControl::kAutoDone;

// A text is kept by its resource number and turned into words by lines() only when a test body
// runs, so the table below stays readable.
struct Line {
    int text;
    long colour;
};

// Loads each text without arguments and trims it, so it suits only texts with nothing to fill in.
// The connect line carries the instrument's identity and is built in the test body instead.
std::vector<InfoLine> lines(const std::vector<Line>& wanted) {
    std::vector<InfoLine> out;
    for (const Line& l : wanted) out.push_back({modMain::LoadResText(l.text).trimmed(), l.colour});
    return out;
}

// The lines of a memory read with every kind imported.
const std::vector<Line> kImports = {{5465, G}, {5418, G}, {5419, G}, {5420, G}, {5467, G},
                                    {5468, G}, {5469, G}, {5423, G}, {5424, G}, {5425, G},
                                    {5447, G}, {5448, G}, {5449, G}, {5452, G}, {5453, G},
                                    {5454, G}, {5457, G}, {5458, G}, {5459, G}};

// The first list is taken by value and grown, so a shared list such as kImports stays as it is.
// Two opening lines and the 19 of kImports make the 21 lines a full manual download must show.
std::vector<Line> concat(std::vector<Line> a, const std::vector<Line>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The serial-log sections as serialSections() shows them: texts up to their date.
QString section(int text) {
    // Both arguments are filled with X and the text is cut at the date or at the first X,
    // whichever leaves less: "Abc X. Date = X" becomes "Abc". What remains is the fixed beginning,
    // which inOrder() uses as a prefix. A capital X in the fixed wording would cut it there too.
    return modMain::LoadResText(text, QStringLiteral("X"), QStringLiteral("X"))
        .section(QStringLiteral(". Date"), 0, 0)
        .section(QStringLiteral(" Date ="), 0, 0)
        .section(QStringLiteral("X"), 0, 0)
        .trimmed();
}

// Looks for the wanted texts as prefixes, in order, with other log lines allowed between them.
// Extra or repeated sections therefore go unnoticed here; an empty wanted list passes.
bool inOrder(const QStringList& log, const QStringList& wanted) {
    qsizetype at = 0;
    for (const QString& w : wanted) {
        while (at < log.size() && !log[at].startsWith(w)) ++at;
        if (at == log.size()) return false;
        // Steps past the matched line so that one line cannot serve two entries: a case that lists
        // section(5555) twice needs two such lines in the log.
        ++at;
    }
    return true;
}

struct SequenceCase {
    const char* name;
    std::function<void(DownloadFixture&)> arrange;
    int command;             // the download button clicked; -1: the automatic download on connect
    std::vector<Line> info;  // after the connect line (manual) or the whole log (automatic)
    QStringList serial;      // sections that appear in this order
    // Compared only for command 0; the zeros in the automatic cases are not checked.
    int completeLines;       // count of "All download sequence Finished" lines
    QString buttons;         // after the sequence (manual)
    bool imported;
    // These two default to 0, so a case that leaves them out still asserts that nothing was erased
    // and nothing ended.
    int erases = 0;
    int ends = 0;
};

// Takes over the fixture's tick hook and presses the upload button once, on the first tick where
// the condition holds. The hook keeps a reference to the fixture, while the condition is copied
// into it.
void cancelWhen(DownloadFixture& f, std::function<bool()> when) {
    f.onTick = [&f, when, done = false]() mutable {
        if (done || !when()) return;
        // Set before the click, so that a tick running inside the click cannot press the button
        // again.
        done = true;
        f.control->Upload().cmdUpload->click();
    };
}

const QString kUserCancel = QStringLiteral("= User Cancel =");
constexpr int kReadCancelled = 5800;  // the memory read was cancelled: no log was stored

std::vector<SequenceCase> cases() {
    return {
        {"ManualSuccess",
         [](DownloadFixture&) {},
         0,
         concat({{5414, G}, {5415, G}}, kImports),
         {section(5554), section(5517), section(5519), section(5523), section(5525),
          QStringLiteral("Snap Shot start"), QStringLiteral("Snap Shot finished[Time ="), section(5530),
          section(5531), section(5571), section(5573), section(5577), section(5579), section(5583),
          section(5585), section(5555)},
         1,
         "1 1 1 1 1 1 | set 1",
         true},
        {"CancelDuringInstrumentRead",
         [](DownloadFixture& f) { cancelWhen(f, [&f] { return f.sim.requestBodies().contains("HC,R,"); }); },
         0,
         {{5414, G}, {5462, R}},
         {section(5554), section(5517), kUserCancel, section(5589), section(5555), section(5555)},
         2,
         "1 1 0 0 1 0 | set 1",
         false},
        {"CancelDuringMemoryRead",
         [](DownloadFixture& f) { cancelWhen(f, [&f] { return f.sim.blockRequests().size() >= 3; }); },
         0,
         {{5414, G}, {5415, G}, {5465, G}, {kReadCancelled, R}},
         {section(5554), section(5523), kUserCancel, section(5555)},
         1,
         "1 1 0 0 1 0 | set 1",
         false},
        {"BlockTimeOutThenSuccess",
         [](DownloadFixture& f) {
             // The last number separates this case from BlockNeverComes: with 1 the repeat gets
             // its blocks and every import line follows, with -1 the repeat fails as well.
             f.sim.addFault({zdsim::SimFault::NoAnswer, "EP,R,", 4, 1});
         },
         0,
         concat({{5414, G}, {5415, G}}, kImports),
         {section(5554), section(5523), QStringLiteral("= timeout ="), section(5525), section(5555)},
         1,
         "1 1 1 1 1 1 | set 1",
         true},
        {"BlockNeverComes",
         [](DownloadFixture& f) {
             // The two time-out entries below need two separate log lines, one for the first
             // attempt and one for its repeat, before the read is given up with 5466.
             f.sim.addFault({zdsim::SimFault::NoAnswer, "EP,R,", 4, -1});
         },
         0,
         {{5414, G}, {5415, G}, {5465, G}, {5466, R}},
         {section(5554), section(5523), QStringLiteral("= timeout ="), QStringLiteral("= timeout =")},
         0,
         "1 1 0 0 1 0 | set 1",
         false},
        {"ImproperClockStopsBeforeTheMemory",
         [](DownloadFixture& f) { f.sim.setClockField("991399887766"); },
         0,
         {{5414, G}, {5416, R}, {5590, R}},
         {section(5554), section(5517), section(5520), section(5521)},
         0,
         "1 1 0 0 1 0 | set 1",
         false},
        {"AutomaticWithEraseAndTermination",
         [](DownloadFixture&) {
             modMain::AutoLoad = modMain::AutoRemoveData = modMain::AutoTerminate = true;
             StartSwitches::ModelSwitch = true;
         },
         -1,
         {{5410, AUTO_DONE}},
         {section(5501), section(5517), section(5519), section(5523), section(5585), section(5556),
          section(5557), section(5506), section(5507), section(5541), section(5510)},
         0,
         "",
         true,
         1,
         1},
        {"AutomaticFailure",
         [](DownloadFixture& f) {
             // The same removal and termination flags as in the successful automatic case, but
             // erases and ends stay 0: a failed read must neither clear the instrument nor end the
             // program.
             modMain::AutoLoad = modMain::AutoRemoveData = modMain::AutoTerminate = true;
             f.sim.addFault({zdsim::SimFault::NoAnswer, "EP,R,", 4, -1});
         },
         -1,
         {{5472, R}, {5411, R}},
         {section(5501), section(5523), section(5506), section(5507), section(5541), section(5511)},
         0,
         "",
         false,
         0,
         0},
        // The reset after the power-off empties the log: the cancel is told after it, with the
        // result.
        {"AutomaticCancelDuringMemoryRead",
         [](DownloadFixture& f) {
             modMain::AutoLoad = modMain::AutoRemoveData = modMain::AutoTerminate = true;
             // Waits for three block requests so that the cancel falls inside the memory read,
             // past the instrument read.
             cancelWhen(f, [&f] { return f.sim.blockRequests().size() >= 3; });
         },
         -1,
         {{kReadCancelled, R}, {5472, R}, {5411, R}},
         {section(5501), section(5523), kUserCancel, section(5506), section(5511)},
         0,
         "",
         false,
         0,
         0},
        {"AutomaticCancelDuringInstrumentRead",
         [](DownloadFixture& f) {
             modMain::AutoLoad = true;
             // Cancels while the instrument's values are still being read. The memory read is
             // never reached, so 5472 is absent from the expected lines, unlike in the two
             // failures above.
             cancelWhen(f, [&f] { return f.sim.requestBodies().contains("HC,R,"); });
         },
         -1,
         {{5462, R}, {5411, R}},
         {section(5501), section(5517), kUserCancel, section(5589), section(5506), section(5511)},
         0,
         "",
         false,
         0,
         0},
    };
}

// WithParamInterface adds only the parameter; the fixture already brings the GoogleTest base
// class, which TestWithParam would bring a second time.
class DownloadSequenceTest : public DownloadFixture, public ::testing::WithParamInterface<SequenceCase> {};

TEST_P(DownloadSequenceTest, LogsButtonsAndDatabase) {
    const SequenceCase& c = GetParam();
    // Must come before start(), so that the mode flags, faults and tick hook are in place when the
    // window and its control begin to work.
    c.arrange(*this);
    start();
    if (c.command >= 0) {
        ASSERT_TRUE(plugIn());
        // The state of a connected instrument with nothing read. The failed and cancelled manual
        // cases must end in this same state.
        ASSERT_EQ(buttons(), QStringLiteral("1 1 0 0 1 0 | set 1"));
        std::vector<InfoLine> want = {
            {modMain::LoadResText(5432, modMain::InstrumentIdText).trimmed(), BLUE}};
        const std::vector<InfoLine> rest = lines(c.info);
        want.insert(want.end(), rest.begin(), rest.end());
        // The checks that follow rely on click() returning only once the whole sequence is over.
        click(c.command);
        EXPECT_EQ(stepLines(), want);
        EXPECT_EQ(buttons(), c.buttons);
        EXPECT_FALSE(control->Upload().Loaded());
    } else {
        port->setCableConnected(true);
        // Both conditions are needed: before the run begins no sequence is running either, and the
        // power-off alone can come before the sequence has finished.
        ASSERT_TRUE(runUntil([&] { return sim.poweredOff() && !control->SequenceRunning(); }));
        // The reset after the power-off emptied the log: only the result line is left.
        EXPECT_EQ(stepLines(), lines(c.info));
        EXPECT_TRUE(page().chkAutoLoad[0]->isEnabled());
        EXPECT_TRUE(page().chkAutoLoad[1]->isEnabled());
        EXPECT_FALSE(window->CurrentInstrument().CommFlags());
    }
    EXPECT_EQ(modMain::RunState, 0);
    const QStringList log = serialSections();
    EXPECT_TRUE(inOrder(log, c.serial)) << log.join(QLatin1Char('\n')).toStdString();
    if (c.command == 0) {
        // count() compares whole lines, where inOrder() compares only beginnings. This catches a
        // surplus finish line that inOrder() would skip.
        EXPECT_EQ(log.count(section(5555)), c.completeLines);
    }
    // Checks both ways: a case without an import must leave no log head at all.
    EXPECT_EQ(rows("Log_Head") > 0, c.imported);
    EXPECT_EQ(sim.eraseCount(), c.erases);
    EXPECT_EQ(ends, c.ends);
    // Chosen by the case's name, so renaming BlockTimeOutThenSuccess without "TimeOut" would
    // silently drop this check.
    if (QString(c.name).contains(QLatin1String("TimeOut"))) {
        EXPECT_TRUE(uploadLabels.contains(QStringLiteral("One more time !")));
    }
}

// GoogleTest calls cases() while it registers the tests, before any fixture exists. So section()
// must be able to load texts that early, and each arrange step receives its fixture as an
// argument. The case names become part of the test names and must be unique, without spaces or
// punctuation.
INSTANTIATE_TEST_SUITE_P(Sequences, DownloadSequenceTest, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
