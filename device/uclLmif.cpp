#include "device/uclLmif.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>

#include <cctype>
#include <cmath>

#include "core/modMain.h"
#include "platform/SafeName.h"
#include "platform/SerialCommPort.h"
#include "platform/VbFormat.h"

namespace {

// The frames that must never reach the instrument twice (they start an action).
constexpr const char* kNeverRepeated[] = {"UX,W", "XC,W", "SZ,W", "S1,W"};

constexpr int kServiceEvery = 5;            // the IrDA service call comes on every sixth tick
constexpr int kNoLinesLookAgainTicks = 20;  // 2 s between two rounds of connect attempts without lines
constexpr int kPortGoneText = 5870;         // the port's other end is gone, looked for again

}  // namespace

uclLmif::uclLmif(QObject* parent)
    : uclLmif(std::make_unique<platform::SerialCommPort>(), std::make_unique<platform::IrDAPort>(), parent) {}

uclLmif::uclLmif(std::unique_ptr<platform::CommPort> serial, std::unique_ptr<platform::IrDAPort> irda,
                 QObject* parent)
    : QObject(parent), mscComm(std::move(serial)), ZqIrDA1(std::move(irda)) {
    init();
}

uclLmif::~uclLmif() {
    tmrTimer.stop();
    if (mscComm->isOpen()) mscComm->setOpen(false);
    if (ZqIrDA1->isOpen()) ZqIrDA1->setOpen(false);
}

void uclLmif::init() {
    m_Status = StatusIdle;
    // The serial control's creation values; the stored defaults below then apply.
    mscComm->setSettings(QStringLiteral("115200,n,8,1"));
    mscComm->setDtr(false);
    mscComm->setRts(false);
    mscComm->setHandshaking(0);
    ZqIrDA1->setOption(!ZqIrDA1->usable());
    ZqIrDA1->setOpen(false);
    m_ServiceCountdown = kServiceEvery;
    m_LastFrame.clear();
    tmrTimer.setInterval(100);
    connect(&tmrTimer, &QTimer::timeout, this, &uclLmif::Tick);
    setTimerEnabled(true);
    setLinkState(LinkNone);
    buildReadTable();

    // Stored form state: Enabled, CommPort 4, DTR and RTS off, "9600,n,8,1".
    m_Enabled = true;
    mscComm->setPortNumber(4);
    mscComm->setDtr(false);
    mscComm->setRts(false);
    mscComm->setSettings(QStringLiteral("9600,n,8,1"));

    connect(mscComm.get(), &platform::CommPort::notification, this, &uclLmif::onSerialEvent);
    connect(ZqIrDA1.get(), &platform::IrDAPort::notification, this, &uclLmif::onIrDAEvent);
}

void uclLmif::setLinkState(qint32 state) {
    if ((state == LinkConnected) != (m_LinkState == LinkConnected)) ++m_LinkGeneration;
    m_LinkState = state;
}

void uclLmif::buildReadTable() {
    for (ReadCommandEntry& e : m_readTable) {
        e.Command.clear();
        e.Flag = -1;
    }
    const std::pair<int, const char*> entries[] = {
        {0, "VP,R,"},  {1, "XZ,R,"},  {2, "XS,R,****"}, {3, "IN,R,"},  {5, "HC,R,"},  {7, "AP,R,"},
        {8, "XP,R,"},  {10, "SD,R,"}, {11, "SM,R,"},    {12, "SC,R,"}, {15, "XB,R,"}, {16, "XW,R,"},
        {17, "XT,R,"}, {20, "GJ,R,"}, {21, "A1,R,"},    {22, "A2,R,"}, {25, "HA,R,"}, {26, "VS,R,"},
        {30, "AT,R,"}, {39, "SJ,R,"}, {40, "SG,R,"},    {43, "CP,R,"}, {45, "UQ,R,"}, {48, "AF,R,"},
    };
    for (const auto& [index, body] : entries) m_readTable[index].Command = body;
    for (int n = 0; n < 128; ++n)
        m_readTable[49 + n].Command = "XS,R," + QByteArray::number(n, 16).toUpper().rightJustified(4, '0');
}

