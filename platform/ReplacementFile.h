#pragma once
// The one way the program writes a file whole: a new file is made beside the file's place under a
// name that carries the program's mark (made exclusively, never through a link), written, checked,
// synced and renamed over the place, then the folder is synced. Until the rename the old file stays
// as it was; a failure leaves no new file behind. Only a kill leaves one, and only files of that
// mark are ever removed as what a killed write left (walkLeftovers). The writer holds a lock on its
// new file while it lives, so a sweep outside the folder's lock passes over a living writer's file.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>
#include <vector>

#include "platform/FileHandle.h"

namespace platform {

// The step of a whole-file write that failed.
enum class WriteStep { Create, Write, Sync, Rename, SyncFolder };

struct WriteFailure {
    WriteStep step = WriteStep::Write;
    QString path;   // the file's place; its folder for SyncFolder
    int error = 0;  // errno
};

class ReplacementFile {
public:
    // Sync::Later leaves the syncs of the renamed file and of its folder to the caller, which syncs
    // many files of one folder before it relies on any of them.
    enum class Sync { Now, Later };

    ReplacementFile() = default;
    // A new file not committed is taken away.
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;
    // The new file (and an old one set aside) go with the move.
    ReplacementFile(ReplacementFile&& other) noexcept;

    // Who may sweep the folder while the new file is in it: only a start that holds the folder's lock
    // (Held: the data location's trend files, no other writer can be running then), or any start of
    // the program (Unheld: the program's folder), whose sweep passes over a new file because its writer
    // holds a lock on it until its rename.
    enum class FolderLock { Unheld, Held };
    // Makes the new file beside target: false (step Create) when it cannot be made, or when a folder
    // holds target (EISDIR), which nothing replaces.
    bool create(const QString& target, FolderLock folder = FolderLock::Unheld);
    bool isOpen() const { return m_file.isOpen(); }
    const QString& target() const { return m_target; }

    // Exactly size bytes at offset of the new file; false, and the write failed, when not.
    bool writeAt(qint64 offset, const char* data, qint64 size);
    // Exactly size bytes from offset of what the new file holds.
    bool readAt(qint64 offset, char* data, qint64 size);
    // The new file's size so far; -1 when it cannot be told.
    qint64 size() const;
    // Fails the write with the caller's own finding (a check of what was written): the new file is
    // taken away at commit or discard. Always false.
    bool fail(WriteStep step, int error);

    // Synced (Sync::Now), closed and renamed over target, whatever held that name (an older file, a
    // link, which is replaced and never followed); then the folder synced (Sync::Now). False with the
    // first failure: up to the rename the old file stays and the new one is taken away; a failed sync
    // of the folder comes after it, the new file in place but not surely on the disk. A folder that
    // cannot be synced (EINVAL) is kept as well as its file system can.
    // After finish, only the rename and the folder's sync are left.
    bool commit(Sync sync = Sync::Now);
    // Synced (Sync::Now) and closed, still beside target: for a caller that decides later whether it
    // takes target's place (commit), or takes it away (discard). False as commit.
    bool finish(Sync sync = Sync::Now);
    // Committed as Sync::Later commits, but what held target (a file, not a folder) is kept aside under
    // a name of its own mark (an old copy, which a start settles rather than removes) until the caller
    // settles: keepNew() removes it, putBack() gives target back
    // to it and takes the new file away. For a file whose record commits in a transaction after it.
    bool commitSettingOldAside();
    void keepNew();
    // 0, or the errno when the old file cannot go back.
    int putBack();
    // Closed and the new file taken away; target stays as it was.
    void discard();

    bool failed() const { return m_failed; }
    // The first failure since create.
    const WriteFailure& failure() const { return m_failure; }

private:
    bool failAndDiscard(WriteStep step, int error);
    int holdAsOwn(const QByteArray& name, FolderLock folder);

    FileHandle m_file;
    FileHandle m_held;  // the new file's lock, held until it is renamed or taken away
    QString m_target;
    QByteArray m_nativeTarget;  // the target's path in the system's bytes
    QByteArray m_nativeNew;     // the new file's, until it takes target's place
    QByteArray m_nativeOld;     // what held target, set aside until the caller settles
    bool m_placed = false;      // renamed over target by commitSettingOldAside, not yet settled
    bool m_failed = false;
    WriteFailure m_failure;
};

// An old file that a replacement set aside under its own mark (commitSettingOldAside) and a kill kept
// from being settled: its copy, and the place it was taken from.
struct SetAside {
    QString copy;
    QString target;
};

// How a start walks a folder for what killed writes left.
struct LeftoverWalk {
    enum class Sweep { UnderLock, DeadWritersOnly };
    // UnderLock: the folder's lock is held, no other writer can be running and every new file goes.
    // DeadWritersOnly: only the new files whose writers no longer run go; on a network share or a
    // file system in user space, where a writer on another computer cannot be seen, none.
    Sweep sweep = Sweep::DeadWritersOnly;
    bool subfolders = false;
    // Files whose names end so are listed as well (a deletion's files moved aside); none when empty.
    QString asideSuffix;
    // Called every few hundred entries, so a walk of a large or slow folder keeps a window answering.
    std::function<void()> answer;
};
using Sweep = LeftoverWalk::Sweep;

// What the walk found for the caller to settle.
struct Leftovers {
    std::vector<SetAside> setAside;
    QStringList deletions;  // files ending in the walk's asideSuffix
};

// One walk of folder (and with subfolders every folder under it, never through a link): removes the
// new files that writes killed before their rename left (plain files of the program's mark only;
// anything else, whatever its name, stays) and lists the old files set aside and a deletion's files.
Leftovers walkLeftovers(const QString& folder, const LeftoverWalk& how);
// The walk of one folder without its lock: only new files of writers that no longer run go.
void removeUnfinishedWrites(const QString& folder);
// The old copy back in its place, over the new file there: 0, or the errno. Only under the lock of
// the folder, where nothing but this program's own new file can hold the place.
int putBackSetAside(const SetAside& file);

}  // namespace platform
