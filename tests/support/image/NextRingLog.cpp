/*
 * Builds the bytes of an interval ring as they stand after one more log is written behind the
 * newest one. RingTape works on a copy of the ring and erases each page as writing enters it, so
 * older logs lose whole pages. NextLogOf draws a log that continues the ring, WithNextLog lays all
 * or part of it down, and LoggedBetweenReads combines the two into a before and after pair that
 * differ by one sample and the trailer.
 */
#include "tests/support/image/NextRingLog.h"

#include <QDate>
#include <QTime>

namespace testimage {

namespace {

constexpr qint32 kRingStart = 0x40000, kRingSize = 0x10000, kPage = 0x100;

// Writes at ring offsets, round the ring's end, erasing each page as the writing enters it.
class RingTape {
public:
    RingTape(QByteArray& bytes, qint32 at) : m_bytes(bytes), m_at(at) { erasePage(); }
    void reserve(qint32 n) {
        if (m_at % kPage + n > kPage) nextPage();
    }
    void write(const QByteArray& out) {
        for (char b : out) {
            // A page filled to its last byte leaves m_at on the next page without erasing it; that
            // page keeps its old bytes until one more byte is written.
            if (m_at % kPage == 0 && !m_fresh) erasePage();
            m_fresh = false;
            m_bytes[m_at] = b;
            m_at = (m_at + 1) % kRingSize;
        }
    }

private:
    void nextPage() {
        m_at = (m_at / kPage * kPage + kPage) % kRingSize;
        erasePage();
    }
    void erasePage() {
        m_bytes.replace(m_at / kPage * kPage, kPage, QByteArray(kPage, char(0xFF)));
        m_fresh = true;
    }
    QByteArray& m_bytes;
    qint32 m_at;
    bool m_fresh = true;  // the page at m_at was erased on entering it
};

}  // namespace

QByteArray WithNextLog(const Ring& ring, const RingLog& next) {
    return WithNextLog(ring, next, next.records.size(), true);
}

QByteArray WithNextLog(const Ring& ring, const RingLog& next, size_t records, bool trailer) {
    QByteArray bytes = ring.bytes;
    const qint32 end = ring.newestEnd - kRingStart;
    // Rounds up to a page start: an end at 4B123h gives offset B200h, an end already on a page
    // start stays, and one in the last page wraps to 0.
    RingTape tape(bytes, ((end + kPage - 1) / kPage * kPage) % kRingSize);
    tape.write(next.headerBytes());
    for (size_t k = 0; k < records && k < next.records.size(); ++k) {
        const RingRecord& r = next.records[k];
        // A section mark and its first record take 6 bytes together, so a page end never parts
        // them.
        tape.reserve(r.newSection ? 6 : 4);
        if (r.newSection) tape.write(QByteArray(2, char(0xEE)));
        QByteArray out;
        out.append(char(r.word >> 8));
        out.append(char(r.word & 0xFF));
        out.append(char(r.sample ? (0x80 | r.gas) : r.gas));
        out.append(char(r.countOrStatus));
        tape.write(out);
    }
    if (!trailer) return bytes;
    const QByteArray bytesOfTrailer = next.trailerBytes();
    tape.reserve(qint32(bytesOfTrailer.size()));
    tape.write(bytesOfTrailer);
    return bytes;
}

RingLog NextLogOf(const Ring& ring, IntervalRingWriter& writer, int records) {
    const StoredInterval& newest = ring.logs.back();
    const qint64 lastSample = newest.start + qint64(newest.records()) * newest.interval;
    // Seconds counted from 1899-12-30, as the conversion below shows.
    const qint64 s = lastSample + 3600;
    const QDateTime start(QDate(1899, 12, 30).addDays(s / 86400),
                          QTime::fromMSecsSinceStartOfDay(int(s % 86400) * 1000), Qt::UTC);
    RingLog log = writer.randomLog(start, false, records);
    log.logNo = quint16(newest.logNo + 1);
    log.serialNo = newest.names.section(QLatin1Char('_'), -1).toLatin1();
    return log;
}

std::optional<LoggedBetween> LoggedBetweenReads(const Ring& base, IntervalRingWriter& writer, int most) {
    for (int n = 1; n <= most; ++n) {
        LoggedBetween l;
        l.newest = NextLogOf(base, writer, n);
        const RingRecord& last = l.newest.records.back();
        // The page search below compares four record bytes at a page start, which a section mark
        // would push back.
        if (l.newest.records.size() < 2 || !last.sample || last.newSection || last.countOrStatus != 1)
            continue;
        l.before = WithNextLog(base, l.newest, l.newest.records.size() - 1, false);
        l.after = WithNextLog(base, l.newest, l.newest.records.size(), true);
        QByteArray sample;
        for (int b : {last.word >> 8, last.word & 0xFF, 0x80 | last.gas, 1}) sample.append(char(b));
        // A last sample that landed inside a page leaves begun at -1, and a longer log is drawn.
        for (qint32 page = 0; page < kRingSize && l.begun < 0; page += kPage)
            if (l.after.mid(page, 4) == sample && l.before.mid(page, 4) != sample)
                l.begun = kRingStart + page;
        if (l.begun < 0) continue;
        l.newestHeader = kRingStart + ((base.newestEnd - kRingStart + kPage - 1) / kPage * kPage) % kRingSize;
        for (const StoredInterval& s : base.logs)
            l.headerLost =
                l.headerLost || (s.header >= l.begun && s.header < l.begun + kPage &&
                                 l.before.mid(s.header - kRingStart, 2) == QByteArray(2, char(0xEE)));
        return l;
    }
    return std::nullopt;
}

}  // namespace testimage
