#pragma once
// The file name the alarm-trend window's Export proposes.

#include <QString>

namespace ExportName {

// "Sample.csv" (table) or "Sample.bmp" (graph) in the start folder before the first export of the
// run; afterwards the last exported path, with its extension (the text after the file name's last
// dot, any length, any letter case) made "csv" or "bmp" unless it is that already. A last name
// without an extension gets one appended.
QString Proposed(const QString& lastExportPath, const QString& programFolder, bool table);

}  // namespace ExportName
