#include "tests/support/simulator/DemoInstrument.h"

#include <QDate>
#include <QTime>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <vector>

#include "tests/support/image/MemoryImageBuilder.h"

namespace demoinstrument {

namespace {

using namespace testimage;

// ---- the gases: every reading, level and concentration a word (value x 10^point) -------------

struct Gas {
    QByteArray name;
    int point;
    quint16 full, step;
    int unit;                       // 0 vol%, 1 %LEL, 2 ppm
    QByteArray unitText;            // four characters, as the instrument's gas record holds it
    int clean;                      // the reading in clean air
    int warning, alarm, stel, twa;  // -1: not set
    int testGas;                    // the calibration and bump-test gas
    bool levelsFromBelow;           // warning and alarm are reached by a rising reading
};

enum { kHC, kO2, kH2S, kCO, kGases };

const std::array<Gas, kGases>& gases() {
    // Oxygen warns of deficiency at 18.0 and alarms at enrichment (alarm type 0); its test gas
    // holds less oxygen than the warning level, as the program asks of an auto-calibration gas.
    static const std::array<Gas, kGases> g = {{
        {"HC", 1, 1000, 5, 1, "%LEL", 0, 100, 500, -1, -1, 500, true},
        {"O2", 1, 400, 1, 0, "vol%", 209, 180, 235, -1, -1, 180, false},
        {"H2S", 1, 300, 1, 2, "ppm ", 0, 50, 100, 50, 10, 250, true},
        {"CO", 0, 500, 1, 2, "ppm ", 0, 25, 50, 200, 25, 100, true},
    }};
    return g;
}

// A word as the instrument's replies write a value: five characters, "*****" when not set.
QByteArray field5(int word, int point) {
    if (word < 0) return "*****";
    return QByteArray::number(word / std::pow(10.0, point), 'f', point).rightJustified(5, ' ');
}

// ---- the course of gas over a working day -------------------------------------------------

// A rise to a peak, a hold and a fall back to clean air.
struct Excursion {
    int gas;
    QDateTime start;
    int rise, hold, fall;  // seconds
    int peak;              // words from the clean-air reading (below it when negative)

    double at(const QDateTime& t) const {
        const qint64 s = start.secsTo(t);
        if (s <= 0 || s >= rise + hold + fall) return 0;
        if (s < rise) return double(peak) * double(s) / rise;
        if (s <= rise + hold) return peak;
        return double(peak) * double(rise + hold + fall - s) / fall;
    }
};

// What the sensors read at a given second.
class Course {
public:
    explicit Course(std::vector<Excursion> excursions) : m_excursions(std::move(excursions)) {}

    quint16 word(int gas, const QDateTime& t) const {
        const Gas& g = gases()[size_t(gas)];
        double v = g.clean;
        for (const Excursion& e : m_excursions)
            if (e.gas == gas) v += e.at(t);
        if (gas == kO2) v -= word(kHC, t) / 80.0;  // combustible gas in the air leaves less oxygen
        const double stepped = std::round(v / g.step) * g.step;
        return quint16(std::clamp(stepped, 0.0, double(g.full)));
    }

