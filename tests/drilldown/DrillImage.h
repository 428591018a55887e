#pragma once
// The memory image of the alarm-trend window's tests: the Data View's interval trend with its O2
// ALARM at 10:00:30, and alarm trends of the same instrument. The main trend's alarm moment is
// 10:00:40 (inside the search window of the event); its readings are chosen so that every text is
// exact: whole numbers, tenths shown at one decimal, and fifth-gas readings 0.25 and 0.5 whose %LEL
// conversions (x 1,000,000 / 500) are whole numbers. One reading, 2.37, is deliberately not a short
// binary fraction: its conversion shows the digits of the single's double value.
//
// Gases: CH4 (100 %LEL, ratio 500), O2 (25.0 vol%), H2S (30.0 ppm), no fourth gas (the slot stays
// empty and disabled), and the fifth gas CH4 in vol% with two decimals and a full scale of 5.00.

#include "tests/support/image/MemoryImageBuilder.h"
#include "tests/view/ViewImage.h"

namespace drillimage {

using namespace testimage;

inline LogHeader header(RawDate date, quint16 ratio = 500) {
    LogHeader h = LogHeader::withFourGases(0x22);
    h.gases.pop_back();  // no CO
    h.serialNo = viewimage::kSerial;
    h.userId = "USER-1";
    h.stationId = "STATION-1";
    h.interval = 10;
    h.date = date;
    h.gases[0].ratio = ratio;
    GasBlock vol = GasBlock::combustible(0x22);
    vol.tag = 0x26;
    vol.name = "CH4";
    vol.unit = 0;
    vol.point = 2;
    vol.full = 500;  // 5.00 vol%
    vol.warning = kWordNoData;
    vol.alarm = kWordNoData;
    h.gases.push_back(vol);
    return h;
}

// Sample i of the main trend: CH4 i % 50, O2 20.9, H2S 0, with these exceptions.
inline AlarmSample mainSample(int i) {
    AlarmSample s;
    s.words = {quint16(i % 50), 209, 0, 0, 0};
    switch (i) {
        case 100:
            s.words[0] = 120;
            break;  // over the full scale before the alarm
        case 200:   // no CH4 reading, O2 marker DD DD
            s.mask = 0x1E;
            s.words[1] = kWordOver;
            break;
        case 360:
            s.words[0] = 100;
            s.words[4] = 25;
            break;  // at full scale, fifth gas 0.25
        case 361:
            s.words[0] = 120;
            s.words[4] = 0;
            break;  // fifth gas 0: OVER
        case 362:
            s.words[0] = 120;
            s.words[4] = 600;
            break;  // fifth gas over its own scale: OVER
        case 363:
            s.words[0] = 100;
            s.words[4] = 237;
            break;  // fifth gas 2.37
        case 364:
            s.words[0] = 40;
            s.words[4] = 25;
            break;  // below full scale: CH4 itself
        case 365:
            s.words[0] = 100;
            s.words[4] = 50;
            s.words[1] = 250;
            break;  // 0.5; O2 at 25.0
        case 366:
            s.words[1] = 260;
            break;  // O2 over 25.0
        default:
            break;
    }
    return s;
}

inline AlarmTrendLog mainTrend(int block = 0, int samples = 720) {
    AlarmTrendLog log;
    log.header = header(RawDate::of(2024, 6, 23, 10, 0, 40));
    log.header.logNo = quint16(block);
    for (int i = 0; i < samples; ++i) log.samples.push_back(mainSample(i));
    return log;
}

// A trend whose combustible gas has no ratio: its over-range points have no %LEL value.
inline AlarmTrendLog noRatioTrend(int block) {
    AlarmTrendLog log = mainTrend(block);
    log.header = header(RawDate::of(2024, 7, 2, 9, 0, 0), 0);
    log.header.logNo = quint16(block);
    return log;
}

inline QByteArray image() {
    MemoryImageBuilder b;
    b.placeIntervalLogs({viewimage::intervalTrend()});
    b.placeAlarmTrend(0, mainTrend(0));
    b.placeAlarmTrend(1, viewimage::shortAlarmTrend(1, RawDate::of(2024, 7, 1, 12, 0, 0)));
    b.placeAlarmTrend(2, noRatioTrend(2));
    return b.image();
}

}  // namespace drillimage
