#pragma once
// The device-interface control: the program's one link to the instrument. It owns the serial
// port and the IrDA port, frames and parses the command protocol (one request outstanding at a
// time), applies time-outs and resends on its 100 ms tick, runs the connect sequence, writes the
// serial log and offers the instrument operations.
//
// Every operation follows one calling protocol: set Status to the pending value, send one frame,
// yield to the event loop until Status changes. 6 is success; 7 failed, 8 cancelled, 0 when the
// connect sequence took over, 2 when a cancelled request timed out.
//
// Tick() is public: a QTimer drives it every 100 ms while TimerEnabled is on; tests switch the
// timer off and call it themselves, so time-outs and resends run deterministically.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include <array>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

#include "platform/CommPort.h"
#include "platform/IrDAPort.h"
#include "platform/OleDate.h"

class clsInstrument;
class IBinaryLogReader;

class uclLmif : public QObject {
    Q_OBJECT
public:
    // Characters of the wire.
    static constexpr char STX = 0x02, ETX = 0x03, EOT = 0x04, ENQ = 0x05, ACK = 0x06, CR = 0x0D, NAK = 0x15,
                          ETB = 0x17, SUB = 0x1A, ESC = 0x1B;

    // Status values.
    enum : qint32 {
        StatusIdle = 0,
        StatusReady = 2,
        StatusListing = 3,
        StatusReadPending = 4,
        StatusWritePending = 5,
        StatusDone = 6,
        StatusFailed = 7,
        StatusCancelled = 8,
        StatusBlockPending = 9,
    };
    // Link states.
    enum : qint32 { LinkNone = 0, LinkConnecting = 2, LinkConnected = 3 };

    static constexpr int kReadTableSize = 306;
    static constexpr qint32 kImageSize = 524288;
    static constexpr qint32 kBlockBytes = 512;
    // Bytes of the identity text fields in the instrument's code page.
    static constexpr int kSerialNoWidth = 20;
    static constexpr int kIdWidth = 16;
    // After the program switched the instrument off, nothing answers until a person brings the next
    // one (or the same one) and switches it on: taking one off the cable, putting the next on and
    // waiting for its start-up takes a minute or so. Two minutes of ticks cover that with room to
    // spare, and a person waiting at a cable that really is faulty still learns it soon.
    static constexpr qint32 kAwayAfterPowerOffTicks = 1200;

    // The read-command table: one request body per entry, empty where the entry holds none.
    struct ReadCommandEntry {
        QByteArray Command;
        qint32 Flag = 0;
    };

    // With the real ports: the serial control over QSerialPort and the IrDA stand-in.
    explicit uclLmif(QObject* parent = nullptr);
    // With given ports (the simulated instrument, test doubles).
    uclLmif(std::unique_ptr<platform::CommPort> serial, std::unique_ptr<platform::IrDAPort> irda,
            QObject* parent = nullptr);
    ~uclLmif() override;

    platform::CommPort& serialPort() { return *mscComm; }
    platform::IrDAPort& irdaPort() { return *ZqIrDA1; }

    // ---- frames (pure functions of the text)
    // STX "0001" body ETX checksum trailer (EOT for a request, ETB for a continuation).
    static QByteArray BuildFrame(const QByteArray& body, char trailer);
    // Two upper-case hex digits: the two's complement of the byte sum from STX to ETX.
    static QByteArray Checksum(const QByteArray& fromStxToEtx);
    // Control characters as [STX], [ETX], ... or [hh]; CR and LF unchanged.
    static QString ShowControlChars(const QByteArray& text);
    // The text without its control bytes (below 32, and 127); bytes above 127 are text of the
    // instrument's code page and stay.
    static QByteArray StripControlChars(const QByteArray& text);
    // A text field as written to the instrument: width bytes of the instrument's code page, cut
    // at a whole character and padded with blanks.
    static QByteArray TextField(const QString& value, int width);
    // "*****" (a channel not fitted) or a number.
    static bool IsStarsOrNumeric(const QString& field);
    // The smallest position that is not 0, or 0.
    static qint16 FirstTerminatorPos(int a, int b, int c);
    // A frame from its STX to its terminator whose two checksum characters (either case) are those
    // of its characters from the STX to the ETX.
    static bool FrameChecksumOk(const QByteArray& frame);

