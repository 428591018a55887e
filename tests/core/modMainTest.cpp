/*
 * Checks the text, key-filter, date, tree-key, locale and font helpers of modMain against fixed
 * expected results, mostly through tables of cases run in a loop. The text lookups depend on two
 * pieces of state outside the test: the interface language and an optional injected text table.
 * Tests that touch either use the TextTest fixture, which sets the language to English beforehand
 * and undoes both afterwards. The remaining tests call functions with plain values and need no
 * setup.
 */
#include <gtest/gtest.h>

#include <QLocale>

#include "core/modMain.h"
#include "platform/OleDate.h"
#include "platform/UiLanguage.h"

namespace {

// Pins the interface language and clears any injected table after each test.
class TextTest : public ::testing::Test {
protected:
    // The language is set through a free function and outlives the fixture object, so it is pinned
    // before each test and handed back to System afterwards. Without that, a test that ends in
    // another language would change the texts seen by later ones.
    void SetUp() override { platform::setUiLanguage(platform::UiLanguage::English); }
    void TearDown() override {
        modMain::setTextTableForTesting(std::nullopt);
        platform::setUiLanguage(platform::UiLanguage::System);
    }
};

// The number after the marker picks the argument, not its position in the sentence: "user" is the
// second argument yet appears first.
TEST_F(TextTest, Text300PlacesArgumentsByTheirMarkerNumbers) {
    EXPECT_EQ(modMain::LoadResText(300, "PC1", "user"), "A data base is being used for user on PC1.");
}

// Switching back to English at the end shows that the table is chosen on each call, not kept from
// the first lookup.
TEST_F(TextTest, LanguageChoosesTheTable) {
    EXPECT_EQ(modMain::LoadResText(101), "EN");
    platform::setUiLanguage(platform::UiLanguage::Japanese);
    EXPECT_EQ(modMain::LoadResText(101), "JP");
    platform::setUiLanguage(platform::UiLanguage::English);
    EXPECT_EQ(modMain::LoadResText(101), "EN");
}

TEST_F(TextTest, PlaceholderExpansion) {
    // A digit marker takes the argument of that number, counted from 1; ~c gives CR LF and ~t a
    // tab, in either letter case. A marker that matches nothing disappears, as does a lone ~ at
    // the end.
    modMain::setTextTableForTesting(QHash<int, QString>{
        {1, "A data base is being used for ~2 on ~1."},
        {2, "line~cbreak~Cagain"},
        {3, "a~tb~Tc"},
        {4, "[~0][~9][~q][~Q]"},
        {5, "~1/~1/~3"},
        {6, "plain"},
        {7, "end~"},
    });
    struct Case {
        int number;
        QVariantList args;
        QString expected;
    };
    // Text 5 has no ~2, so the second argument never shows: 12, 2.5 and true give "12/12/True".
    // The 0.1f case demands the short form "0.1", not the digits of the float widened to double.
    const Case cases[] = {
        {1, {"PC1", "user"}, "A data base is being used for user on PC1."},
        {1,
         {"PC1"},
         "A data base is being used for  on PC1."},  // missing ~2: the marker goes, the rest stays
        {1, {}, "A data base is being used for  on ."},
        {2, {}, "line\r\nbreak\r\nagain"},
        {3, {}, "a\tb\tc"},
        {4,
         {"x", "y", "z", "4", "5", "6", "7", "8", "nine"},
         "[][nine][][]"},  // ~0 and unknown letters give nothing
        {5, {"a", "b", "c"}, "a/a/c"},
        {6, {"ignored"}, "plain"},
        {7, {}, "end"},
        // An argument holding markers is inserted as it is and never expanded in turn.
        {1, {"~1~1~c", "~2"}, "A data base is being used for ~2 on ~1~1~c."},
        // Argument types as the runtime shows them.
        {5, {12, 2.5f, true}, "12/12/True"},
        {5, {QVariant(0.1f), QVariant(), qint16(-7)}, "0.1/0.1/-7"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(modMain::LoadResTextArgs(c.number, c.args), c.expected) << "text " << c.number;
}

TEST_F(TextTest, VariadicArgumentsKeepTheirOrder) {
    // With the markers reversed, the result is 3.5, then 2, then a, which run together as "3.52a".
    modMain::setTextTableForTesting(QHash<int, QString>{{1, "~3~2~1"}});
    EXPECT_EQ(modMain::LoadResText(1, QStringLiteral("a"), 2, 3.5f), "3.52a");
}

TEST_F(TextTest, MissingNumberIsAnErrorForTheCaller) {
    try {
        modMain::LoadResText(4242);
        FAIL() << "no error";
    } catch (const modMain::MissingTextError& e) {
        EXPECT_EQ(e.number(), 4242);
    }
    // An injected table replaces the built-in one entirely. Number 101, found in the language
    // test, is therefore missing here and throws.
    modMain::setTextTableForTesting(QHash<int, QString>{{1, "x"}});
    EXPECT_THROW(modMain::LoadResText(101), modMain::MissingTextError);
}

// Blank text gives 16 dashes for kinds 0 and 1, 20 dashes for kinds 2 and 3, and a single star for
// the other kinds tried. Text with content ignores these placeholders and only loses its outer
// spaces.
TEST(DashIfBlank, PlaceholdersByKind) {
    struct Case {
        QString text;
        int kind;
        QString expected;
    } const cases[] = {
        {"   ", 2, QString(20, '-')},
        {"  AB  ", 0, "AB"},
        {"", 4, "*"},
        {"", 0, QString(16, '-')},
        {"", 1, QString(16, '-')},
        {"", 3, QString(20, '-')},
        {"", -1, "*"},
        {"A B", 1, "A B"},
        {"\tX", 0, "\tX"},  // tabs are not blanks
    };
    for (const Case& c : cases)
        EXPECT_EQ(modMain::DashIfBlank(c.text, c.kind), c.expected)
            << c.text.toStdString() << " kind " << c.kind;
}

TEST(KeyFilters, OptionAndIdKeysDifferOnlyInStarUnderscoreSlash) {
    struct Case {
        int key;
        bool option, id;
    } const cases[] = {
        {8, true, true},     {' ', true, true},      {'*', true, false},  {'-', true, true},
        {'_', false, true},  {'/', false, true},     {'0', true, true},   {'9', true, true},
        {'A', true, true},   {'Z', true, true},      {'a', true, true},   {'z', true, true},
        {'.', false, false}, {'@', false, false},    {'[', false, false}, {13, false, false},
        {0, false, false},   {0x3042, false, false}, {-1, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(modMain::IsValidOptionKey(c.key), c.option) << "key " << c.key;
        EXPECT_EQ(modMain::IsValidIdKey(c.key), c.id) << "key " << c.key;
    }
    // Outside the listed characters the two filters agree.
    for (int key = 0; key < 256; ++key) {
        if (key != '*' && key != '_' && key != '/') {
            EXPECT_EQ(modMain::IsValidOptionKey(key), modMain::IsValidIdKey(key)) << "key " << key;
        }
    }
}

// Empty text passes both checks, so a caller that needs content has to test for it separately.
TEST(TextTests, IdTextAndDigits) {
    struct Case {
        QString text;
        bool idText, digits;
    } const cases[] = {
        {"", true, true},
        {"0123456789", true, true},
        {"ST-01_A/b c", true, false},
        {QString::fromUtf8("駅A"), false, false},
        {"A*", false, false},
        {"12.5", false, false},
        {"12 ", true, false},
        {QString::fromUtf8("１２"), false, false},  // full-width digits are not ASCII
    };
    for (const Case& c : cases) {
        EXPECT_EQ(modMain::IsValidIdText(c.text), c.idText) << c.text.toStdString();
        EXPECT_EQ(modMain::IsAllDigits(c.text), c.digits) << c.text.toStdString();
    }
}

// The value is looked at before the date: -118 gives dashes even when the date is bad too. A value
// of -101 has no such effect and the date is shown.
TEST(PeakDate, DamagedWordThenBadDateThenDate) {
    const platform::OleDate date = platform::makeDate(2024, 3, 7, 14, 5, 9);
    struct Case {
        float value;
        platform::OleDate date;
        QString expected;
    } const cases[] = {
        {-118, platform::kBadDate, "-----"}, {-118, date, "-----"},
        {5, platform::kBadDate, "*****"},    {5, date, "03/07 14:05:09"},
        {-101, date, "03/07 14:05:09"},      {0, platform::makeDate(2023, 12, 31, 0, 0, 0), "12/31 00:00:00"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(modMain::FormatMaxDate(c.value, c.date), c.expected);
        EXPECT_EQ(modMain::FormatMinDate(c.value, c.date), c.expected);
    }
}

// In these patterns mm is the month and nn the minutes. "General Date" leaves the hour unpadded,
// so one second past midnight reads 0:00:01.
TEST(DateText, TheBadDateMarkerShowsAsDamagedEveryOtherDateInItsPattern) {
    EXPECT_EQ(modMain::DateText(platform::kBadDate, "General Date"), "*****");
    EXPECT_EQ(modMain::DateText(platform::kBadDate, "yyyy/mm/dd hh:nn:ss"), "*****");
    EXPECT_EQ(modMain::DateText(platform::makeDate(2024, 3, 7, 14, 5, 9), "yyyy/mm/dd hh:nn:ss"),
              "2024/03/07 14:05:09");
    EXPECT_EQ(modMain::DateText(platform::makeDate(1900, 1, 1, 0, 0, 1), "General Date"),
              "1900/01/01 0:00:01");
}

TEST(TreeKeys, LeadingNumberDropLastTwoLastWord) {
    struct Case {
        QString key;
        qint32 number;
        QString dropped, last;
    } const cases[] = {
        {"0 #", 0, "0", "#"},
        {"12 G", 12, "12", "G"},
        {"123456 a", 123456, "123456", "a"},
        {"2147483647 K", 2147483647, "2147483647", "K"},
        {"", 0, "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(modMain::LeadingNumber(c.key), c.number) << c.key.toStdString();
        EXPECT_EQ(modMain::DropLastTwo(c.key), c.dropped) << c.key.toStdString();
        EXPECT_EQ(modMain::LastWord(c.key), c.last) << c.key.toStdString();
    }
    // DropLastTwo cuts two characters whatever they are, so it yields the number only for keys
    // ending in a blank and one character.
    EXPECT_EQ(modMain::DropLastTwo("AB"), "");
    EXPECT_EQ(modMain::DropLastTwo("SER 2401 S"), "SER 2401");
    EXPECT_EQ(modMain::LastWord("G"), "G");
    EXPECT_EQ(modMain::LastWord("one two three "), "three");
    EXPECT_EQ(modMain::LastWord("a   b"), "b");
}

// An empty key reads as 0, but these throw: digits with no blank after them, a blank alone, a
// leading word, and a number too large for qint32.
TEST(TreeKeys, LeadingNumberOfANonKeyIsAConversionError) {
    for (const char* key : {"G", "x G", "12", " ", "99999999999 G"})
        EXPECT_THROW(modMain::LeadingNumber(key), modMain::KeyConversionError) << key;
}

TEST(Locale, LanguageIdsAndTheTwoItems) {
    EXPECT_EQ(modMain::MakeLangID(0, 1), 1024);
    EXPECT_EQ(modMain::MakeLangID(9, 1), 1033);
    EXPECT_EQ(modMain::MakeLangID(0x11, 1), 1041);
    // The second part is shifted left by 10 bits and the first added: 0x109 is cut to 9 and 0x101
    // to 1, giving 1 * 1024 + 9 = 1033.
    EXPECT_EQ(modMain::MakeLangID(0x109, 0x101), 1024 + 9);  // each part taken to 8 bits
    EXPECT_EQ(modMain::MakeLCID(1041), 1041);
    EXPECT_EQ(modMain::GetUserLocaleInfo(modMain::LOCALE_ICALENDARTYPE).toInt(), 1);
    const QString pattern = modMain::GetUserLocaleInfo(modMain::LOCALE_SSHORTDATE);
    // The order and separators depend on the machine's locale, so only the presence of day, month
    // and year letters is checked.
    EXPECT_TRUE(pattern.contains('d') && pattern.contains('M') && pattern.contains('y'))
        << pattern.toStdString();
    EXPECT_EQ(modMain::GetUserLocaleInfo(0x2), "");
}

TEST(Font, CopyFontCopiesEveryProperty) {
    // A property that CopyFont missed would show only if its value here differs from that of a
    // default-built target, so give any new property a distinct value.
    const FontDescription source{true, 128, true, "Noto Sans CJK JP", 10.5, true, true, 700};
    FontDescription target;
    modMain::CopyFont(target, source);
    EXPECT_EQ(target, source);
}

}  // namespace
