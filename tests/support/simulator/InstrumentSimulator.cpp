/*
 * Turns bytes from the host into timed reply chunks, holding the whole instrument state in memory.
 * Received bytes gather until a frame trailer arrives; each frame is checked, then goes either to
 * the request path or to the continuation path. A request first meets a possible change of
 * instrument, then the hook, then the injected faults, and only after these is it carried out,
 * framed and cut into pieces. Settings, stations, clock, image and power state are shared by all
 * these steps, so their order decides what a lost or damaged reply leaves behind.
 */
#include "tests/support/simulator/InstrumentSimulator.h"

#include <utility>

namespace zdsim {

namespace {

// Pads with blanks on the right and cuts text longer than the width, so a field has exactly
// `width` characters.
QByteArray pad(const QByteArray& text, int width) {
    return text.leftJustified(width, ' ', true);
}

// Only the low 16 bits count: 60 gives "003C", and -1 would give "FFFF".
QByteArray hex4(int value) {
    return QByteArray::number(quint16(value), 16).toUpper().rightJustified(4, '0');
}

// A body is two command letters, ",W," or ",R,", then data from offset 5. The data may be empty.
bool isWrite(const QByteArray& body) {
    return body.size() >= 5 && body.mid(2, 3) == ",W,";
}
bool isRead(const QByteArray& body) {
    return body.size() >= 5 && body.mid(2, 3) == ",R,";
}

}  // namespace

// The values are the data of a read reply, without the command and the ACK that go before it. The
// image starts as all 0xFF, the same state an erase leaves.
InstrumentSimulator::InstrumentSimulator() : m_image(kImageSize, char(0xFF)) {
    m_values["RC"] = "ZD-4410,V1.00";
    m_values["VP"] = "1234";
    m_values["XZ"] = pad("USER01", 16);
    m_values["IN"] = pad("ZD4410-000123", 20);
    m_values["AP"] = "1";
    m_values["XP"] = hex4(60);
    m_values["SD"] = "1";
    m_values["SM"] = "0";
    m_values["SC"] = hex4(30);
    m_values["XB"] = hex4(5);
    m_values["XW"] = "1";
    m_values["XT"] = hex4(10);
    m_values["GJ"] =
        "HC         100.0  0.5%LEL,O2          40.0  0.1vol%,H2S         30.0  0.1ppm ,CO           500    "
        "1ppm ,"
        "*************************";
    m_values["A1"] = " 10.0, 18.0,  5.0,   25,*****";
    m_values["A2"] = " 50.0, 23.5, 30.0,   50,*****";
    m_values["AS"] = "*****,*****,  5.0,  200,*****";
    m_values["AW"] = "*****,*****,  1.0,   25,*****";
    m_values["SA"] = " 50.0, 20.9, 25.0,  100,*****";
    m_values["HA"] = "0123,0456,0789,0ABC,0DEF,1000,2000,3000,41200000";
    m_values["VS"] = "A5C3";
    m_values["AT"] = "1";
    m_values["SJ"] = "1";
    m_values["SG"] = "0";
    m_values["CP"] = hex4(0x123);
    m_values["UQ"] = "1";
    m_values["AF"] = "1";
    m_values["AM"] = "1";
    m_values["LP"] = "0";
    m_values["BU"] = "2,1,0,1";
    m_values["WB"] = "0,1,0";
    m_values["SO"] =
        "240301101500 50.0 50.1,240301101500 20.9 20.9,240301101500 25.1 25.0,240301101500  100   99,"
        "**********************";
    m_stationId = pad("STATION-A", 16);
    // Station 7, for example, starts as "ST007" padded to 16 characters.
    for (int n = 0; n < 256; ++n)
        m_stations[n] = pad("ST" + QByteArray::number(n).rightJustified(3, '0'), 16);
    m_clock = QDateTime(QDate(2024, 3, 15), QTime(10, 20, 30));
}

QDateTime InstrumentSimulator::clock() const {
    if (!m_clockRunning) return m_clock;
    // Measured on the steady clock, so a change of the host's wall clock does not move the
    // instrument's time.
    const auto ran = std::chrono::steady_clock::now() - m_clockSetAt;
    return m_clock.addMSecs(std::chrono::duration_cast<std::chrono::milliseconds>(ran).count());
}

void InstrumentSimulator::setClock(const QDateTime& clock) {
    m_clock = clock;
    // The starting point must move together with the time set; otherwise a running clock would add
    // the time that passed before the setting as well.
    m_clockSetAt = std::chrono::steady_clock::now();
}

// Frames of an unfinished reply are dropped, so a continuation sent after switching on gets no
// answer until a new multi-frame request.
void InstrumentSimulator::powerOn() {
    m_poweredOff = false;
    m_pendingFrames.clear();
    m_currentFrame.clear();
}

void InstrumentSimulator::setStation(int n, const QByteArray& text16) {
    m_stations[n] = text16;
}

void InstrumentSimulator::setImage(const QByteArray& image) {
    // Cut or filled up with erased bytes to the full size, so that each valid block number reads a
    // whole 512 bytes.
    m_image = image.left(kImageSize);
    if (m_image.size() < kImageSize) m_image.append(QByteArray(kImageSize - m_image.size(), char(0xFF)));
}

void InstrumentSimulator::fillImageWithPattern(quint32 seed) {
    for (int i = 0; i < kImageSize; ++i) {
        const quint32 block = quint32(i) / kBlockSize;
        // With seed 1, byte 0 of block 0 is 29; byte 0 of block 1 is (131 + 3584 + 29 + 2) & 0xFF
        // = 162, so neighbouring blocks can be told apart.
        quint8 b = quint8((block * 131u + quint32(i) * 7u + seed * 29u + (quint32(i) >> 8)) & 0xFF);
        if (b == 0xFF) b = 0xFE;  // no byte reads as erased memory
        m_image[i] = char(b);
    }
}

void InstrumentSimulator::fillFullInstrument(quint32 seed) {
    // The pattern covers the whole image, so it must be written before the blank ranges are cut
    // out of it.
    fillImageWithPattern(seed);
    // The halves not in use of the four half regions, and the unused area, stay erased.
    const int blank[][2] = {{64, 127}, {368, 383}, {704, 767}, {832, 895}, {960, 1023}};
    // Both ends of a range are included: {64, 127} blanks 64 blocks, bytes 32768 to 65535.
    for (const auto& r : blank)
        for (int b = r[0]; b <= r[1]; ++b)
            m_image.replace(b * kBlockSize, kBlockSize, QByteArray(kBlockSize, char(0xFF)));
}

// Clears only the record of what the host sent; the erase count, the faults and the progress of
// the changes stay.
void InstrumentSimulator::clearLog() {
    m_bodies.clear();
    m_continuations.clear();
    m_frameLog.clear();
    m_blockRequests.clear();
    m_badFrames = 0;
}

QByteArray InstrumentSimulator::checksum(const QByteArray& fromStxToEtx) {
    unsigned sum = 0;
    for (char c : fromStxToEtx) sum += quint8(c);
    // The two's complement of the sum, so that sum and checksum add up to 0 modulo 256. A sum of
    // 0x1F4 gives "0C"; the last mask turns 256 into "00" when the low byte of the sum is 0.
    const unsigned cs = (256u - (sum & 0xFFu)) & 0xFFu;
    return QByteArray::number(cs, 16).toUpper().rightJustified(2, '0');
}

QByteArray InstrumentSimulator::frame(const QByteArray& body, char trailer) {
    QByteArray f;
    f += STX;
    f += "0001";
    f += body;
    f += ETX;
    // Taken while the frame ends in ETX: the checksum covers STX to ETX and leaves out the
    // trailer.
    f += checksum(f);
    f += trailer;
    return f;
}

std::vector<SimOutput> InstrumentSimulator::receive(const QByteArray& bytes) {
    // Bytes are kept between calls, so a frame may arrive in several parts, or several frames in
    // one call.
    m_in += bytes;
    std::vector<SimOutput> out;
    for (;;) {
        qsizetype end = -1;
        for (qsizetype i = 0; i < m_in.size(); ++i) {
            if (m_in[i] == EOT || m_in[i] == ETB) {
                end = i;
                break;
            }
        }
        if (end < 0) break;
        QByteArray f = m_in.left(end + 1);
        m_in.remove(0, end + 1);
        // Whatever stands before the first STX is dropped as noise; a piece with no STX at all
        // counts as one bad frame.
        const qsizetype stx = f.indexOf(STX);
        if (stx < 0) {
            ++m_badFrames;
            continue;
        }
        f.remove(0, stx);
        auto more = handleFrame(f);
        out.insert(out.end(), more.begin(), more.end());
    }
    return out;
}

std::vector<SimOutput> InstrumentSimulator::handleFrame(const QByteArray& f) {
    // Logged before the checks, so the frame log also holds bad frames and those sent while the
    // power is off.
    m_frameLog << f;
    // No timer runs: the delay is looked at when a frame arrives, and that same frame is then
    // already answered.
    if (m_poweredOff && m_powerOnAfterMs >= 0 &&
        std::chrono::steady_clock::now() - m_poweredOffAt >= std::chrono::milliseconds(m_powerOnAfterMs))
        powerOn();
    const qsizetype n = f.size();
    // Counted from the end: trailer at n-1, checksum at n-3 and n-2, ETX at n-4. The frame around
    // an empty body is 9 bytes, hence the minimum. A bad frame gets no answer.
    if (n < 9 || f.mid(1, 4) != "0001" || f[n - 4] != ETX || checksum(f.left(n - 3)) != f.mid(n - 3, 2)) {
        ++m_badFrames;
        return {};
    }
    const QByteArray body = f.mid(5, n - 9);
    if (f[n - 1] == EOT) return handleRequest(body);

    // A continuation: ACK asks for the next frame of the reply, NAK for the same one again.
    m_continuations << body;
    if (m_poweredOff || m_currentFrame.isEmpty()) return {};
    // The current frame is kept after the last one has gone, so a NAK can still have that last
    // frame repeated. A single-frame reply leaves it empty, and its NAK gets silence.
    if (body.endsWith(NAK)) return deliverText(m_currentFrame, takeFault(body, true));
    if (!body.endsWith(ACK) || m_pendingFrames.isEmpty()) return {};
    m_currentFrame = m_pendingFrames.takeFirst();
    return deliverText(m_currentFrame, takeFault(body, true));
}

// Returns the first fault that is due, or null. The pointer goes into m_faults, so no fault may be
// added while it is in use; handleRequest runs the hook before this call.
SimFault* InstrumentSimulator::takeFault(const QByteArray& body, bool continuation) {
    SimFault* chosen = nullptr;
    const bool block = body.startsWith("EP,R,");
    for (size_t i = 0; i < m_faults.size(); ++i) {
        SimFault& f = m_faults[i];
        if (!body.startsWith(f.match)) continue;
        // Line damage never applies to raw memory blocks, and a continuation meets line damage
        // only.
        if (isLineFault(f.kind) ? block : continuation) continue;
        // Counted even when an earlier fault has been chosen, so the `skip` of later faults goes
        // by all requests they match.
        const int seen = ++m_faultSeen[int(i)];
        if (chosen || seen <= f.skip || f.count == 0) continue;
        // With skip 2 and every 3, the fault applies to matching requests 5, 8, 11 and so on.
        if (f.every > 1 && (seen - f.skip) % f.every != 0) continue;
        // A negative count is never lowered and so never runs out.
        if (f.count > 0) --f.count;
        chosen = &f;
    }
    return chosen;
}

// Changes the first digit or letter to another of its kind, so that the length and look of the
// field stay: " 10.0" becomes " 20.0", 9 becomes 0 and Z becomes Y. Data with neither gets an "X"
// added.
QByteArray InstrumentSimulator::corrupt(const QByteArray& data) {
    QByteArray d = data;
    for (qsizetype i = 0; i < d.size(); ++i) {
        const char c = d[i];
        if (c >= '0' && c <= '9') {
            d[i] = char('0' + (c - '0' + 1) % 10);
            return d;
        }
        if ((c >= 'A' && c <= 'Y') || (c >= 'a' && c <= 'y')) {
            d[i] = char(c + 1);
            return d;
        }
        if (c == 'Z' || c == 'z') {
            d[i] = char(c - 1);
            return d;
        }
    }
    return d + "X";
}

void InstrumentSimulator::applyWrite(const QByteArray& body) {
    const QByteArray cmd = body.left(2);
    const QByteArray data = body.mid(5);
    if (cmd == "XS") {
        // The data is a four-character key, a comma, then the name. "****" means the instrument's
        // own station ID; other keys are station numbers in hexadecimal.
        const QByteArray key = data.left(4);
        const QByteArray name = data.mid(5);
        if (key == "****") {
            m_stationId = name;
        } else {
            bool ok = false;
            const int n = key.toInt(&ok, 16);
            if (ok) m_stations[n] = name;
        }
    } else if (cmd == "HC") {
        // The field has a two-digit year, so the century is put before it: "240315102030" is
        // 2024-03-15 10:20:30. An invalid time leaves the clock alone, though the write is still
        // echoed.
        const QDateTime t =
            QDateTime::fromString(QString::fromLatin1("20" + data), QStringLiteral("yyyyMMddHHmmss"));
        if (t.isValid()) {
            setClock(t);
            // A raw field set earlier would otherwise go on hiding the new time from HC,R.
            m_clockField.clear();
        }
    } else if (cmd == "XB") {
        // Written in decimal, read back as four hexadecimal digits.
        m_values[cmd] = hex4(data.trimmed().toInt());
    } else {
        // Takes any command, so one that had no value before can be read from now on.
        m_values[cmd] = data;
    }
}

// Carries out the request and returns the unframed reply. `raw` marks a memory block to send
// without a frame, `known` is false when nothing is to be answered. The commands with their own
// replies come before isWrite, which would otherwise store them as settings.
QByteArray InstrumentSimulator::replyData(const QByteArray& body, bool* raw, bool* known) {
    *raw = false;
    *known = true;
    const QByteArray cmd = body.left(2);
    if (body.startsWith("EP,R,")) {
        bool ok = false;
        // The block number is hexadecimal: "EP,R,03FF" asks for the last block, 1023.
        const int block = body.mid(5).toInt(&ok, 16);
        if (!ok || block < 0 || block >= kBlocks) {
            *known = false;
            return {};
        }
        m_blockRequests << block;
        // For reads of blocks 5, 6 and 5 again, the new memory is in place before the third is
        // answered. The exchange empties m_loggedBetween, so this happens once.
        if (!m_loggedBetween.isEmpty() && m_askedSince.contains(block))
            m_image = std::exchange(m_loggedBetween, QByteArray());
        if (!m_loggedBetween.isEmpty()) m_askedSince.insert(block);
        *raw = true;
        return m_image.mid(block * kBlockSize, kBlockSize);
    }
    if (body == "XC,W,") {
        // Only starts the erase: the memory stays readable until the check that finds it done.
        m_erasing = true;
        m_eraseLeft = m_eraseChecks;
        return body + ACK;
    }
    if (body == "XC,C,") {
        // With two checks set, the host gets SUB, SUB, then ACK, and the memory is wiped on the
        // third.
        if (m_eraseLeft > 0) {
            --m_eraseLeft;
            return body + SUB;
        }
        // A check with no erase under way answers ACK without wiping or counting anything.
        if (m_erasing) {
            m_erasing = false;
            ++m_erases;
            m_image.fill(char(0xFF));
        }
        return body + ACK;
    }
    if (body == "DW,W," || body == "RO,W,") return body + ACK;
    if (isWrite(body)) {
        applyWrite(body);
        return body;  // the echo
    }
    if (!isRead(body)) {
        *known = false;
        return {};
    }
    if (cmd == "XS") {
        const QByteArray key = body.mid(5);
        if (key == "****") return body.left(5) + ACK + "****," + m_stationId;
        bool ok = false;
        const int n = key.toInt(&ok, 16);
        // The length is checked too, since a short key such as "1" would convert as a number. A
        // station never set reads as 16 blanks.
        if (!ok || key.size() != 4) {
            *known = false;
            return {};
        }
        return body.left(5) + ACK + key + "," + m_stations.value(n, pad("", 16));
    }
    if (cmd == "HC") {
        const QByteArray field = m_clockField.isEmpty()
                                     ? clock().toString(QStringLiteral("yyMMddHHmmss")).toLatin1()
                                     : m_clockField;
        return body.left(5) + ACK + field;
    }
    if (!m_values.contains(cmd)) {
        *known = false;
        return {};
    }
    return body.left(5) + ACK + m_values.value(cmd);
}

void InstrumentSimulator::setChanges(const Docked& other, std::vector<Change> changes) {
    m_waiting = other;
    m_changes = std::move(changes);
    m_changesDone = 0;
    m_changeSeen = 0;
}

InstrumentSimulator::Docked InstrumentSimulator::docked() const {
    return {m_values.value("IN"), m_values.value("XZ"), m_stationId, m_image};
}

// Swaps only what `Docked` holds; other settings, the clock and the faults carry on for the
// instrument that takes the place.
void InstrumentSimulator::swapDocked() {
    Docked leaving = docked();
    m_values["IN"] = m_waiting.serialNo;
    m_values["XZ"] = m_waiting.userId;
    m_stationId = m_waiting.stationId;
    setImage(m_waiting.image);
    m_waiting = std::move(leaving);
    // A reply of several frames under way belongs to the one that left.
    m_pendingFrames.clear();
    m_currentFrame.clear();
}

bool InstrumentSimulator::changeBehindThePort(const QByteArray& body) {
    if (m_changesDone >= int(m_changes.size())) return false;
    const Change& next = m_changes[size_t(m_changesDone)];
    // Only matching requests are counted, as the left side is tested first. At most one change
    // happens per request, and the count starts again for the next.
    if (!body.startsWith(next.match) || ++m_changeSeen < next.nth) return false;
    swapDocked();
    ++m_changesDone;
    m_changeSeen = 0;
    return next.lost;
}

std::vector<SimOutput> InstrumentSimulator::handleRequest(const QByteArray& body) {
    m_bodies << body;
    if (m_poweredOff) return {};
    if (changeBehindThePort(body)) {
        // A lost request never reaches replyData, which records block requests, so it is recorded
        // here.
        if (body.startsWith("EP,R,")) m_blockRequests << body.mid(5).toInt(nullptr, 16);
        return {};
    }
    if (m_beforeAnswer) m_beforeAnswer(body);
    SimFault* fault = takeFault(body);
    if (fault) {
        // These faults return before replyData, so a write that meets one is not applied; with
        // ReplyLost it is.
        switch (fault->kind) {
            case SimFault::NoAnswer:
                if (body.startsWith("EP,R,")) {
                    bool ok = false;
                    m_blockRequests << body.mid(5).toInt(&ok, 16);
                }
                return {};
            case SimFault::LinkLoss:
                return {SimOutput{{}, 0, true}};
            case SimFault::NoiseLine:
                return deliverText(noiseLine(), nullptr);
            default:
                break;
        }
    }
    bool raw = false, known = true;
    QByteArray data = replyData(body, &raw, &known);
    // Carried out before its reply goes: a power-off whose reply is lost switches the instrument off.
    if (body == "RO,W,") {
        m_poweredOff = true;
        m_poweredOffAt = std::chrono::steady_clock::now();
    }
    if (!known || (fault && fault->kind == SimFault::ReplyLost)) return {};
    if (raw) {
        if (fault && fault->kind == SimFault::ChangedByte && fault->byteAt >= 0 &&
            fault->byteAt < data.size())
            data[fault->byteAt] = fault->byteValue;
        return deliver(data, fault);
    }

    if (fault && fault->kind == SimFault::WrongEcho && isWrite(body))
        data = data.left(5) + corrupt(data.mid(5));
    if (fault && fault->kind == SimFault::StatusOnly) data = body.left(5) + fault->status;
    // A reply ending in ACK turns into SUB; any other gets "?" as its whole data after an ACK.
    if (fault && fault->kind == SimFault::BadReply) {
        if (data.endsWith(ACK))
            data[data.size() - 1] = SUB;
        else
            data = data.left(5) + ACK + "?";
    }

    // Each frame of a multi-frame reply carries the same data. With 3 frames, one ending in ETB
    // goes now, then one in ETB and one in EOT wait for their ACKs. A new request drops what is
    // left of an earlier reply.
    const int frames = qMax(1, m_frames.value(body.left(2), 1));
    m_pendingFrames.clear();
    m_currentFrame.clear();
    if (frames == 1) return deliverText(frame(data, EOT), fault);
    for (int i = 1; i < frames; ++i) m_pendingFrames << frame(data, i == frames - 1 ? EOT : ETB);
    m_currentFrame = frame(data, ETB);
    return deliverText(m_currentFrame, fault);
}

QByteArray InstrumentSimulator::noiseLine() {
    // Sixteen characters and the CR: in pieces of five, one piece holds "#", the CR, the reply's
    // STX and the first two characters of its address.
    return QByteArray("NOISE ON LINE ##") + CR;
}

std::vector<SimOutput> InstrumentSimulator::deliverText(const QByteArray& frame, SimFault* fault) {
    QByteArray line = frame;
    const qsizetype etx = line.lastIndexOf(ETX);
    // The body starts at index 5, so an ETX beyond it means at least one body byte to damage. A
    // noise line is not framed and passes unchanged.
    const bool framed = line.startsWith(STX) && etx > 5;
    if (fault && framed) {
        switch (fault->kind) {
            case SimFault::BadChecksum:
                line[etx + 1] = line[etx + 1] == '0' ? '1' : '0';
                break;
            case SimFault::FlippedBit:
                // The checksum is not worked out again, so it no longer fits the data.
                line[etx - 1] = char(line[etx - 1] ^ 0x01);
                break;
            case SimFault::DroppedByte:
                line.remove(etx - 1, 1);
                break;
            case SimFault::NoiseBefore:
                line.prepend(noiseLine());
                break;
            default:
                break;
        }
    }
    // SplitReply brings its own piece size and pause, which take the place of the line's.
    if (m_lineChunk <= 0 || (fault && fault->kind == SimFault::SplitReply)) return deliver(line, fault);
    const int late = fault && fault->kind == SimFault::LateReply ? fault->pauseMs : 0;
    std::vector<SimOutput> out;
    // A line of 12 bytes in pieces of 5 goes as 5, 5 and 2; a late reply delays only the first
    // piece.
    for (qsizetype i = 0; i < line.size(); i += m_lineChunk)
        out.push_back(SimOutput{line.mid(i, m_lineChunk), i == 0 ? late : m_linePauseMs, false});
    return out;
}

std::vector<SimOutput> InstrumentSimulator::deliver(const QByteArray& bytes, SimFault* fault) {
    std::vector<SimOutput> out;
    if (fault && fault->kind == SimFault::SplitReply) {
        // At least 1, or the loop would never move on.
        const int size = qMax(1, fault->chunkSize);
        for (qsizetype i = 0; i < bytes.size(); i += size)
            out.push_back(SimOutput{bytes.mid(i, size), i == 0 ? 0 : fault->pauseMs, false});
        return out;
    }
    const int delay = fault && fault->kind == SimFault::LateReply ? fault->pauseMs : 0;
    out.push_back(SimOutput{bytes, delay, false});
    return out;
}

}  // namespace zdsim
