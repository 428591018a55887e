#include "records/clsIntervals.h"

#include <QCoreApplication>

#include <algorithm>
#include <exception>
#include <stdexcept>

#include "core/IntervalRing.h"
#include "core/modBinaryDump.h"
#include "core/modTrendFile.h"
#include "platform/Trace.h"
#include "records/IntervalTrendSink.h"
#include "records/IntervalUnits.h"
#include "records/LogType.h"

namespace bd = modBinaryDump;
using records::IntervalUnit;

// One walk of the ring, unit by unit on each page's grid (records/IntervalUnits.h says what stands at
// each place): a unit begins at a page's offset 0 and where the one before it ends, never elsewhere.
// Whatever is none of the units is named once and never read as something else: the log it struck
// keeps what it got, and the walk goes on at the next log header. Past damage whose length is known
// the walk stays on the grid; where the grid is lost it goes on at the next page's offset 0, where
// a unit begins again.
//
// Three starts of the one walk: a linear ring from its first header up to its blank pages; a wrapped
// ring from the first header after its blank gap, round the ring's end, up to the gap; a ring written
// round (no blank page) from its oldest surviving header round the ring back to it, where what lies
// after the newest log is the tail of the log the newest wrote over. Where the newest log ends, and
// which logs the ring cannot tell whole, comes with the range (core/IntervalRing.h). What the walk
// reads goes to the trend files through the sink (records/IntervalTrendSink.h).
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
            for (qint32 at : m_range.disputed) name(at, records::kSeamDisputed);
            if (m_range.outOfCount >= 0) name(m_range.outOfCount + 2, records::kLogNumberOutOfCount);
            while (step()) m_logs.yieldNow(m_sinceYield);
            closeTrendFile();
            return !m_logs.m_refused && !m_cut;
        } catch (const modTrendFile::TrendFileError&) {
            // The log whose file could not be written is not stored, nor the part of a file it made
            // kept; the import names the file and the cause.
            m_sink.fail(m_log.get());
            if (m_log) m_log->setError(true);
            throw;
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
        Lost,         // damage named: on to the next header on the grid without naming more
        Tail,         // past the newest log of a ring written round: passed on the grid, only damage named
    };

    // A wrapped ring starts at the first whole header after its gap. What lies on the grid between
    // the gap and it is the tail of an overwritten log, save a header whose mark or kind byte changed,
    // or a place where the grid is lost with a whole header behind it in the page: named, not passed
    // over. Past any other lost place the page holds nothing the walk could read.
    void lookBeforeStart() {
        const qint32 start = m_pos;
        const qint32 startPage = start - start % bd::kPageSize;
        for (qint32 page = pageAfterGap(startPage);; page = bd::NextRingPage(page)) {
            const QByteArray bytes = bd::ReadDumpBytes(m_image, page, bd::kPageSize);
            for (int at = 0; page != startPage || page + at < start;) {
                const records::PassedUnit u = records::PassedIntervalUnitAt(bytes, at);
                const bool hides =
                    u.unit == IntervalUnit::Damaged && records::IntervalHeaderBehind(bytes, at + 1);
                if (u.unit == IntervalUnit::DamagedHeader || hides) {
                    name(page + at, hides ? records::kNotARecord : records::kDamagedHeader);
                    // What follows it up to the start is that log's: named with it.
                    m_state = State::Lost;
                    return;
                }
                if (u.next < 0) break;
                at = u.next;
            }
            if (page == startPage) return;
        }
    }

    // The first page of the run of pages in use that leads, round the ring's end if need be, to the
    // start's page.
    qint32 pageAfterGap(qint32 startPage) const {
        qint32 page = startPage;
        for (qint32 prev = bd::PreviousRingPage(page); prev != startPage && !bd::IsBlankPage(m_image, prev);
             prev = bd::PreviousRingPage(prev))
            page = prev;
        return page;
    }

    // One unit, or the step to the next page. False when the walk ends.
    bool step() {
        if (m_wrapped && m_bytesAt + m_st >= m_range.start) return backAtStart();
        if (m_st >= m_bytes.size()) return nextPage();
        const bool more = m_state == State::Tail || m_state == State::Lost ? pass() : unit();
        m_pos -= m_pos % bd::kPageSize;
        return more;
    }

    bool logOpen() const { return m_state == State::InLog || m_state == State::InSection; }

    bool unit() {
        if (bd::MarkAt(m_bytes, m_st) && !bd::InRange(m_bytes, m_st, bd::kHeaderKindOffset + 1))
            return lose(records::kRunsPastItsPage, true);
        const records::LogHeader* section = m_state == State::InSection ? &m_log->Header() : nullptr;
        const records::UnitAt u =
            records::IntervalUnitAt(m_bytes, m_st, section, logOpen() ? &m_log->Header() : nullptr);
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
        if (std::find(m_range.kept.begin(), m_range.kept.end(), m_logAt) != m_range.kept.end())
            keepOnInstrument();
        return true;
    }

    // A data section: records from mark + 2 on, up to the next mark, across pages.
    bool sectionMark() {
        if (!logOpen()) return lose(records::kSectionWithNoLog, false, m_st + bd::kIntervalMarkSize);
        openTrendFile();
        m_state = State::InSection;
        m_st += 2;
        return true;
    }

    bool trailer() {
        const int end = records::IntervalTrailerEnd(m_bytes, m_st);
        if (end < 0) return lose(records::kTrailerWithoutEnd, true);
        if (!logOpen()) return lose(records::kTrailerWithNoLog, false, end);
        closeTrendFile();
        readTrailer();
        return true;
    }

    void readTrailer() {
        const qint32 at = m_bytesAt + m_st;
        const bool badDate = records::IntervalTrailerHasBadDate(m_bytes, m_st);
        const bool alienGas = !summaryOfItsGases();
        m_log->SetTrailer(m_bytes, m_st);
        logClosed();
        if (badDate) name(at, records::kBadDateStored);
        if (alienGas) name(at, records::kSummaryOfUnlistedGas);
    }

    // The instrument writes one summary block per gas its header lists: one for a gas the header
    // lacks, or a second for one, leaves a gas's summary lost or another's in its place.
    bool summaryOfItsGases() const {
        unsigned listed = 0;
        for (int gas = 0; gas < records::kGasSlots; ++gas)
            if (m_log->Header().HasGasBlock(gas)) listed |= 1u << gas;
        return bd::IntervalTrailerGases(m_bytes, m_st, listed) == bd::TrailerGases::Within;
    }

    // The log is whole; after the newest log of a ring written round comes the overwritten tail.
    void logClosed() { m_state = m_logAt == m_range.newest ? State::Tail : State::BetweenLogs; }

    bool newestOpen() const { return logOpen() && m_logAt == m_range.newest; }

    // Where the log ends cannot be told: the newest log running into the overwritten tail without its
    // trailer, or a log the ring's witnesses disagree on. It is named and not read, so the instrument
    // keeps it; its units pass up to the next header as the tail's do.
    void keepOnInstrument() {
        const bool newestAlone = m_logAt == m_range.newest && m_range.kept.size() == 1;
        name(m_logAt, newestAlone ? records::kNewestEndUnknown : records::kLogEndUntold);
        m_logs.leaveUnstored(
            *m_log, newestAlone ? records::UnstoredWhy::EndCutOff : records::UnstoredWhy::EndUntold, m_logAt);
        m_log->setError(true);
        m_state = State::Tail;
    }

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
        if (!m_sink.writing()) {
            m_st += 4;  // the record's size, as SetData consumes it
            return true;
        }
        try {
            m_log->SetData(m_bytes, m_st, m_sink.file());
            return true;
        } catch (const records::DamagedLogError& e) {
            // The log's own bytes carry it past the calendar: it is dropped, named as such, and the
            // walk goes on at the next header; the walk still ends False.
            m_sink.drop(*m_log, m_logs.dropDamagedLog(*m_log, e.what(), m_logAt));
            m_state = State::Lost;
            m_cut = true;
            return lose(nullptr, false, m_st);  // SetData consumed the record: the grid goes on
        }
    }

    // One damaged record among whole ones is passed over and its log goes on; anything else loses
    // the rest of the log.
    bool damagedRecord(const char* what) {
        if (m_state == State::InSection &&
            records::IntervalRecordsFollow(m_bytes, m_st + 4, m_log->Header())) {
            name(m_bytesAt + m_st, what, bd::kIntervalRecordSize, m_logAt);
            m_st += 4;
            return true;
        }
        return lose(what);
    }

    // Damage the ring's structure does not get over: named (once until the next header), the log it
    // struck keeps what it got, and the walk passes on to the next log header: from `resumeAt` when
    // the damaged unit's end is known, otherwise from the next page's offset 0. A unit cut by its page
    // end would end the walk: it goes on, but ends False.
    bool lose(const char* what, bool cut = false, int resumeAt = -1) {
        if (m_state != State::Lost && what) name(m_bytesAt + m_st, what);
        closeLog();
        m_state = State::Lost;
        m_cut = m_cut || cut;
        if (resumeAt < 0) return onToHeaderBehind();
        m_st = resumeAt;
        return true;
    }

    // Where the grid is lost, a whole header further on in the page still starts its log; otherwise
    // the units go on at the next page's offset 0.
    bool onToHeaderBehind() {
        const int header = bd::IntervalHeaderBehindAt(m_bytes, m_st + 1);
        if (header < 0) return nextPage();
        m_st = header;
        return true;
    }

    // Past named damage and over the overwritten tail: unit by unit on the grid, nothing read, up to
    // the next header. Where the grid is lost, the walk goes on at the next page's offset 0. In the
    // tail, which belongs to no log, only what hides a log is named: a damaged header, and a lost grid
    // with a whole header behind it in the page (the log there cannot be told from the grid).
    bool pass() {
        const records::PassedUnit u = records::PassedIntervalUnitAt(m_bytes, m_st);
        switch (u.unit) {
            case IntervalUnit::Header:
                m_state = State::BetweenLogs;  // read, or named, as anywhere
                return true;
            case IntervalUnit::BlankRest:
                return nextPage();
            case IntervalUnit::DamagedHeader:
                return passDamage(records::kDamagedHeader);
            case IntervalUnit::Damaged:
                return passDamage(records::IntervalHeaderBehind(m_bytes, m_st + 1) ? records::kNotARecord
                                                                                   : nullptr);
            default:
                m_st = u.next;
                return true;
        }
    }

    bool passDamage(const char* what) {
        if (m_state == State::Tail && what) name(m_bytesAt + m_st, what);
        m_state = State::Lost;
        return onToHeaderBehind();
    }

    // A ring written round ends where it began. A newest log still open there ran without its trailer
    // up to the oldest header, the ring showing no other end: it is stored with what it wrote.
    bool backAtStart() {
        closeLog();
        return false;
    }

    // A damaged unit of `size` bytes (0: the place alone), amid the records of the log at `within`
    // (-1: none); a stretch of them is one line.
    void name(qint64 at, const char* what, int size = 0, qint64 within = -1) {
        m_logs.addDamage(records::kIntervalPage, at, what, size, within);
    }

    bool nextPage() {
        const int modeBefore = m_mode;
        const bool more =
            bd::NextDumpPage(m_image, m_mode, m_range.end, m_pos, m_st, bd::kPageSize, m_bytes, m_blank);
        m_wrapped = m_wrapped || (modeBefore == 3 && m_mode != 3);
        m_bytesAt = m_pos;
        // The newest log stopped without its trailer where its page's erased rest would have held
        // this page's first unit: it ends there, with no summary, and the overwritten tail begins.
        if (newestOpen() && m_range.newestEnd == bd::NewestEnd::Stopped && m_bytesAt == m_range.tail) {
            closeLog();
            m_state = State::Tail;
        }
        return more;
    }

    void openTrendFile() { m_sink.open(*m_log); }
    void closeTrendFile() { m_sink.close(); }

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

    records::IntervalTrendSink m_sink{[this](clsInterval& log) { m_logs.refuseLog(log); }};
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
    leaveUnstored(log, records::UnstoredWhy::FileTaken, -1);
    addFailLine(QStringLiteral("Interval Trend log %1 not stored: its trend file belongs to another log")
                    .arg(log.Header().Names));
}

bool clsIntervals::dropDamagedLog(clsInterval& log, const char* why, qint64 place) {
    log.setError(true);
    leaveUnstored(log, records::UnstoredWhy::Damaged, place);
    const QString path = log.TrendFilePath();
    bool shared = false;
    for (const auto& [key, other] : *this)
        shared = shared || (other.get() != &log && other->TrendFilePath() == path);
    addFailLine(QStringLiteral("Interval Trend log %1 damaged, not stored: %2")
                    .arg(log.Header().Names, QString::fromUtf8(why)));
    return !shared;
}

void clsIntervals::leaveUnstored(const clsInterval& log, records::UnstoredWhy why, qint64 place) {
    const int kind = log.Header().Sampling == 1 ? records::kTypeBarHole : records::kTypeInterval;
    LogCollection::leaveUnstored(records::UnstoredLog::Of(kind, log.Header(), why, place));
}
