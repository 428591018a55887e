#pragma once
// Every window the person has open holds back a sequence that starts by itself (the automatic
// download on a connect) until it closes.
//
// A modal window (a message box, a file dialog, the program's own windows) and a popup menu run an
// event loop of their own. A run started from inside it would go on under the window: the window's
// answer would wait for the whole run, or be acted on after the run had changed what it was asked
// about, and the keyboard would be shared between the window and the run's progress window. So
// each such window takes a platform::StartHold from the moment it shows until it is hidden or
// destroyed; the rule follows the window kind, never the window class, so a new window cannot
// forget it. The dialog door holds as well, for dialogs a test supplies without a window.

namespace platform {

// Installs the rule on the application (once; later calls change nothing).
void holdStartsWhileWindowsOpen();

// The windows that hold a start now.
int windowsHoldingStarts();

}  // namespace platform
