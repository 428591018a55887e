/*
 * Puts the simulator behind the serial port interface without threads: write() queues the
 * simulator's outputs, and pump() hands them over one per event-loop pass, each with its own
 * receive notification. A delayed output at the front blocks those behind it until poll() has
 * counted its ticks down. schedule() keeps at most one pump posted, so whatever changes the front
 * of the queue can call it freely.
 */
#include "tests/support/simulator/SimulatedCommPort.h"

#include <QMetaObject>

namespace zdsim {

SimulatedCommPort::SimulatedCommPort(InstrumentSimulator* simulator, QObject* parent)
    : CommPort(parent), m_sim(simulator) {}

bool SimulatedCommPort::setOpen(bool open) {
    if (!open) {
        m_open = false;
        m_input.clear();
        m_queue.clear();
        resetModemPoll();
        return true;
    }
    if (m_openFails) return false;
    if (!m_open) ++m_openCount;
    m_open = true;
    return true;
}

void SimulatedCommPort::write(const QByteArray& bytes) {
    if (!m_open) return;
    // Recorded before the cable check, so written() also shows blocks sent while the cable was
    // out.
    m_written << bytes;
    if (!m_cable) return;
    for (const SimOutput& out : m_sim->receive(bytes))
        m_queue.push_back(Pending{out.bytes, (out.delayMs + 99) / 100, out.dropLink});
    schedule();
}

QByteArray SimulatedCommPort::takeInput() {
    QByteArray out;
    out.swap(m_input);
    return out;
}

void SimulatedCommPort::discardInput() {
    m_input.clear();
    while (!m_queue.empty() && m_queue.front().ticks == 0 && !m_queue.front().dropLink) m_queue.pop_front();
}

int SimulatedCommPort::modemStatus() const {
    return m_open && (m_cable || !m_linesReadable) ? kModemCts | kModemDsr : 0;
}

void SimulatedCommPort::poll() {
    // Only the front entry counts down; the delay of the next one starts once this one has been
    // delivered.
    if (!m_queue.empty() && m_queue.front().ticks > 0 && --m_queue.front().ticks == 0) schedule();
    CommPort::poll();
}

void SimulatedCommPort::raise(int code) {
    QMetaObject::invokeMethod(
        this, [this, code] { emit notification(code); }, Qt::QueuedConnection);
}

void SimulatedCommPort::inject(const QByteArray& bytes) {
    m_queue.push_back(Pending{bytes, 0, false});
    schedule();
}

void SimulatedCommPort::releaseHeld() {
    for (Pending& p : m_queue) p.ticks = 0;
    schedule();
}

void SimulatedCommPort::schedule() {
    if (m_pumpPosted || m_queue.empty() || m_queue.front().ticks > 0) return;
    m_pumpPosted = true;
    QMetaObject::invokeMethod(this, &SimulatedCommPort::pump, Qt::QueuedConnection);
}

void SimulatedCommPort::pump() {
    m_pumpPosted = false;
    // The queue may have been emptied by a close or a discard after this call was posted.
    if (m_queue.empty() || m_queue.front().ticks > 0) return;
    const Pending p = m_queue.front();
    m_queue.pop_front();
    // The next chunk is its own delivery, and may arrive while this one is being handled.
    schedule();
    if (p.dropLink) {
        m_cable = false;
        return;
    }
    if (!m_open) return;
    m_input += p.bytes;
    emit notification(EvReceive);
}

}  // namespace zdsim
