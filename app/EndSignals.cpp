#include "app/EndSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace EndSignals {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

int g_pipe[2] = {-1, -1};  // [0] written by the handler, [1] read by the event loop

std::function<void(int)>& callback() {
    static std::function<void(int)> f;
    return f;
}

// Only what is safe inside a signal handler: one write to a non-blocking socket.
void onSignal(int signalNumber) {
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[0], &byte, 1);
    errno = saved;
}

void deliver() {
    unsigned char byte = 0;
    if (::read(g_pipe[1], &byte, 1) != 1) return;
    if (callback()) callback()(int(byte));
}

}  // namespace

bool Install(std::function<void(int)> handler) {
    callback() = std::move(handler);
    if (g_pipe[0] >= 0) return true;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_pipe) != 0) return false;
    ::fcntl(g_pipe[0], F_SETFL, ::fcntl(g_pipe[0], F_GETFL) | O_NONBLOCK);
    // Owned by the application object, so it goes before the event loop it belongs to.
    auto* notifier = new QSocketNotifier(g_pipe[1], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, [] { deliver(); });

    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    bool ok = true;
    for (int s : kSignals) ok = ::sigaction(s, &action, nullptr) == 0 && ok;
    return ok;
}

}  // namespace EndSignals
