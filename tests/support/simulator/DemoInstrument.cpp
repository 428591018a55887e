#include "tests/support/simulator/DemoInstrument.h"

#include <QDate>
#include <QList>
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
    bool fitted;
    QByteArray name;
    int point;
    quint16 full, step;
    int unit;                       // 0 vol%, 1 %LEL, 2 ppm
    QByteArray unitText;            // four characters, as the instrument's gas record holds it
    int clean;                      // the reading in clean air
    int warning, alarm, stel, twa;  // -1: not set
    int testGas;                    // the calibration and bump-test gas; -1: not set
    bool levelsFromBelow;           // warning and alarm are reached by a rising reading
    int ratio;                      // the combustible gas's lower explosive limit in ppm; 0: none
};

// The five slots of an instrument with a combustible-gas and an oxygen sensor: the combustible
// gas in %LEL, oxygen, two slots without a sensor, and the combustible gas's second range, which
// the instrument switches to while the gas is at or over the %LEL full scale.
enum { kLel, kO2, kSlot3, kSlot4, kVol, kGases };
constexpr std::array<int, 3> kFitted = {kLel, kO2, kVol};

// Methane: its lower explosive limit is 5.0 vol% (50000 ppm), so 100 %LEL is 5.0 vol%.
constexpr int kMethaneLel = 50000;

