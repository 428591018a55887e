#pragma once
// A memory image that holds every log kind the instrument keeps, placed as the instrument places
// them, so a download imports something of each kind. `scale` multiplies the number of logs
// (1: a few of each; larger: a busy instrument).

#include <QByteArray>
#include <QDate>

#include <vector>

#include "tests/support/image/MemoryImageBuilder.h"

namespace everykind {

using namespace testimage;

// `balanced` false: as laid out before the last runs, gas 3 short of the others by one sample per event.
inline IntervalLog intervalLog(int n, int samples, bool balanced = true) {
    IntervalLog log;
    log.header = LogHeader::withFourGases();
    log.header.serialNo = "SN-E2E";
    log.header.interval = 10;
    log.header.date = RawDate::of(2024, 1 + n / 28 % 12, 1 + n % 28, n % 24, 0, 0);
    std::vector<IntervalRecord> records;
    for (int i = 0; i < samples; ++i) {
        if (i % 16 == 15)
            records.push_back(IntervalRecord::event(i % 4, 5, quint8(1 + i % 4)));
        else
            records.push_back(IntervalRecord::sample(i % 4, quint16(100 + i % 7), 1));
    }
    log.sections = {records};
    // The events take the place of samples of gas 3: as the instrument does, the log's last runs bring
    // every gas to as many samples.
    if (balanced) log.balanceSamples();
    IntervalTrailer trailer;
    trailer.gases = {TrailerGas{}};
    log.trailer = trailer;
    return log;
}

// tagBase: 02h, 22h or 42h, the gas tags of an alarm trend.
inline AlarmTrendLog alarmLog(int block, quint8 tagBase = 0x02) {
    AlarmTrendLog log;
    log.header = LogHeader::withFourGases(tagBase);
    log.header.logNo = quint16(block);
    log.header.serialNo = "SN-E2E";
    log.header.date = RawDate::of(2024, 6, 1 + block, 12, 0, 0);
    for (int i = 0; i < 720; ++i) {
        AlarmSample s;
        s.words = {quint16(i % 100), 209, 3, 5, 0};
        log.samples.push_back(s);
    }
    return log;
}

inline EventLog eventPage(int n) {
    EventLog log;
    log.header = LogHeader::withFourGases();
    log.header.serialNo = "SN-E2E";
    log.header.date = RawDate::of(2024, 3, 1 + n % 28, 8, n % 60, 0);
    log.events = {EventRecord{0, 2}, EventRecord{1, 3}, EventRecord{15, 1}};
    return log;
}

inline HistoryLog historyPage(int n, bool bumps) {
    HistoryLog log;
    log.header = LogHeader::withFourGases();
    log.header.serialNo = "SN-E2E";
    log.header.logNo = quint16(n + 1);
    log.header.date = RawDate::of(2024, 4, 1 + n % 28, 9, 0, 0);
    if (bumps)
        log.entries = {HistoryEntry{true, 0, 0, 50, 1, false}, HistoryEntry{true, 1, 209, 180, 0, false}};
    else
        log.entries = {HistoryEntry{false, 0, 0, 50, 0, false}, HistoryEntry{false, 1, 200, 209, 0, false}};
    return log;
}

inline SnapshotLog snapshotPage(int n) {
    SnapshotLog log;
    log.header = LogHeader::withFourGases(0x32);
    log.header.serialNo = "SN-E2E";
    log.header.date = RawDate::of(2024, 5, 1 + n % 28, 10, n % 60, 0);
    // Gas 4 has no block: its word is 0 (any other but a marker is damage).
    log.readings = {{{0x0032, 0x02}, {0x00D1, 0x00}, {0x0003, 0x00}, {0x0005, 0x00}, {0x0000, 0x00}}};
    return log;
}

inline QByteArray image(int scale = 1) {
    MemoryImageBuilder b;
    std::vector<IntervalLog> intervals;
    for (int n = 0; n < 3 * scale; ++n) {
        intervals.push_back(intervalLog(n, scale > 1 ? 400 : 60));
        intervals.back().header.logNo = quint16(n);  // one by one, as the instrument numbers its logs
    }
    b.placeIntervalLogs(intervals);
    for (int k = 0; k < std::min(10, 2 * scale); ++k) b.placeAlarmTrend(k, alarmLog(k));
    for (int p = 0; p < std::min(60, 2 * scale); ++p) {
        b.placeAlarmEventPage(p, eventPage(p));
        b.placeTroubleEventPage(p, eventPage(p + 100));
        b.placeSnapshotPage(p, snapshotPage(p));
    }
    for (int p = 0; p < std::min(120, 3 * scale); ++p)
        b.placePowerEvent(p, {quint16(p + 1), RawDate::of(2024, 2, 1 + p % 28, p % 24, 0, 0), quint8(p % 2)});
    for (int p = 0; p < std::min(60, 2 * scale); ++p) b.placeHistoryPage(p, historyPage(p, p % 2 == 1));
    return b.image();
}

// Where the six interval logs of image(2) lie.
inline std::vector<IntervalPlacement> intervalPlacements() {
    MemoryImageBuilder b;
    std::vector<IntervalLog> logs;
    for (int n = 0; n < 6; ++n) logs.push_back(intervalLog(n, 400));
    return b.placeIntervalLogs(logs);
}

// Writes an interval log as the instrument does: each ring page it reaches is erased first, the
// bytes before the log on its first page stay.
inline IntervalPlacement placeAsInstrument(MemoryImageBuilder& b, const IntervalLog& log, qint32 address) {
    constexpr qint32 kRing = 0x40000, kRingEnd = 0x50000, kPage = 0x100;
    auto pageOf = [](qint32 a) { return a - a % kPage; };
    MemoryImageBuilder scratch;
    const IntervalPlacement placed = scratch.placeIntervalLog(log, address);
    qint32 from = log.startOnNewPage && address % kPage ? pageOf(address) + kPage : address;
    if (from >= kRingEnd) from = kRing;
    const qint32 lastByte = placed.next - 1 < kRing ? kRingEnd - 1 : placed.next - 1;
    for (qint32 a = from;;) {
        const qint32 page = pageOf(a);
        b.put(a, scratch.image().mid(a, page + kPage - a));
        if (page == pageOf(lastByte)) break;
        a = page + kPage >= kRingEnd ? kRing : page + kPage;
    }
    return placed;
}

// An interval ring the instrument has written round: no blank page left, the pages after the
// newest log holding the rest of the log it was writing over, whose header is gone. The logs are
// numbered one by one. The headers
// of every log written, in order, in `headers` when given.
inline QByteArray fullIntervalRingImage(std::vector<qint32>* headers = nullptr) {
    MemoryImageBuilder b;
    b.image() = image(2);
    b.fill(0x40000, 0x10000, 0xFF);
    qint32 address = 0x40000;
    for (int n = 0; n < 44; ++n) {
        IntervalLog log = intervalLog(n, 400);
        log.header.logNo = quint16(n);
        log.startOnNewPage = n % 3 == 0;
        log.dateTrailerAsWritten();
        const IntervalPlacement p = placeAsInstrument(b, log, address);
        if (headers) headers->push_back(p.header);
        address = p.next;
    }
    return b.image();
}

// An instrument used for months without an erase: the four page rings (power, alarm and trouble
// events, calibration history with bump tests) hold `count` logs each, one a day, the newest at
// page `newest` (MemoryImageBuilder::ringPages); the trend rings and snapshots as image() has them.
inline QByteArray fullRingImage(int newest, int count = 256) {
    MemoryImageBuilder b;
    b.image() = image();
    for (qint32 region : {0x00000, 0x50000, 0x60000, 0x70000}) b.fill(region, 0x10000, 0xFF);
    const std::vector<int> pages = MemoryImageBuilder::ringPages(newest, count);
    for (int i = 0; i < int(pages.size()); ++i) {
        const QDate day = QDate(2023, 1, 1).addDays(i);
        auto at = [&day](int hour) { return RawDate::of(day.year(), day.month(), day.day(), hour, 0, 0); };
        EventLog alarms = eventPage(i);
        alarms.header.date = at(8);
        b.placeAlarmEventPage(pages[size_t(i)], alarms);
        EventLog troubles = eventPage(i);
        troubles.header.date = at(9);
        b.placeTroubleEventPage(pages[size_t(i)], troubles);
        b.placePowerEvent(pages[size_t(i)], {quint16(i + 1), at(7), quint8(i % 2)});
        HistoryLog history = historyPage(i, i % 3 == 0);
        history.header.date = at(10);
        b.placeHistoryPage(pages[size_t(i)], history);
    }
    return b.image();
}

}  // namespace everykind
