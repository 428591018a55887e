#pragma once
// The IrDA socket control. Linux has had no IrDA stack since kernel 4.17, so this stand-in
// reports itself not usable and never opens; its image-file service (create a blank image,
// store a received 512-byte block at an offset) works, as the serial download uses it too.
// A test double derives from it to drive the IrDA paths of the device control.

#include <QByteArray>
#include <QObject>
#include <QString>

namespace platform {

class IrDAPort : public QObject {
    Q_OBJECT
public:
    enum Event : int { EvReceive = 2, EvConnected = 1020, EvSocketError = 1021 };

    explicit IrDAPort(QObject* parent = nullptr) : QObject(parent) {}
    ~IrDAPort() override = default;

    virtual bool usable() const { return false; }
    // The option the device control sets at creation; kept, no effect here.
    bool option() const { return m_option; }
    void setOption(bool on) { m_option = on; }

    virtual bool isOpen() const { return false; }
    // False when the port cannot be opened (always, without an IrDA stack).
    virtual bool setOpen(bool open) { return !open; }
    virtual void write(const QByteArray& bytes) { Q_UNUSED(bytes); }
    // The text of the current receive notification.
    virtual QByteArray readText() { return {}; }
    // The socket error number of the last error notification (10060, 10048, ...).
    virtual int errorNumber() const { return m_errorNumber; }
    // The periodic service call of the device control's tick.
    virtual void service() {}

    // Routed port properties, kept for the device control.
    int portNumber() const { return m_portNumber; }
    void setPortNumber(int n) { m_portNumber = n; }
    QString settings() const { return m_settings; }
    void setSettings(const QString& s) { m_settings = s; }
    bool dtr() const { return m_dtr; }
    void setDtr(bool on) { m_dtr = on; }
    bool rts() const { return m_rts; }
    void setRts(bool on) { m_rts = on; }
    int handshaking() const { return m_handshaking; }
    void setHandshaking(int mode) { m_handshaking = mode; }

    // Raw bytes gathered into one received block (512 for memory blocks, 0 while a frame is written).
    int blockSize() const { return m_blockSize; }
    void setBlockSize(int size) { m_blockSize = size; }

    // ---- image-file service
    QString imagePath() const { return m_imagePath; }
    void setImagePath(const QString& path) { m_imagePath = path; }
    // Leaves a new file of exactly size bytes, every byte FFh, at the image path, in place of whatever
    // held it. The new file is made beside it: what held the place stays until the new file is whole.
    bool createImage(qint64 size);
    // Writes the last received block at offset in the image file; false when a link holds its place.
    bool storeBlock(qint64 offset);
    // The last received block itself, for a block read again beside the image.
    QByteArray receivedBlock() const { return m_lastBlock; }
    // Writes bytes at offset in the image file createImage made (never through a link).
    bool storeBytes(qint64 offset, const QByteArray& bytes);
    // Why the last createImage, storeBlock or storeBytes failed: the system's errno (0: it did not),
    // and whether the file could not be made or opened at all, or not written.
    struct ImageFailure {
        int error = 0;
        bool opening = false;
    };
    ImageFailure imageFailure() const { return m_imageFailure; }

signals:
    void notification(int code);

protected:
    void setReceivedBlock(const QByteArray& block) { m_lastBlock = block; }
    void setErrorNumber(int n) { m_errorNumber = n; }

private:
    bool m_option = false;
    int m_errorNumber = 0;
    int m_portNumber = 0;
    QString m_settings = QStringLiteral("9600,n,8,1");
    bool m_dtr = false;
    bool m_rts = false;
    int m_handshaking = 0;
    int m_blockSize = 0;
    QString m_imagePath;
    QByteArray m_lastBlock;
    ImageFailure m_imageFailure;

    bool failImage(bool opening, int error);
};

}  // namespace platform