// ---- frames --------------------------------------------------------------------------------

QByteArray uclLmif::Checksum(const QByteArray& fromStxToEtx) {
    unsigned sum = 0;
    for (char c : fromStxToEtx) sum += quint8(c);
    const unsigned cs = (256u - (sum % 256u)) % 256u;
    return QByteArray::number(cs, 16).toUpper().rightJustified(2, '0');
}

QByteArray uclLmif::BuildFrame(const QByteArray& body, char trailer) {
    QByteArray frame;
    frame.reserve(body.size() + 9);
    frame += STX;
    frame += "0001";
    frame += body;
    frame += ETX;
    frame += Checksum(frame);
    frame += trailer;
    return frame;
}

QString uclLmif::ShowControlChars(const QByteArray& text) {
    QString out;
    out.reserve(text.size() + 16);
    for (char ch : text) {
        const quint8 c = quint8(ch);
        switch (c) {
            case STX:
                out += QLatin1String("[STX]");
                break;
            case ETX:
                out += QLatin1String("[ETX]");
                break;
            case EOT:
                out += QLatin1String("[EOT]");
                break;
            case ENQ:
                out += QLatin1String("[ENQ]");
                break;
            case ACK:
                out += QLatin1String("[ACK]");
                break;
            case NAK:
                out += QLatin1String("[NAK]");
                break;
            case ETB:
                out += QLatin1String("[ETB]");
                break;
            case SUB:
                out += QLatin1String("[SUB]");
                break;
            case ESC:
                out += QLatin1String("[ESC]");
                break;
            case CR:
            case 0x0A:
                out += QChar(c);
                break;
            default:
                if (c >= 32)
                    out += QChar(c);
                else
                    out += QLatin1Char('[') + QStringLiteral("%1").arg(c, 2, 16, QLatin1Char('0')).toUpper() +
                           QLatin1Char(']');
        }
    }
    return out;
}

QByteArray uclLmif::StripControlChars(const QByteArray& text) {
    QByteArray out;
    out.reserve(text.size());
    for (char ch : text)
        if (quint8(ch) >= 32 && quint8(ch) != 127) out += ch;
    return out;
}

bool uclLmif::IsStarsOrNumeric(const QString& field) {
    return field == QLatin1String("*****") || platform::isNumeric(field);
}

bool uclLmif::FrameChecksumOk(const QByteArray& frame) {
    const qsizetype n = frame.size();
    if (n < 5 || frame[0] != STX || frame[n - 4] != ETX || (frame[n - 1] != EOT && frame[n - 1] != ETB))
        return false;
    const QByteArray sent = frame.mid(n - 3, 2);
    for (char c : sent)
        if (!std::isxdigit(quint8(c))) return false;
    return sent.toUInt(nullptr, 16) == Checksum(frame.left(n - 3)).toUInt(nullptr, 16);
}

qint16 uclLmif::FirstTerminatorPos(int a, int b, int c) {
    int best = 0;
    for (int p : {a, b, c})
        if (p != 0 && (best == 0 || p < best)) best = p;
    return qint16(best);
}

bool uclLmif::neverRepeated(const QByteArray& frame) {
    for (const char* cmd : kNeverRepeated)
        if (frame.contains(cmd)) return true;
    return false;
}

QByteArray uclLmif::continuationFrame(char ackOrNak) const {
    const QByteArray body = m_LastFrame.mid(5);
    const int keep = m_LastFrame.contains("IH") ? 7 : 5;
    return BuildFrame(body.left(keep) + ackOrNak, ETB);
}

bool uclLmif::isPending(qint32 status) {
    return status == StatusListing || status == StatusReadPending || status == StatusWritePending ||
           status == StatusBlockPending;
}

QString uclLmif::nowText() const {
    return platform::formatDate(platform::now(), QStringLiteral("General Date"));
}

// ---- properties ----------------------------------------------------------------------------

qint16 uclLmif::Timeout() const {
    return qint16(std::lround(m_TimeoutTicks / 10.0));
}
void uclLmif::setTimeout(qint16 seconds) {
    m_TimeoutTicks = qint16(seconds * 10);
}

