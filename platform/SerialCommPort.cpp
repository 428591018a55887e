#include "platform/SerialCommPort.h"

#include <QMetaObject>
#include <QStringList>

#include "platform/PortDiscovery.h"

#include <utility>

#include <poll.h>

namespace platform {

namespace {

constexpr int kLookAgainPolls = 10;  // a lost device is looked for once a second (polls of 100 ms)

}  // namespace

bool parseSerialSettings(const QString& text, SerialSettings* out) {
    *out = SerialSettings{};
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 4) return false;
    bool ok = false;
    const int baud = parts[0].trimmed().toInt(&ok);
    if (!ok || baud <= 0) return false;
    SerialSettings s;
    s.baud = baud;
    const QString parity = parts[1].trimmed().toLower();
    if (parity == QLatin1String("n"))
        s.parity = QSerialPort::NoParity;
    else if (parity == QLatin1String("e"))
        s.parity = QSerialPort::EvenParity;
    else if (parity == QLatin1String("o"))
        s.parity = QSerialPort::OddParity;
    else if (parity == QLatin1String("m"))
        s.parity = QSerialPort::MarkParity;
    else if (parity == QLatin1String("s"))
        s.parity = QSerialPort::SpaceParity;
    else
        return false;
    const int bits = parts[2].trimmed().toInt(&ok);
    if (!ok || bits < 5 || bits > 8) return false;
    s.dataBits = QSerialPort::DataBits(bits);
    const QString stop = parts[3].trimmed();
    if (stop == QLatin1String("1"))
        s.stopBits = QSerialPort::OneStop;
    else if (stop == QLatin1String("1.5"))
        s.stopBits = QSerialPort::OneAndHalfStop;
    else if (stop == QLatin1String("2"))
        s.stopBits = QSerialPort::TwoStop;
    else
        return false;
    *out = s;
    return true;
}

SerialCommPort::SerialCommPort(QObject* parent) : CommPort(parent), m_resolver(&bridgePortPath) {
    setSettings(QStringLiteral("115200,n,8,1"));
    connect(&m_port, &QSerialPort::readyRead, this, &SerialCommPort::onReadyRead);
    connect(&m_port, &QSerialPort::errorOccurred, this, &SerialCommPort::onError);
}

SerialCommPort::~SerialCommPort() {
    if (m_port.isOpen()) m_port.close();
}

void SerialCommPort::setDtr(bool on) {
    CommPort::setDtr(on);
    applyLines();
}

void SerialCommPort::setRts(bool on) {
    CommPort::setRts(on);
    applyLines();
}

void SerialCommPort::applyLines() {
    if (!m_port.isOpen()) return;
    // A port without modem lines refuses these; that is no error for the link.
    m_port.setDataTerminalReady(dtr());
    if (m_port.flowControl() != QSerialPort::HardwareControl) m_port.setRequestToSend(rts());
    m_port.clearError();
}

bool SerialCommPort::setOpen(bool open) {
    if (!open) {
        if (m_port.isOpen()) m_port.close();
        m_input.clear();
        m_goneAtClose = m_deviceLost;
        m_deviceLost = false;
        resetModemPoll();
        return true;
    }
    if (m_port.isOpen()) return true;
    const bool wasGone = m_deviceLost || std::exchange(m_goneAtClose, false);
    if (openDevice()) {
        m_deviceLost = false;
        return true;
    }
    // A device that went away while the port was open (closed meanwhile or not) is looked for
    // until it is back; one never seen stays closed, as at start.
    if (wasGone && !m_deviceLost) {
        m_deviceLost = true;
        m_pollsUntilLook = kLookAgainPolls;
    }
    return m_deviceLost;
}

bool SerialCommPort::openDevice() {
    m_path = m_resolver ? m_resolver(portNumber()) : QString();
    m_lock = SerialLock{};
    m_openError.clear();
    if (m_path.isEmpty()) return false;
    SerialSettings s;
    parseSerialSettings(settings(), &s);
    m_port.setPortName(m_path);
    m_port.setBaudRate(s.baud);
    m_port.setParity(s.parity);
    m_port.setDataBits(s.dataBits);
    m_port.setStopBits(s.stopBits);
    switch (handshaking()) {
        case 1:
            m_port.setFlowControl(QSerialPort::SoftwareControl);
            break;
        case 2:
        case 3:
            m_port.setFlowControl(QSerialPort::HardwareControl);
            break;
        default:
            m_port.setFlowControl(QSerialPort::NoFlowControl);
    }
    m_noModemLines = false;
    m_input.clear();
    if (!m_deviceLost) resetModemPoll();  // a device found again is told by its lines' change
    // Never left to the serial-port library, which takes a live program's lock for stale.
    m_lock = clearEndedSerialLock(m_path);
    if (m_lock.state != SerialLock::State::Free) return false;
    if (!m_port.open(QIODevice::ReadWrite)) {
        m_openError = m_port.errorString();
        m_port.clearError();
        return false;
    }
    applyLines();
    return true;
}

