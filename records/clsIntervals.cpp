#include "records/clsIntervals.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>

#include <exception>
#include <stdexcept>

#include "core/modBinaryDump.h"
#include "core/modTrendFile.h"
#include "platform/Trace.h"
#include "records/IntervalUnits.h"

namespace bd = modBinaryDump;
using records::DamagedUnit;

namespace {

// The first log-header mark at or after `from` in the bytes of one read, or -1.
int headerMarkFrom(const QByteArray& bytes, int from) {
    for (int q = qMax(from, 0); q + bd::kHeaderKindOffset < bytes.size(); ++q)
        if (bd::MarkAt(bytes, q) && bd::IsHeaderKind(quint8(bytes[q + bd::kHeaderKindOffset]))) return q;
    return -1;
}

// A ring with no page blank throughout has been written round: the pages after its newest log, and
// its first page, may continue a log whose header the instrument wrote over.
bool ringHasBlankPage(const QByteArray& image) {
    for (qint32 a = bd::kIntervalStart; a <= bd::kIntervalLastPage; a += bd::kPageSize)
        if (bd::IsBlankPage(image, a)) return true;
    return false;
}

}  // namespace

// One walk of the ring, unit by unit: a log header, a data section's mark, a data record, a trailer
// or FFh to the end of the page. Whatever is none of them is named once and never read as something
// else: the log it struck keeps what it got, and the walk goes on at the next log header.
class clsIntervals::Walk {
public:
    Walk(clsIntervals& logs, const QByteArray& image, const bd::RingRange& range)
        : m_logs(logs), m_image(image), m_mode(range.mode), m_end(range.end), m_pos(range.start) {
        // The first read begins at start, which may lie inside its page: it ends with that page, so
        // the next page is read once, whole, by the page step instead of also from this read's tail.
        m_bytes = bd::ReadDumpBytes(image, m_pos, bd::kPageSize - m_pos % bd::kPageSize);
        m_bytesAt = m_pos;
        m_quiet = m_tailLeft = !ringHasBlankPage(image);
        m_inSection = m_quiet;
        m_sinceYield.start();
    }

    bool run() {
        try {
            lookBeforeStart();
            while (step()) m_logs.yieldNow(m_sinceYield);
            closeTrendFile();
            return !m_logs.m_refused && !m_cut;
        } catch (const std::exception& e) {
            qCWarning(lcCaught) << "interval trend walk ended:" << e.what();
            // A header that cannot be read whole cannot name its log truly: that log is never stored.
            if (m_inHeader && m_log) m_log->setError(true);
            return false;
        }
    }

private:
    // The walk starts at the first whole header after the ring's gap (or from 40000h). What lies
    // between the gap and it is the tail of an overwritten log, save a header whose mark or kind byte
    // changed: that log is named, not passed over.
    void lookBeforeStart() {
        const qint32 start = m_pos;
        const qint32 startPage = start - start % bd::kPageSize;
        for (qint32 page = pageAfterGap(startPage);; page = nextRingPage(page)) {
            const QByteArray bytes = bd::ReadDumpBytes(m_image, page, bd::kPageSize);
            for (int at = 0; at < bytes.size() && (page != startPage || page + at < start); ++at)
                if (records::DamagedIntervalUnitAt(bytes, at) == DamagedUnit::Header) {
                    name(page + at, records::kDamagedHeader);
                    return;
                }
            if (page == startPage) return;
        }
    }

    // The first page of the run of pages in use that leads, round the ring's end if need be, to the
    // start's page; 40000h in a ring with no blank page, whose start is its first header from there.
    qint32 pageAfterGap(qint32 startPage) const {
        if (m_tailLeft) return bd::kIntervalStart;
        qint32 page = startPage;
        for (qint32 prev = previousRingPage(page); prev != startPage && !bd::IsBlankPage(m_image, prev);
             prev = previousRingPage(prev))
            page = prev;
        return page;
    }

