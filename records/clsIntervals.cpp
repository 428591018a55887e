#include "records/clsIntervals.h"

#include <QCoreApplication>

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <tuple>
#include <utility>
#include <vector>

#include "core/IntervalRing.h"
#include "core/modBinaryDump.h"
#include "core/modMain.h"
#include "core/modTrendFile.h"
#include "platform/Database.h"
#include "platform/Trace.h"
#include "records/IntervalTrendSink.h"
#include "records/IntervalUnits.h"
#include "records/LogType.h"

namespace bd = modBinaryDump;
using bd::IntervalUnit;

// One walk of the ring over its decode (core/IntervalRingUnits.h): the units the decode found on each
// page's grid, each checked against the log it belongs to. A unit begins at a page's offset 0 and
// where the one before it ends, never elsewhere. Whatever is none of the units the instrument writes is
// named once and never read as something else: the log it struck is not stored, and the walk goes
// on at the next log header. Past damage the walk follows the decode: where the grid is lost it goes
// on at a whole header further on in the page, or at the next page's offset 0.
//
// The walk starts where the range says (core/IntervalRing.h): a linear ring from 40000h up to its
// blank pages; a wrapped ring from the first header after its blank gap, round the ring's end, up to
// the gap; a ring whose pages in use hold no header from its first page in use; a ring written round
// (no blank page) from its oldest surviving header round the ring back to it, where what lies after
// the newest log is the tail of the log the newest wrote over, or from 40000h where it holds no whole
// header. Where the newest log ends, and which logs the ring cannot tell whole, comes with the range.
// A header is read from its fields as the decode laid it out, and a page is blank where the decode
// says so: no unit is laid out or asked whether it is blank a second time. What the walk reads goes
// to the trend files through the sink (records/IntervalTrendSink.h).
class clsIntervals::Walk {
public:
    Walk(clsIntervals& logs, const QByteArray& image, const bd::DecodedRing& ring, const bd::RingRange& range)
        : m_logs(logs),
          m_image(image),
          m_ring(ring),
          m_units(ring.units),
          m_range(range),
          m_mode(range.mode),
          m_pos(range.start) {
        // Where each page's units begin in the decode (in address order, every page from 40000h on).
        m_pageUnits.assign(bd::kRegionPages + 1, m_units.size());
        for (size_t k = m_units.size(); k-- > 0;) m_pageUnits[size_t(pageIndex(m_units[k].at))] = k;
        // The first read is the start's page, the walk beginning at start, which may lie inside it.
        pageRead(m_pos - m_pos % bd::kPageSize);
        m_st = m_pos % bd::kPageSize;
        m_sinceYield.start();
    }

    bool run() {
        try {
            if (m_range.newest < 0) lookBeforeStart();
            for (qint32 at : m_range.disputed) name(at, records::kSeamDisputed);
            for (qint32 at : m_range.outOfCount) name(at + 2, records::kLogNumberOutOfCount);
            // Reading the clock can cost more than a step does: it is read every so many steps.
            for (unsigned steps = 1; step(); ++steps)
                if (steps % kStepsPerClockLook == 0) m_logs.yieldNow(m_sinceYield);
            closeTrendFile();
            return !m_logs.m_refused && !m_cut;
        } catch (const modTrendFile::TrendFileError&) {
            // The log whose file could not be written is not stored, nor the part of a file it made
            // kept; the import names the file and the cause.
            m_sink.fail(m_log.get());
            if (m_log && !m_log->Error()) {
                m_log->setError(true);
                m_logs.leaveUnstored(*m_log, records::UnstoredWhy::FileNotWritten, m_logAt);
            }
            throw;
        } catch (const platform::DatabaseError& e) {
            // A lookup the database failed (it is no damage in the memory): the log in hand is not
            // stored for the database, nor the part of a file it made kept; the walk ends, as the
            // database would fail the logs after it too.
            qCWarning(lcCaught) << "interval trend walk ended by the database:" << e.what();
            m_sink.fail(m_log.get());
            if (m_log && !m_log->Error()) {
                m_log->setError(true);
                m_logs.leaveUnstoredForDatabase(*m_log, QString::fromUtf8(e.what()));
            }
            return false;
        } catch (const std::exception& e) {
            qCWarning(lcCaught) << "interval trend walk ended:" << e.what();
            // A header that cannot be read whole cannot name its log truly: that log is never stored,
            // and is listed with what of its header was read; nor is a log the walk left half read.
            if (m_inHeader && m_log && !m_log->Error()) {
                m_log->setError(true);
                m_logs.leaveUnstored(*m_log, records::UnstoredWhy::Damaged, m_logAt);
            }
            if (!m_inHeader && logOpen()) struck();
            return false;
        }
    }

private:
    enum class State {
        BetweenLogs,  // no log open: a header is due
        InLog,        // a header read: a data section's mark or the trailer is due
        InSection,    // the open log's data records, up to the next mark
        Lost,         // damage named: on to the next header without naming more
        Tail,         // past the newest log of a ring written round: passed, only damage named
    };

