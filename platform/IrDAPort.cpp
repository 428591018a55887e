#include "platform/IrDAPort.h"

#include <QFile>

namespace platform {

bool IrDAPort::createImage(qint64 size) {
    if (m_imagePath.isEmpty() || size < 0) return false;
    QFile file(m_imagePath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    const QByteArray chunk(64 * 1024, char(0xFF));
    qint64 left = size;
    while (left > 0) {
        const qint64 n = qMin<qint64>(left, chunk.size());
        if (file.write(chunk.constData(), n) != n) return false;
        left -= n;
    }
    return true;
}

bool IrDAPort::storeBlock(qint64 offset) {
    if (m_imagePath.isEmpty() || offset < 0) return false;
    QFile file(m_imagePath);
    if (!file.open(QIODevice::ReadWrite)) return false;
    return file.seek(offset) && file.write(m_lastBlock) == m_lastBlock.size();
}

}  // namespace platform
