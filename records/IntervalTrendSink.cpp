#include "records/IntervalTrendSink.h"

#include <QFileInfo>

#include "records/LogStore.h"
#include "records/clsInterval.h"

namespace records {

namespace {

// Two logs stored under one head row: compared by the key a stored row is found by, as the database
// compares it (records::SameStoredLog).
bool sameStoredLog(const clsInterval& a, const clsInterval& b) {
    return a.logType() == b.logType() && SameStoredLog(a.Header(), b.Header(), a.logType());
}

}  // namespace

void IntervalTrendSink::open(clsInterval& log) {
    if (m_open) return;
    const QString path = log.TrendFilePath();
    m_barred = false;
    m_storedAlready = false;
    m_rewriting = nullptr;
    m_rewritingUnclosed = false;
    if (clsInterval* writer = m_writers.value(path); writer && writer != &log) {
        // Another log of this walk writes this file, and each file is written whole by one log. One
        // of the same head row is that log read twice: stored once, as every later read finds it.
        // Any other would be stored with the first one's samples.
        m_storedAlready = sameStoredLog(*writer, log);
        m_barred = !m_storedAlready;
        if (m_storedAlready) log.setError(true);
    } else {
        m_barred = log.TrendFileOfAnotherLog(m_db);
        const auto stored = m_barred ? clsInterval::StoredCopy::None : log.StoredSamples(m_db);
        // A log stored before keeps the file its sound read wrote: a read struck by damage later
        // must not write over it. A file a power cut left short, or a disk that lost writes left as
        // zeros, is not whole: it counts for nothing, and this read writes it again as though it
        // were missing. A log stored without its summary may hold less than this read finds: its
        // samples are written again, and take the stored file's place only where they are more. Either
        // way the new file takes the place only in the log's store, inside its savepoint.
        m_storedAlready = stored == clsInterval::StoredCopy::Whole;
        m_rewritingUnclosed = stored == clsInterval::StoredCopy::Unclosed;
        const bool notWhole = stored == clsInterval::StoredCopy::NotWhole;
        m_rewriting = m_rewritingUnclosed || notWhole ? &log : nullptr;
        log.setSamplesWrittenAgain(notWhole);
        if (!m_barred && !m_storedAlready) {
            m_writers.insert(path, &log);
            log.setMadeTrendFile(!m_rewriting && !QFileInfo::exists(path));
        }
    }
    if (m_barred)
        m_refuse(log);
    else if (m_storedAlready)
        ;  // its records are passed over
    else if (!m_file.open(path))
        throw m_file.error();
    m_open = true;
}

void IntervalTrendSink::close() {
    if (!m_open) return;
    m_open = false;
    if (passing()) return;
    if (m_rewriting) {
        // The new file takes the stored one's place only in the log's store: in its row's savepoint,
        // never before (the read may still strike the log, or its store fail). A copy stored without its
        // summary is replaced only where this read holds more of the log.
        if (m_rewritingUnclosed && !m_rewriting->SamplesOutgrowStoredCopy(m_db)) {
            m_file.discard();
            return;
        }
        auto finished = m_file.finishBeside();
        if (!finished) throw m_file.error();
        m_rewriting->setReplacementFile(std::move(finished));
        return;
    }
    if (!m_file.close()) throw m_file.error();
}

bool IntervalTrendSink::made(const clsInterval& log) const {
    return log.MadeTrendFile() && m_writers.value(log.TrendFilePath()) == &log;
}

void IntervalTrendSink::drop(clsInterval& log, bool takeAway) {
    // A log not stored replaces nothing: what it wrote so far is taken away with its new file.
    if (m_open && !passing()) m_file.discard();
    m_open = false;
    if (takeAway && made(log)) TakeAwayTrendFile(log.TrendFilePath());
}

void IntervalTrendSink::fail(clsInterval* log) {
    m_file.discard();
    m_open = false;
    if (log) log->setSamplesWrittenAgain(false);
    if (log && made(*log)) TakeAwayTrendFile(log->TrendFilePath());
}

}  // namespace records
