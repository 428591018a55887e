#include "app/ProgramEnd.h"

#include <cstdio>
#include <cstdlib>
#include <map>

#include "platform/Trace.h"

namespace ProgramEnd {

namespace {
std::function<void(int)> g_handler;

std::map<int, std::function<void()>>& closers() {
    static std::map<int, std::function<void()>> c;
    return c;
}
int g_nextCloser = 1;
}  // namespace

void End(int exitCode) {
    // Newest first; a closer that fails must not keep the others from running.
    auto& c = closers();
    for (auto it = c.rbegin(); it != c.rend(); ++it) {
        try {
            it->second();
        } catch (...) {
            platform::traceCaught(QStringLiteral("program end: a closer"));
        }
    }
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

int addCloser(std::function<void()> closer) {
    const int id = g_nextCloser++;
    closers()[id] = std::move(closer);
    return id;
}

void removeCloser(int id) {
    closers().erase(id);
}

}  // namespace ProgramEnd
