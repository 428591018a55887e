#pragma once
// The serial-communication control over QSerialPort. Received bytes are read in the readyRead
// slot and handed on through a queued notification, never processed inside the slot: the
// device control may run a whole download nested inside its handling of one notification.
// CTS and DSR are polled (CommPort::poll); a device without modem lines, such as a
// pseudo-terminal, reports both present while open. A device that goes away while open (its other
// end closed, the bridge unplugged) is told once (EvDeviceGone), its lines then read as gone, and
// the port, closed meanwhile, opens it again once it is back: to the device control the port stays
// open, as a cable pulled and plugged in again. The device's lock file is judged before every open
// (SerialPortLock): a live holder's keeps the device closed, an ended holder's is overcome.

#include <QSerialPort>

#include <functional>

#include "platform/CommPort.h"
#include "platform/SerialPortLock.h"

namespace platform {

struct SerialSettings {
    qint32 baud = 9600;
    QSerialPort::Parity parity = QSerialPort::NoParity;
    QSerialPort::DataBits dataBits = QSerialPort::Data8;
    QSerialPort::StopBits stopBits = QSerialPort::OneStop;
};
// "921600,n,8,1" -> settings; false (and the defaults) for a text of another form.
bool parseSerialSettings(const QString& text, SerialSettings* out);

class SerialCommPort : public CommPort {
    Q_OBJECT
public:
    explicit SerialCommPort(QObject* parent = nullptr);
    ~SerialCommPort() override;

    // Maps a port number to a device path; the bridge list of PortDiscovery by default.
    void setPathResolver(std::function<QString(int)> resolver) { m_resolver = std::move(resolver); }
    // The path the last open used (or tried).
    QString devicePath() const { return m_path; }
    // The device's lock file as the last open found it: a lock that is not Free kept the device closed.
    const SerialLock& lock() const { return m_lock; }
    // The system's words for why the last open of the device failed; empty when it opened or a lock
    // kept it closed.
    QString openErrorText() const { return m_openError; }

    void setDtr(bool on) override;
    void setRts(bool on) override;

    bool isOpen() const override { return m_port.isOpen() || m_deviceLost; }
    bool deviceLost() const override { return m_deviceLost; }
    bool setOpen(bool open) override;
    void write(const QByteArray& bytes) override;
    QByteArray takeInput() override;
    void discardInput() override;
    int modemStatus() const override;
    bool reportsModemLines() const override { return !m_noModemLines; }
    void poll() override;

private:
    bool openDevice();
    // The device is gone (hung up or removed): told once, closed from the event loop.
    void loseDevice();
    bool hungUp() const;
    void onReadyRead();
    void onError(QSerialPort::SerialPortError error);
    void deliver();
    void postNotification(int code);
    void applyLines();

    mutable QSerialPort m_port;
    std::function<QString(int)> m_resolver;
    QString m_path;
    SerialLock m_lock;
    QString m_openError;
    QByteArray m_input;
    bool m_deliveryPending = false;
    bool m_deviceLost = false;
    bool m_goneAtClose = false;           // the device was lost when the port was last closed
    int m_pollsUntilLook = 0;             // polls until the next look for a lost device
    mutable bool m_noModemLines = false;  // seen since the port was opened
};

}  // namespace platform
