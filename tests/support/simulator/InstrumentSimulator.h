#pragma once
// A simulated ZD-4410: parses request frames, answers every command the program reads or
// writes with well-formed replies (multi-frame replies wait for the ACK continuation, writes
// are echoed, the erase check answers SUB until the erase is done), keeps settings, clock and a
// 512 KiB memory image, and serves "EP,R," blocks as 512 raw bytes. Faults can be injected per
// command. It knows nothing of its transport: bytes in, timed chunks out. SimulatedCommPort runs
// it in process, PtySimulator on a pseudo-terminal.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <chrono>
#include <functional>
#include <utility>
#include <vector>

namespace zdsim {

inline constexpr char STX = 0x02, ETX = 0x03, EOT = 0x04, ACK = 0x06, NAK = 0x15, ETB = 0x17, SUB = 0x1A,
                      CR = 0x0D;
inline constexpr int kImageSize = 524288;
inline constexpr int kBlockSize = 512;
inline constexpr int kBlocks = 1024;

// One fault, applied to requests whose body starts with match (empty: every request).
struct SimFault {
    enum Kind {
        NoAnswer,    // the request is swallowed
        NoiseLine,   // a CR-terminated line of noise instead of the reply
        SplitReply,  // the reply in chunks of chunkSize bytes, pauseMs apart
        WrongEcho,   // a write echo with one data character changed (still well formed)
        BadReply,    // a reply whose data the program must reject
        LateReply,   // the reply pauseMs late
        LinkLoss,    // the lines drop instead of a reply
        // Damage on the line to a text reply frame (never a raw block), after the instrument framed it:
        BadChecksum,  // the two checksum characters are wrong
        FlippedBit,   // one bit of the last data byte is changed
        DroppedByte,  // the last data byte is lost
        NoiseBefore,  // a CR-ended noise line comes just before the reply
        ReplyLost,    // the request is carried out (a write taken), its reply lost on the way back
        StatusOnly,   // a reply of the status character `status` alone, no data (NAK refuses, SUB is
                      // not ready yet, ACK answers nothing)
        ChangedByte,  // a memory block answered with its byte at `byteAt` changed to `byteValue` on the
                      // line: the memory keeps it as it was, and the next read of it answers so
    };
    Kind kind = NoAnswer;
    QByteArray match;
    int skip = 0;   // matching requests let through first
    int count = 1;  // times applied; -1 for always
    int chunkSize = 4;
    int pauseMs = 0;
    int every = 0;      // above 1: only every so many matching replies
    char status = NAK;  // of StatusOnly
    int byteAt = 0;     // of ChangedByte: the byte's offset in the block, and what the line makes of it
    char byteValue = 0;
};

// The block at `address` answered once with its byte there changed to `value`, then as it is held.
inline SimFault changedByteOnce(qint32 address, char value) {
    SimFault f;
    f.kind = SimFault::ChangedByte;
    f.match = "EP,R," + QByteArray::number(address / kBlockSize, 16).toUpper().rightJustified(4, '0');
    f.byteAt = address % kBlockSize;
    f.byteValue = value;
    return f;
}

// The line damages only text frames; these faults also meet the frames sent on a continuation.
inline bool isLineFault(SimFault::Kind kind) {
    return kind == SimFault::BadChecksum || kind == SimFault::FlippedBit || kind == SimFault::DroppedByte ||
           kind == SimFault::NoiseBefore;
}

// Bytes for the host, written after delayMs (0: at once, as its own delivery).
struct SimOutput {
    QByteArray bytes;
    int delayMs = 0;
    bool dropLink = false;  // the lines go (cable pulled) instead of sending bytes
};

class InstrumentSimulator {
public:
    InstrumentSimulator();

    // Bytes from the host; returns what the instrument sends back, in order.
    std::vector<SimOutput> receive(const QByteArray& bytes);

    // ---- settings as the instrument holds them: the data of a read reply by two-letter command
    QByteArray value(const QByteArray& command) const { return m_values.value(command); }
    void setValue(const QByteArray& command, const QByteArray& data) { m_values[command] = data; }
    QByteArray stationId() const { return m_stationId; }
    void setStationId(const QByteArray& text16) { m_stationId = text16; }
    QByteArray station(int n) const { return m_stations.value(n); }
    void setStation(int n, const QByteArray& text16);
    // The clock as set; a running clock has gone on since then (by HC,W or setClock).
    QDateTime clock() const;
    void setClock(const QDateTime& clock);
    // A clock that runs on from the time it was set, as the instrument's own does; off by default,
    // so that a test reads back exactly the time it set.
    void setClockRunning(bool running) { m_clockRunning = running; }
    // The raw clock field of HC,R; empty to use clock().
    void setClockField(const QByteArray& field) { m_clockField = field; }

    // ---- memory image
    const QByteArray& image() const { return m_image; }
    void setImage(const QByteArray& image);
    // Fills the image with a pattern that differs in every block (a full instrument).
    void fillImageWithPattern(quint32 seed = 1);
    // A full instrument as the download sees it: every region full, with the unused half of each
    // two-half region (power, alarm and trouble events, history) and the unused area erased.
    void fillFullInstrument(quint32 seed = 1);

    // The instrument logs between two reads of its memory: `after` is its memory once it has written on
    // (a sample, a page erased and begun, a trailer), taken in just before it answers the first memory
    // block asked for a second time since (the download's second read), once. Unlike ChangedByte, which is
    // the line's, these bytes are the instrument's own: every later read answers them.
    void setLoggedBetweenReads(const QByteArray& after) {
        m_loggedBetween = after;
        m_askedSince.clear();
    }

