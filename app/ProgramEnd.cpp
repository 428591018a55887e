#include "app/ProgramEnd.h"

#include <cstdio>
#include <cstdlib>

namespace ProgramEnd {

namespace {
std::function<void(int)> g_handler;
}

void End(int exitCode) {
    if (g_handler) {
        g_handler(exitCode);
        return;
    }
    // Every file of the program is written and closed line by line; nothing is left to flush
    // but the standard streams.
    std::fflush(nullptr);
    std::_Exit(exitCode);
}

void setEndHandler(std::function<void(int)> handler) {
    g_handler = std::move(handler);
}

}  // namespace ProgramEnd
