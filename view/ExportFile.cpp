/*
 * Guards the writing of an export: Save asks and reports, while WriteWhole does the writing and
 * turns a standard exception into a plain false. WriteBitmap goes through WriteWhole, so its
 * result suits the callback that Save runs.
 */
#include "view/ExportFile.h"

#include <QFileInfo>
#include <QImage>

#include <cerrno>
#include <exception>

#include "core/modMain.h"
#include "platform/FileHandle.h"
#include "platform/OutputFile.h"
#include "platform/SaveFile.h"
#include "platform/Trace.h"
#include "platform/widgets/Dialogs.h"

namespace ExportFile {

// Save catches no exception from write, so the callback has to report a failure as false, as
// WriteWhole does.
Outcome Save(const QString& path, const std::function<bool()>& write) {
    // A file the person made read-only is kept, and told by its name as a PDF print tells it.
    if (platform::isReadOnlyFile(path)) {
        // No system call has failed at this point, so the text for EACCES supplies the reason.
        platform::dialogs().msgBox(modMain::LoadResText(5932, path, platform::errnoText(EACCES)),
                                   platform::vbExclamation, modMain::LoadResText(5158));
        return Outcome::Failed;
    }
    // The existence test comes first, so a new path brings no question. Any answer but Yes counts
    // as declined.
    if (QFileInfo::exists(path) &&
        platform::dialogs().msgBox(modMain::LoadResText(5307),
                                   int(platform::vbYesNo) | int(platform::vbQuestion),
                                   modMain::LoadResText(5308)) != platform::vbYes)
        return Outcome::Declined;
    if (!write()) {
        platform::dialogs().msgBox(modMain::LoadResText(5356), platform::vbExclamation,
                                   modMain::LoadResText(5158));
        return Outcome::Failed;
    }
    return Outcome::Written;
}

bool WriteWhole(const QString& path, const std::function<bool(QIODevice&)>& write) {
    try {
        return platform::writeWholeFile(path, write);
    } catch (const std::exception& e) {
        // The reason goes only to the log; the caller sees just false.
        qCWarning(lcCaught) << "export to" << path << "not written:" << e.what();
        return false;
    }
}

bool WriteBitmap(const QString& path, const QImage& picture) {
    if (picture.isNull()) return false;
    return WriteWhole(path, [&](QIODevice& file) { return picture.save(&file, "BMP"); });
}

}  // namespace ExportFile
