/*
 * Walks the log's merged samples and events one entry at a time, carrying the combustible range
 * from an event row into the rows after it. The constructor rewinds the cursor kept in the log, so
 * nothing else may move that cursor until the walk is over. A fatal code does not end the walk
 * itself: it lowers the cut-off, and the first entry in a later second ends it for good.
 */
#include "view/IntervalRows.h"

#include <cmath>

#include "core/modGasCommon.h"
#include "records/LogHeader.h"
#include "records/clsInterval.h"

namespace {

// Whole seconds since day 0: the table compares times to the second.
qint64 wholeSeconds(platform::OleDate date) {
    // Rounded, not truncated, so a date whose binary fraction falls just short of a second still
    // counts as that second.
    return qint64(std::llround(date * 86400.0));
}

}  // namespace

IntervalRows::IntervalRows(clsInterval& log, bool samples, bool debug)
    : m_log(log),
      m_samples(samples),
      m_debug(debug),
      m_cutOff(wholeSeconds(platform::makeDate(2099, 1, 1))),
      m_unit(modGasCommon::kRangeLel) {
    m_log.setOrder(0);
}

bool IntervalRows::fix001(qint16 code, qint32 samples) {
    switch (code) {
        case -132:
            return samples == 0;
        case -150:
        case -151:
        case -153:
        case -154:
        case -155:
        case -156:
        case -157:
            return false;
        default:
            return true;
    }
}

bool IntervalRows::next(Row& row) {
    if (m_cut) return false;
    for (qint32 entry = m_log.getOrder(); entry != 0; entry = m_log.getOrder()) {
        const bool sample = entry > 0;
        // Entries are 1-based and signed: 3 is sample index 2, -3 is event index 2.
        const qint32 index = sample ? entry - 1 : -entry - 1;
        const platform::OleDate when = sample ? m_log.DateTimes(index) : m_log.EventDateTimes(index);
        if (wholeSeconds(when) > m_cutOff) {
            m_cut = true;
            return false;
        }
        if (sample) {
            // A sample left out of the rows still came before the failures after it: where the
            // sampling ends does not hang on whether the samples are shown.
            ++m_samplesTaken;
            if (!m_samples) continue;
            row = Row{sample, index, when, {}, m_unit};
            return true;
        }
        row = Row{sample, index, when, {}, m_unit};
        bool unitChange = false, isEvent = false;
        for (int g = 0; g < 5; ++g) {
            const qint16 code = modGasCommon::ShownEventCode(m_log.GasEvent(g, index).toDouble());
            row.codes[size_t(g)] = code;
            if (modGasCommon::IsRangeCode(code)) {
                m_unit = code;
                if (!m_debug) unitChange = true;
            } else if (code < records::kNoData) {
                isEvent = true;
            }
        }
        row.unit = m_unit;
        if (unitChange && !isEvent) {
            ++m_hidden;
            continue;
        }
        // Code -132 before the first sample changes nothing; after one sample it moves the cut-off
        // to this row's second. The row itself is still returned, and cut() turns true only if a
        // later entry is reached.
        for (qint16 code : row.codes)
            if (!fix001(code, m_samplesTaken)) {
                m_cutOff = wholeSeconds(when);
                m_cutOffDate = when;
            }
        return true;
    }
    return false;
}
