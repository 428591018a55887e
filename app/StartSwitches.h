#pragma once
// The two start switches of the command line, fixed by the splash window for the whole run.

#include <QString>
#include <QStringList>

namespace StartSwitches {

// "-DEBUG": shows "LOCAL BIN.DAT IMPORT" and "Export Raw Data"; failed samples show raw values.
inline bool DebugSwitch = false;
// "-4410": shows "Automatic Termination" and the power-event category of the log tree.
inline bool ModelSwitch = false;

// The command line as one text: the arguments after the program name, joined by blanks.
QString CommandLine(const QStringList& arguments);
// True when the upper-cased command line holds the switch anywhere, also inside a longer word.
bool HasSwitch(const QString& commandLine, const QString& upperSwitch);
// Sets both switches from the command line.
void SetFromCommandLine(const QString& commandLine);

}  // namespace StartSwitches
