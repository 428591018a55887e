#pragma once
// The simulated instrument on a pseudo-terminal, served from a thread of its own, so that the
// program opens the slave side with the real serial class. Output can be paced to a baud rate
// (10 bits per byte, delivered in 64-byte chunks as a USB bridge does); pauses of the faults
// are real milliseconds here. A link-loss fault closes the terminal.

#include <QString>

#include <atomic>
#include <mutex>
#include <thread>

#include "tests/support/simulator/InstrumentSimulator.h"

namespace zdsim {

class PtySimulator {
public:
    // baud 0: no pacing.
    explicit PtySimulator(int baud = 0);
    ~PtySimulator();
    PtySimulator(const PtySimulator&) = delete;
    PtySimulator& operator=(const PtySimulator&) = delete;

    // Opens the terminal and starts serving; false when no terminal could be had.
    bool start();
    void stop();
    // The device path the program opens, e.g. /dev/pts/3.
    QString slavePath() const { return m_slavePath; }
    bool linkDropped() const { return m_dropped; }

    // Runs f on the simulator while the serving thread keeps off it.
    template <typename F>
    auto withSimulator(F f) {
        std::lock_guard<std::mutex> lock(m_mutex);
        return f(m_sim);
    }

private:
    void run();
    void send(const QByteArray& bytes);
    bool writeAll(const char* data, qsizetype size);
    void dropLink();

    int m_baud;
    int m_master = -1;
    int m_slaveKeep = -1;  // keeps the terminal alive while the program has it closed
    QString m_slavePath;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_dropped{false};
    std::mutex m_mutex;
    InstrumentSimulator m_sim;
    double m_lineFree = 0;  // seconds on the steady clock when the line is next idle
};

}  // namespace zdsim
