#pragma once
// The lock file a serial device's user leaves in the system's lock folder ("LCK..ttyUSB0", as UUCP and
// HDB made it: the holder's process id in ASCII on the first line, or, in the oldest form, as 4 raw
// bytes; the serial-port library adds its program, computer and more on the next lines and holds a
// flock on it). The serial-port library removes a lock it judges stale, and judges so a live program's
// lock that holds the id alone, or names another program than the one with that id, or is older than
// 30 s: so the lock is judged here first, before every open. Its holder lives while it keeps the lock
// flock-ed, or while its id runs as the program the lock names or with the device open; an id the
// system has since given to another program is no holder. A live holder's lock is never removed and
// its port not opened; an ended holder's is removed where this account may, and otherwise named with
// its owner.

#include <QString>
#include <QtGlobal>

namespace platform {

struct SerialLock {
    enum class State {
        Free,     // no lock file (or an ended holder's, removed): the port may be opened
        Held,     // a running process holds it: pid, and program where it can be told
        Writing,  // made a moment ago and still empty: a program is taking the port now
        Unknown,  // it cannot be read, or names no process: owner, error
        Stuck,    // its holder has ended, and this account cannot remove it: pid, owner, error
    };
    State state = State::Free;
    QString path;     // the lock file
    qint64 pid = 0;   // the process it names
    QString program;  // the name of that process, where it runs and can be told
    QString owner;    // the account that owns the file
    int error = 0;    // why it could not be read or removed
};

// Where the serial-port library keeps the lock file of a device ("LCK..ttyUSB0", the device's path
// without "/dev/" and each "/" as "_"): the first of its lock folders that can be read and holds the
// file or can be written; empty when none.
QString serialLockFilePath(const QString& devicePath);

// The device's lock file judged, and removed where its holder has ended and this account may remove it
// (then Free). Called before every open of the device.
SerialLock clearEndedSerialLock(const QString& devicePath);

}  // namespace platform
