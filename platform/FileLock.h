#pragma once
// The questions every lock of the program's files asks, answered in one place: a lock on an open file
// or folder, whether a descriptor is still the file a name gives, and whether a lock reaches the
// programs of other computers at all.

#include <fcntl.h>

namespace platform {

enum class LockKind { Shared, Exclusive };

// The whole file locked for this open file alone, without waiting: an open-file-description lock,
// which neither the process's other descriptors of the file nor its other threads drop; flock where
// the kernel has no such locks. A network share may keep it to this computer, or to this one mount
// of the share (see locksMayStopAtThisComputer). An exclusive lock needs a file open for writing.
// 0, or the errno: see lockIsBusy.
int lockOpenFile(int fd, LockKind kind);
// A folder open for reading locked exclusively for this open folder alone, without waiting: a
// folder is never open for writing, which a record lock would need, so this one is flock's.
int lockOpenFolder(int fd);
// The error of a lock another open file holds (rather than of a system without locks).
bool lockIsBusy(int error);
// True when fd is the very file that path (in folder folderFd, or relative to the current folder)
// names now, never through a link: nobody deleted or replaced it meanwhile.
bool isNamedBy(int fd, const char* path, int folderFd = AT_FDCWD);

// True when the file system of the open file or folder fd may keep its locks to each computer, or to
// each mount on one computer (a network share, a file system in user space such as sshfs or bindfs):
// there a lock nobody holds tells nothing of a program on another computer or behind another mount.
bool locksMayStopAtThisComputer(int fd);

}  // namespace platform
