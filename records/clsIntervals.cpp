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
using records::IntervalUnit;

namespace {

// The first log-header mark at or after `from` in the bytes of one read, or -1.
int headerMarkFrom(const QByteArray& bytes, int from) {
    for (int q = qMax(from, 0); q + bd::kHeaderKindOffset < bytes.size(); ++q)
        if (bd::MarkAt(bytes, q) && bd::IsHeaderKind(quint8(bytes[q + bd::kHeaderKindOffset]))) return q;
    return -1;
}

}  // namespace

// One walk of the ring, unit by unit (records/IntervalUnits.h says what stands at each place).
// Whatever is none of the units is named once and never read as something else: the log it struck
// keeps what it got, and the walk goes on at the next log header.
//
// Three starts of the one walk: a linear ring from its first header up to its blank pages; a wrapped
// ring from the first header after its blank gap, round the ring's end, up to the gap; a ring written
// round (no blank page) from its oldest surviving header round the ring back to it, where what lies
// after the newest log is the tail of the log the newest wrote over.
class clsIntervals::Walk {
public:
    Walk(clsIntervals& logs, const QByteArray& image, const bd::RingRange& range)
        : m_logs(logs), m_image(image), m_range(range), m_mode(range.mode), m_pos(range.start) {
        // The first read begins at start, which may lie inside its page: it ends with that page, so
        // the next page is read once, whole, by the page step instead of also from this read's tail.
        m_bytes = bd::ReadDumpBytes(image, m_pos, bd::kPageSize - m_pos % bd::kPageSize);
        m_bytesAt = m_pos;
        m_sinceYield.start();
    }

