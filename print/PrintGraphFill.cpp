/*
 * Turns an interval or alarm log into a Plan, plain data from which the trend graph can be drawn.
 * setUpSeries first takes names, formats and full scales from the log's header; fromInterval or
 * fromAlarm then walks the samples and appends one date together with one value for each of the
 * four series, so these lists stay equally long. A sample with nothing to plot still gets an
 * entry, kGap, which breaks the line.
 */
#include "print/PrintGraphFill.h"

#include "core/modGasCommon.h"
#include "core/modMain.h"
#include "core/modMainSettings.h"
#include "platform/UiLanguage.h"
#include "platform/VbFormat.h"
#include "records/LogHeader.h"
#include "records/clsAlarm.h"
#include "records/clsInterval.h"

namespace PrintGraphFill {

namespace {

using modGasCommon::kNoData;
using modGasCommon::kRangeLel;
using modGasCommon::kRangeVol;
constexpr int kSlots = 5;

using Readings = std::array<float, kSlots>;

Readings readingsOf(const clsInterval& log, qint32 sample) {
    Readings r{};
    for (int slot = 0; slot < kSlots; ++slot) r[size_t(slot)] = log.GasValue(slot, sample).toFloat();
    return r;
}

float rounded(float v, qint16 decimals) {
    float out = kGap;
    // A value whose text is a marker (a full scale that is itself a code) has no place on the scale.
    return roundedValue(v, decimals, &out) ? out : kGap;
}

// With standIn, series 0 takes its name, format and visibility from slot 4, while series 1 to 3
// keep their own slots.
void setUpSeries(Plan& plan, const records::LogHeader& h, bool standIn, bool withFullScale) {
    for (int s = 0; s < 4; ++s) {
        const records::GasRecord& gas = h.Gas[size_t(s == 0 && standIn ? 4 : s)];
        Series& series = plan.series[size_t(s)];
        series.name = gas.Name;
        // Slot 0's colour also when slot 4 stands in for it.
        series.color = modMain::GraphColor[size_t(s)];
        series.formatY = QStringLiteral("#") + modGasCommon::PointFormat(gas.Point);
        series.fullScale = withFullScale ? gas.Full : 0;
        series.visible = gas.Enable;
    }
    plan.dataLineWidth = modMain::PrtWidth[0];
    plan.scaleLineWidth = modMain::PrtWidth[1];
}

QString titleBottom(platform::OleDate first, platform::OleDate last) {
    return modMain::LoadResText(5603, mediumDateTime(first), mediumDateTime(last));
}

// The value of series s at one interval sample, by the slot's state and the combustible range.
float intervalValue(const records::LogHeader& h, int s, const Readings& r, float rangeCode) {
    const records::GasRecord& gas = h.Gas[size_t(s)];
    const records::GasRecord& slot4 = h.Gas[4];
    if (gas.Enable) {
        // In the volume range slot 0's own reading is ignored: slot 4's is converted to slot 0's
        // scale, without the clipping below.
        if (s == 0 && rangeCode == kRangeVol) return r[4] > kNoData ? inSlotZeroScale(r[4], gas.Ratio) : kGap;
        const float v = r[size_t(s)];
        // With a full scale of 100, readings of 100 and 130 both plot as 100.
        if (v >= gas.Full) return rounded(gas.Full, gas.Point);
        if (v > kNoData) return rounded(v, gas.Point);
        return kGap;
    }
    if (s == 0 && slot4.Enable) return r[4] > kNoData ? rounded(r[4], slot4.Point) : kGap;
    return kGap;
}

}  // namespace

bool roundedValue(float v, qint16 decimals, float* out) {
    const QString text = modGasCommon::GasValueText(v, decimals);
    // Rounding goes through the display text, so the graph agrees with printed values: 20.94 at
    // one decimal gives 20.9. On false, out is left untouched.
    if (!platform::isNumeric(text)) return false;
    *out = float(platform::toNumber(text));
    return true;
}

float inSlotZeroScale(float slot4Value, float slot0Ratio) {
    return float(modGasCommon::VolToLel(slot4Value, slot0Ratio).value_or(kGap));
}

Plan fromInterval(clsInterval& log) {
    Plan plan;
    const records::LogHeader& h = log.Header();
    const bool standIn = !h.Gas[0].Enable && h.Gas[4].Enable;
    setUpSeries(plan, h, standIn, false);
    plan.titleTop = modMain::LoadResText(5602, h.Names) + QStringLiteral(" - ") + modMain::LoadResText(5624);
    const qint32 count = log.DataCount();
    plan.titleBottom = titleBottom(log.DateTimes(0), log.DateTimes(count - 1));

    Readings last;
    last.fill(-99.0f);
    float rangeCode = kRangeLel;
    log.setOrder(0);
    // Zero ends the walk, a negative step is an event and a positive one a sample, both counted
    // from one: -1 is event row 0, and 1 is sample 0.
    for (qint32 step = log.getOrder(); step != 0; step = log.getOrder()) {
        if (step < 0) {
            const float code = log.GasEvent(0, -step - 1).toFloat();
            // A range code holds for the samples after it until the next one; before the first,
            // kRangeLel applies.
            if (modGasCommon::IsRangeCode(code)) rangeCode = code;
            continue;
        }
        const qint32 i = step - 1;
        const Readings now = readingsOf(log, i);
        // Of a run of equal samples only its first and last are plotted.
        const bool plot =
            i == 0 || i == count - 1 || now != last || (i + 1 < count && readingsOf(log, i + 1) != last);
        // last is the last plotted sample, not the previous one. For readings A, A, A, B the
        // second is skipped, and the third is kept because B follows, so the line stays level up
        // to the third instead of sloping from the first to B.
        if (plot) {
            plan.dates.push_back(log.DateTimes(i));
            for (int s = 0; s < 4; ++s)
                plan.series[size_t(s)].values.push_back(intervalValue(h, s, now, rangeCode));
            last = now;
        }
        // Tested after the append, so at most 16361 points are kept, with indexes 0 to 16360. The
        // marks below still cover every event row.
        if (qint64(plan.dates.size()) > kMaxSamples) break;
    }

    for (int s = 0; s < 4; ++s) {
        Series& series = plan.series[size_t(s)];
        for (qint32 row = 0; row < log.EventCount(); ++row) {
            const float code = log.GasEvent(s, row).toFloat();
            // Only codes below kNoData become marks; the two range codes steer the scale above and
            // get none.
            if (code < kNoData && code != kRangeLel && code != kRangeVol)
                series.marks.emplace_back(log.EventDateTimes(row),
                                          modGasCommon::GasValueText(code, h.Gas[size_t(s)].Point));
        }
    }
    if (standIn) plan.series[0].visible = h.Gas[4].Enable;
    return plan;
}

Plan fromAlarm(const clsAlarm& log) {
    Plan plan;
    plan.alarmTrend = true;
    const records::LogHeader& h = log.Header();
    setUpSeries(plan, h, false, true);
    plan.titleTop = modMain::LoadResText(5602, h.Names) + QStringLiteral(" - ") + modMain::LoadResText(5625);
    const int count = log.DataCount();
    plan.titleBottom = titleBottom(log.DateTimes(0), log.DateTimes(count - 1));

    const records::GasRecord& slot4 = h.Gas[4];
    for (int k = 0; k < count; ++k) {
        plan.dates.push_back(log.DateTimes(k));
        for (int s = 0; s < 4; ++s) {
            const records::GasRecord& gas = h.Gas[size_t(s)];
            const float v = log.value(s, k);
            float y = kGap;
            // Slot 0 at full scale shows slot 4's converted reading if that lies above 0 and
            // within slot 4's full scale; otherwise the value is clipped.
            if (gas.Enable && v >= gas.Full) {
                const float v4 = log.value(4, k);
                if (s == 0 && v4 > 0 && v4 <= slot4.Full)
                    y = inSlotZeroScale(v4, gas.Ratio);
                else
                    y = rounded(gas.Full, gas.Point);
            } else if (v > kNoData) {
                y = rounded(v, gas.Point);
            }
            plan.series[size_t(s)].values.push_back(y);
        }
    }
    // A full alarm trend: 360 samples before the alarm, the alarm moment, the samples after it.
    plan.alarmMark = count > 361;
    return plan;
}

QString mediumDateTime(platform::OleDate date) {
    return platform::formatDate(date, QStringLiteral("Medium Date")) +
           platform::formatDate(date, QStringLiteral(" hh:nn:ss"));
}

}  // namespace PrintGraphFill