    static qint32 pageIndex(qint32 at) { return (at - bd::kIntervalStart) / bd::kPageSize; }

    // The decode's units of the page at `page`: [first, last).
    std::pair<size_t, size_t> unitsOf(qint32 page) const {
        const size_t k = size_t(pageIndex(page));
        return {m_pageUnits[k], m_pageUnits[k + 1]};
    }

    // The walk is at the page `page`: its units are the decode's.
    void pageRead(qint32 page) {
        m_bytesAt = page;
        if (page < bd::kIntervalStart || page > bd::kIntervalLastPage) {
            m_unit = m_pageEnd = 0;
            m_st = bd::kPageSize;  // no unit outside the ring: the walk steps on
            return;
        }
        std::tie(m_unit, m_pageEnd) = unitsOf(page);
    }

    // The unit at m_st: the decode's, which the walk follows from unit to unit.
    const bd::RingUnit& here() {
        const qint32 at = m_bytesAt + m_st;
        while (m_unit + 1 < m_pageEnd && m_units[m_unit].end <= at) ++m_unit;
        return m_units[m_unit];
    }

    // On past the unit: to where it ends (a lost grid's end: a whole header further on in the page,
    // or the page's end).
    void past(const bd::RingUnit& u) { m_st = u.end - m_bytesAt; }

    // A wrapped ring starts at the first whole header after its gap. What lies between the gap and it
    // is the tail of an overwritten log, save a header whose mark or kind byte changed, or a place
    // where the grid is lost with a whole header behind it in the page: named, not passed over. Each
    // damaged header there is a log of its own, named and listed; what follows one up to the next is
    // that log's, named with it.
    void lookBeforeStart() {
        const qint32 start = m_pos;
        const qint32 startPage = start - start % bd::kPageSize;
        for (qint32 page = pageAfterGap(startPage);; page = bd::NextRingPage(page)) {
            const auto [from, to] = unitsOf(page);
            for (size_t k = from; k < to && m_units[k].at < start; ++k) {
                const bd::RingUnit& u = m_units[k];
                const bool hides = u.unit == IntervalUnit::Damaged && k + 1 < to;
                if (u.unit == IntervalUnit::DamagedHeader) {
                    name(u.at, records::kDamagedHeader);
                    leaveDamagedHeader(u);
                    m_state = State::Lost;
                } else if (hides && m_state != State::Lost) {
                    name(u.at, records::kNotARecord);
                    m_state = State::Lost;
                }
            }
            if (page == startPage) return;
        }
    }

    // The first page of the run of pages in use that leads, round the ring's end if need be, to the
    // start's page.
    qint32 pageAfterGap(qint32 startPage) const {
        qint32 page = startPage;
        for (qint32 prev = bd::PreviousRingPage(page); prev != startPage && !blankPage(prev);
             prev = bd::PreviousRingPage(prev))
            page = prev;
        return page;
    }

    // One unit, or the step to the next page. False when the walk ends.
    bool step() {
        if (m_wrapped && m_bytesAt + m_st >= m_range.start) return backAtStart();
        if (m_st >= bd::kPageSize) return nextPage();
        const bd::RingUnit& u = here();
        const bool more = m_state == State::Tail || m_state == State::Lost ? pass(u) : unit(u);
        m_pos -= m_pos % bd::kPageSize;
        return more;
    }

    bool logOpen() const { return m_state == State::InLog || m_state == State::InSection; }
    bool inSection() const { return m_state == State::InSection; }