    static qint32 nextRingPage(qint32 page) {
        return page == bd::kIntervalLastPage ? bd::kIntervalStart : page + bd::kPageSize;
    }
    static qint32 previousRingPage(qint32 page) {
        return page == bd::kIntervalStart ? bd::kIntervalLastPage : page - bd::kPageSize;
    }

    // One unit, or the step to the next page. False when the walk ends.
    bool step() {
        if (m_st >= m_bytes.size()) return nextPage();
        const bool more = bd::MarkAt(m_bytes, m_st) ? atMark() : atOther();
        m_pos -= m_pos % bd::kPageSize;
        return more;
    }

    bool atMark() {
        if (!bd::InRange(m_bytes, m_st, bd::kHeaderKindOffset + 1))
            return lose(records::kRunsPastItsPage, true);
        const quint8 kind = quint8(m_bytes[m_st + bd::kHeaderKindOffset]);
        const DamagedUnit damaged = records::DamagedIntervalUnitAt(m_bytes, m_st);
        if (damaged == DamagedUnit::None) {
            if (bd::IsHeaderKind(kind)) return header();
            if (records::IsIntervalTrailerTag(kind)) return trailer();
        }
        switch (damaged) {
            case DamagedUnit::Header:
                return lose(records::kDamagedHeader);
            case DamagedUnit::Trailer:
                return damagedTrailer(false);
            case DamagedUnit::None:
                break;
        }
        if (!records::IsIntervalRecordKind(kind)) return lose(records::kNotARecord);
        // A data section: records from mark + 2 on, up to the next mark, across pages.
        if (m_open)
            openTrendFile();
        else if (!overwrittenTail())
            return lose(records::kSectionWithNoLog);
        m_inSection = true;
        m_st += 2;
        return true;
    }

    bool atOther() {
        // Where a mark is due, a header whose mark changed is a place without its mark.
        switch (records::DamagedIntervalUnitAt(m_bytes, m_st)) {
            case DamagedUnit::Header:
                return lose(m_inSection ? records::kDamagedHeader : records::kNoRecordMark);
            case DamagedUnit::Trailer:
                return damagedTrailer(true);
            case DamagedUnit::None:
                break;
        }
        if (quint8(m_bytes[m_st]) == bd::kErased) {
            // The records of this page end here; they go on at the next page.
            if (records::AllErased(m_bytes, m_st)) return nextPage();
            if (!m_inSection) return lose(records::kNoRecordMark);
            return damagedUnit(m_st == 0 ? records::kBlankStartNotBlank : records::kNotARecord);
        }
        if (records::IsIntervalRecordAt(m_bytes, m_st) && (m_inSection || overwrittenTail())) return record();
        return damagedUnit(m_inSection ? records::kNotARecord : records::kNoRecordMark);
    }

    bool header() {
        if (records::IntervalHeaderEnd(m_bytes, m_st) < 0) return lose(records::kRunsPastItsPage, true);
        closeLog();
        m_log = m_logs.itemOrAdd(records::ImageKey(m_pos));
        m_log->setInstrument(m_logs.Instruments());
        m_log->ClearDatas();
        const qint32 headerAt = m_bytesAt + m_st;
        m_inHeader = true;
        m_log->SetHeader(m_bytes, m_st);
        m_inHeader = false;
        m_open = true;
        m_lost = m_quiet = false;
        if (records::IsBadDate(m_log->Header().Dates))
            m_logs.addDamage(records::kIntervalPage, headerAt, records::kBadDateStored);
        return true;
    }

    bool trailer() {
        const int end = records::IntervalTrailerEnd(m_bytes, m_st);
        if (end < 0) return lose(records::kTrailerWithoutEnd, true);
        closeTrendFile();
        m_inSection = false;
        if (m_open) {
            readTrailer();
        } else if (overwrittenTail()) {
            m_st = end;
        } else {
            return lose(records::kTrailerWithNoLog);
        }
        return true;
    }

