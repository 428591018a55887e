#include "platform/SaveFile.h"

#include "platform/FileHandle.h"
#include "platform/OutputFile.h"

namespace platform {

bool writeWholeFile(const QString& path, const std::function<bool(QIODevice&)>& write, QString* error) {
    // Destroyed without a commit (a false result or an exception), the new file is taken away.
    OutputFile file;
    const auto fail = [&](const QString& why) {
        if (error) *error = why;
        return false;
    };
    if (const int created = file.create(path)) return fail(errnoText(created));
    if (!write(file)) return fail(file.errorString());
    if (file.failure()) return fail(errnoText(file.failure()));
    if (!file.commit()) return fail(errnoText(file.commitFailure().error));
    return true;
}

bool writeWholeFile(const QString& path, const QByteArray& bytes, QString* error) {
    return writeWholeFile(
        path, [&](QIODevice& file) { return file.write(bytes) == bytes.size(); }, error);
}

}  // namespace platform