    // ---- link layer
    void DataSend(const QByteArray& Datas, bool InitFlag);
    void AddLog(const QString& text);
    // One reply frame; its CRs become ",". True when the reply is accepted.
    bool ParseReply(QByteArray& frame);
    // The 100 ms tick: connect sequence, reply time-out and resends, counted waits, IrDA service.
    void Tick();

    // ---- properties
    qint16 Timeout() const;
    void setTimeout(qint16 seconds);
    qint16 Retry() const { return m_Retry; }
    void setRetry(qint16 value) { m_Retry = value; }
    bool Cancel() const { return m_Cancel; }
    void setCancel(bool value) { m_Cancel = value; }
    bool BinaryRetry() const { return m_BinaryRetry; }
    void setBinaryRetry(bool value) { m_BinaryRetry = value; }
    // True after a memory read that read every block that may hold logs: the whole image, or a fast
    // read whose every range ran to its end or to its unused records. False from the start of the
    // next read, and after a read that broke off or covered only part of the memory. The logs may be
    // erased from the instrument only after such a read.
    bool LogsAllRead() const { return m_LogsAllRead; }
    // True when the last memory read made its image file (or wrote into the one there): a read that
    // failed then leaves an image of its own. False when the image could not be made: whatever held
    // its place is as it was.
    bool ImageMade() const { return m_ImageMade; }
    // Why the last memory read could not make or write its image file (error 0: it did not fail so).
    platform::IrDAPort::ImageFailure ImageFailure() const { return m_ImageFailure; }
    qint32 Status() const { return m_Status; }
    void setStatus(qint32 value) { m_Status = value; }
    bool Enabled() const { return m_Enabled; }
    void setEnabled(bool value) { m_Enabled = value; }
    bool SerialComm() const { return m_SerialComm; }
    void setSerialComm(bool value) { m_SerialComm = value; }
    // Routed to the IrDA port while SerialComm is off and IrDA is usable, else the serial port.
    qint16 CommPort() const;
    void setCommPort(qint16 number);  // always the serial port
    bool PortOpen() const;
    // The port is open and its device there (not lost and looked for again).
    bool PortPresent() const;
    // False when the IrDA port refused; a failure of the serial port is ignored (it stays closed).
    bool setPortOpen(bool open);
    bool DTREnable() const;
    void setDTREnable(bool on);
    bool RTSEnable() const;
    void setRTSEnable(bool on);
    qint16 Handshaking() const;
    void setHandshaking(qint16 mode);
    QString Settings() const;
    void setSettings(const QString& text);
    QString BinDumpPath() const { return m_BinDumpPath; }
    void setBinDumpPath(const QString& path) { m_BinDumpPath = path; }
    clsInstrument* Instrument() const { return m_Instrument; }
    void setInstrument(clsInstrument* instrument) { m_Instrument = instrument; }
    bool Connected() const { return m_LinkState == LinkConnected; }
    // Changes whenever a link is made or lost: a step that waited for the person (a question)
    // compares it before and after, and acts on nothing when the link it was asked on is gone.
    quint32 LinkGeneration() const { return m_LinkGeneration; }
    bool TimerEnabled() const { return m_timerEnabled; }
    void setTimerEnabled(bool on);
    qint32 FactCal(int index) const;
    void setFactCal(int index, qint32 value);

