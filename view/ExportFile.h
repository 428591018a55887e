#pragma once
// Saving an export or a picture, the same in the Data View and in the alarm-trend window: the
// question before an existing file is replaced, the new file written beside the old one and renamed
// into place only when complete (so a failed write never loses the old file), and the message that
// tells a failure instead of passing it over.

#include <QString>

#include <functional>

class QIODevice;
class QImage;

namespace ExportFile {

enum class Outcome {
    Declined,  // the user kept the existing file: nothing written
    Failed,    // the write failed and the user was told; the old file is as it was
    Written,
};

// Asks before replacing an existing file, then runs write; a false result is told with the export
// failure message.
Outcome Save(const QString& path, const std::function<bool()>& write);

// A whole new file at path from write; false, or an exception from it, leaves the old file as it was.
bool WriteWhole(const QString& path, const std::function<bool(QIODevice&)>& write);

// The picture as a Windows bitmap file; false for an empty picture.
bool WriteBitmap(const QString& path, const QImage& picture);

}  // namespace ExportFile
