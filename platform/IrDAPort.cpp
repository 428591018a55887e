#include "platform/IrDAPort.h"

#include <QFile>

#include <cerrno>

#include <stdio.h>

#include "platform/FileHandle.h"
#include "platform/SaveFile.h"

namespace platform {

bool IrDAPort::createImage(qint64 size) {
    if (m_imagePath.isEmpty() || size < 0) return false;
    // A new file beside the image, renamed over whatever held its name (an older image, a link, which
    // is replaced and never followed) once it is whole.
    removeUnfinishedWrites(m_imagePath);
    FileHandle file;
    QString newPath;
    int error = file.createBeside(m_imagePath, &newPath);
    if (error) return false;
    const QByteArray chunk(64 * 1024, char(0xFF));
    for (qint64 at = 0; at < size && error == 0; at += chunk.size())
        error = file.writeAt(at, chunk.constData(), qMin<qint64>(size - at, chunk.size()));
    if (const int closed = file.close(); error == 0) error = closed;
    if (error == 0 &&
        ::rename(QFile::encodeName(newPath).constData(), QFile::encodeName(m_imagePath).constData()) == 0)
        return true;
    QFile::remove(newPath);
    return false;
}

bool IrDAPort::storeBlock(qint64 offset) {
    if (m_imagePath.isEmpty() || offset < 0) return false;
    // Only into the image createImage made: a link put in its place is not written through.
    FileHandle file;
    return file.openExisting(m_imagePath) == 0 &&
           file.writeAt(offset, m_lastBlock.constData(), m_lastBlock.size()) == 0 && file.close() == 0;
}

}  // namespace platform
