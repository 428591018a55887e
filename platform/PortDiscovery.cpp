/*
 * Lists serial device paths for a USB id and picks one by number. Attached ports with matching ids
 * come first, sorted, then the environment's paths. The list is built anew on each call, so a
 * number can mean another device after a port is plugged in or removed.
 */
#include "platform/PortDiscovery.h"

#include <QRegularExpression>
#include <QSerialPortInfo>
#include <QtGlobal>

#include <algorithm>

namespace platform {

bool parseHardwareId(const QString& hardwareId, quint16* vendor, quint16* product) {
    static const QRegularExpression re(QStringLiteral("^VID_([0-9A-F]{4})&PID_([0-9A-F]{4})$"),
                                       QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(hardwareId.trimmed());
    // Both outputs stay untouched on failure.
    if (!m.hasMatch()) return false;
    *vendor = quint16(m.captured(1).toUInt(nullptr, 16));
    *product = quint16(m.captured(2).toUInt(nullptr, 16));
    return true;
}

QStringList listBridgePorts(const QString& hardwareId) {
    QStringList paths;
    quint16 vendor = 0, product = 0;
    // A malformed id skips only the USB search; the environment's paths are still listed.
    if (parseHardwareId(hardwareId, &vendor, &product)) {
        for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
            if (info.hasVendorIdentifier() && info.hasProductIdentifier() &&
                info.vendorIdentifier() == vendor && info.productIdentifier() == product)
                paths << info.systemLocation();
        }
        // Sorted as text, so ttyUSB10 comes before ttyUSB2.
        std::sort(paths.begin(), paths.end());
    }
    const QString extra = qEnvironmentVariable(kPortsEnvironment);
    for (const QString& p : extra.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        const QString path = p.trimmed();
        if (!path.isEmpty() && !paths.contains(path)) paths << path;
    }
    return paths;
}

QString bridgePortPath(int number) {
    const QStringList paths = listBridgePorts(QStringLiteral("VID_%1&PID_%2")
                                                  .arg(kBridgeVendorId, 4, 16, QLatin1Char('0'))
                                                  .arg(kBridgeProductId, 4, 16, QLatin1Char('0'))
                                                  .toUpper());
    // Number 1 is index 0; zero, negative or too large numbers give an empty path.
    if (number < 1 || number > paths.size()) return {};
    return paths.at(number - 1);
}

}  // namespace platform
