/*
 * Serves the simulated instrument on the master side of a pseudo-terminal: a thread reads
 * requests, passes them to the simulator and writes the outputs back in order. start() opens the
 * terminal and launches the thread; stop() ends it and closes the descriptors. With a baud rate
 * set, send() holds each chunk back until its last bit would have crossed the line. The thread
 * holds the mutex only while the simulator works out its outputs, so withSimulator() can get in
 * during a long paced reply.
 */
#include "tests/support/simulator/PtySimulator.h"

#include <cerrno>
#include <chrono>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace zdsim {

namespace {

double nowSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void sleepUntil(double t) {
    using namespace std::chrono;
    std::this_thread::sleep_until(
        steady_clock::time_point(duration_cast<steady_clock::duration>(duration<double>(t))));
}

// A UART hands a byte over the moment its stop bit ends: sleep most of the way, then spin the
// last stretch, so the pacing does not add the scheduler's wake-up delay to every chunk.
void waitUntil(double t) {
    constexpr double kSpin = 0.0002;
    if (nowSeconds() < t - kSpin) sleepUntil(t - kSpin);
    while (nowSeconds() < t) {
    }
}

constexpr qsizetype kChunk = 64;

}  // namespace

PtySimulator::PtySimulator(int baud) : m_baud(baud) {}

PtySimulator::~PtySimulator() {
    stop();
}

bool PtySimulator::start() {
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (m_master < 0) return false;
    if (::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0) {
        ::close(m_master);
        m_master = -1;
        return false;
    }
    const char* name = ::ptsname(m_master);
    if (!name) return false;
    m_slavePath = QString::fromLocal8Bit(name);
    m_slaveKeep = ::open(name, O_RDWR | O_NOCTTY);
    if (m_slaveKeep >= 0) {
        // Raw from the start: no echo of our own replies, no line editing.
        termios t{};
        if (::tcgetattr(m_slaveKeep, &t) == 0) {
            ::cfmakeraw(&t);
            ::tcsetattr(m_slaveKeep, TCSANOW, &t);
        }
    }
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
    m_stop = false;
    m_thread = std::thread([this] { run(); });
    return true;
}

void PtySimulator::stop() {
    // The flag goes up before the join because run() and its helpers watch it, and the descriptors
    // are closed after the join, once the thread no longer uses them.
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
    if (m_master >= 0) ::close(m_master);
    if (m_slaveKeep >= 0) ::close(m_slaveKeep);
    // With -1 in place a second call, such as the destructor's after an explicit stop(), closes
    // nothing.
    m_master = m_slaveKeep = -1;
}

void PtySimulator::dropLink() {
    m_dropped = true;
    if (m_master >= 0) ::close(m_master);
    if (m_slaveKeep >= 0) ::close(m_slaveKeep);
    m_master = m_slaveKeep = -1;
}

bool PtySimulator::writeAll(const char* data, qsizetype size) {
    while (size > 0 && !m_stop) {
        const ssize_t n = ::write(m_master, data, size_t(size));
        if (n > 0) {
            data += n;
            size -= n;
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
        // The master is non-blocking, so a full buffer ends up here: wait up to 10 ms for room,
        // then look at the stop flag again.
        pollfd p{m_master, POLLOUT, 0};
        ::poll(&p, 1, 10);
    }
    return size == 0;
}

void PtySimulator::send(const QByteArray& bytes) {
    if (m_baud <= 0) {
        writeAll(bytes.constData(), bytes.size());
        return;
    }
    // A byte has arrived once its ten bits have crossed the line.
    const double perByte = 10.0 / m_baud;
    // Idle time earns no credit, and chunks add to the planned time, not to the clock, so late
    // wake-ups do not add up. At 9600 baud, 100 bytes go out as 64 after 66.7 ms and 36 after
    // another 37.5 ms.
    m_lineFree = std::max(m_lineFree, nowSeconds());
    for (qsizetype i = 0; i < bytes.size() && !m_stop; i += kChunk) {
        const qsizetype n = std::min(kChunk, bytes.size() - i);
        m_lineFree += double(n) * perByte;
        waitUntil(m_lineFree);
        if (!writeAll(bytes.constData() + i, n)) return;
    }
}

void PtySimulator::run() {
    std::vector<char> buf(4096);
    while (!m_stop && m_master >= 0) {
        pollfd p{m_master, POLLIN, 0};
        // The timeout lets a quiet line notice m_stop within about 20 ms.
        const int r = ::poll(&p, 1, 20);
        if (r <= 0 || !(p.revents & POLLIN)) continue;
        const ssize_t n = ::read(m_master, buf.data(), buf.size());
        if (n <= 0) continue;
        std::vector<SimOutput> outputs;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            outputs = m_sim.receive(QByteArray(buf.data(), qsizetype(n)));
        }
        for (const SimOutput& out : outputs) {
            if (m_stop) break;
            if (out.dropLink) {
                dropLink();
                return;
            }
            if (out.delayMs > 0) {
                // The pause is slept in slices of at most 20 ms so that stop() need not wait it
                // out.
                const double until = nowSeconds() + out.delayMs / 1000.0;
                while (!m_stop && nowSeconds() < until) sleepUntil(std::min(until, nowSeconds() + 0.02));
                m_lineFree = std::max(m_lineFree, nowSeconds());
            }
            send(out.bytes);
        }
    }
}

}  // namespace zdsim
