#include "records/IntervalTrendSink.h"

#include <QFile>

#include "records/LogStore.h"
#include "records/clsInterval.h"

namespace records {

void IntervalTrendSink::open(clsInterval& log) {
    if (m_open) return;
    const QString path = log.TrendFilePath();
    m_barred = false;
    m_storedAlready = false;
    if (!m_created.contains(path)) {
        m_barred = log.TrendFileOfAnotherLog(m_db);
        const auto stored = m_barred ? clsInterval::StoredCopy::None : log.StoredSamples(m_db);
        // A log stored before keeps the file its sound read wrote: a read struck by damage later
        // must not write over it. A file a power cut left short, or a disk that lost writes left as
        // zeros, is not whole: it counts for nothing, and this read writes it again as though it
        // were missing. A log stored without its summary may hold less than this read finds: its
        // file is written again over itself (the same records first), for its store to weigh.
        m_storedAlready = stored == clsInterval::StoredCopy::Whole;
        if (stored == clsInterval::StoredCopy::NotWhole) {
            log.setSamplesWrittenAgain(true);
            TakeAwayTrendFile(path);
        }
        const bool existed = QFile::exists(path);
        if (!m_barred && !existed) {
            m_created.insert(path, &log);
            log.setMadeTrendFile(true);
        }
    } else if (clsInterval* maker = m_created.value(path); maker != &log) {
        maker->setMadeTrendFile(false);
        m_created.insert(path, nullptr);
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
    if (!passing() && !m_file.close()) throw m_file.error();
}

bool IntervalTrendSink::made(const clsInterval& log) const {
    return m_created.value(log.TrendFilePath()) == &log;
}

void IntervalTrendSink::drop(clsInterval& log, bool takeAway) {
    if (m_open && !passing()) m_file.close();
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
