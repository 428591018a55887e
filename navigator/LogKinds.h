#pragma once
// The data kinds of the stored logs as the Data page shows them: kind code (Log_Head.Types),
// category letter of the tree and list, log letter of a list item, the category's text number and
// the picture of a log item; and the reading of the page's text keys ("<body> <letter>").

#include <QString>

#include <array>
#include <optional>

#include "platform/SeqNumber.h"
#include "records/LogType.h"

namespace LogKinds {

struct Kind {
    qint32 code;       // Log_Head.Types
    char category;     // letter of the category node
    char log;          // letter of a stored log in the list
    int text;          // the category's text number
    const char* icon;  // picture of a log item (interval trends choose by Sampling)
};

// In the order of the category nodes below a month folder.
inline constexpr std::array<Kind, 10> kKinds{{
    {records::kTypeInterval, 'I', 'G', 5624, "Interval0"},
    {records::kTypeBarHole, 'J', 'a', 5677, "Barhole"},
    {records::kTypeBump, 'N', 'b', 5678, "BumpTest"},
    {records::kTypeSnapShot, 'O', 'c', 5679, "SnapShot"},
    {records::kTypeAlarmTrend, 'A', 'K', 5625, "Alarm0"},
    {records::kTypeHistory, 'D', 'H', 5673, "History"},
    {records::kTypeAlarmEvents, 'E', 'V', 5627, "AEvent"},
    {records::kTypeTroubleEvents, 'B', 'W', 5628, "TEvent"},
    {records::kTypePowerEvents, 'R', 'P', 5629, "PEvent"},
    {records::kTypeSensorHistory, 'X', 'Q', 5630, "Change"},
}};

// Letters of the root and the grouping nodes.
inline constexpr char kRoot = '#';
inline constexpr char kSerial = 'S';
inline constexpr char kStation = 'T';
inline constexpr char kUser = 'U';
inline constexpr char kMonth = 'M';

const Kind* byCategory(const QString& letter);
const Kind* byLog(const QString& letter);
const Kind* byCode(qint32 code);
bool isGrouping(const QString& letter);  // #, S, T, U, M

// The key's letter: the character after the last blank (case counts); empty when there is none.
QString letterOf(const QString& key);

// A stored log named by a list key.
struct LogRef {
    qint32 kind = 0;
    platform::SeqNumber seqNo = 0;
    friend bool operator==(const LogRef&, const LogRef&) = default;
};
// A log key is decimal digits (no sign, blank or leading zero), one blank and a log letter;
// anything else is no log key.
std::optional<LogRef> parseLogKey(const QString& key);
QString logKey(const Kind& kind, platform::SeqNumber seqNo);

}  // namespace LogKinds