    void readTrailer() {
        const qint32 at = m_bytesAt + m_st;
        const bool badDate = records::IntervalTrailerHasBadDate(m_bytes, m_st);
        m_log->SetTrailer(m_bytes, m_st);
        m_open = false;
        if (badDate) m_logs.addDamage(records::kIntervalPage, at, records::kBadDateStored);
    }

    // A trailer laid out whole behind a changed mark byte is its log's summary as written; one whose
    // kind byte changed cannot tell its first gas, and its log goes without.
    bool damagedTrailer(bool kindWhole) {
        const int end = records::IntervalTrailerEnd(m_bytes, m_st);
        name(m_bytesAt + m_st, records::kDamagedTrailer);
        closeTrendFile();
        m_inSection = false;
        if (m_open && kindWhole) readTrailer();
        closeLog();
        m_st = end;
        return true;
    }

    bool record() {
        if (!m_open || m_quiet || m_barred) {
            m_st += 4;  // the record's size, as SetData consumes it
            return true;
        }
        try {
            m_log->SetData(m_bytes, m_st, m_trendFile);
            return true;
        } catch (const records::DamagedLogError& e) {
            // The log's own bytes carry it past the calendar: it is dropped, named as such, and the
            // walk goes on at the next header; the walk still ends False.
            m_trendFile.close();
            m_fileOpen = false;
            m_logs.dropDamagedLog(*m_log, m_created.value(m_log->TrendFilePath()) == m_log.get(), e.what());
            m_lost = m_cut = true;
            return lose(nullptr);
        }
    }

    // One damaged record among whole ones is passed over and its log goes on; anything else loses
    // the rest of the log.
    bool damagedUnit(const char* what) {
        if (m_open && m_inSection && !m_quiet && recordsFollow(m_st + 4)) {
            name(m_bytesAt + m_st, what);
            m_st += 4;
            return true;
        }
        return lose(what);
    }

    // From `from` to the next mark or to FFh up to the page's end, whole data records only.
    bool recordsFollow(int from) const {
        for (int p = from; p < m_bytes.size(); p += 4) {
            if (bd::MarkAt(m_bytes, p)) return true;
            if (quint8(m_bytes[p]) == bd::kErased) return records::AllErased(m_bytes, p);
            if (!records::IsIntervalRecordAt(m_bytes, p) ||
                records::DamagedIntervalUnitAt(m_bytes, p) != DamagedUnit::None)
                return false;
        }
        return true;
    }

    // Damage the ring's structure does not get over: named (once until the next header), the log it
    // struck keeps what it got, and the walk goes on at the next log header. A unit cut by its page
    // end would end the walk: it goes on, but ends False.
    bool lose(const char* what, bool cut = false) {
        if (!m_lost && what) name(m_bytesAt + m_st, what);
        m_lost = true;
        m_cut = m_cut || cut;
        closeLog();
        m_quiet = false;
        for (int from = m_st + 1;; from = 0) {
            const int found = headerMarkFrom(m_bytes, from);
            if (found >= 0) {
                m_st = found;
                return true;
            }
            if (!nextPage()) return false;
        }
    }

    // In a ring written round, what lies at a page start after a finished log, up to the next header,
    // is the tail of the log the instrument was writing over: passed over without a word, once.
    bool overwrittenTail() {
        if (m_quiet) return true;
        if (m_open || m_lost || !m_tailLeft || m_st != 0) return false;
        m_quiet = m_inSection = true;
        m_tailLeft = false;
        return true;
    }

    void name(qint64 at, const char* what) { m_logs.addDamage(records::kIntervalPage, at, what); }

    bool nextPage() {
        const bool more =
            bd::NextDumpPage(m_image, m_mode, m_end, m_pos, m_st, bd::kPageSize, m_bytes, m_blank);
        m_bytesAt = m_pos;
        return more;
    }

