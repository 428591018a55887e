#include "graph/TrendPlot.h"

#include "core/modGasCommon.h"
#include "core/modMain.h"
#include "core/modMainSettings.h"
#include "graph/uclVokGraph.h"
#include "platform/VbFormat.h"
#include "records/LogHeader.h"
#include "records/clsAlarm.h"
#include "records/clsInterval.h"

namespace graph {

namespace {

using modGasCommon::kNoData;
using Readings = std::array<float, 5>;

// The value as the graph draws it: the number its text at the gas's decimals shows. A value whose
// text is no number (a full scale that is itself a code) has no place on the scale: a gap, as no
// value is better than a wrong one.
float atDecimals(float value, qint16 point) {
    const QString text = modGasCommon::GasValueText(value, point);
    return platform::isNumeric(text) ? float(platform::toNumber(text)) : TrendPlot::kGap;
}

// A fifth-gas reading in slot 0's %LEL; a gap without a ratio to convert with.
float inLel(float fifth, float ratio) {
    return float(modGasCommon::VolToLel(fifth, ratio).value_or(TrendPlot::kGap));
}

// The log's gas that graph slot s shows: the fifth stands in for an interval trend's slot 0 when
// the combustible gas is off and the fifth is on.
int gasOfSlot(const records::LogHeader& h, int slot, bool interval) {
    return interval && slot == 0 && !h.Gas[0].Enable && h.Gas[4].Enable ? 4 : slot;
}

TrendPlot::Series seriesOf(const records::LogHeader& h, int slot, bool interval) {
    const int gas = gasOfSlot(h, slot, interval);
    const bool withFull = !interval;
    const records::GasRecord& g = h.Gas[size_t(gas)];
    const records::HeaderGasList gases(h);
    TrendPlot::Series s;
    s.gas = gas;
    s.name = g.Name;
    s.caption = modGasCommon::GasCaption(&gases, qint16(gas));
    s.yFormat = QLatin1Char('#') + modGasCommon::PointFormat(g.Point);
    s.color = modMain::GraphColor[size_t(slot)];
    s.fullScale = withFull ? g.Full : 0;
    s.shown = TrendPlot::SlotShown(h, slot, interval);
    return s;
}

void titles(TrendPlot& p, const QString& name, int kindText, platform::OleDate first,
            platform::OleDate last) {
    p.titleTop = modMain::LoadResText(5602, name) + QStringLiteral(" - ") + modMain::LoadResText(kindText);
    p.titleBottom =
        modMain::LoadResText(5603, TrendPlot::MediumDateTime(first), TrendPlot::MediumDateTime(last));
}

Readings readingsOf(const clsInterval& log, qint32 sample) {
    Readings r{};
    for (int g = 0; g < 5; ++g) r[size_t(g)] = log.GasValue(g, sample).toFloat();
    return r;
}

// Slot s at one interval sample, by its gas's state and the combustible range in force.
float intervalValue(const records::LogHeader& h, int s, const Readings& v, float range) {
    const records::GasRecord& gas = h.Gas[size_t(s)];
    if (gas.Enable) {
        // In vol% slot 0 draws the fifth gas converted to its own %LEL.
        if (s == 0 && range == modGasCommon::kRangeVol)
            return v[4] > kNoData ? inLel(v[4], gas.Ratio) : TrendPlot::kGap;
        if (v[size_t(s)] >= gas.Full) return atDecimals(gas.Full, gas.Point);
        if (v[size_t(s)] > kNoData) return atDecimals(v[size_t(s)], gas.Point);
        return TrendPlot::kGap;
    }
    // Slot 0 shows the fifth gas when the combustible gas is off and the fifth is on.
    if (s == 0 && h.Gas[4].Enable && v[4] > kNoData) return atDecimals(v[4], h.Gas[4].Point);
    return TrendPlot::kGap;
}

// Slot s at one alarm-trend sample: at or over the full scale the full scale, or for slot 0 the
// fifth gas in %LEL while that reads inside its own scale.
float alarmValue(const clsAlarm& log, const records::LogHeader& h, int s, int k) {
    const records::GasRecord& gas = h.Gas[size_t(s)];
    const float v = log.value(s, k);
    if (gas.Enable && v >= gas.Full) {
        const float fifth = log.value(4, k);
        if (s == 0 && fifth > 0 && fifth <= h.Gas[4].Full) return inLel(fifth, gas.Ratio);
        return atDecimals(gas.Full, gas.Point);
    }
    return v > kNoData ? atDecimals(v, gas.Point) : TrendPlot::kGap;
}

}  // namespace

QString TrendPlot::MediumDateTime(platform::OleDate date) {
    return platform::formatDate(date, QStringLiteral("Medium Date")) +
           platform::formatDate(date, QStringLiteral(" hh:nn:ss"));
}

bool TrendPlot::SlotShown(const records::LogHeader& h, int slot, bool interval) {
    const records::GasRecord& g = h.Gas[size_t(gasOfSlot(h, slot, interval))];
    return g.Enable && !modGasCommon::IsBlankName(g.Name);
}

QStringList TrendPlot::ZoomList(int sampleCount) {
    QStringList list{QStringLiteral("1")};
    for (int z : {3, 5, 10, 20, 30, 50})
        if (sampleCount > z * 10) list << QString::number(z);
    return list;
}

TrendPlot TrendPlot::Interval(clsInterval& log, int maxPoints, int maxMarks) {
    TrendPlot p;
    const records::LogHeader& h = log.Header();
    for (int s = 0; s < 4; ++s) p.series[size_t(s)] = seriesOf(h, s, true);
    const qint32 n = log.DataCount();
    titles(p, h.Names, 5624, log.DateTimes(0), log.DateTimes(n - 1));

    Readings last;
    last.fill(-99.0f);
    float range = modGasCommon::kRangeLel;
    log.setOrder(0);
    for (qint32 entry = log.getOrder(); entry != 0; entry = log.getOrder()) {
        if (entry < 0) {
            const qint16 code = modGasCommon::ShownEventCode(log.GasEvent(0, -entry - 1).toDouble());
            if (modGasCommon::IsRangeCode(code)) range = code;
            continue;
        }
        const qint32 i = entry - 1;
        const Readings v = readingsOf(log, i);
        // Of a run of equal samples only its first and last are drawn.
        const bool drawn = i == 0 || i == n - 1 || v != last || (i + 1 < n && readingsOf(log, i + 1) != last);
        if (drawn) {
            p.x.push_back(log.DateTimes(i));
            for (int s = 0; s < 4; ++s) p.y[size_t(s)].push_back(intervalValue(h, s, v, range));
            last = v;
        }
        if (qint32(p.x.size()) > maxPoints) break;
    }

    // The marks of slot g are those of gas g, also when slot 0 shows the fifth gas. A slot not drawn
    // has none: a mark in the colour of no line would tell of a gas the graph does not show.
    for (int s = 0; s < 4; ++s) {
        if (!p.series[size_t(s)].shown) continue;
        auto& marks = p.marks[size_t(s)];
        for (qint32 e = 0; e < log.EventCount() && int(marks.size()) < maxMarks; ++e) {
            const qint16 code = modGasCommon::ShownEventCode(log.GasEvent(s, e).toDouble());
            if (code < kNoData && code != modGasCommon::kRangeLel && code != modGasCommon::kRangeVol)
                marks.push_back(
                    {log.EventDateTimes(e), modGasCommon::GasValueText(code, h.Gas[size_t(s)].Point)});
        }
    }
    return p;
}

TrendPlot TrendPlot::Alarm(const clsAlarm& log) {
    TrendPlot p;
    const records::LogHeader& h = log.Header();
    for (int s = 0; s < 4; ++s) p.series[size_t(s)] = seriesOf(h, s, false);
    const int n = log.DataCount();
    titles(p, h.Names, 5625, log.DateTimes(0), log.DateTimes(n - 1));
    for (int k = 0; k < n; ++k) {
        p.x.push_back(log.DateTimes(k));
        for (int s = 0; s < 4; ++s) p.y[size_t(s)].push_back(alarmValue(log, h, s, k));
    }
    // A full alarm trend: 360 samples before the alarm, the alarm moment, the samples after it.
    if (n > 361) p.alarmMarkAt = 360;
    return p;
}

void TrendPlot::Load(uclVokGraph& g) const {
    for (const Series& s : series) g.AddSample(s.name, s.color, s.yFormat, s.fullScale);
    g.setTitleTop(titleTop);
    g.setTitleBottom(titleBottom);
    g.setFormatX(QStringLiteral("hh:nn:ss"));
    for (int i = 0; i < int(x.size()); ++i) {
        g.setValueX(i, x[size_t(i)]);
        for (int s = 0; s < 4; ++s) g.setValueY(s, i, y[size_t(s)][size_t(i)]);
    }
    for (int s = 0; s < 4; ++s) {
        const auto& m = marks[size_t(s)];
        for (int j = 0; j < int(m.size()); ++j) {
            g.setEventX(s, j, m[size_t(j)].date);
            g.setEventFlag(s, j, m[size_t(j)].flag);
        }
        g.setEventCount(s, int(m.size()));
    }
    g.setSampleCount(int(x.size()));
    if (alarmMarkAt >= 0) g.setEventFlag(uclVokGraph::kFlagSeries, alarmMarkAt, QStringLiteral("Alarm"));
}

}  // namespace graph
