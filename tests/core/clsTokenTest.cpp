#include <gtest/gtest.h>

#include <QStringList>

#include <stdexcept>

#include "core/clsToken.h"

namespace {

QStringList tokensOf(const clsToken& t) {
    QStringList out;
    for (int i = 0; i < t.TokenCount(); ++i) out << t.Tokens(i);
    return out;
}

struct Config {
    const char* delimiters;
    const char* quotes;
    const char* comments;
};

clsToken make(const Config& c) {
    clsToken t;
    for (const QChar ch : QString::fromUtf8(c.delimiters)) t.AddDelimiters(QString(ch));
    for (const QChar ch : QString::fromUtf8(c.quotes)) t.AddStrings(QString(ch));
    for (const QChar ch : QString::fromUtf8(c.comments)) t.AddComments(QString(ch));
    return t;
}

constexpr Config kComma{",", "", ""};
constexpr Config kQuoted{",", "'", ""};
constexpr Config kSettings{"\t", "'", ";"};
constexpr Config kFull{",", "'", ";"};
constexpr Config kReply{"\r,", "", ""};

TEST(clsToken, TokenizingRules) {
    struct Case {
        Config config;
        QString line;
        QStringList tokens;
    } const cases[] = {
        {kComma, "A,,B", {"A", "B"}},
        {kComma, "", {}},
        {kComma, ",,,", {}},
        {kComma, " a , b ", {" a ", " b "}},  // blanks belong to the tokens
        {kQuoted, "'',x", {"", "x"}},
        {kQuoted, "ab'cd'", {"cd"}},        // an opening quote drops what came before it
        {kQuoted, "'cd'ef", {"cd", "ef"}},  // text after the closing quote starts a new token
        {kQuoted, "'a,b", {"a,b"}},         // a quote left open yields its text at the end
        {kFull, "'a;b',c", {"a;b", "c"}},
        {kReply, "OK,12,AB\r", {"OK", "12", "AB"}},
        {{"", "", ""}, "a b,c", {"a b,c"}},  // no sets: the whole line is one token
    };
    for (const Case& c : cases) {
        clsToken t = make(c.config);
        t.setSource(c.line);
        EXPECT_EQ(tokensOf(t), c.tokens) << c.line.toStdString();
        EXPECT_EQ(t.Source(), c.line);
    }
}

// The settings file doubles a quote inside a quoted text; other readers keep the plain rule, where
// the second quote ends the text and the third opens the next.
TEST(clsToken, DoubledQuotesReadAsOneOnlyWhenAsked) {
    struct Case {
        QString line;
        QStringList plain;
        QStringList doubled;
    } const cases[] = {
        {"'O''Brien'\tx", {"O", "Brien", "x"}, {"O'Brien", "x"}},
        {"''\tx", {"", "x"}, {"", "x"}},  // an empty text stays empty
        {"''''", {"", ""}, {"'"}},
        {"'''lead'", {"", "lead"}, {"'lead"}},
        {"'a'';b'\t'c'", {"a", ";b", "c"}, {"a';b", "c"}},  // no comment inside the text
        {"x''y", {"", "y"}, {"", "y"}},                     // outside a text nothing changes
        {"'a'' ;c", {"a", " ;c"}, {"a' ;c"}},               // left open: its text at the end
    };
    for (const Case& c : cases) {
        for (const bool on : {false, true}) {
            clsToken t = make(kSettings);
            t.setDoubledQuotes(on);
            t.setSource(c.line);
            EXPECT_EQ(tokensOf(t), on ? c.doubled : c.plain) << c.line.toStdString() << " doubled " << on;
        }
    }
}

// The settings file carries a line break inside a text as #13 and #10 between a closing quote and
// the quote that reopens the text; without the rule, or where no quote reopens it, the codes are
// the token they always were.
TEST(clsToken, CodedLineBreaksGoOnWithTheTextOnlyWhenAsked) {
    struct Case {
        QString line;
        QStringList plain;
        QStringList coded;
    } const cases[] = {
        {"'a'#13#10'b'\tx", {"a", "b", "x"}, {"a\r\nb", "x"}},
        {"'a'#10'b'#13'c'", {"a", "b", "c"}, {"a\nb\rc"}},
        {"''#10''", {"", ""}, {"\n"}},
        {"'a'''#10'''b'", {"a'", "'b"}, {"a'\n'b"}},          // quotes of the text on both sides
        {"'a'#10\tb", {"a", "#10", "b"}, {"a", "#10", "b"}},  // no reopening quote: as before
        {"'a'#10", {"a", "#10"}, {"a", "#10"}},
        {"'a'#100'b'", {"a", "b"}, {"a", "b"}},  // #100 is no code
        {"'a'#9'b'", {"a", "b"}, {"a", "b"}},
        {"a#10'b'", {"b"}, {"b"}},  // outside a text nothing changes
        {"'#10'", {"#10"}, {"#10"}},
    };
    for (const Case& c : cases) {
        for (const bool on : {false, true}) {
            clsToken t = make(kSettings);
            t.setDoubledQuotes(true);
            t.setCodedLineBreaks(on);
            t.setSource(c.line);
            EXPECT_EQ(tokensOf(t), on ? c.coded : c.plain) << c.line.toStdString() << " coded " << on;
        }
    }
}

TEST(clsToken, CommentKeepsTheRestOfTheLineInTheNextSlotUncounted) {
    clsToken t = make(kSettings);
    t.setSource(";a note\there");
    EXPECT_EQ(t.TokenCount(), 0);
    EXPECT_EQ(t.Tokens(0), "a note\there");

    t.setSource("Key\tValue;note");  // the value is lost, the note lands in slot 1
    EXPECT_EQ(t.TokenCount(), 1);
    EXPECT_EQ(t.Tokens(0), "Key");
    EXPECT_EQ(t.Tokens(1), "note");
}

TEST(clsToken, LaterSetsWinInCharClass) {
    clsToken t;
    t.AddDelimiters(";");
    t.AddDelimiters("x");
    t.AddStrings("x");
    t.AddComments(";");
    t.AddDelimiters("ab");  // longer than one character: never matches
    EXPECT_EQ(t.CharClass(";"), 3);
    EXPECT_EQ(t.CharClass("x"), 2);
    EXPECT_EQ(t.CharClass("X"), 0);  // case counts
    EXPECT_EQ(t.CharClass("ab"), 1);
    EXPECT_EQ(t.CharClass("a"), 0);
    EXPECT_EQ(t.CharClass(""), 0);
    t.AddDelimiters("");  // an empty entry does not make the empty text a delimiter
    t.AddComments("");
    EXPECT_EQ(t.CharClass(""), 0);
    t.setSource("ab");
    EXPECT_EQ(tokensOf(t), QStringList{"ab"});
}

TEST(clsToken, OldSlotsSurviveAShorterLine) {
    clsToken t = make(kComma);
    t.setSource("a,b,c");
    t.setSource("z");
    EXPECT_EQ(t.TokenCount(), 1);
    EXPECT_EQ(t.Tokens(0), "z");
    EXPECT_EQ(t.Tokens(1), "b");
    EXPECT_EQ(t.Tokens(2), "c");
}

QString numberedLine(int count) {
    QStringList parts;
    for (int i = 0; i < count; ++i) parts << QString::number(i);
    return parts.join(',');
}

TEST(clsToken, FiftyOneTokensFitButSlot50ReadsEmptyAndA52ndIsAnError) {
    clsToken t = make(kComma);
    t.setSource(numberedLine(51));
    EXPECT_EQ(t.TokenCount(), 51);
    EXPECT_EQ(t.Tokens(49), "49");
    EXPECT_EQ(t.Tokens(50), "");
    EXPECT_EQ(t.Tokens(-1), "");

    EXPECT_THROW(t.setSource(numberedLine(52)), std::out_of_range);
    EXPECT_EQ(t.TokenCount(), 51);
    EXPECT_EQ(t.Tokens(0), "0");

    // A comment after 51 tokens has no slot either.
    clsToken c = make(kFull);
    EXPECT_THROW(c.setSource(numberedLine(51) + ",;note"), std::out_of_range);
    EXPECT_EQ(c.TokenCount(), 51);
}

TEST(clsToken, TokenWritesAreBoundedTo0Through50) {
    clsToken t;
    t.setTokens(0, "first");
    t.setTokens(50, "last");
    EXPECT_EQ(t.Tokens(0), "first");
    EXPECT_EQ(t.Tokens(50), "");  // written, but never read back
    EXPECT_THROW(t.setTokens(51, "x"), std::out_of_range);
    EXPECT_THROW(t.setTokens(-1, "x"), std::out_of_range);
    t.setTokenCount(3);
    EXPECT_EQ(t.TokenCount(), 3);
}

TEST(clsToken, SetsHoldTenEntriesAndReadWithinTheirCount) {
    clsToken t;
    for (int i = 0; i < 11; ++i) t.AddDelimiters(QString(QChar('a' + i)));
    EXPECT_EQ(t.Delimiters(9), "j");
    EXPECT_EQ(t.Delimiters(10), "");
    t.setSource("xkx");  // the eleventh, "k", was ignored
    EXPECT_EQ(tokensOf(t), QStringList{"xkx"});

    t.AddStrings("'");
    t.AddStrings("\"");
    EXPECT_EQ(t.StringRanges(0), "'");
    EXPECT_EQ(t.StringRanges(1), "\"");
    EXPECT_EQ(t.StringRanges(2), "");
    EXPECT_EQ(t.StringRanges(-1), "");

    // Writing an entry beyond the count changes nothing that reads or tokenizes.
    t.setStringRanges(5, "|");
    EXPECT_EQ(t.StringRanges(5), "");
    EXPECT_EQ(t.CharClass("|"), 0);
    t.setStringRanges(1, "#");
    EXPECT_EQ(t.StringRanges(1), "#");
    t.setStringRanges(10, "?");  // ignored

    t.AddComments(";");
    EXPECT_EQ(t.Comments(0), ";");
    t.ClearComments();
    EXPECT_EQ(t.Comments(0), "");
    t.ClearDelimiters();
    t.setSource("a,b");
    EXPECT_EQ(tokensOf(t), QStringList{"a,b"});
}

TEST(clsToken, TabConversions) {
    EXPECT_EQ(clsToken::TabsToCommas("a\tb\t"), "a,b,");
    EXPECT_EQ(clsToken::TabsToSpaces("a\tb"), "a b");
}

}  // namespace
