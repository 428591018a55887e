// Every dialog goes through one door: while an instrument sequence runs, none opens (whoever
// supplies the dialogs) and each answers as its Cancel would; a refused question is told as not
// asked, a refused message with what it would have said; the sequence's own question opens. A
// second sequence does not start while one runs.
#include <gtest/gtest.h>

#include "platform/RunningSequence.h"
#include "platform/widgets/Dialogs.h"

namespace {

using namespace platform;

// Counts what reaches it and answers Yes, a file and a choice.
class CountingDialogs final : public Dialogs {
public:
    CountingDialogs() { setDialogs(this); }
    ~CountingDialogs() override { setDialogs(nullptr); }
    int msgBox(const QString&, int, const QString&) override { return ++opened, vbYes; }
    QString openFileName(const QString&, const QString&, const QString&, int*) override {
        return ++opened, QStringLiteral("in.csv");
    }
    QString saveFileName(const QString&, const QString&, const QString&, int*) override {
        return ++opened, QStringLiteral("out.csv");
    }
    bool chooseFont(QFont*) override { return ++opened, true; }
    bool chooseColor(QColor*) override { return ++opened, true; }
    int opened = 0;
};

class DialogsTest : public ::testing::Test {
protected:
    void SetUp() override {
        setRefusalTeller([this](Refused what, const QString& text) { told << Told{what, text}; });
    }
    void TearDown() override { setRefusalTeller({}); }

    // Opens one of each kind; how many answered as opened.
    int openEach() {
        QFont font;
        QColor colour;
        int index = 1;
        return int(dialogs().msgBox(QStringLiteral("Sure?"), vbYesNo, QString()) == vbYes) +
               int(dialogs().openFileName({}, {}, {}, &index) == QLatin1String("in.csv")) +
               int(dialogs().saveFileName({}, {}, {}, &index) == QLatin1String("out.csv")) +
               int(dialogs().chooseFont(&font)) + int(dialogs().chooseColor(&colour));
    }

    struct Told {
        Refused what;
        QString text;
        bool operator==(const Told&) const = default;
    };

    CountingDialogs installed;
    QList<Told> told;
};

TEST_F(DialogsTest, WhileASequenceRunsNoneOpensAndEachAnswersAsItsCancel) {
    const RunningSequence running;
    struct Case {
        int style;
        int answer;
        Told told;
    };
    const QString text = QStringLiteral("The file is there.");
    for (const Case& c : {Case{vbOKOnly | vbExclamation, vbOK, {Refused::Message, text}},
                          Case{vbOKCancel, vbCancel, {Refused::Question, {}}},
                          Case{vbYesNo | vbQuestion, vbNo, {Refused::Question, {}}},
                          Case{vbYesNoCancel | vbDefaultButton2, vbCancel, {Refused::Question, {}}}}) {
        SCOPED_TRACE(c.style);
        told.clear();
        EXPECT_EQ(dialogs().msgBox(text, c.style, QStringLiteral("T")), c.answer);
        EXPECT_EQ(told, QList<Told>{c.told});
    }
    told.clear();
    QFont font;
    QColor colour(Qt::red);
    EXPECT_EQ(dialogs().openFileName({}, {}, {}, nullptr), QString());
    EXPECT_EQ(dialogs().saveFileName({}, {}, {}, nullptr), QString());
    EXPECT_FALSE(dialogs().chooseFont(&font));
    EXPECT_FALSE(dialogs().chooseColor(&colour));
    EXPECT_EQ(colour, QColor(Qt::red));
    EXPECT_EQ(told, QList<Told>(4, Told{Refused::Window, {}}));
    EXPECT_EQ(installed.opened, 0);
    EXPECT_TRUE(sequenceHoldsWindows());
    EXPECT_FALSE(mayOpenWindow());
}

TEST_F(DialogsTest, TheSequencesOwnQuestionAndAnIdleProgramOpenThem) {
    EXPECT_EQ(openEach(), 5) << "no sequence";
    {
        const RunningSequence running;
        const SequenceQuestion own;
        EXPECT_EQ(openEach(), 5) << "the sequence's own question";
    }
    {
        const RunningSequence outer;
        { const RunningSequence inner; }
        EXPECT_EQ(openEach(), 0) << "a sequence still runs";
        EXPECT_EQ(told, (QList<Told>{{Refused::Question, {}},
                                     {Refused::Window, {}},
                                     {Refused::Window, {}},
                                     {Refused::Window, {}},
                                     {Refused::Window, {}}}));
    }
    EXPECT_EQ(openEach(), 5) << "every sequence over";
    EXPECT_EQ(installed.opened, 3 * 5);
}

// The one rule of the running sequence: a second start is refused while one runs, also while the
// first asks its own question; a start held back by a question waits for its answer; the end of
// the last sequence, and of the last hold, is told once.
TEST_F(DialogsTest, OneSequenceAtATimeAndTheEndIsTold) {
    int idle = 0;
    const int handler = addIdleHandler([&] { ++idle; });
    EXPECT_TRUE(maySequenceStart());
    EXPECT_TRUE(sequenceMayStartNow());
    {
        const RunningSequence first;
        EXPECT_TRUE(sequenceRunning());
        EXPECT_FALSE(maySequenceStart());
        {
            const SequenceQuestion own;
            EXPECT_FALSE(maySequenceStart());
            const RunningSequence nested;  // the power-off reset inside the automatic download
        }
        EXPECT_EQ(idle, 0) << "the first still runs";
        EXPECT_EQ(told, (QList<Told>(2, Told{Refused::Start, {}})));
    }
    EXPECT_EQ(idle, 1);
    EXPECT_TRUE(maySequenceStart());
    {
        const StartHold answering;
        EXPECT_TRUE(maySequenceStart()) << "the user's own command";
        EXPECT_FALSE(sequenceMayStartNow()) << "a start by itself waits for the answer";
    }
    EXPECT_EQ(idle, 2);
    EXPECT_TRUE(sequenceMayStartNow());
    removeIdleHandler(handler);
}

}  // namespace
