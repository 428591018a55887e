#pragma once
// What the information log tells the user when no instrument port could be found or opened: the USB
// ids looked for and the environment variable ZD4410_PORTS where none was found; where the device was
// found but will not open, that it was found and why: another program holds it (named where its lock
// file says), a lock file left behind that this account cannot remove or read (its path and owner),
// the group to join, or the system's cause; and then that a port not found is looked for again, one
// found tried again.

#include <QString>
#include <QStringList>

#include "platform/SerialPortLock.h"

namespace PortReport {

// The lines for a port that is not open. triedPath is the device the port tried (empty when no port
// was found); exists tells whether that device is present; lock is its lock file as the open found it,
// and openError the system's words for a failed open.
QStringList Lines(const QString& triedPath, bool exists, const platform::SerialLock& lock = {},
                  const QString& openError = {});

}  // namespace PortReport