    // 0 below the warning level, 1 at or above it, 2 at or above the alarm level.
    int level(int gas, const QDateTime& t) const {
        const Gas& g = gases()[size_t(gas)];
        if (!g.levelsFromBelow) return 0;
        const int w = word(gas, t);
        return w >= g.alarm ? 2 : w >= g.warning ? 1 : 0;
    }

private:
    std::vector<Excursion> m_excursions;
};

// A warning or an alarm as the instrument notices it, at the first second of the level.
struct LevelEvent {
    int gas;
    QDateTime at;
    quint8 status;  // 1 WARNING, 2 ALARM
    bool first;     // the first level of an episode: an alarm trend is recorded around it
};

std::vector<LevelEvent> levelEvents(const Course& course, const QDateTime& from, const QDateTime& to) {
    std::vector<LevelEvent> out;
    std::array<int, kGases> state{};
    for (QDateTime t = from; t <= to; t = t.addSecs(1)) {
        for (int g = 0; g < kGases; ++g) {
            const int now = course.level(g, t);
            if (now > state[size_t(g)]) out.push_back({g, t, quint8(now), state[size_t(g)] == 0});
            state[size_t(g)] = now;
        }
    }
    return out;
}

// ---- what the instrument went through ------------------------------------------------------

struct Session {  // an interval trend or a bar-hole measurement
    QDateTime start;
    int interval;
    int samples;
    bool barHole;
    QDateTime sampleTime(int n) const { return start.addSecs(qint64(n) * interval); }
    QDateTime end() const { return sampleTime(samples); }
};

struct Calibration {
    QDateTime at;
    std::array<int, kGases> before;  // the readings of the test gas before the adjustment
};

struct BumpTest {
    QDateTime at;
    std::array<int, kGases> readings;  // of the test gas
};

struct Trouble {
    QDateTime at;
    int gas;  // 15: the instrument itself
    quint8 status;
};

struct Story {
    std::vector<std::pair<QDateTime, QDateTime>> switchedOn;
    std::vector<Session> sessions;
    std::vector<Excursion> excursions;
    std::vector<Calibration> calibrations;
    std::vector<BumpTest> bumps;
    std::vector<Trouble> troubles;
    std::vector<QDateTime> snapshots;
};

// Six weeks of use: calibrations a month apart, a bump test before each day's work, a battery
// running low, a failed H2S bump test put right by a calibration, a combustible-gas warning at a
// leaking valve, and a combustible-gas warning and alarm in a sewer, with a snapshot taken during
// the alarm. The events are the combustible gas's: the Data View's table shows it and oxygen.
Story story(const QDate& today) {
    auto at = [&today](int daysAgo, int h, int m, int s = 0) {
        return QDateTime(today.addDays(-daysAgo), QTime(h, m, s));
    };
    Story s;
    s.switchedOn = {{at(40, 7, 45, 10), at(40, 8, 4, 40)},  {at(33, 8, 58, 20), at(33, 10, 31, 40)},
                    {at(26, 8, 20, 5), at(26, 10, 16, 30)}, {at(19, 8, 50, 12), at(19, 11, 11, 45)},
                    {at(12, 7, 30, 30), at(12, 7, 52, 10)}, {at(12, 10, 1, 40), at(12, 10, 8, 5)},
                    {at(5, 8, 0, 40), at(5, 10, 51, 20)},   {at(1, 12, 40, 15), at(1, 14, 16, 2)}};
    s.sessions = {{at(33, 9, 5), 10, 85 * 6, false},   {at(26, 8, 40), 10, 95 * 6, false},
                  {at(19, 9, 10), 10, 120 * 6, false}, {at(12, 10, 5), 2, 45, true},
                  {at(5, 8, 20), 10, 150 * 6, false},  {at(1, 13, 0), 10, 75 * 6, false}};
    s.excursions = {
        {kO2, at(33, 9, 41, 20), 90, 420, 120, -4},  // into a tank
        {kCO, at(26, 9, 12, 30), 40, 60, 200, 12},   // a van's exhaust
        {kHC, at(19, 9, 57, 0), 150, 60, 240, 160},  // a leaking valve: warning
        {kHC, at(12, 10, 5, 10), 30, 10, 40, 85},    // the bar hole
        {kHC, at(5, 9, 22, 0), 30, 150, 150, 580},   // a sewer: warning, then alarm
        {kH2S, at(5, 9, 21, 40), 60, 180, 150, 35}, {kCO, at(5, 9, 21, 30), 60, 180, 150, 6},
        {kO2, at(1, 13, 25, 0), 60, 300, 90, -2},
    };
    s.calibrations = {{at(40, 7, 50), {470, 186, 231, 94}}, {at(12, 7, 45), {485, 182, 152, 97}}};
    s.bumps = {{at(26, 8, 25), {490, 181, 244, 98}},
               {at(19, 8, 55), {485, 182, 231, 97}},
               {at(12, 7, 35), {480, 182, 152, 96}},
               {at(5, 8, 5), {495, 180, 247, 99}},
               {at(1, 12, 45), {490, 181, 245, 99}}};
    s.troubles = {{at(33, 10, 31, 5), 15, 32}, {at(12, 7, 35, 40), kH2S, 17}};
    s.snapshots = {at(5, 9, 24, 0), at(1, 13, 30, 0)};
    return s;
}

// Within a fifth of the test gas: passed.
bool bumpPassed(int gas, int reading) {
    const int testGas = gases()[size_t(gas)].testGas;
    return std::abs(reading - testGas) * 5 <= testGas;
}

// ---- the logs as the instrument writes them ------------------------------------------------

struct Identity {
    QByteArray serial, station, user;
};

RawDate raw(const QDateTime& t) {
    const QDate d = t.date();
    const QTime c = t.time();
    return RawDate::of(d.year(), d.month(), d.day(), c.hour(), c.minute(), c.second());
}

quint16 levelWord(int word) {
    return word < 0 ? kWordNoData : quint16(word);
}

LogHeader header(const Identity& id, quint8 tagBase, const QDateTime& date, int interval, int logNo = 0) {
    LogHeader h;
    h.logNo = quint16(logNo);
    h.serialNo = id.serial;
    h.stationId = id.station;
    h.userId = id.user;
    h.interval = quint16(interval);
    h.date = raw(date);
    for (int n = 0; n < kGases; ++n) {
        const Gas& g = gases()[size_t(n)];
        h.gases.push_back(GasBlock{quint8(tagBase + n), g.name, g.full, g.step, g.point, g.unit,
                                   levelWord(g.warning), levelWord(g.alarm), levelWord(g.stel),
                                   levelWord(g.twa), 0});
    }
    return h;
}

// Samples run-length coded per gas, each event after the samples of its gas up to its second.
std::vector<IntervalRecord> intervalRecords(const Session& s, const Course& course,
                                            const std::vector<LevelEvent>& events) {
    std::vector<IntervalRecord> out;
    std::array<std::optional<std::pair<quint16, int>>, kGases> runs;
    auto flush = [&](int g) {
        if (runs[size_t(g)])
            out.push_back(IntervalRecord::sample(g, runs[size_t(g)]->first, quint8(runs[size_t(g)]->second)));
        runs[size_t(g)].reset();
    };
    for (int n = 0; n <= s.samples; ++n) {
        for (int g = 0; n > 0 && g < kGases; ++g) {
            const quint16 w = course.word(g, s.sampleTime(n));
            auto& run = runs[size_t(g)];
            if (run && run->first == w && run->second < 255) {
                ++run->second;
            } else {
                flush(g);
                run = std::make_pair(w, 1);
            }
        }
        for (const LevelEvent& e : events) {
            const qint64 after = s.sampleTime(n).secsTo(e.at);
            if (after < 0 || after >= s.interval || n == s.samples) continue;
            flush(e.gas);
            out.push_back(IntervalRecord::event(e.gas, quint16(after), e.status));
        }
    }
    for (int g = 0; g < kGases; ++g) flush(g);
    return out;
}

// The summary the instrument writes at the end of a log: of its samples.
IntervalTrailer trailer(const Session& s, const Course& course) {
    IntervalTrailer t;
    for (int g = 0; g < kGases; ++g) {
        TrailerGas tg;
        tg.tag = quint8(0x20 + g);
        qint64 sum = 0;
        for (int n = 1; n <= s.samples; ++n) {
            const quint16 w = course.word(g, s.sampleTime(n));
            sum += w;
            if (n == 1 || w > tg.max) {
                tg.max = w;
                tg.maxDate = raw(s.sampleTime(n));
            }
            if (n == 1 || w < tg.min) {
                tg.min = w;
                tg.minDate = raw(s.sampleTime(n));
            }
        }
        tg.avr = quint16(std::lround(double(sum) / s.samples));
        t.gases.push_back(tg);
    }
    t.last = raw(s.end());
    return t;
}

AlarmTrendLog alarmTrend(const Identity& id, int block, const LevelEvent& e, const Course& course) {
    AlarmTrendLog log;
    log.header = header(id, 0x02, e.at, 1, block);
    for (int r = -360; r < 360; ++r) {
        AlarmSample sample;
        sample.mask = 0x0F;
        for (int g = 0; g < kGases; ++g) sample.words[size_t(g)] = course.word(g, e.at.addSecs(r));
        log.samples.push_back(sample);
    }
    return log;
}

SnapshotLog snapshot(const Identity& id, const QDateTime& at, const Course& course) {
    SnapshotLog log;
    log.header = header(id, 0x32, at, 10);
    for (int g = 0; g < kGases; ++g) {
        const int level = course.level(g, at);
        // Bit 0 the warning, bit 1 the alarm.
        log.readings[size_t(g)] = {course.word(g, at), quint8(level == 2 ? 0x03 : level == 1 ? 0x01 : 0x00)};
    }
    log.readings[4] = {kWordNoData, 0xFF};
    return log;
}

HistoryLog calibrationPage(const Identity& id, const Calibration& c) {
    HistoryLog log;
    log.header = header(id, 0x02, c.at, 10);
    for (int g = 0; g < kGases; ++g)
        log.entries.push_back(HistoryEntry{false, g, quint16(c.before[size_t(g)]),
                                           quint16(gases()[size_t(g)].testGas), 0, false});
    return log;
}

HistoryLog bumpPage(const Identity& id, const BumpTest& b) {
    HistoryLog log;
    log.header = header(id, 0x02, b.at, 10);
    for (int g = 0; g < kGases; ++g) {
        const int reading = b.readings[size_t(g)];
        log.entries.push_back(HistoryEntry{true, g, quint16(reading), quint16(gases()[size_t(g)].testGas),
                                           quint8(bumpPassed(g, reading) ? 1 : 0), false});
    }
    return log;
}

EventLog eventPage(const Identity& id, const QDateTime& at, int gas, quint8 status) {
    EventLog log;
    log.header = header(id, 0x02, at, 10);
    log.events = {EventRecord{gas, status}};
    return log;
}

void placeTrends(MemoryImageBuilder& b, const Identity& id, const Story& s, const Course& course) {
    std::vector<IntervalLog> intervals;
    std::vector<LevelEvent> all;
    for (const Session& session : s.sessions) {
        const std::vector<LevelEvent> events = levelEvents(course, session.start, session.end());
        IntervalLog log;
        log.header = header(id, session.barHole ? 0x42 : 0x02, session.start, session.interval,
                            int(intervals.size()) + 1);
        log.sections = {intervalRecords(session, course, events)};
        log.trailer = trailer(session, course);
        intervals.push_back(log);
        all.insert(all.end(), events.begin(), events.end());
    }
    b.placeIntervalLogs(intervals);

    int block = 0, page = 0;
    for (const LevelEvent& e : all) {
        if (e.first) {
            b.placeAlarmTrend(block, alarmTrend(id, block, e, course));
            ++block;
        }
        b.placeAlarmEventPage(page++, eventPage(id, e.at, e.gas, e.status));
    }
}

// Calibrations and bump tests share one ring, oldest first, numbered in turn.
void placeHistory(MemoryImageBuilder& b, const Identity& id, const Story& s) {
    std::vector<std::pair<QDateTime, HistoryLog>> pages;
    for (const Calibration& c : s.calibrations) pages.emplace_back(c.at, calibrationPage(id, c));
    for (const BumpTest& t : s.bumps) pages.emplace_back(t.at, bumpPage(id, t));
    std::sort(pages.begin(), pages.end(), [](const auto& a, const auto& c) { return a.first < c.first; });
    for (size_t p = 0; p < pages.size(); ++p) {
        pages[p].second.header.logNo = quint16(p + 1);
        b.placeHistoryPage(int(p), pages[p].second);
    }
}

void placeEvents(MemoryImageBuilder& b, const Identity& id, const Story& s, const Course& course) {
    for (size_t p = 0; p < s.troubles.size(); ++p)
        b.placeTroubleEventPage(int(p),
                                eventPage(id, s.troubles[p].at, s.troubles[p].gas, s.troubles[p].status));
    int page = 0, count = 0;
    for (const auto& [on, off] : s.switchedOn) {
        b.placePowerEvent(page++, {quint16(++count), raw(on), 0x01});
        b.placePowerEvent(page++, {quint16(++count), raw(off), 0x00});
    }
    for (size_t p = 0; p < s.snapshots.size(); ++p)
        b.placeSnapshotPage(int(p), snapshot(id, s.snapshots[p], course));
}

// ---- the settings as the instrument's replies hold them ------------------------------------

QByteArray gasRecords() {
    QByteArray out;
    for (const Gas& g : gases())
        out += g.name.leftJustified(10, ' ') + ' ' + field5(g.full, g.point) + field5(g.step, g.point) +
               g.unitText + ',';
    return out + QByteArray(25, '*');
}

QByteArray perGas(int Gas::*member) {
    QByteArray out;
    for (const Gas& g : gases()) out += field5(g.*member, g.point) + ',';
    return out + "*****";
}

// The newest calibration, as the instrument reports its latest one.
QByteArray latestCalibration(const Story& s) {
    const Calibration& c =
        *std::max_element(s.calibrations.begin(), s.calibrations.end(),
                          [](const Calibration& a, const Calibration& b) { return a.at < b.at; });
    const QByteArray date = c.at.toString(QStringLiteral("yyMMddHHmmss")).toLatin1();
    QByteArray out;
    for (int n = 0; n < kGases; ++n) {
        const Gas& g = gases()[size_t(n)];
        out += date + field5(c.before[size_t(n)], g.point) + field5(g.testGas, g.point) + ',';
    }
    return out + QByteArray(22, '*');
}

}  // namespace

QByteArray image(const QByteArray& serial, const QByteArray& station, const QByteArray& user,
                 const QDate& logsUntil) {
    const Identity id{serial, station, user};
    const Story s = story(logsUntil);
    const Course course(s.excursions);
    MemoryImageBuilder b;
    placeTrends(b, id, s, course);
    placeHistory(b, id, s);
    placeEvents(b, id, s, course);
    return b.image();
}

void setUp(zdsim::InstrumentSimulator& sim, const QDateTime& now, const QDate& logsUntil) {
    const QDate day = logsUntil.isValid() && logsUntil <= now.date() ? logsUntil : now.date();
    sim.setValue("GJ", gasRecords());
    sim.setValue("A1", perGas(&Gas::warning));
    sim.setValue("A2", perGas(&Gas::alarm));
    sim.setValue("AS", perGas(&Gas::stel));
    sim.setValue("AW", perGas(&Gas::twa));
    sim.setValue("SA", perGas(&Gas::testGas));
    sim.setValue("AT", "0");
    sim.setValue("XP", "000A");  // the interval trends' 10 s
    sim.setValue("SO", latestCalibration(story(day)));
    sim.setImage(image(sim.value("IN").trimmed(), sim.stationId().trimmed(), sim.value("XZ").trimmed(), day));
    sim.setClock(now);
    sim.setClockRunning(true);
    sim.setPowerOnAfter(kPowerOnAfterMs);
}

}  // namespace demoinstrument
