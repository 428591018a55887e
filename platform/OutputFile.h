#pragma once
// A file written whole through a QIODevice (ReplacementFile: made new beside its place, renamed over
// it once whole), for writers that do not report their failed writes (the PDF engine): the first
// failure's errno is kept, every write after it fails too, and what reached the file can be checked
// before commit puts it in place.

#include <QIODevice>
#include <QString>

#include "platform/ReplacementFile.h"

namespace platform {

class OutputFile final : public QIODevice {
public:
    OutputFile() = default;
    // A file not committed is taken away; the old one stays.
    ~OutputFile() override;

    // The new file for target, made beside it. 0 or the errno: EACCES for a target the person made
    // read-only (isReadOnlyFile), which is never replaced.
    int create(const QString& target);
    // The errno of the first write that failed, 0 while none did.
    int failure() const { return m_failure; }
    // Bytes written so far.
    qint64 written() const { return m_written; }
    // The new file's size as the system tells it; -1 when it cannot.
    qint64 fileSize() const { return m_file.size(); }
    // Exactly size bytes from offset of what was written; false when they cannot be read.
    bool readBack(qint64 offset, char* data, qint64 size) { return m_file.readAt(offset, data, size); }
    // Synced, renamed over the target, its folder synced: false with the step, path and errno in
    // commitFailure(). A write that failed before fails it too (step Write).
    bool commit();
    const WriteFailure& commitFailure() const { return m_file.failure(); }
    // Closed and taken away; the target stays as it was.
    void discard();

    bool isSequential() const override { return true; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override;

private:
    ReplacementFile m_file;
    int m_failure = 0;
    qint64 m_written = 0;
};

// Whether path holds a file the person made read-only: one this program may not write, or one no
// one may (the system lets the administrator write it all the same). A save never replaces it, as
// it never writes into a folder it may not write.
bool isReadOnlyFile(const QString& path);

}  // namespace platform
