#pragma once
// The memory image of the Data View tests: one or a few logs of every kind, with readings chosen so
// that their texts are exact (whole numbers and tenths that singles hold exactly enough for one
// decimal) and with the cases the page treats specially: an alarm event with an alarm trend recorded
// around it, a unit change of the combustible gas, readings over the full scale, failure codes.

#include "tests/support/image/MemoryImageBuilder.h"

namespace viewimage {

using namespace testimage;

inline constexpr const char* kSerial = "SN-VIEW";

inline LogHeader header(quint8 tagBase, RawDate date) {
    LogHeader h = LogHeader::withFourGases(tagBase);
    h.serialNo = kSerial;
    h.userId = "USER-1";
    h.stationId = "STATION-1";
    h.interval = 10;
    h.date = date;
    // Slot 0 converts to %LEL with its ratio; slot 4 carries the combustible gas in vol%.
    h.gases[0].ratio = 25000;
    GasBlock vol = GasBlock::combustible(tagBase);
    vol.tag = quint8(tagBase + 4);
    vol.name = "CH4";
    vol.unit = 0;
    vol.point = 1;
    vol.full = 1000;  // 100.0 vol%
    vol.warning = kWordNoData;
    vol.alarm = kWordNoData;
    h.gases.push_back(vol);
    return h;
}

// Interval trend, 2024-06-23 10:00:00, 10 s: samples at :10 :20 :30, an ALARM of O2 at :30 (same
// second as the third sample), a switch to vol% at :35, samples at :40 :50 (CH4 over its full scale,
// the fifth gas 2.5 vol%), back to %LEL at :55 (a row of its own, hidden), a sample at 01:00, a
// Fail(Sen.) of CH4 at 01:00 cutting the table after it, and a last sample at 01:10 that is cut.
inline IntervalLog intervalTrend() {
    IntervalLog log;
    log.header = header(0x02, RawDate::of(2024, 6, 23, 10, 0, 0));
    auto samples = [](std::vector<IntervalRecord>& r, std::array<quint16, 5> words, quint8 run) {
        for (int g = 0; g < 5; ++g) r.push_back(IntervalRecord::sample(g, words[size_t(g)], run));
    };
    std::vector<IntervalRecord> r;
    samples(r, {12, 209, 0, 0, 0}, 3);             // :10 :20 :30  CH4 12, O2 20.9
    r.push_back(IntervalRecord::event(1, 0, 2));   // :30 O2 ALARM
    r.push_back(IntervalRecord::event(0, 5, 53));  // :35 CH4 -> vol%
    samples(r, {110, 209, 0, 0, 25}, 2);           // :40 :50  CH4 over, CH4 2.5 vol%
    r.push_back(IntervalRecord::event(0, 5, 51));  // :55 CH4 -> %LEL, a unit change only
    samples(r, {12, 180, 0, 0, 0}, 1);             // 01:00  O2 18.0
    r.push_back(IntervalRecord::event(0, 0, 18));  // 01:00 CH4 Fail(Sen.)
    samples(r, {13, 209, 0, 0, 0}, 1);             // 01:10  cut off
    log.sections = {r};
    IntervalTrailer t;
    t.gases = {
        TrailerGas{0x20, 12, 110, 12, RawDate::of(2024, 6, 23, 10, 0, 40),
                   RawDate::of(2024, 6, 23, 10, 0, 10)},
        TrailerGas{0x21, 205, 209, 180, RawDate::of(2024, 6, 23, 10, 0, 10),
                   RawDate::of(2024, 6, 23, 10, 1, 0)},
        TrailerGas{0x22, 0, 0, 0, RawDate::of(2024, 6, 23, 10, 0, 10), RawDate::of(2024, 6, 23, 10, 0, 10)},
        TrailerGas{0x23, 0, 0, 0, RawDate::of(2024, 6, 23, 10, 0, 10), RawDate::of(2024, 6, 23, 10, 0, 10)},
        TrailerGas{0x24, 5, 25, 0, RawDate::of(2024, 6, 23, 10, 0, 40), RawDate::of(2024, 6, 23, 10, 0, 10)}};
    t.last = RawDate::of(2024, 6, 23, 10, 1, 10);
    log.trailer = t;
    return log;
}

// An interval trend of n equal samples (CH4 5, O2 20.9), no events.
inline IntervalLog steadyTrend(int n, RawDate date) {
    IntervalLog log;
    log.header = header(0x02, date);
    std::vector<IntervalRecord> r;
    for (int g = 0; g < 5; ++g) r.push_back(IntervalRecord::sample(g, g == 1 ? 209 : 5, quint8(n)));
    log.sections = {r};
    IntervalTrailer t;
    t.gases = {TrailerGas{0x20, 5, 5, 5, date, date}, TrailerGas{0x21, 209, 209, 209, date, date}};
    t.last = RawDate::invalid();
    log.trailer = t;
    return log;
}

// An interval trend that recorded nothing: header and trailer only.
inline IntervalLog emptyTrend() {
    IntervalLog log;
    log.header = header(0x02, RawDate::of(2024, 6, 26, 8, 0, 0));
    IntervalTrailer t;
    t.gases = {TrailerGas{0x20, 0, 0, 0, RawDate::invalid(), RawDate::invalid()}};
    t.last = RawDate::invalid();
    log.trailer = t;
    return log;
}

// A bar-hole measurement (tags 42h..).
inline IntervalLog barHole() {
    IntervalLog log;
    log.header = header(0x42, RawDate::of(2024, 6, 24, 9, 0, 0));
    std::vector<IntervalRecord> r;
    for (int g = 0; g < 2; ++g) r.push_back(IntervalRecord::sample(g, g == 1 ? 209 : 40, 1));
    log.sections = {r};
    IntervalTrailer t;
    t.gases = {
        TrailerGas{0x60, 40, 40, 40, RawDate::of(2024, 6, 24, 9, 0, 10), RawDate::of(2024, 6, 24, 9, 0, 10)},
        TrailerGas{0x61, 209, 209, 209, RawDate::of(2024, 6, 24, 9, 0, 10),
                   RawDate::of(2024, 6, 24, 9, 0, 10)}};
    t.endTag = 0x66;
    t.last = RawDate::of(2024, 6, 24, 9, 0, 10);
    log.trailer = t;
    return log;
}

// A short alarm trend (too short for a graph): CH4 5; CH4 at full scale with the fifth gas at 2.0;
// CH4 at full scale with the fifth gas at 0.
inline AlarmTrendLog shortAlarmTrend(int block, RawDate date) {
    AlarmTrendLog log;
    log.header = header(0x22, date);
    log.header.logNo = quint16(block);
    for (const auto& words :
         {std::array<quint16, 5>{5, 209, 0, 0, 0}, std::array<quint16, 5>{100, 209, 0, 0, 20},
          std::array<quint16, 5>{100, 209, 0, 0, 0}}) {
        AlarmSample s;
        s.words = words;
        log.samples.push_back(s);
    }
    return log;
}

// An alarm trend whose alarm moment is `date`: 720 samples, CH4 = i % 50, O2 20.9; samples 400 and
// 401 have CH4 at its full scale with the fifth gas at 2.0 and 0.
inline AlarmTrendLog alarmTrend(int block, RawDate date, int samples = 720) {
    AlarmTrendLog log;
    log.header = header(0x22, date);
    log.header.logNo = quint16(block);
    for (int i = 0; i < samples; ++i) {
        AlarmSample s;
        s.words = {quint16(i % 50), 209, 0, 0, 0};
        if (i == 400) s.words = {100, 209, 0, 0, 20};
        if (i == 401) s.words = {100, 209, 0, 0, 0};
        log.samples.push_back(s);
    }
    return log;
}

// One event page: every event of a page carries the page's date.
inline EventLog eventPage(RawDate date, std::vector<EventRecord> events) {
    EventLog log;
    log.header = LogHeader::withFourGases(0x22);
    log.header.serialNo = kSerial;
    log.header.userId = "USER-1";
    log.header.stationId = "STATION-1";
    log.header.date = date;
    log.events = std::move(events);
    return log;
}

inline HistoryLog history(bool bumps, int n) {
    HistoryLog log;
    log.header = LogHeader::withFourGases(0x22);
    log.header.serialNo = kSerial;
    log.header.userId = "USER-1";
    log.header.stationId = "STATION-1";
    log.header.logNo = quint16(n + 1);
    log.header.date = RawDate::of(2024, 4, 1 + n, 9, 0, 0);
    if (bumps)
        log.entries = {HistoryEntry{true, 0, 48, 50, 1, false}, HistoryEntry{true, 1, 209, 180, 0, false}};
    else
        log.entries = {HistoryEntry{false, 0, 0, 50, 0, false}, HistoryEntry{false, 1, 200, 209, 0, false}};
    return log;
}

inline SnapshotLog snapshot() {
    SnapshotLog log;
    log.header = LogHeader::withFourGases(0x32);
    log.header.serialNo = kSerial;
    log.header.userId = "USER-1";
    log.header.stationId = "STATION-1";
    log.header.date = RawDate::of(2024, 5, 1, 10, 30, 0);
    // Gas 4 has no block: its word is 0 (any other but a marker is damage).
    log.readings = {{{0x0032, 0x02}, {0x00D1, 0x09}, {0x0003, 0x00}, {0x0005, 0xFF}, {0x0000, 0x00}}};
    return log;
}

inline QByteArray image() {
    MemoryImageBuilder b;
    b.placeIntervalLogs({intervalTrend(), steadyTrend(4, RawDate::of(2024, 6, 25, 8, 0, 0)), barHole(),
                         emptyTrend(), steadyTrend(5, RawDate::of(2024, 6, 27, 8, 0, 0))});
    // The alarm of the interval trend's O2 ALARM at 10:00:30: one trend 10 s after it, one 20 s before.
    b.placeAlarmTrend(0, alarmTrend(0, RawDate::of(2024, 6, 23, 10, 0, 40)));
    b.placeAlarmTrend(1, alarmTrend(1, RawDate::of(2024, 6, 23, 10, 0, 10)));
    b.placeAlarmTrend(2, shortAlarmTrend(2, RawDate::of(2024, 7, 1, 12, 0, 0)));
    b.placeAlarmEventPage(0, eventPage(RawDate::of(2024, 3, 1, 8, 0, 0), {EventRecord{0, 2}}));
    b.placeAlarmEventPage(1, eventPage(RawDate::of(2024, 3, 1, 9, 0, 0), {EventRecord{1, 6}}));
    b.placeAlarmEventPage(2, eventPage(RawDate::of(2024, 3, 1, 10, 0, 0), {EventRecord{0, 47}}));
    b.placeTroubleEventPage(0, eventPage(RawDate::of(2024, 3, 2, 8, 0, 0), {EventRecord{0, 18}}));
    b.placeTroubleEventPage(1, eventPage(RawDate::of(2024, 3, 2, 9, 0, 0), {EventRecord{15, 33}}));
    b.placePowerEvent(0, {1, RawDate::of(2024, 2, 1, 7, 0, 0), 0x01});
    b.placePowerEvent(1, {2, RawDate::of(2024, 2, 1, 17, 0, 0), 0x00});
    b.placeHistoryPage(0, history(false, 0));
    b.placeHistoryPage(1, history(true, 1));
    b.placeSnapshotPage(0, snapshot());
    return b.image();
}

}  // namespace viewimage
