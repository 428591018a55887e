#include "platform/IrDAPort.h"

#include <cerrno>

#include "platform/FileHandle.h"
#include "platform/ReplacementFile.h"

namespace platform {

bool IrDAPort::failImage(bool opening, int error) {
    m_imageFailure = ImageFailure{error, opening};
    return false;
}

bool IrDAPort::createImage(qint64 size) {
    m_imageFailure = {};
    if (m_imagePath.isEmpty() || size < 0) return failImage(true, EINVAL);
    // Whatever held the image's name (an older image, a link, which is replaced and never followed)
    // gives way only to a whole new one; a folder there is named at once (EISDIR), before anything
    // is written.
    ReplacementFile file;
    if (!file.create(m_imagePath)) return failImage(true, file.failure().error);
    const QByteArray chunk(64 * 1024, char(0xFF));
    for (qint64 at = 0; at < size; at += chunk.size())
        if (!file.writeAt(at, chunk.constData(), qMin<qint64>(size - at, chunk.size())))
            return failImage(false, file.failure().error);
    return file.commit() || failImage(false, file.failure().error);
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
