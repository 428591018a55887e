#pragma once
// What the settings file's reader shares with the password module; not for other callers.

#include <QString>
#include <QStringList>

namespace modMain::detail {

// The lines of a text: CR LF ends a line, and so does a bare LF or CR of a hand-edited file; a
// leading byte-order mark is dropped.
QStringList splitLines(QString all);

// Sets Password from the value of the settings file's password line: a key record, the record of
// earlier runs, or the scrambled form of older files (kept from then on as a key record). False,
// with Password as it was, when the value cannot be taken.
bool takePasswordValue(const QString& value);

}  // namespace modMain::detail
