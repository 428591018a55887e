// What texts need, measured by their shape where a font's digits allow it: every text's advance is
// still its own, in a font of alike digits, one that kerns two digits, one whose digits differ in
// width and one that kerns a digit with a letter; and a column of dates costs one measure.
#include <gtest/gtest.h>

#include <QHash>
#include <QString>

#include <functional>

#include "platform/widgets/TextMeasure.h"

namespace {

// A font of whole-pixel widths and kerning pairs: a text's advance is the sum of its characters'
// widths and of the pairs' kerning.
struct Font {
    QHash<QChar, int> widths;
    QHash<QString, int> kerning;  // two characters, and what they add

    int advance(const QString& text) const {
        int total = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            total += widths.value(text[i], 7);
            if (i > 0) total += kerning.value(text.mid(i - 1, 2), 0);
        }
        return total;
    }
};

Font alikeDigits() {
    Font f;
    for (char d = '0'; d <= '9'; ++d) f.widths.insert(QLatin1Char(d), 8);
    f.widths.insert(QLatin1Char('/'), 4);
    f.widths.insert(QLatin1Char(':'), 3);
    f.widths.insert(QLatin1Char(' '), 3);
    return f;
}

TEST(TextMeasure, EveryTextMeasuresItsOwnAdvance) {
    Font kernedOnes = alikeDigits();
    kernedOnes.kerning.insert(QStringLiteral("11"), -2);
    Font proportional = alikeDigits();
    proportional.widths.insert(QLatin1Char('1'), 5);
    Font kernedLetter = alikeDigits();
    kernedLetter.kerning.insert(QStringLiteral("T1"), -3);
    kernedLetter.kerning.insert(QStringLiteral("7/"), -1);
    const struct {
        const char* what;
        Font font;
    } fonts[] = {{"digits alike", alikeDigits()},
                 {"\"11\" kerned", kernedOnes},
                 {"a narrow 1", proportional},
                 {"\"T1\" and \"7/\" kerned", kernedLetter}};
    const QStringList texts = {"2026/12/17 10:15:00",
                               "1111/11/11 11:11:11",
                               "2000/07/01 0:00:00",
                               "T1",
                               "T11",
                               "1T",
                               "0",
                               "11",
                               "12.5 vol%",
                               "-----",
                               "No date (clock reset)",
                               "7/7/77"};
    for (const auto& f : fonts) {
        platform::TextMeasure measure([&](const QString& t) { return f.font.advance(t); },
                                      [&](const QString& t) { return qreal(f.font.advance(t)); });
        for (int pass = 0; pass < 2; ++pass)  // measured, then from what was measured
            for (const QString& text : texts)
                EXPECT_EQ(measure.advance(text), f.font.advance(text))
                    << f.what << ": " << text.toStdString();
    }
}

TEST(TextMeasure, AColumnOfDatesCostsOneMeasureWhereTheDigitsAreAlike) {
    const Font font = alikeDigits();
    int measured = 0;
    platform::TextMeasure measure(
        [&](const QString& t) {
            ++measured;
            return font.advance(t);
        },
        [&](const QString& t) { return qreal(font.advance(t)); });
    for (int day = 1; day <= 28; ++day)
        for (int hour = 10; hour < 24; ++hour)
            measure.advance(
                QStringLiteral("2026/12/%1 %2:15:00").arg(day, 2, 10, QLatin1Char('0')).arg(hour));
    EXPECT_EQ(measured, 1);
    measure.advance(QStringLiteral("2026/12/01 9:15:00"));  // another shape
    EXPECT_EQ(measured, 2);
}

}  // namespace
