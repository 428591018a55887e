#pragma once
// The rows of an interval trend's data table, in the one reading that the Data View's table, its
// printed copy and the export share: samples and event rows in time order (a sample before an event
// of its second), event rows that only switch the combustible gas's range left out (shown with the
// debug switch), and nothing after a fatal failure of the instrument: every entry later than the
// second of that failure's event row is cut.

#include <QtGlobal>

#include <array>

#include "platform/OleDate.h"

class clsInterval;

class IntervalRows {
public:
    struct Row {
        bool sample = false;
        qint32 index = 0;  // of the sample, or of the event
        platform::OleDate when = 0;
        std::array<qint16, 5> codes{};  // an event row's code per gas slot, as shown
        float unit = 0;                 // the combustible gas's range in force (-173, -174, -175)
    };

    // Starts at the log's first entry; without samples only the event rows come, and the table ends
    // where it ends with them: a failure that is fatal only after a sample is fatal after a sample
    // left out too, so the rows, the cut and its time are one in both modes.
    IntervalRows(clsInterval& log, bool samples, bool debug);

    // The next row; false at the table's end, or where it was cut.
    bool next(Row& row);

    bool cut() const { return m_cut; }  // entries were left out after a fatal failure
    platform::OleDate cutOffDate() const { return m_cutOffDate; }  // the failure's time, once one came
    qint32 hidden() const { return m_hidden; }                     // event rows that only switched the range

    // False when code is a fatal failure after which the table ends: a sensor failure once a sample
    // was taken, or a failure of the instrument itself other than its gas flow.
    static bool fix001(qint16 code, qint32 samples);

private:
    clsInterval& m_log;
    bool m_samples, m_debug;
    qint64 m_cutOff;  // whole seconds
    platform::OleDate m_cutOffDate = 0;
    float m_unit;
    qint32 m_samplesTaken = 0, m_hidden = 0;
    bool m_cut = false;
};
