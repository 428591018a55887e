/*
 * Tests a text for an instrument field in a fixed order, stopping at the first problem, and puts a
 * problem into words.
 */
#include "settings/InstrumentText.h"

#include "platform/CodePage.h"

namespace InstrumentText {

Problem Check(const QString& text, int width) {
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) return Problem::ControlCharacter;
    const platform::CodePage page = platform::instrumentCodePage();
    const QByteArray bytes = platform::encode(text, page);
    // A character the code page lacks does not survive the round trip, so any difference means the
    // text cannot be kept.
    if (platform::decode(bytes, page) != text) return Problem::NotInCodePage;
    // Width counts encoded bytes, not characters: three two-byte characters need a width of 6.
    if (bytes.size() > width) return Problem::TooWide;
    if (text.contains(QLatin1Char(','))) return Problem::FieldSeparator;
    return Problem::None;
}

QString Describe(Problem problem) {
    switch (problem) {
        case Problem::TooWide:
            return QStringLiteral("too wide");
        case Problem::ControlCharacter:
            return QStringLiteral("control character");
        case Problem::NotInCodePage:
            return QStringLiteral("character outside the instrument's code page");
        case Problem::FieldSeparator:
            return QStringLiteral("comma");
        case Problem::None:
            break;
    }
    return QString();
}

}  // namespace InstrumentText