    // ---- behaviour
    void setEraseChecks(int subReplies) { m_eraseChecks = subReplies; }  // XC,C answered SUB this often
    void setReplyFrames(const QByteArray& command, int frames) { m_frames[command] = frames; }
    void addFault(const SimFault& fault) { m_faults.push_back(fault); }
    // Every text reply (noise included) in pieces of size bytes, pauseMs apart, as a USB bridge
    // hands a line over in packets; 0 for whole replies.
    void setLineChunks(int size, int pauseMs = 0) {
        m_lineChunk = size;
        m_linePauseMs = pauseMs;
    }
    // The noise line of NoiseLine and NoiseBefore, its CR included.
    static QByteArray noiseLine();
    void clearFaults() { m_faults.clear(); }
    // Runs on every request before the instrument answers it (faults added there apply to it): what
    // happens at the desk while the request travels, as another instrument taking this one's place
    // behind a port that stays.
    void setBeforeAnswer(std::function<void(const QByteArray& body)> hook) {
        m_beforeAnswer = std::move(hook);
    }
    // ---- instruments changing behind a port that stays (a cradle, a hub)
    // What tells one instrument from another: its serial number, user ID, station ID (the reply
    // fields, padded) and its memory.
    struct Docked {
        QByteArray serialNo, userId, stationId, image;
    };
    // One change: at the nth request that begins with `match`, counted from the change before, the
    // instrument waiting takes the place of the one docked (which waits in its turn). `lost`: that
    // request went while the cable was out, and nothing answers it (the program waits for its
    // time-out); else the instrument now docked answers it, with no gap.
    struct Change {
        QByteArray match;
        int nth = 1;
        bool lost = false;
    };
    // `other` waits beside the port; the changes come in order, each once.
    void setChanges(const Docked& other, std::vector<Change> changes);
    // The instrument docked now, and how many changes have happened.
    Docked docked() const;
    int changesDone() const { return m_changesDone; }

    bool poweredOff() const { return m_poweredOff; }
    // Switched on again: it answers from the next request on, its memory and settings as they were.
    void powerOn();
    // After a power-off the instrument is switched on again this many milliseconds later, as a
    // user switches it on; below 0 (the default) it stays off until powerOn().
    void setPowerOnAfter(int ms) { m_powerOnAfterMs = ms; }

    // ---- what the host sent
    QList<QByteArray> requestBodies() const { return m_bodies; }  // request frames (EOT), in order
    QList<QByteArray> continuations() const { return m_continuations; }
    QList<int> blockRequests() const { return m_blockRequests; }
    QList<QByteArray> requestFrames() const { return m_frameLog; }  // every host frame, whole
    int badFrames() const { return m_badFrames; }
    int eraseCount() const { return m_erases; }
    void clearLog();

    // A frame as the instrument builds it: STX "0001" body ETX checksum trailer.
    static QByteArray frame(const QByteArray& body, char trailer);
    static QByteArray checksum(const QByteArray& fromStxToEtx);

private:
    std::vector<SimOutput> handleFrame(const QByteArray& frame);
    std::vector<SimOutput> handleRequest(const QByteArray& body);
    QByteArray replyData(const QByteArray& body, bool* raw, bool* known);
    void applyWrite(const QByteArray& body);
    SimFault* takeFault(const QByteArray& body, bool continuation = false);
    std::vector<SimOutput> deliver(const QByteArray& bytes, SimFault* fault);
    // A text frame (or noise) as the line hands it over: its damage, then its pieces.
    std::vector<SimOutput> deliverText(const QByteArray& frame, SimFault* fault);
    static QByteArray corrupt(const QByteArray& data);

    QMap<QByteArray, QByteArray> m_values;
    QByteArray m_stationId;
    QMap<int, QByteArray> m_stations;
    QDateTime m_clock;
    std::chrono::steady_clock::time_point m_clockSetAt = std::chrono::steady_clock::now();
    bool m_clockRunning = false;
    QByteArray m_clockField;
    QByteArray m_image;
    QMap<QByteArray, int> m_frames;
    std::vector<SimFault> m_faults;
    std::function<void(const QByteArray&)> m_beforeAnswer;
    // True when the request meets a change that loses it.
    bool changeBehindThePort(const QByteArray& body);
    void swapDocked();
    Docked m_waiting;
    std::vector<Change> m_changes;
    int m_changesDone = 0;
    int m_changeSeen = 0;        // requests matching the next change since the one before
    QMap<int, int> m_faultSeen;  // matching requests seen per fault index

    QByteArray m_in;
    // Multi-frame reply in progress: the frames still to come after the one sent.
    QList<QByteArray> m_pendingFrames;
    QByteArray m_currentFrame;

    int m_lineChunk = 0;
    int m_linePauseMs = 0;

    int m_eraseChecks = 2;
    int m_eraseLeft = 0;
    bool m_erasing = false;
    int m_erases = 0;
    bool m_poweredOff = false;
    std::chrono::steady_clock::time_point m_poweredOffAt;
    int m_powerOnAfterMs = -1;

    QList<QByteArray> m_bodies, m_continuations, m_frameLog;
    QList<int> m_blockRequests;
    int m_badFrames = 0;
    QByteArray m_loggedBetween;  // the memory once the instrument has logged between two reads
    QSet<int> m_askedSince;      // the blocks asked for since it was set
};

}  // namespace zdsim
