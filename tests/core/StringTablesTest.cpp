/*
 * Checks the English and Japanese text tables against the list of numbers in use, against each
 * other, and through the lookup modMain::LoadResText. The fixture reads both resources raw before
 * each test, so placeholders can be compared unexpanded, while text() switches the language and
 * goes through the lookup. That language setting outlives a test, so TearDown puts it back to
 * System. A stored number outside kInUse counts as a section label, which makes the label check
 * depend on that list being complete.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include "core/modMain.h"
#include "platform/UiLanguage.h"

namespace {

// Every text number the program shows.
const std::pair<int, int> kInUse[] = {
    {99, 99},     {101, 101},     {300, 301},   {2001, 2001}, {3001, 3001}, {4001, 4001}, {5001, 5009},
    {5012, 5012}, {5021, 5048},   {5051, 5060}, {5062, 5063}, {5101, 5107}, {5151, 5165}, {5201, 5204},
    {5208, 5224}, {5226, 5226},   {5251, 5254}, {5301, 5373}, {5380, 5381}, {5386, 5387}, {5395, 5396},
    {5401, 5445}, {5447, 5495},   {5501, 5591}, {5601, 5657}, {5661, 5683}, {5701, 5704}, {5710, 5712},
    {5750, 5750}, {5780, 5784},   {6001, 6020}, {6024, 6024}, {6028, 6028}, {6032, 6032}, {6036, 6037},
    {6050, 6058}, {7001, 7011},   {7101, 7105}, {7201, 7204}, {8001, 8041}, {8056, 8056}, {9001, 9003},
    {9101, 9101}, {20001, 20011}, {5596, 5596}, {5786, 5786}, {5795, 5795}, {5796, 5798}, {5800, 5803},
    {5808, 5809}, {5811, 5825},   {5840, 5849}, {5870, 5870}, {5881, 5882}, {5884, 5884}, {5887, 5891},
    {5905, 5907},
    {5931, 5941}, {5951, 5952},   {5960, 5961}, {5970, 5970}, {5980, 5988}, {5776, 5778}, {5920, 5920},
    {5910, 5911},
};

// Expands the inclusive ranges in the order listed, so the result is not sorted: {300, 301} gives
// 300 and 301, and 5596 comes after 20011.
QList<int> inUseNumbers() {
    QList<int> numbers;
    for (const auto& [first, last] : kInUse)
        for (int n = first; n <= last; ++n) numbers << n;
    return numbers;
}

// The table as stored, for the checks that look at placeholders before expansion.
QHash<int, QString> rawTable(const char* resource) {
    QHash<int, QString> table;
    QFile file(resource);
    // EXPECT rather than ASSERT, because ASSERT only works in a function returning void. A bad
    // line is reported and reading goes on.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << resource;
    // Skipping empty parts keeps the newline at the end of the file from counting as a line
    // without a tab.
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    for (QString line : lines) {
        if (line.endsWith('\r')) line.chop(1);
        const qsizetype tab = line.indexOf('\t');
        // A position of -1 means no tab and 0 means no number before it; both fail.
        EXPECT_GT(tab, 0) << resource << ": " << line.toStdString();
        bool ok = false;
        const int number = line.left(tab).toInt(&ok);
        EXPECT_TRUE(ok) << resource << ": " << line.toStdString();
        EXPECT_FALSE(table.contains(number)) << resource << ": " << number << " twice";
        table.insert(number, line.mid(tab + 1));
    }
    return table;
}

// Returns the digits as a set, so order and repetition do not matter: "used for ~2 on ~1" gives 1
// and 2. The markers ~c and ~t are not collected.
QSet<QChar> argumentMarkers(const QString& text) {
    QSet<QChar> markers;
    static const QRegularExpression marker("~([0-9])");
    for (const auto& m : marker.globalMatch(text)) markers << m.captured(1).at(0);
    return markers;
}

// 5522 is cut out of its range because the tables differ there. 5590 and 5591 are in use too, but
// are not required to be equal.
bool sameInBothTables(int number) {
    return (number >= 20001 && number <= 20011) || (number >= 5501 && number <= 5589 && number != 5522);
}

class StringTables : public ::testing::Test {
protected:
    void SetUp() override {
        en = rawTable(":/strings/en.tsv");
        ja = rawTable(":/strings/ja.tsv");
    }
    void TearDown() override { platform::setUiLanguage(platform::UiLanguage::System); }

    QString text(platform::UiLanguage language, int number) {
        platform::setUiLanguage(language);
        return modMain::LoadResText(number);
    }

    QHash<int, QString> en, ja;
};

TEST_F(StringTables, EveryNumberInUseIsInBothTables) {
    QStringList missing;
    for (const auto& [language, name] :
         {std::pair{platform::UiLanguage::English, "en"}, std::pair{platform::UiLanguage::Japanese, "ja"}}) {
        for (int number : inUseNumbers()) {
            // Misses are collected instead of failing one by one, so a single message names them
            // together, in the form "en:5001".
            try {
                text(language, number);
            } catch (const modMain::MissingTextError&) {
                missing << QString("%1:%2").arg(name).arg(number);
            }
        }
    }
    EXPECT_TRUE(missing.isEmpty()) << missing.size() << " missing: " << missing.join(' ').toStdString();
}

TEST_F(StringTables, LanguageMarkAndKnownTexts) {
    EXPECT_EQ(text(platform::UiLanguage::English, 101), "EN");
    EXPECT_EQ(text(platform::UiLanguage::Japanese, 101), "JP");
    EXPECT_EQ(en.value(99), "It has already started.");
    EXPECT_EQ(en.value(300), "A data base is being used for ~2 on ~1.");
    EXPECT_EQ(en.value(2001), "New Data! Name - ~1");
    EXPECT_EQ(en.value(5549), "R : ~1");
    EXPECT_EQ(en.value(5552), "W : ~1");
    const char* words[] = {"Over", "Fail", "Warn", "Alrm", "Stel", "TWA",
                           "CLG",  "Norm", "Cal.", "Max",  "Min"};
    for (int i = 0; i < 11; ++i) EXPECT_EQ(en.value(20001 + i), words[i]) << 20001 + i;
    // Japanese where the language matters.
    static const QRegularExpression kana("[\\x{3040}-\\x{30FF}\\x{4E00}-\\x{9FFF}]");
    // One hiragana, katakana or kanji character is enough to show that the text was translated.
    for (int number : {99, 300, 301, 5301, 7001})
        EXPECT_TRUE(ja.value(number).contains(kana)) << number << ": " << ja.value(number).toStdString();
}

TEST_F(StringTables, LanguageFreeTextsAreIdentical) {
    for (int number : inUseNumbers()) {
        // A number missing from the English table is skipped here and left to the first test. One
        // missing only from the Japanese table compares as an empty text.
        if (sameInBothTables(number) && en.contains(number)) {
            EXPECT_EQ(ja.value(number), en.value(number)) << number;
        }
    }
    // The one serial-log text that differs: four dashes in English, three in Japanese.
    EXPECT_TRUE(en.value(5522).startsWith("----")) << en.value(5522).toStdString();
    // Both conditions together mean exactly three leading dashes.
    EXPECT_TRUE(ja.value(5522).startsWith("---") && !ja.value(5522).startsWith("----"))
        << ja.value(5522).toStdString();
}

TEST_F(StringTables, SectionLabelsAreTheSameAndJapaneseHasOneMore) {
    const QList<int> numbers = inUseNumbers();
    const QSet<int> used(numbers.begin(), numbers.end());
    int enLabels = 0, jaLabels = 0;
    for (auto it = en.cbegin(); it != en.cend(); ++it) {
        // An entry is a label merely because kInUse does not list it, as with 5300 just below the
        // range from 5301. A new program text must be added to kInUse, or it is counted as a label
        // here.
        if (used.contains(it.key())) continue;
        ++enLabels;
        EXPECT_EQ(ja.value(it.key()), it.value()) << "label " << it.key();
    }
    for (auto it = ja.cbegin(); it != ja.cend(); ++it)
        if (!used.contains(it.key())) ++jaLabels;
    // The English labels were all compared with their Japanese partners above, so the surplus one
    // is a label that only the Japanese table has.
    EXPECT_EQ(jaLabels, enLabels + 1);
    EXPECT_EQ(en.value(5300), "frmMain_Msgbox");
}

TEST_F(StringTables, PlaceholdersMatchBetweenTheTables) {
    for (auto it = en.cbegin(); it != en.cend(); ++it) {
        if (!ja.contains(it.key())) continue;
        EXPECT_EQ(argumentMarkers(ja.value(it.key())), argumentMarkers(it.value()))
            << it.key() << "\n en: " << it.value().toStdString()
            << "\n ja: " << ja.value(it.key()).toStdString();
    }
    // The tables write ~c and ~t in lower case, use ~1 to ~5 only, and no text ends with a tilde.
    static const QRegularExpression badMarker("~(?![ct1-5])");
    for (const auto* table : {&en, &ja}) {
        for (auto it = table->cbegin(); it != table->cend(); ++it) {
            // The lookahead also rejects a tilde at the end of a text, where nothing follows it.
            // "~6" and "~C" fail as well.
            EXPECT_FALSE(it.value().contains(badMarker)) << it.key() << ": " << it.value().toStdString();
            EXPECT_LE(it.key(), 32767) << "numbers are 16-bit";
        }
    }
}

TEST_F(StringTables, ExpansionKeepsArgumentsInBothLanguages) {
    for (const auto language : {platform::UiLanguage::English, platform::UiLanguage::Japanese}) {
        platform::setUiLanguage(language);
        // The English text 300 names ~2 before ~1. The check asks only that both arguments appear,
        // not where.
        const QString t = modMain::LoadResText(300, "PC-A", "someone");
        EXPECT_TRUE(t.contains("PC-A") && t.contains("someone")) << t.toStdString();
    }
}

}  // namespace
