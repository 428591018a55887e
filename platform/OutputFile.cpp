#include "platform/OutputFile.h"

#include <cerrno>

namespace platform {

OutputFile::~OutputFile() {
    discard();
}

int OutputFile::create(const QString& target) {
    discard();
    m_failure = 0;
    m_written = 0;
    if (!m_file.create(target)) return m_file.failure().error;
    open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    return 0;
}

qint64 OutputFile::writeData(const char* data, qint64 size) {
    if (m_failure == 0 && !m_file.writeAt(m_written, data, size)) m_failure = m_file.failure().error;
    if (m_failure != 0) {
        setErrorString(errnoText(m_failure));
        return -1;
    }
    m_written += size;
    return size;
}

bool OutputFile::commit() {
    if (isOpen()) QIODevice::close();
    return m_file.commit();
}

void OutputFile::discard() {
    if (isOpen()) QIODevice::close();
    m_file.discard();
}

}  // namespace platform
