#pragma once
// The simulated instrument behind the serial port interface, in process. Replies are handed
// over through queued deliveries, one per chunk, like a real port; a delay is counted in polls
// (the device control's 100 ms ticks, a started pause of 100 ms counting as one), so tests
// that drive the tick run fast and deterministically.

#include <QList>

#include <deque>

#include "platform/CommPort.h"
#include "tests/support/simulator/InstrumentSimulator.h"

namespace zdsim {

class SimulatedCommPort : public platform::CommPort {
    Q_OBJECT
public:
    explicit SimulatedCommPort(InstrumentSimulator* simulator, QObject* parent = nullptr);

    InstrumentSimulator& simulator() { return *m_sim; }

    bool isOpen() const override { return m_open; }
    bool setOpen(bool open) override;
    void write(const QByteArray& bytes) override;
    QByteArray takeInput() override;
    // Drops what has arrived: the bytes taken in and the deliveries already due.
    void discardInput() override;
    int modemStatus() const override;
    bool reportsModemLines() const override { return m_linesReadable; }
    void poll() override;

    // The cable: modem lines present while connected and the port is open.
    void setCableConnected(bool connected) { m_cable = connected; }
    bool cableConnected() const { return m_cable; }
    // A port without modem lines (a pseudo-terminal): the lines read present while it is open,
    // whatever the cable.
    void setModemLinesReadable(bool readable) { m_linesReadable = readable; }
    // The next opens fail (no such device).
    void setOpenFails(bool fails) { m_openFails = fails; }
    // Raises a notification of the port (line errors and the like), queued.
    void raise(int code);
    // Bytes from the instrument that no request asked for, as one delivery.
    void inject(const QByteArray& bytes);
    // Hands over every delayed reply now.
    void releaseHeld();
    // Every byte block written by the host, in order.
    QList<QByteArray> written() const { return m_written; }
    int openCount() const { return m_openCount; }

private:
    struct Pending {
        QByteArray bytes;
        int ticks = 0;
        bool dropLink = false;
    };
    void schedule();
    void pump();

    InstrumentSimulator* m_sim;
    bool m_open = false;
    bool m_cable = true;
    bool m_linesReadable = true;
    bool m_openFails = false;
    int m_openCount = 0;
    QByteArray m_input;
    std::deque<Pending> m_queue;
    bool m_pumpPosted = false;
    QList<QByteArray> m_written;
};

}  // namespace zdsim
