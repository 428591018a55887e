/*
 * Builds the proposed export path from the last one by editing its text.
 */
#include "drilldown/ExportName.h"

#include <algorithm>

#include "platform/SafeName.h"

namespace ExportName {

QString Proposed(const QString& lastExportPath, const QString& programFolder, bool table) {
    const QString ext = table ? QStringLiteral("csv") : QStringLiteral("bmp");
    if (lastExportPath.isEmpty()) return platform::joinPath(programFolder, QStringLiteral("Sample.") + ext);
    // The dot must lie in the file name, not in a folder name before it.
    const qsizetype nameStart = std::max(lastExportPath.lastIndexOf(QLatin1Char('/')),
                                         lastExportPath.lastIndexOf(QLatin1Char('\\'))) +
                                1;
    const qsizetype dot = lastExportPath.lastIndexOf(QLatin1Char('.'));
    // A name without a dot gives -1 and also lands here. In "C:/a.b/trend" the dot is at 4 and the
    // name starts at 7, so the result is "C:/a.b/trend.csv".
    if (dot < nameStart) return lastExportPath + QLatin1Char('.') + ext;
    // Returning the path untouched keeps an extension such as "CSV" in its own letter case.
    if (lastExportPath.mid(dot + 1).compare(ext, Qt::CaseInsensitive) == 0) return lastExportPath;
    return lastExportPath.left(dot + 1) + ext;
}

}  // namespace ExportName
