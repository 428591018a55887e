/*
 * Turns a loaded log into what the graph draws: four series, a shared time axis, titles and, for
 * interval trends, event marks. Interval walks samples and events in time order because the
 * combustible range in force decides how slot 0 is drawn, and it drops samples that would only
 * repeat a flat line; Alarm keeps each sample. Both push one y per series for each x, with kGap
 * where there is nothing to draw, so the lists stay in step.
 */
#include "view/TrendPlot.h"

#include "core/modGasCommon.h"
#include "core/modMain.h"
#include "platform/UiLanguage.h"
#include "platform/VbFormat.h"
#include "records/clsAlarm.h"
#include "records/clsInterval.h"
#include "view/GasSlots.h"

namespace {

// The value as the graph draws it: the number its text at the gas's decimals shows.
float atDecimals(float value, qint16 point) {
    // Going through the text makes the line agree with the tables: 12.34 at one decimal is drawn
    // as 12.3.
    return float(platform::toNumber(modGasCommon::GasValueText(value, point)));
}

TrendPlot::Series seriesOf(const GasSlots& gas, int g, bool withFull) {
    TrendPlot::Series s;
    s.gas = g;
    s.name = gas[g].Name;
    s.caption = gas.caption(g);
    s.yFormat = QLatin1Char('#') + modGasCommon::PointFormat(gas[g].Point);
    s.fullScale = withFull ? gas[g].Full : 0;
    s.enabled = gas[g].Enable;
    return s;
}

void titles(TrendPlot& p, const QString& name, int kindText, platform::OleDate first,
            platform::OleDate last) {
    p.titleTop = modMain::LoadResText(5602, name) + QStringLiteral(" - ") + modMain::LoadResText(kindText);
    p.titleBottom =
        modMain::LoadResText(5603, TrendPlot::MediumDateTime(first), TrendPlot::MediumDateTime(last));
}

}  // namespace

QString TrendPlot::MediumDateTime(platform::OleDate date) {
    return platform::formatDate(date, QStringLiteral("Medium Date")) +
           platform::formatDate(date, QStringLiteral(" hh:nn:ss"));
}

QStringList TrendPlot::ZoomList(int sampleCount) {
    QStringList list{QStringLiteral("1")};
    // A factor is offered only above ten samples per unit of zoom: 100 samples give 1, 3 and 5,
    // and 101 add 10.
    for (int z : {3, 5, 10, 20, 30, 50})
        if (sampleCount > z * 10) list << QString::number(z);
    return list;
}

