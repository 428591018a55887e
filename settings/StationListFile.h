#pragma once
// The station list file: one line per station, "number,name" ended by CR LF, in the instrument's
// 8-bit code page, so a name keeps the bytes the instrument holds. The reader is looser: fields
// separated by "," or TAB, empty fields dropped, the first field (the number) not used, further
// fields joined to the name with ",". A name is never refused here: one the instrument cannot take
// goes into its cell and is shown red, and the list is refused until it is mended. A line the reader
// cannot split (more fields than it holds) makes the whole file unusable, so nothing of a half-read
// file reaches the station list.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace StationListFile {

inline constexpr int kStations = 128;
inline constexpr int kNameWidth = 16;  // bytes in the instrument's code page
inline constexpr int kMaxFields = 51;

// The file text of the names (stations 1 to names.size()).
QByteArray Format(const QStringList& names);

struct ReadResult {
    QStringList names;  // one per line read, at most 128, in file order
    int badLine = 0;    // the first line (from 1) that cannot be read; 0 when every line can
};
ReadResult Parse(const QByteArray& bytes);

// A name the station list accepts: at most 16 characters of blank, "-", "_", "/", digits and
// letters, in any interface language (a Japanese character is none of them).
bool IsValidStationName(const QString& name);

}  // namespace StationListFile
