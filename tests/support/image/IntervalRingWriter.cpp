#include "tests/support/image/IntervalRingWriter.h"

#include <QTime>

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>

namespace testimage {

namespace {

// Plain addresses and sizes of the ring; everything else is written down from the format here.
constexpr qint32 kRingStart = 0x40000;
constexpr qint64 kRingSize = 0x10000;
constexpr qint64 kPage = 0x100;
constexpr quint8 kMark = 0xEE;
constexpr quint8 kErased = 0xFF;

// Where laying starts in the writer's own count of bytes: a few laps in, so that laps before the
// first log still have non-negative addresses.
constexpr qint64 kBase = 4 * kRingSize;

qint64 pageOf(qint64 a) {
    return a - ((a % kPage) + kPage) % kPage;
}

qint32 ringAddress(qint64 linear) {
    return kRingStart + qint32(((linear % kRingSize) + kRingSize) % kRingSize);
}

void appendWord(QByteArray& out, quint16 w) {
    out.append(char(w >> 8));
    out.append(char(w & 0xFF));
}

QByteArray field(const QByteArray& text, int size) {
    QByteArray out = text.left(size);
    out.append(QByteArray(size - out.size(), '\0'));
    return out;
}

QByteArray dateBytes(const std::optional<QDateTime>& t) {
    if (!t) return QByteArray(6, char(0xDD));
    const QDate d = t->date();
    const QTime c = t->time();
    const char raw[6] = {char(d.year() % 100), char(d.month()),  char(d.day()),
                         char(c.hour()),       char(c.minute()), char(c.second())};
    return QByteArray(raw, 6);
}

// The instrument's status numbers and the codes they are stored as.
float statusCode(quint8 status) {
    if (status <= 5) return float(-102 - status);
    if (status >= 6 && status <= 10) return float(-193 - (status - 6));
    if (status >= 16 && status <= 23) return float(-130 - (status - 16));
    if (status >= 32 && status <= 40) return float(-150 - (status - 32));
    if (status >= 48 && status <= 58) return float(-170 - (status - 48));
    return -101;
}

constexpr quint8 kStatuses[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 16, 17,
                                18, 19, 20, 21, 22, 23, 32, 33, 34, 35, 36, 37, 38,
                                39, 40, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58};
constexpr quint8 kRangeToVol = 53;  // stored as -175: also on an unnamed gas 0 when gas 4 is fitted

bool isMarker(quint16 w) {
    return w == 0xDDDD || w == 0xFEFE || w == 0xFFFF;
}

float decodeWord(quint16 w, int point) {
    if (w == 0xDDDD) return -121;
    if (w == 0xFEFE) return -118;
    if (w == 0xFFFF) return -101;
    return float(double(w) / std::pow(10.0, point));
}

const RingGas* gasOf(const RingLog& log, int slot) {
    for (const RingGas& g : log.gases)
        if (g.slot == slot) return &g;
    return nullptr;
}

// The gas a sample or a summary belongs to: always one the header lists.
const RingGas& listedGas(const RingLog& log, int slot) {
    if (const RingGas* g = gasOf(log, slot)) return *g;
    throw std::logic_error("the ring writer wrote a gas its log does not list");
}

// ---- Laying out: the writer's own walk of the pages, a page erased as it is reached

class Tape {
public:
    explicit Tape(qint64 at) : m_at(at) {}

    qint64 at() const { return m_at; }

    void nextPage() { m_at = pageOf(m_at) + kPage; }
    // Moves to the next page when n bytes do not fit in the rest of this one.
    void reserve(qint64 n) {
        if (m_at - pageOf(m_at) + n > kPage) nextPage();
    }
    void write(const QByteArray& bytes) {
        for (char b : bytes) {
            QByteArray& page = pageAt(pageOf(m_at));
            page[int(m_at - pageOf(m_at))] = b;
            ++m_at;
        }
    }

    struct Placed {
        qint64 header = 0, end = 0;
    };
    Placed lay(const RingLog& log) {
        Placed p;
        startLog(log, p);
        for (const RingRecord& r : log.records) layRecord(r);
        if (log.hasTrailer) layTrailer(log);
        p.end = m_at;
        return p;
    }
    // The header, on a page of its own when so written and never in a page that holds another.
    void startLog(const RingLog& log, Placed& p) {
        if (log.startOnNewPage && m_at % kPage != 0) nextPage();
        const QByteArray header = log.headerBytes();
        reserve(header.size());
        if (pageOf(m_at) == m_lastHeaderPage) nextPage();
        p.header = m_at;
        m_lastHeaderPage = pageOf(m_at);
        write(header);
    }
    void layRecord(const RingRecord& r) {
        if (r.newSection) {
            reserve(6);  // the mark and its first record in one page
            write(QByteArray(2, char(kMark)));
        } else {
            reserve(4);
        }
        QByteArray out;
        appendWord(out, r.word);
        out.append(char(r.sample ? (0x80 | r.gas) : r.gas));
        out.append(char(r.countOrStatus));
        write(out);
    }
    void layTrailer(const RingLog& log) {
        const QByteArray trailer = log.trailerBytes();
        reserve(trailer.size());
        write(trailer);
    }
    // Where a trailer of n bytes laid now would end.
    qint64 endWithTrailer(qint64 n) const {
        const qint64 from = m_at - pageOf(m_at) + n > kPage ? pageOf(m_at) + kPage : m_at;
        return from + n;
    }

