#pragma once
// One open file descriptor of a file or folder, closed when it goes. For the files whose failures
// the user must be told by their cause (a full disk, a read-only one): every call answers 0 or the
// errno of its failure, which Qt's file classes turn into text before anyone can look at it.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace platform {

class FileHandle {
public:
    FileHandle() = default;
    ~FileHandle();
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    FileHandle(FileHandle&& other) noexcept;
    FileHandle& operator=(FileHandle&& other) noexcept;

    // A new file for reading and writing, made here (mode 0666 less the umask): EEXIST when anything,
    // a link included, holds the name already. Nothing that was there is written through.
    int createNew(const QString& path);
    // The same, the path in the system's bytes.
    int createNew(const QByteArray& nativePath);
    // The file for reading and writing, made (mode 0666 less the umask) when missing; never through a
    // link (ELOOP).
    int openOrCreate(const QString& path);
    // An existing file for reading and writing, never through a link (ELOOP).
    int openExisting(const QString& path);
    // A file or folder, read-only: enough to sync it.
    int openToSync(const QString& path);
    bool isOpen() const { return m_fd >= 0; }

    int size(qint64* bytes) const;
    // Exactly size bytes from offset; a file that ends before them is an EIO.
    int readAt(qint64 offset, char* data, qint64 size) const;
    // Exactly size bytes at offset, over as many writes as the system needs. Past the end, the gap
    // reads as zeros.
    int writeAt(qint64 offset, const char* data, qint64 size);
    // What was written to the file (or the entries of the folder) is on the disk.
    int sync();
    // Closed either way; a network file system may report a failed write only here.
    int close();
    // A second descriptor of the same open file: a lock taken through either lasts until both close.
    FileHandle duplicate() const;
    // The whole file locked for this open file alone, without waiting (lockOpenFile): 0, or EAGAIN
    // while another holds it.
    int lockExclusive();
    // True when this descriptor is the file that path names now (not through a link).
    bool isNamedBy(const QByteArray& nativePath) const;

private:
    int open(const QString& path, int flags);
    int openNative(const QByteArray& native, int flags);
    int m_fd = -1;
};

// Syncs the file or folder at path to the disk: 0, or the errno of the open or the sync.
int syncToDisk(const QString& path);

// Syncs an open descriptor someone else owns: 0, or the errno of the sync.
int syncDescriptor(int fd);

// The system's words for an errno.
QString errnoText(int error);

}  // namespace platform