bool uclLmif::useIrDA() const {
    return !m_SerialComm && ZqIrDA1->usable();
}

qint16 uclLmif::CommPort() const {
    return qint16(useIrDA() ? ZqIrDA1->portNumber() : mscComm->portNumber());
}
void uclLmif::setCommPort(qint16 number) {
    mscComm->setPortNumber(number);
}

bool uclLmif::PortOpen() const {
    return useIrDA() ? ZqIrDA1->isOpen() : mscComm->isOpen();
}
bool uclLmif::PortPresent() const {
    return PortOpen() && (useIrDA() || !mscComm->deviceLost());
}
bool uclLmif::setPortOpen(bool open) {
    if (useIrDA()) return ZqIrDA1->setOpen(open);
    mscComm->setOpen(open);  // a port that will not open simply stays closed
    return true;
}

bool uclLmif::DTREnable() const {
    return useIrDA() ? ZqIrDA1->dtr() : mscComm->dtr();
}
void uclLmif::setDTREnable(bool on) {
    if (useIrDA())
        ZqIrDA1->setDtr(on);
    else
        mscComm->setDtr(on);
}
bool uclLmif::RTSEnable() const {
    return useIrDA() ? ZqIrDA1->rts() : mscComm->rts();
}
void uclLmif::setRTSEnable(bool on) {
    if (useIrDA())
        ZqIrDA1->setRts(on);
    else
        mscComm->setRts(on);
}
qint16 uclLmif::Handshaking() const {
    return qint16(useIrDA() ? ZqIrDA1->handshaking() : mscComm->handshaking());
}
void uclLmif::setHandshaking(qint16 mode) {
    if (useIrDA())
        ZqIrDA1->setHandshaking(mode);
    else
        mscComm->setHandshaking(mode);
}
QString uclLmif::Settings() const {
    return useIrDA() ? ZqIrDA1->settings() : mscComm->settings();
}
void uclLmif::setSettings(const QString& text) {
    if (useIrDA())
        ZqIrDA1->setSettings(text);
    else
        mscComm->setSettings(text);
}

void uclLmif::setTimerEnabled(bool on) {
    m_timerEnabled = on;
    if (on)
        tmrTimer.start();
    else
        tmrTimer.stop();
}

qint32 uclLmif::FactCal(int index) const {
    return index >= 0 && index < 5 ? m_FactCal[index] : 0;
}
void uclLmif::setFactCal(int index, qint32 value) {
    if (index >= 0 && index < 5) m_FactCal[index] = value;
}

// ---- link layer ----------------------------------------------------------------------------

void uclLmif::AddLog(const QString& text) {
    if (modMain::ProgramFolder.isEmpty()) return;
    QFile file(platform::joinPath(modMain::ProgramFolder, QStringLiteral("SerialLog.log")));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) return;  // the line is lost, as documented
    const QString line =
        platform::formatDate(platform::now(), QStringLiteral("hh:nn:ss")) + QLatin1Char(' ') + text + "\r\n";
    file.write(line.toUtf8());
}

void uclLmif::DataSend(const QByteArray& Datas, bool InitFlag) {
    m_Discarded = m_RxBuffer;
    m_RxBuffer.clear();
    if (useIrDA()) {
        const int saved = ZqIrDA1->blockSize();
        ZqIrDA1->setBlockSize(0);
        ZqIrDA1->write(Datas);
        ZqIrDA1->setBlockSize(saved);
    } else {
        mscComm->write(Datas);
    }
    emit StsTransmit();
    modMain::ReceiveFlag = false;
    m_LastFrame = Datas;
    m_ReplyTimeLeft = m_TimeoutTicks;
    if (InitFlag) m_RetryCounter = 0;
    AddLog(modMain::LoadResText(5552, ShowControlChars(Datas)));
}

