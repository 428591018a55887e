#pragma once
// A lock file taken and held in one step: the file is opened and an advisory write lock taken
// on it before anything is written, so two programs can never both believe they hold it. Others
// may still read it (the names of the holder). The lock belongs to this object's open file,
// so a second object in the same process is kept out as well. The file is made 0666 less the
// umask, so a location several accounts share gives every account the lock it leaves behind.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace platform {

class LockFile {
public:
    enum class Result {
        Taken,        // held by this object from now on
        HeldByOther,  // another program (or object) holds it
        // Something at the name this program may not take: a link, a pipe, another name of a file,
        // a file it can neither write nor read, or another account's leftover it may not replace.
        // Treated as held: nothing may be written beside whoever put it there.
        Refused,
        Failed,  // no lock file can be made here (a missing or read-only folder, a full disk)
    };

    LockFile() = default;
    ~LockFile();  // releases the lock; the file stays on disk
    LockFile(const LockFile&) = delete;
    LockFile& operator=(const LockFile&) = delete;

    // Opens (creating when missing) and locks path, then replaces its content by content.
    // A file left by an earlier run that nobody holds is taken over, also one another account
    // made that this one may not write: it is replaced by a new one.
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
    // an empty list when it cannot be read or is no plain file (a pipe is never waited on).
    static QStringList readLines(const QString& path, int count);

private:
    std::optional<Result> removeUnwritableLeftover(const QByteArray& native);

    int m_fd = -1;
    QString m_path;
    QString m_error;
};

}  // namespace platform
