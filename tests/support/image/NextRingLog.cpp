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
    QByteArray bytes = ring.bytes;
    const qint32 end = ring.newestEnd - kRingStart;
    RingTape tape(bytes, ((end + kPage - 1) / kPage * kPage) % kRingSize);
    tape.write(next.headerBytes());
    for (const RingRecord& r : next.records) {
        tape.reserve(r.newSection ? 6 : 4);
        if (r.newSection) tape.write(QByteArray(2, char(0xEE)));
        QByteArray out;
        out.append(char(r.word >> 8));
        out.append(char(r.word & 0xFF));
        out.append(char(r.sample ? (0x80 | r.gas) : r.gas));
        out.append(char(r.countOrStatus));
        tape.write(out);
    }
    const QByteArray trailer = next.trailerBytes();
    tape.reserve(qint32(trailer.size()));
    tape.write(trailer);
    return bytes;
}

RingLog NextLogOf(const Ring& ring, IntervalRingWriter& writer, int records) {
    const StoredInterval& newest = ring.logs.back();
    const qint64 lastSample = newest.start + qint64(newest.records()) * newest.interval;
    const qint64 s = lastSample + 3600;
    const QDateTime start(QDate(1899, 12, 30).addDays(s / 86400),
                          QTime::fromMSecsSinceStartOfDay(int(s % 86400) * 1000), Qt::UTC);
    RingLog log = writer.randomLog(start, false, records);
    log.logNo = quint16(newest.logNo + 1);
    log.serialNo = newest.names.section(QLatin1Char('_'), -1).toLatin1();
    return log;
}

}  // namespace testimage