    // Read-only views of the link state (the host's information page and tests).
    qint32 LinkState() const { return m_LinkState; }
    qint16 RetryCounter() const { return m_RetryCounter; }
    qint16 ReplyTimeLeft() const { return m_ReplyTimeLeft; }
    qint32 WaitTicks() const { return m_WaitTicks; }
    QByteArray LastFrame() const { return m_LastFrame; }
    QByteArray LastReply() const { return m_LastReply; }
    QByteArray RxBuffer() const { return m_RxBuffer; }
    bool CommandDone() const { return m_CommandDone; }
    QString ZeroResult() const { return m_zeroResult; }
    QString SpanResult() const { return m_spanResult; }
    const std::array<ReadCommandEntry, kReadTableSize>& ReadCommands() const { return m_readTable; }

    // ---- instrument operations
    bool GetInstrument(clsInstrument* iObj);
    bool GetLatestHistory(clsInstrument* iObj);
    bool GetRomNo(clsInstrument* iObj);
    // The serial number of the instrument on the link, read alone (a write checks first that the
    // instrument is the one it was read from); false when it was not read.
    bool GetSerialNo(QString* serialNo);
    // Its user ID and station ID, read alone the same way by their own read commands (a download
    // files the records that name no instrument under them); false when either was not read.
    bool GetIds(QString* userId, QString* stationId);
    bool SetInstrument(clsInstrument* iObj);
    bool SetDateTime(platform::OleDate value);
    bool BodyDataClear();
    bool PowerDataClear();
    bool BodyPowerOff();
    void DisConnect();

    // ---- memory image
    bool GetFastBinDump(const QString& FilePath);
    bool GetBinDump(const QString& FilePath, int sb, int eb);
    // Reads blocks sb to eb, every one of them.
    bool GetBinDump2(int sb, int eb);
    // Reads the blocks again, in order, beside the image file (which stays as it is): their bytes, or
    // nothing when one could not be read (a failed read: ready again, one beep).
    std::optional<std::vector<QByteArray>> ReadBlocksAgain(const std::vector<int>& blocks);
    // 2 x (a used record seen) + (a blank record seen), for the block at address of the image file.
    int inRecord(qint32 address, int recsize, bool brk);
    // Hands the image file to a log collection; always true.
    bool ReadBinDump(const QString& FilePath, IBinaryLogReader* obj);

signals:
    void OnConnect();
    void Densty(float Value1, float Value2, float Value3, float Value4, float Value5);
    void ConnectRetry(qint16 RetryCount);
    void InstMessage(const QString& MessageString);
    void InterMessage(const QString& MessageString);
    void AlarmMessage(const QString& MessageString);
    void DumpMessage(const QString& MessageString);
    void LinkLost();
    void IrDAError(qint16 ErrorNumber);
    void StsTransmit();
    void StsIdle();
    // A failed download asks the host for the bell.
    void Beep();

private:
    struct ParseContext;
    using Handler = bool (uclLmif::*)(ParseContext&);

    void init();
    // Every change of the link state goes through here: it counts the links made and lost.
    void setLinkState(qint32 state);
    void buildReadTable();
    bool useIrDA() const;
    void yieldOnce();
    // Text 5405 for an unanswered round of connect attempts: once, and not during the normal wait
    // after the program's own power-off.
    void tellNoResponse();
    void waitWhileStatus(qint32 pending, const std::function<void()>& eachPass = {});
    void waitTicks(qint32 ticks);
    static bool isPending(qint32 status);
    static bool neverRepeated(const QByteArray& frame);
    QByteArray continuationFrame(char ackOrNak) const;
    QString nowText() const;

    void onSerialEvent(int code);
    void onIrDAEvent(int code);
    void receiveSerial();
    void receiveIrDA();
    void receiveBlockBytes(const QByteArray& bytes);
    void storeBlockBytes(const QByteArray& bytes);
    // The image file of a memory read at FilePath, made blank when prepare is set: false, with its
    // failure kept, when it cannot be made.
    bool makeImage(const QString& FilePath, bool prepare);
    void frameLoop();
    void handleFrame(QByteArray frame);
    void rejectFrame(const QByteArray& frame, bool garbled);
    bool answersOutstanding(const QByteArray& frame) const;
    QByteArray completedByTail(const QByteArray& tail) const;
    bool dropStrayReply(const QByteArray& segment);
    void replyTimeout();
    void connectSequence();

