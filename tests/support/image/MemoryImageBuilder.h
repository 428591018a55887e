#pragma once
// Test support: writes memory images of the instrument's log memory. A test describes its logs
// as plain structs and the builder lays their bytes out as the instrument does (512 KiB, blank
// FFh, every region at its address), so parsers are tested on real image bytes instead of
// hand-written hex.
//
// Texts are raw bytes (QByteArray), padded with 00h to their field size, so tests can put any
// byte in them (a 03h in a serial number, CP932 bytes). Reading and set-point words are raw
// 16-bit words; use valueWord() for a number and the k... constants for the marker words.
//
// A place... call throws std::invalid_argument when a log does not fit where it is placed; use
// put() for deliberately damaged images (a header cut by its page end, a wild block word, ...).

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <array>
#include <optional>
#include <vector>

namespace testimage {

// Marker words of readings and set points.
inline constexpr quint16 kWordOver = 0xDDDD;    // -121
inline constexpr quint16 kWordFailed = 0xFEFE;  // -118
inline constexpr quint16 kWordNoData = 0xFFFF;  // -101

// value * 10^point rounded to a word (no marker check).
quint16 valueWord(double value, int point);

// Six date bytes yy mm dd hh nn ss as the image holds them (binary, year - 2000).
struct RawDate {
    quint8 yy = 15, mm = 6, dd = 23, hh = 10, nn = 5, ss = 3;
    static RawDate of(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
    static RawDate invalid();  // six FFh bytes
    QByteArray bytes() const;
};

// One 26-byte gas block of a log header.
struct GasBlock {
    quint8 tag = 0x02;        // 02h-07h interval trend, 42h-47h bar-hole, 22h-27h neutral, 32h-37h snapshot
    QByteArray name = "CH4";  // at most 10 bytes
    quint16 full = 100;       // word: full scale x 10^point
    quint16 desit = 1;        // word: display step x 10^point
    int point = 0;            // decimals, low nibble of the unit byte
    int unit = 1;             // unit number, high nibble: 0 vol%, 1 %LEL, 2 ppm, 3 ppb
    quint16 warning = 10;
    quint16 alarm = 20;
    quint16 stel = kWordNoData;
    quint16 twa = kWordNoData;
    quint16 ratio = 0;

    // Typical blocks for slot 0..4 (tag = base + slot).
    static GasBlock combustible(quint8 tagBase = 0x02);      // CH4 %LEL, 100, point 0
    static GasBlock oxygen(quint8 tagBase = 0x02);           // O2 vol%, 25.0, point 1
    static GasBlock hydrogenSulfide(quint8 tagBase = 0x02);  // H2S ppm, 30.0, point 1
    static GasBlock carbonMonoxide(quint8 tagBase = 0x02);   // CO ppm, 500, point 0
    QByteArray bytes() const;
};

// The common log header that begins with the record mark EE EE.
struct LogHeader {
    quint16 logNo = 0;
    quint8 kind = 0x00;  // 00h or 40h tell a header
    QByteArray userId = "USER";
    QByteArray stationId = "STATION";
    quint8 byte37 = 0x00;
    QByteArray serialNo = "SN001";
    quint16 interval = 60;
    std::vector<GasBlock> gases;  // empty: the end tag right at offset 60
    quint8 endTag = 0x08;         // 08h/28h/48h: six range words follow; 09h/29h/49h (any other): none
    std::array<quint16, 6> ranges{0, 100, 0, 2000, 0, 100};  // LEL_lo, LEL_hi, ppm_lo, ppm_hi, vol_lo, vol_hi
    quint8 byteAfterRanges = 0x00;
    RawDate date;
    quint8 lunchBreak = 0;

    // A header with the four usual gases (slots 0..3) for the given tag base.
    static LogHeader withFourGases(quint8 tagBase = 0x02);
    QByteArray bytes() const;
    int size() const;  // E + 21 with range words, else E + 8
};

// ---- Interval trends (ring 40000h..4FFFFh) ----
// One 4-byte data record of a data section.
struct IntervalRecord {
    quint8 b0 = 0, b1 = 0, b2 = 0x80, b3 = 1;
    // Sample record: N = run samples of one value word for gas slot 0..4 (b2 bit 7 set).
    static IntervalRecord sample(int gas, quint16 word, quint8 run = 1);
    // Event record: seconds word w, gas slot (15 for all five), instrument status number.
    static IntervalRecord event(int gas, quint16 seconds, quint8 status);
    QByteArray bytes() const;
};

// One 19-byte gas block of a trailer.
struct TrailerGas {
    quint8 tag = 0x20;  // 20h-25h or 60h-65h: gas tag - 20h / - 60h; any other: the previous block's gas
    quint16 avr = 0, max = 0, min = 0;
    RawDate maxDate, minDate;
    bool maxDateOver = false;  // DD DD in the date's first two bytes (no date)
    bool minDateOver = false;
};

struct IntervalTrailer {
    std::vector<TrailerGas> gases;
    quint8 endTag = 0x26;  // 26h or 66h
    RawDate last;
    bool lastOver = false;  // DD DD in the last date's first two bytes
    QByteArray bytes() const;
};

struct IntervalLog {
    LogHeader header;
    // Each section begins with its own mark EE EE; records run on across pages.
    std::vector<std::vector<IntervalRecord>> sections;
    std::optional<IntervalTrailer> trailer;
    bool startOnNewPage = true;  // the header begins a fresh page (one header per page)

