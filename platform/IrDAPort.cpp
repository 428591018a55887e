#include "platform/IrDAPort.h"

#include <QFile>

#include <cerrno>

#include <stdio.h>
#include <sys/stat.h>

#include "platform/FileHandle.h"
#include "platform/SaveFile.h"

namespace platform {

bool IrDAPort::failImage(bool opening, int error) {
    m_imageFailure = ImageFailure{error, opening};
    return false;
}

bool IrDAPort::createImage(qint64 size) {
    m_imageFailure = {};
    if (m_imagePath.isEmpty() || size < 0) return failImage(true, EINVAL);
    // A folder in the image's place cannot be replaced: named at once, before anything is written.
    struct stat st {};
    if (::lstat(QFile::encodeName(m_imagePath).constData(), &st) == 0 && S_ISDIR(st.st_mode))
        return failImage(true, EISDIR);
    // A new file beside the image, renamed over whatever held its name (an older image, a link, which
    // is replaced and never followed) once it is whole: a disk without room for it keeps the old one.
    removeUnfinishedWrites(m_imagePath);
    FileHandle file;
    QString newPath;
    if (const int error = file.createBeside(m_imagePath, &newPath)) return failImage(true, error);
    const QByteArray chunk(64 * 1024, char(0xFF));
    int error = 0;
    for (qint64 at = 0; at < size && error == 0; at += chunk.size())
        error = file.writeAt(at, chunk.constData(), qMin<qint64>(size - at, chunk.size()));
    if (const int closed = file.close(); error == 0) error = closed;
    if (error == 0 &&
        ::rename(QFile::encodeName(newPath).constData(), QFile::encodeName(m_imagePath).constData()) != 0)
        error = errno;
    if (error == 0) return true;
    QFile::remove(newPath);
    return failImage(false, error);
}

bool IrDAPort::storeBlock(qint64 offset) {
    return storeBytes(offset, m_lastBlock);
}

bool IrDAPort::storeBytes(qint64 offset, const QByteArray& bytes) {
    if (m_imagePath.isEmpty() || offset < 0) return failImage(true, EINVAL);
    // Only into the image createImage made: a link put in its place is not written through.
    FileHandle file;
    if (const int error = file.openExisting(m_imagePath)) return failImage(true, error);
    int error = file.writeAt(offset, bytes.constData(), bytes.size());
    if (const int closed = file.close(); error == 0) error = closed;
    return error == 0 || failImage(false, error);
}

}  // namespace platform