    bool unit(const bd::RingUnit& u) {
        switch (u.unit) {
            case IntervalUnit::Header:
                return header(u);
            case IntervalUnit::SectionMark:
                return sectionMark(u);
            case IntervalUnit::Record:
                return record(u);
            case IntervalUnit::Trailer:
                return trailer(u);
            case IntervalUnit::BlankRest:
                return nextPage();
            case IntervalUnit::DamagedHeader: {
                // Where a mark is due, a header whose mark changed is a place without its mark. It
                // would begin the next log, but what it is cannot be told: the open log's end is in
                // question, and that log is not stored.
                const char* what =
                    inSection() || markWhole(u) ? records::kDamagedHeader : records::kNoRecordMark;
                if (logOpen()) struck();
                closeLog();
                lose(u, what);
                leaveDamagedHeader(u);
                return true;
            }
            case IntervalUnit::DamagedTrailer:
                // A trailer laid out whole behind a changed mark byte is its log's summary as
                // written; one whose kind byte changed cannot tell its first gas.
                return damagedTrailer(u, !markWhole(u));
            case IntervalUnit::DamagedRecord:
                return inSection() ? damagedRecord(u, notARecord(u)) : lose(u, records::kNoRecordMark);
            case IntervalUnit::Damaged:
                return damaged(u);
        }
        return lose(u, records::kNotARecord);
    }

    static bool markWhole(const bd::RingUnit& u) {
        return u.opening != bd::Opening::Other && u.opening != bd::Opening::Erased;
    }

    // Four bytes among a data section's records that are none.
    static const char* notARecord(const bd::RingUnit& u) {
        return u.at % bd::kPageSize == 0 && u.opening == bd::Opening::Erased ? records::kBlankStartNotBlank
                                                                             : records::kNotARecord;
    }

    // Where no unit of a known length stands: a mark whose header or trailer runs over its page (the
    // walk goes on but ends False), a mark of no kind, or bytes that are no record.
    bool damaged(const bd::RingUnit& u) {
        switch (u.opening) {
            case bd::Opening::MarkCutByPage:
            case bd::Opening::MarkOfHeader:
                return lose(u, records::kRunsPastItsPage, true);
            case bd::Opening::MarkOfTrailer:
                return lose(u, records::kTrailerWithoutEnd, true);
            case bd::Opening::Mark:
                return lose(u, records::kNotARecord);
            case bd::Opening::Erased:
            case bd::Opening::Other:
                break;
        }
        return lose(u, inSection() ? notARecord(u) : records::kNoRecordMark);
    }

    // A header as the decode laid it out: its fields read from its page, never laid out again.
    bool header(const bd::RingUnit& u) {
        const QByteArrayView page = pageBytes();
        const bd::RingHeaderFields& fields = m_ring.header(u);
        const records::FieldDamage field = records::IntervalHeaderDamage(page, m_st, fields);
        const bool damaged = headerDamaged(u, field);
        // A log without its trailer ends at the next header; where that header is named, the log's end
        // is in question (a section's mark whose first record's kind byte changed reads as a header).
        if (logOpen() && damaged) struck();
        closeLog();
        m_log = m_logs.itemOrAdd(records::ImageKey(m_pos));
        m_log->setInstrument(m_logs.Instruments());
        m_log->ClearDatas();
        m_logAt = u.at;
        m_inHeader = true;
        m_log->SetHeader(page, m_st, fields);
        m_inHeader = false;
        past(u);
        m_state = State::InLog;
        // A field that names what the instrument never writes, a date no calendar holds or a log
        // number off the count: named, and the log is not stored, as what it names may be misread.
        if (field.what) name(m_bytesAt + field.at, field.what);
        if (records::IsBadDate(m_log->Header().Dates)) name(m_logAt, records::kBadDate);
        if (listed(m_range.kept, m_logAt))
            keepOnInstrument();
        else if (listed(m_range.countsApart, m_logAt))
            keepForItsSamples();
        else if (field.gasBlocks)
            keepForItsGasBlocks();
        else if (damaged)
            struck();
        return true;
    }

    static bool listed(const std::vector<qint32>& headers, qint32 header) {
        return std::find(headers.begin(), headers.end(), header) != headers.end();
    }
    bool offTheCount(qint32 header) const { return listed(m_range.outOfCount, header); }

    // A header that fails its own checks, which the walk names where it reads it: a field the
    // instrument never writes, a date no calendar holds, a log number off the count. (Damage in the
    // log it begins, such as gases whose counts lie apart, leaves the header itself sound.)
    bool headerDamaged(const bd::RingUnit& u, const records::FieldDamage& field) const {
        return field.what || field.gasBlocks || records::IsBadDate(m_ring.header(u).date) ||
               offTheCount(u.at);
    }