    // The trailer's dates as the instrument writes them: the summary dates at the log's start, the
    // last date at its last sample (sample n is n intervals after the start, n counted per gas).
    void dateTrailerAsWritten();
    // The runs that bring every gas the header lists to as many samples as the most sampled one,
    // appended to the last section: the instrument samples every listed gas each interval and writes
    // these out before a trailer; a log without its trailer holds them too.
    void balanceSamples();
};

// Where an interval log landed.
struct IntervalPlacement {
    qint32 header = -1;            // image address of the header's mark
    std::vector<qint32> sections;  // image address of each section's mark
    qint32 trailer = -1;           // image address of the trailer's mark, -1 without one
    qint32 next = -1;              // the address after the log's last byte
};

// ---- Alarm trends (ring of 10 blocks of 3000h at 10000h) ----
struct AlarmSample {
    quint8 byte0 = 0x00;
    quint8 mask = 0x1F;  // bit g: gas slot g has a value
    std::array<quint16, 5> words{0, 0, 0, 0, 0};
    std::array<quint8, 4> tail{0, 0, 0, 0};
};

struct AlarmTrendLog {
    LogHeader header;                  // header.logNo is the block holding the samples
    std::vector<AlarmSample> samples;  // up to 720, written from offset 180h of the sample block
};

// ---- Event pages ----
struct EventRecord {
    int gas = 0;        // first byte 70h + gas (15 the instrument body)
    quint8 status = 0;  // instrument status number
};

struct EventLog {  // one alarm-event or trouble-event page
    LogHeader header;
    std::array<quint8, 2> gap{0, 0};  // the two unread bytes after the header
    std::vector<EventRecord> events;
    bool terminate = true;  // FFh after the last event
};

struct PowerEvent {  // one power-event page
    quint16 logCnt = 1;
    RawDate date;
    quint8 flag = 0x01;  // 01h on, anything else off
};

// ---- Calibration history and bump tests ----
struct HistoryEntry {
    bool bump = false;  // 70h + gas, 6 bytes with the result byte; else 60h + gas, 5 bytes
    int gas = 0;
    quint16 before = 0;
    quint16 after = 0;
    quint8 result = 1;        // bump tests only
    bool markBefore = false;  // an EE EE pair before the entry
};

struct HistoryLog {
    LogHeader header;
    std::array<quint8, 2> gap{0, 0};
    std::vector<HistoryEntry> entries;
    bool terminate = true;  // FFh after the last entry
};

// ---- Snapshots ----
struct SnapshotReading {
    quint16 word = 0;
    quint8 status = 0;
};

struct SnapshotLog {
    LogHeader header;
    std::array<quint8, 2> gap{0, 0};
    std::array<SnapshotReading, 5> readings{};
    std::array<quint8, 2> tail{0, 0};
};

class MemoryImageBuilder {
public:
    static constexpr qint32 kSize = 524288;

    MemoryImageBuilder();  // blank: FFh throughout

    const QByteArray& image() const { return m_image; }
    QByteArray& image() { return m_image; }

    // Saves the image; a size below the image's truncates the file there (damaged downloads).
    bool saveTo(const QString& path, qint64 size = -1) const;

    // Raw access for damaged images and single bytes.
    void put(qint32 address, const QByteArray& bytes);
    void putByte(qint32 address, quint8 value);
    void putWord(qint32 address, quint16 word);  // high byte first
    void fill(qint32 address, qint32 count, quint8 value);
    quint8 byteAt(qint32 address) const;

    // Interval ring: lays the logs one after the other from address on, wrapping from 4FFFFh to
    // 40000h; a header, a mark or a trailer that does not fit in the rest of its page, and a data
    // record that does not, go to the next page (the rest stays FFh).
    std::vector<IntervalPlacement> placeIntervalLogs(const std::vector<IntervalLog>& logs,
                                                     qint32 address = 0x40000);
    IntervalPlacement placeIntervalLog(const IntervalLog& log, qint32 address = 0x40000);

    // Alarm ring: the header at the start of ring block `block` (0..9), the samples in the block
    // that header.logNo names (from 180h on), skipped when that block lies outside the image.
    void placeAlarmTrend(int block, const AlarmTrendLog& log);
    static qint32 alarmBlockAddress(int block);

    // Page regions: page 0..255 of each region.
    void placePowerEvent(int page, const PowerEvent& event);
    void placeAlarmEventPage(int page, const EventLog& log);
    void placeTroubleEventPage(int page, const EventLog& log);
    void placeHistoryPage(int page, const HistoryLog& log);
    void placeSnapshotPage(int page, const SnapshotLog& log);

    static qint32 pageAddress(qint32 regionStart, int page);
    // The pages of a page ring (power, alarm and trouble events, history) whose newest log lies at
    // page `newest`, oldest first: the `count` pages that end at newest, back across page 0 to page
    // 255. 256 is a full ring, the oldest log right after the newest; fewer leave the pages after
    // the newest erased, as when the instrument has just begun a half anew.
    static std::vector<int> ringPages(int newest, int count = 256);

private:
    void placeEventPage(qint32 regionStart, int page, const EventLog& log);
    void placeInPage(qint32 pageStart, const QByteArray& bytes, const char* what);

    QByteArray m_image;
};

}  // namespace testimage
