#pragma once
// A lock file taken and held in one step: the file is opened and an advisory write lock taken
// on it before anything is written, so two programs can never both believe they hold it. Others
// may still read it (the names of the holder). The lock belongs to this object's open file,
// so a second object in the same process is kept out as well.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace platform {

class LockFile {
public:
    enum class Result {
        Taken,        // held by this object from now on
        HeldByOther,  // another program (or object) holds it
        Failed,       // could not be created or locked for another reason
    };

    LockFile() = default;
    ~LockFile();  // releases the lock; the file stays on disk
    LockFile(const LockFile&) = delete;
    LockFile& operator=(const LockFile&) = delete;

    // Opens (creating when missing) and locks path, then replaces its content by content.
    // A file left by an earlier run that nobody holds is taken over.
    Result take(const QString& path, const QByteArray& content);

    bool held() const { return m_fd >= 0; }
    QString path() const { return m_path; }
    // The OS error of the last failed take, for the report.
    QString errorText() const { return m_error; }

    // Deletes the file, but only while this object holds it and the path still names the file
    // it holds; then releases the lock. True when the file was deleted.
    bool removeAndRelease();
    // Releases the lock and leaves the file on disk.
    void release();

    // The first lines of a lock file as text (system encoding), for the "in use by" message;
    // an empty list when it cannot be read.
    static QStringList readLines(const QString& path, int count);

private:
    int m_fd = -1;
    QString m_path;
    QString m_error;
};

}  // namespace platform
