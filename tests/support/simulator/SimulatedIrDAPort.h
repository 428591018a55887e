#pragma once
// A usable IrDA control in front of the simulated instrument: the test double for the IrDA
// paths of the device control. Text replies are read as text; with a block size of 512, raw
// bytes are gathered into one 512-byte block per receive notification, for the block store.

#include <QList>

#include "platform/IrDAPort.h"
#include "tests/support/simulator/InstrumentSimulator.h"

namespace zdsim {

class SimulatedIrDAPort : public platform::IrDAPort {
    Q_OBJECT
public:
    explicit SimulatedIrDAPort(InstrumentSimulator* simulator, QObject* parent = nullptr);

    void setUsable(bool usable) { m_usable = usable; }
    bool usable() const override { return m_usable; }
    bool isOpen() const override { return m_open; }
    bool setOpen(bool open) override;
    void write(const QByteArray& bytes) override;
    QByteArray readText() override;
    void service() override { ++m_serviceCalls; }

    // The peer answered the socket: queued notification 1020.
    void announceConnected();
    // A socket error with its number: queued notification 1021; any other code likewise.
    void raiseError(int code, int errorNumber);

    int serviceCalls() const { return m_serviceCalls; }
    QList<QByteArray> written() const { return m_written; }
    // Block size in force at each write.
    QList<int> blockSizesAtWrite() const { return m_blockSizes; }

private:
    void arrive(const QByteArray& bytes, bool raw);

    InstrumentSimulator* m_sim;
    bool m_usable = true;
    bool m_open = false;
    int m_serviceCalls = 0;
    QByteArray m_text;
    QByteArray m_raw;
    QList<QByteArray> m_written;
    QList<int> m_blockSizes;
};

}  // namespace zdsim
