/*
 * Turns descriptions of instrument logs into the raw bytes of a memory image held in m_image.
 * Headers, gas blocks, records and trailers serialise themselves through their bytes() methods,
 * and the place methods work out an address and hand the result to put, which checks the bounds
 * and replaces what was there. Interval logs flow through a ring of pages with a cursor passed
 * from log to log, alarm trends go into numbered blocks, and the other kinds take one page per
 * log. Content that does not fit throws std::invalid_argument. When an interval log needs them,
 * call balanceSamples first, then dateTrailerAsWritten, then place it, since each step reads the
 * records the one before left.
 */
#include "tests/support/image/MemoryImageBuilder.h"

#include <QDateTime>
#include <QFile>

#include <algorithm>
#include <array>

#include <cmath>
#include <stdexcept>
#include <string>

#include "core/modBinaryDump.h"

namespace testimage {

namespace {

namespace dump = modBinaryDump;

// Words go high byte first, whatever the host's byte order: 300 (012Ch) becomes 01 2C.
void appendWord(QByteArray& out, quint16 word) {
    out.append(static_cast<char>(word >> 8));
    out.append(static_cast<char>(word & 0xFF));
}

// A text field: the bytes cut to size, the rest 00h.
QByteArray field(const QByteArray& text, int size) {
    QByteArray out = text.left(size);
    out.append(QByteArray(size - out.size(), '\0'));
    return out;
}

qint32 pageStart(qint32 address) {
    return address - address % dump::kPageSize;
}

// The next page of the interval ring, wrapping from its last page to its first.
qint32 nextRingPage(qint32 address) {
    // An address already at a page start still moves on a whole page, so callers that may be at
    // one test for it first.
    const qint32 next = pageStart(address) + dump::kPageSize;
    return next > dump::kIntervalLastPage ? dump::kIntervalStart : next;
}

// Throws rather than returning an error, so a badly laid out image stops at the call that built
// it.
[[noreturn]] void doesNotFit(const char* what, qsizetype size) {
    throw std::invalid_argument(std::string(what) + " of " + std::to_string(size) +
                                " bytes does not fit where it is placed");
}

}  // namespace

// Scales by the number of decimals and rounds: 20.9 with point 1 gives 209. Rounding matters
// because the product may fall just below the whole number, which a plain cast would cut to 208.
// The cast to 16 bits keeps the low word, so -1 becomes FFFFh.
quint16 valueWord(double value, int point) {
    return static_cast<quint16>(std::lround(value * std::pow(10.0, point)));
}

// Keeps only the last two digits of the year, so 2024 is stored as 24. dateTrailerAsWritten adds
// 2000 back, so a date survives that round trip only for the years 2000 to 2099.
RawDate RawDate::of(int year, int month, int day, int hour, int minute, int second) {
    RawDate d;
    d.yy = static_cast<quint8>(year % 100);
    d.mm = static_cast<quint8>(month);
    d.dd = static_cast<quint8>(day);
    d.hh = static_cast<quint8>(hour);
    d.nn = static_cast<quint8>(minute);
    d.ss = static_cast<quint8>(second);
    return d;
}

// Every field is FFh, which no calendar date or time of day can have.
RawDate RawDate::invalid() {
    RawDate d;
    d.yy = d.mm = d.dd = d.hh = d.nn = d.ss = 0xFF;
    return d;
}

QByteArray RawDate::bytes() const {
    const char raw[6] = {static_cast<char>(yy), static_cast<char>(mm), static_cast<char>(dd),
                         static_cast<char>(hh), static_cast<char>(nn), static_cast<char>(ss)};
    return QByteArray(raw, 6);
}

// The tag is the base plus the gas's place in the list, here 0. With a base of 02h, 22h or 42h,
// balanceSamples turns the tag back into slot 0, and the three factories below give slots 1 to 3.
GasBlock GasBlock::combustible(quint8 tagBase) {
    return GasBlock{
        static_cast<quint8>(tagBase + 0), "CH4", 100, 1, 0, 1, 10, 50, kWordNoData, kWordNoData, 0};
}

GasBlock GasBlock::oxygen(quint8 tagBase) {
    return GasBlock{
        static_cast<quint8>(tagBase + 1), "O2", 250, 1, 1, 0, 195, 180, kWordNoData, kWordNoData, 0};
}

GasBlock GasBlock::hydrogenSulfide(quint8 tagBase) {
    return GasBlock{static_cast<quint8>(tagBase + 2), "H2S", 300, 1, 1, 2, 50, 100, 50, 10, 0};
}

GasBlock GasBlock::carbonMonoxide(quint8 tagBase) {
    return GasBlock{static_cast<quint8>(tagBase + 3), "CO", 500, 1, 0, 2, 25, 50, 200, 25, 0};
}

QByteArray GasBlock::bytes() const {
    QByteArray out;
    out.append(static_cast<char>(tag));
    out.append(field(name, dump::kGasNameSize));
    appendWord(out, full);
    appendWord(out, desit);
    // Unit and decimals share one byte, unit in the high nibble: unit 2 with point 1 gives 21h.
    // Both are masked, so a value above 15 loses its upper bits instead of spilling into the other
    // nibble.
    out.append(static_cast<char>(((unit & 0x0F) << 4) | (point & 0x0F)));
    appendWord(out, warning);
    appendWord(out, alarm);
    appendWord(out, stel);
    appendWord(out, twa);
    appendWord(out, ratio);
    return out;
}

LogHeader LogHeader::withFourGases(quint8 tagBase) {
    LogHeader h;
    h.gases = {GasBlock::combustible(tagBase), GasBlock::oxygen(tagBase), GasBlock::hydrogenSulfide(tagBase),
               GasBlock::carbonMonoxide(tagBase)};
    return h;
}

// The length is not fixed: it grows with the gas list, and the end tag decides whether the ranges
// are present. The kind lies four bytes from the start of the mark, the same offset at which a
// trailer has its first gas tag.
QByteArray LogHeader::bytes() const {
    QByteArray out;
    out.append(2, static_cast<char>(dump::kMarkByte));
    appendWord(out, logNo);
    out.append(static_cast<char>(kind));
    out.append(field(userId, dump::kUserIdSize));
    out.append(field(stationId, dump::kStationIdSize));
    out.append(static_cast<char>(byte37));
    out.append(field(serialNo, dump::kSerialNoSize));
    appendWord(out, interval);
    for (const GasBlock& g : gases) out.append(g.bytes());
    out.append(static_cast<char>(endTag));
    // The end tag itself announces the ranges and the byte after them. Writing them under a tag
    // without ranges would shift the date and lunch break that follow.
    if (dump::EndTagHasRanges(endTag)) {
        for (quint16 w : ranges) appendWord(out, w);
        out.append(static_cast<char>(byteAfterRanges));
    }
    out.append(date.bytes());
    out.append(static_cast<char>(lunchBreak));
    return out;
}

int LogHeader::size() const {
    return static_cast<int>(bytes().size());
}

// Bit 7 of the third byte marks a sample and the low nibble holds the gas: gas 2, word 209 and run
// 5 give 00 D1 82 05. The run stands for that many samples of the same word.
IntervalRecord IntervalRecord::sample(int gas, quint16 word, quint8 run) {
    return IntervalRecord{static_cast<quint8>(word >> 8), static_cast<quint8>(word & 0xFF),
                          static_cast<quint8>(0x80 | (gas & 0x0F)), run};
}

// Bit 7 of the third byte stays clear, which is what sets an event apart from a sample; the sample
// counts below skip it for that reason. Gas 2, 30 seconds and status 1 give 00 1E 02 01.
IntervalRecord IntervalRecord::event(int gas, quint16 seconds, quint8 status) {
    return IntervalRecord{static_cast<quint8>(seconds >> 8), static_cast<quint8>(seconds & 0xFF),
                          static_cast<quint8>(gas & 0x0F), status};
}

QByteArray IntervalRecord::bytes() const {
    const char raw[4] = {static_cast<char>(b0), static_cast<char>(b1), static_cast<char>(b2),
                         static_cast<char>(b3)};
    return QByteArray(raw, 4);
}

namespace {

QByteArray trailerDate(const RawDate& date, bool over) {
    QByteArray out = date.bytes();
    // Only the year and month bytes are replaced by DD DD; the date keeps its six bytes, so the
    // fields after it stay in place.
    if (over) out[0] = out[1] = static_cast<char>(0xDD);
    return out;
}

}  // namespace

// Each gas takes 19 bytes and the rest 11, so a trailer of four gases is 87 bytes long. It must go
// into a page in one piece, which placeIntervalLog sees to.
QByteArray IntervalTrailer::bytes() const {
    QByteArray out;
    out.append(2, static_cast<char>(dump::kMarkByte));
    out.append(2, '\0');  // not read
    for (const TrailerGas& g : gases) {
        out.append(static_cast<char>(g.tag));
        appendWord(out, g.avr);
        appendWord(out, g.max);
        out.append(trailerDate(g.maxDate, g.maxDateOver));
        appendWord(out, g.min);
        out.append(trailerDate(g.minDate, g.minDateOver));
    }
    out.append(static_cast<char>(endTag));
    out.append(trailerDate(last, lastOver));
    return out;
}

// Starts fully erased, so whatever no call places reads as unwritten memory.
MemoryImageBuilder::MemoryImageBuilder() : m_image(kSize, static_cast<char>(dump::kErased)) {}

bool MemoryImageBuilder::saveTo(const QString& path, qint64 size) const {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    // A negative size, or one beyond the image, saves the whole image; a smaller one cuts the file
    // short, and 0 leaves it empty.
    const qint64 n = (size < 0 || size > m_image.size()) ? m_image.size() : size;
    return file.write(m_image.constData(), n) == n;
}

void MemoryImageBuilder::put(qint32 address, const QByteArray& bytes) {
    // Checked before the copy, so a refused write leaves the image unchanged.
    if (address < 0 || address + bytes.size() > m_image.size()) doesNotFit("a write", bytes.size());
    std::copy(bytes.cbegin(), bytes.cend(), m_image.begin() + address);
}

void MemoryImageBuilder::putByte(qint32 address, quint8 value) {
    put(address, QByteArray(1, static_cast<char>(value)));
}

void MemoryImageBuilder::putWord(qint32 address, quint16 word) {
    QByteArray out;
    appendWord(out, word);
    put(address, out);
}

void MemoryImageBuilder::fill(qint32 address, qint32 count, quint8 value) {
    put(address, QByteArray(count, static_cast<char>(value)));
}

// The address must lie inside the image; unlike put, this does not throw for one outside.
quint8 MemoryImageBuilder::byteAt(qint32 address) const {
    return static_cast<quint8>(m_image.at(address));
}

// Each log starts from where the one before ended, round the ring's end if need be. The placements
// come back in the order of the logs.
std::vector<IntervalPlacement> MemoryImageBuilder::placeIntervalLogs(const std::vector<IntervalLog>& logs,
                                                                     qint32 address) {
    std::vector<IntervalPlacement> out;
    for (const IntervalLog& log : logs) {
        out.push_back(placeIntervalLog(log, address));
        address = out.back().next;
    }
    return out;
}

// Dates the trailer from the records, so call it once they are final. The last date is the start
// plus the longest gas's sample count times the interval: runs of 200 and 50 at 60 seconds give
// 250 samples, 15000 seconds or 4 h 10 min after the start. The maximum and minimum dates all
// become the start date. Without a trailer nothing happens.
void IntervalLog::dateTrailerAsWritten() {
    if (!trailer) return;
    // Sixteen counters, one for each value of the low nibble, so any record's gas indexes within
    // the array.
    std::array<qint64, 16> samples{};
    for (const auto& section : sections)
        for (const IntervalRecord& r : section)
            if (r.b2 & 0x80) samples[r.b2 & 0x0F] += r.b3;
    const qint64 last = *std::max_element(samples.begin(), samples.end()) * header.interval;
    const RawDate& d = header.date;
    const QDateTime start(QDate(2000 + d.yy, d.mm, d.dd), QTime(d.hh, d.nn, d.ss));
    const QDateTime end = start.addSecs(last);
    for (TrailerGas& g : trailer->gases) g.maxDate = g.minDate = d;
    trailer->last = RawDate::of(end.date().year(), end.date().month(), end.date().day(), end.time().hour(),
                                end.time().minute(), end.time().second());
}

// Appends filler samples until each listed gas has as many as the listed gas with the most. Tags
// in the header need a low nibble of at least 2, as the slot is that nibble less 2: 25h gives slot
// 3.
void IntervalLog::balanceSamples() {
    std::array<qint64, 16> samples{};
    for (const auto& section : sections)
        for (const IntervalRecord& r : section)
            if (r.b2 & 0x80) samples[r.b2 & 0x0F] += r.b3;
    std::vector<int> listed;
    for (const GasBlock& g : header.gases) listed.push_back((g.tag & 0x0F) - 2);  // 02h, 22h, 42h: slot 0
    qint64 most = 0;
    for (int slot : listed) most = std::max(most, samples[size_t(slot)]);
    // The fillers go into the last section, so there has to be one even when the log had no
    // records.
    if (sections.empty()) sections.emplace_back();
    for (int slot : listed)
        for (qint64 missing = most - samples[size_t(slot)]; missing > 0;) {
            // A run length is a single byte, so a large shortfall is split: 450 missing samples
            // become runs of 200, 200 and 50.
            const quint8 run = quint8(std::min<qint64>(missing, 200));
            sections.back().push_back(IntervalRecord::sample(slot, 100, run));
            missing -= run;
        }
}

// Walks a cursor through the ring, moving to the next page whenever the next unit would cross a
// page end. Skipped page ends are not written, so they keep what the image held there.
IntervalPlacement MemoryImageBuilder::placeIntervalLog(const IntervalLog& log, qint32 address) {
    if (address < dump::kIntervalStart ||
        address >= dump::kIntervalStart + dump::kRegionPages * dump::kPageSize)
        doesNotFit("an interval log", 0);
    qint32 at = address;
    // Moves to the next page when n bytes do not fit in the rest of this one.
    auto reserve = [&at](qsizetype n, const char* what) {
        if (n > dump::kPageSize) doesNotFit(what, n);
        // A unit that exactly fills the rest of the page stays; only one that would run over
        // moves.
        if (at % dump::kPageSize + n > dump::kPageSize) at = nextRingPage(at);
    };
    auto write = [this, &at](const QByteArray& bytes) {
        put(at, bytes);
        at += static_cast<qint32>(bytes.size());
        // Filling the last page leaves the cursor one past the ring, so it goes back to the first
        // page. At the end of any other page it already stands at the start of the next.
        if (at % dump::kPageSize == 0 && at > dump::kIntervalLastPage) at = dump::kIntervalStart;
    };

    IntervalPlacement placed;
    // A cursor already at a page start stays there; moving it would leave a blank page between
    // logs.
    if (log.startOnNewPage && at % dump::kPageSize != 0) at = nextRingPage(at);
    const QByteArray header = log.header.bytes();
    reserve(header.size(), "an interval header");
    // Taken after reserve, which may have moved the cursor to another page. The section and
    // trailer addresses below follow the same order.
    placed.header = at;
    write(header);

    for (const std::vector<IntervalRecord>& section : log.sections) {
        // The walk looks at mark + 4, the third byte of the first record: mark and first record share a page.
        reserve(section.empty() ? 2 : 6, "a data section mark");
        placed.sections.push_back(at);
        write(QByteArray(2, static_cast<char>(dump::kMarkByte)));
        for (const IntervalRecord& r : section) {
            // The section's first record already has its room from the reserve of 6, so only later
            // ones can move here. A record that moves to a new page gets no new mark.
            reserve(4, "a data record");
            write(r.bytes());
        }
    }
    if (log.trailer) {
        const QByteArray trailer = log.trailer->bytes();
        reserve(trailer.size(), "an interval trailer");
        placed.trailer = at;
        write(trailer);
    }
    // This may be in the middle of a page, where a following log without startOnNewPage continues
    // if its header fits.
    placed.next = at;
    return placed;
}

qint32 MemoryImageBuilder::alarmBlockAddress(int block) {
    return dump::kAlarmTrendStart + block * dump::kAlarmBlockSize;
}

// The header goes into the given block, but the samples go into the block numbered by the header's
// logNo. The two are the same block only when logNo equals block.
void MemoryImageBuilder::placeAlarmTrend(int block, const AlarmTrendLog& log) {
    if (block < 0 || block >= dump::kAlarmBlockCount) doesNotFit("an alarm-trend block", 0);
    const QByteArray header = log.header.bytes();
    // The samples begin at this offset in a block, so a longer header would run into them.
    if (header.size() > dump::kAlarmSampleOffset) doesNotFit("an alarm-trend header", header.size());
    if (log.samples.size() > static_cast<size_t>(dump::kAlarmSampleCount))
        doesNotFit("an alarm-trend sample list", static_cast<qsizetype>(log.samples.size()));
    put(alarmBlockAddress(block), header);

    // Worked out in 64 bits, so that a large logNo cannot overflow before the check against the
    // image's end.
    const qint64 sampleBlock = dump::kAlarmTrendStart + qint64(log.header.logNo) * dump::kAlarmBlockSize;
    for (size_t k = 0; k < log.samples.size(); ++k) {
        const qint64 at = sampleBlock + dump::kAlarmSampleOffset + qint64(k) * dump::kAlarmSampleSize;
        // Stops quietly here, where put would throw; samples that came before the end are kept.
        if (at + dump::kAlarmSampleSize > m_image.size()) break;  // a block beyond the image holds nothing
        const AlarmSample& s = log.samples[k];
        QByteArray rec;
        rec.append(static_cast<char>(s.byte0));
        rec.append(static_cast<char>(s.mask));
        for (quint16 w : s.words) appendWord(rec, w);
        for (quint8 b : s.tail) rec.append(static_cast<char>(b));
        put(static_cast<qint32>(at), rec);
    }
}

qint32 MemoryImageBuilder::pageAddress(qint32 regionStart, int page) {
    if (page < 0 || page >= dump::kRegionPages) doesNotFit("a page number", page);
    return regionStart + page * dump::kPageSize;
}

// Lists the pages from oldest to newest, ending with `newest` and wrapping below page 0: newest 1
// with count 3 gives the last page, 0 and 1. Adding the page count before the remainder keeps it
// from going negative. A count of 0 gives an empty list.
std::vector<int> MemoryImageBuilder::ringPages(int newest, int count) {
    if (newest < 0 || newest >= dump::kRegionPages) doesNotFit("a page number", newest);
    if (count < 0 || count > dump::kRegionPages) doesNotFit("a page count", count);
    std::vector<int> pages;
    for (int age = count - 1; age >= 0; --age)
        pages.push_back((newest - age + dump::kRegionPages) % dump::kRegionPages);
    return pages;
}

// Refuses content longer than a page, which would otherwise run into the next log's page. Bytes
// after shorter content are left alone, so a page placed twice can keep the tail of its first
// content.
void MemoryImageBuilder::placeInPage(qint32 pageStart, const QByteArray& bytes, const char* what) {
    if (bytes.size() > dump::kPageSize) doesNotFit(what, bytes.size());
    put(pageStart, bytes);
}

// Nine bytes from the page start, with no mark and no log header: the count, the date and the
// flag.
void MemoryImageBuilder::placePowerEvent(int page, const PowerEvent& event) {
    QByteArray out;
    appendWord(out, event.logCnt);
    out.append(event.date.bytes());
    out.append(static_cast<char>(event.flag));
    placeInPage(pageAddress(dump::kPowerEventStart, page), out, "a power event");
}

// Lays out the header, the gap bytes, then two bytes per event, the first being 70h plus the gas:
// gas 2 gives 72h. Alarm and trouble pages share this layout and differ only in their region.
// Without terminate, the last event is followed by whatever the image already holds.
void MemoryImageBuilder::placeEventPage(qint32 regionStart, int page, const EventLog& log) {
    QByteArray out = log.header.bytes();
    for (quint8 b : log.gap) out.append(static_cast<char>(b));
    for (const EventRecord& e : log.events) {
        out.append(static_cast<char>(0x70 + e.gas));
        out.append(static_cast<char>(e.status));
    }
    if (log.terminate) out.append(static_cast<char>(0xFF));
    placeInPage(pageAddress(regionStart, page), out, "an event page");
}

void MemoryImageBuilder::placeAlarmEventPage(int page, const EventLog& log) {
    placeEventPage(dump::kAlarmEventStart, page, log);
}

void MemoryImageBuilder::placeTroubleEventPage(int page, const EventLog& log) {
    placeEventPage(dump::kTroubleEventStart, page, log);
}

void MemoryImageBuilder::placeHistoryPage(int page, const HistoryLog& log) {
    QByteArray out = log.header.bytes();
    for (quint8 b : log.gap) out.append(static_cast<char>(b));
    for (const HistoryEntry& e : log.entries) {
        if (e.markBefore) out.append(2, static_cast<char>(dump::kMarkByte));
        // The high nibble tells the two kinds of entry apart and with it their length: a bump
        // entry is 70h plus the gas and ends with a result byte, six bytes in all, while the other
        // is 60h plus the gas and five bytes.
        out.append(static_cast<char>((e.bump ? 0x70 : 0x60) + e.gas));
        appendWord(out, e.before);
        appendWord(out, e.after);
        if (e.bump) out.append(static_cast<char>(e.result));
    }
    if (log.terminate) out.append(static_cast<char>(0xFF));
    placeInPage(pageAddress(dump::kHistoryStart, page), out, "a history page");
}

// A reading is three bytes, a word and a status, with no gas of its own, so the order of the list
// is all that tells the readings apart. The tail bytes follow directly after the last one.
void MemoryImageBuilder::placeSnapshotPage(int page, const SnapshotLog& log) {
    QByteArray out = log.header.bytes();
    for (quint8 b : log.gap) out.append(static_cast<char>(b));
    for (const SnapshotReading& r : log.readings) {
        appendWord(out, r.word);
        out.append(static_cast<char>(r.status));
    }
    for (quint8 b : log.tail) out.append(static_cast<char>(b));
    placeInPage(pageAddress(dump::kSnapshotStart, page), out, "a snapshot page");
}

}  // namespace testimage
