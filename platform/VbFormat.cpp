/*
 * Writes dates and numbers as text from small patterns, rounds, and reads numeric text. formatDate
 * walks its pattern run by run over the parts splitDate gives, and passes its two named patterns
 * to helpers that may call it back with a plain one. formatNumber rounds halves away from zero
 * while roundHalfEven and toIntHalfEven round them to even, so one cannot stand in for the other.
 */
#include "platform/VbFormat.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "platform/UiLanguage.h"

namespace platform {

namespace {

QString twoDigits(int v) {
    return QString::number(v).rightJustified(2, QLatin1Char('0'));
}

// Counts how many times the character at position i repeats (case-insensitive).
int runLength(const QString& pattern, int i) {
    const QChar c = pattern.at(i).toLower();
    int n = 1;
    while (i + n < pattern.size() && pattern.at(i + n).toLower() == c) ++n;
    return n;
}

QString generalDate(OleDate date) {
    const DateParts p = splitDate(date);
    const bool hasTime = p.hour || p.minute || p.second;
    const bool hasDate = std::trunc(date) != 0;
    QString out;
    // With both parts zero the date is still written, so the text is never empty; 0.25 has a time
    // alone and gives "6:00:00".
    if (hasDate || !hasTime) out = formatDate(date, QStringLiteral("yyyy/mm/dd"));
    if (hasTime) {
        if (!out.isEmpty()) out += QLatin1Char(' ');
        out += formatDate(date, QStringLiteral("h:nn:ss"));
    }
    return out;
}

// The locale's medium date: "yy/mm/dd" with the Japanese interface, "dd-Mmm-yy" otherwise.
QString mediumDate(OleDate date) {
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    if (isJapaneseUi()) return formatDate(date, QStringLiteral("yy/mm/dd"));
    const DateParts p = splitDate(date);
    // Adding 11 modulo 12 turns month 1 into index 0 and month 12 into index 11.
    return twoDigits(p.day) + QLatin1Char('-') + QLatin1String(kMonths[(p.month + 11) % 12]) +
           QLatin1Char('-') + twoDigits(p.year % 100);
}

}  // namespace

QString formatDate(OleDate date, const QString& pattern) {
    if (pattern.compare(QLatin1String("General Date"), Qt::CaseInsensitive) == 0) return generalDate(date);
    if (pattern.compare(QLatin1String("Medium Date"), Qt::CaseInsensitive) == 0) return mediumDate(date);
    const DateParts p = splitDate(date);
    QString out;
    // Set by an hour and kept across literals and m itself, so the mm of "h:mm" is minutes; y, d,
    // n or s clears it, so the mm of "yyyy/mm/dd" is the month.
    bool afterHour = false;
    for (int i = 0; i < pattern.size();) {
        const QChar c = pattern.at(i).toLower();
        const int n = runLength(pattern, i);
        const bool two = n >= 2;
        if (c == QLatin1Char('y')) {
            out += n >= 4 ? QString::number(p.year).rightJustified(4, QLatin1Char('0'))
                          : twoDigits(p.year % 100);
            i += n >= 4 ? 4 : 2;
            afterHour = false;
            continue;
        }
        QString field;
        switch (c.unicode()) {
            case 'm':
                field = afterHour ? (two ? twoDigits(p.minute) : QString::number(p.minute))
                                  : (two ? twoDigits(p.month) : QString::number(p.month));
                break;
            case 'd':
                field = two ? twoDigits(p.day) : QString::number(p.day);
                break;
            case 'h':
                field = two ? twoDigits(p.hour) : QString::number(p.hour);
                break;
            case 'n':
                field = two ? twoDigits(p.minute) : QString::number(p.minute);
                break;
            case 's':
                field = two ? twoDigits(p.second) : QString::number(p.second);
                break;
            default:
                // A literal is copied in its own case, and skips the update of afterHour below so
                // that the colon in "h:mm" does not end the hour's effect.
                out += pattern.at(i);
                ++i;
                continue;
        }
        if (c == QLatin1Char('h'))
            afterHour = true;
        else if (c != QLatin1Char('m'))
            afterHour = false;
        out += field;
        i += two ? 2 : 1;
    }
    return out;
}

QString formatNumber(double value, const QString& pattern) {
    const int point = pattern.indexOf(QLatin1Char('.'));
    // For "#,##0.00" the point is at 5 of 8 characters, which leaves 2 decimals; a comma counts as
    // grouping just before the point.
    const int decimals = point < 0 ? 0 : int(pattern.size() - point - 1);
    const bool grouping = pattern.left(point < 0 ? pattern.size() : point).contains(QLatin1Char(','));
    const double scale = std::pow(10.0, decimals);
    // Away from zero at the half; the tiny nudge absorbs binary representation error (2.675 -> 2.68).
    const double scaled = std::fabs(value) * scale;
    double rounded = std::floor(scaled + 0.5 + scaled * std::numeric_limits<double>::epsilon() * 4) / scale;
    if (value < 0) rounded = -rounded;
    QString text = QString::number(std::fabs(rounded), 'f', decimals);
    if (grouping) {
        const int intEnd = text.indexOf(QLatin1Char('.')) < 0 ? text.size() : text.indexOf(QLatin1Char('.'));
        // Commas go in from the right, so the positions still to come stay valid: 1234567 becomes
        // "1234,567", then "1,234,567". The sign must wait until after this, or -123 would get a
        // comma behind its minus.
        for (int pos = intEnd - 3; pos > 0; pos -= 3) text.insert(pos, QLatin1Char(','));
    }
    // The rounded value decides the sign: -0.001 under "0.00" rounds to zero and shows "0.00"
    // without a minus.
    if (rounded < 0) text.prepend(QLatin1Char('-'));
    return text;
}

double roundHalfEven(double value, int decimals) {
    const double scale = std::pow(10.0, decimals);
    // nearbyint follows the current floating-point rounding mode, by default to nearest even: 2.5
    // gives 2 and 3.5 gives 4.
    return std::nearbyint(value * scale) / scale;
}

int toIntHalfEven(double value) {
    // Rounded before the range test: 2147483647.4 still fits, while 2147483647.5 goes to
    // 2147483648 and throws.
    const double rounded = std::nearbyint(value);
    // NaN fails both comparisons: converting it, or a value past the int range, is undefined.
    if (!(rounded >= double(std::numeric_limits<int>::min()) &&
          rounded <= double(std::numeric_limits<int>::max())))
        throw std::overflow_error("no int holds " + std::to_string(value));
    return static_cast<int>(rounded);
}

QString trimBlanks(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin) == QLatin1Char(' ')) ++begin;
    while (end > begin && text.at(end - 1) == QLatin1Char(' ')) --end;
    return text.mid(begin, end - begin);
}

