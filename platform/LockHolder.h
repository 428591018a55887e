#pragma once
// Who holds a lock file, as its lines say: the computer and the account (the first two lines, which
// older programs read as well), then the program with its process and host, and the time it was
// taken. Each line ends with CR LF.

#include <QByteArray>
#include <QString>

#include <sys/types.h>

namespace platform {

// What the holder's own process tells of it, seen from this computer.
enum class HolderProcess {
    Runs,     // the process the lock names is there: the very one, by its number and start
    Ended,    // its number is free, or another process has it now (started at another moment)
    Unknown,  // cannot be told: another boot or a copy of this system, a process hidden from this account
};

struct LockHolder {
    QString computer;  // COMPUTERNAME, else the host's name
    QString account;   // USERNAME, else the system's name of the account
    // "ZD-4410 Data Logger, process <pid> on <host> (<machine>); boot <boot>, started <ticks>"
    QString program;
    QString time;  // local time the lock was taken, "yyyy-MM-dd hh:mm:ss"

    // This program as it holds a lock now.
    static LockHolder thisProgram();
    // The holder named in a lock file's bytes; fields the bytes lack stay empty.
    static LockHolder fromFile(const QByteArray& bytes);
    QByteArray toFile() const;

    // The file named both, computer and account: it was written whole by a holder.
    bool named() const { return !computer.isEmpty() && !account.isEmpty(); }
    // True when the holder ran on this computer: its host and machine are this one's, or, for a file
    // of an older program without them, its computer name is this one's. Two copies of one system
    // image share both, so this alone does not tell that the holder's process can be looked at.
    bool onThisComputer() const;
    // The holder's process, for a holder of this computer: looked at only where the lock was written
    // in this very boot of this system (its boot identity and process namespace), as a process number
    // means nothing elsewhere. This process itself counts as ended: its own locks tell what it holds.
    HolderProcess process() const;
};

// The names a lock file carries for this computer and the account running the program.
QString thisComputerName();
QString thisAccountName();
// The name of the account uid (the owner of a lock file), its number where the system names none.
QString accountName(uid_t uid);

}  // namespace platform
