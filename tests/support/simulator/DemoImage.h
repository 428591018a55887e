#pragma once
// The memory the simulated instrument holds for a demonstration: every log kind the instrument
// keeps (interval trends with events, a bar hole, alarm trends, alarm, trouble and power events,
// calibration history, bump tests and snapshots), built from the end-to-end tests' logs, under the
// simulated instrument's own serial number, station and user.

#include <QByteArray>

#include <vector>

#include "tests/download/EveryKindImage.h"

namespace demoimage {

inline QByteArray image(const QByteArray& serial, const QByteArray& station, const QByteArray& user) {
    using namespace everykind;
    auto identify = [&](LogHeader& h) {
        h.serialNo = serial;
        h.stationId = station;
        h.userId = user;
    };
    MemoryImageBuilder b;

    std::vector<IntervalLog> intervals;
    for (int n = 0; n < 3; ++n) intervals.push_back(intervalLog(n, 120));
    IntervalLog barHole = intervalLog(7, 40);
    barHole.header = LogHeader::withFourGases(0x42);  // the bar-hole tags
    barHole.header.date = RawDate::of(2024, 2, 2, 2, 0, 0);
    intervals.push_back(barHole);
    for (IntervalLog& log : intervals) identify(log.header);
    b.placeIntervalLogs(intervals);

    for (int k = 0; k < 2; ++k) {
        AlarmTrendLog log = alarmLog(k);
        identify(log.header);
        b.placeAlarmTrend(k, log);
    }
    for (int p = 0; p < 2; ++p) {
        EventLog alarms = eventPage(p), troubles = eventPage(p + 100);
        SnapshotLog snapshot = snapshotPage(p);
        identify(alarms.header);
        identify(troubles.header);
        identify(snapshot.header);
        b.placeAlarmEventPage(p, alarms);
        b.placeTroubleEventPage(p, troubles);
        b.placeSnapshotPage(p, snapshot);
    }
    for (int p = 0; p < 3; ++p)
        b.placePowerEvent(p, {quint16(p + 1), RawDate::of(2024, 2, 1 + p, 8 + p, 0, 0), quint8(p % 2)});
    for (int p = 0; p < 4; ++p) {
        HistoryLog history = historyPage(p, p % 2 == 1);  // calibrations and bump tests in turn
        identify(history.header);
        b.placeHistoryPage(p, history);
    }
    return b.image();
}

}  // namespace demoimage
