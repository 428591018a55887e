#pragma once
// Texts of the string tables, identity placeholders, keyboard filters, peak-date texts, the log
// tree's key helpers, the locale query and font copying; plus the program-wide values that the
// application shell sets and the rest of the program reads.

#include <QHash>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <optional>
#include <stdexcept>
#include <type_traits>

#include "platform/FontDescription.h"
#include "platform/OleDate.h"

namespace modMain {

// ---- Program-wide values -------------------------------------------------------------------

// The folder that was current when the program started: settings file, serial log, memory image.
inline QString ProgramFolder;
// The folder of the database and the trend files; the settings file may move it.
inline QString DataLocation;
// DataLocation + "/ZD4410.db": every reader and writer opens the database by this path.
inline QString DatabasePath;
// DataLocation + "/Data": the root of the trend files.
inline QString DataFolder;
// The date-time pattern of the database texts: month/day/year, 24-hour time, literal separators.
inline constexpr const char* kDateTimeFormat = "mm/dd/yyyy hh:nn:ss";
inline QString DateTimeFormat = QString::fromLatin1(kDateTimeFormat);
// Settings key "Delay": ticks of 100 ms to wait before each erase check; 0 without that key.
inline qint16 ClearPollDelay = 0;
// Set by every receive notification of either port, cleared by every frame sent.
inline bool ReceiveFlag = false;
// The data of the last accepted connect reply.
inline QString InstrumentIdText;
// What the program is busy with: 0 idle, or 1, 5, 6, 8 while a long operation runs.
inline int RunState = 0;

// ---- Texts ---------------------------------------------------------------------------------

// A text number that neither string table holds.
class MissingTextError : public std::runtime_error {
public:
    explicit MissingTextError(int number);
    int number() const { return m_number; }

private:
    int m_number;
};

// The text of that number in the table of the interface language, its placeholders replaced:
// ~c a line break (CR LF), ~t a tab, ~1..~9 the caller's arguments (nothing for one not given),
// any other ~x nothing. Throws MissingTextError for an unknown number.
QString LoadResTextArgs(int number, const QVariantList& args);

namespace detail {
template <typename T>
QVariant textArgument(const T& value) {
    if constexpr (std::is_same_v<T, QVariant>)
        return value;
    else if constexpr (std::is_same_v<T, bool>)
        return QVariant(value);
    else if constexpr (std::is_floating_point_v<T>)
        return QVariant(value);
    else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>)
        return QVariant(qlonglong(value));
    else
        return QVariant(QString(value));
}
}  // namespace detail

// LoadResText(300, computerName, userName): the first value after the number is argument 1.
template <typename... Args>
QString LoadResText(int number, const Args&... args) {
    return LoadResTextArgs(number, QVariantList{detail::textArgument(args)...});
}

// Replaces the string tables of both languages by one small table until called with nullopt.
void setTextTableForTesting(std::optional<QHash<int, QString>> table);

// ---- Identity placeholders, filters and text tests -----------------------------------------

// The text without surrounding blanks, or the placeholder of its kind when nothing is left:
// 16 "-" for 0 (user ID) and 1 (station ID), 20 "-" for 2 (serial number) and 3 (dummy serial),
// "*" for any other kind (the month folder).
QString DashIfBlank(const QString& text, qint32 kind);

// Key filter of the identity boxes: backspace, blank, "*", "-", digits, ASCII letters.
bool IsValidOptionKey(int keyCode);
// Key filter of the station-name cells: backspace, blank, "-", "_", "/", digits, ASCII letters.
bool IsValidIdKey(int keyCode);
// Every character a blank, "-", "_", "/", digit or ASCII letter; true for an empty text.
bool IsValidIdText(const QString& text);
// Every character "0" to "9"; true for an empty text.
bool IsAllDigits(const QString& text);

// A stored date as every display shows it: "*****" for the bad-date marker (a date the instrument
// wrote that no calendar holds, or a stored date that reads as none), else the date in the pattern.
QString DateText(platform::OleDate date, const QString& pattern);

// The date shown for a gas's maximum or minimum: "-----" for the value -118 (a damaged memory
// word), "*****" for the bad-date marker, else "mm/dd hh:nn:ss".
QString FormatMaxDate(float value, platform::OleDate date);
QString FormatMinDate(float value, platform::OleDate date);

// ---- Keys of the log tree and list ("12 G": a number, a blank, a letter; the root is "0 #") ---

// A key that is not a number followed by a blank.
class KeyConversionError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// The number before the first blank; 0 for an empty key; KeyConversionError otherwise.
qint32 LeadingNumber(const QString& key);
// The key without its last two characters; empty for a key shorter than three.
QString DropLastTwo(const QString& key);
// The last blank-separated word.
QString LastWord(const QString& key);

// ---- Locale and fonts ----------------------------------------------------------------------

// The two locale items the program asks for (the values of the Windows constants).
inline constexpr int LOCALE_SSHORTDATE = 0x1F;
inline constexpr int LOCALE_ICALENDARTYPE = 0x1009;

// One item of the user's default locale as text: the calendar type ("1", the Gregorian calendar)
// or the short date pattern (d, dd, M, MM, yy, yyyy); an empty text for any other item.
QString GetUserLocaleInfo(int lcType);
// Primary language + sub-language x 1024, each taken to 8 bits.
qint32 MakeLangID(qint32 primary, qint32 sub);
// The locale identifier of a language with the default sort order.
qint32 MakeLCID(qint32 langId);

// Copies every property of source onto target.
void CopyFont(FontDescription& target, const FontDescription& source);

}  // namespace modMain
