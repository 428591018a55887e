#pragma once
// Finds the serial port of the instrument's USB-to-UART bridge before the device control opens
// its port. The port list comes from the port-listing service (platform/PortDiscovery: USB ids,
// then the paths of ZD4410_PORTS); a port's name is "COM" + its 1-based position in that list.
// When several ports match, the chooser (frmIrCommSelect, installed by the window side) lets the
// user pick one.

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>

namespace modAddLib {

// The bridge's USB hardware identifier.
inline constexpr const char* kBridgeHardwareId = "VID_10C4&PID_EA60";

// The 1-based position chosen in the port chooser; 0 until its OK button is first used, and
// kept from one dialog to the next.
inline qint16 PortChoice = 0;

// modMain::CommSettings := "921600,n,8,1".
void SetDefaultCommSettings();

// Sets modMain::CommPortNo: 0 without a bridge port; the only port; or, with several, the one
// chosen (the first when the chooser is closed without a choice).
void FindIrCommPort(const QString& hardwareId);

// The number in a port name: every "COM" removed, then the leading number (0 without one).
qint16 PortNumberFromName(const QString& name);

// The port-listing service: the names ("COM" + number) of the ports of a hardware identifier.
using PortLister = std::function<QStringList(const QString& hardwareId)>;
QStringList ListPorts(const QString& hardwareId);
// Replaces the listing service (tests); an empty function restores the real one.
void SetPortLister(PortLister lister);

// Shows the port chooser modally with these names, the first selected; it sets PortChoice.
using PortChooser = std::function<void(const QStringList& names)>;
void SetPortChooser(PortChooser chooser);

}  // namespace modAddLib
