#pragma once
// One instrument's memory image with an interval trend and an alarm trend that both start at the
// same moment, whatever the instrument: two instruments' logs then differ in their identity alone.
// Every combustible reading is `reading`, so a loaded log shows whose samples it holds.

#include <QByteArray>

#include "tests/support/image/MemoryImageBuilder.h"

namespace onemoment {

inline testimage::MemoryImageBuilder image(const QByteArray& serial, quint16 reading,
                                           const QByteArray& user = "USER") {
    using namespace testimage;
    LogHeader header = LogHeader::withFourGases();
    header.serialNo = serial;
    header.userId = user;
    header.interval = 10;
    header.date = RawDate::of(2024, 7, 5, 6, 7, 8);

    IntervalLog interval;
    interval.header = header;
    interval.sections = {{IntervalRecord::sample(0, reading, 5)}};
    // As an instrument writes it: the one gas it samples listed, its summary that reading, its trailer
    // dated at its last sample.
    interval.header.gases.resize(1);
    IntervalTrailer trailer;
    trailer.gases = {TrailerGas{.avr = reading, .max = reading, .min = reading}};
    interval.trailer = trailer;
    interval.dateTrailerAsWritten();

    AlarmTrendLog alarm;
    alarm.header = header;
    for (int i = 0; i < 720; ++i) {
        AlarmSample s;
        s.words = {reading, 209, 3, 5, 0};
        alarm.samples.push_back(s);
    }

    MemoryImageBuilder b;
    b.placeIntervalLogs({interval});
    b.placeAlarmTrend(0, alarm);
    return b;
}

}  // namespace onemoment