    // The first log header the decode found in the page at `page` from `from` on, or nullptr.
    const bd::RingUnit* headerIn(qint32 page, qint32 from) const {
        if (page < bd::kIntervalStart || page > bd::kIntervalLastPage) return nullptr;
        const auto [first, last] = unitsOf(page);
        for (size_t k = first; k < last; ++k)
            if (m_units[k].unit == IntervalUnit::Header && m_units[k].at >= from) return &m_units[k];
        return nullptr;
    }

    // Whether the walk names the log header `u` as damaged where it reads it. A log that ends at it
    // without its trailer has its end in question: what stands there may be no header at all.
    bool headerNamed(const bd::RingUnit* u) const {
        if (!u) return false;
        const qint32 page = u->at - u->at % bd::kPageSize;
        const QByteArray bytes = bd::ReadDumpBytes(m_image, page, bd::kPageSize);
        return headerDamaged(*u, records::IntervalHeaderDamage(bytes, u->at - page, m_ring.header(*u)));
    }

    // A gas block listed twice or of a scale or unit no gas has reads one gas's samples under another
    // or at another scale: named above, not stored, and the instrument keeps it.
    void keepForItsGasBlocks() {
        struck();
        m_state = State::Lost;
    }

    // Damage was named in the open log: nothing of it is stored, not even what was read soundly, so
    // it never counts as stored and a later sound read stores it whole. It is listed, the part of a
    // trend file this walk made for it taken away, and its records are passed over from here on.
    void struck() {
        if (!m_log || m_log->Error()) return;
        m_sink.drop(*m_log, m_logs.keepDamagedLog(*m_log, m_logAt));
    }

    // Gases whose sample counts lie more than one apart (core/IntervalRingSamples.h): a run changed on
    // the line. Named, not stored, and the instrument keeps it; its units pass as a kept log's.
    void keepForItsSamples() {
        name(m_logAt, records::kSampleCountsApart);
        struck();
        m_state = State::Tail;
    }

    // A data section: records from mark + 2 on, up to the next mark, across pages.
    bool sectionMark(const bd::RingUnit& u) {
        if (!logOpen()) return lose(u, records::kSectionWithNoLog);
        openTrendFile();
        m_state = State::InSection;
        past(u);
        return true;
    }

    // A whole trailer as the decode reads it: what follows it is a unit, or damage, of its own. It is
    // read before the log's file is put in place, so a trailer that strikes its log leaves no file.
    bool trailer(const bd::RingUnit& u) {
        if (!logOpen()) return lose(u, records::kTrailerWithNoLog);
        readTrailer(u);
        closeTrendFile();
        past(u);
        return true;
    }

    void readTrailer(const bd::RingUnit& u) {
        const bd::RingTrailerFields& trailer = m_ring.trailer(u);
        const bool alienGas = !summaryOfItsGases(trailer);
        m_log->SetTrailer(trailer);
        logClosed();
        if (trailer.badDate) {
            name(u.at, records::kBadDate);
            struck();
        }
        if (alienGas) keepForItsSummary(u.at);
    }

    // The instrument writes one summary block per gas its header lists: one for a gas the header
    // lacks, or a second for one (a block whose tag is no gas tag can only be that), leaves a gas's
    // summary lost or another's in its place. The log is not stored with what was misread: named,
    // not stored, its part of a trend file taken away, and the instrument keeps it.
    void keepForItsSummary(qint32 at) {
        name(at, records::kSummaryOfUnlistedGas);
        struck();
    }

    bool summaryOfItsGases(const bd::RingTrailerFields& trailer) const {
        unsigned listed = 0;
        for (int gas = 0; gas < records::kGasSlots; ++gas)
            if (m_log->Header().HasGasBlock(gas)) listed |= 1u << gas;
        return bd::GasesOfTrailer(trailer, listed) == bd::TrailerGases::Within;
    }

    // The log is whole; after the newest log of a ring written round comes the overwritten tail.
    void logClosed() {
        m_state = m_logAt == m_range.newest ? State::Tail : State::BetweenLogs;
        m_tailBegins = m_state == State::Tail;
    }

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