const std::array<Gas, kGases>& gases() {
    // Oxygen warns of deficiency at 18.0 and alarms at enrichment (alarm type 0); its test gas
    // holds less oxygen than the warning level, as the program asks of an auto-calibration gas.
    // The vol% range has no alarm levels of its own and is calibrated with a gas of its own.
    static const std::array<Gas, kGases> g = {{
        {true, "CH4", 1, 1000, 5, 1, "%LEL", 0, 100, 500, -1, -1, 500, true, kMethaneLel},
        {true, "O2", 1, 400, 1, 0, "vol%", 209, 180, 235, -1, -1, 180, false, 0},
        {false, "", 0, 0, 0, 0, "", 0, -1, -1, -1, -1, -1, false, 0},
        {false, "", 0, 0, 0, 0, "", 0, -1, -1, -1, -1, -1, false, 0},
        {true, "CH4", 1, 1000, 1, 0, "vol%", 0, -1, -1, -1, -1, 500, false, kMethaneLel},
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
        if (!g.fitted) return kWordNoData;
        if (gas == kLel) return cut(stepped(combustible(t), g), g);
        if (gas == kVol) {
            // The vol% range reads while the %LEL range is at its full scale, and 0 otherwise.
            if (!overRange(t)) return 0;
            const Gas& lel = gases()[kLel];
            const double vol = combustible(t) * std::pow(10.0, g.point - lel.point) * lel.ratio / 1e6;
            return cut(stepped(vol, g), g);
        }
        double v = g.clean + excursions(gas, t);
        if (gas == kO2) v -= combustible(t) / 80.0;  // combustible gas in the air leaves less oxygen
        return cut(stepped(v, g), g);
    }

    // The %LEL range at or over its full scale: the instrument shows the vol% range.
    bool overRange(const QDateTime& t) const {
        const Gas& lel = gases()[kLel];
        return stepped(combustible(t), lel) >= lel.full;
    }

    // 0 below the warning level, 1 at or above it, 2 at or above the alarm level.
    int level(int gas, const QDateTime& t) const {
        const Gas& g = gases()[size_t(gas)];
        if (!g.levelsFromBelow) return 0;
        const int w = word(gas, t);
        return w >= g.alarm ? 2 : w >= g.warning ? 1 : 0;
    }

private:
    static double stepped(double v, const Gas& g) { return std::round(v / g.step) * g.step; }
    static quint16 cut(double v, const Gas& g) { return quint16(std::clamp(v, 0.0, double(g.full))); }

    double excursions(int gas, const QDateTime& t) const {
        double v = 0;
        for (const Excursion& e : m_excursions)
            if (e.gas == gas) v += e.at(t);
        return v;
    }
    // The combustible gas in %LEL words, over the full scale too.
    double combustible(const QDateTime& t) const { return gases()[kLel].clean + excursions(kLel, t); }

    std::vector<Excursion> m_excursions;
};

// Instrument status numbers of logged events.
constexpr quint8 kStatusWarning = 1, kStatusAlarm = 2;
constexpr quint8 kStatusRangeLel = 51, kStatusRangeVol = 53;  // the combustible gas's range shown
constexpr quint8 kStatusSpanFailure = 17, kStatusBatteryLow = 32;

// What the instrument notices, at the first second of it: a warning or an alarm, or the change
// of the combustible gas's range.
struct Notice {
    int gas;
    QDateTime at;
    quint8 status;
    bool level;  // a warning or an alarm: an alarm event
    bool first;  // the first level of an episode: an alarm trend is recorded around it
};

std::vector<Notice> notices(const Course& course, const QDateTime& from, const QDateTime& to) {
    std::vector<Notice> out;
    std::array<int, kGases> state{};
    bool over = false;
    for (QDateTime t = from; t <= to; t = t.addSecs(1)) {
        for (const int g : kFitted) {
            const int now = course.level(g, t);
            if (now > state[size_t(g)])
                out.push_back({g, t, now == 2 ? kStatusAlarm : kStatusWarning, true, state[size_t(g)] == 0});
            state[size_t(g)] = now;
        }
        if (course.overRange(t) != over) {
            over = !over;
            out.push_back({kLel, t, over ? kStatusRangeVol : kStatusRangeLel, false, false});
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
    std::array<int, kGases> before;  // the readings of the test gas before the adjustment; -1: none
};

struct BumpTest {
    QDateTime at;
    std::array<int, kGases> readings;  // of the test gas; -1: the gas is not tested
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

// Six weeks of use: calibrations a month apart, a bump test of the %LEL range and oxygen before
// each day's work, a battery running low, a failed combustible-gas bump test (a sensor losing
// sensitivity) put right by a calibration, a combustible-gas warning at a leaking valve, and a
// combustible-gas warning and alarm in a sewer, where the gas goes over the %LEL full scale and
// the instrument shows it in vol% for a few minutes, with a snapshot taken during the alarm.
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
        {kO2, at(33, 9, 41, 20), 90, 420, 120, -4},   // into a tank
        {kLel, at(26, 9, 12, 30), 40, 60, 200, 60},   // a gas meter's cupboard
        {kLel, at(19, 9, 57, 0), 150, 60, 240, 160},  // a leaking valve: warning
        {kLel, at(12, 10, 5, 10), 30, 10, 40, 85},    // the bar hole
        {kLel, at(5, 9, 22, 0), 60, 150, 150, 1600},  // a sewer: warning, alarm, 8.0 vol% at most
        {kO2, at(1, 13, 25, 0), 60, 300, 90, -2},
    };
    s.calibrations = {{at(40, 7, 50), {470, 186, -1, -1, 488}}, {at(12, 7, 45), {325, 182, -1, -1, 493}}};
    s.bumps = {{at(33, 9, 0), {492, 182, -1, -1, -1}},  {at(26, 8, 25), {490, 181, -1, -1, -1}},
               {at(19, 8, 55), {485, 182, -1, -1, -1}}, {at(12, 7, 35), {320, 182, -1, -1, -1}},
               {at(5, 8, 5), {495, 180, -1, -1, -1}},   {at(1, 12, 45), {490, 181, -1, -1, -1}}};
    s.troubles = {{at(33, 10, 31, 5), 15, kStatusBatteryLow}, {at(12, 7, 35, 40), kLel, kStatusSpanFailure}};
    s.snapshots = {at(5, 9, 22, 30), at(1, 13, 30, 0)};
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

// The ratio word of a gas block: a count above 53248 is held in hundreds above 52748 (x 100).
quint16 ratioWord(const Gas& g) {
    const qint64 count = qint64(g.ratio) * qint64(std::lround(std::pow(10.0, g.point)));
    return count < 53249 ? quint16(count) : quint16((count + 5274800) / 100);
}

// A gas block for every fitted slot: a slot without a sensor has none.
LogHeader header(const Identity& id, quint8 tagBase, const QDateTime& date, int interval, int logNo = 0) {
    LogHeader h;
    h.logNo = quint16(logNo);
    h.serialNo = id.serial;
    h.stationId = id.station;
    h.userId = id.user;
    h.interval = quint16(interval);
    h.date = raw(date);
    for (const int n : kFitted) {
        const Gas& g = gases()[size_t(n)];
        h.gases.push_back(GasBlock{quint8(tagBase + n), g.name, g.full, g.step, g.point, g.unit,
                                   levelWord(g.warning), levelWord(g.alarm), levelWord(g.stel),
                                   levelWord(g.twa), ratioWord(g)});
    }
    return h;
}

// Samples run-length coded per gas, each event after the samples of its gas up to its second.
std::vector<IntervalRecord> intervalRecords(const Session& s, const Course& course,
                                            const std::vector<Notice>& events) {
    std::vector<IntervalRecord> out;
    std::array<std::optional<std::pair<quint16, int>>, kGases> runs;
    auto flush = [&](int g) {
        if (runs[size_t(g)])
            out.push_back(IntervalRecord::sample(g, runs[size_t(g)]->first, quint8(runs[size_t(g)]->second)));
        runs[size_t(g)].reset();
    };
    for (int n = 0; n <= s.samples; ++n) {
        for (const int g : kFitted) {
            if (n == 0) break;
            const quint16 w = course.word(g, s.sampleTime(n));
            auto& run = runs[size_t(g)];
            if (run && run->first == w && run->second < 255) {
                ++run->second;
            } else {
                flush(g);
                run = std::make_pair(w, 1);
            }
        }
        for (const Notice& e : events) {
            const qint64 after = s.sampleTime(n).secsTo(e.at);
            if (after < 0 || after >= s.interval || n == s.samples) continue;
            flush(e.gas);
            out.push_back(IntervalRecord::event(e.gas, quint16(after), e.status));
        }
    }
    for (const int g : kFitted) flush(g);
    return out;
}

// The summary the instrument writes at the end of a log: of its samples.
IntervalTrailer trailer(const Session& s, const Course& course) {
    IntervalTrailer t;
    for (const int g : kFitted) {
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

AlarmTrendLog alarmTrend(const Identity& id, int block, const Notice& e, const Course& course) {
    AlarmTrendLog log;
    log.header = header(id, 0x02, e.at, 1, block);
    for (int r = -360; r < 360; ++r) {
        AlarmSample sample;
        sample.mask = 0;
        sample.words.fill(kWordNoData);
        for (const int g : kFitted) {
            sample.mask |= quint8(1u << g);
            sample.words[size_t(g)] = course.word(g, e.at.addSecs(r));
        }
        log.samples.push_back(sample);
    }
    return log;
}

SnapshotLog snapshot(const Identity& id, const QDateTime& at, const Course& course) {
    SnapshotLog log;
    log.header = header(id, 0x32, at, 10);
    log.readings.fill({kWordNoData, 0xFF});
    for (const int g : kFitted) {
        const int level = course.level(g, at);
        // Bit 0 the warning, bit 1 the alarm.
        log.readings[size_t(g)] = {course.word(g, at), quint8(level == 2 ? 0x03 : level == 1 ? 0x01 : 0x00)};
    }
    return log;
}

HistoryLog calibrationPage(const Identity& id, const Calibration& c) {
    HistoryLog log;
    log.header = header(id, 0x02, c.at, 10);
    for (const int g : kFitted)
        if (c.before[size_t(g)] >= 0)
            log.entries.push_back(HistoryEntry{false, g, quint16(c.before[size_t(g)]),
                                               quint16(gases()[size_t(g)].testGas), 0, false});
    return log;
}

HistoryLog bumpPage(const Identity& id, const BumpTest& b) {
    HistoryLog log;
    log.header = header(id, 0x02, b.at, 10);
    for (const int g : kFitted) {
        const int reading = b.readings[size_t(g)];
        if (reading < 0) continue;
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

// The interval trends with their warnings, alarms and range changes; an alarm event for each
// warning and alarm, and an alarm trend around the first of each episode.
void placeTrends(MemoryImageBuilder& b, const Identity& id, const Story& s, const Course& course) {
    std::vector<IntervalLog> intervals;
    std::vector<Notice> levels;
    for (const Session& session : s.sessions) {
        const std::vector<Notice> events = notices(course, session.start, session.end());
        IntervalLog log;
        log.header = header(id, session.barHole ? 0x42 : 0x02, session.start, session.interval,
                            int(intervals.size()) + 1);
        log.sections = {intervalRecords(session, course, events)};
        log.trailer = trailer(session, course);
        intervals.push_back(log);
        for (const Notice& e : events)
            if (e.level) levels.push_back(e);
    }
    b.placeIntervalLogs(intervals);

    int block = 0, page = 0;
    for (const Notice& e : levels) {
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

// Five gas records; a slot without a sensor reads as 25 "*".
QByteArray gasRecords() {
    QList<QByteArray> out;
    for (const Gas& g : gases())
        out << (g.fitted ? g.name.leftJustified(10, ' ') + ' ' + field5(g.full, g.point) +
                               field5(g.step, g.point) + g.unitText
                         : QByteArray(25, '*'));
    return out.join(',');
}

QByteArray perGas(int Gas::*member) {
    QList<QByteArray> out;
    for (const Gas& g : gases()) out << field5(g.fitted ? g.*member : -1, g.point);
    return out.join(',');
}

// The newest calibration, as the instrument reports its latest one; 22 "*" for a gas without one.
QByteArray latestCalibration(const Story& s) {
    const Calibration& c =
        *std::max_element(s.calibrations.begin(), s.calibrations.end(),
                          [](const Calibration& a, const Calibration& b) { return a.at < b.at; });
    const QByteArray date = c.at.toString(QStringLiteral("yyMMddHHmmss")).toLatin1();
    QList<QByteArray> out;
    for (int n = 0; n < kGases; ++n) {
        const Gas& g = gases()[size_t(n)];
        out << (g.fitted && c.before[size_t(n)] >= 0
                    ? date + field5(c.before[size_t(n)], g.point) + field5(g.testGas, g.point)
                    : QByteArray(22, '*'));
    }
    return out.join(',');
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
