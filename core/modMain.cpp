#include "core/modMain.h"

#include <QFile>
#include <QLocale>

#include <charconv>
#include <cmath>

#include "platform/UiLanguage.h"
#include "platform/VbFormat.h"

namespace modMain {

namespace {

using TextTable = QHash<int, QString>;

// One "number<TAB>text" per line; the text is kept verbatim (leading and trailing blanks count).
TextTable readTable(const QString& resource) {
    TextTable table;
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly)) return table;
    QString all = QString::fromUtf8(file.readAll());
    if (all.startsWith(QChar(0xFEFF))) all.remove(0, 1);
    const QStringList lines = all.split(QLatin1Char('\n'));
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        if (tab <= 0) continue;
        bool ok = false;
        const int number = line.left(tab).trimmed().toInt(&ok);
        if (ok) table.insert(number, line.mid(tab + 1));
    }
    return table;
}

// Each table is read once, on first use.
const TextTable& englishTable() {
    static const TextTable table = readTable(QStringLiteral(":/strings/en.tsv"));
    return table;
}

const TextTable& japaneseTable() {
    static const TextTable table = readTable(QStringLiteral(":/strings/ja.tsv"));
    return table;
}

std::optional<TextTable>& testTable() {
    static std::optional<TextTable> table;
    return table;
}

const TextTable& currentTable() {
    if (testTable()) return *testTable();
    return platform::isJapaneseUi() ? japaneseTable() : englishTable();
}

// A single as the runtime shows it: the shortest decimal that reads back as the same single.
QString singleText(float value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QString::fromLatin1(buffer, result.ptr - buffer).toUpper();
}

QString argumentText(const QVariant& value) {
    switch (value.typeId()) {
        case QMetaType::Bool:
            return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        case QMetaType::Float:
            return singleText(value.toFloat());
        case QMetaType::Double:
            return QString::number(value.toDouble(), 'g', 15).toUpper();
        default:
            return value.toString();
    }
}

bool isAsciiLetterOrDigit(uint c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool isIdCharacter(uint c) {
    return isAsciiLetterOrDigit(c) || c == ' ' || c == '-' || c == '_' || c == '/';
}

QString formatPeakDate(float value, platform::OleDate date) {
    if (value == -118.0f) return QStringLiteral("-----");
    return DateText(date, QStringLiteral("mm/dd hh:nn:ss"));
}

}  // namespace

MissingTextError::MissingTextError(int number)
    : std::runtime_error("No text " + std::to_string(number) + " in the string table"), m_number(number) {}

QString LoadResTextArgs(int number, const QVariantList& args) {
    const TextTable& table = currentTable();
    const auto found = table.constFind(number);
    if (found == table.constEnd()) throw MissingTextError(number);
    const QString& text = *found;

    // One pass from left to right over the table text only. Inserted arguments are appended as
    // they are and never scanned again: a user or computer name may itself hold "~1", and
    // expanding it in turn could repeat without end or grow without bound.
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('~')) {
            out += c;
            continue;
        }
        if (++i >= text.size()) break;  // a lone tilde at the end is dropped
        const char16_t code = text.at(i).toLower().unicode();
        if (code == u'c') {
            out += QStringLiteral("\r\n");
        } else if (code == u't') {
            out += QLatin1Char('\t');
        } else if (code >= u'1' && code <= u'9') {
            const int index = code - u'1';
            if (index < args.size()) out += argumentText(args.at(index));
        }
        // "~0" and a tilde before any other character give nothing.
    }
    return out;
}

void setTextTableForTesting(std::optional<QHash<int, QString>> table) {
    testTable() = std::move(table);
}

QString DashIfBlank(const QString& text, qint32 kind) {
    const QString trimmed = platform::trimBlanks(text);
    if (!trimmed.isEmpty()) return trimmed;
    switch (kind) {
        case 0:
        case 1:
            return QString(16, QLatin1Char('-'));
        case 2:
        case 3:
            return QString(20, QLatin1Char('-'));
        default:
            return QStringLiteral("*");
    }
}

bool IsValidOptionKey(int keyCode) {
    if (keyCode < 0 || keyCode > 127) return false;
    const uint c = uint(keyCode);
    return c == 8 || c == ' ' || c == '*' || c == '-' || isAsciiLetterOrDigit(c);
}

bool IsValidIdKey(int keyCode) {
    if (keyCode < 0 || keyCode > 127) return false;
    const uint c = uint(keyCode);
    return c == 8 || isIdCharacter(c);
}

bool IsValidIdText(const QString& text) {
    for (const QChar c : text)
        if (!isIdCharacter(c.unicode())) return false;
    return true;
}

bool IsAllDigits(const QString& text) {
    for (const QChar c : text)
        if (c.unicode() < '0' || c.unicode() > '9') return false;
    return true;
}

QString DateText(platform::OleDate date, const QString& pattern) {
    if (date == platform::kBadDate) return QStringLiteral("*****");
    return platform::formatDate(date, pattern);
}

QString FormatMaxDate(float value, platform::OleDate date) {
    return formatPeakDate(value, date);
}

QString FormatMinDate(float value, platform::OleDate date) {
    return formatPeakDate(value, date);
}

qint32 LeadingNumber(const QString& key) {
    if (key.isEmpty()) return 0;
    const qsizetype blank = key.indexOf(QLatin1Char(' '));
    const QString head = blank < 0 ? QString() : platform::trimBlanks(key.left(blank + 1));
    // A whole number as CLng reads it: numeric text, halves to the even neighbour, 32-bit range.
    if (!platform::isNumeric(head)) throw KeyConversionError("Not a log key: " + key.toStdString());
    const double value = std::nearbyint(platform::toNumber(head));
    if (value < -2147483648.0 || value > 2147483647.0)
        throw KeyConversionError("Key number out of range: " + key.toStdString());
    return qint32(value);
}

QString DropLastTwo(const QString& key) {
    if (key.size() < 3) return QString();
    return key.left(key.size() - 2);
}

QString LastWord(const QString& key) {
    QString text = key;
    for (qsizetype blank = text.indexOf(QLatin1Char(' ')); blank >= 0; blank = text.indexOf(QLatin1Char(' ')))
        text = platform::trimBlanks(text.mid(blank + 1));
    return text;
}

QString GetUserLocaleInfo(int lcType) {
    // The user default locale is the system locale here. Qt's short date pattern uses the same
    // letters for day, month and year (d, dd, M, MM, yy, yyyy) and the same quotes for literals.
    switch (lcType) {
        case LOCALE_ICALENDARTYPE:
            return QStringLiteral("1");  // Qt knows no era calendar setting: always the Gregorian one
        case LOCALE_SSHORTDATE:
            return QLocale::system().dateFormat(QLocale::ShortFormat);
        default:
            return QString();
    }
}

qint32 MakeLangID(qint32 primary, qint32 sub) {
    return (primary & 0xFF) + (sub & 0xFF) * 1024;
}

qint32 MakeLCID(qint32 langId) {
    return langId & 0xFFFF;  // sort order 0 in the bits above
}

void CopyFont(FontDescription& target, const FontDescription& source) {
    target.Bold = source.Bold;
    target.Charset = source.Charset;
    target.Italic = source.Italic;
    target.Name = source.Name;
    target.Size = source.Size;
    target.Strikethrough = source.Strikethrough;
    target.Underline = source.Underline;
    target.Weight = source.Weight;
}

}  // namespace modMain