    // A damaged trailer strikes its log before its file would be put in place: a struck read writes
    // nothing of it, not even over a copy a read stored short.
    bool damagedTrailer(const bd::RingUnit& u, bool kindWhole) {
        name(u.at, records::kDamagedTrailer);
        if (logOpen()) struck();
        closeTrendFile();
        if (logOpen() && kindWhole) {
            readTrailer(u);
        } else if (logOpen()) {
            logClosed();
        } else {
            m_state = State::BetweenLogs;
        }
        past(u);
        return true;
    }

    bool record(const bd::RingUnit& u) {
        if (!inSection()) return lose(u, records::kNoRecordMark);
        if (const char* what = records::IntervalRecordDamage(u.kind, u.run, m_log->Header()))
            return damagedRecord(u, what);
        past(u);
        if (!m_sink.writing()) return true;
        try {
            m_log->SetData(u.word, u.kind, u.run, m_sink.file());
            return true;
        } catch (const records::DamagedLogError& e) {
            // The log's own bytes carry it past the calendar: it is dropped, named as such, and the
            // walk goes on at the next header; the walk still ends False.
            m_sink.drop(*m_log, m_logs.dropDamagedLog(*m_log, e.what(), m_logAt));
            m_state = State::Lost;
            m_cut = true;
            return true;
        }
    }

    // A damaged record among records (the decode's unit: records run on after it to the next mark) is
    // one unit of a stretch: named, the grid kept past it, and its log not stored.
    bool damagedRecord(const bd::RingUnit& u, const char* what) {
        name(u.at, what, bd::kIntervalRecordSize, m_logAt);
        struck();
        past(u);
        return true;
    }

    // Damage the ring's structure does not get over: named (once until the next header), the log it
    // struck is not stored, and the walk passes on past the unit to the next log header. A unit
    // cut by its page end would end the walk: it goes on, but ends False.
    bool lose(const bd::RingUnit& u, const char* what, bool cut = false) {
        if (m_state != State::Lost && what) name(m_bytesAt + m_st, what);
        if (logOpen()) struck();
        closeLog();
        m_state = State::Lost;
        m_cut = m_cut || cut;
        past(u);
        return true;
    }

    // Past named damage and over the overwritten tail: unit by unit, nothing read, up to the next
    // header. In the tail, which belongs to no log, only what hides a log is named: a damaged header,
    // a lost grid with a whole header behind it in the page (the log there cannot be told from the
    // grid), and where the tail begins, a mark that begins no unit: the next log's header cut as it was
    // written, named as between logs.
    bool pass(const bd::RingUnit& u) {
        const bool tailBegins =
            std::exchange(m_tailBegins, m_tailBegins && u.unit == IntervalUnit::BlankRest);
        if (tailBegins && u.unit == IntervalUnit::Damaged && markWhole(u)) return damaged(u);
        switch (u.unit) {
            case IntervalUnit::Header:
                m_state = State::BetweenLogs;  // read, or named, as anywhere
                return true;
            case IntervalUnit::BlankRest:
                return nextPage();
            case IntervalUnit::DamagedHeader:
                return passDamage(u, records::kDamagedHeader);
            case IntervalUnit::Damaged:
                return passDamage(u, u.end < m_bytesAt + bd::kPageSize ? records::kNotARecord : nullptr);
            default:
                past(u);
                return true;
        }
    }

    // A damaged header begins a log of its own wherever it stands, past other damage too: each one
    // is named and its log listed, however many stand in a row.
    bool passDamage(const bd::RingUnit& u, const char* what) {
        const bool header = u.unit == IntervalUnit::DamagedHeader;
        if ((m_state == State::Tail || header) && what) name(u.at, what);
        if (header) leaveDamagedHeader(u);
        m_state = State::Lost;
        past(u);
        return true;
    }

    // A ring written round ends where it began. A newest log still open there ran without its trailer
    // up to the oldest header, the ring showing no other end: it is stored with what it wrote, unless
    // that header fails its own checks, which leaves its end in question.
    bool backAtStart() {
        if (newestOpen() && headerNamed(headerIn(m_bytesAt, m_range.start))) struck();
        closeLog();
        return false;
    }

    // A damaged unit of `size` bytes (0: the place alone), amid the records of the log at `within`
    // (-1: none); a stretch of them is one line.
    void name(qint64 at, const char* what, int size = 0, qint64 within = -1) {
        m_logs.addDamage(records::kIntervalPage, at, what, size, within);
    }

