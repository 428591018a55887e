#pragma once
// The immediate end of the program: no closing step runs, no settings are saved. Open ports are
// closed first, so no serial-port lock is left behind with a dead process id; the main window gives
// up the data location's lock before it ends so (frmMain::EndAtOnce). Tests replace the ending by
// a handler that returns, so callers return at once after calling End.

#include <functional>

namespace ProgramEnd {

// Runs the registered closers, then ends the process with the exit code (never returns unless a
// test handler is installed).
void End(int exitCode = 0);

// A handler in place of the process end; an empty function restores the real end.
void setEndHandler(std::function<void(int)> handler);

// Something to release before the process ends (the instrument port); the id removes it again.
int addCloser(std::function<void()> closer);
void removeCloser(int id);

}  // namespace ProgramEnd
