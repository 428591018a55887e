#include "platform/IrDAPort.h"

#include "platform/FileHandle.h"
#include "platform/ReplacementFile.h"

namespace platform {

bool IrDAPort::createImage(qint64 size) {
    if (m_imagePath.isEmpty() || size < 0) return false;
    // Whatever held the image's name (an older image, a link, which is replaced and never followed)
    // gives way only to a whole new one.
    ReplacementFile file;
    if (!file.create(m_imagePath)) return false;
    const QByteArray chunk(64 * 1024, char(0xFF));
    for (qint64 at = 0; at < size; at += chunk.size())
        if (!file.writeAt(at, chunk.constData(), qMin<qint64>(size - at, chunk.size()))) return false;
    return file.commit();
}

bool IrDAPort::storeBlock(qint64 offset) {
    if (m_imagePath.isEmpty() || offset < 0) return false;
    // Only into the image createImage made: a link put in its place is not written through.
    FileHandle file;
    return file.openExisting(m_imagePath) == 0 &&
           file.writeAt(offset, m_lastBlock.constData(), m_lastBlock.size()) == 0 && file.close() == 0;
}

}  // namespace platform
