#pragma once
// Why a serial device that is there does not open, as far as the system tells it without a lock file:
// another program holds it open alone, or the device's group may use it and this process is not in it.

#include <QString>

namespace platform {

// True when the device answers an open with "busy": another program holds it open alone (and left no
// lock file).
bool serialDeviceBusy(const QString& devicePath);

// The group to join for the device: the device's group where its mode lets that group read and write
// it and neither this process's user nor its groups may; empty where joining a group would not open
// it (the process is in the group already, is the superuser, or the group may not use the device).
QString serialGroupToJoin(const QString& devicePath);

}  // namespace platform
