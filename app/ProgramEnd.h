#pragma once
// The immediate end of the program: no closing step runs, no settings are saved, a lock file
// this run took stays on disk, closed. Tests replace the ending by a handler that returns, so
// callers return at once after calling End.

#include <functional>

namespace ProgramEnd {

// Ends the process with the exit code (never returns unless a test handler is installed).
void End(int exitCode = 0);

// A handler in place of the process end; an empty function restores the real end.
void setEndHandler(std::function<void(int)> handler);

}  // namespace ProgramEnd
