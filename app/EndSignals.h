#pragma once
// The termination signals of the system (SIGTERM at logout or shutdown, SIGINT from a terminal,
// SIGHUP when the terminal goes): instead of the process dying where it stands, with its serial
// port's lock file left behind, the signal is handed to the event loop and handled there.

#include <functional>

namespace EndSignals {

// Installs the handlers (the application object must exist); onSignal runs on the event loop's
// thread with the signal's number.
// Installing again replaces onSignal. False when the handlers could not be set up.
bool Install(std::function<void(int)> onSignal);

}  // namespace EndSignals
