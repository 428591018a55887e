/*
 * Stands in for an IrDA port by passing each written block to the simulator and posting its
 * outputs to arrive() through the event loop. There they collect as text for readText() or, for
 * block requests at block size 512, as raw blocks. Delays are not reproduced, and link-loss
 * outputs are skipped.
 */
#include "tests/support/simulator/SimulatedIrDAPort.h"

#include <QMetaObject>

namespace zdsim {

SimulatedIrDAPort::SimulatedIrDAPort(InstrumentSimulator* simulator, QObject* parent)
    : IrDAPort(parent), m_sim(simulator) {}

bool SimulatedIrDAPort::setOpen(bool open) {
    if (open && !m_usable) return false;
    m_open = open;
    if (!open) {
        m_text.clear();
        m_raw.clear();
    }
    return true;
}

void SimulatedIrDAPort::write(const QByteArray& bytes) {
    if (!m_open) return;
    m_written << bytes;
    m_blockSizes << blockSize();
    // The answer to a block request is raw bytes; everything else is text.
    const bool raw = bytes.mid(5, 5) == "EP,R,";
    for (const SimOutput& out : m_sim->receive(bytes)) {
        if (out.dropLink) continue;
        const QByteArray chunk = out.bytes;
        QMetaObject::invokeMethod(
            this, [this, chunk, raw] { arrive(chunk, raw); }, Qt::QueuedConnection);
    }
}

void SimulatedIrDAPort::arrive(const QByteArray& bytes, bool raw) {
    if (!m_open) return;
    if (raw && blockSize() == 512) {
        m_raw += bytes;
        // A remainder waits for the next chunk: 1300 bytes give two blocks and two notifications,
        // and 276 bytes stay in m_raw.
        while (m_raw.size() >= 512) {
            setReceivedBlock(m_raw.left(512));
            m_raw.remove(0, 512);
            emit notification(EvReceive);
        }
        return;
    }
    m_text += bytes;
    emit notification(EvReceive);
}

QByteArray SimulatedIrDAPort::readText() {
    QByteArray out;
    out.swap(m_text);
    return out;
}

void SimulatedIrDAPort::announceConnected() {
    QMetaObject::invokeMethod(
        this, [this] { emit notification(EvConnected); }, Qt::QueuedConnection);
}

void SimulatedIrDAPort::raiseError(int code, int errorNumber) {
    QMetaObject::invokeMethod(
        this,
        [this, code, errorNumber] {
            // Set inside the queued call, so the number changes together with its notification and
            // not earlier.
            setErrorNumber(errorNumber);
            emit notification(code);
        },
        Qt::QueuedConnection);
}

}  // namespace zdsim
