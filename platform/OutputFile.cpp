#include "platform/OutputFile.h"

#include <cerrno>

namespace platform {

OutputFile::~OutputFile() {
    closeFile();
}

int OutputFile::create(const QString& path) {
    m_failure = 0;
    m_written = 0;
    if (const int error = m_file.openNew(path)) return error;
    open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    return 0;
}

qint64 OutputFile::writeData(const char* data, qint64 size) {
    if (m_failure == 0 && !m_file.isOpen()) m_failure = EBADF;
    if (m_failure == 0) m_failure = m_file.writeAt(m_written, data, size);
    if (m_failure != 0) {
        setErrorString(errnoText(m_failure));
        return -1;
    }
    m_written += size;
    return size;
}

int OutputFile::sync() {
    return m_file.isOpen() ? m_file.sync() : EBADF;
}

int OutputFile::closeFile() {
    if (isOpen()) QIODevice::close();
    return m_file.close();
}

}  // namespace platform