    // On to the next page: round the ring's end while the walk goes round it (mode 3), else up to the
    // range's end; the third blank page in a row ends the walk too.
    bool nextPage() {
        bool more = true;
        if (m_mode == 3) {
            m_pos = bd::NextRingPage(m_pos - m_pos % bd::kPageSize);
            if (m_pos == bd::kIntervalStart) {
                m_mode = -1;  // round the ring's end: from here on up to the range's end
                m_wrapped = true;
            }
        } else if (m_pos > m_range.end) {
            more = false;
        } else {
            m_pos += bd::kPageSize;
        }
        m_st = 0;
        m_blank = blankPage(m_pos) ? m_blank + 1 : 0;
        if (m_blank >= 3) more = false;
        pageRead(m_pos);
        // The newest log stopped without its trailer where its page's erased rest would have held
        // this page's first unit: it ends there, with no summary, and the overwritten tail begins.
        if (newestOpen() && m_range.newestEnd == bd::NewestEnd::Stopped && m_bytesAt == m_range.tail) {
            // The next header may stand in this page, the seam ending the log at its header's page
            // by it: named as damaged, it leaves that end in question, and the log is not stored.
            if (headerNamed(headerIn(m_bytesAt, m_bytesAt))) struck();
            closeLog();
            m_state = State::Tail;
            m_tailBegins = true;
        }
        return more;
    }

    // A log struck by damage writes no file: it is not stored.
    void openTrendFile() {
        if (!m_log->Error()) m_sink.open(*m_log);
    }
    void closeTrendFile() { m_sink.close(); }

    void closeLog() {
        closeTrendFile();
        if (logOpen()) m_state = State::BetweenLogs;
    }

    // The bytes of the page the walk is at, as the decode read them: the image's, FFh past its end.
    QByteArrayView pageBytes() {
        if (m_bytesAt >= 0 && m_bytesAt + bd::kPageSize <= m_image.size())
            return QByteArrayView(m_image.constData() + m_bytesAt, bd::kPageSize);
        m_shortPage = bd::ReadDumpBytes(m_image, m_bytesAt, bd::kPageSize);
        return m_shortPage;
    }

    // A page of the ring erased throughout, as the decode tells it: its one unit the blank rest from
    // its first byte. Outside the ring no page is counted blank.
    bool blankPage(qint32 page) const {
        if (page < bd::kIntervalStart || page > bd::kIntervalLastPage) return false;
        const auto [first, last] = unitsOf(page);
        return first < last && m_units[first].unit == IntervalUnit::BlankRest && m_units[first].at == page;
    }

    // A header whose mark or kind byte changed: its log is listed unstored, with what of its header
    // the decode laid out.
    void leaveDamagedHeader(const bd::RingUnit& u) {
        const qint32 page = u.at - u.at % bd::kPageSize;
        const QByteArray bytes = bd::ReadDumpBytes(m_image, page, bd::kPageSize);
        m_logs.leaveDamagedHeader(bytes, u.at, m_ring.header(u));
    }

    clsIntervals& m_logs;
    const QByteArray& m_image;
    const bd::DecodedRing& m_ring;
    const std::vector<bd::RingUnit>& m_units;
    std::vector<size_t> m_pageUnits;  // per page: the index of its first unit in m_units
    const bd::RingRange m_range;
    int m_mode;              // the page step's mode: 3 until the walk goes round the ring's end
    bool m_wrapped = false;  // gone round the ring's end: the walk ends at its start
    qint32 m_pos;            // the position of the current read (its page start after the first unit)
    int m_st = 0;            // the unit's index in the page
    int m_blank = 0;         // blank pages in a row
    qint32 m_bytesAt = 0;    // the image address of the page's start
    QByteArray m_shortPage;  // a page the image holds only in part, FFh past its end
    size_t m_unit = 0;       // the decode's unit at m_st
    size_t m_pageEnd = 0;    // past the page's last unit

    State m_state = State::BetweenLogs;
    Ptr m_log;                // the log whose header was read last
    qint32 m_logAt = -1;      // the image address of its header
    bool m_inHeader = false;  // reading its header: an error there leaves it unnamed
    bool m_cut = false;       // a unit ran over the end of its page: the walk ends False

    bool m_tailBegins = false;  // past the newest log's end, before the tail's first unit

