#pragma once
// The serial-communication control the device control talks through: port number, settings
// text, open state, modem lines, write, received bytes and one notification with an event code.
// The real port (SerialCommPort) and the in-process instrument simulator both sit behind it.

#include <QByteArray>
#include <QObject>
#include <QString>

namespace platform {

class CommPort : public QObject {
    Q_OBJECT
public:
    // Event codes of the notification.
    enum Event : int {
        EvReceive = 2,
        EvCts = 3,
        EvDsr = 4,
        ErBreak = 1001,
        ErFrame = 1004,
        ErOverrun = 1006,
        ErRxOver = 1008,
        ErRxParity = 1009,
        ErTxFull = 1010,
        ErDCB = 1011,
        // Ours: the port's device went away (the other end of a pseudo-terminal closed, a USB
        // bridge unplugged). Raised once; the port then looks for the device again on its own.
        EvDeviceGone = 2001,
    };
    // Bits of the modem status.
    static constexpr int kModemCts = 0x10;
    static constexpr int kModemDsr = 0x20;

    explicit CommPort(QObject* parent = nullptr) : QObject(parent) {}
    ~CommPort() override = default;

    virtual int portNumber() const { return m_portNumber; }
    virtual void setPortNumber(int number) { m_portNumber = number; }
    // "921600,n,8,1": baud, parity letter, data bits, stop bits.
    virtual QString settings() const { return m_settings; }
    virtual void setSettings(const QString& text) { m_settings = text; }
    virtual bool dtr() const { return m_dtr; }
    virtual void setDtr(bool on) { m_dtr = on; }
    virtual bool rts() const { return m_rts; }
    virtual void setRts(bool on) { m_rts = on; }
    // 0 none, 1 XON/XOFF, 2 RTS/CTS, 3 both.
    virtual int handshaking() const { return m_handshaking; }
    virtual void setHandshaking(int mode) { m_handshaking = mode; }

    virtual bool isOpen() const = 0;
    // Open, but its device went away and is looked for again: no instrument can be reached.
    virtual bool deviceLost() const { return false; }
    // Opens or closes the port; false when that failed (the port then keeps its state).
    virtual bool setOpen(bool open) = 0;
    virtual void write(const QByteArray& bytes) = 0;
    // The bytes received since the last call.
    virtual QByteArray takeInput() = 0;
    // Drops whatever has been received and not yet taken.
    virtual void discardInput() = 0;
    // kModemCts | kModemDsr as present now; 0 while closed.
    virtual int modemStatus() const = 0;
    // False for an open port whose modem lines cannot be read (a pseudo-terminal, a bridge without
    // them): it reports the lines present once open, so it never tells of an instrument switched on.
    virtual bool reportsModemLines() const { return true; }

    // Called on every tick of the device control: the modem lines have no change signal, so a
    // change since the last poll is raised here as EvCts / EvDsr.
    virtual void poll() {
        const int now = isOpen() ? modemStatus() : 0;
        const int changed = now ^ m_lastModem;
        m_lastModem = now;
        if (!isOpen()) return;
        // One notification for lines that changed together: the handler reads both lines.
        if (changed & kModemCts)
            emit notification(EvCts);
        else if (changed & kModemDsr)
            emit notification(EvDsr);
    }

signals:
    // Delivered from the event loop, never from inside the port's own read handling.
    void notification(int code);

protected:
    // Forget the last seen lines (after a close), so the next open reports them again.
    void resetModemPoll() { m_lastModem = 0; }

private:
    int m_portNumber = 0;
    QString m_settings = QStringLiteral("9600,n,8,1");
    bool m_dtr = false;
    bool m_rts = false;
    int m_handshaking = 0;
    int m_lastModem = 0;
};

}  // namespace platform
