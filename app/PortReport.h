#pragma once
// What the information log tells the user when no instrument port could be found or opened:
// the USB ids looked for and the environment variable ZD4410_PORTS, and, when the device is
// there but will not open, why: another program holds it (named where the serial lock file in
// the system's lock folder says), or the group that grants access to serial devices.

#include <QString>
#include <QStringList>

namespace PortReport {

// The lines for a port that is not open. triedPath is the device the port tried (empty when no
// port was found); exists tells whether that device is present.
QStringList Lines(const QString& triedPath, bool exists);

// Where the serial-port library keeps the lock file of a device: "LCK..ttyUSB0" (the device's
// name under /dev, its "/" as "_") in the first lock folder this user may write; empty when none.
QString SerialLockFilePath(const QString& devicePath);

}  // namespace PortReport