    bool readOne(const QByteArray& body, clsInstrument* iObj, bool history);
    // Settings read by their read commands into a model of their own: the replies must not touch the
    // one the pages show. Stops at the first not read: false then.
    bool readAlone(std::initializer_list<QByteArray> bodies, clsInstrument& into);
    bool sendAndWait(bool& ok, const QByteArray& frame, bool& wrote);
    bool dataClear(const QByteArray& start, const QByteArray& check);
    void requestBlock(int block);
    // Blocks sb to eb, every one of them: true when all were read. Part of a read, so it ends
    // nothing and sounds nothing.
    bool readBlocks(int sb, int eb);
    // The end of a memory read: a failed one sets the control ready and beeps, once per read.
    bool finishDump(bool ok);

    // Reply handlers (uclLmifParse.cpp).
    bool dispatch(ParseContext& c);
    bool onIdentity(ParseContext& c);
    bool onSingleValue(ParseContext& c);
    bool onGasSet(ParseContext& c);
    bool onGasTable(ParseContext& c);
    bool onClock(ParseContext& c);
    bool onLatestCalibration(ParseContext& c);
    bool onBumpBarHole(ParseContext& c);
    bool onReadings(ParseContext& c);
    bool onControl(ParseContext& c);

    std::unique_ptr<platform::CommPort> mscComm;
    std::unique_ptr<platform::IrDAPort> ZqIrDA1;
    QTimer tmrTimer;
    bool m_timerEnabled = false;

    // link layer
    qint32 m_Status = StatusIdle;
    qint16 m_Retry = 3;
    qint16 m_TimeoutTicks = 30;
    qint16 m_RetryCounter = 0;
    qint16 m_ReplyTimeLeft = 0;
    qint32 m_WaitTicks = 0;
    QByteArray m_LastFrame;
    QByteArray m_RxBuffer;
    // What the last frame sent threw out of RxBuffer: the start of a reply still arriving, kept
    // only to recognise its tail as a late reply.
    QByteArray m_Discarded;
    // The first bytes of a block answer while they might still be a late text reply.
    QByteArray m_BlockLead;
    QByteArray m_RxBytes;
    QByteArray m_LastReply;
    bool m_Cancel = false;
    bool m_BinaryRetry = false;
    bool m_LogsAllRead = false;
    bool m_ImageMade = false;
    platform::IrDAPort::ImageFailure m_ImageFailure;
    QString m_BinDumpPath;
    qint32 m_BlockOffset = 0;
    qint32 m_BlockSize = kBlockBytes;
    qint32 m_BlockReceived = 0;
    // Where the bytes of a block read again go instead of the image file.
    QByteArray* m_BlockSink = nullptr;

    // control
    bool m_SerialComm = false;
    qint32 m_LinkState = LinkNone;
    quint32 m_LinkGeneration = 0;
    clsInstrument* m_Instrument = nullptr;
    qint16 m_ServiceCountdown = 5;
    // A port without modem lines cannot tell of an instrument switched on: while no instrument
    // answers, the connect attempts are made again after a pause, without a second text 5405.
    qint32 m_NoLinesTicks = 0;
    bool m_RoundUnanswered = false;
    bool m_NoResponseTold = false;
    // Ticks left of the normal wait for an instrument after the program switched one off: an
    // unanswered round is told (5405) only after it.
    qint32 m_AwayTicksLeft = 0;
    std::array<ReadCommandEntry, kReadTableSize> m_readTable;
    bool m_OpResult = false;
    bool m_CommandDone = false;
    QString m_zeroResult;
    QString m_spanResult;
    bool m_Enabled = true;
    std::array<qint32, 5> m_FactCal{};
};
