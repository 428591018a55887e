#pragma once
// The memory image of the instrument's log memory: its regions, the encodings every log kind
// shares (words, value words, dates, texts, the record mark, gas blocks), the alarm ring's finder
// and the interval ring's page grid (the interval ring itself: core/IntervalRing.h).
//
// Every reader is a function of the image bytes. An index that comes from image bytes is never
// trusted: a read outside the bytes throws DumpRangeError, which a collection's ReadBinaryLog
// catches to end its walk cleanly (earlier logs kept) instead of reading outside the image.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

#include <optional>
#include <stdexcept>
#include <vector>

#include "platform/OleDate.h"

class QIODevice;

namespace modBinaryDump {

// ---- The container and its regions (file offsets equal log-memory addresses) ----
inline constexpr qint32 kImageSize = 524288;  // 1024 blocks of 512 bytes
inline constexpr qint32 kBlockSize = 512;
inline constexpr qint32 kPageSize = 256;
inline constexpr quint8 kErased = 0xFF;

inline constexpr qint32 kPowerEventStart = 0x00000;  // 256 pages, one event per page in use
inline constexpr qint32 kAlarmTrendStart = 0x10000;  // ring of 10 blocks of 3000h
inline constexpr qint32 kAlarmBlockSize = 0x3000;
inline constexpr qint32 kAlarmBlockCount = 10;
inline constexpr qint32 kAlarmLastBlock =
    kAlarmTrendStart + (kAlarmBlockCount - 1) * kAlarmBlockSize;  // 2B000h
inline constexpr qint32 kAlarmSampleOffset = 0x180;               // samples from here in the sample block
inline constexpr qint32 kAlarmSampleCount = 720;
inline constexpr qint32 kAlarmSampleSize = 16;
inline constexpr qint32 kSnapshotStart = 0x30000;  // 256 pages
inline constexpr qint32 kIntervalStart = 0x40000;  // ring of 256 pages
inline constexpr qint32 kIntervalLastPage = 0x4FF00;
inline constexpr qint32 kAlarmEventStart = 0x50000;    // 256 pages
inline constexpr qint32 kTroubleEventStart = 0x60000;  // 256 pages
inline constexpr qint32 kHistoryStart = 0x70000;       // 256 pages
inline constexpr qint32 kRegionPages = 256;            // pages of each 64 KiB page region

// ---- The record mark and the common log header ----
inline constexpr quint8 kMarkByte = 0xEE;    // a log header (and interval section) begins EE EE
inline constexpr int kHeaderKindOffset = 4;  // 00h or 40h there: a log header
inline constexpr int kHeaderUserOffset = 5;
inline constexpr int kHeaderStationOffset = 21;
inline constexpr int kHeaderSerialOffset = 38;
inline constexpr int kHeaderIntervalOffset = 58;
inline constexpr int kHeaderGasOffset = 60;
inline constexpr int kUserIdSize = 16;
inline constexpr int kStationIdSize = 16;
inline constexpr int kSerialNoSize = 20;
inline constexpr int kGasBlockSize = 26;
inline constexpr int kGasNameSize = 10;

// Value codes the marker words stand for.
inline constexpr int kCodeOverRange = -121;  // DD DD, shown as "*****"
inline constexpr int kCodeFailed = -118;     // FE FE, shown as "-----"
inline constexpr int kCodeNoData = -101;     // FF FF

// A read outside the bytes given: the image, a page or a block.
class DumpRangeError : public std::out_of_range {
public:
    DumpRangeError(qsizetype index, qsizetype count, qsizetype size);
};

// ---- Byte readers (throw DumpRangeError outside the bytes) ----
quint8 ByteAt(QByteArrayView bytes, qsizetype index);
// Word: 16 bits unsigned, high byte first.
quint16 WordAt(QByteArrayView bytes, qsizetype index);
// True when count bytes from index lie inside the bytes. Inline, as are the few readers below: the
// ring's decode asks them of nearly every byte of an image.
inline bool InRange(QByteArrayView bytes, qsizetype index, qsizetype count) {
    return index >= 0 && count >= 0 && index <= bytes.size() && count <= bytes.size() - index;
}
// True when both bytes of the record mark EE EE lie at index inside the bytes.
inline bool MarkAt(QByteArrayView bytes, qsizetype index) {
    return InRange(bytes, index, 2) && quint8(bytes[index]) == kMarkByte &&
           quint8(bytes[index + 1]) == kMarkByte;
}

// -121 for DD DD, -118 for FE FE, -101 for FF FF, 0 for any other pair (an ordinary value).
int RawSpecialCode(quint8 high, quint8 low);
int RawSpecialCode(quint16 word);

// Value word of a reading or set point: the marker code, otherwise word / 10^point as a single.
// A point outside 0..15 is a gas without a gas block: its value reads as no data (-101) rather
// than a division that leaves the single range.
float DecodeValueWord(quint16 word, int point);
float ValueWordAt(QByteArrayView bytes, qsizetype index, int point);

// Six bytes yy mm dd hh nn ss (binary) from index on; six bytes that form no valid date and time
// give platform::kBadDate (1900-01-01 00:00:00). The year is 2000 + yy, yy 0..99.
inline constexpr int kLastYearByte = 99;
platform::OleDate BytesToDate(QByteArrayView bytes, qsizetype index);
// The text of count bytes from index on in the instrument's code page, every 00h read as a blank;
// not trimmed.
QString BytesToText(QByteArrayView bytes, qsizetype index, qsizetype count);

// ---- Gas blocks of the common header ----
// Gas slot (0..5) of a header gas tag, or -1 when the byte is no gas tag (it is then the end tag).
// Snapshot headers also accept 32h..37h.
int GasSlotOfTag(quint8 tag, bool snapshotTags = false);
// Sampling a tag sets: 0 for 02h..07h, 1 for 42h..47h, -1 (unchanged) for the others.
int SamplingOfTag(quint8 tag);
// Range words follow the end tags 08h, 28h and 48h only.
bool EndTagHasRanges(quint8 endTag);
// Unit number 0 "vol%", 1 "%LEL", 2 "ppm", 3 "ppb", any other " ".
QString UnitText(int unitNumber);

// Where the fields of a log header whose record mark is at `at` lie, as indexes into the bytes: gas
// blocks of kGasBlockSize from kHeaderGasOffset on while the byte there is a gas tag, the end tag,
// the six range words when the end tag has them, the date and the lunch-break byte. Every reader of a
// header goes by this one layout.
struct HeaderLayout {
    qsizetype gasBlocks = 0;    // how many
    qsizetype endTag = -1;      // the end tag's index
    qsizetype ranges = -1;      // the first range word's index; -1 without range words
    qsizetype date = -1;        // the date's six bytes
    qsizetype lunchBreak = -1;  // the lunch-break byte
    qsizetype end = -1;         // past the header
    qsizetype gasBlock(qsizetype k) const { return endTag - (gasBlocks - k) * kGasBlockSize; }
};
// Nothing when the header runs past the end of the bytes.
std::optional<HeaderLayout> HeaderLayoutAt(QByteArrayView bytes, qsizetype at, bool snapshotTags = false);

struct GasBlock {
    quint8 tag = 0;
    int slot = -1;
    QString name;  // trimmed
    float full = 0;
    float desit = 0;
    int point = 0;
    QString unit;
    float warning = 0;
    float alarm = 0;
    float stel = 0;
    float twa = 0;
    float ratio = 0;
};
// Decodes the 26-byte gas block whose tag byte is at index.
GasBlock ReadGasBlock(QByteArrayView bytes, qsizetype index, bool snapshotTags = false);

// ---- The units of the interval ring (log headers: HeaderLayoutAt) ----
// Headers and trailers never cross a page, records never straddle one, and the rest of a page after
// its last unit holds FFh: every page in use begins with a unit at offset 0, and the units of a page
// follow each other from there by their layouts alone. A record mark counts only where a unit begins
// on that grid: inside sound records EE EE and a kind byte four bytes on stand off it.
inline constexpr int kIntervalMarkSize = 2;
inline constexpr int kIntervalRecordSize = 4;

// The first block tag of a trailer (and so its kind byte): 20h..25h or 60h..65h, one per gas.
bool IsIntervalTrailerTag(quint8 tag);
// b2 of a data record (and so the kind byte of a data section): a sample (bit 7) or an event, the
// unused bits 4 to 6 clear.
inline bool IsIntervalRecordKind(quint8 b2) {
    return (b2 & 0x70) == 0;
}
// A data record begins at `at`: four bytes in the read, the first not FFh (FFh there ends the
// records of the page) and a record kind.
inline bool IsIntervalRecordAt(QByteArrayView bytes, qsizetype at) {
    return InRange(bytes, at, kIntervalRecordSize) && quint8(bytes[at]) != kErased &&
           IsIntervalRecordKind(quint8(bytes[at + 2]));
}

// Where a trailer's fields lie: gas blocks of 19 bytes from mark + 4 on (the kind byte is the first
// block's tag), up to the end tag 26h or 66h, then the log's last date.
struct TrailerLayout {
    static constexpr int kBlockSize = 19;
    int firstBlock = -1;
    int blocks = 0;
    int endTag = -1;
    int last = -1;  // the last date's six bytes
    int end = -1;   // past the trailer
    int block(int k) const { return firstBlock + k * kBlockSize; }
};
// Nothing when no end tag stands inside the read or the last date runs over it.
bool IntervalTrailerLayout(QByteArrayView bytes, qsizetype at, TrailerLayout& layout);

// The one rule for a trailer date (a block's maximum and minimum dates, the log's last date): DD DD
// in its first two bytes (no date) and six FFh bytes (none written) are as the instrument writes
// them and read as no date (1900-01-01); a date a calendar holds reads as itself; anything else is
// damage, also read as 1900-01-01.
struct TrailerDate {
    platform::OleDate value;
    bool sound;
    bool isDate() const { return sound && value != platform::kBadDate; }  // a date was written
};
TrailerDate TrailerDateAt(QByteArrayView bytes, qsizetype at);

// The unit that begins at `at` on its page's grid, told by its mark, kind byte and layout alone, and
// where the next unit begins. Unknown (next -1) where no unit of a known length stands: a mark of no
// kind, a unit that runs past the read, four bytes that are no record. BlankRest (next -1): FFh to
// the end of the read, or its end.
enum class GridUnit { Header, SectionMark, Record, Trailer, BlankRest, Unknown };
// A Header's or a Trailer's step carries the layout it was told by, so that none lays it out again.
struct GridStep {
    GridUnit unit = GridUnit::Unknown;
    qsizetype next = -1;
    HeaderLayout header;    // with Header
    TrailerLayout trailer;  // with Trailer
};
GridStep IntervalGridStep(QByteArrayView bytes, qsizetype at);

// ---- The container ----
// Reads the whole image file into memory; false when it cannot be opened or read.
bool LoadDump(const QString& path, QByteArray* image);
// The whole image file, or nothing when it cannot be opened or read (an empty file reads alike).
QByteArray LoadDumpOrEmpty(const QString& path);
// One byte of the image; 00h past its end, as a short file reads.
inline quint8 DumpByte(QByteArrayView image, qint64 offset) {
    return offset < 0 || offset >= image.size() ? quint8(0x00) : quint8(image[offset]);
}
// count bytes from offset on; bytes past the end (of the image or the file) come back as 00h.
QByteArray ReadDumpBytes(QByteArrayView image, qint64 offset, int count);
QByteArray ReadDumpBytes(QIODevice& file, qint64 offset, int count);

// True for the bytes the instrument writes at a log header's kind offset (00h, 40h).
inline bool IsHeaderKind(quint8 kind) {
    return kind == 0x00 || kind == 0x40;
}

// True when the bytes from `at` to the end hold FFh throughout (also when `at` is past the end).
bool ErasedFrom(QByteArrayView bytes, qsizetype at);

// Offset of the first log-header mark EE EE lying within from..to whose byte at +4 is 00h or
// 40h, or -1. The byte at +4 may lie beyond to (never beyond the image).
qint32 FindRecordEnd(QByteArrayView image, qint32 from, qint32 to);

// Used span of a trend ring. mode 0: empty; 1: linear start..end; 2: wrapped with the first unit
// blank, start..last unit; 3: wrapped, start..last unit then first unit..end. start -1: nothing.
// In the alarm ring a header is a block that begins with the record mark, whatever its kind byte
// (a damaged one is read and named by the walk). A linear alarm ring whose first block is in use
// without a header (damaged) starts at the next block that begins with one, so the logs behind the
// damage are still read. The interval ring's span, and the fields past mode that only it sets:
// core/IntervalRing.h.
enum class NewestEnd {
    Trailer,  // its trailer, or the next header: the walk reads on to the next header
    Stopped,  // it stopped without a trailer; the overwritten tail begins at the page `tail`
    Unknown,  // where it ends cannot be told: it is kept on the instrument (among `kept`)
};
struct RingRange {
    qint32 start = -1;
    qint32 end = 0;
    int mode = 0;
    qint32 newest = -1;
    NewestEnd newestEnd = NewestEnd::Trailer;
    qint32 tail = -1;
    // Logs whose end cannot be told (their headers' addresses): named, not stored, their units passed
    // over. And places where the ring's structure shows an end of the newest log that its other
    // witnesses deny: named.
    std::vector<qint32> kept{};
    std::vector<qint32> disputed{};
    // Headers whose log number, one byte of it changed, breaks the count (core/IntervalLogNumbers.h):
    // named, their logs not stored.
    std::vector<qint32> outOfCount{};
    // Logs, open or closed and in every ring shape, whose gases' sample counts lie more than one apart (a
    // run changed on the line): named as damaged, not stored, the instrument keeps them.
    std::vector<qint32> countsApart{};
    friend bool operator==(const RingRange&, const RingRange&) = default;
};
// The newest unit in use (top; first - step when all are blank) and the first blank one (low;
// last + step when none is) of a ring of units from first to last.
struct RingEnds {
    qint32 top, low;
};
RingEnds FindRingEnds(QByteArrayView image, qint32 first, qint32 last, qint32 step,
                      bool (*blank)(QByteArrayView, qint32));
// A page of the interval ring is blank when it holds FFh throughout: a page that begins with FFh
// and holds other bytes is damaged, never the ring's gap.
bool IsBlankPage(QByteArrayView image, qint32 address);
RingRange FindAlarmTrendRange(QByteArrayView image);
inline RingRange FindAlarmTrendRange(const QByteArray& image) {
    return FindAlarmTrendRange(QByteArrayView(image));
}
// The same on an image file; a missing or unreadable file reads as an empty file (no blank unit).
RingRange FindAlarmTrendRange(const QString& path);

}  // namespace modBinaryDump
