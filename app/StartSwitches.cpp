/*
 * Joins the arguments into one text and sets the two global flags by searching it.
 */
#include "app/StartSwitches.h"

namespace StartSwitches {

QString CommandLine(const QStringList& arguments) {
    return arguments.mid(1).join(QLatin1Char(' '));
}

// Only the command line is upper-cased, so "-debug" matches but upperSwitch itself must come in
// capitals.
bool HasSwitch(const QString& commandLine, const QString& upperSwitch) {
    return commandLine.toUpper().contains(upperSwitch);
}

void SetFromCommandLine(const QString& commandLine) {
    DebugSwitch = HasSwitch(commandLine, QStringLiteral("-DEBUG"));
    ModelSwitch = HasSwitch(commandLine, QStringLiteral("-4410"));
}

}  // namespace StartSwitches
