#include "app/PortReport.h"

#include "core/modMain.h"
#include "platform/PortDiscovery.h"
#include "platform/SerialDeviceAccess.h"

namespace PortReport {

namespace {

constexpr int kNoPortText = 5780;
constexpr int kLookedForText = 5881;    // a port not found is looked for again
constexpr int kTriedText = 5920;        // a port found is tried again
constexpr int kJoinGroupText = 5781;    // ~1 the device, ~2 the group
constexpr int kHeldByNamedText = 5783;  // ~1 the device, ~2 the program, ~3 its process id
constexpr int kHeldText = 5784;         // ~1 the device
constexpr int kCauseText = 5776;        // ~1 the device, ~2 the system's words
constexpr int kStuckLockText = 5777;    // ~1 the device, ~2 the lock file, ~3 its owner, ~4 the holder's id
constexpr int kUnknownLockText = 5778;  // ~1 the device, ~2 the lock file, ~3 its owner

QString usbIds() {
    return QStringLiteral("%1:%2")
        .arg(platform::kBridgeVendorId, 4, 16, QLatin1Char('0'))
        .arg(platform::kBridgeProductId, 4, 16, QLatin1Char('0'))
        .toUpper();
}

QString lockLine(const QString& device, const platform::SerialLock& lock) {
    using State = platform::SerialLock::State;
    switch (lock.state) {
        case State::Held:
            if (!lock.program.isEmpty())
                return modMain::LoadResText(kHeldByNamedText, device, lock.program,
                                            QString::number(lock.pid));
            return modMain::LoadResText(kHeldText, device);
        case State::Writing:
            return modMain::LoadResText(kHeldText, device);
        case State::Stuck:
            return modMain::LoadResText(kStuckLockText, device, lock.path, lock.owner,
                                        QString::number(lock.pid));
        case State::Unknown:
            return modMain::LoadResText(kUnknownLockText, device, lock.path, lock.owner);
        case State::Free:
            break;
    }
    return QString();
}

QString whyShut(const QString& device, const platform::SerialLock& lock, const QString& openError) {
    if (const QString line = lockLine(device, lock); !line.isEmpty()) return line;
    if (platform::serialDeviceBusy(device)) return modMain::LoadResText(kHeldText, device);
    if (const QString group = platform::serialGroupToJoin(device); !group.isEmpty())
        return modMain::LoadResText(kJoinGroupText, device, group);
    return modMain::LoadResText(kCauseText, device, openError);
}

}  // namespace

QStringList Lines(const QString& triedPath, bool exists, const platform::SerialLock& lock,
                  const QString& openError) {
    // A device that is there was found: its line says what keeps it shut, never that it was not found,
    // and that it is tried again, not looked for.
    if (triedPath.isEmpty() || !exists)
        return {modMain::LoadResText(kNoPortText, usbIds(), QLatin1String(platform::kPortsEnvironment)),
                modMain::LoadResText(kLookedForText)};
    return {whyShut(triedPath, lock, openError), modMain::LoadResText(kTriedText)};
}

}  // namespace PortReport
