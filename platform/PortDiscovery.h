#pragma once
// Finds the serial ports of the instrument's USB-to-UART bridge: ports whose USB ids are
// vendor 10C4 / product EA60, then the device paths of the environment variable ZD4410_PORTS
// (colon-separated; bridges that show no USB ids, and the instrument simulator on a
// pseudo-terminal). A "port number" is the 1-based position in that list.

#include <QString>
#include <QStringList>

namespace platform {

inline constexpr quint16 kBridgeVendorId = 0x10C4;
inline constexpr quint16 kBridgeProductId = 0xEA60;
inline constexpr const char* kPortsEnvironment = "ZD4410_PORTS";

// Device paths of the bridge given as "VID_xxxx&PID_yyyy", in a stable order: USB ports by
// path, then the environment's paths in the order given (duplicates left out).
QStringList listBridgePorts(const QString& hardwareId);

// The device path of port number n (1-based) of the bridge list; empty when there is none.
QString bridgePortPath(int number);

// Parses "VID_10C4&PID_EA60" (case-insensitive); false when it is not of that form.
bool parseHardwareId(const QString& hardwareId, quint16* vendor, quint16* product);

}  // namespace platform
