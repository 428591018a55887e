/*
 * Turns stored readings and judgements into cell text. Before and After fetch the value with two
 * descriptions of its gas, the header's and the entry's own; InColumn chooses whose decimals and
 * unit apply, and Of formats.
 */
#include "records/HistoryCells.h"

#include "core/modGasCommon.h"
#include "platform/VbFormat.h"
#include "records/clsHistory.h"

namespace HistoryCells {

namespace {

const QString kDashes = QStringLiteral("-----");

Reading entryReading(const clsHistory& log, int g, int i, float value) {
    const records::GasRecord& gas = log.Header().Gas[size_t(g)];
    return InColumn(value, {gas.Name, gas.Point, gas.Unit},
                    {log.GasName(g, i), log.GasPoint(g, i), log.GasUnit(g, i)});
}

}  // namespace

bool Reading::centred() const {
    // Tests value, not text: with its unit appended, "12.5 %LEL" would no longer count as a
    // number.
    return platform::isNumeric(value) || value == kDashes;
}

Reading Of(float value, qint16 decimals, const QString& unit) {
    Reading cell;
    cell.value = modGasCommon::GasValueText(value, decimals);
    cell.text = modGasCommon::WithUnit(cell.value, unit);
    return cell;
}

Reading InColumn(float value, const Gas& column, const Gas& own) {
    const QString ownName = own.name.trimmed();
    // A blank own name counts as the column's gas. Only names are compared, so under equal names
    // the column's decimals and unit win.
    if (modGasCommon::IsBlankName(ownName) || ownName == column.name.trimmed())
        return Of(value, column.decimals, column.unit);
    Reading cell = Of(value, own.decimals, own.unit);
    // Only text gains the name; value stays bare, so centred() still recognises a number.
    cell.text = ownName + QLatin1Char(' ') + cell.text;
    return cell;
}

Reading Before(const clsHistory& log, int g, int i) {
    return entryReading(log, g, i, log.Before(g, i));
}

Reading After(const clsHistory& log, int g, int i) {
    return entryReading(log, g, i, log.After(g, i));
}

QString Judge(double judge) {
    if (judge == clsHistory::kJudgePass) return QStringLiteral("PASS");
    if (judge == clsHistory::kJudgeFail) return QStringLiteral("FAIL");
    return kDashes;
}

}  // namespace HistoryCells