void SerialCommPort::write(const QByteArray& bytes) {
    if (!m_port.isOpen()) return;
    if (m_port.write(bytes) != bytes.size()) {
        postNotification(ErTxFull);
        return;
    }
    // Push the frame out now rather than on the next event-loop pass: replies come quicker.
    m_port.flush();
}

QByteArray SerialCommPort::takeInput() {
    if (m_port.isOpen() && m_port.bytesAvailable() > 0) m_input += m_port.readAll();
    QByteArray out;
    out.swap(m_input);
    return out;
}

void SerialCommPort::discardInput() {
    if (m_port.isOpen()) m_port.readAll();
    m_input.clear();
}

int SerialCommPort::modemStatus() const {
    if (!m_port.isOpen() || m_deviceLost) return 0;
    m_port.clearError();
    const QSerialPort::PinoutSignals pins = m_port.pinoutSignals();
    if (m_port.error() != QSerialPort::NoError) {
        // No modem lines to read (a pseudo-terminal): the link is there while the port is open.
        m_port.clearError();
        m_noModemLines = true;
        return kModemCts | kModemDsr;
    }
    int status = 0;
    if (pins & QSerialPort::ClearToSendSignal) status |= kModemCts;
    if (pins & QSerialPort::DataSetReadySignal) status |= kModemDsr;
    return status;
}

void SerialCommPort::poll() {
    if (m_deviceLost && !m_port.isOpen() && --m_pollsUntilLook <= 0) {
        m_pollsUntilLook = kLookAgainPolls;
        if (openDevice()) m_deviceLost = false;  // its lines are seen present on this poll
    }
    CommPort::poll();
}

bool SerialCommPort::hungUp() const {
    const int fd = int(m_port.handle());
    if (fd < 0) return true;
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 0) == 1 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

void SerialCommPort::loseDevice() {
    if (m_deviceLost) return;
    m_deviceLost = true;
    m_pollsUntilLook = kLookAgainPolls;
    postNotification(EvDeviceGone);
    // Closed outside the port's own error handling, which told of the loss; a hung-up device would
    // report itself readable, and unreadable, on every pass of the event loop until then.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!m_deviceLost || !m_port.isOpen()) return;
            m_port.close();
            m_input.clear();
        },
        Qt::QueuedConnection);
}

void SerialCommPort::onReadyRead() {
    m_input += m_port.readAll();
    if (!m_input.isEmpty()) postNotification(EvReceive);
}

void SerialCommPort::onError(QSerialPort::SerialPortError error) {
    switch (error) {
        case QSerialPort::ResourceError:
            // The device went away (cable pulled, the other end of a pseudo-terminal closed):
            // report the lines gone; the next poll raises the change.
            loseDevice();
            break;
        case QSerialPort::WriteError:
            if (m_deviceLost || hungUp())
                loseDevice();
            else
                postNotification(ErTxFull);
            break;
        case QSerialPort::ReadError:
            // A hung-up terminal reads as nothing, again and again: that is the device gone, not
            // an overflow of what was received.
            if (m_deviceLost || hungUp())
                loseDevice();
            else
                postNotification(ErRxOver);
            break;
        default:
            break;
    }
}

void SerialCommPort::postNotification(int code) {
    if (code == EvReceive) {
        if (m_deliveryPending) return;
        m_deliveryPending = true;
        QMetaObject::invokeMethod(this, &SerialCommPort::deliver, Qt::QueuedConnection);
        return;
    }
    QMetaObject::invokeMethod(
        this, [this, code] { emit notification(code); }, Qt::QueuedConnection);
}

void SerialCommPort::deliver() {
    m_deliveryPending = false;
    if (m_port.isOpen() && m_port.bytesAvailable() > 0) m_input += m_port.readAll();
    if (!m_input.isEmpty()) emit notification(EvReceive);
}

}  // namespace platform
