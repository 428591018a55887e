#pragma once
// A lock file that keeps a place (a data location, a running copy) to one program. The file itself
// is the exclusion, also across computers whose locks do not reach each other (a share where each
// client's locks are its own): it is made exclusively and names its holder (LockHolder). The system
// lock its holder keeps on it tells, on one computer, whether the holder still runs. Others may read
// it. The file is made 0666 less the umask, so a location several accounts share gives every account
// the lock it leaves behind.

#include <QDateTime>
#include <QString>

#include <optional>

#include <sys/stat.h>

#include "platform/LockHolder.h"

namespace platform {

class LockFile {
public:
    enum class Result {
        Taken,        // held by this object from now on
        HeldByOther,  // a running program holds it (another object of this process too)
        // Held by no program of this computer, but made on another computer or on one it does not
        // name: whether that program has ended, only the person can know (takeOver).
        LeftByOther,
        // Left by an ended program of this computer, and this account may neither write nor remove
        // it (another account's file, a folder where only owners remove files).
        LeftNotRemovable,
        // Not a file of the lock's own at its name: a link, a pipe, a device, a folder, or a second
        // name of another file. Never written, never read: nothing is written beside whoever put it.
        NotALockFile,
        Failed,  // no lock file can be made here (a missing or read-only folder, a full disk)
    };
    // What is at the lock's name, when not a lock file.
    enum class Shape { LockFile, Link, Folder, Special, SecondName };

    // What take found at the name, for the words the person is told.
    struct Found {
        LockHolder holder;  // as the file names it; empty where it cannot be read
        Shape shape = Shape::LockFile;
        QString owner;       // the account the file belongs to
        QDateTime modified;  // when it was written
        // The file itself, so that takeOver removes that one alone: its inode, which a file made
        // since may reuse, and the time of its last change.
        dev_t device = 0;
        ino_t inode = 0;
        timespec changed{};
    };

    LockFile() = default;
    ~LockFile();  // releases the lock; the file stays on disk
    LockFile(const LockFile&) = delete;
    LockFile& operator=(const LockFile&) = delete;

    // Makes the lock file when the name is free, or takes over a file an ended program of this
    // computer left (rewritten in place, or removed and made anew where this account may not write
    // it). Anything else is left as it is and told by the result and found().
    Result take(const QString& path, const LockHolder& self);
    // Once the person has judged the file take found (LeftByOther) a leftover: that very file is
    // removed, never one made since, and the lock taken as take does.
    Result takeOver(const QString& path, const LockHolder& self);

    bool held() const { return m_fd >= 0; }
    // Whether the file at the lock's name is still the very file this object made or took and still
    // names this holder, as its last write left it: nobody has removed it, or taken it over on the
    // person's word while this program slept. Once another's or gone, never again: found() then
    // tells what is at the name now (its holder and time where it can be read), and nothing of this
    // holder is stored. A file out of reach for now is not held now, and asked again next time.
    bool stillHeld();
    QString path() const { return m_path; }
    const Found& found() const { return m_found; }
    // The system's words for the last failure, for the report.
    QString errorText() const { return m_error; }

    // Deletes the file, but only while this object holds it and it is still its own (stillHeld);
    // then releases the lock. True when the file was deleted.
    bool removeAndRelease();
    // Releases the lock and leaves the file on disk.
    void release();

private:
    std::optional<Result> makeNew(const QByteArray& native, const QByteArray& content);
    std::optional<Result> examine(const QByteArray& native, const struct stat& st, bool lastLook,
                                  const QByteArray& content);
    std::optional<Result> takeOverOwnComputers(const QByteArray& native, const QByteArray& content,
                                               bool locksMayStop);
    Result rewrite(int fd, const QByteArray& content);
    Result failed(int error);

    int m_fd = -1;
    bool m_lost = false;   // stillHeld found it another's: for good
    QByteArray m_written;  // what this holder wrote into it
    QString m_path;
    QString m_error;
    Found m_found;
};

// The data location's lock of this program, asked before every store into the location and every
// erase of an instrument those stores allow: one question, whoever stores.
struct LocationTaken {
    QString lockPath;
    LockFile::Found found;  // what is at the lock's name now: the taker's names and time, where readable
};
// The lock that holds the data location from now on; nullptr when none does.
void holdLocationWith(LockFile* lock);
// No lock holds the location any more, if `lock` was the one that did.
void letGoOfLocation(const LockFile* lock);
// Empty while the location is still this program's (or this process holds none, as a program that
// could not lock its location, whose stores fail on their own); else who took it, told once lost.
std::optional<LocationTaken> locationTaken();

}  // namespace platform
