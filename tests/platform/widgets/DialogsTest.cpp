// Every dialog goes through one door: while an instrument sequence runs, none opens (whoever
// supplies the dialogs), each answers as its Cancel would and the refusal is told with what the
// box would have said; the sequence's own question opens.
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
        setWindowRefusal([this](const QString& text) { told << text; });
    }
    void TearDown() override { setWindowRefusal({}); }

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

    CountingDialogs installed;
    QStringList told;
};

TEST_F(DialogsTest, WhileASequenceRunsNoneOpensAndEachAnswersAsItsCancel) {
    const RunningSequence running;
    struct Case {
        int style;
        int answer;
    };
    for (const Case c : {Case{vbOKOnly, vbOK}, Case{vbOKCancel, vbCancel}, Case{vbYesNo | vbQuestion, vbNo},
                         Case{vbYesNoCancel | vbDefaultButton2, vbCancel}}) {
        SCOPED_TRACE(c.style);
        told.clear();
        EXPECT_EQ(dialogs().msgBox(QStringLiteral("The file is there."), c.style, QStringLiteral("T")),
                  c.answer);
        EXPECT_EQ(told, QStringList{QStringLiteral("The file is there.")});
    }
    told.clear();
    QFont font;
    QColor colour(Qt::red);
    EXPECT_EQ(dialogs().openFileName({}, {}, {}, nullptr), QString());
    EXPECT_EQ(dialogs().saveFileName({}, {}, {}, nullptr), QString());
    EXPECT_FALSE(dialogs().chooseFont(&font));
    EXPECT_FALSE(dialogs().chooseColor(&colour));
    EXPECT_EQ(colour, QColor(Qt::red));
    EXPECT_EQ(told, QStringList(4, QString()));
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
        EXPECT_EQ(told, (QStringList{QStringLiteral("Sure?"), {}, {}, {}, {}}));
    }
    EXPECT_EQ(openEach(), 5) << "every sequence over";
    EXPECT_EQ(installed.opened, 3 * 5);
}

}  // namespace