TrendPlot TrendPlot::Interval(clsInterval& log, int maxPoints, int maxMarks) {
    TrendPlot p;
    const GasSlots gas(log.Header());
    // Slot 0 shows the fifth gas when the combustible gas is off and the fifth is on.
    const bool exchange = !gas[0].Enable && gas[4].Enable;
    // With the exchange, series 0 takes the fifth gas's name, caption and decimals, matching the
    // values put into it below.
    for (int s = 0; s < 4; ++s) p.series[size_t(s)] = seriesOf(gas, s == 0 && exchange ? 4 : s, false);
    const qint32 n = log.DataCount();
    titles(p, log.GasBaseInfo(records::kBaseNames).toString(), 5624, log.DateTimes(0), log.DateTimes(n - 1));

    std::array<float, 5> last{-99, -99, -99, -99, -99};
    auto values = [&](qint32 i) {
        std::array<float, 5> v{};
        for (int g = 0; g < 5; ++g) v[size_t(g)] = log.GasValue(g, i).toFloat();
        return v;
    };
    float unit = modGasCommon::kRangeLel;
    log.setOrder(0);
    std::array<float, 5> next = n > 0 ? values(0) : std::array<float, 5>{};
    for (qint32 entry = log.getOrder(); entry != 0; entry = log.getOrder()) {
        if (entry < 0) {
            // Only slot 0 is asked for a range switch, which then holds for the samples after it
            // until the next switch.
            const float c = log.GasEvent(0, -entry - 1).toFloat();
            if (modGasCommon::IsRangeCode(c)) unit = c;
            continue;
        }
        const qint32 i = entry - 1;
        const std::array<float, 5> v = values(i);
        next = i + 1 < n ? values(i + 1) : v;
        // Of a run of equal samples only the first and last are kept, which draws the same line:
        // 5, 5, 5, 5, 7 keeps the first and fourth 5 and the 7. A change in one of the five gases
        // keeps the point for all series.
        const bool drawn = i == 0 || i == n - 1 || v != last || next != last;
        if (drawn) {
            p.x.push_back(log.DateTimes(i));
            for (int s = 0; s < 4; ++s) {
                float y = kGap;
                if (gas[s].Enable) {
                    if (s == 0 && unit == modGasCommon::kRangeVol) {
                        // A ratio of 0 has no %LEL conversion: drawn as a gap.
                        const auto lel = modGasCommon::VolToLel(v[4], gas[0].Ratio);
                        if (v[4] > records::kNoData && lel) y = float(*lel);
                    } else if (v[size_t(s)] >= gas[s].Full) {
                        y = atDecimals(gas[s].Full, gas[s].Point);
                    } else if (v[size_t(s)] > records::kNoData) {
                        y = atDecimals(v[size_t(s)], gas[s].Point);
                    }
                } else if (s == 0 && gas[4].Enable && v[4] > records::kNoData) {
                    y = atDecimals(v[4], gas[4].Point);
                }
                p.y[size_t(s)].push_back(y);
            }
            last = v;
        }
        // Tested after the push, so up to maxPoints + 1 points are kept and later samples are not
        // drawn.
        if (qint32(p.x.size()) > maxPoints) break;
    }

    for (int s = 0; s < 4; ++s) {
        for (qint32 e = 0; e < log.EventCount(); ++e) {
            const float c = log.GasEvent(s, e).toFloat();
            if (c < records::kNoData && c != modGasCommon::kRangeLel && c != modGasCommon::kRangeVol) {
                if (int(p.marks[size_t(s)].size()) >= maxMarks) break;  // the graph holds no more
                p.marks[size_t(s)].push_back({log.EventDateTimes(e), gas.valueText(s, c)});
            }
        }
    }
    return p;
}

TrendPlot TrendPlot::Alarm(const clsAlarm& log) {
    TrendPlot p;
    const GasSlots gas(log.Header());
    for (int s = 0; s < 4; ++s) p.series[size_t(s)] = seriesOf(gas, s, true);
    const int n = log.DataCount();
    titles(p, log.GasBaseInfo(records::kBaseNames).toString(), 5625, log.DateTimes(0), log.DateTimes(n - 1));
    for (int i = 0; i < n; ++i) {
        p.x.push_back(log.DateTimes(i));
        for (int s = 0; s < 4; ++s) {
            const float v = log.value(s, i);
            float y = kGap;
            if (gas[s].Enable && v >= gas[s].Full) {
                const float v4 = log.value(4, i);
                // For slot 0 at full scale, a fifth-gas vol% reading above 0 and within its own
                // range is drawn instead, converted to %LEL; without a conversion the point is a
                // gap, not the full-scale value.
                if (s == 0 && v4 > 0 && v4 <= gas[4].Full)
                    y = float(modGasCommon::VolToLel(v4, gas[0].Ratio).value_or(kGap));
                else
                    y = atDecimals(gas[s].Full, gas[s].Point);
            } else if (v > records::kNoData) {
                y = atDecimals(v, gas[s].Point);
            }
            p.y[size_t(s)].push_back(y);
        }
    }
    // Index 360 is marked only when at least one more sample follows it: 361 samples give no mark,
    // 362 do.
    if (n > 361) p.alarmMarkAt = 360;
    return p;
}
