#include "view/TrendCells.h"

#include "core/modGasCommon.h"
#include "platform/VbFormat.h"
#include "records/LogHeader.h"
#include "view/GasSlots.h"

namespace TrendCells {

namespace {

const QString kDashes = QStringLiteral("-----");

// The reading of slot as text, followed by the unit of unitCode as unitSlot names it.
Reading readingOf(const GasSlots& gas, int slot, float value, int unitSlot, float unitCode) {
    Reading cell;
    cell.reading = value;
    cell.value = gas.gasText(slot, value);
    if (platform::isNumeric(cell.value)) cell.unit = gas.unitText(unitSlot, unitCode, value);
    return cell;
}

}  // namespace

int IntervalSlot(int col, float unitCode) {
    if (col != 2) return col - 2;
    return unitCode == modGasCommon::kRangeLel ? 0 : 4;
}

Reading IntervalReading(const GasSlots& gas, int col, float unitCode, float reading) {
    const int slot = IntervalSlot(col, unitCode);
    // In vol% the fifth gas's own unit follows its reading; otherwise the unit of the range as the
    // column's first gas names it.
    if (col == 2 && unitCode == modGasCommon::kRangeVol) {
        Reading cell = readingOf(gas, slot, reading, 4, unitCode);
        cell.fifthGasVol = platform::isNumeric(cell.value);
        return cell;
    }
    return readingOf(gas, slot, reading, col - 2, unitCode);
}

QString IntervalEventText(const GasSlots& gas, int slot, qint16 code, bool debug) {
    if (modGasCommon::IsRangeCode(code) && !debug) return kDashes;
    return gas.valueText(slot, code);
}

CombustibleEvent IntervalCombustibleEvent(const GasSlots& gas, const QString& firstText, qint16 fifthCode,
                                          bool debug) {
    // A switch of range is no event of the fifth gas: the rows of range switches tell it.
    if (fifthCode >= records::kNoData || (modGasCommon::IsRangeCode(fifthCode) && !debug))
        return {firstText, false};
    const QString t = gas.valueText(4, fifthCode);
    const qint16 cls = modGasCommon::LastValueClass;
    const bool state = cls == modGasCommon::ClassGasState || cls == modGasCommon::ClassChannelFailure;
    const QString named = t + QStringLiteral(" <") + gas[4].Unit + QLatin1Char('>');
    if (firstText == kDashes) return {state ? named : t, true};
    if (state) return {firstText + QLatin1Char('/') + named, false};
    return {firstText, false};
}

Reading AlarmReading(const GasSlots& gas, int col, const std::array<float, 5>& v) {
    // At the combustible gas's full scale the fifth gas tells what lies beyond it, in vol%.
    if (col == 2 && gas[0].Enable && v[0] >= gas[0].Full && v[4] > 0 && v[4] <= gas[4].Full) {
        Reading cell = readingOf(gas, 4, v[4], 4, modGasCommon::kRangeVol);
        cell.fifthGasVol = platform::isNumeric(cell.value);
        return cell;
    }
    const int slot = col - 2;
    return readingOf(gas, slot, v[size_t(slot)], slot, modGasCommon::kRangeLel);
}

}  // namespace TrendCells
