#pragma once
// A new file written through a QIODevice for writers that do not report their failed writes (the
// PDF engine): the first failure's errno is kept, every write after it fails too, and what reached
// the file can be checked, synced and closed by its cause before the file is used.

#include <QIODevice>
#include <QString>

#include "platform/FileHandle.h"

namespace platform {

class OutputFile final : public QIODevice {
public:
    OutputFile() = default;
    ~OutputFile() override;

    // Made empty (created, or an old file cut to nothing), not through a link. 0 or the errno.
    int create(const QString& path);
    // The errno of the first write that failed, 0 while none did.
    int failure() const { return m_failure; }
    // Bytes written so far.
    qint64 written() const { return m_written; }
    // What was written is on the disk: 0 or the errno.
    int sync();
    // Closed; 0 or the errno (a network file system may report a failed write only here).
    int closeFile();

    bool isSequential() const override { return true; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override;

private:
    FileHandle m_file;
    int m_failure = 0;
    qint64 m_written = 0;
};

}  // namespace platform