void uclLmif::yieldOnce() {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void uclLmif::waitWhileStatus(qint32 pending, const std::function<void()>& eachPass) {
    while (m_Status == pending) {
        if (eachPass) eachPass();
        yieldOnce();
    }
}

void uclLmif::waitTicks(qint32 ticks) {
    m_WaitTicks = 0;
    while (m_WaitTicks < ticks) yieldOnce();
}

void uclLmif::onSerialEvent(int code) {
    if (!mscComm->isOpen()) return;
    switch (code) {
        case platform::CommPort::EvReceive:
            receiveSerial();
            break;
        case platform::CommPort::EvCts:
        case platform::CommPort::EvDsr: {
            const int lines = mscComm->modemStatus();
            if (lines & (platform::CommPort::kModemCts | platform::CommPort::kModemDsr)) {
                setLinkState(LinkConnecting);
                m_RetryCounter = 0;
                m_NoResponseTold = false;
                m_RoundUnanswered = false;
            } else {
                // The cable is gone: a request still waiting can never be answered.
                setLinkState(LinkNone);
                if (isPending(m_Status)) m_Status = StatusFailed;
                m_RetryCounter = 0;
                emit LinkLost();
            }
            break;
        }
        case platform::CommPort::EvDeviceGone: {
            // Told once; the loss of the lines follows as LinkLost, and the port finds the device
            // again on its own.
            const QString text = modMain::LoadResText(kPortGoneText);
            AddLog(text);
            emit AlarmMessage(text);
            break;
        }
        case platform::CommPort::ErBreak:
            AddLog(modMain::LoadResText(5542, nowText()));
            m_Status = StatusFailed;
            break;
        case platform::CommPort::ErFrame:
            AddLog(modMain::LoadResText(5543, nowText()));
            m_Status = StatusFailed;
            break;
        case platform::CommPort::ErOverrun:
            AddLog(modMain::LoadResText(5544, nowText()));
            m_Status = StatusFailed;
            break;
        case platform::CommPort::ErRxOver:
            AddLog(modMain::LoadResText(5545, nowText()));
            m_Status = StatusFailed;
            break;
        case platform::CommPort::ErRxParity:
            AddLog(modMain::LoadResText(5546, nowText()));
            m_Status = StatusFailed;
            break;
        case platform::CommPort::ErTxFull:
            if (m_LinkState == LinkConnecting) break;
            AddLog(modMain::LoadResText(5547, nowText()));
            m_Status = StatusFailed;  // the frame did not go out whole: the request has failed
            break;
        case platform::CommPort::ErDCB:
            AddLog(modMain::LoadResText(5548, nowText()));
            m_Status = StatusFailed;
            break;
        default:
            break;
    }
}

void uclLmif::onIrDAEvent(int code) {
    switch (code) {
        case platform::IrDAPort::EvReceive:
            receiveIrDA();
            break;
        case platform::IrDAPort::EvConnected:
            if (m_LinkState != LinkNone) break;
            AddLog(modMain::LoadResText(5550, nowText()));
            m_RetryCounter = 0;
            m_RxBuffer.clear();
            m_WaitTicks = 0;
            setLinkState(LinkConnecting);
            break;
        case platform::IrDAPort::EvSocketError: {
            m_Status = StatusFailed;
            const int number = ZqIrDA1->errorNumber();
            AddLog(QStringLiteral("Soket Error[%1](%2)").arg(nowText()).arg(number));
            emit IrDAError(qint16(number));
            break;
        }
        default:
            m_Status = StatusFailed;
            AddLog(QStringLiteral("IrDA Error[%1][%2] (%3)")
                       .arg(nowText())
                       .arg(code)
                       .arg(ZqIrDA1->errorNumber()));
            break;
    }
}

void uclLmif::receiveSerial() {
    emit StsTransmit();
    modMain::ReceiveFlag = true;
    m_RxBytes = mscComm->takeInput();
    if (m_Status != StatusBlockPending) m_RxBuffer += m_RxBytes;
    if (m_Cancel) {
        m_Status = StatusCancelled;
        m_RxBuffer.clear();
        return;
    }
    if (m_Status == StatusBlockPending) receiveBlockBytes(m_RxBytes);
    frameLoop();
}

namespace {

// A byte a text reply may carry: a late reply is told from block data by these.
bool frameByte(quint8 c) {
    return c >= 32 || c == uclLmif::STX || c == uclLmif::ETX || c == uclLmif::ACK || c == uclLmif::NAK ||
           c == uclLmif::SUB || c == uclLmif::CR || c == 0x0A;
}

}  // namespace

void uclLmif::receiveBlockBytes(const QByteArray& bytes) {
    if (m_BlockReceived > 0) {
        storeBlockBytes(bytes);
        return;
    }
    // A late answer to an earlier text request may come before the block. The first bytes are held
    // while they could still be such a reply; only a whole frame with a right checksum (or the tail
    // of the one the block request cut off) is dropped, anything else is the block.
    m_BlockLead += bytes;
    while (!m_BlockLead.isEmpty()) {
        qsizetype end = -1;
        bool text = true;
        for (qsizetype i = 0; i < m_BlockLead.size(); ++i) {
            const quint8 c = quint8(m_BlockLead[i]);
            if (c == EOT || c == ETB) {
                end = i;
                break;
            }
            if (!frameByte(c)) {
                text = false;
                break;
            }
        }
        if (text && end < 0 && m_BlockLead.size() < m_BlockSize) return;
        if (text && end >= 0 && dropStrayReply(m_BlockLead.left(end + 1))) {
            m_BlockLead.remove(0, end + 1);
            continue;
        }
        QByteArray lead;
        lead.swap(m_BlockLead);
        storeBlockBytes(lead);
        return;
    }
}

void uclLmif::storeBlockBytes(const QByteArray& bytes) {
    // Bytes past the end of the block belong to no block: never write them over the next one.
    const qint32 room = qMax(0, m_BlockSize - m_BlockReceived);
    const QByteArray part = bytes.left(room);
    if (m_BlockSink) {
        m_BlockSink->append(part);
    } else if (!part.isEmpty()) {
        ZqIrDA1->setImagePath(m_BinDumpPath);
        if (!ZqIrDA1->storeBytes(m_BlockOffset, part)) {
            // The image cannot take the block: the download has failed, and why is told.
            m_ImageFailure = ZqIrDA1->imageFailure();
            m_Status = StatusFailed;
            return;
        }
    }
    m_BlockOffset += part.size();
    m_BlockReceived += part.size();
    if (m_BlockReceived >= m_BlockSize) m_Status = StatusDone;
}

void uclLmif::receiveIrDA() {
    emit StsTransmit();
    modMain::ReceiveFlag = true;
    if (m_Status == StatusBlockPending) {
        if (m_BlockSink)
            m_BlockSink->append(ZqIrDA1->receivedBlock());
        else
            ZqIrDA1->storeBlock(m_BlockOffset + m_BlockReceived);
        m_BlockReceived += kBlockBytes;
        if (m_BlockReceived == m_BlockSize) m_Status = StatusDone;
    } else {
        m_RxBuffer += ZqIrDA1->readText();
    }
    if (m_Cancel) {
        m_Status = StatusCancelled;
        m_RxBuffer.clear();
        emit StsIdle();
        return;
    }
    frameLoop();
    emit StsIdle();
}

void uclLmif::frameLoop() {
    for (;;) {
        const int etb = int(m_RxBuffer.indexOf(ETB)) + 1;
        const int eot = int(m_RxBuffer.indexOf(EOT)) + 1;
        const int cr = int(m_RxBuffer.indexOf(CR)) + 1;
        if (etb == 0 && eot == 0 && cr == 0) return;
        const int end = FirstTerminatorPos(etb, eot, 0);
        if (end > 0) {
            const QByteArray frame = m_RxBuffer.left(end);
            AddLog(modMain::LoadResText(5549, ShowControlChars(frame)));
            m_RxBuffer.remove(0, end);
            handleFrame(frame);
            continue;
        }
        // A CR but no ETB or EOT. A frame that has begun before that CR is still arriving: replies
        // may hold CRs and come in pieces, so it waits for its terminator or the reply time-out.
        const qsizetype stx = m_RxBuffer.indexOf(STX);
        if (stx >= 0 && stx < cr - 1) return;
        // A line of noise ends at its CR. What follows it may be the start of the reply, delivered
        // in the same piece of bytes: it stays, whatever is sent meanwhile.
        const QByteArray next = m_RxBuffer.mid(cr);
        if (m_RetryCounter >= m_Retry) {
            m_Status = StatusFailed;
            m_RxBuffer = next;
            continue;
        }
        ++m_RetryCounter;
        if (m_RetryCounter > 1) emit ConnectRetry(m_RetryCounter);
        // An action command must not start twice, noise or not.
        if (!neverRepeated(m_LastFrame)) {
            DataSend(m_LastFrame, false);
            m_Discarded.clear();
        }
        m_RxBuffer = next;
    }
}

void uclLmif::handleFrame(QByteArray frame) {
    const qsizetype stx = frame.lastIndexOf(STX);
    if (stx < 0) {
        // No start: either the tail of a late reply whose start the last frame sent threw away, or a
        // frame that lost its STX on the line.
        if (!completedByTail(frame).isEmpty()) {
            AddLog(QStringLiteral("<<< Reply to another request dropped >>>"));
            m_Discarded.clear();
            return;
        }
        AddLog(QStringLiteral("<<< Checksum error >>>"));
        rejectFrame(frame, true);
        return;
    }
    frame.remove(0, stx);  // bytes before the start belong to no frame
    if (!FrameChecksumOk(frame)) {
        AddLog(QStringLiteral("<<< Checksum error >>>"));
        rejectFrame(frame, true);
        return;
    }
    // A request sent more than once may be answered more than once: an answer to an earlier request
    // must not complete the one outstanding.
    if ((m_Status == StatusReadPending || m_Status == StatusWritePending) && !answersOutstanding(frame)) {
        AddLog(QStringLiteral("<<< Reply to another request dropped >>>"));
        return;
    }
    const bool accepted = ParseReply(frame);
    m_LastReply = frame;
    if (!accepted) {
        rejectFrame(frame, false);
        return;
    }
    if (frame.endsWith(ETB))
        DataSend(continuationFrame(ACK), true);
    else
        m_Status = StatusDone;
}

void uclLmif::rejectFrame(const QByteArray& frame, bool garbled) {
    if (m_RetryCounter >= m_Retry) {
        m_Status = StatusFailed;
        return;
    }
    ++m_RetryCounter;
    // A garbled frame of a reply in several frames is asked for again by itself (NAK); the request
    // again would start the whole reply over.
    const bool ofSeveral = garbled && (frame.endsWith(ETB) || m_LastFrame.endsWith(ETB));
    if ((m_Status == StatusReadPending || m_Status == StatusWritePending) && !ofSeveral) {
        if (!neverRepeated(m_LastFrame)) DataSend(m_LastFrame, false);
    } else {
        DataSend(continuationFrame(NAK), false);
    }
}

namespace {

// The text of a reply's data up to its first field's end: the station key of an XS reply.
QByteArray firstField(const QByteArray& data) {
    QByteArray out;
    for (char c : data) {
        if (c == ',' || c == uclLmif::CR || c == uclLmif::ETX) break;
        if (quint8(c) >= 32) out += c;
    }
    return out.trimmed();
}

bool sameStationKey(const QByteArray& a, const QByteArray& b) {
    bool okA = false, okB = false;
    const uint na = a.toUInt(&okA, 16), nb = b.toUInt(&okB, 16);
    return okA && okB ? na == nb : a.compare(b, Qt::CaseInsensitive) == 0;
}

}  // namespace

bool uclLmif::answersOutstanding(const QByteArray& frame) const {
    if (m_LastFrame.size() < 9 || frame.size() < 15) return true;  // too short: the parser says so
    const QByteArray head = m_LastFrame.mid(5, 4);                 // "HC,R"
    if (frame.mid(5, 4) != head) return false;
    // Every station name has the head "XS": its key says which request the reply answers.
    if (!head.startsWith("XS") || !m_LastFrame.endsWith(EOT)) return true;
    return sameStationKey(firstField(frame.mid(10)), firstField(m_LastFrame.mid(10)));
}

QByteArray uclLmif::completedByTail(const QByteArray& tail) const {
    const qsizetype stx = m_Discarded.lastIndexOf(STX);
    if (stx < 0 || tail.contains(STX)) return {};
    const QByteArray whole = m_Discarded.mid(stx) + tail;
    return FrameChecksumOk(whole) ? whole : QByteArray();
}

bool uclLmif::dropStrayReply(const QByteArray& segment) {
    const qsizetype stx = segment.lastIndexOf(STX);
    const bool stray = stx >= 0 ? FrameChecksumOk(segment.mid(stx)) : !completedByTail(segment).isEmpty();
    if (!stray) return false;
    AddLog(modMain::LoadResText(5549, ShowControlChars(segment)));
    AddLog(QStringLiteral("<<< Reply to another request dropped >>>"));
    m_Discarded.clear();
    return true;
}

void uclLmif::replyTimeout() {
    if (m_ReplyTimeLeft > 0) {
        --m_ReplyTimeLeft;
        return;
    }
    if (m_RetryCounter < m_Retry) {
        ++m_RetryCounter;
        if (m_Status == StatusReadPending || m_Status == StatusWritePending) {
            if (!neverRepeated(m_LastFrame)) DataSend(m_LastFrame, false);
        } else if (m_Status == StatusBlockPending) {
            AddLog(QStringLiteral("= timeout ="));
            m_BinaryRetry = true;
            m_Cancel = true;
        }
        return;
    }
    if (m_Status == StatusDone || m_Status == StatusReady) return;
    if (m_Status == StatusCancelled) {
        m_Status = StatusReady;
        return;
    }
    m_Status = StatusFailed;
    modMain::ReceiveFlag = false;
}

void uclLmif::connectSequence() {
    if (m_Status != StatusReadPending) {
        AddLog(modMain::LoadResText(5512));
        if (m_RetryCounter < m_Retry) {
            const qint16 n = ++m_RetryCounter;
            if (n % 5 == 0 && n > 1) emit ConnectRetry(qint16(n / 5));
            m_Status = StatusReadPending;
            DataSend(BuildFrame("RC,R,", EOT), false);
        } else {
            m_Status = StatusIdle;
            setLinkState(LinkNone);
            m_NoLinesTicks = 0;
            m_RoundUnanswered = true;
            tellNoResponse();
        }
        m_WaitTicks = 0;
    } else if (m_WaitTicks > 10) {
        m_Status = StatusIdle;
        m_WaitTicks = 0;
    }
}

void uclLmif::tellNoResponse() {
    if (m_NoResponseTold || m_AwayTicksLeft > 0) return;
    emit AlarmMessage(modMain::LoadResText(5405));
    m_NoResponseTold = true;
}

void uclLmif::Tick() {
    ++m_WaitTicks;
    // The normal wait is over: a round left unanswered during it is told now.
    if (m_AwayTicksLeft > 0 && --m_AwayTicksLeft == 0 && m_RoundUnanswered && m_LinkState == LinkNone)
        tellNoResponse();
    if (m_LinkState == LinkConnecting) {
        connectSequence();
    } else if (m_LinkState == LinkConnected) {
        replyTimeout();
    } else if (isPending(m_Status)) {
        // No link: nothing can answer, and no time-out runs while the link is down.
        m_Status = StatusFailed;
    } else if (m_RoundUnanswered && m_SerialComm && mscComm->isOpen() && !mscComm->reportsModemLines() &&
               mscComm->modemStatus() != 0 &&  // not while the port's device is gone
               ++m_NoLinesTicks >= kNoLinesLookAgainTicks) {
        setLinkState(LinkConnecting);
        m_RetryCounter = 0;
    }
    if (m_ServiceCountdown <= 0) {
        ZqIrDA1->service();
        m_ServiceCountdown = kServiceEvery;
    } else {
        --m_ServiceCountdown;
    }
    // The modem lines have no change signal: a change seen now is acted on from the next tick.
    mscComm->poll();
}

void uclLmif::DisConnect() {
    m_Status = StatusReady;
    m_WaitTicks = 0;
}