double singleAsStored(float value) {
    // A whole number a single holds exactly has those digits as its shortest text: the double is the
    // same number (event codes and most readings' marker values are such).
    if (std::fabs(value) < 16777216.0f && value == std::trunc(value)) return double(value);
    char buf[48];
    // Without a precision to_chars writes the shortest digits that read back as the same float,
    // and no terminating zero, so written.ptr marks the end.
    const auto written = std::to_chars(buf, buf + sizeof buf, value);
    double stored = double(value);
    std::from_chars(buf, written.ptr, stored);
    return stored;
}

bool isNumeric(const QString& text) {
    // Unlike trimBlanks, this drops tabs and line ends too.
    const QString t = text.trimmed();
    int i = 0;
    if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-'))) ++i;
    int digits = 0;
    bool point = false;
    for (; i < t.size(); ++i) {
        // isDigit also accepts digits of other scripts, such as full-width ones; the bound keeps
        // to ASCII.
        if (t[i].isDigit() && t[i].unicode() < 128)
            ++digits;
        else if (t[i] == QLatin1Char('.') && !point)
            point = true;
        else
            break;
    }
    // "5." and ".5" pass, a lone sign or point does not.
    if (digits == 0) return false;
    if (i < t.size() && (t[i] == QLatin1Char('e') || t[i] == QLatin1Char('E'))) {
        ++i;
        if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-'))) ++i;
        int expDigits = 0;
        for (; i < t.size() && t[i].isDigit() && t[i].unicode() < 128; ++i) ++expDigits;
        if (expDigits == 0) return false;
    }
    // Anything left over refuses the text: "1.2.3" stops at its second point.
    return i == t.size();
}

double toNumber(const QString& text) {
    return isNumeric(text) ? text.trimmed().toDouble() : 0.0;
}

}  // namespace platform
