#include "records/HistoryCells.h"

#include "core/modGasCommon.h"
#include "platform/VbFormat.h"
#include "records/clsHistory.h"

namespace HistoryCells {

namespace {

const QString kDashes = QStringLiteral("-----");

Reading slotReading(const clsHistory& log, int g, float value) {
    const records::GasRecord& gas = log.Header().Gas[size_t(g)];
    return Of(value, gas.Point, gas.Unit);
}

}  // namespace

bool Reading::centred() const {
    return platform::isNumeric(value) || value == kDashes;
}

Reading Of(float value, qint16 decimals, const QString& unit) {
    Reading cell;
    cell.value = modGasCommon::GasValueText(value, decimals);
    cell.text = modGasCommon::WithUnit(cell.value, unit);
    return cell;
}

Reading Before(const clsHistory& log, int g, int i) {
    return slotReading(log, g, log.Before(g, i));
}

Reading After(const clsHistory& log, int g, int i) {
    return slotReading(log, g, log.After(g, i));
}

QString Judge(double judge) {
    if (judge == clsHistory::kJudgePass) return QStringLiteral("PASS");
    if (judge == clsHistory::kJudgeFail) return QStringLiteral("FAIL");
    return kDashes;
}

}  // namespace HistoryCells