    bool run() {
        try {
            if (m_range.newest < 0) lookBeforeStart();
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
    enum class State {
        BetweenLogs,  // no log open: a header is due
        InLog,        // a header read: a data section's mark or the trailer is due
        InSection,    // the open log's data records, up to the next mark
        Lost,         // damage named: on to the next header without naming more
        Tail,         // past the newest log of a ring written round: passed without a word
    };

    // A wrapped ring starts at the first whole header after its gap. What lies between the gap and it
    // is the tail of an overwritten log, save a header whose mark or kind byte changed: that log is
    // named, not passed over.
    void lookBeforeStart() {
        const qint32 start = m_pos;
        const qint32 startPage = start - start % bd::kPageSize;
        for (qint32 page = pageAfterGap(startPage);; page = nextRingPage(page)) {
            const QByteArray bytes = bd::ReadDumpBytes(m_image, page, bd::kPageSize);
            for (int at = 0; at < bytes.size() && (page != startPage || page + at < start); ++at)
                if (records::DamagedIntervalUnitAt(bytes, at) == DamagedUnit::Header) {
                    name(page + at, records::kDamagedHeader);
                    // What follows it up to the start is that log's: named with it.
                    m_state = State::Lost;
                    return;
                }
            if (page == startPage) return;
        }
    }

    // The first page of the run of pages in use that leads, round the ring's end if need be, to the
    // start's page.
    qint32 pageAfterGap(qint32 startPage) const {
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
        if (m_wrapped && m_bytesAt + m_st >= m_range.start) return backAtStart();
        if (m_st >= m_bytes.size()) return nextPage();
        const bool more = m_state == State::Tail ? passTail() : unit();
        m_pos -= m_pos % bd::kPageSize;
        return more;
    }

    bool logOpen() const { return m_state == State::InLog || m_state == State::InSection; }

    bool unit() {
        if (bd::MarkAt(m_bytes, m_st) && !bd::InRange(m_bytes, m_st, bd::kHeaderKindOffset + 1))
            return lose(records::kRunsPastItsPage, true);
        const records::LogHeader* section = m_state == State::InSection ? &m_log->Header() : nullptr;
        const records::UnitAt u = records::IntervalUnitAt(m_bytes, m_st, section);
        switch (u.unit) {
            case IntervalUnit::Header:
                return header();
            case IntervalUnit::SectionMark:
                return sectionMark();
            case IntervalUnit::Record:
                return record();
            case IntervalUnit::Trailer:
                return trailer();
            case IntervalUnit::BlankRest:
                return nextPage();
            case IntervalUnit::DamagedHeader:
                return lose(u.damage);
            case IntervalUnit::DamagedTrailer:
                // A trailer laid out whole behind a changed mark byte is its log's summary as
                // written; one whose kind byte changed cannot tell its first gas.
                return damagedTrailer(!bd::MarkAt(m_bytes, m_st));
            case IntervalUnit::DamagedRecord:
                return damagedRecord(u.damage);
            case IntervalUnit::Damaged:
                return lose(u.damage);
        }
        return lose(records::kNotARecord);
    }

    bool header() {
        if (records::IntervalHeaderEnd(m_bytes, m_st) < 0) return lose(records::kRunsPastItsPage, true);
        closeLog();
        m_log = m_logs.itemOrAdd(records::ImageKey(m_pos));
        m_log->setInstrument(m_logs.Instruments());
        m_log->ClearDatas();
        m_logAt = m_bytesAt + m_st;
        const records::FieldDamage field = records::IntervalHeaderDamage(m_bytes, m_st);
        m_inHeader = true;
        m_log->SetHeader(m_bytes, m_st);
        m_inHeader = false;
        m_state = State::InLog;
        // A field that names what the instrument never writes, or a date no calendar holds: the log
        // is kept as read, and named.
        if (field.what) name(m_bytesAt + field.at, field.what);
        if (records::IsBadDate(m_log->Header().Dates)) name(m_logAt, records::kBadDateStored);
        return true;
    }

    // A data section: records from mark + 2 on, up to the next mark, across pages.
    bool sectionMark() {
        if (!logOpen()) return lose(records::kSectionWithNoLog);
        openTrendFile();
        m_state = State::InSection;
        m_st += 2;
        return true;
    }

    bool trailer() {
        const int end = records::IntervalTrailerEnd(m_bytes, m_st);
        if (end < 0) return lose(records::kTrailerWithoutEnd, true);
        if (!logOpen()) return lose(records::kTrailerWithNoLog);
        closeTrendFile();
        readTrailer();
        return true;
    }

    void readTrailer() {
        const qint32 at = m_bytesAt + m_st;
        const bool badDate = records::IntervalTrailerHasBadDate(m_bytes, m_st);
        m_log->SetTrailer(m_bytes, m_st);
        logClosed();
        if (badDate) name(at, records::kBadDateStored);
    }

    // The log is whole; after the newest log of a ring written round comes the overwritten tail.
    void logClosed() { m_state = m_logAt == m_range.newest ? State::Tail : State::BetweenLogs; }

    bool damagedTrailer(bool kindWhole) {
        const int end = records::IntervalTrailerEnd(m_bytes, m_st);
        if (end < 0) return lose(records::kDamagedTrailer);
        name(m_bytesAt + m_st, records::kDamagedTrailer);
        closeTrendFile();
        if (logOpen() && kindWhole) {
            readTrailer();
        } else if (logOpen()) {
            logClosed();
        } else {
            m_state = State::BetweenLogs;
        }
        m_st = end;
        return true;
    }

    bool record() {
        if (m_barred) {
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
            m_state = State::Lost;
            m_cut = true;
            return lose(nullptr);
        }
    }

    // One damaged record among whole ones is passed over and its log goes on; anything else loses
    // the rest of the log.
    bool damagedRecord(const char* what) {
        if (m_state == State::InSection &&
            records::IntervalRecordsFollow(m_bytes, m_st + 4, m_log->Header())) {
            name(m_bytesAt + m_st, what);
            m_st += 4;
            return true;
        }
        return lose(what);
    }

    // Damage the ring's structure does not get over: named (once until the next header), the log it
    // struck keeps what it got, and the walk goes on at the next log header. A unit cut by its page
    // end would end the walk: it goes on, but ends False.
    bool lose(const char* what, bool cut = false) {
        if (m_state != State::Lost && what) name(m_bytesAt + m_st, what);
        closeLog();
        m_state = State::Lost;
        m_cut = m_cut || cut;
        for (int from = m_st + 1;; from = 0) {
            const int found = headerMarkFrom(m_bytes, from);
            if (found >= 0) {
                m_st = found;
                return true;
            }
            if (!nextPage()) return false;
        }
    }

    // The overwritten tail: passed over unit by unit up to the next header (the walk's start), save
    // a header whose mark or kind byte changed, which is named.
    bool passTail() {
        if (m_wrapped && m_bytesAt + m_st >= m_range.start) {
            m_state = State::BetweenLogs;
            return true;
        }
        if (records::AllErased(m_bytes, m_st)) return nextPage();
        const records::DamagedUnit shaped = records::DamagedIntervalUnitAt(m_bytes, m_st);
        if (bd::MarkAt(m_bytes, m_st) && bd::InRange(m_bytes, m_st, bd::kHeaderKindOffset + 1)) {
            const quint8 kind = quint8(m_bytes[m_st + bd::kHeaderKindOffset]);
            if (bd::IsHeaderKind(kind) || shaped == DamagedUnit::Header) {
                m_state = State::BetweenLogs;  // read, or named, as anywhere
                return true;
            }
            const int end =
                records::IsIntervalTrailerTag(kind) ? records::IntervalTrailerEnd(m_bytes, m_st) : -1;
            if (end >= 0 || records::IsIntervalRecordKind(kind)) {
                m_st = end >= 0 ? end : m_st + 2;
                return true;
            }
        } else if (records::IsIntervalRecordAt(m_bytes, m_st) &&
                   (shaped == DamagedUnit::None || recordsToTheNextMark(m_st))) {
            m_st += 4;
            return true;
        } else if (shaped == DamagedUnit::Header) {
            m_state = State::BetweenLogs;
            return lose(records::kDamagedHeader);
        }
        return scanTail(m_st + 1);
    }

    // Records of a log whose header is gone, from `from` to the next mark or the read's blank rest.
    bool recordsToTheNextMark(int from) const {
        for (int p = from; p < m_bytes.size(); p += 4) {
            if (bd::MarkAt(m_bytes, p)) return true;
            if (quint8(m_bytes[p]) == bd::kErased) return records::AllErased(m_bytes, p);
            if (!records::IsIntervalRecordAt(m_bytes, p)) return false;
        }
        return true;
    }

    // What of the tail is no unit: byte by byte up to the next header, a damaged one named.
    bool scanTail(int from) {
        for (int q = from; q < m_bytes.size(); ++q) {
            if ((m_wrapped && m_bytesAt + q >= m_range.start) ||
                (bd::MarkAt(m_bytes, q) && bd::InRange(m_bytes, q, bd::kHeaderKindOffset + 1) &&
                 bd::IsHeaderKind(quint8(m_bytes[q + bd::kHeaderKindOffset])))) {
                m_st = q;
                m_state = State::BetweenLogs;
                return true;
            }
            if (records::DamagedIntervalUnitAt(m_bytes, q) == DamagedUnit::Header) {
                m_st = q;
                m_state = State::BetweenLogs;
                return lose(records::kDamagedHeader);
            }
        }
        m_st = int(m_bytes.size());
        return true;
    }

    // A ring written round ends where it began. A newest log still open there has no trailer: what
    // follows its records cannot be told from them, so it is named and not stored, and the instrument
    // keeps it.
    bool backAtStart() {
        if (logOpen() && m_logAt == m_range.newest) {
            name(m_logAt, records::kNewestWithoutTrailer);
            closeTrendFile();
            m_log->setError(true);
            if (m_created.value(m_log->TrendFilePath()) == m_log.get()) QFile::remove(m_log->TrendFilePath());
        }
        closeLog();
        return false;
    }

    void name(qint64 at, const char* what) { m_logs.addDamage(records::kIntervalPage, at, what); }

    bool nextPage() {
        const int modeBefore = m_mode;
        const bool more =
            bd::NextDumpPage(m_image, m_mode, m_range.end, m_pos, m_st, bd::kPageSize, m_bytes, m_blank);
        m_wrapped = m_wrapped || (modeBefore == 3 && m_mode != 3);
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
        if (logOpen()) m_state = State::BetweenLogs;
    }

    clsIntervals& m_logs;
    const QByteArray& m_image;
    const bd::RingRange m_range;
    int m_mode;              // the page step's mode: 3 until the walk goes round the ring's end
    bool m_wrapped = false;  // gone round the ring's end: the walk ends at its start
    qint32 m_pos;            // the position of the current read (its page start after the first unit)
    int m_st = 0;            // the unit's index in the read
    int m_blank = 0;         // blank pages in a row
    QByteArray m_bytes;
    qint32 m_bytesAt;  // the image address of m_bytes[0]

    State m_state = State::BetweenLogs;
    Ptr m_log;                // the log whose header was read last
    qint32 m_logAt = -1;      // the image address of its header
    bool m_inHeader = false;  // reading its header: an error there leaves it unnamed
    bool m_cut = false;       // a unit ran over the end of its page: the walk ends False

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
