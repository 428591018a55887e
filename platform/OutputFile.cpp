/*
 * Passes a QIODevice's writes to a new file that takes the target's place only at commit. create
 * resets the error and the byte count, writes append at that count, and commit or discard ends the
 * file.
 */
#include "platform/OutputFile.h"

#include <QFile>

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

namespace platform {

OutputFile::~OutputFile() {
    discard();
}

int OutputFile::create(const QString& target) {
    discard();
    m_failure = 0;
    m_written = 0;
    if (isReadOnlyFile(target)) return EACCES;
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

bool isReadOnlyFile(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    if (native.isEmpty() || ::stat(native.constData(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    // Tested before access(), which lets root write even a file of mode 0444.
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return true;
    // Only EACCES counts: a read-only file system fails with EROFS and gives false.
    return ::access(native.constData(), W_OK) != 0 && errno == EACCES;
}

}  // namespace platform