    void openTrendFile() {
        if (m_fileOpen) return;
        const QString trendPath = m_log->TrendFilePath();
        // A file that another stored log owns is never written over: this log's records are passed
        // over instead.
        m_barred = false;
        if (!m_created.contains(trendPath)) {
            const bool existed = QFile::exists(trendPath);
            m_barred = m_log->TrendFileOfAnotherLog();
            if (!m_barred && !existed) {
                m_created.insert(trendPath, m_log.get());
                m_log->setMadeTrendFile(true);
            }
        } else if (clsInterval* maker = m_created.value(trendPath); maker != m_log.get()) {
            maker->setMadeTrendFile(false);  // two logs' file is neither's to take away
        }
        if (m_barred)
            m_logs.refuseLog(*m_log);
        else if (!m_trendFile.open(trendPath))
            throw std::runtime_error("cannot open the trend file");
        m_fileOpen = true;
    }

    void closeTrendFile() {
        if (!m_fileOpen) return;
        m_fileOpen = false;
        if (!m_barred && !m_trendFile.close()) throw std::runtime_error("cannot write the trend file");
    }

    void closeLog() {
        closeTrendFile();
        m_open = m_inSection = false;
    }

    clsIntervals& m_logs;
    const QByteArray& m_image;
    int m_mode;
    qint32 m_end;
    qint32 m_pos;     // the position of the current read (its page start after the first unit)
    int m_st = 0;     // the unit's index in the read
    int m_blank = 0;  // blank pages in a row
    QByteArray m_bytes;
    qint32 m_bytesAt;  // the image address of m_bytes[0]

    Ptr m_log;                 // the log whose header was read last
    bool m_open = false;       // its trailer not yet read
    bool m_inSection = false;  // data records may follow
    bool m_inHeader = false;
    bool m_lost = false;      // damage named; passing over up to the next header
    bool m_quiet = false;     // passing over the tail of an overwritten log
    bool m_tailLeft = false;  // such a tail may still follow the newest log
    bool m_cut = false;       // a unit ran over the end of its page

    modTrendFile::TrendFileWriter m_trendFile;
    bool m_fileOpen = false;
    bool m_barred = false;
    // Trend files this walk brought into being, with the log that did: a damaged log's own file is
    // taken away again, as nothing will ever read it.
    QHash<QString, clsInterval*> m_created;
    QElapsedTimer m_sinceYield;
};

void clsIntervals::yieldNow(QElapsedTimer& sinceYield) {
    if (sinceYield.elapsed() < kYieldEveryMs) return;
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
    sinceYield.restart();
}

bool clsIntervals::ReadBinaryLog(const QString& fpath) {
    // The message loop runs during the walk; a second walk of the same collection must not start inside it.
    if (m_reading) return false;
    QByteArray image;
    if (!bd::LoadDump(fpath, &image)) return false;
    const bd::RingRange range = bd::FindIntervalTrendRange(image);
    if (range.start == -1 || range.mode == 0) return false;
    m_reading = true;
    m_refused = false;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_reading};
    return Walk(*this, image, range).run();
}
void clsIntervals::refuseLog(clsInterval& log) {
    if (log.Error()) return;  // one line per log, not one per data section
    log.setError(true);
    m_refused = true;
    addFailLine(QStringLiteral("Interval Trend log %1 not stored: its trend file belongs to another log")
                    .arg(log.Header().Names));
}

void clsIntervals::dropDamagedLog(clsInterval& log, bool madeItsTrendFile, const char* why) {
    log.setError(true);
    const QString path = log.TrendFilePath();
    bool shared = false;
    for (const auto& [key, other] : *this)
        shared = shared || (other.get() != &log && other->TrendFilePath() == path);
    if (madeItsTrendFile && !shared) QFile::remove(path);
    const QString line = QStringLiteral("Interval Trend log %1 damaged, not stored: %2")
                             .arg(log.Header().Names, QString::fromUtf8(why));
    addFailLine(line);
}
