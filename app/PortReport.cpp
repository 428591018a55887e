#include "app/PortReport.h"

#include "core/modMain.h"
#include "platform/PortDiscovery.h"

namespace PortReport {

namespace {

constexpr int kNoPortText = 5780;
constexpr int kNoAccessText = 5781;

QString usbIds() {
    return QStringLiteral("%1:%2")
        .arg(platform::kBridgeVendorId, 4, 16, QLatin1Char('0'))
        .arg(platform::kBridgeProductId, 4, 16, QLatin1Char('0'))
        .toUpper();
}

}  // namespace

QStringList Lines(const QString& triedPath, bool exists) {
    QStringList lines{
        modMain::LoadResText(kNoPortText, usbIds(), QLatin1String(platform::kPortsEnvironment))};
    if (!triedPath.isEmpty() && exists) lines << modMain::LoadResText(kNoAccessText, triedPath);
    return lines;
}

}  // namespace PortReport