    // The walk's lookups (each log's stored row, whether its file is another's) run on the import's one
    // connection through statements prepared once: preparing one costs more than its run does.
    records::PreparedStatements m_prepared{*m_logs.m_database};
    records::IntervalTrendSink m_sink{[this](clsInterval& log) { m_logs.refuseLog(log); },
                                      *m_logs.m_database};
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
    // The ring decoded once: its range, its seam and the walk all go by it. A read in hand is the
    // download's, decoded when it was read; else the file's bytes.
    std::shared_ptr<const bd::RingInHand> held = m_ringInHand;
    if (!held) {
        QByteArray bytes;
        if (!bd::LoadDump(fpath, &bytes)) return false;
        held = std::make_shared<const bd::RingInHand>(bd::RingInHandOf(std::move(bytes)));
    }
    const QByteArray& image = held->image;
    const bd::DecodedRing& ring = held->ring;
    const bd::RingRange& range = held->range;
    if (range.start == -1 || range.mode == 0) return false;
    m_reading = true;
    m_refused = false;
    m_database.emplace(modMain::DatabasePath);
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_reading};
    return Walk(*this, image, ring, range).run();
}
platform::Database* clsIntervals::sharedDatabase(const QString& path) {
    return m_database && m_database->path() == path ? m_database->get() : nullptr;
}

std::vector<records::RewrittenLog> clsIntervals::WrittenAgain() const {
    std::vector<records::RewrittenLog> out;
    for (const auto& [key, log] : *this) {
        if (!(log->SamplesWrittenAgain() || log->StoredAgain()) || log->Error()) continue;
        out.push_back({records::IntervalRingKind(log->Header()), log->Header().SerialNo, log->Header().Dates,
                       log->StoredAgain()});
    }
    return out;
}

void clsIntervals::refuseLog(clsInterval& log) {
    if (log.Error()) return;  // one line per log, not one per data section
    log.setError(true);
    m_refused = true;
    leaveUnstored(log, records::UnstoredWhy::FileTaken, -1);
    addFailLine(QStringLiteral("Interval Trend log %1 not stored: its trend file belongs to another log")
                    .arg(log.Header().Names));
}

bool clsIntervals::keepDamagedLog(clsInterval& log, qint64 place) {
    log.setError(true);
    // A log a sound read stored before stays stored: it is no log left unstored. Where the database
    // cannot tell, the log is listed for its damage, which is there whatever the database holds.
    bool storedBefore = false;
    try {
        storedBefore = log.CheckDuplicate(*m_database);
    } catch (const platform::DatabaseError& e) {
        qCWarning(lcCaught) << "a damaged interval trend log not looked up:" << e.what();
        // The walk goes on: its next lookups are prepared afresh, not by the statement that failed.
        if (platform::Database* db = m_database->opened()) records::PreparedStatements::ClearFor(*db);
    }
    if (!storedBefore) leaveUnstored(log, records::UnstoredWhy::Damaged, place);
    return !trendFileShared(log);
}

bool clsIntervals::trendFileShared(const clsInterval& log) const {
    const QString path = log.TrendFilePath();
    for (const auto& [key, other] : *this)
        if (other.get() != &log && other->TrendFilePath() == path) return true;
    return false;
}

bool clsIntervals::dropDamagedLog(clsInterval& log, const char* why, qint64 place) {
    log.setError(true);
    leaveUnstored(log, records::UnstoredWhy::Damaged, place);
    addFailLine(QStringLiteral("Interval Trend log %1 damaged, not stored: %2")
                    .arg(log.Header().Names, QString::fromUtf8(why)));
    return !trendFileShared(log);
}

void clsIntervals::leaveDamagedHeader(QByteArrayView page, qint32 at, const bd::RingHeaderFields& header) {
    clsInterval log;
    try {
        log.SetHeader(page, at % bd::kPageSize, header);
    } catch (const std::exception& e) {
        qCWarning(lcCaught) << "damaged interval header not read for its listing:" << e.what();
    }
    leaveUnstored(log, records::UnstoredWhy::Damaged, at);
}

void clsIntervals::leaveUnstored(const clsInterval& log, records::UnstoredWhy why, qint64 place) {
    LogCollection::leaveUnstored(
        records::UnstoredLog::Of(records::IntervalRingKind(log.Header()), log.Header(), why, place));
}
