/*
 * Finds the port of the instrument's bridge and leaves its number in modMain::CommPortNo.
 * FindIrCommPort gets names from ListPorts, asks the installed chooser when there are several, and
 * turns the resulting name into a number. The lister and chooser are replaceable callbacks, and
 * either may be unset.
 */
#include "device/modAddLib.h"

#include <cmath>

#include "core/modMainSettings.h"
#include "platform/PortDiscovery.h"
#include "platform/VbFormat.h"

namespace modAddLib {

namespace {

// A function-local static is built on first use, so a lister can be installed at any point of
// start-up.
PortLister& lister() {
    static PortLister l;
    return l;
}

PortChooser& chooser() {
    static PortChooser c;
    return c;
}

}  // namespace

void SetDefaultCommSettings() {
    modMain::CommSettings = QStringLiteral("921600,n,8,1");
}

QStringList ListPorts(const QString& hardwareId) {
    if (lister()) return lister()(hardwareId);
    QStringList names;
    const QStringList paths = platform::listBridgePorts(hardwareId);
    // The number is the position in this listing, so the first path is COM1.
    for (int i = 0; i < paths.size(); ++i) names << QStringLiteral("COM%1").arg(i + 1);
    return names;
}

void SetPortLister(PortLister l) {
    lister() = std::move(l);
}

void SetPortChooser(PortChooser c) {
    chooser() = std::move(c);
}

qint16 PortNumberFromName(const QString& name) {
    QString rest = name;
    rest.remove(QStringLiteral("COM"));  // upper case only
    // The leading number of the rest, as the runtime's Val reads it.
    qsizetype i = 0;
    while (i < rest.size() && (rest[i] == QLatin1Char(' ') || rest[i] == QLatin1Char('\t'))) ++i;
    const qsizetype begin = i;
    if (i < rest.size() && (rest[i] == QLatin1Char('+') || rest[i] == QLatin1Char('-'))) ++i;
    while (i < rest.size() && rest[i].isDigit()) ++i;
    if (i < rest.size() && rest[i] == QLatin1Char('.')) {
        ++i;
        while (i < rest.size() && rest[i].isDigit()) ++i;
    }
    // "COM12" gives 12, and "COM2.5" gives 2, as halves go to the even number.
    const double v = platform::toNumber(rest.mid(begin, i - begin));
    const double r = platform::roundHalfEven(v);
    // Checked before the cast, as qint16 cannot hold more: "COM40000" gives 0.
    if (!std::isfinite(r) || r < -32768 || r > 32767) return 0;
    return qint16(r);
}

void FindIrCommPort(const QString& hardwareId) {
    const QStringList names = ListPorts(hardwareId);
    if (names.isEmpty()) {
        modMain::CommPortNo = 0;
        return;
    }
    QString name = names.first();
    if (names.size() > 1) {
        // Set before asking, so the early return below leaves a valid first port. With three names
        // and PortChoice 2, the second name replaces it.
        modMain::CommPortNo = PortNumberFromName(names.first());
        if (chooser()) chooser()(names);
        if (PortChoice < 1) return;          // no choice made: the first port stays
        name = names.value(PortChoice - 1);  // a position beyond the list names no port
    }
    modMain::CommPortNo = PortNumberFromName(name);
}

}  // namespace modAddLib