    // The ring as the last lap over each page left it.
    QByteArray ring() const {
        QByteArray out = QByteArray(int(kRingSize), char(kErased));
        std::map<qint64, qint64> latest;  // ring offset of a page -> its last lap's page
        for (const auto& [page, bytes] : m_pages) {
            const qint64 offset = ringAddress(page) - kRingStart;
            if (!latest.count(offset) || latest[offset] < page) latest[offset] = page;
        }
        for (const auto& [offset, page] : latest) out.replace(int(offset), int(kPage), m_pages.at(page));
        return out;
    }

private:
    QByteArray& pageAt(qint64 page) {
        auto it = m_pages.find(page);
        if (it == m_pages.end()) it = m_pages.emplace(page, QByteArray(int(kPage), char(kErased))).first;
        return it->second;
    }

    qint64 m_at;
    qint64 m_lastHeaderPage = -1;
    std::map<qint64, QByteArray> m_pages;
};

// Every date of the log moved by `by` seconds.
void moveDates(RingLog& log, qint64 by) {
    log.start = log.start.addSecs(by);
    for (RingSummary& s : log.summary) {
        if (s.maxDate) s.maxDate = s.maxDate->addSecs(by);
        if (s.minDate) s.minDate = s.minDate->addSecs(by);
    }
    if (log.last) log.last = log.last->addSecs(by);
}

QString twoDigits(int n) {
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

}  // namespace

qint64 secondsOf(const QDateTime& t) {
    return QDate(1899, 12, 30).daysTo(t.date()) * 86400 + t.time().msecsSinceStartOfDay() / 1000;
}

// ---- Bytes of a log

QByteArray RingLog::headerBytes() const {
    QByteArray out(2, char(kMark));
    appendWord(out, logNo);
    out.append('\0');  // a log header
    out.append(field(userId, 16));
    out.append(field(stationId, 16));
    out.append('\0');
    out.append(field(serialNo, 20));
    appendWord(out, interval);
    for (const RingGas& g : gases) {
        out.append(char((barHole ? 0x42 : 0x02) + g.slot));
        out.append(field(g.name, 10));
        appendWord(out, g.words[0]);
        appendWord(out, g.words[1]);
        out.append(char(((g.unit & 0x0F) << 4) | (g.point & 0x0F)));
        for (int k = 2; k < 6; ++k) appendWord(out, g.words[size_t(k)]);
        appendWord(out, g.ratio);
    }
    out.append(char(barHole ? 0x48 : 0x08));  // the end tag, six range words after it
    for (quint16 w : ranges) appendWord(out, w);
    out.append('\0');
    out.append(dateBytes(start));
    out.append(char(lunchBreak));
    return out;
}

QByteArray RingLog::trailerBytes() const {
    QByteArray out(2, char(kMark));
    out.append(2, '\0');
    for (const RingSummary& s : summary) {
        out.append(char(trailerTagBase + s.slot));
        appendWord(out, s.avr);
        appendWord(out, s.max);
        out.append(dateBytes(s.maxDate));
        appendWord(out, s.min);
        out.append(dateBytes(s.minDate));
    }
    out.append(char(trailerEndTag));
    out.append(dateBytes(last));
    return out;
}

// ---- What must be stored

int StoredInterval::records() const {
    size_t most = 0;
    for (const auto& s : samples) most = std::max(most, s.size());
    return int(most);
}

std::array<float, 5> StoredInterval::recordValues(int n) const {
    std::array<float, 5> out{};
    for (int g = 0; g < 5; ++g) {
        if (size_t(n) > samples[size_t(g)].size()) continue;
        const float v = samples[size_t(g)][size_t(n - 1)];
        out[size_t(g)] = v == 0 ? -100.0f : v;
    }
    return out;
}

StoredInterval expectedStore(const RingLog& log) {
    StoredInterval s;
    const QDate d = log.start.date();
    const QTime t = log.start.time();
    s.names = QStringLiteral("iv") + twoDigits(d.day()) + twoDigits(t.hour()) + twoDigits(t.minute()) +
              twoDigits(t.second()) + QLatin1Char('_') + QString::fromLatin1(log.serialNo);
    s.folder = twoDigits(d.year() % 100) + QLatin1Char('/') + twoDigits(d.month());
    s.barHole = log.barHole;
    s.logNo = log.logNo;
    s.interval = log.interval;
    s.start = secondsOf(log.start);
    s.last = log.last ? secondsOf(*log.last) : kBadDateSeconds;
    for (const RingGas& g : log.gases) s.gasNames[size_t(g.slot)] = g.name;

    std::array<qint64, 5> counter{};
    for (const RingRecord& r : log.records) {
        if (r.sample) {
            const float v = decodeWord(r.word, listedGas(log, r.gas).point);
            for (int i = 0; i < r.countOrStatus; ++i) {
                ++counter[size_t(r.gas)];
                s.samples[size_t(r.gas)].push_back(v);
            }
            continue;
        }
        const float code = statusCode(r.countOrStatus);
        const int first = r.gas == 15 ? 0 : r.gas, lastGas = r.gas == 15 ? 4 : r.gas;
        for (int l = first; l <= lastGas; ++l) {
            const bool named = gasOf(log, l) != nullptr;
            const bool body = l == 0 && code == -175 && gasOf(log, 4) != nullptr;
            if (!named && !body) continue;
            const qint64 w = r.word > 900 ? r.word % log.interval : r.word;
            s.events.push_back({s.start + counter[size_t(l)] * log.interval + w, l, code});
        }
    }

    bool realValue = false;
    for (const RingSummary& r : log.summary) {
        const int point = listedGas(log, r.slot).point;
        StoredInterval::Summary out;
        out.avr = decodeWord(r.avr, point);
        out.max = decodeWord(r.max, point);
        out.min = decodeWord(r.min, point);
        out.maxDate = r.maxDate ? secondsOf(*r.maxDate) : kBadDateSeconds;
        out.minDate = r.minDate ? secondsOf(*r.minDate) : kBadDateSeconds;
        s.summary[size_t(r.slot)] = out;
        realValue = realValue || !isMarker(r.avr) || !isMarker(r.max) || !isMarker(r.min);
    }
    s.stored = !log.barHole || realValue;
    return s;
}

// ---- Rings

QByteArray Ring::gapErased() const {
    QByteArray out = bytes;
    if (shape != RingShape::Full) return out;
    // Whole pages only: from the first page start at or after the newest log's end up to the oldest
    // header's page, or up to the header itself when it begins its page.
    qint64 from = newestEnd - kRingStart;
    if (from % kPage) from = pageOf(from) + kPage;
    qint64 to = pageOf(oldestHeader - kRingStart);
    if (to < from) to += kRingSize;
    for (qint64 a = from; a < to; a += kPage)
        out.replace(int(a % kRingSize), int(kPage), QByteArray(int(kPage), char(kErased)));
    return out;
}

QString Ring::describe() const {
    const char* names[] = {"linear", "wrapped", "full"};
    QString s = QStringLiteral("seed %1, %2 ring of %3 logs, newest end %4h, oldest header %5h")
                    .arg(seed)
                    .arg(QLatin1String(names[int(shape)]))
                    .arg(logs.size())
                    .arg(newestEnd, 0, 16)
                    .arg(oldestHeader, 0, 16);
    if (crossingHeader >= 0)
        s += QStringLiteral(", across the ring's end the %1 at %2h")
                 .arg(QLatin1String(crossingBarHole ? "bar hole" : "log"))
                 .arg(crossingHeader, 0, 16);
    return s;
}

// ---- Drawing logs

IntervalRingWriter::IntervalRingWriter(quint32 seed, RingWriterOptions options)
    : m_seed(seed), m_options(options), m_random(seed) {
    m_logNo = quint16(1 + draw(60000));
    m_clock = QDateTime(QDate(2015 + int(draw(15)), 1 + int(draw(12)), 1 + int(draw(28))),
                        QTime(int(draw(24)), int(draw(60)), int(draw(60))));
    m_serial = "SN" + QByteArray::number(10000 + draw(90000));
}

quint32 IntervalRingWriter::draw(quint32 below) {
    return below <= 1 ? 0 : std::uniform_int_distribution<quint32>(0, below - 1)(m_random);
}

bool IntervalRingWriter::chance(int percent) {
    return int(draw(100)) < percent;
}

namespace {

QByteArray randomText(std::mt19937& random, int most) {
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-";
    const int n = std::uniform_int_distribution<int>(1, most)(random);
    QByteArray out;
    for (int i = 0; i < n; ++i) out.append(letters[std::uniform_int_distribution<int>(0, 36)(random)]);
    return out;
}

// A set-point or summary word over its whole range: plain values, the three markers, EEh and DDh
// bytes anywhere.
quint16 anyWord(std::mt19937& random) {
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    switch (pick(8)) {
        case 0:
            return 0xDDDD;
        case 1:
            return 0xFEFE;
        case 2:
            return 0xFFFF;
        case 3:
            return quint16(0xEE00 | pick(256));
        case 4:
            return quint16((pick(256) << 8) | 0xEE);
        case 5:
            return quint16(0xDD00 | pick(256));
        case 6:
            return quint16(pick(1000));
        default:
            return quint16(pick(65536));
    }
}

}  // namespace

RingGas IntervalRingWriter::randomGas(int slot) {
    RingGas g;
    g.slot = slot;
    static const char* const names[] = {"CH4", "O2", "H2S", "CO", "HCN", "LEL", "NH3", "SO2"};
    g.name = chance(70) ? QByteArray(names[draw(8)]) : randomText(m_random, 10);
    g.point = int(draw(3));
    g.unit = int(draw(4));
    for (quint16& w : g.words) w = anyWord(m_random);
    g.ratio = quint16(draw(2000));
    return g;
}

// Sample words as the instrument writes them: readings over their whole range and the markers, but
// never FFh first (that is the erased rest of a page) nor EE EE (a record mark).
quint16 IntervalRingWriter::sampleWord() {
    for (;;) {
        quint16 w = 0;
        switch (draw(10)) {
            case 0:
                w = 0xDDDD;
                break;
            case 1:
                w = 0xFEFE;
                break;
            case 2:
                w = m_options.ffSamples ? 0xFFFF : quint16(draw(100));
                break;
            case 3:
                w = quint16(0xEE00 | draw(256));
                break;
            case 4:
                w = quint16((draw(256) << 8) | 0xEE);
                break;
            case 5:
                w = quint16(0xDD00 | draw(256));
                break;
            case 6:
                w = 0;
                break;
            default:
                w = quint16(draw(chance(50) ? 1000 : 65536));
        }
        if (w == 0xFFFF && m_options.ffSamples) return w;
        if ((w >> 8) == 0xFF || w == 0xEEEE) continue;
        return w;
    }
}

// The seconds word of an event: mostly within the interval, at times further on, or a count above
// 900 that is read modulo the interval.
quint16 IntervalRingWriter::eventSeconds(int interval) {
    for (;;) {
        quint16 w = 0;
        switch (draw(6)) {
            case 0:
            case 1:
                w = quint16(draw(quint32(interval)));
                break;
            case 2:
                w = quint16(draw(901));
                break;
            case 3:
                w = quint16(chance(50) ? 0xEE00 | draw(256) : (draw(256) << 8) | 0xEE);
                break;
            case 4:
                w = quint16(chance(50) ? 0xDD00 | draw(256) : (draw(256) << 8) | 0xDD);
                break;
            default:
                w = quint16(draw(65536));
        }
        if ((w >> 8) == 0xFF || w == 0xEEEE) continue;
        return w;
    }
}

RingRecord IntervalRingWriter::randomRecord(const RingLog& log, bool first) {
    if (first) m_planted.reset();
    if (m_planted) {
        const RingRecord r = *m_planted;
        m_planted.reset();
        return r;
    }
    RingRecord r;
    const int gas = log.gases[draw(quint32(log.gases.size()))].slot;
    r.sample = first || chance(80);
    r.newSection = first || (r.sample && chance(3));
    if (r.sample) {
        r.gas = gas;
        r.word = sampleWord();
        // Mostly short runs; now and then one whose length byte reads as a mark, a header kind, a
        // trailer tag or FFh.
        static const quint8 runs[] = {0xEE, 0xDD, 0x40, 0x20, 0x26, 0x66, 0xFF, 0x01};
        const int pick = int(draw(100));
        r.countOrStatus = pick < 3 ? runs[draw(8)] : pick < 4 ? quint8(1 + draw(255)) : quint8(1 + draw(3));
        if (m_options.markShapes && chance(20)) plantMarkShape(log, r);
    } else {
        r.gas = chance(25) ? 15 : gas;
        r.word = eventSeconds(log.interval);
        r.countOrStatus = chance(10) ? kRangeToVol : kStatuses[draw(sizeof kStatuses)];
    }
    return r;
}

// A run of EEh followed by a record whose word begins EEh: off the record grid the two read EE EE,
// and the next record's last byte, four bytes on, reads as a header kind (00h, 40h) or a trailer
// tag (20h-25h, 60h-65h).
void IntervalRingWriter::plantMarkShape(const RingLog& log, RingRecord& sample) {
    sample.countOrStatus = 0xEE;
    RingRecord next;
    next.gas = log.gases[draw(quint32(log.gases.size()))].slot;
    next.word = quint16(0xEE00 | draw(0xEE));
    switch (draw(4)) {
        case 0:  // a run of 64 samples: 40h
            next.countOrStatus = 0x40;
            break;
        case 1:  // an event of status 0: 00h
            next.sample = false;
            next.countOrStatus = 0;
            break;
        case 2:  // an event of status 32 to 37: 20h-25h
            next.sample = false;
            next.countOrStatus = quint8(32 + draw(6));
            break;
        default:  // a run whose length reads as a trailer tag
            next.countOrStatus = quint8((chance(50) ? 0x20 : 0x60) + draw(6));
    }
    m_planted = next;
}

namespace {

// The sample records an instrument writes out before a trailer: the runs that bring every listed gas
// to as many samples as the most sampled one (it samples every listed gas each interval).
std::vector<RingRecord> balancingRecords(const RingLog& log) {
    std::map<int, qint64> count;
    std::map<int, quint16> lastWord;
    for (const RingGas& g : log.gases) {
        count[g.slot] = 0;
        lastWord[g.slot] = 1;
    }
    for (const RingRecord& r : log.records)
        if (r.sample && count.count(r.gas)) {
            count[r.gas] += r.countOrStatus;
            lastWord[r.gas] = r.word;
        }
    qint64 most = 0;
    for (const auto& [slot, n] : count) most = std::max(most, n);
    std::vector<RingRecord> out;
    for (const auto& [slot, n] : count)
        for (qint64 missing = most - n; missing > 0;) {
            RingRecord r;
            r.gas = slot;
            r.word = lastWord[slot];
            r.countOrStatus = quint8(std::min<qint64>(missing, 200));
            missing -= r.countOrStatus;
            out.push_back(r);
        }
    return out;
}

// The least and greatest reading among a gas's samples (marker words are none), or -1 and -1.
std::pair<int, int> readingsOf(const RingLog& log, int slot) {
    int least = -1, greatest = -1;
    for (const RingRecord& r : log.records) {
        if (!r.sample || r.gas != slot || r.countOrStatus == 0 || isMarker(r.word)) continue;
        least = least < 0 ? r.word : std::min(least, int(r.word));
        greatest = std::max(greatest, int(r.word));
    }
    return {least, greatest};
}

}  // namespace

void IntervalRingWriter::balance(RingLog& log) {
    for (const RingRecord& r : balancingRecords(log)) log.records.push_back(r);
}

void IntervalRingWriter::finish(RingLog& log) {
    log.summary.clear();  // of gases the log may no longer list
    const StoredInterval stored = expectedStore(log);
    const int samples = stored.records();
    const QDateTime end = log.start.addSecs(qint64(samples) * log.interval);
    const bool allMarkers = log.barHole && chance(8);
    for (const RingGas& g : log.gases) {
        RingSummary s;
        s.slot = g.slot;
        if (allMarkers) {
            static const quint16 markers[] = {0xDDDD, 0xFEFE, 0xFFFF};
            s.avr = markers[draw(3)];
            s.max = markers[draw(3)];
            s.min = markers[draw(3)];
        } else if (const auto [least, greatest] = readingsOf(log, g.slot); greatest < 0) {
            s.avr = anyWord(m_random);
            s.max = anyWord(m_random);
            s.min = anyWord(m_random);
        } else {
            // The log's own average, maximum and minimum: its readings lie within them. Now and then a
            // marker word, which bounds nothing.
            static const quint16 markers[] = {0xDDDD, 0xFEFE, 0xFFFF};
            s.max = chance(10) ? markers[draw(3)] : quint16(greatest);
            s.min = chance(10) ? markers[draw(3)] : quint16(least);
            s.avr = chance(10) ? markers[draw(3)] : quint16(least + int(draw(quint32(greatest - least + 1))));
        }
        auto when = [&]() -> std::optional<QDateTime> {
            if (chance(10)) return std::nullopt;
            return log.start.addSecs(qint64(draw(quint32(samples + 1))) * log.interval);
        };
        s.maxDate = when();
        s.minDate = when();
        log.summary.push_back(s);
    }
    log.last = chance(5) ? std::nullopt : std::optional<QDateTime>(end);
    m_clock = end.addSecs(60 + qint64(draw(chance(50) ? 3600 : 86400 * 20)));
}

RingLog IntervalRingWriter::randomLog(const QDateTime& start, bool barHole, int records) {
    RingLog log;
    log.logNo = m_logNo++;
    log.barHole = barHole;
    log.userId = chance(20) ? QByteArray() : randomText(m_random, 16);
    log.stationId = chance(20) ? QByteArray() : randomText(m_random, 16);
    log.serialNo = m_serial;
    static const quint16 intervals[] = {10, 20, 30, 60, 180, 300, 600};
    log.interval = barHole ? quint16(1 + draw(10)) : intervals[draw(7)];
    for (int slot = 0; slot < 5; ++slot)
        if (chance(55)) log.gases.push_back(randomGas(slot));
    if (log.gases.empty()) log.gases.push_back(randomGas(int(draw(5))));
    for (quint16& w : log.ranges) w = chance(10) ? 0xDDDD : quint16(draw(5000));
    log.start = start;
    log.lunchBreak = quint8(draw(256));
    for (int i = 0; i < records; ++i) log.records.push_back(randomRecord(log, i == 0));
    balance(log);
    log.trailerTagBase = chance(50) ? 0x20 : 0x60;
    log.trailerEndTag = chance(50) ? 0x26 : 0x66;
    log.startOnNewPage = chance(50);
    finish(log);
    return log;
}

RingLog IntervalRingWriter::nextLog(bool barHole, int records) {
    RingLog log = randomLog(m_clock, barHole, records);
    const bool afterLoss = m_powerLoss == PowerLoss::Lost;
    if (afterLoss) log.startOnNewPage = false;  // its header right after the last sample of the log before
    if (m_powerLoss == PowerLoss::Due || (afterLoss && m_lossesLeft > 0))
        losePower(log);
    else if (afterLoss)
        m_powerLoss = PowerLoss::NextDrawn;
    return log;
}

void IntervalRingWriter::losePower(RingLog& log) {
    // No trailer: the power went while it logged. The clock the instrument came back with dates the
    // next log.
    log.hasTrailer = false;
    log.summary.clear();
    log.last.reset();
    // Its last sample as early as its dates allow: an interval its end may have cut.
    const QDateTime lastSample = log.start.addSecs(qint64(expectedStore(log).records() - 1) * log.interval);
    // The second of two in a row came back from a reset clock that ran on: no two logs share their
    // first second (and so their trend file).
    const QDateTime reset(QDate(2000, 1, 1), QTime(0, 0));
    m_clock = !m_options.powerLost->clockReset ? lastSample.addSecs(m_options.powerLost->clockBy)
              : m_powerLostNos.empty()         ? reset
                                               : lastSample.addSecs(60);
    m_powerLostNos.push_back(log.logNo);
    m_powerLoss = PowerLoss::Lost;
    m_lossesLeft = std::max(0, m_lossesLeft - 1);
}

void IntervalRingWriter::newestAfterALoss(RingLog& before, RingLog& newest) {
    losePower(before);
    moveDates(newest, newest.start.secsTo(m_clock));
    newest.startOnNewPage = false;
    m_powerLoss = PowerLoss::NextDrawn;
}

bool IntervalRingWriter::lossAt(LossAt at) const {
    if (!m_options.powerLost) return false;
    const LossAt wished = m_options.powerLost->at;
    return wished == at || (at == LossAt::Middle && wished == LossAt::TwoInARow);
}

void IntervalRingWriter::powerLossDue(LossAt at, bool due) {
    if (!lossAt(at) || !due || m_powerLoss != PowerLoss::Ahead) return;
    m_powerLoss = PowerLoss::Due;
    m_lossesLeft = m_options.powerLost->at == LossAt::TwoInARow ? 2 : 1;
}

void IntervalRingWriter::powerLossAhead() {
    m_powerLoss = PowerLoss::Ahead;
    m_powerLostNos.clear();
    m_lossesLeft = 0;
}

Ring IntervalRingWriter::powerLossNoted(Ring ring) const {
    if (m_powerLoss == PowerLoss::Ahead) return ring;
    for (const StoredInterval& log : ring.logs) {
        const auto lost = std::find(m_powerLostNos.begin(), m_powerLostNos.end(), log.logNo);
        if (lost == m_powerLostNos.begin()) ring.powerLost = log.header;
        if (lost != m_powerLostNos.end() && lost != m_powerLostNos.begin()) ring.powerLostToo = log.header;
    }
    return ring;
}

namespace {

using Placements = std::vector<std::pair<RingLog, Tape::Placed>>;

// The logs laid again from `start`, as a log's length changed.
Tape layAgain(qint64 start, Placements& placed) {
    Tape tape(start);
    for (auto& [log, p] : placed) p = tape.lay(log);
    return tape;
}

Ring makeRing(RingShape shape, const Tape& tape, const std::vector<std::pair<RingLog, Tape::Placed>>& logs,
              qint64 cut, qint64 end, quint32 seed) {
    Ring ring;
    ring.shape = shape;
    ring.seed = seed;
    ring.bytes = tape.ring();
    for (const auto& [log, placed] : logs) {
        if (placed.header < cut) continue;
        StoredInterval s = expectedStore(log);
        s.header = ringAddress(placed.header);
        if (ring.logs.empty()) ring.oldestHeader = s.header;
        if (placed.header / kRingSize != (placed.end - 1) / kRingSize) {
            ring.crossingHeader = s.header;
            ring.crossingBarHole = log.barHole;
        }
        ring.logs.push_back(s);
    }
    ring.newestEnd = end % kRingSize == 0 ? kRingStart + qint32(kRingSize) : ringAddress(end);
    return ring;
}

}  // namespace

Ring IntervalRingWriter::linear() {
    const qint64 start = kBase + (chance(70) ? 0 : qint64(draw(200)) * kPage);
    const qint64 limit = kBase + kRingSize - kPage;  // the last page stays blank
    int wanted = m_options.minLogs + int(draw(quint32(m_options.maxLogs - m_options.minLogs + 1)));
    if (m_options.powerLost) wanted = std::max(wanted, lossAt(LossAt::TwoInARow) ? 4 : 3);
    powerLossAhead();
    Tape tape(start);
    Placements placed;
    while (int(placed.size()) < wanted) {
        powerLossDue(LossAt::Start, placed.empty());
        powerLossDue(LossAt::Middle, placed.size() == 1);
        const RingLog log = nextLog(chance(15), 1 + int(draw(chance(20) ? 3000 : 400)));
        Tape trial = tape;
        trial.lay(log);
        if (trial.at() > limit) break;
        placed.emplace_back(log, tape.lay(log));
    }
    if (lossAt(LossAt::End) && placed.size() >= 2) {
        newestAfterALoss(placed[placed.size() - 2].first, placed.back().first);
        tape = layAgain(start, placed);
    }
    return powerLossNoted(makeRing(RingShape::Linear, tape, placed, 0, tape.at(), m_seed));
}

Ring IntervalRingWriter::wrapped() {
    for (;;) {
        // Begun on a page in the second half, so that the logs reach past 4FFFFh.
        const qint64 start = kBase + kRingSize / 2 + qint64(draw(127)) * kPage;
        const qint64 ringEnd = kBase + kRingSize;
        const qint64 limit = start + kRingSize - kPage;  // the page before the first stays blank
        Tape tape(start);
        Placements placed;
        int n = 0;
        bool setBack = false;
        powerLossAhead();
        while (tape.at() < ringEnd || (n < m_options.maxLogs && chance(60))) {
            powerLossDue(LossAt::Start, placed.empty());
            powerLossDue(LossAt::Middle, tape.at() >= start + (ringEnd - start) / 2);
            const RingLog log = nextLog(chance(15), 1 + int(draw(chance(30) ? 3000 : 600)));
            Tape trial = tape;
            trial.lay(log);
            if (trial.at() > limit) break;
            placed.emplace_back(log, tape.lay(log));
            ++n;
            if (m_options.clockSetBack && !setBack && tape.at() > ringEnd) {
                setClockBack();
                setBack = true;
            }
        }
        if (lossAt(LossAt::End) && placed.size() >= 2) {
            newestAfterALoss(placed[placed.size() - 2].first, placed.back().first);
            tape = layAgain(start, placed);
        }
        if (tape.at() <= ringEnd) continue;  // it has to reach round
        // The newest lost no power: the next log began after the one that did.
        if (m_options.powerLost &&
            (m_powerLoss != PowerLoss::NextDrawn ||
             std::count(m_powerLostNos.begin(), m_powerLostNos.end(), placed.back().first.logNo) != 0))
            continue;
        return powerLossNoted(makeRing(RingShape::Wrapped, tape, placed, 0, tape.at(), m_seed));
    }
}

Ring IntervalRingWriter::filled(RingShape shape, qint64 start, qint64 limit) {
    const qint64 lastPage = limit - kPage;
    for (;;) {
        Tape tape(start);
        Placements placed;
        powerLossAhead();
        // Logs of random length while a long one still fits before the last page.
        for (;;) {
            powerLossDue(LossAt::Start, placed.empty());
            powerLossDue(LossAt::Middle, tape.at() >= start + (limit - start) / 2);
            RingLog log = nextLog(chance(15), 1 + int(draw(chance(20) ? 3000 : 400)));
            Tape trial = tape;
            if (trial.lay(log).end > lastPage - 4 * kPage) {
                --m_logNo;  // not written: its number is the newest's
                break;
            }
            placed.emplace_back(log, tape.lay(log));
        }
        // The log before the newest lost its power while logging: no trailer.
        if (m_options.newestWithoutTrailer && !placed.empty()) {
            auto& [before, at] = placed.back();
            before.hasTrailer = false;
            before.summary.clear();
            before.last.reset();
            tape = layAgain(start, placed);
        }
        // Lost at the end: the newest begins right after the log before it, by the clock come back.
        if (lossAt(LossAt::End)) {
            if (placed.size() < 2) continue;
            losePower(placed.back().first);
            tape = layAgain(start, placed);
        }
        // The newest: its records (the runs written out before its trailer drawn again) cut to end in
        // the last page.
        const RingLog drawn = nextLog(false, int((limit - tape.at()) / 4) + 50);
        std::optional<RingLog> newest;
        for (qint64 k = qint64(drawn.records.size()); k > 0;) {
            RingLog trial = drawn;
            trial.records.resize(size_t(k));
            balance(trial);
            trial.hasTrailer = !m_options.newestWithoutTrailer;
            Tape t = tape;
            const qint64 end = t.lay(trial).end;
            if (end <= lastPage) break;
            if (end <= limit) {
                finish(trial);
                if (!trial.hasTrailer) {
                    trial.summary.clear();
                    trial.last.reset();
                }
                newest = trial;
                break;
            }
            k -= std::max<qint64>(1, (end - limit) / 8);
        }
        if (!newest || (m_options.powerLost && m_powerLoss != PowerLoss::NextDrawn)) continue;
        placed.emplace_back(*newest, tape.lay(*newest));
        return powerLossNoted(makeRing(shape, tape, placed, 0, tape.at(), m_seed));
    }
}

Ring IntervalRingWriter::linearFilled(int pages) {
    return filled(pages == 256 ? RingShape::Full : RingShape::Linear, kBase, kBase + qint64(pages) * kPage);
}

Ring IntervalRingWriter::gapped(qint32 firstHeader, int gapPages) {
    const qint64 start = kBase + (firstHeader - kRingStart);
    return filled(RingShape::Wrapped, start, start + kRingSize - qint64(gapPages) * kPage);
}

Ring IntervalRingWriter::any() {
    switch (draw(3)) {
        case 0:
            return linear();
        case 1:
            return wrapped();
        default:
            return full();
    }
}

void IntervalRingWriter::setClockBack() {
    m_clock = m_clock.addYears(-int(2 + draw(4)));
}

namespace {

// The overwritten log's unit that begins the page after the newest log's last one: whether it would
// have fitted in the erased rest of that page (an instrument never leaves a unit's room unused, so
// then the ring shows where the newest log stopped), and its gas when it is a data record. None where
// the oldest header begins that page: nothing of an overwritten log is left.
struct TailUnit {
    bool fits = false;
    int gas = -1;
};
std::optional<TailUnit> tailAfterNewest(const Ring& ring) {
    const qint64 end = (ring.newestEnd - kRingStart) % kRingSize;
    const qint64 rest = end % kPage ? pageOf(end) + kPage - end : 0;
    const qint64 tail = (pageOf((end + kRingSize - 1) % kRingSize) + kPage) % kRingSize;
    if (tail == ring.oldestHeader - kRingStart) return std::nullopt;
    const auto byte = [&](qint64 at) { return quint8(ring.bytes[int(tail + at)]); };
    const qint64 record = byte(0) == kMark && byte(1) == kMark ? 2 : 0;
    TailUnit t;
    if (byte(record) == kErased || (byte(record + 2) & 0x70) != 0) return t;  // a trailer
    t.fits = rest >= record + 4;
    t.gas = byte(record + 2) & 0x0F;
    return t;
}

bool tailAsWished(const Ring& ring, const RingLog& newest, const FullRingWish& wish) {
    const std::optional<TailUnit> t = tailAfterNewest(ring);
    if (!t) return false;
    // No room: the tail's first record of a gas the newest lists unless wished otherwise (one of a gas
    // it lacks tells where it stopped).
    if (wish.newestStop == FullRingWish::Stop::NoRoom)
        return !t->fits &&
               (t->gas < 0 ? wish.tailGasListed.value_or(true)
                           : (gasOf(newest, t->gas) != nullptr) == wish.tailGasListed.value_or(true));
    return t->fits && (!wish.tailGasListed || (gasOf(newest, t->gas) != nullptr) == *wish.tailGasListed);
}

}  // namespace

Ring IntervalRingWriter::full(const FullRingWish& wish) {
    for (int attempt = 0;; ++attempt) {
        if (std::optional<Ring> ring = tryFull(wish)) return *ring;
        if (attempt > 2000) throw std::runtime_error("no full ring fits the wish");
    }
}

std::optional<Ring> IntervalRingWriter::tryFull(const FullRingWish& wish) {
    // P, the log the newest one is writing over (its header gone), and O, the oldest surviving one.
    powerLossAhead();
    RingLog over = nextLog(chance(15), 150 + int(draw(1500)));
    over.hasTrailer = !wish.tailWithoutTrailer;
    powerLossDue(LossAt::Start, true);
    RingLog oldest = nextLog(chance(15), 1 + int(draw(600)));
    if (wish.oldestAtPageStart) oldest.startOnNewPage = *wish.oldestAtPageStart;
    Tape probe(0);
    probe.lay(over);
    const qint64 h0 = probe.lay(oldest).header;
    if (wish.oldestAtPageStart && (h0 % kPage == 0) != *wish.oldestAtPageStart) return std::nullopt;

    // Where the newest log's page erase cut the overwritten log: a page start after its header.
    const qint64 wholeTo = h0 % kPage ? pageOf(h0) : h0;
    std::vector<qint64> cuts;
    for (qint64 c = kPage; c <= h0; c += kPage)
        if ((wholeTo - c) / kPage >= wish.minGapPages) cuts.push_back(c);
    if (cuts.empty()) return std::nullopt;
    const qint64 cut0 = cuts[draw(quint32(cuts.size()))];
    if (wish.newestAlone && wish.minGapPages == 0 && cut0 != h0) return std::nullopt;

    // Shift the two by whole pages to where they are wished.
    qint64 shift = 0;
    if (wish.newestEndsAtRingEnd) {
        shift = kRingSize - cut0;
    } else if (wish.oldestPage) {
        const qint64 lo = pageOf(wish.oldestPage->first - kRingStart);
        const qint64 hi = pageOf(wish.oldestPage->second - kRingStart);
        shift = lo + qint64(draw(quint32((hi - lo) / kPage + 1))) * kPage - pageOf(h0);
    } else {
        shift = qint64(draw(256)) * kPage;
    }
    const qint64 base = kBase + shift;

    Tape tape(base);
    Placements placed;
    placed.emplace_back(over, tape.lay(over));
    placed.emplace_back(oldest, tape.lay(oldest));
    const qint64 cut = base + cut0;
    const qint64 lastPage = cut + kRingSize - kPage;  // the newest log ends in this page
    const qint64 ringEnd = ((placed[1].second.header / kRingSize) + 1) * kRingSize;

    // Logs of random length until the newest one can be made to end in that page.
    const qint64 room = 1200 * 4 + 4 * kPage;
    bool setBack = false;
    while (lastPage - tape.at() > room) {
        if (wish.clockSetBack && !setBack && lastPage - tape.at() < 3 * room) {
            setClockBack();
            setBack = true;
        }
        powerLossDue(LossAt::Middle, tape.at() >= cut + kRingSize / 2);
        RingLog log = nextLog(chance(15), 1 + int(draw(1200)));
        Tape trial = tape;
        const Tape::Placed p = trial.lay(log);
        if (p.header < ringEnd && p.end > ringEnd && wish.crossingBarHole && !log.barHole && log.hasTrailer) {
            log.barHole = true;  // the same bytes' length: only its tags change
            log.interval = quint16(1 + draw(10));
            finish(log);
        }
        placed.emplace_back(log, tape.lay(log));
    }
    // Short logs until the newest one begins on the last page.
    while (wish.newestAlone && tape.at() <= lastPage - kPage) {
        const RingLog log = nextLog(false, 1 + int(draw(4)));
        Tape trial = tape;
        if (trial.lay(log).end > lastPage) return std::nullopt;
        placed.emplace_back(log, tape.lay(log));
    }

    // Lost at the end: the newest begins right after the log before it, by the clock come back.
    if (lossAt(LossAt::End)) {
        if (placed.size() < 3) return std::nullopt;
        losePower(placed.back().first);
        tape = layAgain(base, placed);
    }
    const bool afterLoss = m_powerLoss == PowerLoss::Lost;

    // The newest log, one record at a time up to the end wished for.
    RingLog newest = nextLog(false, 0);
    if (wish.newestEndsAtRingEnd) {
        // Three gases: a trailer of 68 bytes ends a page exactly after records from the page start.
        while (newest.gases.size() > 3) newest.gases.pop_back();
        for (int slot = 0; newest.gases.size() < 3; ++slot)
            if (!gasOf(newest, slot)) newest.gases.push_back(randomGas(slot));
        std::sort(newest.gases.begin(), newest.gases.end(),
                  [](const RingGas& a, const RingGas& b) { return a.slot < b.slot; });
    }
    newest.startOnNewPage = !wish.newestSharesPage && !afterLoss;
    newest.hasTrailer = wish.newestStop == FullRingWish::Stop::Trailer;
    if (wish.clockSetBack && !setBack) setClockBack();
    const qint64 trailerSize = 4 + 19 * qint64(newest.gases.size()) + 7;
    Tape::Placed p;
    tape.startLog(newest, p);
    if (wish.newestAlone && p.header != lastPage) return std::nullopt;
    // Without a trailer: records up to a place in the last page where the instrument stopped, or up
    // to its end.
    const qint64 stopAt = wish.newestStop == FullRingWish::Stop::WithRoom
                              ? lastPage + 8 + qint64(draw(kPage - 16))
                              : lastPage + kPage;
    // Every listed gas sampled each interval, in a log without its trailer too: the runs that bring
    // each to as many samples as the others follow its records.
    std::vector<RingRecord> balancing;
    qint64 balancedEnd = tape.at();
    for (bool first = true; !newest.hasTrailer; first = false) {
        RingRecord r = randomRecord(newest, first);
        RingLog with = newest;
        with.records.push_back(r);
        const std::vector<RingRecord> evened = balancingRecords(with);
        Tape trial = tape;
        trial.layRecord(r);
        for (const RingRecord& b : evened) trial.layRecord(b);
        if (!first && (trial.at() > lastPage + kPage || balancedEnd >= stopAt)) break;
        if (trial.at() > lastPage + kPage) return std::nullopt;
        newest.records.push_back(r);
        tape.layRecord(r);
        balancing = evened;
        balancedEnd = trial.at();
    }
    // With a trailer: the runs written out before it included.
    for (bool first = true; newest.hasTrailer; first = false) {
        balancing = balancingRecords(newest);
        Tape trial = tape;
        for (const RingRecord& r : balancing) trial.layRecord(r);
        const qint64 end = trial.endWithTrailer(trailerSize);
        if (!first && (wish.newestEndsAtRingEnd ? end == lastPage + kPage : end > lastPage)) break;
        if (end > lastPage + kPage) return std::nullopt;
        RingRecord r = randomRecord(newest, first);
        if (wish.newestEndsAtRingEnd && !first) r.newSection = false;
        newest.records.push_back(r);
        tape.layRecord(r);
    }
    for (const RingRecord& r : balancing) {
        newest.records.push_back(r);
        tape.layRecord(r);
    }
    const QDateTime clock = m_clock;
    finish(newest);
    m_clock = std::max(clock, m_clock);
    if (newest.summary.size() != newest.gases.size()) return std::nullopt;
    if (newest.hasTrailer) {
        tape.layTrailer(newest);
    } else {
        newest.summary.clear();
        newest.last.reset();
    }
    p.end = tape.at();
    if (wish.newestSharesPage && p.header % kPage == 0) return std::nullopt;
    if (wish.crossingBarHole && p.header < ringEnd && p.end > ringEnd) return std::nullopt;
    placed.emplace_back(newest, p);

    const qint64 end = p.end;
    const qint64 erasedTo = end % kPage ? pageOf(end) + kPage : end;
    if (erasedTo - kRingSize != cut || placed[0].second.header >= cut || placed[1].second.header < cut)
        return std::nullopt;
    if (wish.oldestCrossesRingEnd && !(placed[1].second.header < ringEnd && placed[1].second.end > ringEnd))
        return std::nullopt;
    if (wish.crossingBarHole) {
        bool found = false;
        for (const auto& [log, at] : placed)
            found = found || (at.header >= cut && at.header < ringEnd && at.end > ringEnd && log.barHole);
        if (!found) return std::nullopt;
    }
    Ring ring = makeRing(RingShape::Full, tape, placed, cut, end, m_seed);
    if (wish.oldestPage && (pageOf(ring.oldestHeader) < pageOf(wish.oldestPage->first) ||
                            pageOf(ring.oldestHeader) > pageOf(wish.oldestPage->second)))
        return std::nullopt;
    if (wish.tailCrossesRingEnd &&
        !(ring.newestEnd > ring.oldestHeader && pageOf(ring.oldestHeader) > kRingStart))
        return std::nullopt;
    if (!newest.hasTrailer && !tailAsWished(ring, newest, wish)) return std::nullopt;
    if (m_options.powerLost && m_powerLoss != PowerLoss::NextDrawn) return std::nullopt;
    return powerLossNoted(ring);
}

}  // namespace testimage
